// Push buttons and static texts: clicks, the default-button mark, the enable state, and their
// painting.
#include "platform/hosted/gdi/painting.h"
#include "platform/hosted/user/window_system.h"

namespace hosted {
namespace {

// The low four bits of the style hold one button kind as a number, so they are masked out and
// compared whole. Testing the style for a single bit would mix up kinds that share it.
bool IsDefault(const Window& w) {
    return (w.style & 0x0F) == win::BS_DEFPUSHBUTTON;
}

void PaintButton(win::HWND handle) {
    win::PAINTSTRUCT paint{};
    win::HDC dc = win::BeginPaint(handle, &paint);
    Window* w = WindowOf(handle);
    if (w == nullptr) return;
    Clip clip = ClipOfDC(dc);
    win::RECT r{};
    win::GetClientRect(handle, &r);
    bool enabled = (w->style & win::WS_DISABLED) == 0;
    bool focused = win::GetFocus() == handle;
    FillClipped(clip, r, kFaceColour);
    // The default button and the focused one both get the two-pixel frame. The inset below follows
    // the same condition so that the raised edge starts just inside the frame.
    FrameClipped(clip, r, kFrameColour, IsDefault(*w) || focused ? 2 : 1);
    int inset = IsDefault(*w) || focused ? 2 : 1;
    // The raised edge: light above and left, shadow below and right.
    FillClipped(clip, {r.left + inset, r.top + inset, r.right - inset, r.top + inset + 1},
                kWindowColour);
    FillClipped(clip, {r.left + inset, r.top + inset, r.left + inset + 1, r.bottom - inset},
                kWindowColour);
    // The shadow is two pixels thick against one for the light, and is drawn later, so it wins
    // where they meet. With a height of 24 and an inset of 1 the bottom strip runs from 21 to 23.
    FillClipped(clip, {r.left + inset, r.bottom - inset - 2, r.right - inset, r.bottom - inset},
                kShadowColour);
    FillClipped(clip, {r.right - inset - 2, r.top + inset, r.right - inset, r.bottom - inset},
                kShadowColour);
    // The client rectangle starts at 0,0, so right and bottom are its width and height. A width of
    // 80 and a text of 30 give x = 25; a text wider than the button gives a negative x and loses
    // both ends to the clip.
    int x = (r.right - TextWidth(w->text)) / 2;
    int y = (r.bottom - TextLineHeight()) / 2;
    DrawTextClipped(clip, x, y, w->text, enabled ? kTextColour : kGrayTextColour);
    win::EndPaint(handle, &paint);
}

void PaintStatic(win::HWND handle) {
    win::PAINTSTRUCT paint{};
    win::HDC dc = win::BeginPaint(handle, &paint);
    Window* w = WindowOf(handle);
    if (w == nullptr) return;
    Clip clip = ClipOfDC(dc);
    win::RECT r{};
    win::GetClientRect(handle, &r);
    FillClipped(clip, r, kFaceColour);
    win::COLORREF ink = (w->style & win::WS_DISABLED) == 0 ? kTextColour : kGrayTextColour;
    int y = 0;
    // Each wrapped line is measured and aligned by itself; left-aligned text keeps x = 0.
    for (const std::string& line : WrapText(w->text, r.right)) {
        int x = 0;
        if ((w->style & 0x0F) == win::SS_CENTER) x = (r.right - TextWidth(line)) / 2;
        if ((w->style & 0x0F) == win::SS_RIGHT) x = r.right - TextWidth(line);
        DrawTextClipped(clip, x, y, line, ink);
        y += TextLineHeight();
    }
    win::EndPaint(handle, &paint);
}

} // namespace

win::LRESULT ButtonProc(win::HWND handle, win::UINT message, win::WPARAM wParam,
                        win::LPARAM lParam) {
    Window* w = WindowOf(handle);
    if (w == nullptr) return 0;
    switch (message) {
    case win::WM_LBUTTONDOWN:
        if ((w->style & win::WS_DISABLED) == 0) win::SetFocus(handle);
        return 0;
    // The click is reported on release; the press only takes the focus. A disabled button does
    // neither.
    case win::WM_LBUTTONUP:
        if ((w->style & win::WS_DISABLED) == 0) NotifyParent(*w, win::BN_CLICKED);
        return 0;
    case win::WM_KEYDOWN:
        if (wParam == win::VK_SPACE && (w->style & win::WS_DISABLED) == 0)
            NotifyParent(*w, win::BN_CLICKED);
        return 0;
    // Focus changes the frame and enabling changes the text colour. The button is only marked
    // here; the drawing is left to WM_PAINT.
    case win::WM_SETFOCUS:
    case win::WM_KILLFOCUS:
    case win::WM_ENABLE:
        w->needsPaint = true;
        return 0;
    case win::WM_SETTEXT:
        w->needsPaint = true;
        return win::DefWindowProc(handle, message, wParam, lParam);
    // Nonzero tells the sender that the background is dealt with; PaintButton fills the whole
    // client area itself.
    case win::WM_ERASEBKGND:
        return 1;
    case win::WM_PAINT:
        PaintButton(handle);
        return 0;
    default:
        return win::DefWindowProc(handle, message, wParam, lParam);
    }
}

win::LRESULT StaticProc(win::HWND handle, win::UINT message, win::WPARAM wParam,
                        win::LPARAM lParam) {
    Window* w = WindowOf(handle);
    if (w == nullptr) return 0;
    switch (message) {
    // The new text or state still has to reach DefWindowProc, so the window is marked for painting
    // and the message is passed on.
    case win::WM_SETTEXT:
    case win::WM_ENABLE:
        w->needsPaint = true;
        return win::DefWindowProc(handle, message, wParam, lParam);
    case win::WM_ERASEBKGND:
        return 1;
    case win::WM_PAINT:
        PaintStatic(handle);
        return 0;
    default:
        return win::DefWindowProc(handle, message, wParam, lParam);
    }
}

} // namespace hosted
