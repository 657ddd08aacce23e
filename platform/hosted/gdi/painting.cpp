// Clips of device contexts, filled rectangles and frames in the framebuffer, and the frames
// and captions of windows.
#include "platform/hosted/gdi/painting.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/hosted/frontends/frontend.h"
#include "platform/hosted/gdi/deferred_drawing.h"
#include "platform/hosted/gdi/framebuffer.h"

namespace hosted {
namespace {

// Works out which part of the screen a window may draw on and fills rectangles through that clip.
// ClipOf gathers bounds and covering rectangles in screen coordinates, and ClientClip and
// WindowClip add the origin by which FillClipped shifts its caller's rectangle. Frames and caption
// bars are built from FillClipped, which either records the fill or paints it in row spans, and
// then calls ScreenTouched to tell the front end.
win::RECT Intersect(const win::RECT& a, const win::RECT& b) {
    win::RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
    // Rectangles that do not meet would come out inverted. Columns 0 to 10 and 20 to 30 give left
    // 20 and right 10, so right is raised to 20 and the width is 0.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

// The window's area in view: within every ancestor's client area, and not under a top-level
// window above its own top-level window or under one of its children.
Clip ClipOf(const Window& window, const win::RECT& area, bool withChildren) {
    Clip clip;
    clip.bounds = Intersect(area, {0, 0, FramebufferWidth(), FramebufferHeight()});
    const Window* top = &window;
    // Ends with top at the outermost ancestor, whose place in the window order decides what covers
    // this window.
    for (const Window* up = WindowOf(window.parent); up != nullptr; up = WindowOf(up->parent)) {
        clip.bounds = Intersect(clip.bounds, ScreenClientRect(*up));
        top = up;
    }
    std::vector<win::HWND> order = TopLevelWindows();
    auto at = std::find(order.begin(), order.end(), top->handle);
    // The order runs from bottom to top, so only the windows after this one can cover it.
    if (at != order.end())
        for (++at; at != order.end(); ++at)
            if (Window* above = WindowOf(*at); above != nullptr && IsShown(*above))
                clip.excluded.push_back(ScreenRect(*above));
    if (withChildren)
        for (win::HWND child : window.children)
            if (Window* c = WindowOf(child); c != nullptr && (c->style & win::WS_VISIBLE) != 0)
                clip.excluded.push_back(ScreenRect(*c));
    if (!IsShown(window)) clip.bounds = {0, 0, 0, 0};
    return clip;
}

} // namespace

Clip ScreenClip() {
    Clip clip;
    clip.bounds = {0, 0, FramebufferWidth(), FramebufferHeight()};
    return clip;
}

Clip ClientClip(const Window& window) {
    win::RECT client = ScreenClientRect(window);
    Clip clip = ClipOf(window, client, true);
    // Taken from the uncut client area, so coordinates hold when part of it is off the screen:
    // with client.left at -20, the context's x = 20 is screen column 0.
    clip.origin = {client.left, client.top};
    return clip;
}

Clip WindowClip(const Window& window) {
    win::RECT outer = ScreenRect(window);
    Clip clip = ClipOf(window, outer, true);
    clip.origin = {outer.left, outer.top};
    return clip;
}

void FillClipped(const Clip& clip, const win::RECT& rect, win::COLORREF colour) {
    win::RECT r{rect.left + clip.origin.x, rect.top + clip.origin.y, rect.right + clip.origin.x,
                rect.bottom + clip.origin.y};
    r = Intersect(r, clip.bounds);
    // The recording gets the caller's clip and unshifted rectangle; r only decides whether there
    // is a change to announce.
    if (RecordingDrawing()) {
        RecordFill(clip, rect, colour);
        if (r.right > r.left && r.bottom > r.top) ScreenTouched();
        return;
    }
    // Only the excluded rectangles that meet the filled one matter, and only on the rows they
    // cover: a row is filled in the spans between the columns they take from it.
    std::vector<win::RECT> meeting;
    for (const win::RECT& e : clip.excluded)
        if (e.left < r.right && r.left < e.right && e.top < r.bottom && r.top < e.bottom)
            meeting.push_back(e);
    std::vector<std::pair<int, int>> taken; // [left, right) of the row, in order of left
    for (int y = r.top; y < r.bottom; ++y) {
        taken.clear();
        for (const win::RECT& e : meeting)
            if (y >= e.top && y < e.bottom) taken.emplace_back(e.left, e.right);
        // In order of left edge, one pass from left to right finds the gaps even where rectangles
        // overlap. For a row from 0 to 100 with 20 to 40 and 30 to 60 taken, it paints 0 to 20 and
        // 60 to 100.
        std::sort(taken.begin(), taken.end());
        int x = r.left;
        for (auto [left, right] : taken) {
            if (left > x) FillFramebufferSpan(y, x, std::min(left, r.right), colour);
            // The maximum matters for a rectangle inside an earlier one: after 10 to 50, one of 20
            // to 30 must not move x back and uncover columns 30 to 50.
            x = std::max(x, right);
            if (x >= r.right) break;
        }
        if (x < r.right) FillFramebufferSpan(y, x, r.right, colour);
    }
    if (r.right > r.left && r.bottom > r.top) ScreenTouched();
}

// The four strips lie inside the rectangle, so the frame does not spill over its edges.
void FrameClipped(const Clip& clip, const win::RECT& r, win::COLORREF colour, int thickness) {
    FillClipped(clip, {r.left, r.top, r.right, r.top + thickness}, colour);
    FillClipped(clip, {r.left, r.bottom - thickness, r.right, r.bottom}, colour);
    FillClipped(clip, {r.left, r.top, r.left + thickness, r.bottom}, colour);
    FillClipped(clip, {r.right - thickness, r.top, r.right, r.bottom}, colour);
}

void PaintNonClient(const Window& window) {
    if (!IsShown(window)) return;
    win::RECT outer = ScreenRect(window);
    int width = outer.right - outer.left;
    int height = outer.bottom - outer.top;
    win::RECT client = ClientAreaWithin(window.style, width, height);
    // A client area that starts at the window's own corner leaves no frame or caption to paint.
    if (client.left == 0 && client.top == 0) return;
    Clip clip = WindowClip(window);
    // Only the frame: the client area is the window's own to paint.
    clip.excluded.push_back({outer.left + client.left, outer.top + client.top,
                             outer.left + client.right, outer.top + client.bottom});
    int frame = client.left;
    if (frame > 1) {
        FillClipped(clip, {0, 0, width, height}, kFaceColour);
        FrameClipped(clip, {0, 0, width, height}, kFrameColour, 1);
        // The inner line runs just outside the client area. With frame 4 and width 100 its columns
        // are 3 and 96.
        FrameClipped(clip, {frame - 1, frame - 1, width - frame + 1, height - frame + 1},
                     kFrameColour, 1);
    } else if (frame == 1) {
        FrameClipped(clip, {0, 0, width, height}, kFrameColour, 1);
    }
    // WS_CAPTION is made of more than one style bit, so the whole value is compared; a window with
    // only a border has some of them.
    if ((window.style & win::WS_CAPTION) == win::WS_CAPTION) {
        win::RECT bar{frame, frame, width - frame, frame + kCaptionHeight - 1};
        bool active = win::GetFocus() != nullptr;
        (void)active;
        FillClipped(clip, bar, kCaptionColour);
        FillClipped(clip, {frame, bar.bottom, width - frame, bar.bottom + 1}, kFrameColour);
        int textWidth = TextWidth(window.text);
        // Centred, but at least 2 pixels in: in a bar of 100, text of 60 starts at 20, while text
        // of 120 would start at -10 and is moved to 2.
        int x = frame + std::max(2, (bar.right - bar.left - textWidth) / 2);
        int y = frame + (kCaptionHeight - 1 - TextLineHeight()) / 2;
        Clip captionClip = clip;
        // Text too long for the bar is cut at its edges. Bounds are in screen coordinates, hence
        // the added outer corner.
        captionClip.bounds =
            Intersect(clip.bounds, {outer.left + bar.left, outer.top + bar.top,
                                    outer.left + bar.right, outer.top + bar.bottom});
        DrawTextClipped(captionClip, x, y, window.text, kCaptionTextColour);
    }
}

void ScreenTouched() {
    // Keeps a front end that draws from within ScreenChanged from being called again without end.
    static bool inside = false;
    // A deferred drawing was announced when it was recorded.
    if (inside || DrawingDeferred()) return;
    inside = true;
    CurrentFrontEnd().ScreenChanged();
    inside = false;
}

} // namespace hosted
