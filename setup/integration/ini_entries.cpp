#include "setup/integration/ini_entries.h"

#include "platform/kernel.h"
#include "platform/user.h"
#include "setup/integration/ini_values.h"
#include "setup/integration/script_values.h"
#include "setup/shell/pump_messages.h"
#include "setup/shell/script.h"

namespace setup {

namespace {

constexpr win::UINT kUpdateAndBroadcast = win::SPIF_UPDATEINIFILE | win::SPIF_SENDWININICHANGE;

void WriteEntry(const IniEntry& entry) {
    switch (entry.kind) {
    case IniEntryKind::PrivateFile:
        win::WritePrivateProfileString(entry.section.c_str(), entry.key.c_str(),
                                       entry.value.c_str(), entry.file.c_str());
        break;
    case IniEntryKind::ScreenSaveActive:
        win::SystemParametersInfo(win::SPI_SETSCREENSAVEACTIVE, entry.setting, nullptr,
                                  kUpdateAndBroadcast);
        break;
    case IniEntryKind::ScreenSaveTimeOut:
        win::SystemParametersInfo(win::SPI_SETSCREENSAVETIMEOUT, entry.setting, nullptr,
                                  kUpdateAndBroadcast);
        break;
    case IniEntryKind::WinIni:
        win::WriteProfileString(entry.section.c_str(), entry.key.c_str(), entry.value.c_str());
        // Makes Windows write its cached WIN.INI to disk.
        win::WriteProfileString(nullptr, nullptr, nullptr);
        break;
    }
}

} // namespace

void WriteIniEntries(win::HWND) {
    const ScriptValues script = InstalledScriptValues();
    const int count = ReadScriptInt("Requirements", "NumINI");
    for (int number = 1; number <= count; ++number) {
        IniEntry entry;
        if (!ReadIniEntry(number, script, entry)) continue;
        WriteEntry(entry);
        PumpMessages();
    }
}

} // namespace setup
