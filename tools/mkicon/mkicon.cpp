// mkicon: writes a 16-colour icon file (.ico) from a text picture.
//
// The picture names its size ("size W H", at most 64 by 64, W a multiple of 8), up to 16
// colours ("colour C RRGGBB", or "colour C none" for a transparent pixel) and, after the line
// "pixels", H rows of W characters, the top row first. Lines starting with '#' are comments.
// The icon holds one image: a 4-bit bitmap with its palette and the transparency mask, the
// form every version of Windows reads.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ReadPicture fills this and EncodeIcon reads it. Once ReadPicture has returned true, rows holds
// exactly height strings of width characters, and each of those characters is a key of
// colourIndex; EncodeIcon relies on that when it looks pixels up with at(), which throws for a
// missing key.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> palette; // 0x00RRGGBB
    std::map<char, int> colourIndex;    // pixel character to palette index; -1 transparent
    std::vector<std::string> rows;
};

// Returns false in every case, so that a caller can report and give up in one return statement. A
// line of 0 stands for the file as a whole and leaves the line number out of the message.
bool Fail(const std::string& file, int line, const std::string& cause) {
    std::cerr << "mkicon: " << file;
    if (line > 0) std::cerr << ":" << line;
    std::cerr << ": " << cause << "\n";
    return false;
}

bool ReadPicture(const std::string& file, Picture& picture) {
    std::ifstream in(file);
    if (!in) return Fail(file, 0, "cannot be opened");
    std::string line;
    int number = 0;
    bool inPixels = false;
    while (std::getline(in, line)) {
        ++number;
        // A file with CR LF line ends keeps the CR after getline; left in place, it would make
        // each pixel row one character too long.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (inPixels) {
            // Once all rows are in, empty lines are still let through, so blank lines at the end
            // of the file do no harm.
            if (static_cast<int>(picture.rows.size()) == picture.height) {
                if (!line.empty()) return Fail(file, number, "more rows than the size gives");
                continue;
            }
            if (static_cast<int>(line.size()) != picture.width)
                return Fail(file, number,
                            "a row must hold exactly " + std::to_string(picture.width) + " pixels");
            for (char c : line)
                if (!picture.colourIndex.count(c))
                    return Fail(file, number, std::string("unknown pixel character '") + c + "'");
            picture.rows.push_back(line);
            continue;
        }
        // This test must stay below the pixel branch: inside the rows '#' is an ordinary character
        // and may stand for a colour.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "size") {
            if (!(words >> picture.width >> picture.height) || picture.width <= 0 ||
                picture.height <= 0 || picture.width > 64 || picture.height > 64 ||
                picture.width % 8 != 0)
                return Fail(file, number, "size must be W H, at most 64 by 64, W a multiple of 8");
        } else if (word == "colour") {
            std::string key, value;
            if (!(words >> key >> value) || key.size() != 1)
                return Fail(file, number, "colour needs one character and RRGGBB or none");
            if (picture.colourIndex.count(key[0]))
                return Fail(file, number, "colour '" + key + "' is named twice");
            if (value == "none") {
                // A transparent character takes no palette slot, so it does not count towards the
                // 16 colours.
                picture.colourIndex[key[0]] = -1;
                continue;
            }
            // Checking the digits first keeps std::stoul from throwing and shuts out forms it
            // would accept by itself, such as a sign or a 0x prefix.
            if (value.size() != 6 ||
                value.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                return Fail(file, number, "colour value must be six hexadecimal digits");
            if (picture.palette.size() == 16) return Fail(file, number, "more than 16 colours");
            // The size before push_back is the index the new colour is about to get: 0 for the
            // first, 15 for the last one allowed.
            picture.colourIndex[key[0]] = static_cast<int>(picture.palette.size());
            picture.palette.push_back(static_cast<std::uint32_t>(std::stoul(value, nullptr, 16)));
        } else if (word == "pixels") {
            // A size line with a width below 1 is refused above, so a width of 0 here means that
            // no size line has come yet.
            if (picture.width == 0) return Fail(file, number, "size must come before pixels");
            inPixels = true;
        } else {
            return Fail(file, number, "unknown line '" + word + "'");
        }
    }
    if (!inPixels || static_cast<int>(picture.rows.size()) != picture.height)
        return Fail(file, 0, "the picture needs " + std::to_string(picture.height) + " rows");
    return true;
}

// Shifts put the low byte first whatever the byte order of the host: 0x1234 is written as 34 12.
void Put16(std::vector<std::uint8_t>& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// Builds the whole file in memory, in this order: directory, its one entry, bitmap header,
// palette, colour bitmap, mask. The picture must have passed ReadPicture.
std::vector<std::uint8_t> EncodeIcon(const Picture& picture) {
    const int w = picture.width;
    const int h = picture.height;
    // Bitmap rows fill whole 4-byte units. With w = 40 a colour row takes ((160 + 31) / 32) * 4 =
    // 20 bytes, and a mask row ((40 + 31) / 32) * 4 = 8 bytes, of which 5 carry pixels.
    const int xorStride = ((w * 4 + 31) / 32) * 4;
    const int andStride = ((w + 31) / 32) * 4;
    // Header, palette and both bitmaps; for 32 by 32 that is 40 + 64 + (16 + 4) * 32 = 744 bytes.
    const std::uint32_t imageSize =
        40 + 16 * 4 + static_cast<std::uint32_t>((xorStride + andStride) * h);

    std::vector<std::uint8_t> out;
    // Icon directory with one entry.
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, 1);
    out.push_back(static_cast<std::uint8_t>(w == 256 ? 0 : w));
    out.push_back(static_cast<std::uint8_t>(h == 256 ? 0 : h));
    out.push_back(16); // colours
    out.push_back(0);
    Put16(out, 1); // planes
    Put16(out, 4); // bits per pixel
    Put32(out, imageSize);
    // The image starts right behind the 6-byte directory and its single 16-byte entry, at offset
    // 22.
    Put32(out, 6 + 16);
    // Bitmap header: the height counts the colour bitmap and the mask.
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(w));
    Put32(out, static_cast<std::uint32_t>(h * 2));
    Put16(out, 1);
    Put16(out, 4);
    Put32(out, 0);
    Put32(out, static_cast<std::uint32_t>((xorStride + andStride) * h));
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 16);
    Put32(out, 0);
    // All 16 entries are written, the unused ones as black, because imageSize and the header both
    // count 16. The bytes of an entry go blue, green, red, zero.
    for (int i = 0; i < 16; ++i) {
        std::uint32_t rgb = i < static_cast<int>(picture.palette.size()) ? picture.palette[i] : 0;
        out.push_back(static_cast<std::uint8_t>(rgb & 0xFF));
        out.push_back(static_cast<std::uint8_t>((rgb >> 8) & 0xFF));
        out.push_back(static_cast<std::uint8_t>((rgb >> 16) & 0xFF));
        out.push_back(0);
    }
    // Colour bitmap, bottom row first; a transparent pixel is black under a set mask bit.
    for (int y = h - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(xorStride), 0);
        for (int x = 0; x < w; ++x) {
            int index = picture.colourIndex.at(picture.rows[y][x]);
            if (index < 0) index = 0;
            // Two pixels share a byte, the left one in the high half: indices 5 and 10 side by
            // side give 0x5A.
            row[x / 2] |= static_cast<std::uint8_t>(x % 2 == 0 ? index << 4 : index);
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    // The mask follows in the same bottom-up order, with the leftmost pixel in the top bit: x = 10
    // sets 0x20 in byte 1.
    for (int y = h - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(andStride), 0);
        for (int x = 0; x < w; ++x)
            if (picture.colourIndex.at(picture.rows[y][x]) < 0)
                row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::cout << "usage: mkicon PICTURE.txt ICON.ico\n"
                     "Writes a 16-colour icon from a text picture (size, colours, pixel rows).\n";
        return 0;
    }
    if (argc != 3) {
        std::cerr << "usage: mkicon PICTURE.txt ICON.ico\n";
        return 2;
    }
    Picture picture;
    if (!ReadPicture(argv[1], picture)) return 1;
    std::vector<std::uint8_t> icon = EncodeIcon(picture);
    // Opened only now, so a picture with a mistake in it leaves an existing icon as it was.
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(icon.data()),
              static_cast<std::streamsize>(icon.size()));
    // Closing flushes the buffer, so it has to come before the test: an error in that last write
    // shows only then. A failed open or write is caught by the same test.
    out.close();
    if (!out) {
        std::cerr << "mkicon: " << argv[2] << ": cannot be written\n";
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
