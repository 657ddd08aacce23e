// Window classes, and the system's icons and cursors, over USER32.
#include "platform/user.h"
#include "platform/win32/user/user_support.h"
#include "platform/win32/windows_api.h"

namespace win {

// Registers and looks up window classes by copying the ten class fields between the layer's record
// and the system's, and loads icons and cursors. Registration and lookup both turn a null instance
// into the program's module handle, so a class registered with null is found again with null.
ATOM RegisterClass(const WNDCLASS* windowClass) {
    ::WNDCLASSA real{};
    real.style = windowClass->style;
    real.lpfnWndProc = windowClass->lpfnWndProc;
    real.cbClsExtra = windowClass->cbClsExtra;
    real.cbWndExtra = windowClass->cbWndExtra;
    real.hInstance = win32::ProgramOr(windowClass->hInstance);
    real.hIcon = windowClass->hIcon;
    real.hCursor = windowClass->hCursor;
    real.hbrBackground = windowClass->hbrBackground;
    real.lpszMenuName = windowClass->lpszMenuName;
    real.lpszClassName = windowClass->lpszClassName;
    return ::RegisterClassA(&real);
}

BOOL GetClassInfo(HINSTANCE instance, const char* className, WNDCLASS* windowClass) {
    ::WNDCLASSA real{};
    // On failure the caller's record keeps its old contents.
    if (!::GetClassInfoA(win32::ProgramOr(instance), className, &real)) return FALSE;
    windowClass->style = real.style;
    windowClass->lpfnWndProc = real.lpfnWndProc;
    windowClass->cbClsExtra = real.cbClsExtra;
    windowClass->cbWndExtra = real.cbWndExtra;
    windowClass->hInstance = real.hInstance;
    windowClass->hIcon = real.hIcon;
    windowClass->hCursor = real.hCursor;
    windowClass->hbrBackground = real.hbrBackground;
    // Only the two name pointers are copied, not the text behind them.
    windowClass->lpszMenuName = real.lpszMenuName;
    windowClass->lpszClassName = real.lpszClassName;
    return TRUE;
}

HICON LoadIcon(HINSTANCE instance, const char* name) {
    // Null passes through unchanged here, since USER32 takes it as the request for a predefined
    // icon.
    return ::LoadIconA(instance, name);
}

HCURSOR LoadCursor(HINSTANCE instance, const char* name) {
    return ::LoadCursorA(instance, name);
}

} // namespace win
