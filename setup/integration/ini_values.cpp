#include "setup/integration/ini_values.h"

#include <cstdint>

#include "platform/shared/ascii_text.h"
#include "setup/shell/script.h"
#include "setup/shell/setup_script.h"

namespace setup {

namespace {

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
    ScriptIniValues values;
    if (!ReadIniValues(script, number, values)) return false;
    entry.file = values.file;
    bool namesWinIni = entry.file.find(kWinIni) != std::string::npos;
    if (!namesWinIni) {
        entry.file = script.expand(entry.file);
        namesWinIni = entry.file.find(kWinIni) != std::string::npos;
    }
    entry.section = values.section;
    entry.key = values.key;
    entry.value = script.expand(values.value);
    entry.kind = ClassifyIniEntry(namesWinIni, entry.key);
    entry.setting =
        static_cast<win::WORD>(static_cast<std::uint32_t>(ScriptTextToLong(entry.value)) & 0xFFFF);
    return true;
}

} // namespace setup
