// The console's texts laid out in columns: a message box's text wrapped to a width, and the key
// hints of the bottom lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/hosted/frontends/console_text.h"

namespace {

using Lines = std::vector<std::string>;

// Checks two layout functions for text consoles against tables of widths and expected lines: one
// wraps a box's text, keeping its own line breaks, and the other fits key hints into the bottom
// lines.
TEST(ConsoleText, WrapsAMessageBoxTextAtBlanksAndCutsLongWords) {
    const struct {
        std::string text;
        // Width 0 gives the lines of width 1, so "ab" comes out as two lines. An empty text gives
        // no line at all, while an empty line between two others is kept.
        int width;
        Lines lines;
    } cases[] = {
        {"Install into D:\\APPS?", 60, {"Install into D:\\APPS?"}},
        {"one two three", 7, {"one two", "three"}},
        {"one two three", 6, {"one", "two", "three"}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"go abcdefghij", 4, {"go", "abcd", "efgh", "ij"}},
        {"a\n\nb", 10, {"a", "", "b"}},
        {"first line\nsecond", 60, {"first line", "second"}},
        {"x  y", 10, {"x  y"}},
        {" lead", 10, {"lead"}},
        {"", 10, {}},
        {"ab", 0, {"a", "b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hosted::WrapToColumns(c.text, c.width), c.lines)
            << '"' << c.text << "\" in " << c.width << " columns";
}

TEST(ConsoleText, JoinsKeyHintsInTheirLongOrShortFormsOrWrapsThem) {
    const std::vector<hosted::KeyHint> hints = {{"Tab: next field", "Tab: next"},
                                                {"Esc: cancel", "Esc: cancel"}};
    // The widths sit on both sides of each switch. The long forms need 15 + 2 + 11 = 28 columns
    // and the short ones 9 + 2 + 11 = 22, so 27 shortens and 21 puts each hint on its own line. At
    // 5 the hints stay whole, though wider than the screen.
    const struct {
        int width;
        Lines lines;
    } cases[] = {
        {80, {"Tab: next field  Esc: cancel"}}, {28, {"Tab: next field  Esc: cancel"}},
        {27, {"Tab: next  Esc: cancel"}},       {22, {"Tab: next  Esc: cancel"}},
        {21, {"Tab: next", "Esc: cancel"}},     {5, {"Tab: next", "Esc: cancel"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hosted::HintLines(hints, c.width), c.lines) << c.width << " columns";
}

} // namespace
