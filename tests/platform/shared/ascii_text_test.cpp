// The ASCII text rules: only a to z change case, whatever else the bytes are; blanks are spaces
// and tabs.
#include "platform/shared/ascii_text.h"

#include <gtest/gtest.h>

namespace {

TEST(AsciiText, OnlyAsciiLettersChangeCase) {
    EXPECT_EQ(shared::AsciiUpper("setup.ini [Group] z@`{"), "SETUP.INI [GROUP] Z@`{");
    EXPECT_EQ(shared::AsciiLower("SETUP.INI [group] Z@`{"), "setup.ini [group] z@`{");
    // Bytes of the upper half (a code page's letters, UTF-8) stay as they are.
    EXPECT_EQ(shared::AsciiUpper("\xE9t\xC3\xA9"), "\xE9T\xC3\xA9");
    EXPECT_TRUE(shared::SameAsciiText("Progman", "PROGMAN"));
    EXPECT_FALSE(shared::SameAsciiText("\xE9", "\xC9"));
    EXPECT_FALSE(shared::SameAsciiText("PROGMAN", "PROGMA"));
    EXPECT_TRUE(shared::StartsWithAsciiText("%prog%\\A", "%PROG%"));
    EXPECT_FALSE(shared::StartsWithAsciiText("%PRO", "%PROG%"));
    EXPECT_FALSE(shared::IsAsciiLetter('@'));
    EXPECT_FALSE(shared::IsAsciiLetter('['));
    EXPECT_TRUE(shared::IsAsciiLetter('z'));
}

TEST(AsciiText, TrimRemovesBlanksOrTheGivenCharactersAtBothEnds) {
    EXPECT_EQ(shared::Trim(" \t key = a b \t"), "key = a b");
    EXPECT_EQ(shared::Trim(" \t "), "");
    EXPECT_EQ(shared::Trim(""), "");
    EXPECT_EQ(shared::Trim("x\r\n"), "x\r\n") << "line ends are no blanks";
    EXPECT_EQ(shared::Trim(" x \r", " \r"), "x");
}

} // namespace
