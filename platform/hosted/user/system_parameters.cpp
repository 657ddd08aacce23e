// SystemParametersInfo: the screen saver's activation and time-out, recorded in WIN.INI through
// WriteProfileString and its flush.
//
// Where the host differs: no screen saver runs; the live values are kept for the front ends and
// tests (hosted::LiveScreenSaverSettings), which also count the change notices.
#include <string>

#include "platform/hosted/user/system_parameters.h"
#include "platform/hosted/user/window_system.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace {

hosted::ScreenSaverSettings& Live() {
    static hosted::ScreenSaverSettings settings;
    return settings;
}

bool RecordInWinIni(const char* key, const std::string& value) {
    bool written = win::WriteProfileString("windows", key, value.c_str()) != 0;
    // Writes the cached WIN.INI to disk.
    bool flushed = win::WriteProfileString(nullptr, nullptr, nullptr) != 0;
    return written && flushed;
}

} // namespace

namespace hosted {

const ScreenSaverSettings& LiveScreenSaverSettings() {
    return Live();
}

void ResetScreenSaverSettings() {
    Live() = ScreenSaverSettings{};
}

} // namespace hosted

namespace win {

BOOL SystemParametersInfo(UINT action, UINT uiParam, void* /*pvParam*/, UINT winIni) {
    const char* key = nullptr;
    std::string value;
    switch (action) {
    case SPI_SETSCREENSAVEACTIVE:
        Live().active = uiParam != 0;
        key = "ScreenSaveActive";
        value = std::to_string(uiParam != 0 ? 1 : 0);
        break;
    case SPI_SETSCREENSAVETIMEOUT:
        Live().timeOutSeconds = uiParam;
        key = "ScreenSaveTimeOut";
        value = std::to_string(uiParam);
        break;
    default:
        return FALSE;
    }
    bool recorded = (winIni & SPIF_UPDATEINIFILE) == 0 || RecordInWinIni(key, value);
    if ((winIni & SPIF_SENDWININICHANGE) != 0) {
        Live().winIniChangeNotices += 1;
        static const char section[] = "windows";
        for (HWND window : hosted::TopLevelWindows())
            SendMessage(window, WM_WININICHANGE, 0, reinterpret_cast<LPARAM>(section));
    }
    return recorded ? TRUE : FALSE;
}

} // namespace win
