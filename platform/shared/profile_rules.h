// The rules of the profile functions that both implementations of the platform apply the same
// way: the integer read from a value (GetPrivateProfileInt) and the list of names (sections, or
// the keys of a section) cut to the caller's buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace shared {

// The integer of a profile value as Windows 3.1 reads it: leading blanks, an optional sign,
// then the leading decimal digits, up to the first other character ("102abc" gives 102). A
// value with no leading digit ("abc", "0x10" since only decimal digits count, "") gives 0. A
// minus sign gives the negative number's two's-complement pattern, which a caller testing the
// result as a signed 16-bit number sees as negative. Digits beyond the 32-bit range wrap
// around.
inline std::uint32_t ProfileInteger(std::string_view value) {
    std::size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
    std::uint32_t number = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
        number = number * 10u + static_cast<std::uint32_t>(value[i] - '0');
    return negative ? 0u - number : number;
}

// Copies a list of names, each followed by a zero (list holds them so), and one more zero
// after the last. When they do not fit, the list is cut to the buffer's size - 2 (the last name
// that fits in part is cut) and still ends in two zeros; the count is then size - 2. A buffer
// of one character gets an empty text. The count excludes the final zero.
inline int CopyNameList(std::string_view list, std::span<char> buffer) {
    if (buffer.empty()) return 0;
    const std::size_t room = buffer.size();
    if (list.size() + 1 <= room) {
        if (!list.empty()) std::memcpy(buffer.data(), list.data(), list.size());
        buffer[list.size()] = '\0';
        if (list.empty() && room >= 2) buffer[1] = '\0';
        return static_cast<int>(list.size());
    }
    if (room < 2) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer.data(), list.data(), room - 2);
    buffer[room - 2] = '\0';
    buffer[room - 1] = '\0';
    return static_cast<int>(room - 2);
}

} // namespace shared
