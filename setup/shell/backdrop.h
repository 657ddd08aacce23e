// The blue backdrop of the installation: 64 bands over the main window's client area.
#pragma once

#include "platform/types.h"

namespace setup {

constexpr int kBackdropBands = 64;

// Paints the 64 bands into the client area of window, from the top: band k (1 to 64) is
// rows (k-1)*h to k*h-1 with h = client height / 64, in pure blue 259 - 4k. The rows below
// 64*h keep what was there; with a client area under 64 rows nothing is painted.
void PaintBackdrop(win::HWND window);

} // namespace setup
