/*
 * Reads values from the setup script through the private profile functions of Windows. The readers
 * that take a path do the work; ReadScriptText and ReadScriptInt pass them the session's
 * ScriptPath, which must be set first. A missing file, section or key is no error: it reads as
 * empty text or 0. ScriptTextToLong and ScriptPathForProgram work on their argument alone.
 */
#include "setup/shell/script.h"

#include <cstdint>
#include <vector>

#include "platform/kernel.h"
#include "setup/shell/session.h"

namespace setup {

int ReadScriptFileText(const std::string& scriptPath, const std::string& section,
                       const std::string& key, int capacity, std::string& value) {
    if (capacity < 0) capacity = 0;
    // One character more than the capacity, for the closing zero, which the profile function
    // counts in the buffer size but not in its result.
    std::vector<char> buffer(static_cast<std::size_t>(capacity) + 1, '\0');
    int count = win::GetPrivateProfileString(section.c_str(), key.c_str(), "", buffer.data(),
                                             capacity + 1, scriptPath.c_str());
    if (count < 0) count = 0;
    if (count > capacity) count = capacity;
    value.assign(buffer.data(), static_cast<std::size_t>(count));
    return count;
}

win::SHORT ReadScriptFileInt(const std::string& scriptPath, const std::string& section,
                             const std::string& key) {
    win::UINT value =
        win::GetPrivateProfileInt(section.c_str(), key.c_str(), 0, scriptPath.c_str());
    // Only the low 16 bits are kept, as a signed number: 40000 in the script comes back as -25536.
    return static_cast<win::SHORT>(value);
}

bool ScriptFileHasSection(const std::string& scriptPath, const std::string& section) {
    // With no key, the profile function lists the section's key names.
    char names[16] = {};
    // The list may be cut to fit the 16 characters; only whether it is empty matters.
    return win::GetPrivateProfileString(section.c_str(), nullptr, "", names, sizeof names,
                                        scriptPath.c_str()) > 0;
}

int ReadScriptText(const std::string& section, const std::string& key, int capacity,
                   std::string& value) {
    return ReadScriptFileText(Session().ScriptPath.str(), section, key, capacity, value);
}

win::SHORT ReadScriptInt(const std::string& section, const std::string& key) {
    return ReadScriptFileInt(Session().ScriptPath.str(), section, key);
}

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

win::LONG ScriptTextToLong(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i < text.size() && text[i] == '$') {
        ++i;
        if (i == text.size()) return 0;
        std::uint64_t pattern = 0;
        for (; i < text.size(); ++i) {
            int digit = HexDigit(text[i]);
            if (digit < 0) return 0;
            pattern = pattern * 16 + static_cast<std::uint64_t>(digit);
            // Checked after each digit, so that the 64-bit pattern cannot overflow however long
            // the text is.
            if (pattern > 0xFFFFFFFFu) return 0;
        }
        std::uint32_t bits = static_cast<std::uint32_t>(pattern);
        // Negation in two's complement: -$1 turns 1 into $FFFFFFFF, which is -1.
        if (negative) bits = 0u - bits;
        return static_cast<win::LONG>(bits);
    }
    if (i == text.size()) return 0;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
        magnitude = magnitude * 10 + (text[i] - '0');
        // The limit is one above the largest positive value because -2147483648 needs it; without
        // the minus sign the check below refuses it.
        if (magnitude > 2147483648LL) return 0;
    }
    std::int64_t value = negative ? -magnitude : magnitude;
    if (value > 2147483647LL) return 0;
    return static_cast<win::LONG>(value);
}

std::string ScriptPathForProgram(std::string_view programFileName) {
    std::string path(programFileName);
    std::size_t exe = path.find(".EXE");
    if (exe != std::string::npos) {
        path.resize(exe);
        return path + ".INI";
    }
    std::size_t lastPart = path.find_last_of("\\:");
    lastPart = lastPart == std::string::npos ? 0 : lastPart + 1;
    std::size_t dot = path.rfind('.');
    // A dot counts only within the last part: in C:\A.B\SETUP it belongs to the directory, so the
    // result is C:\A.B\SETUP.INI.
    if (dot != std::string::npos && dot >= lastPart) path.resize(dot);
    return path + ".INI";
}

} // namespace setup
