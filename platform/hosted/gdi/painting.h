// Drawing into the framebuffer through a window's visible area: the clip of a device context,
// filled rectangles, frames and text. Internal to the hosted platform.
#pragma once

#include <string>
#include <vector>

#include "platform/hosted/user/window_system.h"

namespace hosted {

// Where a device context may draw: bounds in screen coordinates, less the rectangles of the
// windows that lie above (and of the window's own children); origin is the screen point of
// the context's (0, 0).
struct Clip {
    win::POINT origin{};
    win::RECT bounds{};
    std::vector<win::RECT> excluded;
};

Clip ScreenClip();
// The client area of a window (what GetDC and BeginPaint give).
Clip ClientClip(const Window& window);
// The whole window, its frame and caption included, less its children.
Clip WindowClip(const Window& window);
// The clip of a device context handed out by GetDC or BeginPaint; the screen for an unknown one.
Clip ClipOfDC(win::HDC dc);

// Rectangles are in the clip's coordinates.
void FillClipped(const Clip& clip, const win::RECT& rect, win::COLORREF colour);
void FrameClipped(const Clip& clip, const win::RECT& rect, win::COLORREF colour, int thickness);
// Text in the user interface font, with its top at y.
void DrawTextClipped(const Clip& clip, int x, int top, const std::string& text,
                     win::COLORREF colour);
int TextWidth(const std::string& text);
int TextLineHeight();
// Breaks a text into lines of at most width pixels at blanks (a word longer than the width
// stands on its own line).
std::vector<std::string> WrapText(const std::string& text, int width);

// Tells the front end that the screen changed.
void ScreenTouched();

} // namespace hosted
