// The program icon that mkicon draws from its text picture: one 32 by 32 image with 16
// colours, whose pixels and transparency mask give back the picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Returns the file's bytes unchanged: binary mode stops any newline translation, which would shift
// every offset in the icon. A file that cannot be opened gives an empty string, so the row count
// or size assertion fails before anything is indexed.
std::string ReadBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The cast to unsigned char matters where char is signed: byte 0xFF must read as 255, not as a
// huge value from sign extension. U16 and U32 build on this, low byte first.
unsigned U8(const std::string& b, std::size_t at) { return static_cast<unsigned char>(b[at]); }
unsigned U16(const std::string& b, std::size_t at) { return U8(b, at) | U8(b, at + 1) << 8; }
std::uint32_t U32(const std::string& b, std::size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }

struct Picture {
    std::map<char, long> colours; // -1: transparent
    std::vector<std::string> rows;
};

// Parses in one pass with a switch: "colour" lines count only before the "pixels" line, and after
// it each non-empty line is a row taken as it stands.
Picture ReadPicture() {
    Picture picture;
    std::istringstream lines(ReadBytes(ICON_PICTURE));
    std::string line;
    bool pixels = false;
    while (std::getline(lines, line)) {
        if (pixels) {
            if (!line.empty()) picture.rows.push_back(line);
            continue;
        }
        std::istringstream words(line);
        std::string word, key, value;
        words >> word;
        if (word == "pixels") pixels = true;
        // Colours are hexadecimal RRGGBB, so FF0000 is stored as 0xFF0000; "none" becomes -1,
        // which no colour can equal.
        if (word == "colour" && words >> key >> value)
            picture.colours[key[0]] = value == "none" ? -1 : std::stol(value, nullptr, 16);
    }
    return picture;
}

TEST(ProgramIcon, HoldsThePictureWithItsTransparency) {
    const std::string icon = ReadBytes(PROGRAM_ICON);
    const Picture picture = ReadPicture();
    ASSERT_EQ(picture.rows.size(), 32u);
    // Directory header, one directory entry, bitmap header, 16 palette entries of 4 bytes, 32
    // colour rows of 16 bytes and 32 mask rows of 4 bytes: 766 in all. Asserted first so that the
    // offsets below stay inside the data.
    ASSERT_EQ(icon.size(), 6u + 16 + 40 + 64 + 32 * 16 + 32 * 4);
    EXPECT_EQ(U16(icon, 0), 0u);
    EXPECT_EQ(U16(icon, 2), 1u) << "an icon";
    EXPECT_EQ(U16(icon, 4), 1u) << "one image";
    EXPECT_EQ(U8(icon, 6), 32u);
    EXPECT_EQ(U8(icon, 7), 32u);
    EXPECT_EQ(U32(icon, 18), 22u) << "the image follows the directory";
    const std::size_t header = 22;
    EXPECT_EQ(U32(icon, header + 4), 32u);
    EXPECT_EQ(U32(icon, header + 8), 64u) << "the height counts the colours and the mask";
    EXPECT_EQ(U16(icon, header + 14), 4u) << "4 bits a pixel";

    const std::size_t palette = header + 40;
    const std::size_t colourRows = palette + 64;
    const std::size_t maskRows = colourRows + 32 * 16;
    for (int y = 0; y < 32; ++y) {
        const int stored = 31 - y; // bottom row first
        for (int x = 0; x < 32; ++x) {
            const long want = picture.colours.at(picture.rows[y][x]);
            // One mask bit a pixel, leftmost in the highest bit: x = 10 is byte 1 of the row,
            // shifted right by 5.
            const bool transparent =
                (U8(icon, maskRows + stored * 4 + x / 8) >> (7 - x % 8) & 1) != 0;
            ASSERT_EQ(transparent, want < 0) << "pixel " << x << "," << y;
            if (transparent) continue;
            // Two pixels share a byte, the left one in the high half: x = 5 is the low half of
            // byte 2.
            const unsigned pair = U8(icon, colourRows + stored * 16 + x / 2);
            const unsigned index = x % 2 == 0 ? pair >> 4 : pair & 0x0F;
            const std::size_t entry = palette + index * 4;
            // Palette entries hold blue, green, red in that order, so they are put back together
            // as RRGGBB to compare with the picture.
            const long rgb = static_cast<long>(U8(icon, entry + 2) << 16 | U8(icon, entry + 1) << 8 |
                                               U8(icon, entry));
            ASSERT_EQ(rgb, want) << "pixel " << x << "," << y;
        }
    }
}

} // namespace
