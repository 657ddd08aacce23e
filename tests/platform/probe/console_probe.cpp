// A hosted program with a main window, one dialog and a message box, for driving a front end
// from outside (a terminal, an answers file). When it ends it writes what the user entered to
// the file named by PROBE_RESULT: one line "source|destination|answer|dialog result". With
// PROBE_SCREENSHOT set, Start first saves the screen there as a PNG picture. The dialog paints
// a blue backdrop of 64 bands onto the main window whenever it paints itself.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/gdi.h"
#include "platform/hosted/gdi/framebuffer.h"
#include "platform/hosted/machine/launcher.h"
#include "platform/user.h"

namespace {

using namespace win;

// Runs a small windowed program under the hosted launcher and records what its user chose. The
// main window opens the modal dialog the first time it gets the focus; the dialog procedure fills
// these shared variables, and once the dialog closes the main window is destroyed, which ends the
// message loop. Only then is the result line written, so the values live at namespace scope, where
// they outlast both windows.
std::string source, dest;
int answer = 0;
int dialogResult = 0;
bool opened = false;
HWND mainWindow = nullptr;

void PaintBackdrop(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    int band = client.bottom / 64;
    HDC dc = GetDC(window);
    for (int k = 1; k <= 64; ++k) {
        RECT r{0, (k - 1) * band, client.right, k * band};
        // Blue falls by 4 per band: k = 1 gives 255 and k = 64 gives 3, so the value stays within
        // a BYTE.
        HBRUSH brush = CreateSolidBrush(RGB(0, 0, static_cast<BYTE>(259 - 4 * k)));
        HGDIOBJ previous = SelectObject(dc, brush);
        FillRect(dc, &r, brush);
        // The brush must be out of the device context before it is deleted.
        SelectObject(dc, previous);
        DeleteObject(brush);
    }
    ReleaseDC(window, dc);
}

// Copies an edit control into entry only when its modify flag is set, then clears the flag so that
// the same text is not taken twice. At most 255 characters fit beside the terminator. Button 100
// is set on every call, changed text or not, and is enabled only while both source and dest hold
// text.
void Take(HWND dialog, int id, std::string* entry) {
    if (SendDlgItemMessage(dialog, id, EM_GETMODIFY, 0, 0) > 0) {
        char text[256] = {};
        SendDlgItemMessage(dialog, id, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
        *entry = text;
        SendDlgItemMessage(dialog, id, EM_SETMODIFY, FALSE, 0);
    }
    EnableWindow(GetDlgItem(dialog, 100), !source.empty() && !dest.empty());
}

INT_PTR WIN_CALLBACK ProbeDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        // Both strings are set before either control is filled, since a notification from a
        // control leads to Take, which tests the two together.
        source = "A:\\";
        dest = "C:\\PROBE";
        SetDlgItemText(dialog, 1000, source.c_str());
        SetDlgItemText(dialog, 1001, dest.c_str());
        return TRUE;
    }
    if (message == WM_PAINT) {
        PaintBackdrop(mainWindow);
        // FALSE leaves the message to the dialog's default handling as well.
        return FALSE;
    }
    if (message != WM_COMMAND) return FALSE;
    switch (LOWORD(wParam)) {
    case 1000:
        Take(dialog, 1000, &source);
        return TRUE;
    case 1001:
        Take(dialog, 1001, &dest);
        return TRUE;
    case 100: {
        // Saved before the message box opens, so the picture does not show it. A failed save is
        // only reported; the dialog goes on.
        if (const char* shot = std::getenv("PROBE_SCREENSHOT"); shot != nullptr && *shot != '\0') {
            std::string error;
            if (!hosted::SaveFramebufferPng(shot, &error))
                std::fprintf(stderr, "%s\n", error.c_str());
        }
        std::string question = "Install into " + dest + "?";
        answer = MessageBox(dialog, question.c_str(), "Probe", MB_YESNO | MB_ICONQUESTION);
        SetDlgItemInt(dialog, 1005, 100, FALSE);
        // The result is 100 for Yes and No alike; the choice itself is kept in answer.
        EndDialog(dialog, 100);
        return TRUE;
    }
    case 101:
    case IDCANCEL:
        EndDialog(dialog, 101);
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT MainWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        mainWindow = window;
    } else if (message == WM_SETFOCUS && !opened) {
        // Set before DialogBox, which returns only when the dialog has ended: focus coming back to
        // this window would otherwise open a second dialog.
        opened = true;
        dialogResult = DialogBox(0, "PROBE", window, ProbeDialog);
        DestroyWindow(window);
    } else if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

int ProbeMain() {
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = MainWindow;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    windowClass.lpszClassName = "Probe";
    if (RegisterClass(&windowClass) == 0) return 255;
    HWND main =
        CreateWindow("Probe", "Probe Program", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                     CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, 0, nullptr);
    ShowWindow(main, SW_SHOWMAXIMIZED);
    UpdateWindow(main);
    MSG message{};
    while (GetMessage(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    // After Yes with the defaults untouched the line reads A:\|C:\PROBE|6|100. After a cancel,
    // answer is still 0 and the last field is 101.
    if (const char* path = std::getenv("PROBE_RESULT"); path != nullptr && *path != '\0') {
        if (std::FILE* file = std::fopen(path, "w")) {
            std::fprintf(file, "%s|%s|%d|%d\n", source.c_str(), dest.c_str(), answer, dialogResult);
            std::fclose(file);
        }
    }
    return static_cast<int>(message.wParam);
}

} // namespace

int main(int argc, char** argv) {
    return hosted::RunHostedProgram(argc, argv, ProbeMain);
}
