#include "setup/integration/ini_values.h"

#include <cstdint>

namespace setup {

namespace {

constexpr int kValueCapacity = 254;
constexpr std::string_view kWinIni = "WIN.INI";

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Capitalised(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return result;
}

} // namespace

win::LONG IniTextToInteger(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ')
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    const bool hex = at < text.size() && text[at] == '$';
    if (hex) ++at;
    if (at == text.size()) return 0;
    std::uint64_t magnitude = 0;
    for (; at < text.size(); ++at) {
        const int digit =
            hex ? HexDigit(text[at]) : (text[at] >= '0' && text[at] <= '9' ? text[at] - '0' : -1);
        if (digit < 0) return 0;
        magnitude = magnitude * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
        if (magnitude > 0xFFFFFFFFull) return 0;
    }
    if (hex) {
        // The digits are a 32-bit pattern; a sign negates it modulo 2^32.
        const std::uint32_t pattern = static_cast<std::uint32_t>(magnitude);
        return static_cast<win::LONG>(negative ? 0u - pattern : pattern);
    }
    if (negative) {
        if (magnitude > 0x80000000ull) return 0;
        return static_cast<win::LONG>(-static_cast<std::int64_t>(magnitude));
    }
    if (magnitude > 0x7FFFFFFFull) return 0;
    return static_cast<win::LONG>(magnitude);
}

IniEntryKind ClassifyIniEntry(bool namesWinIni, std::string_view key) {
    if (!namesWinIni) return IniEntryKind::PrivateFile;
    const std::string capitalised = Capitalised(key);
    if (capitalised.find("SCREENSAVEACTIVE") != std::string::npos)
        return IniEntryKind::ScreenSaveActive;
    if (capitalised.find("SCREENSAVETIMEOUT") != std::string::npos)
        return IniEntryKind::ScreenSaveTimeOut;
    return IniEntryKind::WinIni;
}

bool ReadIniEntry(int number, const ScriptValues& script, IniEntry& entry) {
    const std::string section = "INI" + std::to_string(number);
    entry.file = script.text(section, "INIFile", kValueCapacity);
    if (entry.file.empty()) return false;
    bool namesWinIni = entry.file.find(kWinIni) != std::string::npos;
    if (!namesWinIni) {
        entry.file = script.expand(entry.file);
        namesWinIni = entry.file.find(kWinIni) != std::string::npos;
    }
    entry.section = script.text(section, "AppName", kValueCapacity);
    if (entry.section.empty()) return false;
    entry.key = script.text(section, "KeyName", kValueCapacity);
    if (entry.key.empty()) return false;
    entry.value = script.text(section, "Entry", kValueCapacity);
    if (entry.value.empty()) return false;
    entry.value = script.expand(entry.value);
    entry.kind = ClassifyIniEntry(namesWinIni, entry.key);
    entry.setting =
        static_cast<win::WORD>(static_cast<std::uint32_t>(IniTextToInteger(entry.value)) & 0xFFFF);
    return true;
}

} // namespace setup
