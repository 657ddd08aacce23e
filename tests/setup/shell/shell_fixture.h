// A virtual PC with the scripted front end and a fresh setup session, for the tests of the setup
// dialog and the startup: diskette 1 holds a setup script, drive C the Windows directory.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/hosted/frontends/scripted.h"
#include "platform/user.h"
#include "setup/shell/session.h"
#include "tests/support/virtual_pc.h"

namespace shell_test {

// A script that installs only itself: no files, no groups, no INI entries.
inline constexpr const char* kEmptyScript =
    "[Requirements]\r\nCaption=Shell Test\r\nNumGroups=1\r\nNumFiles=0\r\nNumINI=0\r\n";

// The message boxes shown, as one line each, for readable failures.
inline std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const hosted::MessageBoxEvent& box : hosted::MessageBoxesShown())
        texts.push_back(box.text);
    return texts;
}

inline bool ShownBox(const std::string& text) {
    for (const hosted::MessageBoxEvent& box : hosted::MessageBoxesShown())
        if (box.text == text) return true;
    return false;
}

inline constexpr const char* kSuccessText = "The application was installed successfully!";

} // namespace shell_test
