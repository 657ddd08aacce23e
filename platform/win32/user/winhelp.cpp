// WinHelp: the system's help viewer.
#include "platform/user.h"
#include "platform/win32/windows_api.h"

namespace win {

BOOL WinHelp(HWND window, const char* helpFile, UINT command, DWORD data) {
    return ::WinHelpA(window, helpFile, command, data);
}

} // namespace win
