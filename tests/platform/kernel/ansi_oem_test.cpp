// The conversions between the Windows (ANSI) and the DOS (OEM) character set, through the
// platform's own calls only: the same cases run over the hosted tables and, in the Windows
// builds, over the system's conversions.
#include <gtest/gtest.h>

#include <string>

#include "platform/charset.h"

namespace {

TEST(AnsiAndOem, LettersWithACounterpartConvertBothWays) {
    char text[] = "caf\xE9 \xC4rger \xFC \xC7\xE0";
    win::AnsiToOem(text, text);
    EXPECT_EQ(std::string(text), "caf\x82 \x8Erger \x81 \x80\x85");
    win::OemToAnsi(text, text);
    EXPECT_EQ(std::string(text), "caf\xE9 \xC4rger \xFC \xC7\xE0");
}

TEST(AnsiAndOem, CharactersWithoutACounterpartTakeTheLookAlikeWindowsGives) {
    // Never '?', a wildcard in a DOS name, where a look-alike exists.
    const struct {
        unsigned char ansi;
        unsigned char oem;
    } toOem[] = {{0x82, ','}, {0x93, '"'}, {0x96, '-'}, {0x99, 'T'}, {0xA9, 'c'}, {0xC0, 'A'}};
    for (const auto& c : toOem) {
        char text[2] = {static_cast<char>(c.ansi), '\0'};
        win::AnsiToOem(text, text);
        EXPECT_EQ(static_cast<unsigned char>(text[0]), c.oem) << "ANSI " << int{c.ansi};
    }
    const struct {
        unsigned char oem;
        unsigned char ansi;
    } toAnsi[] = {{0xB0, 0xA6}, {0xB3, 0xA6}, {0xC4, '-'}, {0xCD, '-'}, {0xDA, '+'}};
    for (const auto& c : toAnsi) {
        char text[2] = {static_cast<char>(c.oem), '\0'};
        win::OemToAnsi(text, text);
        EXPECT_EQ(static_cast<unsigned char>(text[0]), c.ansi) << "OEM " << int{c.oem};
    }
}

} // namespace
