/*
 * Checks the two rules for replacing %PROG%, %WIN% and %SYS% by directories. ExpandPathMacros
 * replaces them anywhere in the text, while ResolveLeadingMacro looks only at its start. They also
 * differ in letter case and in how they join directory and file name, so one can't stand in for
 * the other.
 */
#include "setup/shell/path_macros.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    std::string value;
    std::string expected;
};

// Ends in a backslash, unlike the two directories below; the expected joins depend on that
// difference.
constexpr const char* kDestDir = "C:\\KIVO\\";
constexpr const char* kWindowsDir = "C:\\WINDOWS";
constexpr const char* kSystemDir = "C:\\WINDOWS\\SYSTEM";

TEST(PathMacros, AnywhereRule) {
    // Macros match in upper case only, and a run of backslashes shrinks to one. No backslash is
    // added: %WIN%WIN.INI becomes C:\WINDOWSWIN.INI.
    const Case cases[] = {
        {"%PROG%\\SETUP.INI", "C:\\KIVO\\SETUP.INI"},
        {"%PROG%SETUP.INI", "C:\\KIVO\\SETUP.INI"},
        {"%WIN%\\WIN.INI", "C:\\WINDOWS\\WIN.INI"},
        {"%WIN%WIN.INI", "C:\\WINDOWSWIN.INI"},
        {"%SYS%\\A.DLL", "C:\\WINDOWS\\SYSTEM\\A.DLL"},
        {"%prog%A.EXE", "%prog%A.EXE"},
        {"C:\\\\\\\\A.EXE", "C:\\A.EXE"},
        {"%PROG%KIVO.EXE %PROG%\\DEMO.KIV", "C:\\KIVO\\KIVO.EXE C:\\KIVO\\DEMO.KIV"},
        {"%WIN%\\SYSTEM.INI", "C:\\WINDOWS\\SYSTEM.INI"},
        {"WIN.INI", "WIN.INI"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(setup::ExpandPathMacros(c.value, kDestDir, kWindowsDir, kSystemDir), c.expected)
            << c.value;
}

TEST(PathMacros, AnywhereRuleAppendsNoBackslashToARootWindowsDirectory) {
    EXPECT_EQ(setup::ExpandPathMacros("%WIN%WIN.INI", kDestDir, "C:\\", kSystemDir), "C:\\WIN.INI");
    EXPECT_EQ(setup::ExpandPathMacros("%WIN%\\WIN.INI", kDestDir, "C:\\", kSystemDir),
              "C:\\WIN.INI");
}

TEST(PathMacros, AnywhereRuleKeepsALongResultWhole) {
    // The result has 8 + 250 = 258 characters and must not be cut.
    const std::string value = "%PROG%" + std::string(250, 'A');
    const std::string result = setup::ExpandPathMacros(value, kDestDir, kWindowsDir, kSystemDir);
    EXPECT_EQ(result, std::string(kDestDir) + std::string(250, 'A'));
}

TEST(PathMacros, LeadingMacroRule) {
    // Letter case doesn't matter here, and a missing backslash after the directory is supplied.
    // Doubled backslashes in the rest stay, as does a second macro or one without its closing
    // percent sign.
    const Case cases[] = {
        {"%WIN%WIN.INI", "C:\\WINDOWS\\WIN.INI"},
        {"%win%\\A.DLL", "C:\\WINDOWS\\A.DLL"},
        {"%SYS%MOPAK2.DLL", "C:\\WINDOWS\\SYSTEM\\MOPAK2.DLL"},
        {"%Sys%\\\\A.DLL", "C:\\WINDOWS\\SYSTEM\\\\A.DLL"},
        {"C:\\X\\%PROG%A", "C:\\X\\%PROG%A"},
        {"%prog%README.TXT", "C:\\KIVO\\README.TXT"},
        {"%PROG%README.TXT", "C:\\KIVO\\README.TXT"},
        {"%PROG%\\README.TXT", "C:\\KIVO\\README.TXT"},
        {"%PROG%%WIN%A", "C:\\KIVO\\%WIN%A"},
        {"C:\\AUTOEXEC.BAT", "C:\\AUTOEXEC.BAT"},
        {"%PROG", "%PROG"},
        {"%PROG%", "C:\\KIVO\\"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(setup::ResolveLeadingMacro(c.value, kDestDir, kWindowsDir, kSystemDir),
                  c.expected)
            << c.value;
}

TEST(PathMacros, LeadingMacroRuleWithARootWindowsDirectory) {
    // The root already ends in a backslash, so both spellings must give just one.
    EXPECT_EQ(setup::ResolveLeadingMacro("%WIN%WIN.INI", kDestDir, "C:\\", kSystemDir),
              "C:\\WIN.INI");
    EXPECT_EQ(setup::ResolveLeadingMacro("%WIN%\\WIN.INI", kDestDir, "C:\\", kSystemDir),
              "C:\\WIN.INI");
}

} // namespace
