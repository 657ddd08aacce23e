// What the USER services over Win32 share: the program's own instance for a null one, and
// rectangles and messages between the project's records and the system's.
//
#pragma once

#include "platform/win32/windows_api.h"

namespace win32 {

// A null instance stands for the program itself, as on Windows 3.1, where Win32 would look
// among the system's classes and resources only.
inline HINSTANCE ProgramOr(HINSTANCE instance) {
    return instance != nullptr ? instance : ::GetModuleHandleA(nullptr);
}

inline win::RECT RectOf(const ::RECT& rect) {
    return win::RECT{static_cast<int>(rect.left), static_cast<int>(rect.top),
                     static_cast<int>(rect.right), static_cast<int>(rect.bottom)};
}

inline ::RECT RealRect(const win::RECT& rect) {
    return ::RECT{rect.left, rect.top, rect.right, rect.bottom};
}

inline win::MSG MessageOf(const ::MSG& message) {
    win::MSG result{};
    result.hwnd = message.hwnd;
    result.message = message.message;
    result.wParam = message.wParam;
    result.lParam = message.lParam;
    result.time = static_cast<win::DWORD>(message.time);
    result.pt = win::POINT{static_cast<int>(message.pt.x), static_cast<int>(message.pt.y)};
    return result;
}

inline ::MSG RealMessage(const win::MSG& message) {
    ::MSG result{};
    result.hwnd = message.hwnd;
    result.message = message.message;
    result.wParam = message.wParam;
    result.lParam = message.lParam;
    result.time = message.time;
    result.pt = ::POINT{message.pt.x, message.pt.y};
    return result;
}

} // namespace win32
