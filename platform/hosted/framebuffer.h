// The framebuffer of the virtual screen: what the window system paints, pixel by pixel, and
// its picture as a PNG file.
#pragma once

#include <string>

#include "platform/types.h"

namespace hosted {

// The screen's size (the machine description's screen, 640 by 480 by default).
int FramebufferWidth();
int FramebufferHeight();
// The colour of a pixel as RGB (win::GetRValue and the like take it apart); black outside.
win::COLORREF FramebufferPixel(int x, int y);
void SetFramebufferPixel(int x, int y, win::COLORREF colour);
// Paints the pixels x0 to x1 - 1 of row y (clipped to the screen).
void FillFramebufferSpan(int y, int x0, int x1, win::COLORREF colour);
// Paints the whole screen one colour (the desktop's, by default): a fresh screen.
void ClearFramebuffer(win::COLORREF colour);
// Writes the screen as an 8-bit RGB PNG picture. False, with the file and cause in *error.
bool SaveFramebufferPng(const std::string& path, std::string* error);
// Writes any RGB picture as PNG (rows from the top, width * height pixels).
bool WritePng(const std::string& path, const win::COLORREF* pixels, int width, int height,
              std::string* error);

inline constexpr win::COLORREF kDesktopColour = 0x00808000; // dark cyan, RGB(0, 128, 128)

} // namespace hosted
