#include "setup/integration/ini_entries.h"

#include "platform/kernel.h"
#include "platform/user.h"
#include "setup/integration/ini_values.h"
#include "setup/shell/script_values.h"
#include "setup/shell/install_log.h"
#include "setup/shell/pump_messages.h"
#include "setup/shell/setup_script.h"

namespace setup {

namespace {

// Stores the setting in the user's profile and tells the running top-level windows that it has
// changed.
constexpr win::UINT kUpdateAndBroadcast = win::SPIF_UPDATEINIFILE | win::SPIF_SENDWININICHANGE;

// Logs the outcome of one entry: a written entry as an ordinary line, one that Windows did
// not write as a problem. Gives whether it was written.
bool Logged(win::BOOL written, const std::string& done, const std::string& problem) {
    if (written)
        LogLine(done + ": written");
    else
        LogProblem(problem);
    return written != win::FALSE;
}

bool WriteEntry(const IniEntry& entry) {
    const std::string where = "[" + entry.section + "] " + entry.key + "=" + entry.value;
    switch (entry.kind) {
    case IniEntryKind::PrivateFile:
        return Logged(win::WritePrivateProfileString(entry.section.c_str(), entry.key.c_str(),
                                                     entry.value.c_str(), entry.file.c_str()),
                      "INI " + entry.file + " " + where,
                      "INI entry " + where + " not written to " + entry.file);
    case IniEntryKind::ScreenSaveActive: {
        const std::string setting = std::to_string(entry.setting);
        return Logged(win::SystemParametersInfo(win::SPI_SETSCREENSAVEACTIVE, entry.setting,
                                                nullptr, kUpdateAndBroadcast),
                      "screen saver active " + setting,
                      "screen saver active " + setting + " not set");
    }
    case IniEntryKind::ScreenSaveTimeOut: {
        const std::string setting = std::to_string(entry.setting);
        return Logged(win::SystemParametersInfo(win::SPI_SETSCREENSAVETIMEOUT, entry.setting,
                                                nullptr, kUpdateAndBroadcast),
                      "screen saver time-out " + setting + " seconds",
                      "screen saver time-out " + setting + " not set");
    }
    case IniEntryKind::WinIni: {
        const win::BOOL written =
            win::WriteProfileString(entry.section.c_str(), entry.key.c_str(), entry.value.c_str());
        // Makes Windows write its cached WIN.INI to disk.
        const win::BOOL flushed = win::WriteProfileString(nullptr, nullptr, nullptr);
        const std::string problem = "INI entry " + where + " not written to WIN.INI";
        return Logged(written && flushed, "INI WIN.INI " + where,
                      written ? problem + ": the cached file could not be saved" : problem);
    }
    }
    return false;
}

} // namespace

bool WriteIniEntries(win::HWND) {
    const ScriptValues script = InstalledScriptValues();
    const int count = ReadRequirements(script).numIni;
    bool allWritten = true;
    for (int number = 1; number <= count; ++number) {
        IniEntry entry;
        if (!ReadIniEntry(number, script, entry)) continue;
        if (!WriteEntry(entry)) allWritten = false;
        PumpMessages();
    }
    return allWritten;
}

} // namespace setup
