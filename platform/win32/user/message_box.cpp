// MessageBox: the system's message box, modal to its owner.
#include "platform/user.h"
#include "platform/win32/windows_api.h"

namespace win {

int MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    return ::MessageBoxA(owner, text, caption, type);
}

} // namespace win
