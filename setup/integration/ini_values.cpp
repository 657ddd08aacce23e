/*
 * Turns one INI<number> section into an IniEntry ready to be written. ReadIniEntry fetches the
 * four texts, stops at the first empty one, expands macros, and then has ClassifyIniEntry choose
 * the kind from the file test and the key.
 */
#include "setup/integration/ini_values.h"

#include <cstdint>

#include "platform/shared/ascii_text.h"
#include "setup/shell/script.h"

namespace setup {

namespace {

constexpr int kValueCapacity = 254;
constexpr std::string_view kWinIni = "WIN.INI";

} // namespace

IniEntryKind ClassifyIniEntry(bool namesWinIni, std::string_view key) {
    if (!namesWinIni) return IniEntryKind::PrivateFile;
    const std::string capitalised = shared::AsciiUpper(key);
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
    // The search respects case, so "win.ini" in small letters counts as a private file.
    bool namesWinIni = entry.file.find(kWinIni) != std::string::npos;
    if (!namesWinIni) {
        entry.file = script.expand(entry.file);
        // Looks again because a macro may have brought the name WIN.INI in.
        namesWinIni = entry.file.find(kWinIni) != std::string::npos;
    }
    entry.section = script.text(section, "AppName", kValueCapacity);
    if (entry.section.empty()) return false;
    entry.key = script.text(section, "KeyName", kValueCapacity);
    if (entry.key.empty()) return false;
    entry.value = script.text(section, "Entry", kValueCapacity);
    if (entry.value.empty()) return false;
    // Must come before the number is read below, so that the setting is taken from the expanded
    // text.
    entry.value = script.expand(entry.value);
    entry.kind = ClassifyIniEntry(namesWinIni, entry.key);
    // Going through an unsigned type gives negative numbers a defined result: 66136 becomes 600
    // and -1 becomes 65535.
    entry.setting =
        static_cast<win::WORD>(static_cast<std::uint32_t>(ScriptTextToLong(entry.value)) & 0xFFFF);
    return true;
}

} // namespace setup
