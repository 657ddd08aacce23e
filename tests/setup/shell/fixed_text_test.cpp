/*
 * Checks that FixedText, a text with a capacity fixed at compile time, cuts what doesn't fit,
 * stays within its own storage and accepts its own contents as a source.
 */
#include "setup/shell/fixed_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using setup::FixedText;

TEST(FixedText, LongerTextIsCutAtTheCapacity) {
    struct Case {
        std::string first;
        std::string appended;
        std::string expected;
    };
    // ABC leaves room for two characters, so appending DEFG adds only DE; a full text takes
    // nothing more.
    const Case cases[] = {
        {"", "", ""},           {"ABCDE", "", "ABCDE"},   {"ABCDEFGH", "", "ABCDE"},
        {"ABC", "DE", "ABCDE"}, {"ABC", "DEFG", "ABCDE"}, {"ABCDE", "F", "ABCDE"},
    };
    for (const Case& c : cases) {
        FixedText<5> text;
        text.assign(c.first);
        text.append(c.appended);
        EXPECT_EQ(text.str(), c.expected) << c.first << " + " << c.appended;
        EXPECT_EQ(text.size(), c.expected.size());
        EXPECT_EQ(text.c_str()[text.size()], '\0');
    }
}

TEST(FixedText, NothingIsWrittenPastTheCapacity) {
    // The guard bytes follow the text in memory, so an overrun by the 100-character sources would
    // change them.
    struct Guarded {
        FixedText<3> text;
        char guard[8] = {'G', 'G', 'G', 'G', 'G', 'G', 'G', 'G'};
    } guarded;
    guarded.text.assign(std::string(100, 'x'));
    guarded.text.append(std::string(100, 'y'));
    EXPECT_EQ(guarded.text.str(), "xxx");
    for (char c : guarded.guard)
        EXPECT_EQ(c, 'G');
}

TEST(FixedText, TakesItsOwnTextAndPartsOfIt) {
    FixedText<10> text;
    text.assign("C:\\KIVO\\");
    text.assign(text.view());
    EXPECT_EQ(text.str(), "C:\\KIVO\\");
    // Source and destination overlap here, so the copy must cope with shifting the text down by
    // three.
    text.assign(text.view().substr(3));
    EXPECT_EQ(text.str(), "KIVO\\");
    // Five characters doubled fill the capacity of ten exactly.
    text.append(text.view());
    EXPECT_EQ(text.str(), "KIVO\\KIVO\\");
    EXPECT_EQ(text.back(), '\\');
    text.clear();
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(text.back(), '\0');
}

} // namespace
