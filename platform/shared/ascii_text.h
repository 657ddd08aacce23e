// ASCII text rules that Windows applies to names, keys and commands: letters a to z and A to Z
// change case, every other byte (digits, punctuation, the upper half of a code page) stays as
// it is, whatever the host's locale. Blanks are spaces and tabs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace shared {

constexpr bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string AsciiUpper(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        c = AsciiUpper(c);
    return result;
}

inline std::string AsciiLower(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        c = AsciiLower(c);
    return result;
}

// True when both texts are the same without regard to the case of ASCII letters.
constexpr bool SameAsciiText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
}

// True when text begins with prefix without regard to the case of ASCII letters.
constexpr bool StartsWithAsciiText(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameAsciiText(text.substr(0, prefix.size()), prefix);
}

constexpr bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The text without the characters of `characters` (by default the blanks) at either end.
constexpr std::string_view Trim(std::string_view text, std::string_view characters = " \t") {
    std::size_t first = text.find_first_not_of(characters);
    if (first == std::string_view::npos) return {};
    std::size_t last = text.find_last_not_of(characters);
    return text.substr(first, last - first + 1);
}

} // namespace shared
