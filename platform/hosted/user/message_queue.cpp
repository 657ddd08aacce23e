// The program's message queue: posted messages, the quit message, paint messages made up for
// windows that need painting, and the user's input, which the front end supplies when the
// program looks for input.
#include <deque>
#include <span>

#include "platform/hosted/frontends/frontend.h"
#include "platform/hosted/user/window_system.h"
#include "platform/shared/text_buffer.h"

namespace hosted {
namespace {

struct MessageQueue {
    std::deque<win::MSG> posted;
    bool quitPosted = false;
    int quitCode = 0;
    // Counts messages made, not time passed: Make raises it by one and uses it as the message's
    // time.
    win::DWORD clock = 0;
    bool shiftDown = false;
};

MessageQueue& Queue() {
    static MessageQueue queue;
    return queue;
}

// Zero for both bounds means no filter, as callers of GetMessage pass it. Otherwise both ends are
// included, so WM_PAINT twice admits paint messages alone.
bool InRange(win::UINT message, win::UINT first, win::UINT last) {
    if (first == 0 && last == 0) return true;
    return message >= first && message <= last;
}

// A null filter admits everything, messages without a window included. With a filter set, the
// target must be that very window; its children do not count.
bool ForWindow(win::HWND target, win::HWND filter) {
    return filter == nullptr || target == filter;
}

// The first shown window that needs painting: top-level windows from the bottom of the
// z-order up, each before its children, so that what lies above is painted last.
win::HWND FindWindowToPaint(win::HWND handle, win::HWND filter) {
    Window* w = WindowOf(handle);
    // A hidden window ends the search for its whole subtree, even when children are marked as
    // needing paint; they keep the mark until it is shown.
    if (w == nullptr || (w->style & win::WS_VISIBLE) == 0) return nullptr;
    if (w->needsPaint && ForWindow(handle, filter)) return handle;
    for (win::HWND child : w->children)
        if (win::HWND found = FindWindowToPaint(child, filter)) return found;
    return nullptr;
}

win::HWND WindowToPaint(win::HWND filter) {
    for (win::HWND top : TopLevelWindows())
        if (win::HWND found = FindWindowToPaint(top, filter)) return found;
    return nullptr;
}

// Called only when a message leaves the queue, so the shift state is the one that belongs to the
// input the program has taken, not to key messages still waiting.
void NoteKeyState(const win::MSG& message) {
    if (message.wParam != win::VK_SHIFT) return;
    if (message.message == win::WM_KEYDOWN) Queue().shiftDown = true;
    if (message.message == win::WM_KEYUP) Queue().shiftDown = false;
}

win::MSG Make(win::HWND window, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    win::MSG m{};
    m.hwnd = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = ++Queue().clock;
    return m;
}

} // namespace

// The clock is left running, so message times keep rising across a reset.
void ResetMessageQueue() {
    Queue().posted.clear();
    Queue().quitPosted = false;
    Queue().quitCode = 0;
    Queue().shiftDown = false;
}

// Looks in a fixed order: posted messages, the quit message, paint messages, and only then the
// user's input. True means that a message was found; false means that nothing matches and the call
// may not wait or may not ask for input.
bool TakeMessage(win::MSG* message, win::HWND filter, win::UINT first, win::UINT last, bool remove,
                 bool wait, bool withInput) {
    MessageQueue& queue = Queue();
    for (;;) {
        // Takes the oldest message that passes both filters; those passed over keep their place.
        for (auto at = queue.posted.begin(); at != queue.posted.end(); ++at) {
            if (!ForWindow(at->hwnd, filter) || !InRange(at->message, first, last)) continue;
            win::MSG found = *at;
            if (remove) {
                queue.posted.erase(at);
                NoteKeyState(found);
            }
            if (message != nullptr) *message = found;
            return true;
        }
        // The window filter does not apply to the quit message, only the message range does.
        // Posted messages that match are delivered before it.
        if (queue.quitPosted && InRange(win::WM_QUIT, first, last)) {
            if (message != nullptr)
                *message = Make(nullptr, win::WM_QUIT, static_cast<win::WPARAM>(queue.quitCode), 0);
            if (remove) queue.quitPosted = false;
            return true;
        }
        if (InRange(win::WM_PAINT, first, last)) {
            // Paint messages are made up from the needsPaint mark, and taking one does not clear
            // it even with remove set. The same window is offered again until it is validated.
            if (win::HWND paint = WindowToPaint(filter)) {
                if (message != nullptr) *message = Make(paint, win::WM_PAINT, 0, 0);
                return true;
            }
        }
        // Nothing is waiting: the user may act now.
        if (!withInput) return false;
        if (wait) SaveScreenshotWhenAsked();
        bool acted = CurrentFrontEnd().CollectInput(wait);
        // The input may have posted messages or marked windows for painting, so the search starts
        // again from the top.
        if (acted) continue;
        if (!wait) return false;
        // The program waits for input that can never come: end it rather than hang.
        FrontEndFailed("the program waits for input and no more input can come");
        // The next round finds this quit message, which makes GetMessage return FALSE and ends the
        // program's message loop.
        win::PostQuitMessage(kScriptFailedExitCode);
    }
}

bool ShiftKeyDown() {
    return Queue().shiftDown;
}

} // namespace hosted

namespace win {

BOOL GetMessage(MSG* message, HWND window, UINT first, UINT last) {
    // Taken into a local first, so the result can be worked out even when the caller passes a null
    // message.
    MSG taken{};
    hosted::TakeMessage(&taken, window, first, last, true, true);
    if (message != nullptr) *message = taken;
    return taken.message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessage(MSG* message, HWND window, UINT first, UINT last, UINT remove) {
    return hosted::TakeMessage(message, window, first, last, (remove & PM_REMOVE) != 0, false)
               ? TRUE
               : FALSE;
}

BOOL TranslateMessage(const MSG* message) {
    if (message == nullptr || message->message != WM_KEYDOWN) return FALSE;
    // These keys have virtual key codes equal to their character codes, so wParam goes into
    // WM_CHAR unchanged. No other key yields a character here. The new message joins the end of
    // the queue.
    switch (message->wParam) {
    case VK_BACK:
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_SPACE:
        PostMessage(message->hwnd, WM_CHAR, message->wParam, message->lParam);
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT DispatchMessage(const MSG* message) {
    // A message without a window, or for one destroyed since it was posted, is dropped.
    if (message == nullptr || hosted::WindowOf(message->hwnd) == nullptr) return 0;
    LRESULT result = SendMessage(message->hwnd, message->message, message->wParam, message->lParam);
    // A window that leaves its paint message unanswered would be asked again and again; it
    // counts as painted once its procedure has seen the message.
    if (message->message == WM_PAINT) ValidateRect(message->hwnd, nullptr);
    return result;
}

// The request is a flag, not a queue entry: two calls before it is taken yield one WM_QUIT,
// carrying the later code.
void PostQuitMessage(int exitCode) {
    hosted::Queue().quitPosted = true;
    hosted::Queue().quitCode = exitCode;
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A null window is accepted and queues a message for the program itself; a handle that names
    // no live window is refused.
    if (window != nullptr && hosted::WindowOf(window) == nullptr) return FALSE;
    hosted::Queue().posted.push_back(hosted::Make(window, message, wParam, lParam));
    return TRUE;
}

// Calls the procedure directly, past the queue. The procedure may destroy the window, so callers
// look the handle up again before they use its Window afterwards.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    hosted::Window* w = hosted::WindowOf(window);
    if (w == nullptr || w->proc == nullptr) return 0;
    return w->proc(window, message, wParam, lParam);
}

SHORT GetKeyState(int key) {
    // Shift is the only key tracked. The high bit means held down, so the SHORT is negative.
    if (key == static_cast<int>(VK_SHIFT) && hosted::ShiftKeyDown())
        return static_cast<SHORT>(0x8000);
    return 0;
}

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    hosted::Window* w = hosted::WindowOf(window);
    if (w == nullptr) return 0;
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_ERASEBKGND: {
        // Zero tells EraseNow that nothing was erased, so it leaves needsErase set.
        if (w->background == nullptr) return 0;
        RECT client{};
        GetClientRect(window, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, w->background);
        return 1;
    }
    case WM_SETTEXT:
        w->text = lParam == 0 ? "" : reinterpret_cast<const char*>(lParam);
        // The caption of a top-level window shows the text, so the frame is redrawn at once; a
        // child's text gets no redraw here.
        if (w->parent == nullptr && hosted::IsShown(*w)) hosted::PaintNonClient(*w);
        return TRUE;
    case WM_GETTEXT: {
        std::span<char> buffer = shared::TextBuffer(reinterpret_cast<char*>(lParam), wParam);
        return static_cast<LRESULT>(shared::CopyCut(w->text, buffer));
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->text.size());
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    default:
        return 0;
    }
}

} // namespace win
