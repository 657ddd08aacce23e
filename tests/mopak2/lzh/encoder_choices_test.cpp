// Which tokens the encoder chooses: matches into the initial spaces, runs of one byte, the
// nearest of equally long matches, and the reach of the window.
#include <gtest/gtest.h>

#include <random>

#include "lzh_test_support.h"

namespace lzh_test {
namespace {

std::vector<Token> Repeated(std::initializer_list<Token> first, int times, Token middle,
                            Token last) {
    std::vector<Token> tokens(first);
    for (int i = 0; i < times; ++i)
        tokens.push_back(middle);
    tokens.push_back(last);
    return tokens;
}

class EncoderChoices : public TempDirTest {};

TEST_F(EncoderChoices, RunsOfOneByteValue) {
    struct Case {
        const char* name;
        Bytes data;
        std::vector<Token> tokens;
    };
    const Case cases[] = {
        {"10_spaces", Bytes(10, 0x20), {Match(10, 0)}},
        {"60_spaces", Bytes(60, 0x20), {Match(60, 59)}},
        {"100_spaces", Bytes(100, 0x20), {Match(60, 59), Match(40, 19)}},
        {"4096_x", Bytes(4096, 0x78), Repeated({Literal(0x78)}, 68, Match(60, 0), Match(15, 0))},
        {"4096_spaces", Bytes(4096, 0x20),
         Repeated({Match(60, 59)}, 67, Match(60, 0), Match(16, 0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes packed = Pack(c.data);
        std::vector<Token> tokens = TokensOf(packed);
        EXPECT_EQ(tokens, c.tokens) << Describe(tokens);
        EXPECT_EQ(Expand(packed), c.data);
    }
}

// Bytes of 0x40-0x7F: they never match the marker bytes or the initial spaces.
Bytes Filler(std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(0x40 + random() % 0x40);
    return bytes;
}

// The tokens with the position in the data at which each begins.
std::vector<std::pair<std::size_t, Token>> Placed(const std::vector<Token>& tokens) {
    std::vector<std::pair<std::size_t, Token>> placed;
    std::size_t position = 0;
    for (const Token& t : tokens) {
        placed.emplace_back(position, t);
        position += t.length == 0 ? 1 : static_cast<std::size_t>(t.length);
    }
    return placed;
}

TEST_F(EncoderChoices, TheNearerOfTwoEquallyLongMatchesIsCoded) {
    Bytes data = {'Q', 'R', 'S', 0x01};
    Bytes filler = Filler(100, 1);
    data.insert(data.end(), filler.begin(), filler.end());
    std::size_t second = data.size();
    data.insert(data.end(), {'Q', 'R', 'S', 0x02});
    filler = Filler(100, 2);
    data.insert(data.end(), filler.begin(), filler.end());
    std::size_t third = data.size();
    data.insert(data.end(), {'Q', 'R', 'S', 0x03});

    Bytes packed = Pack(data);
    bool found = false;
    for (const auto& [position, token] : Placed(TokensOf(packed))) {
        if (position == third) {
            EXPECT_EQ(token, Match(3, static_cast<int>(third - second - 1)));
            found = true;
        }
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(Expand(packed), data);
}

TEST_F(EncoderChoices, RepetitionIsFoundAt4036BytesButNotAt4037) {
    Bytes marker(60);
    for (int i = 0; i < 60; ++i)
        marker[i] = static_cast<std::uint8_t>(0xC0 + i);
    for (std::size_t distance : {4036u, 4037u}) {
        SCOPED_TRACE(distance);
        Bytes data = marker;
        Bytes filler = Filler(distance - marker.size(), static_cast<std::uint32_t>(distance));
        data.insert(data.end(), filler.begin(), filler.end());
        data.insert(data.end(), marker.begin(), marker.end());

        Bytes packed = Pack(data);
        std::vector<Token> atMarker;
        for (const auto& [position, token] : Placed(TokensOf(packed)))
            if (position >= distance) atMarker.push_back(token);
        if (distance == 4036) {
            EXPECT_EQ(atMarker, (std::vector<Token>{Match(60, 4035)})) << Describe(atMarker);
        } else {
            std::vector<Token> literals;
            for (std::uint8_t b : marker)
                literals.push_back(Literal(b));
            EXPECT_EQ(atMarker, literals) << Describe(atMarker);
        }
        EXPECT_EQ(Expand(packed), data);
    }
}

TEST_F(EncoderChoices, PackedBytesDoNotDependOnEarlierRuns) {
    // The last XYZ is compared over 60 bytes, reaching past the end of the data into window
    // positions this run never wrote. Cleared to 0 they sort it below XYZ1, so the search meets
    // only XYZ1; left as an earlier run of 0xFF bytes wrote them, they would sort it above and
    // the search would also meet the nearer XYZ2 and take it.
    const std::string text = "XYZ1abcdXYZ2efghXYZ";
    Bytes data(text.begin(), text.end());
    Bytes first = Pack(data);
    EXPECT_EQ(TokensOf(first).back(), Match(3, 15));
    Pack(Bytes(60, 0xFF));
    EXPECT_EQ(Pack(data), first);
    Pack(RandomBytes(9000, 4));
    EXPECT_EQ(Pack(data), first);
}

} // namespace
} // namespace lzh_test
