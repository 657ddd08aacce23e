// The 8-bit character sets against each other and against the host's UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "platform/charset.h"
#include "platform/hosted/kernel/charset.h"
#include "platform/shared/name_match.h"

namespace {

using hosted::Charset;

TEST(CharacterSets, EveryByteGoesToUtf8AndBack) {
    for (Charset charset : {Charset::Ansi, Charset::Oem}) {
        for (int b = 1; b < 256; ++b) {
            std::string byte(1, static_cast<char>(b));
            SCOPED_TRACE(b);
            EXPECT_EQ(hosted::FromUtf8(hosted::ToUtf8(byte, charset), charset), byte);
        }
    }
}

TEST(CharacterSets, AnsiAndOemConvertInPlaceAtTheSameLength) {
    char text[] = "caf\xE9 \xC4rger \xFC"; // café Ärger ü
    win::AnsiToOem(text, text);
    EXPECT_EQ(std::string(text), "caf\x82 \x8Erger \x81");
    win::OemToAnsi(text, text);
    EXPECT_EQ(std::string(text), "caf\xE9 \xC4rger \xFC");
}

TEST(CharacterSets, MalformedUtf8HasNoSpelling) {
    struct Case {
        const char* utf8;
        std::optional<std::string> oem;
    } cases[] = {
        {"A\xE2\x94\x80", std::string("A\xC4")}, // U+2500 as the very last character
        {"\xC3\xA9", std::string("\x82")},
        {"A\xE2\x94", std::nullopt}, // cut short
        {"A\xC3", std::nullopt},
        {"\xC1\x81", std::nullopt},     // "A" in two bytes
        {"\xC0\x80", std::nullopt},     // the zero byte in two bytes
        {"\xE0\x81\x81", std::nullopt}, // "A" in three bytes
        {"\xE0\x83\xA9", std::nullopt}, // é in three bytes
        {"\x80", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(hosted::FromUtf8(c.utf8, Charset::Oem), c.oem);
    }
}

TEST(CharacterSets, OverlongAndOutOfRangeUtf8NamesAnswerToNoOtherName) {
    EXPECT_FALSE(shared::SameName("\xC1\x81", "A"));
    EXPECT_FALSE(shared::SameName("\xE0\x81\x81", "a"));
    EXPECT_FALSE(shared::MatchesPattern("\xC1\x81", "A"));
    // Bytes that are no UTF-8 stay as they are.
    for (const char* name : {"\xC1\x81", "\xE0\x81\x81", "\xF4\x90\x80\x80", "\xF0\x82\x82\xAC"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(shared::FoldCase(name), name);
    }
}

} // namespace
