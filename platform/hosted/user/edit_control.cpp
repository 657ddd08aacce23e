// The single-line edit field: its text, selection and caret, the modified mark, typing with
// the upper-case and read-only styles, notifications to the dialog, and its painting.
#include <algorithm>

#include "platform/hosted/frontends/transcript.h"
#include "platform/hosted/gdi/deferred_drawing.h"
#include "platform/hosted/gdi/painting.h"
#include "platform/hosted/user/window_system.h"

namespace hosted {
namespace {

// EditProc keeps the field's whole state in its Window: the text, the selection, the first
// character shown and the modified mark. Typing and deleting go through ReplaceSelection, and if
// that changes anything UserChanged marks the field and notifies the parent; WM_SETTEXT stores its
// text directly and clears the mark. selEnd is the caret and may lie before selStart, so code that
// needs the range orders the two with Low and High. Handlers only set needsPaint, and Paint later
// scrolls the caret into view and draws.
char Converted(const Window& w, char c) {
    unsigned char u = static_cast<unsigned char>(c);
    if ((w.style & win::ES_UPPERCASE) != 0) {
        // In Latin-1 the accented small letters also lie 32 above their capitals: 0xE9 becomes
        // 0xC9. 0xF7 is the division sign, and 0xDF and 0xFF have no capital at that distance, so
        // they stay as they are.
        if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7))
            return static_cast<char>(u - 32);
    } else if ((w.style & win::ES_LOWERCASE) != 0) {
        if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7))
            return static_cast<char>(u + 32);
    }
    return c;
}

int Length(const Window& w) {
    return static_cast<int>(w.text.size());
}

// Forces both ends into the text. A negative end means the end of the text, so 0 and -1 on five
// characters select 0 to 5. The ends are not put in order.
void Select(Window& w, int start, int end) {
    int length = Length(w);
    if (end < 0 || end > length) end = length;
    if (start < 0) start = 0;
    if (start > length) start = length;
    w.selStart = start;
    w.selEnd = end;
}

int Low(int a, int b) {
    return std::min(a, b);
}
int High(int a, int b) {
    return std::max(a, b);
}

// Replaces the selection with the text the user typed; false when nothing changed.
bool ReplaceSelection(Window& w, const std::string& typed) {
    int from = Low(w.selStart, w.selEnd);
    int to = High(w.selStart, w.selEnd);
    std::string inserted;
    for (char c : typed)
        inserted += Converted(w, c);
    // The characters being replaced free their own space: with a limit of 10, a full text and 3
    // selected, room is 10 - (10 - 3) = 3. It is negative when the text is already over the limit,
    // hence the clamp to 0 below.
    int room = w.textLimit - (Length(w) - (to - from));
    if (room < static_cast<int>(inserted.size()))
        inserted.resize(static_cast<std::size_t>(std::max(0, room)));
    // An empty insertion still counts as a change when there is a selection, since that is a
    // deletion.
    if (from == to && inserted.empty()) return false;
    w.text.replace(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from), inserted);
    int caret = from + static_cast<int>(inserted.size());
    w.selStart = w.selEnd = caret;
    return true;
}

// The user changed the text: the field is marked modified and the dialog is told.
void UserChanged(win::HWND handle) {
    Window* w = WindowOf(handle);
    if (w == nullptr) return;
    // The mark is set before the parent hears of the change, so its handler already sees the field
    // as modified. That handler may destroy the field, so it is looked up again between the two
    // notifications.
    w->modified = true;
    w->needsPaint = true;
    NoteFieldEdited(handle);
    NotifyParent(*w, win::EN_UPDATE);
    if ((w = WindowOf(handle)) != nullptr) NotifyParent(*w, win::EN_CHANGE);
}

void KeepCaretInView(Window& w, int width) {
    int caret = std::clamp(w.selEnd, 0, Length(w));
    w.firstShown = std::clamp(w.firstShown, 0, Length(w));
    if (caret < w.firstShown) w.firstShown = caret;
    // Scrolls right one character at a time, no further than needed. With 8-pixel characters, a
    // width of 40 and the caret at 7, firstShown goes from 0 to 2, leaving 5 * 8 = 40. It stops at
    // the caret even if nothing fits.
    while (w.firstShown < caret &&
           TextWidth(w.text.substr(static_cast<std::size_t>(w.firstShown),
                                   static_cast<std::size_t>(caret - w.firstShown))) > width)
        ++w.firstShown;
}

void Paint(win::HWND handle) {
    win::PAINTSTRUCT paint{};
    win::HDC dc = win::BeginPaint(handle, &paint);
    Window* w = WindowOf(handle);
    if (w == nullptr) return;
    Clip clip = ClipOfDC(dc);
    win::RECT client{};
    win::GetClientRect(handle, &client);
    bool enabled = (w->style & win::WS_DISABLED) == 0;
    FillClipped(clip, client, kWindowColour);
    const int margin = 2;
    int inner = client.right - 2 * margin;
    // Must run before the drawing below, which starts at firstShown.
    KeepCaretInView(*w, inner);
    bool focused = win::GetFocus() == handle;
    int top = std::max(0, (client.bottom - TextLineHeight()) / 2);
    int x = margin;
    int from = Low(w->selStart, w->selEnd);
    int to = High(w->selStart, w->selEnd);
    win::COLORREF ink = enabled ? kTextColour : kGrayTextColour;
    // The characters in view. A run of unselected ones is drawn as one text, which draws them
    // one after the other, each at the advance of those before it; a selected one is drawn on
    // its own, after the fill of its cell (which may cover the edge of the one before).
    std::string run;
    int runX = x;
    auto drawRun = [&] {
        if (!run.empty()) DrawTextClipped(clip, runX, top, run, ink);
        run.clear();
    };
    for (int i = w->firstShown; i < Length(*w) && x < client.right; ++i) {
        std::string one(1, w->text[static_cast<std::size_t>(i)]);
        int advance = TextWidth(one);
        // The selection shows only while the field has the focus; otherwise its characters join
        // the ordinary run.
        if (focused && i >= from && i < to) {
            drawRun();
            FillClipped(clip, {x, top, x + advance, top + TextLineHeight()}, kSelectionColour);
            DrawTextClipped(clip, x, top, one, kWindowColour);
        } else {
            if (run.empty()) runX = x;
            run += one;
        }
        x += advance;
    }
    // Draws the run still pending when the loop ends, without which the last unselected characters
    // would be missing.
    drawRun();
    // The caret is a line one pixel wide, drawn only when nothing is selected. Its place is the
    // width of the text from firstShown up to selEnd.
    if (focused && from == to) {
        int caretX =
            margin + TextWidth(w->text.substr(
                         static_cast<std::size_t>(w->firstShown),
                         static_cast<std::size_t>(std::max(0, w->selEnd - w->firstShown))));
        FillClipped(clip, {caretX, top, caretX + 1, top + TextLineHeight()}, kTextColour);
    }
    win::EndPaint(handle, &paint);
}

} // namespace

win::LRESULT EditProc(win::HWND handle, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    Window* w = WindowOf(handle);
    if (w == nullptr) return 0;
    switch (message) {
    case win::WM_CREATE: {
        // The initial text is already in the window at this point and only needs its case
        // converted. The limit is not applied and the parent is not notified.
        std::string initial = w->text;
        w->text.clear();
        for (char c : initial)
            w->text += Converted(*w, c);
        return 0;
    }
    case win::WM_SETTEXT: {
        // The text is copied before the field is cleared, because the pointer may refer to the
        // field's own text.
        std::string text = lParam == 0 ? "" : reinterpret_cast<const char*>(lParam);
        w->text.clear();
        for (char c : text)
            w->text += Converted(*w, c);
        if (Length(*w) > w->textLimit) w->text.resize(static_cast<std::size_t>(w->textLimit));
        // Text set by the program does not count as a user's edit, yet the parent still gets
        // EN_UPDATE and EN_CHANGE below. A handler that sets this field again therefore enters
        // this case again.
        w->modified = false;
        w->selStart = w->selEnd = 0;
        w->firstShown = 0;
        w->needsPaint = true;
        RecordFieldSet(handle);
        NotifyParent(*w, win::EN_UPDATE);
        if ((w = WindowOf(handle)) != nullptr) NotifyParent(*w, win::EN_CHANGE);
        return win::TRUE;
    }
    case win::EM_GETMODIFY:
        return w->modified ? win::TRUE : win::FALSE;
    case win::EM_SETMODIFY:
        w->modified = wParam != 0;
        return 0;
    case win::EM_SETSEL: {
        // The words are read as signed, so 0xFFFF becomes -1 and Select takes it as the end of the
        // text.
        int start = static_cast<win::SHORT>(win::LOWORD(static_cast<std::uintptr_t>(lParam)));
        int end = static_cast<win::SHORT>(win::HIWORD(static_cast<std::uintptr_t>(lParam)));
        Select(*w, start, end);
        w->needsPaint = true;
        return win::TRUE;
    }
    case win::EM_GETSEL:
        // The lower position is reported first, so the caller cannot tell at which end the caret
        // is.
        return win::MAKELPARAM(static_cast<win::WORD>(Low(w->selStart, w->selEnd)),
                               static_cast<win::WORD>(High(w->selStart, w->selEnd)));
    case win::EM_LIMITTEXT:
        // Zero restores the default of 30000. Text already longer is kept, but typing then finds
        // no room.
        w->textLimit = wParam == 0 ? 30000 : static_cast<int>(wParam);
        return 0;
    case win::WM_SETFOCUS:
        // The caret and the selection are drawn only with the focus, so gaining or losing it needs
        // a repaint.
        w->needsPaint = true;
        NotifyParent(*w, win::EN_SETFOCUS);
        return 0;
    case win::WM_KILLFOCUS:
        w->needsPaint = true;
        NotifyParent(*w, win::EN_KILLFOCUS);
        return 0;
    case win::WM_ENABLE:
        w->needsPaint = true;
        return 0;
    case win::WM_LBUTTONDOWN:
        // A click puts the caret at the end of the text (the hosted pointer has no position).
        if ((w->style & win::WS_DISABLED) != 0) return 0;
        // The caret is placed before SetFocus, whose notifications may run program code; w is not
        // used after that call.
        Select(*w, Length(*w), Length(*w));
        w->needsPaint = true;
        win::SetFocus(handle);
        return 0;
    case win::WM_CHAR: {
        if ((w->style & win::ES_READONLY) != 0) return 0;
        char c = static_cast<char>(wParam & 0xFF);
        if (c == '\b') {
            // With nothing selected, Backspace first selects the character before the caret, and
            // the deletion then works as for any selection: "abc" with the caret at 3 selects 2 to
            // 3 and leaves "ab". At position 0 nothing changes.
            if (w->selStart == w->selEnd && w->selStart > 0) --w->selStart;
            if (ReplaceSelection(*w, "")) UserChanged(handle);
            return 0;
        }
        // Drops the remaining control characters. The cast matters where char is signed, as
        // accented letters would be negative and be dropped too.
        if (static_cast<unsigned char>(c) < 32) return 0;
        if (ReplaceSelection(*w, std::string(1, c))) UserChanged(handle);
        return 0;
    }
    case win::WM_KEYDOWN: {
        int caret = w->selEnd;
        switch (wParam) {
        case win::VK_DELETE:
            if ((w->style & win::ES_READONLY) != 0) return 0;
            // The mirror of Backspace: the character after the caret is selected and then removed.
            // At the end of the text nothing happens.
            if (w->selStart == w->selEnd && w->selEnd < Length(*w)) ++w->selEnd;
            if (ReplaceSelection(*w, "")) UserChanged(handle);
            return 0;
        case win::VK_LEFT:
            // A selection collapses to its left edge without a further step: 2 to 5 gives 2, while
            // a bare caret at 5 moves to 4. VK_RIGHT does the same towards the right edge.
            caret = std::max(0, Low(w->selStart, w->selEnd) - (w->selStart == w->selEnd ? 1 : 0));
            break;
        case win::VK_RIGHT:
            caret = std::min(Length(*w),
                             High(w->selStart, w->selEnd) + (w->selStart == w->selEnd ? 1 : 0));
            break;
        case win::VK_HOME:
            caret = 0;
            break;
        case win::VK_END:
            caret = Length(*w);
            break;
        default:
            return 0;
        }
        // Reached only by the keys that move the caret, which also work in a read-only field.
        // Setting both ends drops the selection.
        w->selStart = w->selEnd = caret;
        w->needsPaint = true;
        return 0;
    }
    case win::WM_ERASEBKGND:
        // Reports the background as erased because Paint fills the whole client area itself.
        return 1;
    case win::WM_PAINT: {
        // The field's pixels are drawn once the screen is looked at; a field written again
        // before that is drawn only as it is then.
        DeferredDrawing recording;
        Paint(handle);
        return 0;
    }
    default:
        return win::DefWindowProc(handle, message, wParam, lParam);
    }
}

} // namespace hosted
