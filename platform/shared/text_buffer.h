// The text buffers that callers hand to Windows services as a pointer and a size: as one
// std::span, and the copy that cuts a text to fit.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <string_view>

namespace shared {

// The caller's buffer of size characters (the terminating zero included); empty for a null
// buffer or a size of 0 or less.
template <typename Size> std::span<char> TextBuffer(char* buffer, Size size) {
    if (buffer == nullptr || size <= 0) return {};
    return {buffer, static_cast<std::size_t>(size)};
}

// Copies text into the buffer cut to its size - 1, with a terminating zero; the count of
// characters copied (0, and nothing written, for an empty buffer).
inline std::size_t CopyCut(std::string_view text, std::span<char> buffer) {
    if (buffer.empty()) return 0;
    std::size_t count = std::min(text.size(), buffer.size() - 1);
    std::copy_n(text.data(), count, buffer.data());
    buffer[count] = '\0';
    return count;
}

} // namespace shared
