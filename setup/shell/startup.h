// The main window of setup: a maximised window of class "Setup" that serves as the backdrop
// of the installation and opens the setup dialog the first time it gets the focus; and the
// program's main routine.
#pragma once

#include "platform/types.h"

namespace setup {

inline constexpr const char* kMainWindowClass = "Setup";
inline constexpr const char* kMarkerFileName = "KIVO.SCR";
inline constexpr const char* kNotInstalledText = "Kivoshow is not installed on this PC.";
inline constexpr const char* kNotInstalledCaption = "Setup";

// Exit codes of the main routine.
constexpr int kExitNormal = 0;          // the dialog ran (whatever the user chose in it)
constexpr int kExitEndedEarly = 1;      // a supplementary script without the product, or no
                                        // program file name: no window opened, nothing installed
constexpr int kExitNoWindowClass = 255; // the window class could not be registered
constexpr int kExitNoMainWindow = 254;  // the main window could not be created

win::LRESULT MainWindowProc(win::HWND window, win::UINT message, win::WPARAM wParam,
                            win::LPARAM lParam);

// The program's main routine: reads the script's defaults, refuses a supplementary script on a
// machine without the product, shows the main window and runs the message loop. Gives the
// program's exit code.
int SetupMain();

} // namespace setup
