/*
 * Checks the parts of the file copier that only compute: the percentage shown, the prompt for each
 * error code and the test for protected file names. Each test runs a table of inputs through one
 * function and names the failing row in its message. No virtual PC, session or window is needed,
 * because the functions get all they use as arguments.
 */
#include <gtest/gtest.h>

#include <string>

#include "setup/install/file_copier.h"

namespace {

TEST(PercentComplete, TruncatesAndCapsAt100) {
    struct Case {
        win::LONG installed;
        win::LONG total;
        int expected; // -1: nothing shown
    };
    // 29 and 57 of 100 catch a calculation in floating point, where 0.29 * 100 comes out just
    // below 29 and would be cut to 28. The rows with 2147483647 overflow if the product with 100
    // is formed in 32 bits. A total of zero or less gives no percentage at all.
    const Case cases[] = {
        {0, 1000, 0},
        {9, 1000, 0},
        {10, 1000, 1},
        {999, 1000, 99},
        {1000, 1000, 100},
        {1500, 1000, 100},
        {1, 3, 33},
        {2, 3, 66},
        {29, 100, 29},
        {57, 100, 57},
        {7, 25, 28},
        {2147483647, 2147483647, 100},
        {2147483647, 1, 100},
        {1073741823, 2147483646, 50},
        {0, 0, -1},
        {100, 0, -1},
        {100, -5, -1},
    };
    for (const Case& c : cases) {
        std::optional<win::UINT> percent = setup::PercentComplete(c.installed, c.total);
        if (c.expected < 0) {
            EXPECT_FALSE(percent.has_value()) << c.installed << "/" << c.total;
        } else {
            // Stops here if there is no value, since the next check reads it.
            ASSERT_TRUE(percent.has_value()) << c.installed << "/" << c.total;
            EXPECT_EQ(*percent, static_cast<win::UINT>(c.expected))
                << c.installed << "/" << c.total;
        }
    }
}

TEST(RetryPromptText, EachCodeGetsItsPrompt) {
    const std::string disk2 = "Please insert disk 2 and click on OK, or select Cancel to quit.";
    const std::string space =
        "Unable to write the file to the destination drive.  Erase some files on the "
        "destination drive and click on OK, or click on Cancel to quit.";
    // The two spaces before "to" belong to the text and are compared.
    const std::string general =
        "An error occurred while attempting to copy files  to the destination drive.";
    struct Case {
        win::LONG code;
        std::string expected;
    };
    const Case cases[] = {{1, disk2},   {3, disk2},   {8, disk2},
                          {2, space},   {4, space},   {5, general},
                          {6, general}, {7, general}, {setup::kCopyNotPossible, general}};
    for (const Case& c : cases)
        EXPECT_EQ(setup::RetryPromptText(c.code, 2), c.expected) << c.code;
    // A number of two digits must appear whole.
    EXPECT_EQ(setup::RetryPromptText(1, 12),
              "Please insert disk 12 and click on OK, or select Cancel to quit.");
}

TEST(IsProtectedTarget, CaseSensitiveSubstrings) {
    struct Case {
        std::string path;
        bool protectedName;
    };
    // The match is exact in case and may stand anywhere in the path. "SETUP.IN" is one letter
    // short of a protected name, and the folder KIVO alone protects nothing.
    const Case cases[] = {
        {"C:\\WINDOWS\\KIVO.CFG", true},
        {"C:\\WINDOWS\\kivo.cfg", false},
        {"C:\\KIVO\\SETUP.INI", true},
        {"C:\\KIVO\\SETUP.EXE", true},
        {"C:\\WINDOWS\\SYSTEM\\MOPAK2.DLL", true},
        {"C:\\KIVO\\ZORBAXRT.DLL", true},
        {"C:\\KIVO\\zorbaxrt.dll", false},
        {"C:\\KIVO\\KIVO.EXE", false},
        {"C:\\KIVO\\SETUP.IN", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(setup::IsProtectedTarget(c.path), c.protectedName) << c.path;
}

} // namespace
