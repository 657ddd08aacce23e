// Modal dialogs from the program's dialog templates (compiled into it by the resource
// compiler), and their items, over USER32.
#include "platform/user.h"
#include "platform/win32/user/user_support.h"
#include "platform/win32/windows_api.h"

namespace win {

int DialogBox(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC dialogProc) {
    // Blocks until the dialog procedure calls EndDialog, whose result comes back here narrowed to
    // int. The final 0 is the value WM_INITDIALOG receives in lParam.
    return static_cast<int>(
        ::DialogBoxParamA(win32::ProgramOr(instance), templateName, owner, dialogProc, 0));
}

// The dialog is only marked to end here; it closes once its procedure has returned.
BOOL EndDialog(HWND dialog, int result) {
    return ::EndDialog(dialog, result);
}

HWND GetDlgItem(HWND dialog, int id) {
    return ::GetDlgItem(dialog, id);
}

void SetDlgItemText(HWND dialog, int id, const char* text) {
    ::SetDlgItemTextA(dialog, id, text);
}

void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    ::SetDlgItemInt(dialog, id, value, isSigned);
}

int GetDlgItemText(HWND dialog, int id, char* buffer, int size) {
    // The count leaves out the terminating zero, and longer text is cut to size - 1 characters.
    return static_cast<int>(::GetDlgItemTextA(dialog, id, buffer, size));
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    // Through SendMessage, so that the 16-bit edit-control messages are translated.
    HWND item = ::GetDlgItem(dialog, id);
    if (item == nullptr) return 0;
    return win::SendMessage(item, message, wParam, lParam);
}

// TRUE means the message has been handled and must not go on to TranslateMessage or
// DispatchMessage. The system works on a copy, so the caller's record is unchanged.
BOOL IsDialogMessage(HWND dialog, MSG* message) {
    ::MSG real = win32::RealMessage(*message);
    return ::IsDialogMessageA(dialog, &real);
}

} // namespace win
