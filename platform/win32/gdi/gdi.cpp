// Device contexts, brushes and filled rectangles, over GDI32.
#include "platform/gdi.h"
#include "platform/user.h"
#include "platform/win32/user/user_support.h"
#include "platform/win32/windows_api.h"

namespace win {

// Each context obtained here has to go back through ReleaseDC with the same window.
HDC GetDC(HWND window) {
    return ::GetDC(window);
}

int ReleaseDC(HWND window, HDC dc) {
    return ::ReleaseDC(window, dc);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    return ::CreateSolidBrush(color);
}

// Gives back the object selected before; callers select it again before deleting their own.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    return ::SelectObject(dc, object);
}

BOOL DeleteObject(HGDIOBJ object) {
    return ::DeleteObject(object);
}

HGDIOBJ GetStockObject(int index) {
    return ::GetStockObject(index);
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    // The rectangle is dereferenced, so it must not be null. GDI leaves the right and bottom edges
    // unfilled.
    const ::RECT real = win32::RealRect(*rect);
    return ::FillRect(dc, &real, brush);
}

} // namespace win
