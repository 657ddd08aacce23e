// BeginPaint and EndPaint: painting in answer to WM_PAINT, over USER32.
#include "platform/user.h"
#include "platform/win32/user/user_support.h"
#include "platform/win32/windows_api.h"

namespace win {

// Carries the device context, erase flag and update rectangle out of the system's paint record and
// back into one for EndPaint.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
    ::PAINTSTRUCT real{};
    HDC dc = ::BeginPaint(window, &real);
    paint->hdc = real.hdc;
    paint->fErase = real.fErase;
    paint->rcPaint = win32::RectOf(real.rcPaint);
    return dc;
}

void EndPaint(HWND window, const PAINTSTRUCT* paint) {
    ::PAINTSTRUCT real{};
    // Fields not copied stay zero, so pass the values BeginPaint gave.
    real.hdc = paint->hdc;
    real.fErase = paint->fErase;
    real.rcPaint = win32::RealRect(paint->rcPaint);
    ::EndPaint(window, &real);
}

} // namespace win
