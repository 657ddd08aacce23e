// The message loop, sending messages, the default window procedure and the keyboard state, over
// USER32.
//
// The edit-control messages are those of Windows 3.1 (EM_SETSEL is WM_USER + 1 there, with the
// start and the end of the selection packed into the long parameter); sent to an edit control,
// they become their Win32 forms (EM_SETSEL 0x00B1, start and end in the two parameters, an end
// of 0xFFFF the end of the text). Every other message passes as it is.
#include <cstring>

#include "platform/user.h"

namespace {

constexpr win::UINT kGetSel16 = win::EM_GETSEL;
constexpr win::UINT kSetSel16 = win::EM_SETSEL;
constexpr win::UINT kGetModify16 = win::EM_GETMODIFY;
constexpr win::UINT kSetModify16 = win::EM_SETMODIFY;
constexpr win::UINT kLimitText16 = win::EM_LIMITTEXT;

} // namespace

#include "platform/win32/user/user_support.h"
#include "platform/win32/windows_api.h"

namespace {

bool IsEditControl(HWND window) {
    char className[16] = {};
    return ::GetClassNameA(window, className, sizeof className) > 0 &&
           ::lstrcmpiA(className, "Edit") == 0;
}

LRESULT SendTranslated(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= kGetSel16 && message <= kLimitText16 && IsEditControl(window)) {
        switch (message) {
        case kGetSel16:
            return ::SendMessageA(window, EM_GETSEL, 0, 0);
        case kSetSel16: {
            // The 16-bit halves are signed: 0xFFFF (-1) stands for the end of the text.
            const auto start = static_cast<SHORT>(LOWORD(lParam));
            const auto end = static_cast<SHORT>(HIWORD(lParam));
            return ::SendMessageA(window, EM_SETSEL, static_cast<WPARAM>(start),
                                  static_cast<LPARAM>(end));
        }
        case kGetModify16:
            return ::SendMessageA(window, EM_GETMODIFY, 0, 0);
        case kSetModify16:
            return ::SendMessageA(window, EM_SETMODIFY, wParam, 0);
        case kLimitText16:
            return ::SendMessageA(window, EM_LIMITTEXT, wParam, 0);
        default:
            break;
        }
    }
    return ::SendMessageA(window, message, wParam, lParam);
}

} // namespace

namespace win {

BOOL GetMessage(MSG* message, HWND window, UINT first, UINT last) {
    ::MSG real{};
    const BOOL result = ::GetMessageA(&real, window, first, last);
    *message = win32::MessageOf(real);
    return result;
}

BOOL PeekMessage(MSG* message, HWND window, UINT first, UINT last, UINT remove) {
    ::MSG real{};
    const BOOL result = ::PeekMessageA(&real, window, first, last, remove);
    if (result) *message = win32::MessageOf(real);
    return result;
}

BOOL TranslateMessage(const MSG* message) {
    const ::MSG real = win32::RealMessage(*message);
    return ::TranslateMessage(&real);
}

LRESULT DispatchMessage(const MSG* message) {
    const ::MSG real = win32::RealMessage(*message);
    return ::DispatchMessageA(&real);
}

void PostQuitMessage(int exitCode) {
    ::PostQuitMessage(exitCode);
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessageA(window, message, wParam, lParam);
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendTranslated(window, message, wParam, lParam);
}

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProcA(window, message, wParam, lParam);
}

SHORT GetKeyState(int key) {
    return ::GetKeyState(key);
}

} // namespace win
