// The main window of setup: a maximised window of class "Setup" that serves as the backdrop
// of the installation and opens the setup dialog the first time it gets the focus; and the
// program's main routine.
#pragma once

#include <string>

#include "platform/types.h"
#include "setup/shell/session.h"

namespace setup {

inline constexpr const char* kMainWindowClass = "Setup";
inline constexpr const char* kMarkerFileName = "KIVO.SCR";
inline constexpr const char* kNotInstalledText = "Kivoshow is not installed on this PC.";
inline constexpr const char* kNotInstalledCaption = "Setup";

// Exit codes of the main routine. The dialog's run ends with one of the first three, carried by
// the quit message; the others end the program before or instead of the dialog.
constexpr int kExitCompleted = 0;        // the installation completed (its success message shown)
constexpr int kExitCancelled = 4;        // cancelled by the user: Cancel or Escape in the dialog,
                                         // or the dialog ended before an installation began
constexpr int kExitStoppedByError = 5;   // stopped by an error: the destination could not be
                                         // created, or a file could not be copied and the user
                                         // gave up at its prompt (diskette, disk space, error)
constexpr int kExitAfterStepsFailed = 6; // the files are installed and the success message
                                         // was shown, but the package list, a Program
                                         // Manager group or an INI entry could not be done
                                         // (the log and standard error say which)
constexpr int kExitEndedEarly = 1;       // a supplementary script without the product, or no
                                         // program file name: no window opened, nothing installed
constexpr int kExitNoWindowClass = 255;  // the window class could not be registered
constexpr int kExitNoMainWindow = 254;   // the main window could not be created

// The exit code that tells how the dialog's run ended.
int ExitCodeFor(RunEnding ending);
// The program's exit codes with their meanings, one "  CODE  meaning" line each, for a help
// text.
std::string ExitCodesHelp();

win::LRESULT WIN_CALLBACK MainWindowProc(win::HWND window, win::UINT message, win::WPARAM wParam,
                                         win::LPARAM lParam);

// The program's main routine: reads the script's defaults, refuses a supplementary script on a
// machine without the product, shows the main window and runs the message loop. Gives the
// program's exit code.
int SetupMain();

} // namespace setup
