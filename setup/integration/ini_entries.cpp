#include "setup/integration/ini_entries.h"

#include "platform/kernel.h"
#include "platform/user.h"
#include "setup/integration/ini_values.h"
#include "setup/integration/script_values.h"
#include "setup/shell/install_log.h"
#include "setup/shell/pump_messages.h"
#include "setup/shell/script.h"

namespace setup {

namespace {

constexpr win::UINT kUpdateAndBroadcast = win::SPIF_UPDATEINIFILE | win::SPIF_SENDWININICHANGE;

std::string Outcome(win::BOOL written) {
    return written ? ": written" : ": failed";
}

void WriteEntry(const IniEntry& entry) {
    const std::string where = "[" + entry.section + "] " + entry.key + "=" + entry.value;
    switch (entry.kind) {
    case IniEntryKind::PrivateFile:
        LogLine("INI " + entry.file + " " + where +
                Outcome(win::WritePrivateProfileString(entry.section.c_str(), entry.key.c_str(),
                                                       entry.value.c_str(), entry.file.c_str())));
        break;
    case IniEntryKind::ScreenSaveActive:
        LogLine("screen saver active " + std::to_string(entry.setting) +
                Outcome(win::SystemParametersInfo(win::SPI_SETSCREENSAVEACTIVE, entry.setting,
                                                  nullptr, kUpdateAndBroadcast)));
        break;
    case IniEntryKind::ScreenSaveTimeOut:
        LogLine("screen saver time-out " + std::to_string(entry.setting) + " seconds" +
                Outcome(win::SystemParametersInfo(win::SPI_SETSCREENSAVETIMEOUT, entry.setting,
                                                  nullptr, kUpdateAndBroadcast)));
        break;
    case IniEntryKind::WinIni: {
        const win::BOOL written =
            win::WriteProfileString(entry.section.c_str(), entry.key.c_str(), entry.value.c_str());
        // Makes Windows write its cached WIN.INI to disk.
        const win::BOOL flushed = win::WriteProfileString(nullptr, nullptr, nullptr);
        LogLine("INI WIN.INI " + where + Outcome(written && flushed));
        break;
    }
    }
}

} // namespace

bool WriteIniEntries(win::HWND) {
    const ScriptValues script = InstalledScriptValues();
    const int count = ReadScriptInt("Requirements", "NumINI");
    for (int number = 1; number <= count; ++number) {
        IniEntry entry;
        if (!ReadIniEntry(number, script, entry)) continue;
        WriteEntry(entry);
        PumpMessages();
    }
    return true;
}

} // namespace setup
