// GDI services: device contexts, brushes and filled rectangles.
#pragma once

#include "platform/types.h"

namespace win {

// Red lands in the lowest byte and the top byte stays 0: RGB(0x12, 0x34, 0x56) gives 0x00563412.
constexpr COLORREF RGB(BYTE red, BYTE green, BYTE blue) {
    return static_cast<COLORREF>(red) | (static_cast<COLORREF>(green) << 8) |
           (static_cast<COLORREF>(blue) << 16);
}
constexpr BYTE GetRValue(COLORREF color) {
    return static_cast<BYTE>(color & 0xFF);
}
constexpr BYTE GetGValue(COLORREF color) {
    return static_cast<BYTE>((color >> 8) & 0xFF);
}
// The mask drops whatever the top byte holds, so 0x02563412 still gives 0x56.
constexpr BYTE GetBValue(COLORREF color) {
    return static_cast<BYTE>((color >> 16) & 0xFF);
}

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;

HDC GetDC(HWND window);
// Gives back a context from GetDC, with the same window.
int ReleaseDC(HWND window, HDC dc);
HBRUSH CreateSolidBrush(COLORREF color);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// A brush still selected into a context must be deselected first.
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);
// The right and bottom edges are left unfilled.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);

} // namespace win
