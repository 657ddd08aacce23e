/*
 * Runs the program from its start to its exit code: registers the window class, fills the session,
 * decides whether to install at all, then shows a main window that opens the setup dialog.
 * SetupMain brackets RunSetup with CreateSession and ReleaseSession, and RunSetup reads the script
 * beside the program. The dialog runs modally inside MainWindowProc, when the window first gets
 * the focus. Its outcome travels through the session's Ending into the quit message, whose wParam
 * leaves the message loop as the exit code.
 */
#include "setup/shell/startup.h"

#include <string>
#include <utility>

#include "platform/dos.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "setup/shell/dos_names.h"
#include "setup/shell/install_log.h"
#include "setup/shell/script.h"
#include "setup/shell/script_values.h"
#include "setup/shell/session.h"
#include "setup/shell/setup_dialog.h"
#include "setup/shell/setup_script.h"

namespace setup {

namespace {

constexpr win::HINSTANCE kThisProgram = 0;

bool RegisterMainWindowClass() {
    win::WNDCLASS existing{};
    // Another instance of the program registered the class already.
    if (win::GetClassInfo(kThisProgram, kMainWindowClass, &existing)) return true;
    win::WNDCLASS windowClass{};
    windowClass.style = 0;
    windowClass.lpfnWndProc = MainWindowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = kThisProgram;
    windowClass.hIcon = win::LoadIcon(0, win::IDI_APPLICATION);
    windowClass.hCursor = win::LoadCursor(0, win::IDC_ARROW);
    windowClass.hbrBackground = static_cast<win::HBRUSH>(win::GetStockObject(win::GRAY_BRUSH));
    windowClass.lpszMenuName = "Setup";
    windowClass.lpszClassName = kMainWindowClass;
    return win::RegisterClass(&windowClass) != 0;
}

// KIVO.SCR in the Windows directory: the product's mark on a PC where it is installed.
std::string ProductMarkerPath() {
    // Starts zeroed, so that the path is the bare file name if no directory is written.
    char directory[256] = {};
    win::GetWindowsDirectory(directory, sizeof directory);
    std::string marker = directory;
    if (!marker.empty() && marker.back() != '\\') marker += '\\';
    return marker + kMarkerFileName;
}

// True when an ordinary file KIVO.SCR lies in the Windows directory.
bool ProductMarkerPresent() {
    return OrdinaryFileExists(ProductMarkerPath());
}

// Why setup ends before its window at the given group count, for the log (the user is only
// told that the product is not installed).
std::string WhyNothingIsInstalled(const std::string& scriptPath, int numGroups) {
    // A missing file or section also reads as NumGroups 0, so both are ruled out before the number
    // is blamed.
    if (!OrdinaryFileExists(scriptPath))
        return "the setup script " + scriptPath + " is not there: nothing to install";
    if (!ScriptFileHasSection(scriptPath, "Requirements"))
        return scriptPath + " has no [Requirements] section: it cannot be read as a setup script";
    // The number is signed and 16 bits wide, so NumGroups 40000 arrives here as -25536.
    if (numGroups < 0)
        return scriptPath + " gives NumGroups " + std::to_string(numGroups) +
               ": no installation has fewer than 0 groups";
    return scriptPath +
           " is a supplementary script (NumGroups 0), and the product is not "
           "installed on this PC: no " +
           ProductMarkerPath();
}

void ReadInstallationDefaults(const ScriptRequirements& requirements) {
    SetupSession& session = Session();
    session.DefaultPath.assign(requirements.defaultPath);
    session.Caption.assign(requirements.caption);
    session.TotalSize = requirements.totalSize;
    session.BytesInstalled = 0;
}

// Steps 3 to 10 of the main routine; gives the exit code.
int RunSetup() {
    SetupSession& session = Session();
    char programName[256] = {};
    if (win::GetModuleFileName(0, programName, sizeof programName) <= 0) return kExitEndedEarly;
    session.ScriptPath.assign(ScriptPathForProgram(programName));

    // InstalledScriptValues copies ScriptPath when it is called, so the path must be set before
    // this line.
    const ScriptRequirements requirements = ReadRequirements(InstalledScriptValues());
    int groups = requirements.numGroups;
    // A script with NumGroups 0 supplements an installed product: when the marker file is there,
    // the count is raised to 1 just to pass the test below, and the requirements keep their 0.
    if (groups == 0 && ProductMarkerPresent()) groups = 1;
    if (groups <= 0) {
        LogProblem(WhyNothingIsInstalled(session.ScriptPath.str(), requirements.numGroups));
        win::MessageBox(nullptr, kNotInstalledText, kNotInstalledCaption,
                        win::MB_OK | win::MB_ICONHAND);
        return kExitEndedEarly;
    }

    ReadInstallationDefaults(requirements);

    win::HWND window =
        win::CreateWindow(kMainWindowClass, session.Caption.c_str(), win::WS_OVERLAPPEDWINDOW,
                          win::CW_USEDEFAULT, win::CW_USEDEFAULT, win::CW_USEDEFAULT,
                          win::CW_USEDEFAULT, nullptr, nullptr, kThisProgram, nullptr);
    // Without a main window there is nothing to open the dialog and nothing would ever post
    // the quit message: end at once instead of waiting for ever.
    if (window == nullptr) return kExitNoMainWindow;
    // Set before the window is shown, because showing it can bring the focus, and with it the
    // whole dialog, before ShowWindow returns.
    session.MainWindow = window;
    win::ShowWindow(window, win::SW_SHOWMAXIMIZED);
    win::UpdateWindow(window);

    win::MSG message{};
    // GetMessage gives 0 at the quit message, whose wParam is the exit code posted on WM_DESTROY.
    while (win::GetMessage(&message, nullptr, 0, 0)) {
        win::TranslateMessage(&message);
        win::DispatchMessage(&message);
    }
    return static_cast<int>(message.wParam);
}

} // namespace

win::LRESULT WIN_CALLBACK MainWindowProc(win::HWND window, win::UINT message, win::WPARAM wParam,
                                         win::LPARAM lParam) {
    SetupSession& session = Session();
    switch (message) {
    // The command's id is not looked at: any command sent to this window requests cancelling.
    case win::WM_COMMAND:
        session.CancelRequested = true;
        return 0;
    case win::WM_DESTROY:
        // The quit message carries how the dialog's run ended out to the main routine.
        win::PostQuitMessage(ExitCodeFor(session.Ending));
        return 0;
    case win::WM_SETFOCUS:
        // The focus can come back to this window, for instance when the dialog closes; the flag is
        // set before the dialog opens, so that a later focus does not open it again.
        if (!session.DialogOpened) {
            session.CancelRequested = false;
            session.DialogOpened = true;
            if (win::DialogBox(kThisProgram, kSetupDialogName, window, SetupDialogProc) == -1)
                session.Ending = RunEnding::Failed; // the dialog could not be opened
            // Sends WM_DESTROY before it returns, so Ending must be final by here.
            win::DestroyWindow(window);
            session.CancelRequested = true;
        }
        return win::DefWindowProc(window, message, wParam, lParam);
    default:
        return win::DefWindowProc(window, message, wParam, lParam);
    }
}

int ExitCodeFor(RunEnding ending) {
    switch (ending) {
    case RunEnding::Completed:
        return kExitCompleted;
    case RunEnding::Failed:
        return kExitStoppedByError;
    case RunEnding::AfterStepsFailed:
        return kExitAfterStepsFailed;
    case RunEnding::Cancelled:
        break;
    }
    return kExitCancelled;
}

std::string ExitCodesHelp() {
    const std::pair<int, const char*> codes[] = {
        {kExitCompleted, "the installation completed"},
        {kExitEndedEarly, "setup refused to start (a supplementary script, no product)"},
        {kExitCancelled, "cancelled by the user"},
        {kExitStoppedByError, "stopped by an error (the destination, or a file given up)"},
        {kExitAfterStepsFailed, "installed, but a step after the copy failed (see the log)"},
        {kExitNoMainWindow, "the main window cannot be created"},
        {kExitNoWindowClass, "the window class cannot be registered"},
    };
    std::string text;
    for (const auto& [code, meaning] : codes) {
        std::string number = std::to_string(code);
        // Pads the code to five places: a one-digit code gets four blanks. The difference is
        // unsigned, so a code must not be longer than five characters.
        text += "  " + number + std::string(5 - number.size(), ' ') + meaning + "\n";
    }
    return text;
}

int SetupMain() {
    if (!RegisterMainWindowClass()) {
        LogLine(RunEndText(kExitNoWindowClass));
        return kExitNoWindowClass;
    }
    // Must come before RunSetup, which fills the record. Registering the class needs nothing from
    // it, so the failure above has nothing to release.
    CreateSession();
    const int exitCode = RunSetup();
    // The log line below needs only the exit code, so the session can go first.
    ReleaseSession();
    LogLine(RunEndText(exitCode));
    return exitCode;
}

} // namespace setup
