/*
 * Checks two script rules that work on text alone, so no virtual PC or session is needed:
 * converting a number's text to a 32-bit value, and deriving the script's path from the program's.
 * Each test runs a table of cases and names the failing input.
 */
#include <gtest/gtest.h>

#include <string>

#include "setup/shell/script.h"

namespace {

TEST(ScriptTextToLong, ConvertsAsTheTotalSizeRuleSays) {
    struct Case {
        std::string text;
        win::LONG expected;
    };
    // Leading blanks are skipped, but a trailing one spoils the number. Hexadecimal may use all 32
    // bits and the sign is applied afterwards: $FFFFFFFF is -1, so -$FFFFFFFF is 1. Anything
    // invalid or out of range gives 0, the same as a real "0".
    const Case cases[] = {
        {"250", 250},
        {"  42", 42},
        {"42 ", 0},
        {"1,000", 0},
        {"$FF", 255},
        {"$ff", 255},
        {"$FFFFFFFF", -1},
        {"$7FFFFFFF", 2147483647},
        {"$100000000", 0},
        {"$", 0},
        {"$FG", 0},
        {"-5", -5},
        {"+17", 17},
        {"-$10", -16},
        {"+$FF", 255},
        {"-$FFFFFFFF", 1},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", 0},
        {"-2147483649", 0},
        {"99999999999999999999", 0},
        {"", 0},
        {"   ", 0},
        {"+", 0},
        {"-", 0},
        {"12a", 0},
        {"0", 0},
        {"007", 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(setup::ScriptTextToLong(c.text), c.expected) << '"' << c.text << '"';
}

TEST(ScriptPathForProgram, FirstCapitalExeBecomesIniAndTheRestIsDropped) {
    struct Case {
        std::string program;
        std::string script;
    };
    // The search runs from the left over the whole path, so a directory named MY.EXE is where the
    // second path is cut.
    const Case cases[] = {
        {"A:\\SETUP.EXE", "A:\\SETUP.INI"},
        {"C:\\SETUP\\MY.EXE\\SETUP.EXE", "C:\\SETUP\\MY.INI"},
        {"A:\\INSTALL.EXE", "A:\\INSTALL.INI"},
        // No ".EXE" in capitals: the extension of the last part is replaced ...
        {"A:\\setup.exe", "A:\\setup.INI"},
        {"A:\\DISK.1\\SETUP.COM", "A:\\DISK.1\\SETUP.INI"},
        // ... or ".INI" appended when that part has none.
        {"A:\\SETUP", "A:\\SETUP.INI"},
        {"A:\\DISK.1\\SETUP", "A:\\DISK.1\\SETUP.INI"},
        {"A:SETUP", "A:SETUP.INI"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(setup::ScriptPathForProgram(c.program), c.script) << c.program;
}

} // namespace
