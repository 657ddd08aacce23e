// Windows: creation and destruction, position and size, visibility, enable state, focus and
// window text.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/hosted/frontends/transcript.h"
#include "platform/hosted/gdi/framebuffer.h"
#include "platform/hosted/gdi/painting.h"
#include "platform/hosted/kernel/machine_description.h"
#include "platform/hosted/user/window_classes.h"
#include "platform/hosted/user/window_system.h"

namespace hosted {

namespace {

// Keeps every window of the virtual PC in one table and carries out the calls that create, show,
// move, enable, focus and destroy them. Callers hold handles; WindowOf turns a handle into a
// Window, and code that has sent a message looks the handle up again, because a window procedure
// may destroy windows. Changes of place or visibility only mark windows as needing paint;
// UpdateWindow later sends WM_PAINT, while EraseNow draws the frame and background at once. Style
// and rectangle must be changed before the area is invalidated, since the repainting works from
// the new state.
struct WindowTable {
    std::unordered_map<std::uintptr_t, std::unique_ptr<Window>> windows;
    std::vector<win::HWND> zOrder; // top-level windows, bottom first
    // Handles run 0x100, 0x110, 0x120 and so on, so a null handle finds no entry.
    // ResetWindowSystem does not rewind the counter, so a handle kept from before a reset cannot
    // name a newer window.
    std::uintptr_t nextHandle = 0x100;
    win::HWND focus = nullptr;
};

WindowTable& Table() {
    static WindowTable table;
    return table;
}

std::uintptr_t Key(win::HWND handle) {
    return reinterpret_cast<std::uintptr_t>(handle);
}

// Right and bottom edges are exclusive: a rectangle ending at 10 does not overlap one starting at
// 10.
bool Overlaps(const win::RECT& a, const win::RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Climbs parent links, not owner links, so a dialog does not count as being inside the window that
// owns it. A null handle gives false.
bool IsDescendantOrSelf(win::HWND handle, win::HWND ancestor) {
    for (Window* w = WindowOf(handle); w != nullptr; w = WindowOf(w->parent))
        if (w->handle == ancestor) return true;
    return false;
}

bool FocusWithin(win::HWND handle) {
    return IsDescendantOrSelf(Table().focus, handle);
}

// The window that gets the focus when the active window goes away: its owner, when it is
// still shown.
void ActivateOwnerOf(const Window& window) {
    // A dialog that owns the closing window gets the focus back on the control that had it last.
    // SetFocus leaves the focus unchanged when its target is disabled, so an owner must be enabled
    // before its dialog goes away.
    win::HWND owner = window.owner;
    Window* next = WindowOf(owner);
    if (next != nullptr && IsShown(*next))
        win::SetFocus(next->kind == WindowKind::Dialog && WindowOf(next->savedFocus) != nullptr
                          ? next->savedFocus
                          : owner);
    else
        win::SetFocus(nullptr);
}

// Erases the background of a window that has just come into view, at once, as Windows does
// while it shows a window; the paint message follows later.
void EraseNow(win::HWND handle) {
    Window* w = WindowOf(handle);
    if (w == nullptr || !IsShown(*w)) return;
    PaintNonClient(*w);
    if (w->needsErase) {
        win::HDC dc = win::GetDC(handle);
        win::LRESULT erased =
            win::SendMessage(handle, win::WM_ERASEBKGND, reinterpret_cast<win::WPARAM>(dc), 0);
        win::ReleaseDC(handle, dc);
        // The handler may have destroyed the window, hence the new lookup. An answer of 0 leaves
        // needsErase set, so BeginPaint sends the erase message again; needsPaint stays set either
        // way.
        if ((w = WindowOf(handle)) != nullptr && erased != 0) w->needsErase = false;
    }
}

void Activate(win::HWND handle) {
    Window* w = WindowOf(handle);
    if (w == nullptr || w->parent != nullptr) return;
    BringToTop(handle);
    // When the focus is already on the window or a control in it, it stays there, so showing a
    // window again does not move the user to another field.
    if (IsDescendantOrSelf(win::GetFocus(), handle)) return;
    if (w->kind == WindowKind::Dialog && WindowOf(w->savedFocus) != nullptr)
        win::SetFocus(w->savedFocus);
    else
        win::SetFocus(handle);
}

void RemoveFromTables(win::HWND handle) {
    WindowTable& table = Table();
    Window* w = WindowOf(handle);
    if (w == nullptr) return;
    std::vector<win::HWND> children = w->children;
    for (win::HWND child : children)
        RemoveFromTables(child);
    if (Window* parent = WindowOf(w->parent)) {
        auto& list = parent->children;
        list.erase(std::remove(list.begin(), list.end(), handle), list.end());
    }
    table.zOrder.erase(std::remove(table.zOrder.begin(), table.zOrder.end(), handle),
                       table.zOrder.end());
    if (table.focus == handle) table.focus = nullptr;
    table.windows.erase(Key(handle));
}

// A parent gets WM_DESTROY before its children and is flagged only afterwards, so its procedure
// can still use its own handle and its controls while it handles the message. From then on
// WindowOf gives null for it.
void SendDestroy(win::HWND handle) {
    win::SendMessage(handle, win::WM_DESTROY, 0, 0);
    Window* w = WindowOf(handle);
    if (w == nullptr) return;
    w->destroyed = true;
    // A copy, because the procedures called in the loop may change the list.
    std::vector<win::HWND> children = w->children;
    for (win::HWND child : children)
        if (WindowOf(child) != nullptr) SendDestroy(child);
}

} // namespace

// Falls back to 640 when the machine description has no positive width; the height falls back to
// 480 in the same way.
int ScreenWidth() {
    if (CurrentMachine().screenWidth > 0) return CurrentMachine().screenWidth;
    return 640;
}

int ScreenHeight() {
    if (CurrentMachine().screenHeight > 0) return CurrentMachine().screenHeight;
    return 480;
}

// A window flagged as destroyed counts as absent even while its entry is in the table. Code that
// walks a list of handles therefore has to test each result for null.
Window* WindowOf(win::HWND handle) {
    const auto& windows = Table().windows;
    auto found = windows.find(Key(handle));
    if (found == windows.end() || found->second->destroyed) return nullptr;
    return found->second.get();
}

win::HWND TopLevelOf(win::HWND handle) {
    Window* w = WindowOf(handle);
    while (w != nullptr && w->parent != nullptr)
        w = WindowOf(w->parent);
    return w == nullptr ? nullptr : w->handle;
}

// Returns a copy, so a caller may send messages while walking it even if a handler creates or
// reorders windows. Hidden windows are in it too.
std::vector<win::HWND> TopLevelWindows() {
    return Table().zOrder;
}

void BringToTop(win::HWND handle) {
    auto& z = Table().zOrder;
    auto at = std::find(z.begin(), z.end(), handle);
    // Child windows are not in the list, and a window already on top needs no repaint. Callers
    // that want a repaint in any case must ask for it themselves, as ShowWindow does.
    if (at == z.end() || at + 1 == z.end()) return;
    z.erase(at);
    z.push_back(handle);
    if (Window* w = WindowOf(handle); w != nullptr && IsShown(*w))
        InvalidateWindowTree(handle, true);
}

win::RECT NonClientThickness(win::DWORD style) {
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so both must be set. For the same
    // reason the caption case below has to come before the cases that test one of these bits
    // alone.
    bool caption = (style & win::WS_CAPTION) == win::WS_CAPTION;
    int frame = 0;
    if ((style & win::WS_THICKFRAME) != 0)
        frame = kThickFrame;
    else if ((style & win::DS_MODALFRAME) != 0 && (style & win::WS_CHILD) == 0)
        frame = kDialogFrame;
    else if (caption)
        frame = 1;
    else if ((style & win::WS_DLGFRAME) != 0)
        frame = kDialogFrame;
    else if ((style & win::WS_BORDER) != 0)
        frame = 1;
    // A thick frame with a caption gives {4, 24, 4, 4}; a caption alone gives {1, 21, 1, 1}.
    return {frame, frame + (caption ? kCaptionHeight : 0), frame, frame};
}

win::RECT ClientAreaWithin(win::DWORD style, int width, int height) {
    win::RECT edges = NonClientThickness(style);
    win::RECT client{edges.left, edges.top, width - edges.right, height - edges.bottom};
    // A window smaller than its frame gets an empty client area, not a negative one: at width 6
    // with a frame of 4, right would be 2 and becomes 4.
    if (client.right < client.left) client.right = client.left;
    if (client.bottom < client.top) client.bottom = client.top;
    return client;
}

// Works with ScreenClientRect, each calling the other one level further up until a top-level
// window is reached. With a parent at (100, 50) that has a thick frame and a caption, a child at
// (10, 10) lands at (114, 84): 100 + 4 + 10 and 50 + 24 + 10.
win::RECT ScreenRect(const Window& window) {
    win::RECT r = window.rect;
    if (Window* parent = WindowOf(window.parent)) {
        win::RECT base = ScreenClientRect(*parent);
        r.left += base.left;
        r.right += base.left;
        r.top += base.top;
        r.bottom += base.top;
    }
    return r;
}

win::RECT ScreenClientRect(const Window& window) {
    win::RECT outer = ScreenRect(window);
    win::RECT client =
        ClientAreaWithin(window.style, outer.right - outer.left, outer.bottom - outer.top);
    return {outer.left + client.left, outer.top + client.top, outer.left + client.right,
            outer.top + client.bottom};
}

// A child keeps its own WS_VISIBLE bit while its parent is hidden, so the bit alone does not tell
// whether it can be seen.
bool IsShown(const Window& window) {
    for (const Window* w = &window; w != nullptr; w = WindowOf(w->parent))
        if ((w->style & win::WS_VISIBLE) == 0) return false;
    return true;
}

void InvalidateWindowTree(win::HWND handle, bool erase) {
    Window* w = WindowOf(handle);
    if (w == nullptr) return;
    w->needsPaint = true;
    // An erase asked for earlier is kept when a later call asks for paint only.
    w->needsErase = w->needsErase || erase;
    for (win::HWND child : w->children)
        InvalidateWindowTree(child, erase);
}

void InvalidateScreenArea(const win::RECT& area) {
    // What no window covers is the desktop again.
    Clip desktop = ScreenClip();
    // Shown windows are cut out of the desktop fill. A window that is being hidden or moved must
    // already have its new style or rectangle here, or the place it leaves would still count as
    // covered.
    for (win::HWND top : Table().zOrder)
        if (Window* w = WindowOf(top); w != nullptr && IsShown(*w))
            desktop.excluded.push_back(ScreenRect(*w));
    FillClipped(desktop, area, kDesktopColour);
    for (win::HWND top : Table().zOrder) {
        Window* w = WindowOf(top);
        // An overlapping window is marked as a whole with its children, not only the part inside
        // the area.
        if (w != nullptr && IsShown(*w) && Overlaps(ScreenRect(*w), area))
            InvalidateWindowTree(top, true);
    }
}

void NotifyParent(const Window& control, win::WORD code) {
    if (control.parent == nullptr) return;
    // The low word holds the control's id and the high word the code: id 5 with code 0x300 gives
    // 0x03000005. Cutting the id to a WORD first keeps a negative one, such as -1, from spilling
    // into the code. The handler may destroy the control, so callers should look it up again
    // afterwards.
    win::SendMessage(control.parent, win::WM_COMMAND,
                     static_cast<win::WPARAM>(static_cast<win::WORD>(control.id)) |
                         (static_cast<win::WPARAM>(code) << 16),
                     reinterpret_cast<win::LPARAM>(control.handle));
}

// Drops the windows without sending them WM_DESTROY or any other message.
void ResetWindowSystem() {
    Table().windows.clear();
    Table().zOrder.clear();
    Table().focus = nullptr;
    ResetMessageQueue();
    ResetClasses();
}

} // namespace hosted

namespace win {

using hosted::Window;
using hosted::WindowOf;

HWND CreateWindow(const char* className, const char* title, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE, void* param) {
    const hosted::ClassEntry* entry = hosted::FindClass(className);
    if (entry == nullptr) return nullptr;
    bool child = (style & WS_CHILD) != 0;
    // A child needs a live parent. For other windows the same argument names the owner, which may
    // be null but not a dead handle.
    if (child && WindowOf(parent) == nullptr) return nullptr;
    if (!child && parent != nullptr && WindowOf(parent) == nullptr) return nullptr;

    auto window = std::make_unique<Window>();
    hosted::WindowTable& table = hosted::Table();
    window->handle = reinterpret_cast<HWND>(table.nextHandle);
    table.nextHandle += 0x10;
    window->className = entry->name;
    window->proc = entry->info.lpfnWndProc;
    window->kind = entry->kind;
    window->text = title == nullptr ? "" : title;
    // Visibility is held back until WM_CREATE has been handled; the ShowWindow call at the end
    // then sets it, together with the painting and activation that go with it.
    window->style = style & ~WS_VISIBLE;
    window->background = entry->info.hbrBackground;
    // A window that is neither popup nor child is an overlapped one, which has a caption whether
    // or not the caller asked for it.
    if (!child && (style & (WS_POPUP | WS_CHILD)) == 0) window->style |= WS_CAPTION;
    // A default x also replaces y, and a default width also replaces the height, whatever was
    // passed for them. On a 640 by 480 screen a top-level window gets position (80, 60) and size
    // 480 by 360.
    if (x == CW_USEDEFAULT) {
        x = child ? 0 : hosted::ScreenWidth() / 8;
        y = child ? 0 : hosted::ScreenHeight() / 8;
    }
    if (width == CW_USEDEFAULT) {
        width = child ? 0 : hosted::ScreenWidth() * 3 / 4;
        height = child ? 0 : hosted::ScreenHeight() * 3 / 4;
    }
    window->rect = {x, y, x + width, y + height};
    // Needed for a window created with WS_MAXIMIZE: its style already has the bit when ShowWindow
    // runs, so ShowWindow does not save the rectangle itself.
    window->restoreRect = window->rect;
    if (child) {
        window->parent = parent;
        // For a child window the menu argument carries the control's id.
        window->id = static_cast<int>(reinterpret_cast<std::intptr_t>(menu));
    } else {
        window->owner = parent;
    }
    // Read before the move, which leaves the local pointer empty. The window must be in the table
    // before WM_CREATE is sent, so that its procedure can use the handle.
    HWND handle = window->handle;
    table.windows[hosted::Key(handle)] = std::move(window);
    if (child)
        WindowOf(parent)->children.push_back(handle);
    else
        table.zOrder.push_back(handle);

    // The procedure sees the style as the caller gave it, WS_VISIBLE included and without the
    // added caption, but the position and size with the defaults filled in.
    CREATESTRUCT create{
        param, 0, menu, parent, height, width, y, x, static_cast<LONG>(style), title, className};
    // An answer of -1 refuses the creation. A handler may also have destroyed the window itself,
    // which the lookups after this message and after ShowWindow catch.
    if (SendMessage(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    if (WindowOf(handle) == nullptr) return nullptr;
    if ((style & WS_VISIBLE) != 0)
        ShowWindow(handle, (style & WS_MAXIMIZE) != 0 ? SW_SHOWMAXIMIZED : SW_SHOW);
    return WindowOf(handle) == nullptr ? nullptr : handle;
}

// Returns whether the window was visible before, not whether the call succeeded. Only the window's
// own bit counts for this, not its ancestors.
BOOL ShowWindow(HWND handle, int command) {
    Window* w = WindowOf(handle);
    if (w == nullptr) return FALSE;
    BOOL wasVisible = (w->style & WS_VISIBLE) != 0 ? TRUE : FALSE;
    if (command == SW_HIDE) {
        if (!wasVisible) return FALSE;
        RECT area = hosted::ScreenRect(*w);
        // Cleared before the area is invalidated, so that the desktop and the windows underneath
        // are drawn where this one stood.
        w->style &= ~WS_VISIBLE;
        hosted::InvalidateScreenArea(area);
        if (hosted::FocusWithin(handle)) {
            if (w->parent == nullptr)
                hosted::ActivateOwnerOf(*w);
            else
                SetFocus(nullptr);
        }
        hosted::RecordWindowShown(handle, false);
        return wasVisible;
    }
    if (command == SW_SHOWMAXIMIZED && w->parent == nullptr) {
        // Saved only on the way from normal to maximised; a second maximise would otherwise
        // overwrite it with the full-screen rectangle.
        if ((w->style & WS_MAXIMIZE) == 0) w->restoreRect = w->rect;
        int border = hosted::NonClientThickness(w->style).left;
        // The frame is pushed just outside the screen: with a border of 4 on 640 by 480 the
        // rectangle is {-4, -4, 644, 484}, and the client area spans the full width.
        w->rect = {-border, -border, hosted::ScreenWidth() + border,
                   hosted::ScreenHeight() + border};
        w->style |= WS_MAXIMIZE;
    } else if (command == SW_SHOWNORMAL && (w->style & WS_MAXIMIZE) != 0) {
        // The larger rectangle is noted before it is replaced, so that what the shrinking window
        // uncovers can be repainted.
        RECT old = hosted::ScreenRect(*w);
        w->rect = w->restoreRect;
        w->style &= ~WS_MAXIMIZE;
        hosted::InvalidateScreenArea(old);
    }
    // Must be set before the calls below: BringToTop and EraseNow do nothing visible for a window
    // that is not shown.
    w->style |= WS_VISIBLE;
    hosted::InvalidateWindowTree(handle, true);
    if (w->parent == nullptr) {
        hosted::BringToTop(handle);
        hosted::RecordWindowShown(handle, true);
    }
    hosted::EraseNow(handle);
    // EraseNow sends a message, so the window may be gone. A disabled window is shown but does not
    // take the focus.
    if ((w = WindowOf(handle)) != nullptr && w->parent == nullptr && (w->style & WS_DISABLED) == 0)
        hosted::Activate(handle);
    return wasVisible;
}

void UpdateWindow(HWND handle) {
    Window* w = WindowOf(handle);
    if (w == nullptr || !hosted::IsShown(*w)) return;
    if (w->needsPaint) SendMessage(handle, WM_PAINT, 0, 0);
    if ((w = WindowOf(handle)) == nullptr) return;
    // Cleared even when the procedure did not call BeginPaint, so the same request is not sent
    // again. Children follow their parent and so draw on top of it.
    w->needsPaint = false;
    std::vector<HWND> children = w->children;
    for (HWND child : children)
        UpdateWindow(child);
}

BOOL DestroyWindow(HWND handle) {
    Window* w = WindowOf(handle);
    if (w == nullptr) return FALSE;
    // Owned windows go first, as Windows destroys them with their owner.
    for (HWND top : hosted::TopLevelWindows()) {
        Window* owned = WindowOf(top);
        if (owned != nullptr && owned->owner == handle) DestroyWindow(top);
    }
    // Destroying an owned window runs its procedure, which may have destroyed this one as well;
    // that counts as success.
    if ((w = WindowOf(handle)) == nullptr) return TRUE;
    if ((w->style & WS_VISIBLE) != 0) {
        bool topLevel = w->parent == nullptr;
        RECT area = hosted::ScreenRect(*w);
        bool hadFocus = hosted::FocusWithin(handle);
        w->style &= ~WS_VISIBLE;
        if (topLevel) hosted::RecordWindowShown(handle, false);
        hosted::InvalidateScreenArea(area);
        // The focus moves while the window is still live, so the window losing it can get
        // WM_KILLFOCUS before WM_DESTROY.
        if (hadFocus) {
            if (topLevel)
                hosted::ActivateOwnerOf(*w);
            else
                SetFocus(nullptr);
        }
    }
    // Covers a focus that is still inside, for instance because the owner was disabled and
    // SetFocus refused it, or because the window was hidden. No WM_KILLFOCUS is sent here.
    if (hosted::FocusWithin(handle)) hosted::Table().focus = nullptr;
    hosted::SendDestroy(handle);
    hosted::RemoveFromTables(handle);
    return TRUE;
}

BOOL IsWindow(HWND handle) {
    return WindowOf(handle) != nullptr ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND handle) {
    Window* w = WindowOf(handle);
    return w != nullptr && hosted::IsShown(*w) ? TRUE : FALSE;
}

HWND GetParent(HWND handle) {
    Window* w = WindowOf(handle);
    if (w == nullptr) return nullptr;
    // A top-level window answers with its owner, which may be null.
    return w->parent != nullptr ? w->parent : w->owner;
}

int GetDlgCtrlID(HWND handle) {
    Window* w = WindowOf(handle);
    return w == nullptr ? 0 : w->id;
}

BOOL GetWindowRect(HWND handle, RECT* rect) {
    Window* w = WindowOf(handle);
    if (w == nullptr || rect == nullptr) return FALSE;
    *rect = hosted::ScreenRect(*w);
    return TRUE;
}

// The result starts at (0, 0): a 200 by 100 window with a thick frame and a caption gives 192 by
// 72.
BOOL GetClientRect(HWND handle, RECT* rect) {
    Window* w = WindowOf(handle);
    if (w == nullptr || rect == nullptr) return FALSE;
    RECT client = hosted::ScreenClientRect(*w);
    *rect = {0, 0, client.right - client.left, client.bottom - client.top};
    return TRUE;
}

BOOL SetWindowPos(HWND handle, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    Window* w = WindowOf(handle);
    if (w == nullptr) return FALSE;
    RECT old = hosted::ScreenRect(*w);
    RECT next = w->rect;
    if ((flags & SWP_NOMOVE) == 0) {
        // The right and bottom edges shift by the same distance as the corner, so the size is
        // kept; this must happen before left and top are overwritten. Moving a window from 10..110
        // to x = 30 gives 30..130.
        next.right += x - next.left;
        next.bottom += y - next.top;
        next.left = x;
        next.top = y;
    }
    if ((flags & SWP_NOSIZE) == 0) {
        // Measured from the corner after any move; a negative size becomes 0.
        next.right = next.left + std::max(0, width);
        next.bottom = next.top + std::max(0, height);
    }
    bool changed = next.left != w->rect.left || next.top != w->rect.top ||
                   next.right != w->rect.right || next.bottom != w->rect.bottom;
    w->rect = next;
    if ((flags & SWP_NOZORDER) == 0 && insertAfter == HWND_TOP && w->parent == nullptr)
        hosted::BringToTop(handle);
    if (changed && hosted::IsShown(*w)) {
        // The window already has its new rectangle, so only the part of the old one that it left
        // is filled as desktop.
        hosted::InvalidateScreenArea(old);
        hosted::InvalidateWindowTree(handle, true);
        hosted::EraseNow(handle);
    }
    return TRUE;
}

int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN:
        return hosted::ScreenWidth();
    case SM_CYSCREEN:
        return hosted::ScreenHeight();
    case SM_CYCAPTION:
        return hosted::kCaptionHeight;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return hosted::kDialogFrame;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return hosted::kThickFrame;
    default:
        return 0;
    }
}

// Returns whether the window was disabled before, so 0 stands both for a window that was enabled
// and for a handle that names none.
BOOL EnableWindow(HWND handle, BOOL enable) {
    Window* w = WindowOf(handle);
    if (w == nullptr) return FALSE;
    BOOL wasDisabled = (w->style & WS_DISABLED) != 0 ? TRUE : FALSE;
    // Nothing changes when the window is already in the wanted state: no record, no WM_ENABLE and
    // no repaint.
    if ((enable != FALSE) == (wasDisabled == FALSE)) return wasDisabled;
    if (enable != FALSE)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    hosted::RecordEnableChange(handle, enable != FALSE);
    SendMessage(handle, WM_ENABLE, enable != FALSE ? TRUE : FALSE, 0);
    if ((w = WindowOf(handle)) != nullptr && hosted::IsShown(*w))
        hosted::InvalidateWindowTree(handle, false);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND handle) {
    Window* w = WindowOf(handle);
    return w != nullptr && (w->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

HWND SetFocus(HWND handle) {
    hosted::WindowTable& table = hosted::Table();
    HWND previous = WindowOf(table.focus) != nullptr ? table.focus : nullptr;
    if (handle != nullptr) {
        Window* w = WindowOf(handle);
        // A refusal also returns null, just as when no window had the focus before, so a caller
        // that must know has to ask GetFocus.
        if (w == nullptr || (w->style & WS_DISABLED) != 0) return nullptr;
    }
    if (handle == previous) return previous;
    // Stored before any message goes out, so a WM_KILLFOCUS handler that calls GetFocus sees the
    // new window.
    table.focus = handle;
    // The dialog remembers which of its controls had the focus last.
    if (Window* top = WindowOf(hosted::TopLevelOf(handle));
        top != nullptr && top->kind == hosted::WindowKind::Dialog && top->handle != handle)
        top->savedFocus = handle;
    if (previous != nullptr)
        SendMessage(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(handle), 0);
    // The WM_KILLFOCUS handler may have moved the focus elsewhere or destroyed the new window;
    // WM_SETFOCUS is then not sent.
    if (handle != nullptr && table.focus == handle && WindowOf(handle) != nullptr)
        SendMessage(handle, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

HWND GetFocus() {
    HWND focus = hosted::Table().focus;
    return WindowOf(focus) != nullptr ? focus : nullptr;
}

BOOL SetWindowText(HWND handle, const char* text) {
    if (WindowOf(handle) == nullptr) return FALSE;
    // The text goes through the window's own procedure, so each class can treat it in its own way.
    // Null is turned into an empty text first.
    return SendMessage(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text == nullptr ? "" : text))
               ? TRUE
               : FALSE;
}

int GetWindowText(HWND handle, char* buffer, int size) {
    if (WindowOf(handle) == nullptr || buffer == nullptr || size <= 0) return 0;
    return static_cast<int>(SendMessage(handle, WM_GETTEXT, static_cast<WPARAM>(size),
                                        reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND handle) {
    if (WindowOf(handle) == nullptr) return 0;
    return static_cast<int>(SendMessage(handle, WM_GETTEXTLENGTH, 0, 0));
}

// The rectangle is ignored and the whole window is marked. A null handle marks all top-level
// windows with their children and always asks for an erase; a single window is marked without its
// children.
void InvalidateRect(HWND handle, const RECT*, BOOL erase) {
    if (handle == nullptr) {
        for (HWND top : hosted::TopLevelWindows())
            hosted::InvalidateWindowTree(top, true);
        return;
    }
    Window* w = WindowOf(handle);
    if (w == nullptr) return;
    w->needsPaint = true;
    w->needsErase = w->needsErase || erase != FALSE;
}

// Drops the whole pending paint and erase whatever the rectangle says; children keep their marks.
void ValidateRect(HWND handle, const RECT*) {
    if (Window* w = WindowOf(handle)) {
        w->needsPaint = false;
        w->needsErase = false;
    }
}

} // namespace win
