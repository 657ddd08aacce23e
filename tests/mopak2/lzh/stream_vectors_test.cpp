// Exact packed streams of small inputs, both directions, and hand-made streams that exercise the
// decoder's window: matches into the initial spaces, overlapping copies, the oldest byte of the
// ring and the wrap from position 4095 to 0.
#include <gtest/gtest.h>

#include "lzh_test_support.h"
#include "mopak2.h"

namespace lzh_test {
namespace {

// Checks the packed format in both directions, first with fixed byte vectors and then with token
// lists. For a token list, a plain model works out the expected bytes, the list is written as a
// stream, and the expander and the token reader must both agree with it. Further streams show that
// the length in the header alone decides how much comes out, whatever follows the codes.
struct Vector {
    const char* name;
    Bytes data;
    Bytes packed;
};

// The first four bytes are the length, low byte first. In the initial tree 0x41 has the 9-bit code
// 111001101, which fills up with zeros to E6 80. Three spaces are one match: 8 bits for length 3
// (8C), then 3 + 6 zero bits for offset 0, 17 bits in three bytes.
std::vector<Vector> Vectors() {
    return {
        {"letter_A", {0x41}, {0x01, 0x00, 0x00, 0x00, 0xE6, 0x80}},
        {"abc", {0x61, 0x62, 0x63}, {0x03, 0x00, 0x00, 0x00, 0xF6, 0xFB, 0xBD, 0xE0}},
        {"three_spaces", {0x20, 0x20, 0x20}, {0x03, 0x00, 0x00, 0x00, 0x8C, 0x00, 0x00}},
        {"ten_a", Bytes(10, 0x61), {0x0A, 0x00, 0x00, 0x00, 0xF6, 0xC9, 0x00, 0x00}},
    };
}

class StreamVectors : public TempDirTest {};

TEST_F(StreamVectors, PackGivesTheExactStream) {
    for (const Vector& v : Vectors()) {
        SCOPED_TRACE(v.name);
        EXPECT_EQ(Pack(v.data), v.packed);
    }
}

TEST_F(StreamVectors, ExpandGivesTheBytesBack) {
    for (const Vector& v : Vectors()) {
        SCOPED_TRACE(v.name);
        EXPECT_EQ(Expand(v.packed), v.data);
    }
}

// The header is signed: FF FF FF FF is -1 and 00 00 00 80 the lowest 32-bit value. The codes after
// the -1 must stay unread.
TEST_F(StreamVectors, ZeroOrNegativeHeaderGivesAnEmptyOutput) {
    const Bytes streams[] = {
        {0x00, 0x00, 0x00, 0x00},
        {0xFF, 0xFF, 0xFF, 0xFF, 0xE6, 0x80},
        {0x00, 0x00, 0x00, 0x80},
    };
    for (const Bytes& stream : streams) {
        std::int32_t status = 0;
        EXPECT_TRUE(Expand(stream, &status).empty());
        EXPECT_EQ(status, LZH_OK);
    }
}

TEST_F(StreamVectors, ExtraBytesAfterTheStreamChangeNothing) {
    for (const Vector& v : Vectors()) {
        SCOPED_TRACE(v.name);
        Bytes longer = v.packed;
        for (int i = 0; i < 20; ++i)
            longer.push_back(static_cast<std::uint8_t>(0xA5 ^ i));
        EXPECT_EQ(Expand(longer), v.data);
    }
}

// The bytes a well-formed token list stands for: 4036 spaces precede the data, and a match
// copies byte by byte from offset + 1 places back.
Bytes ExpandTokensDirectly(const std::vector<Token>& tokens) {
    // The spaces let a match reach back before the first data byte; offset + 1 must not exceed the
    // current size.
    Bytes all(4036, 0x20);
    for (const Token& t : tokens) {
        if (t.length == 0) {
            all.push_back(static_cast<std::uint8_t>(t.value));
        } else {
            // The size grows with each byte, so the source moves along and may run into bytes just
            // copied: a, b and Match(60, 1) give abab and so on, 62 bytes.
            for (int k = 0; k < t.length; ++k)
                all.push_back(all[all.size() - t.value - 1]);
        }
    }
    return Bytes(all.begin() + 4036, all.end());
}

std::vector<Token> Literals(int count, int multiplier) {
    std::vector<Token> tokens;
    // Adding i / 256 shifts the pattern after each 256 bytes, so literal 256 is 1 where literal 0
    // is 0, and a copy from 256 places off shows.
    for (int i = 0; i < count; ++i)
        tokens.push_back(Literal((i * multiplier + i / 256) & 0xFF));
    return tokens;
}

std::vector<Token> Then(std::vector<Token> tokens, std::initializer_list<Token> more) {
    tokens.insert(tokens.end(), more);
    return tokens;
}

TEST_F(StreamVectors, DecoderFollowsTheWindowRules) {
    struct Case {
        const char* name;
        std::vector<Token> tokens;
    };
    // With the spaces at positions 0 to 4035, 100 literals end at position 39 of the ring, so
    // Match(5, 41) reads 4094, 4095, 0, 1 and 2. After 4096 literals, offset 4095 reaches exactly
    // the first of them.
    const Case cases[] = {
        {"offset_0_length_60_repeats_the_last_byte", {Literal('x'), Match(60, 0)}},
        {"offset_1_length_60_repeats_two_bytes", {Literal('a'), Literal('b'), Match(60, 1)}},
        {"first_token_a_match_into_the_spaces", {Match(3, 0), Literal('q'), Match(60, 59)}},
        {"match_ends_in_the_data", {Match(10, 3), Literal('!'), Match(8, 5)}},
        {"copy_wraps_from_4095_to_0", Then(Literals(100, 7), {Match(5, 41), Match(60, 99)})},
        {"offset_4095_copies_the_oldest_byte", Then(Literals(4096, 13), {Match(10, 4095)})},
        {"long_run_of_tokens",
         Then(Literals(5000, 31), {Match(60, 4000), Match(3, 17), Literal(0)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes expected = ExpandTokensDirectly(c.tokens);
        Bytes stream = StreamOf(static_cast<std::int32_t>(expected.size()), c.tokens);
        EXPECT_EQ(Expand(stream), expected);
        // Reading the tokens back shows that the stream holds the intended matches and not just
        // codes that expand to the same bytes.
        EXPECT_EQ(TokensOf(stream), c.tokens);
    }
}

TEST_F(StreamVectors, StreamBeginningWithAMatchTakesTheInitialSpaces) {
    EXPECT_EQ(Expand({0x03, 0x00, 0x00, 0x00, 0x8C, 0x00, 0x00}), Bytes(3, 0x20));
    EXPECT_EQ(TokensOf({0x03, 0x00, 0x00, 0x00, 0x8C, 0x00, 0x00}),
              (std::vector<Token>{Match(3, 0)}));
}

} // namespace
} // namespace lzh_test
