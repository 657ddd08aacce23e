// The text arguments of the library's exports: a caller's text up to its zero byte and at most
// 255 characters (the rest of a longer one is not read); a null text is empty.
#pragma once

#include <cstddef>
#include <string>

namespace mopak2 {

constexpr std::size_t kMaxTextArgument = 255;

inline std::string ArgumentText(const char* text) {
    std::string argument;
    if (text == nullptr) return argument;
    std::size_t length = 0;
    while (length < kMaxTextArgument && text[length] != '\0')
        ++length;
    argument.assign(text, length);
    return argument;
}

} // namespace mopak2
