// SystemParametersInfo: the system's own; with SPIF_UPDATEINIFILE it records the setting where
// the system keeps its settings.
#include "platform/user.h"
#include "platform/win32/windows_api.h"

namespace win {

BOOL SystemParametersInfo(UINT action, UINT uiParam, void* pvParam, UINT winIni) {
    return ::SystemParametersInfoA(action, uiParam, pvParam, winIni);
}

} // namespace win
