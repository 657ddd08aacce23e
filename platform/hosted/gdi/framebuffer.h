// The framebuffer of the virtual screen: what the window system paints, pixel by pixel, and
// its picture as a PNG file.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "platform/types.h"

namespace hosted {

// The screen's size (the machine description's screen, 640 by 480 by default).
int FramebufferWidth();
int FramebufferHeight();
// The colour of a pixel as RGB (win::GetRValue and the like take it apart); black outside.
win::COLORREF FramebufferPixel(int x, int y);
void SetFramebufferPixel(int x, int y, win::COLORREF colour);
// The screen's pixels for one drawing operation, which reads and sets many of them: the screen
// is looked up once (following the machine description's size), not for every pixel. Valid
// while the machine description stays as it is.
class FramebufferView {
  public:
    FramebufferView();
    // As FramebufferPixel and SetFramebufferPixel.
    win::COLORREF Pixel(int x, int y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
        return pixels_[Index(x, y)];
    }
    void SetPixel(int x, int y, win::COLORREF colour) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
        pixels_[Index(x, y)] = colour & 0x00FFFFFF;
    }

  private:
    std::size_t Index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }
    int width_;
    int height_;
    win::COLORREF* pixels_;
};
// Paints the pixels x0 to x1 - 1 of row y (clipped to the screen).
void FillFramebufferSpan(int y, int x0, int x1, win::COLORREF colour);
// Writes the screen as an 8-bit RGB PNG picture. False, with the file and cause in *error (which
// may be null).
bool SaveFramebufferPng(const std::string& path, std::string* error);
// Writes any RGB picture as PNG: width * height pixels, rows from the top. Fails as
// SaveFramebufferPng.
bool WritePng(const std::string& path, std::span<const win::COLORREF> pixels, int width, int height,
              std::string* error);

inline constexpr win::COLORREF kDesktopColour = 0x00808000; // dark cyan, RGB(0, 128, 128)

} // namespace hosted
