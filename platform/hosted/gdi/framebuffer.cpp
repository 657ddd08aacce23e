// The framebuffer of the virtual screen.
#include "platform/hosted/gdi/framebuffer.h"

#include <algorithm>
#include <vector>

#include "platform/hosted/gdi/deferred_drawing.h"
#include "platform/hosted/user/window_system.h"

namespace hosted {
namespace {

struct Framebuffer {
    int width = 0;
    int height = 0;
    std::vector<win::COLORREF> pixels;
};

// The screen follows the machine description; a new size gives a fresh screen.
Framebuffer& Screen() {
    static Framebuffer screen;
    int width = ScreenWidth();
    int height = ScreenHeight();
    if (screen.width != width || screen.height != height) {
        screen.width = width;
        screen.height = height;
        screen.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                             kDesktopColour);
        DiscardDeferred();
    }
    return screen;
}

// The screen for reading or setting pixels: the drawings put off until now are made first.
Framebuffer& Pixels() {
    Screen();
    DrawDeferred();
    return Screen();
}

} // namespace

int FramebufferWidth() {
    return Screen().width;
}
int FramebufferHeight() {
    return Screen().height;
}

FramebufferView::FramebufferView() {
    Framebuffer& s = Pixels();
    width_ = s.width;
    height_ = s.height;
    pixels_ = s.pixels.data();
}

win::COLORREF FramebufferPixel(int x, int y) {
    return FramebufferView().Pixel(x, y);
}

void SetFramebufferPixel(int x, int y, win::COLORREF colour) {
    FramebufferView().SetPixel(x, y, colour);
}

void FillFramebufferSpan(int y, int x0, int x1, win::COLORREF colour) {
    Framebuffer& s = Pixels();
    if (y < 0 || y >= s.height) return;
    x0 = std::max(0, x0);
    x1 = std::min(s.width, x1);
    if (x0 >= x1) return;
    auto row = s.pixels.begin() + static_cast<std::ptrdiff_t>(y) * s.width;
    std::fill(row + x0, row + x1, colour & 0x00FFFFFF);
}

bool SaveFramebufferPng(const std::string& path, std::string* error) {
    Framebuffer& s = Pixels();
    return WritePng(path, s.pixels, s.width, s.height, error);
}

} // namespace hosted
