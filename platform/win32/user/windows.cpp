// Windows and their state, over USER32.
#include <type_traits>

#include "platform/user.h"
#include "platform/win32/user/user_support.h"
#include "platform/win32/windows_api.h"

// Creates windows and reads or changes their state by handing the calls to USER32. The
// compile-time checks matter because handles and procedure pointers cross between the two
// namespaces without casts; if one of these types stopped matching, the build would stop here.
// Rectangles are the exception: the system's record has its own coordinate type, so the four
// functions that take one convert it through RectOf or RealRect.
static_assert(std::is_same_v<win::WNDPROC, ::WNDPROC>,
              "window procedures as the system calls them");
static_assert(std::is_same_v<win::DLGPROC, ::DLGPROC>,
              "dialog procedures as the system calls them");
static_assert(std::is_same_v<win::HWND, ::HWND> && std::is_same_v<win::HINSTANCE, ::HINSTANCE> &&
                  std::is_same_v<win::WPARAM, ::WPARAM> && std::is_same_v<win::LPARAM, ::LPARAM> &&
                  std::is_same_v<win::LRESULT, ::LRESULT>,
              "the handles and parameters are the system's own");

namespace win {

HWND CreateWindow(const char* className, const char* title, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
    // The extended style is fixed at 0. A null instance becomes the program's module handle, the
    // same one RegisterClass puts in for null.
    return ::CreateWindowExA(0, className, title, style, x, y, width, height, parent, menu,
                             win32::ProgramOr(instance), param);
}

BOOL ShowWindow(HWND window, int command) {
    return ::ShowWindow(window, command);
}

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
    return ::IsWindowVisible(window);
}

HWND GetParent(HWND window) {
    return ::GetParent(window);
}

int GetDlgCtrlID(HWND window) {
    return ::GetDlgCtrlID(window);
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    ::RECT real{};
    // The caller's rectangle is written only after success; on FALSE it keeps its old contents.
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
    return ::EnableWindow(window, enable);
}

BOOL IsWindowEnabled(HWND window) {
    return ::IsWindowEnabled(window);
}

HWND SetFocus(HWND window) {
    return ::SetFocus(window);
}

HWND GetFocus() {
    return ::GetFocus();
}

BOOL SetWindowText(HWND window, const char* text) {
    return ::SetWindowTextA(window, text);
}

// The size counts the terminating null: a text of 5 characters needs a size of 6, or its last
// character is cut off.
int GetWindowText(HWND window, char* buffer, int size) {
    return ::GetWindowTextA(window, buffer, size);
}

int GetWindowTextLength(HWND window) {
    return ::GetWindowTextLengthA(window);
}

void InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    // Null stands for the whole client area and has to be handled before the conversion below
    // dereferences the pointer.
    if (rect == nullptr) {
        ::InvalidateRect(window, nullptr, erase);
        return;
    }
    const ::RECT real = win32::RealRect(*rect);
    ::InvalidateRect(window, &real, erase);
}

void ValidateRect(HWND window, const RECT* rect) {
    // Null takes its own path here too, because RealRect needs an actual rectangle.
    if (rect == nullptr) {
        ::ValidateRect(window, nullptr);
        return;
    }
    const ::RECT real = win32::RealRect(*rect);
    ::ValidateRect(window, &real);
}

} // namespace win
