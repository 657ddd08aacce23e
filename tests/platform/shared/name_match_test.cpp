// DOS wildcard matching and case folding of host names.
#include <gtest/gtest.h>

#include "platform/shared/name_match.h"

namespace {

TEST(WildcardMatching, PatternsFollowTheEightDotThreeRules) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.BAT", "AUTOEXEC.BAT", true},
        {"*.BAT", "autoexec.bat", true},
        {"*.BAT", "AUTOEXEC.BAK", false},
        {"*.BAT", "BAT", false},
        {"*.BAT", "A.B.BAT", true},
        {"*.*", "README", true},
        {"*.*", "README.TXT", true},
        {"*.*", "ARCHIVE.TAR.GZ", true},
        {"*", "README", true},
        {"*", "README.TXT", false}, // no dot: the extension must be empty
        {"*.", "README", true},
        {"*.", "README.TXT", false},
        {"A?.*", "A.TXT", true}, // "?" also matches the end of the part
        {"A?.*", "AB.TXT", true},
        {"A?.*", "ABC.TXT", false},
        {"A?.*", "B.TXT", false},
        {"A?C", "AC", false}, // only at the end: "C" must still match
        {"A?C", "ABC", true},
        {"???", "AB", true},
        {"???", "ABCD", false},
        {"A*B.TXT", "AXYZ.TXT", true}, // characters after "*" count for nothing
        {"SETUP.IN?", "SETUP.INI", true},
        {"SETUP.IN?", "SETUP.IN", true},
        {"SETUP.IN?", "SETUP.INIT", false},
        {"SETUP.INI", "setup.ini", true},
        {"SETUP.INI", "SETUP.IN", false},
        {"LONGFILENAME*.TXT", "LongFileName-2024.txt", true},
        {"CAF\xC3\x89.*", "caf\xC3\xA9.txt", true}, // É and é
        {"?.TXT", "\xC3\xA9.TXT", true},            // one character, two bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.name);
        EXPECT_EQ(shared::MatchesPattern(c.name, c.pattern), c.matches);
    }
}

TEST(CaseFolding, LettersOfLatin1FoldAndOthersStay) {
    EXPECT_EQ(shared::FoldCase("setup.ini"), "SETUP.INI");
    EXPECT_EQ(shared::FoldCase("`az{@AZ[ 09~_"), "`AZ{@AZ[ 09~_");     // only a to z change
    EXPECT_EQ(shared::FoldCase("caf\xC3\xA9.txt"), "CAF\xC3\x89.TXT"); // é after ASCII letters
    EXPECT_EQ(shared::FoldCase("stra\xC3\x9F"
                               "e"),
              "STRA\xC3\x9F"
              "E");                                      // ß has no capital here
    EXPECT_EQ(shared::FoldCase("\xC3\xBF"), "\xC5\xB8"); // ÿ and Ÿ
    EXPECT_EQ(shared::FoldCase("\xC3\xB7"), "\xC3\xB7"); // ÷ is no letter
    EXPECT_EQ(shared::FoldCase("a\xFF"
                               "b"),
              "A\xFF"
              "B"); // no valid UTF-8
    EXPECT_TRUE(shared::SameName("Readme.Txt", "README.TXT"));
    EXPECT_FALSE(shared::SameName("README.TXT", "README.TX"));
}

} // namespace
