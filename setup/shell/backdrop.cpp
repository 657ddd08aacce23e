/*
 * Divides the client area into equal horizontal strips and fills each with its own solid brush, so
 * that the blue darkens from top to bottom.
 */
#include "setup/shell/backdrop.h"

#include "platform/gdi.h"
#include "platform/user.h"

namespace setup {

void PaintBackdrop(win::HWND window) {
    win::RECT client{};
    win::GetClientRect(window, &client);
    // The client height and width are 16-bit signed numbers.
    const int height = static_cast<win::SHORT>(client.bottom);
    const int width = static_cast<win::SHORT>(client.right);
    // Whole-number division: 480 rows give bands of 7, which cover 448 rows.
    const int bandHeight = height / kBackdropBands;

    win::HDC dc = win::GetDC(window);
    for (int k = 1; k <= kBackdropBands; ++k) {
        win::RECT band{0, (k - 1) * bandHeight, width, k * bandHeight};
        // Blue runs from 255 at k = 1 down to 3 at k = 64, so the cast to a byte never wraps.
        win::HBRUSH brush =
            win::CreateSolidBrush(win::RGB(0, 0, static_cast<win::BYTE>(259 - 4 * k)));
        win::HGDIOBJ previous = win::SelectObject(dc, brush);
        win::FillRect(dc, &band, brush);
        // The earlier brush goes back first, because a brush must not be deleted while a device
        // context has it selected.
        win::SelectObject(dc, previous);
        win::DeleteObject(brush);
    }
    win::ReleaseDC(window, dc);
}

} // namespace setup
