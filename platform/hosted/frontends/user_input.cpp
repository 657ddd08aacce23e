// Playing the user: user actions turned into input messages.
#include "platform/hosted/frontends/user_input.h"

#include "platform/hosted/frontends/transcript.h"
#include "platform/hosted/machine/diskettes.h"
#include "platform/hosted/user/window_system.h"

namespace hosted {
namespace {

// Turns a scripted user action into window messages, posted rather than sent, so their effect
// comes only when the program pumps them. PlayUserAction picks the target: a control looked up by
// id in the active dialog, the focus window, or for keys the fallbacks of KeyTarget. What counts
// as usable is decided by TakesInput, which the dialog search, the key fallback and the click and
// fill cases share. An action without a target returns false with a cause, while one on a disabled
// or hidden control is recorded in the transcript and counts as played.
win::WPARAM VirtualKey(Key key) {
    switch (key) {
    case Key::Tab:
    case Key::ShiftTab:
        return win::VK_TAB;
    case Key::Enter:
        return win::VK_RETURN;
    case Key::Escape:
        return win::VK_ESCAPE;
    case Key::Space:
        return win::VK_SPACE;
    case Key::Backspace:
        return win::VK_BACK;
    case Key::Delete:
        return win::VK_DELETE;
    case Key::Left:
        return win::VK_LEFT;
    case Key::Right:
        return win::VK_RIGHT;
    case Key::Home:
        return win::VK_HOME;
    case Key::End:
        return win::VK_END;
    case Key::Up:
        return win::VK_UP;
    case Key::Down:
        return win::VK_DOWN;
    }
    return 0;
}

const char* KeyName(Key key) {
    switch (key) {
    case Key::Tab:
        return "Tab";
    case Key::ShiftTab:
        return "Shift+Tab";
    case Key::Enter:
        return "Enter";
    case Key::Escape:
        return "Escape";
    case Key::Space:
        return "Space";
    case Key::Backspace:
        return "Backspace";
    case Key::Delete:
        return "Delete";
    case Key::Left:
        return "Left";
    case Key::Right:
        return "Right";
    case Key::Home:
        return "Home";
    case Key::End:
        return "End";
    case Key::Up:
        return "Up";
    case Key::Down:
        return "Down";
    }
    return "?";
}

// Walks from the window itself up through its parents, since a disabled or hidden ancestor blocks
// input to everything inside it. An enabled button in a hidden dialog therefore takes none.
bool TakesInput(const Window& w) {
    for (const Window* up = &w; up != nullptr; up = WindowOf(up->parent))
        if ((up->style & win::WS_DISABLED) != 0 || (up->style & win::WS_VISIBLE) == 0) return false;
    return true;
}

// Tries the focus window first, then the active dialog, then the topmost top-level window that
// takes input. The focus window is returned without asking TakesInput.
win::HWND KeyTarget() {
    if (win::HWND focus = win::GetFocus()) return focus;
    if (win::HWND dialog = ActiveDialog()) return dialog;
    // The list is walked from its end because the topmost window comes last.
    std::vector<win::HWND> tops = TopLevelWindows();
    for (auto at = tops.rbegin(); at != tops.rend(); ++at)
        if (Window* w = WindowOf(*at); w != nullptr && TakesInput(*w)) return *at;
    return nullptr;
}

// Posts one WM_CHAR per byte. The step through unsigned char keeps bytes above 0x7F positive: 0xE9
// goes out as 233, where a signed char would be sign-extended into a huge WPARAM.
void PostChars(win::HWND target, const std::string& text) {
    for (char c : text)
        win::PostMessage(target, win::WM_CHAR,
                         static_cast<win::WPARAM>(static_cast<unsigned char>(c)), 0);
}

// Finds a control by id in the active dialog only. Both pointers must be valid, as the error is
// written without a test; PlayUserAction sees to that.
bool Control(int id, win::HWND* control, std::string* error) {
    win::HWND dialog = ActiveDialog();
    if (dialog == nullptr) {
        *error = "no dialog is open for control " + std::to_string(id);
        return false;
    }
    *control = win::GetDlgItem(dialog, id);
    if (*control == nullptr) {
        Window* d = WindowOf(dialog);
        *error = "the dialog " + Quoted(d == nullptr ? "" : d->text) + " has no control " +
                 std::to_string(id);
        return false;
    }
    return true;
}

} // namespace

win::HWND ActiveDialog() {
    std::vector<win::HWND> tops = TopLevelWindows();
    for (auto at = tops.rbegin(); at != tops.rend(); ++at) {
        Window* w = WindowOf(*at);
        if (w != nullptr && w->kind == WindowKind::Dialog && TakesInput(*w)) return *at;
    }
    return nullptr;
}

// The "busy " prefix marks actions meant for while the program works: a busy fill of control 100
// with A reads: busy fill 100 "A".
std::string DescribeAction(const UserAction& action) {
    std::string busy = action.whileBusy ? "busy " : "";
    switch (action.kind) {
    case UserAction::Kind::Focus:
        return busy + "focus " + std::to_string(action.control);
    case UserAction::Kind::Type:
        return busy + "type " + Quoted(action.text);
    case UserAction::Kind::Fill:
        return busy + "fill " + std::to_string(action.control) + " " + Quoted(action.text);
    case UserAction::Kind::Press:
        return busy + "key " + KeyName(action.key);
    case UserAction::Kind::Click:
        return busy + "click " + std::to_string(action.control);
    case UserAction::Kind::InsertDiskette:
        return busy + "insert " + std::to_string(action.diskette);
    }
    return "?";
}

bool PlayUserAction(const UserAction& action, std::string* error) {
    std::string ignored;
    // Callers may pass null for the error; a local string then takes the text, so that the code
    // below and Control can write without testing.
    if (error == nullptr) error = &ignored;
    win::HWND control = nullptr;
    switch (action.kind) {
    case UserAction::Kind::InsertDiskette:
        return InsertDiskette(action.diskette, error);
    case UserAction::Kind::Focus:
    // Focus and Click are played alike, as a press and release of the left button on the control.
    case UserAction::Kind::Click: {
        if (!Control(action.control, &control, error)) return false;
        Window* c = WindowOf(control);
        if (!TakesInput(*c)) {
            RecordEvent("(control " + ControlName(control) +
                        " is disabled: the click does nothing)");
            return true;
        }
        win::PostMessage(control, win::WM_LBUTTONDOWN, 0, 0);
        win::PostMessage(control, win::WM_LBUTTONUP, 0, 0);
        return true;
    }
    case UserAction::Kind::Fill: {
        if (!Control(action.control, &control, error)) return false;
        Window* c = WindowOf(control);
        if (!TakesInput(*c)) {
            RecordEvent("(control " + ControlName(control) + " is disabled: nothing is typed)");
            return true;
        }
        // The focus is moved before any character is posted, so the field has it when the typing
        // is read.
        FocusDialogControl(control);
        // An empty text would give PostChars nothing to post, so a Delete key stands for emptying
        // the field.
        if (action.text.empty())
            win::PostMessage(control, win::WM_KEYDOWN, win::VK_DELETE, 0);
        else
            PostChars(control, action.text);
        return true;
    }
    case UserAction::Kind::Type: {
        // Typing needs a real focus window; unlike Press, it doesn't fall back to the dialog or a
        // top-level window.
        win::HWND target = win::GetFocus();
        if (target == nullptr) {
            *error = "nothing has the focus to type " + Quoted(action.text) + " into";
            return false;
        }
        PostChars(target, action.text);
        return true;
    }
    case UserAction::Kind::Press: {
        // Escape typed while the program works is read at its next message pump, where no
        // dialog loop looks at the keys: it reaches the dialog as the command its keyboard
        // gives in its own loop, so that it cancels there too.
        if (action.whileBusy && action.key == Key::Escape) {
            if (win::HWND dialog = ActiveDialog()) {
                // The high word of wParam is zero, which is BN_CLICKED, and lParam carries the
                // button's handle, so the dialog sees what a click on its Cancel button would
                // send. Without an active dialog, Escape goes on below as an ordinary key.
                win::PostMessage(
                    dialog, win::WM_COMMAND, static_cast<win::WPARAM>(win::IDCANCEL),
                    reinterpret_cast<win::LPARAM>(win::GetDlgItem(dialog, win::IDCANCEL)));
                return true;
            }
        }
        win::HWND target = KeyTarget();
        if (target == nullptr) {
            *error = std::string("no window takes the key ") + KeyName(action.key);
            return false;
        }
        // VirtualKey gives VK_TAB for both Tab and ShiftTab, so only the Shift messages around it
        // tell them apart. Shift must go down before Tab and come up after it.
        if (action.key == Key::ShiftTab)
            win::PostMessage(target, win::WM_KEYDOWN, win::VK_SHIFT, 0);
        win::PostMessage(target, win::WM_KEYDOWN, VirtualKey(action.key), 0);
        win::PostMessage(target, win::WM_KEYUP, VirtualKey(action.key), 0);
        if (action.key == Key::ShiftTab) win::PostMessage(target, win::WM_KEYUP, win::VK_SHIFT, 0);
        return true;
    }
    }
    // Reached only by a kind outside the enumeration, in which case no cause is written.
    return false;
}

} // namespace hosted
