// Case-insensitive name comparison and DOS wildcard matching over UTF-8 host names.
#include "platform/shared/name_match.h"

#include <vector>

namespace shared {
namespace {

// One character of a UTF-8 text: a code point, or a lone byte that is no valid UTF-8 (kept as
// 0x110000 + byte so that it never equals a code point).
std::vector<char32_t> Decode(std::string_view utf8) {
    std::vector<char32_t> out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        auto lead = static_cast<unsigned char>(utf8[i]);
        std::size_t extra = lead < 0x80             ? 0
                            : (lead & 0xE0) == 0xC0 ? 1
                            : (lead & 0xF0) == 0xE0 ? 2
                            : (lead & 0xF8) == 0xF0 ? 3
                                                    : 4;
        char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        bool valid = extra < 4;
        for (std::size_t k = 1; valid && k <= extra; ++k) {
            if (i + k >= utf8.size()) {
                valid = false;
                break;
            }
            auto cont = static_cast<unsigned char>(utf8[i + k]);
            if ((cont & 0xC0) != 0x80) valid = false;
            c = (c << 6) | (cont & 0x3F);
        }
        // Overlong forms and values beyond U+10FFFF are no UTF-8: they would make a second
        // spelling of a plain name (or collide with the marks of lone bytes).
        static constexpr char32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
        if (valid && (c < kLeast[extra] || c > 0x10FFFF)) valid = false;
        if (!valid) {
            out.push_back(0x110000 + lead);
            ++i;
            continue;
        }
        out.push_back(c);
        i += extra + 1;
    }
    return out;
}

char32_t Fold(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 0x20;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    if (c == 0xFF) return 0x178;
    return c;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c >= 0x110000) {
        out += static_cast<char>(c - 0x110000);
    } else if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

using Chars = std::vector<char32_t>;

// Splits at the last dot into base and extension.
void Split(const Chars& name, Chars& base, Chars& extension) {
    std::size_t dot = name.size();
    for (std::size_t i = name.size(); i > 0; --i) {
        if (name[i - 1] == U'.') {
            dot = i - 1;
            break;
        }
    }
    base.assign(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(dot));
    if (dot < name.size())
        extension.assign(name.begin() + static_cast<std::ptrdiff_t>(dot) + 1, name.end());
    else
        extension.clear();
}

// One part of a name against one part of a pattern, both folded.
bool MatchPart(const Chars& name, const Chars& pattern) {
    std::size_t j = 0;
    for (char32_t p : pattern) {
        if (p == U'*') return true;
        if (p == U'?') {
            if (j < name.size()) ++j; // at the end it matches the padding, as in a DOS name
            continue;
        }
        if (j >= name.size() || name[j] != p) return false;
        ++j;
    }
    return j == name.size();
}

Chars Folded(std::string_view utf8) {
    Chars chars = Decode(utf8);
    for (char32_t& c : chars)
        c = Fold(c);
    return chars;
}

} // namespace

std::string FoldCase(std::string_view utf8) {
    // A name of ASCII characters alone (most names) folds byte by byte: only its small letters
    // change.
    std::string out(utf8);
    bool ascii = true;
    for (char& c : out) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
    }
    if (ascii) return out;
    out.clear();
    for (char32_t c : Folded(utf8))
        AppendUtf8(out, c);
    return out;
}

bool SameName(std::string_view a, std::string_view b) {
    return Folded(a) == Folded(b);
}

bool HasWildcards(std::string_view text) {
    for (char c : text)
        if (c == '*' || c == '?') return true;
    return false;
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
    Chars nameBase, nameExtension, patternBase, patternExtension;
    Split(Folded(name), nameBase, nameExtension);
    Split(Folded(pattern), patternBase, patternExtension);
    return MatchPart(nameBase, patternBase) && MatchPart(nameExtension, patternExtension);
}

} // namespace shared
