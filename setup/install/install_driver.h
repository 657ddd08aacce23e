// The install driver: one whole installation, from the backups of the package list to the
// final message, run by the setup dialog's Start.
#pragma once

#include "platform/types.h"

namespace setup {

inline constexpr const char* kInstalledSuccessfullyText =
    "The application was installed successfully!";
inline constexpr const char* kHelpFileName = "KIVOHELP.HLP";
constexpr win::DWORD kHelpContext = 200;

// Rotates the package list backups (KIVO.CF1 deleted, KIVO.CFB to KIVO.CF1, KIVO.CFG to
// KIVO.CFB), installs the script and then every file of its list, and unless the user cancelled
// merges the package list, creates the Program Manager groups and writes the INI entries. The
// installed copy of the script is deleted on every path. On success it says so and opens the
// product's help when Program Manager groups were made. `dialog` owns every message box.
void RunInstall(win::HWND dialog);

} // namespace setup
