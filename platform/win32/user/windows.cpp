// Window classes, windows and their state, over USER32.
#include <type_traits>

#include "platform/user.h"
#include "platform/win32/user/user_support.h"
#include "platform/win32/windows_api.h"

// RegisterClass hands the procedure pointer over without a cast, so signature and calling
// convention must be identical.
static_assert(std::is_same_v<win::WNDPROC, ::WNDPROC>,
              "window procedures as the system calls them");
// DialogBox relies on this in the same way when it passes its procedure on.
static_assert(std::is_same_v<win::DLGPROC, ::DLGPROC>,
              "dialog procedures as the system calls them");
// Handles and message parameters can therefore pass straight through. Rectangles, messages, class
// records and paint records are separate types and are copied field by field instead.
static_assert(std::is_same_v<win::HWND, ::HWND> && std::is_same_v<win::HINSTANCE, ::HINSTANCE> &&
                  std::is_same_v<win::WPARAM, ::WPARAM> && std::is_same_v<win::LPARAM, ::LPARAM> &&
                  std::is_same_v<win::LRESULT, ::LRESULT>,
              "the handles and parameters are the system's own");

namespace win {

// Gives 0 when the class cannot be registered, for example because the program has already
// registered that name.
ATOM RegisterClass(const WNDCLASS* windowClass) {
    ::WNDCLASSA real{};
    real.style = windowClass->style;
    real.lpfnWndProc = windowClass->lpfnWndProc;
    real.cbClsExtra = windowClass->cbClsExtra;
    real.cbWndExtra = windowClass->cbWndExtra;
    // A null instance is replaced by the program's own; CreateWindow and GetClassInfo do the same,
    // so all three look under one module.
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
    // On failure the caller's record is left as it was.
    if (!::GetClassInfoA(win32::ProgramOr(instance), className, &real)) return FALSE;
    windowClass->style = real.style;
    windowClass->lpfnWndProc = real.lpfnWndProc;
    windowClass->cbClsExtra = real.cbClsExtra;
    windowClass->cbWndExtra = real.cbWndExtra;
    windowClass->hInstance = real.hInstance;
    windowClass->hIcon = real.hIcon;
    windowClass->hCursor = real.hCursor;
    windowClass->hbrBackground = real.hbrBackground;
    windowClass->lpszMenuName = real.lpszMenuName;
    windowClass->lpszClassName = real.lpszClassName;
    return TRUE;
}

HWND CreateWindow(const char* className, const char* title, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
    // The extended style is always 0. The last argument reaches the window procedure in the
    // CREATESTRUCT of WM_CREATE, before this call returns.
    return ::CreateWindowExA(0, className, title, style, x, y, width, height, parent, menu,
                             win32::ProgramOr(instance), param);
}

BOOL ShowWindow(HWND window, int command) {
    // The result tells whether the window was visible before, not whether the call succeeded.
    return ::ShowWindow(window, command);
}

// Sends WM_PAINT straight to the window procedure, past the message queue, when some part of the
// window awaits painting.
void UpdateWindow(HWND window) {
    ::UpdateWindow(window);
}

BOOL DestroyWindow(HWND window) {
    return ::DestroyWindow(window);
}

BOOL IsWindow(HWND window) {
    return ::IsWindow(window);
}

BOOL IsWindowVisible(HWND window) {
    // A window with the visible style still gives FALSE here while one of its parents is hidden.
    return ::IsWindowVisible(window);
}

HWND GetParent(HWND window) {
    // For an owned top-level window this is the owner rather than a parent.
    return ::GetParent(window);
}

int GetDlgCtrlID(HWND window) {
    return ::GetDlgCtrlID(window);
}

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProcA(window, message, wParam, lParam);
}

HICON LoadIcon(HINSTANCE instance, const char* name) {
    // The instance is not passed through ProgramOr: null here selects the system's predefined
    // icons, and replacing it would search the program's resources instead. LoadCursor follows the
    // same rule.
    return ::LoadIconA(instance, name);
}

HCURSOR LoadCursor(HINSTANCE instance, const char* name) {
    return ::LoadCursorA(instance, name);
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    ::RECT real{};
    // The caller's rectangle is written only on success. These are screen coordinates, whereas
    // GetClientRect gives client coordinates with left and top at 0.
    if (!::GetWindowRect(window, &real)) return FALSE;
    *rect = win32::RectOf(real);
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
    ::RECT real{};
    if (!::GetClientRect(window, &real)) return FALSE;
    *rect = win32::RectOf(real);
    return TRUE;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    return ::SetWindowPos(window, insertAfter, x, y, width, height, flags);
}

int GetSystemMetrics(int index) {
    return ::GetSystemMetrics(index);
}

BOOL EnableWindow(HWND window, BOOL enable) {
    // Nonzero means the window was disabled before the call; it does not report success.
    return ::EnableWindow(window, enable);
}

BOOL IsWindowEnabled(HWND window) {
    return ::IsWindowEnabled(window);
}

HWND SetFocus(HWND window) {
    // Returns the window that had the focus before, or null if there was none.
    return ::SetFocus(window);
}

HWND GetFocus() {
    return ::GetFocus();
}

BOOL SetWindowText(HWND window, const char* text) {
    return ::SetWindowTextA(window, text);
}

int GetWindowText(HWND window, char* buffer, int size) {
    // The buffer size includes the terminating zero, so a size of 10 holds at most 9 characters.
    return ::GetWindowTextA(window, buffer, size);
}

int GetWindowTextLength(HWND window) {
    return ::GetWindowTextLengthA(window);
}

void InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    // Null means the whole client area and must be handled first, because RealRect needs a record
    // to read. ValidateRect makes the same split.
    if (rect == nullptr) {
        ::InvalidateRect(window, nullptr, erase);
        return;
    }
    const ::RECT real = win32::RealRect(*rect);
    ::InvalidateRect(window, &real, erase);
}

void ValidateRect(HWND window, const RECT* rect) {
    if (rect == nullptr) {
        ::ValidateRect(window, nullptr);
        return;
    }
    const ::RECT real = win32::RealRect(*rect);
    ::ValidateRect(window, &real);
}

// Belongs in the handling of WM_PAINT and must be matched by EndPaint with the same record, or the
// window keeps its painting context.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
    ::PAINTSTRUCT real{};
    HDC dc = ::BeginPaint(window, &real);
    paint->hdc = real.hdc;
    paint->fErase = real.fErase;
    paint->rcPaint = win32::RectOf(real.rcPaint);
    return dc;
}

// Rebuilds the system's record from the three fields BeginPaint stored, so the caller must leave
// hdc unchanged between the two calls.
void EndPaint(HWND window, const PAINTSTRUCT* paint) {
    ::PAINTSTRUCT real{};
    real.hdc = paint->hdc;
    real.fErase = paint->fErase;
    real.rcPaint = win32::RealRect(paint->rcPaint);
    ::EndPaint(window, &real);
}

SHORT GetKeyState(int key) {
    // The result is negative while the key is down, and its lowest bit is the toggle state of keys
    // such as Caps Lock. It reflects the messages the thread has taken from its queue, not the
    // keyboard at this instant.
    return ::GetKeyState(key);
}

} // namespace win
