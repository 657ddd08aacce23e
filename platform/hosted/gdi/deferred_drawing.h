// Drawing of the built-in controls put off until the screen's pixels are looked at.
//
// A control paints in answer to WM_PAINT as always (the messages, the state a paint changes and
// the front end's notice of a change come when they did), but the fills and text of its paint
// are recorded instead of drawn, with the clips they had then. The recordings are drawn in
// their order as soon as anything reads or writes a pixel of the screen (a front end that takes
// a frame, a picture, any other drawing), so that every pixel anyone sees is the one an
// immediate paint would have given. A recording whose fills cover every pixel that an earlier
// one touched, and that draws its text only over its own fills, makes the earlier one
// pointless: that one is dropped. A field written many times between two looks at the screen
// is thus drawn once. Internal to the hosted platform.
#pragma once

#include <string>

#include "platform/hosted/gdi/painting.h"

namespace hosted {

// While one lives, FillClipped and DrawTextClipped record into it; at its end the recording
// joins those waiting to be drawn.
class DeferredDrawing {
  public:
    DeferredDrawing();
    ~DeferredDrawing();
    DeferredDrawing(const DeferredDrawing&) = delete;
    DeferredDrawing& operator=(const DeferredDrawing&) = delete;
};

// True while a recording is being made (the drawing functions record instead of drawing).
bool RecordingDrawing();
// The drawing functions' records.
void RecordFill(const Clip& clip, const win::RECT& rect, win::COLORREF colour);
void RecordText(const Clip& clip, int x, int top, const std::string& text, win::COLORREF colour);

// Draws every recording that waits, in order; called before a pixel is read or written.
void DrawDeferred();
// True while the recordings are being drawn.
bool DrawingDeferred();
// Drops the recordings that wait (the screen they were made for is gone).
void DiscardDeferred();
// For tests: with false, every recording is drawn as soon as it is complete, as an immediate
// paint draws; true (the default) defers them.
void DeferDrawing(bool on);

} // namespace hosted
