/*
 * Gathers a source and a destination from the user, creates the destination and runs the
 * installation, all from the messages of one modal dialog. SetupDialogProc hands WM_INITDIALOG to
 * OnInitDialog, which fills both fields, and WM_COMMAND to OnCommand, which copies edits into the
 * session or calls OnStart. The session returned by Session() is the shared state: OnStart reads
 * the entries kept there, not the fields. PumpMessages lets other commands run in the middle of
 * OnStart, so InstallRunning and CancelRequested tell the nested calls and the outer one about
 * each other.
 */
#include "setup/shell/setup_dialog.h"

#include <string>

#include "platform/charset.h"
#include "platform/dos.h"
#include "platform/user.h"
#include "setup/install/install_driver.h"
#include "setup/shell/backdrop.h"
#include "setup/shell/install_log.h"
#include "setup/shell/pump_messages.h"
#include "setup/shell/session.h"

namespace setup {

namespace {

constexpr int kEntryCapacity = 255;

bool EndsInBackslash(const std::string& text) {
    return !text.empty() && text.back() == '\\';
}

// The text of a dialog field, at most 255 characters.
std::string FieldText(win::HWND dialog, int id) {
    // The extra byte holds the terminating zero, and the zeroed buffer yields an empty string when
    // the field supplies no text.
    char buffer[kEntryCapacity + 1] = {};
    win::SendDlgItemMessage(dialog, id, win::WM_GETTEXT, sizeof buffer,
                            reinterpret_cast<win::LPARAM>(buffer));
    buffer[kEntryCapacity] = '\0';
    return buffer;
}

// The current directory of the current drive as drive letter, colon, backslash and path,
// ending in a backslash.
std::string CurrentDirectoryEntry() {
    // The hosted file system allows directories deeper than DOS's 64 bytes; the entry keeps
    // its first 255 characters either way.
    char directory[4096] = {};
    const win::BYTE drive = win::DosGetCurrentDrive();
    // Drive 0 means the current drive in this call, whereas the number fetched above counts from 0
    // for A. On failure the path is emptied, so the entry falls back to the root of the drive.
    if (win::DosGetCurrentDirectory(0, directory, sizeof directory) != win::DOS_OK)
        directory[0] = '\0';
    // DOS gives names in the OEM character set while the dialog works in ANSI; without the
    // conversion accented letters would show wrongly. CreateDestinationDirectory converts the
    // other way.
    win::OemToAnsi(directory, directory);
    std::string entry;
    // Drive 2, for example, gives 'C'.
    entry += static_cast<char>('A' + drive);
    entry += ":\\";
    entry += directory;
    // In the root the path is empty and "C:\" already ends correctly; "C:\DISK" becomes
    // "C:\DISK\".
    if (!EndsInBackslash(entry)) entry += '\\';
    return entry;
}

void CentreOnScreen(win::HWND dialog) {
    win::RECT outer{};
    win::GetWindowRect(dialog, &outer);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    // A dialog 300 wide on a screen 800 wide starts at (800 - 300) / 2 = 250. SWP_NOSIZE below
    // makes the zero width and height ignored.
    const int x = (win::GetSystemMetrics(win::SM_CXSCREEN) - width) / 2;
    const int y = (win::GetSystemMetrics(win::SM_CYSCREEN) - height) / 2;
    win::SetWindowPos(dialog, win::HWND_TOP, x, y, 0, 0, win::SWP_NOSIZE);
}

// Works from the session's entries, so OnCommand must store a changed text before it calls this.
void UpdateStartButton(win::HWND dialog) {
    SetupSession& session = Session();
    const bool ready = !session.SourceEntry.empty() && !session.DestEntry.empty();
    win::EnableWindow(win::GetDlgItem(dialog, kStartButton), ready ? win::TRUE : win::FALSE);
}

// Takes the field's text over when the field reports it as modified, and clears the mark.
bool TakeModifiedText(win::HWND dialog, int id, std::string& entry) {
    // When the field is unmodified, entry is left as it was and the caller must not use it.
    if (win::SendDlgItemMessage(dialog, id, win::EM_GETMODIFY, 0, 0) <= 0) return false;
    entry = FieldText(dialog, id);
    win::SendDlgItemMessage(dialog, id, win::EM_SETMODIFY, win::FALSE, 0);
    return true;
}

void OnInitDialog(win::HWND dialog) {
    SetupSession& session = Session();
    session.InstallRunning = false;
    CentreOnScreen(dialog);
    // The entries are stored as well as shown, so Start works with these defaults even if the user
    // edits nothing.
    session.SourceEntry.assign(CurrentDirectoryEntry());
    win::SetDlgItemText(dialog, kSourceField, session.SourceEntry.c_str());
    PumpMessages();
    session.DestEntry.assign(session.DefaultPath.view());
    win::SetDlgItemText(dialog, kDestinationField, session.DestEntry.c_str());
}

win::BOOL OnStart(win::HWND dialog) {
    SetupSession& session = Session();
    // A second Start can arrive through the pumped messages while the first is still at work; it
    // is turned away here.
    if (session.InstallRunning) return win::FALSE;
    // Both flags are set before the pump below, so that a cancel handled there is not wiped out
    // and a repeated Start is recognised.
    session.CancelRequested = false;
    session.InstallRunning = true;
    win::EnableWindow(win::GetDlgItem(dialog, kStartButton), win::FALSE);
    PumpMessages();

    // A cancel was handled while the messages were pumped (the Cancel button, or a command to
    // the main window): the installation must not start, since it clears CancelRequested as it
    // begins and would never learn of the cancel, running on to its success message.
    if (session.CancelRequested) {
        session.InstallRunning = false;
        win::EndDialog(dialog, win::IDCANCEL);
        return win::TRUE;
    }
    // Enter arrives as IDOK and leads here as well as the button does, so an empty destination is
    // checked again. The session's Ending keeps its value, as no installation began.
    if (session.DestEntry.empty()) {
        session.InstallRunning = false;
        win::EndDialog(dialog, win::IDOK);
        return win::TRUE;
    }
    if (!CreateDestinationDirectory(dialog, session.DestEntry.str())) {
        session.Ending = RunEnding::Failed;
        win::EndDialog(dialog, win::IDOK);
        return win::TRUE;
    }
    // Puts back the backslash that OnCommand takes off an edited entry: "C:\KIVO" becomes
    // "C:\KIVO\", and "C:" becomes "C:\" again.
    if (!EndsInBackslash(session.DestEntry.str())) session.DestEntry.append("\\");
    win::SetDlgItemText(dialog, kDestinationField, session.DestEntry.c_str());
    session.SourceDir.assign(session.SourceEntry.view());
    session.DestDir.assign(session.DestEntry.view());

    RunInstall(dialog);

    PumpMessages();
    session.InstallRunning = false;
    win::EndDialog(dialog, win::IDOK);
    return win::TRUE;
}

// Receives only the control id, not the notification code, so a field's command may come without a
// change of text. The modified mark decides whether there is something to store.
win::BOOL OnCommand(win::HWND dialog, int id) {
    SetupSession& session = Session();
    switch (id) {
    case kSourceField: {
        std::string text;
        if (TakeModifiedText(dialog, kSourceField, text)) session.SourceEntry.assign(text);
        UpdateStartButton(dialog);
        return win::TRUE;
    }
    case kDestinationField: {
        std::string text;
        if (TakeModifiedText(dialog, kDestinationField, text)) {
            // The entry loses one trailing backslash; the field keeps showing it.
            if (EndsInBackslash(text)) text.pop_back();
            session.DestEntry.assign(text);
        }
        UpdateStartButton(dialog);
        return win::TRUE;
    }
    case kStartButton:
    case win::IDOK:
        return OnStart(dialog);
    case kCancelButton:
    case win::IDCANCEL:
        // This may run inside OnStart's message pump, which reads the flag afterwards; ending the
        // dialog alone would not tell it to stop.
        session.CancelRequested = true;
        win::EndDialog(dialog, win::IDCANCEL);
        return win::TRUE;
    default:
        return win::FALSE;
    }
}

} // namespace

// Extends level by one path component per round and creates it before going deeper. "C:\KIVO\DATA"
// gives "C:", which is passed over, then "C:\KIVO" and "C:\KIVO\DATA". An empty destination
// creates nothing and gives true.
bool CreateDestinationDirectory(win::HWND owner, const std::string& destination) {
    std::string level;
    std::size_t i = 0;
    while (i < destination.size()) {
        std::size_t end = destination.find('\\', i);
        if (end == std::string::npos) end = destination.size();
        level.append(destination, i, end - i);
        i = end;

        win::WORD code = win::DOS_OK;
        const bool driveDesignator = level.size() == 2 && level[1] == ':';
        if (!driveDesignator) {
            std::string dosName = level;
            // Converts a copy, so that level stays in ANSI for the log line, the message and the
            // next round.
            win::AnsiToOem(dosName.c_str(), dosName.data());
            code = win::DosMakeDirectory(dosName.c_str());
        }
        if (code != win::DOS_OK && code != win::DOS_PATH_NOT_FOUND &&
            code != win::DOS_ACCESS_DENIED) {
            LogLine("directory " + level + ": " + DosResultText(code));
            SetupSession& session = Session();
            session.MessageText.assign(" Error #" + std::to_string(code) +
                                       " occured while attempting to " + "create the directory " +
                                       level);
            win::MessageBox(owner, session.MessageText.c_str(), session.Caption.c_str(),
                            win::MB_OK | win::MB_ICONINFORMATION);
            return false;
        }
        // The separator joins level only after the directory is made, so the next component
        // follows it directly. A trailing backslash in the destination ends the loop here without
        // another level.
        if (i < destination.size()) level += destination[i];
        ++i;
    }
    return true;
}

win::INT_PTR WIN_CALLBACK SetupDialogProc(win::HWND dialog, win::UINT message, win::WPARAM wParam,
                                          win::LPARAM /*lParam*/) {
    switch (message) {
    case win::WM_INITDIALOG:
        OnInitDialog(dialog);
        return win::TRUE;
    case win::WM_SETFOCUS:
        // Selects from position 0 to the largest 16-bit position, which covers the whole text, so
        // typing replaces the proposed source.
        win::SendDlgItemMessage(dialog, kSourceField, win::EM_SETSEL, 0,
                                win::MAKELPARAM(0, 0xFFFF));
        return win::TRUE;
    case win::WM_PAINT:
        // Repaints the main window behind the dialog; the false result leaves the dialog's own
        // painting to the default handling.
        PaintBackdrop(Session().MainWindow);
        return win::FALSE;
    case win::WM_COMMAND:
        return OnCommand(dialog, win::LOWORD(wParam));
    default:
        return win::FALSE;
    }
}

} // namespace setup
