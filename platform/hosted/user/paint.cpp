// BeginPaint and EndPaint: painting in answer to WM_PAINT. The window's frame and caption are
// drawn first; the device context is one of the window's client area (gdi/gdi.cpp).
#include "platform/gdi.h"
#include "platform/hosted/user/window_system.h"
#include "platform/user.h"

namespace win {

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
    hosted::Window* w = hosted::WindowOf(window);
    if (w == nullptr) return nullptr;
    hosted::PaintNonClient(*w);
    bool erase = w->needsErase;
    w->needsPaint = false;
    w->needsErase = false;
    HDC dc = GetDC(window);
    BOOL erased = FALSE;
    if (erase) erased = SendMessage(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0;
    if (paint != nullptr) {
        paint->hdc = dc;
        paint->fErase = erase && erased == FALSE ? TRUE : FALSE;
        GetClientRect(window, &paint->rcPaint);
    }
    return dc;
}

void EndPaint(HWND window, const PAINTSTRUCT* paint) {
    if (paint != nullptr) ReleaseDC(window, paint->hdc);
}

} // namespace win
