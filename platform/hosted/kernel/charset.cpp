// AnsiToOem and OemToAnsi, and the UTF-8 conversions that the hosted file system uses for
// host file names.
#include "platform/hosted/kernel/charset.h"

#include "platform/charset.h"
#include "platform/hosted/kernel/charset_tables.h"

namespace hosted {
namespace {

const char32_t* TableOf(Charset charset) {
    return charset == Charset::Ansi ? kAnsiToUnicode : kOemToUnicode;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The byte that a table gives for each character, found as the first byte of the table that
// stands for it; -1 for none. Worked out once per table for the ASCII characters, which
// make up most names; the others are searched for.
int ByteOf(const char32_t* table, char32_t c) {
    for (int b = 0; b < 256; ++b)
        if (table[b] == c) return b;
    return -1;
}

struct AsciiBytes {
    int bytes[0x80];
    // One pass over the table from its end, so that the first byte for a character is the one
    // that stays (as ByteOf finds it).
    explicit AsciiBytes(const char32_t* table) {
        for (int& b : bytes)
            b = -1;
        for (int b = 255; b >= 0; --b)
            if (table[b] < 0x80) bytes[table[b]] = b;
    }
};

int ByteFor(Charset charset, char32_t c) {
    if (c >= 0x80) return ByteOf(TableOf(charset), c);
    static const AsciiBytes ansi(TableOf(Charset::Ansi));
    static const AsciiBytes oem(TableOf(Charset::Oem));
    return (charset == Charset::Ansi ? ansi : oem).bytes[c];
}

} // namespace

std::string ToUtf8(std::string_view text, Charset charset) {
    const char32_t* table = TableOf(charset);
    // Characters that stay single bytes (the ASCII ones of a name) are stored in place; the
    // first that does not turns to appending.
    std::string out(text.size(), '\0');
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const char32_t c = table[static_cast<unsigned char>(text[i])];
        if (c >= 0x80) break;
        out[i] = static_cast<char>(c);
    }
    if (i == text.size()) return out;
    out.resize(i);
    for (; i < text.size(); ++i)
        AppendUtf8(out, table[static_cast<unsigned char>(text[i])]);
    return out;
}

std::optional<std::string> FromUtf8(std::string_view utf8, Charset charset) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        auto lead = static_cast<unsigned char>(utf8[i]);
        char32_t c = 0;
        std::size_t extra = 0;
        if (lead < 0x80) {
            c = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            c = lead & 0x1F;
            extra = 1;
        } else if ((lead & 0xF0) == 0xE0) {
            c = lead & 0x0F;
            extra = 2;
        } else {
            return std::nullopt; // beyond the Basic Multilingual Plane: no 8-bit counterpart
        }
        if (i + extra >= utf8.size() && extra > 0) return std::nullopt;
        for (std::size_t k = 1; k <= extra; ++k) {
            auto cont = static_cast<unsigned char>(utf8[i + k]);
            if ((cont & 0xC0) != 0x80) return std::nullopt;
            c = (c << 6) | (cont & 0x3F);
        }
        // An overlong form is malformed: it would give a second spelling of a plain character.
        if ((extra == 1 && c < 0x80) || (extra == 2 && c < 0x800)) return std::nullopt;
        i += extra + 1;
        const int found = ByteFor(charset, c);
        if (found < 0) return std::nullopt;
        out += static_cast<char>(found);
    }
    return out;
}

} // namespace hosted

namespace win {

void AnsiToOem(const char* source, char* target) {
    for (;; ++source, ++target) {
        auto c = static_cast<unsigned char>(*source);
        *target = static_cast<char>(hosted::kAnsiToOem[c]);
        if (c == 0) break;
    }
}

void OemToAnsi(const char* source, char* target) {
    for (;; ++source, ++target) {
        auto c = static_cast<unsigned char>(*source);
        *target = static_cast<char>(hosted::kOemToAnsi[c]);
        if (c == 0) break;
    }
}

} // namespace win
