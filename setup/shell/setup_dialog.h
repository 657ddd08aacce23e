// The setup dialog "SETUP": asks for the source drive and the destination directory, creates
// the destination level by level on Start, runs the installation and shows its progress.
#pragma once

#include <string>

#include "platform/types.h"

namespace setup {

// The template's name and its control ids.
inline constexpr const char* kSetupDialogName = "SETUP";
constexpr int kSourceField = 1000;
constexpr int kDestinationField = 1001;
constexpr int kCurrentFileField = 1002;
constexpr int kPercentField = 1005;
constexpr int kStartButton = 100;
constexpr int kCancelButton = 101;

// The dialog procedure, run modally by the main window with the template "SETUP". True when
// the message was handled.
win::INT_PTR WIN_CALLBACK SetupDialogProc(win::HWND dialog, win::UINT message, win::WPARAM wParam,
                                          win::LPARAM lParam);

// Creates the directory `destination` one level at a time (C:\KIVO, then C:\KIVO\DATA; a
// drive designator is never created). The codes 0, 3 (path not found) and 5 (access denied,
// also an existing directory) pass; any other code shows " Error #<code> occured while
// attempting to create the directory <level>" with the session's caption and the information
// icon, owned by `owner`, and gives false.
bool CreateDestinationDirectory(win::HWND owner, const std::string& destination);

} // namespace setup
