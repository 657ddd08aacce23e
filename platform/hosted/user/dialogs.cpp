// Modal dialogs from templates: creation, the modal loop, the dialog keyboard, the default
// dialog handling, and the dialog item calls.
#include <cstdio>
#include <string>

#include "platform/hosted/frontends/frontend.h"
#include "platform/hosted/frontends/transcript.h"
#include "platform/hosted/user/dialog_templates.h"
#include "platform/hosted/user/window_system.h"

namespace hosted {
namespace {

// DialogBox builds a window and its controls from a registered template, sends WM_INITDIALOG, then
// runs its own message loop until EndDialog marks the window as ended. The loop offers each
// message to IsDialogMessage first, which turns Tab, Enter and Escape into focus moves or
// WM_COMMAND, and dispatches what it declines. DialogProcWrapper lets the program's procedure
// answer first and supplies defaults for the rest. Program code may destroy a window during a
// call, so pointers are looked up again from their handles afterwards.
bool IsTabStop(const Window& control) {
    return (control.style & win::WS_TABSTOP) != 0 && (control.style & win::WS_VISIBLE) != 0 &&
           (control.style & win::WS_DISABLED) == 0;
}

win::HWND FirstTabStop(const Window& dialog) {
    for (win::HWND child : dialog.children)
        if (Window* c = WindowOf(child); c != nullptr && IsTabStop(*c)) return child;
    return nullptr;
}

// The next (or previous) tab stop after the control, wrapping round.
win::HWND NextTabStop(const Window& dialog, win::HWND from, bool backwards) {
    // The order of the children is the tab order. If from is not a child, start stays -1 and the
    // search begins at the first child, or at the last one when going backwards.
    const auto& list = dialog.children;
    int count = static_cast<int>(list.size());
    if (count == 0) return nullptr;
    int start = -1;
    for (int i = 0; i < count; ++i)
        if (list[static_cast<std::size_t>(i)] == from) start = i;
    // Running step up to count tries the starting control last, so a lone tab stop gets the focus
    // again. Adding count before the second remainder keeps the index from going negative: with 4
    // children, backwards from 0 gives (-1 % 4 + 4) % 4 = 3.
    for (int step = 1; step <= count; ++step) {
        int i = start < 0 ? (backwards ? count - step : step - 1)
                          : ((start + (backwards ? -step : step)) % count + count) % count;
        Window* c = WindowOf(list[static_cast<std::size_t>(i)]);
        if (c != nullptr && IsTabStop(*c)) return c->handle;
    }
    return nullptr;
}

bool IsPushButton(const Window& w) {
    return w.kind == WindowKind::Button;
}

// The low four bits of the style hold the button type, so they are masked out before comparing. A
// disabled button is returned too; the caller must check for that.
win::HWND DefaultButton(const Window& dialog) {
    for (win::HWND child : dialog.children)
        if (Window* c = WindowOf(child);
            c != nullptr && IsPushButton(*c) && (c->style & 0x0F) == win::BS_DEFPUSHBUTTON)
            return child;
    return nullptr;
}

// Climbs the parent chain starting with the handle itself, so a dialog counts as within itself. An
// unknown handle gives false.
bool Within(win::HWND handle, win::HWND dialog) {
    for (Window* w = WindowOf(handle); w != nullptr; w = WindowOf(w->parent))
        if (w->handle == dialog) return true;
    return false;
}

// Packs the id into the low word and the notification into the high word, as a real click does.
// The message is sent, not posted, so the dialog may have ended or been destroyed on return.
void SendCommand(win::HWND dialog, int id, win::HWND control) {
    win::SendMessage(dialog, win::WM_COMMAND,
                     static_cast<win::WPARAM>(static_cast<win::WORD>(id)) |
                         (static_cast<win::WPARAM>(win::BN_CLICKED) << 16),
                     reinterpret_cast<win::LPARAM>(control));
}

} // namespace

// Moves the focus as the dialog keyboard does; an edit field that receives it this way has its
// whole text selected.
void FocusDialogControl(win::HWND control) {
    // The focus moves first because its notifications may run program code; the control is then
    // looked up afresh. The high word 0xFFFF is read by the edit field as -1, which selects to the
    // end of the text.
    win::SetFocus(control);
    if (Window* c = WindowOf(control); c != nullptr && c->kind == WindowKind::Edit)
        win::SendMessage(control, win::EM_SETSEL, 0, win::MAKELPARAM(0, 0xFFFF));
}

win::LRESULT DialogProcWrapper(win::HWND handle, win::UINT message, win::WPARAM wParam,
                               win::LPARAM lParam) {
    Window* w = WindowOf(handle);
    if (w == nullptr) return 0;
    if (w->dialogProc != nullptr) {
        win::BOOL handled = w->dialogProc(handle, message, wParam, lParam);
        // The answer goes back unchanged, even when it is FALSE, because DialogBox uses it to
        // decide who sets the focus.
        if (message == win::WM_INITDIALOG) return handled;
        if (handled != win::FALSE) return message == win::WM_ERASEBKGND ? 1 : handled;
        if ((w = WindowOf(handle)) == nullptr) return 0;
    }
    switch (message) {
    case win::WM_ERASEBKGND: {
        win::RECT client{};
        win::GetClientRect(handle, &client);
        win::HBRUSH face = win::CreateSolidBrush(kFaceColour);
        win::FillRect(reinterpret_cast<win::HDC>(wParam), &client, face);
        win::DeleteObject(face);
        return 1;
    }
    case win::WM_CLOSE:
        // Closing acts as a press of Cancel. Nothing is destroyed here: the dialog stays open
        // unless the program's procedure answers IDCANCEL with EndDialog.
        win::PostMessage(handle, win::WM_COMMAND, static_cast<win::WPARAM>(win::IDCANCEL),
                         reinterpret_cast<win::LPARAM>(win::GetDlgItem(handle, win::IDCANCEL)));
        return 0;
    case win::WM_SETFOCUS: {
        // A saved focus is used only while that control still exists; otherwise the first tab stop
        // takes it.
        win::HWND target = WindowOf(w->savedFocus) != nullptr ? w->savedFocus : FirstTabStop(*w);
        if (target != nullptr) FocusDialogControl(target);
        return 0;
    }
    default:
        return win::DefWindowProc(handle, message, wParam, lParam);
    }
}

} // namespace hosted

namespace win {

using hosted::Window;
using hosted::WindowOf;

// TRUE means the message is used up and the caller must neither translate nor dispatch it.
// Messages for windows outside the dialog are refused.
BOOL IsDialogMessage(HWND dialog, MSG* message) {
    Window* d = WindowOf(dialog);
    if (d == nullptr || message == nullptr || !hosted::Within(message->hwnd, dialog)) return FALSE;
    // These keys act on WM_KEYDOWN, so their characters are swallowed to keep them out of the
    // controls.
    if (message->message == WM_CHAR &&
        (message->wParam == VK_TAB || message->wParam == VK_RETURN || message->wParam == VK_ESCAPE))
        return TRUE;
    if (message->message != WM_KEYDOWN) return FALSE;
    switch (message->wParam) {
    case VK_TAB: {
        HWND next =
            hosted::NextTabStop(*d, GetFocus(), GetKeyState(static_cast<int>(VK_SHIFT)) < 0);
        if (next != nullptr) hosted::FocusDialogControl(next);
        return TRUE;
    }
    case VK_RETURN: {
        Window* focus = WindowOf(GetFocus());
        // A focused button wins over the default one: Enter on Cancel sends Cancel's id even if OK
        // is the default. With no button at all IDOK is sent, and a disabled button swallows the
        // key without a command.
        HWND button = focus != nullptr && hosted::IsPushButton(*focus) &&
                              hosted::Within(focus->handle, dialog)
                          ? focus->handle
                          : hosted::DefaultButton(*d);
        Window* b = WindowOf(button);
        if (b == nullptr)
            hosted::SendCommand(dialog, IDOK, nullptr);
        else if ((b->style & WS_DISABLED) == 0)
            hosted::SendCommand(dialog, b->id, button);
        return TRUE;
    }
    case VK_ESCAPE:
        hosted::SendCommand(dialog, IDCANCEL, GetDlgItem(dialog, IDCANCEL));
        return TRUE;
    default:
        return FALSE;
    }
}

// Returns the value given to EndDialog, or -1 when the template is missing, a window cannot be
// created, or the loop stops without EndDialog.
int DialogBox(HINSTANCE, const char* templateName, HWND owner, DLGPROC dialogProc) {
    std::string name = templateName == nullptr ? "" : templateName;
    const hosted::DialogTemplate* found = hosted::FindDialogTemplate(name);
    if (found == nullptr) {
        std::fprintf(stderr, "DialogBox: no dialog template named \"%s\" is registered\n",
                     name.c_str());
        return -1;
    }
    const hosted::DialogTemplate dlg = *found; // the registry may change while the dialog runs
    hosted::DialogBaseUnits base = hosted::BaseUnitsOf(dlg);
    // WS_VISIBLE is removed so that the dialog stays hidden while WM_INITDIALOG fills its
    // controls; ShowWindow reveals it later.
    DWORD style = (dlg.style & ~(WS_VISIBLE | WS_CHILD)) | WS_POPUP;
    RECT edges = hosted::NonClientThickness(style);
    // The template gives the client size, so the frame is added. With an 8-point font, 200 by 80
    // units are 200 * 6 / 4 = 300 by 80 * 13 / 8 = 130 pixels before the edges.
    int width = hosted::DialogUnitsToPixelsX(dlg.width, base) + edges.left + edges.right;
    int height = hosted::DialogUnitsToPixelsY(dlg.height, base) + edges.top + edges.bottom;
    // The position counts from the top-left corner of the owner's client area.
    int x = hosted::DialogUnitsToPixelsX(dlg.x, base);
    int y = hosted::DialogUnitsToPixelsY(dlg.y, base);
    if (Window* o = WindowOf(owner)) {
        RECT origin = hosted::ScreenClientRect(*o);
        x += origin.left;
        y += origin.top;
    }
    HWND dialog = CreateWindow(hosted::kDialogClass, dlg.caption.c_str(), style, x, y, width,
                               height, owner, nullptr, 0, nullptr);
    if (dialog == nullptr) return -1;
    for (const hosted::DialogControl& c : dlg.controls) {
        HWND control = CreateWindow(
            c.className.c_str(), c.text.c_str(), c.style | WS_CHILD,
            hosted::DialogUnitsToPixelsX(c.x, base), hosted::DialogUnitsToPixelsY(c.y, base),
            hosted::DialogUnitsToPixelsX(c.width, base),
            hosted::DialogUnitsToPixelsY(c.height, base), dialog,
            reinterpret_cast<HMENU>(static_cast<std::intptr_t>(c.id)), 0, nullptr);
        // One failed control abandons the whole dialog. The owner has not been disabled yet, so
        // only the dialog needs undoing.
        if (control == nullptr) {
            DestroyWindow(dialog);
            return -1;
        }
    }
    // Set only after the controls exist, so the program's procedure sees no messages from a
    // half-built dialog.
    WindowOf(dialog)->dialogProc = dialogProc;
    hosted::RecordEvent("dialog \"" + dlg.caption + "\" (" + dlg.name + ") opened");

    bool ownerDisabled = false;
    // An owner that was already disabled, perhaps by an outer dialog, is left alone and is not
    // enabled at the end either.
    if (owner != nullptr && IsWindowEnabled(owner)) {
        EnableWindow(owner, FALSE);
        ownerDisabled = true;
    }
    Window* d = WindowOf(dialog);
    HWND first = hosted::FirstTabStop(*d);
    // A nonzero answer accepts the proposed first control; zero means the procedure chose the
    // focus itself. If it already called EndDialog, the dialog is never shown and the loop below
    // does not run.
    LRESULT focusFirst = SendMessage(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), 0);
    if ((d = WindowOf(dialog)) != nullptr && !d->dialogEnded) {
        if (focusFirst != FALSE && WindowOf(first) != nullptr) hosted::FocusDialogControl(first);
        ShowWindow(dialog, SW_SHOW);
    }

    bool quit = false;
    int quitCode = 0;
    while ((d = WindowOf(dialog)) != nullptr && !d->dialogEnded) {
        MSG message{};
        // No window filter is given, so the program's other windows still get their messages. Zero
        // means a quit message.
        if (!GetMessage(&message, nullptr, 0, 0)) {
            quit = true;
            quitCode = static_cast<int>(message.wParam);
            break;
        }
        if (!IsDialogMessage(dialog, &message)) {
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
    }
    int result = -1;
    // The result is stored in the window, so it must be read before DestroyWindow.
    if ((d = WindowOf(dialog)) != nullptr && d->dialogEnded) result = d->dialogResult;
    if (ownerDisabled) EnableWindow(owner, TRUE);
    hosted::RecordEvent("dialog \"" + dlg.caption + "\" (" + dlg.name + ") ended with " +
                        std::to_string(result));
    DestroyWindow(dialog);
    // A quit message that ended the modal loop belongs to the program's own loop.
    if (quit) PostQuitMessage(quitCode);
    return result;
}

// Only marks the dialog. DialogBox destroys it once the current handler has returned, so the
// handler can still read the controls; a second call replaces the result.
BOOL EndDialog(HWND dialog, int result) {
    Window* d = WindowOf(dialog);
    if (d == nullptr || d->kind != hosted::WindowKind::Dialog) return FALSE;
    d->dialogEnded = true;
    d->dialogResult = result;
    return TRUE;
}

// Searches direct children only and returns the first match, so with duplicate ids the later
// controls are not reached.
HWND GetDlgItem(HWND dialog, int id) {
    Window* d = WindowOf(dialog);
    if (d == nullptr) return nullptr;
    for (HWND child : d->children)
        if (Window* c = WindowOf(child); c != nullptr && c->id == id) return child;
    return nullptr;
}

void SetDlgItemText(HWND dialog, int id, const char* text) {
    SetWindowText(GetDlgItem(dialog, id), text);
}

void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    // The same bits give different text: 0xFFFFFFFF is "-1" when signed and "4294967295"
    // otherwise.
    std::string text =
        isSigned != FALSE ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    SetDlgItemText(dialog, id, text.c_str());
}

int GetDlgItemText(HWND dialog, int id, char* buffer, int size) {
    HWND item = GetDlgItem(dialog, id);
    if (item == nullptr) {
        // A missing item leaves an empty string, so the caller can read the buffer without
        // checking the result.
        if (buffer != nullptr && size > 0) buffer[0] = '\0';
        return 0;
    }
    return GetWindowText(item, buffer, size);
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(dialog, id);
    return item == nullptr ? 0 : SendMessage(item, message, wParam, lParam);
}

} // namespace win
