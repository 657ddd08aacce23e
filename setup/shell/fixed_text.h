// A text of fixed capacity, as the installer's global record holds its texts: a longer text is
// cut to the capacity, never written past it, and the characters are always zero-terminated so
// that they can be handed to the Windows services as they are.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace setup {

template <std::size_t Capacity> struct FixedText {
    static constexpr std::size_t capacity = Capacity;

    char chars[Capacity + 1] = {};
    std::size_t length = 0;

    // Replaces the text; what passes the capacity is cut.
    void assign(std::string_view text) {
        length = 0;
        append(text);
    }
    // Appends as much of the text as still fits.
    void append(std::string_view text) {
        std::size_t room = Capacity - length;
        std::size_t count = text.size() < room ? text.size() : room;
        // move, not copy: the text may be a view of these very characters
        std::char_traits<char>::move(chars + length, text.data(), count);
        length += count;
        chars[length] = '\0';
    }
    void clear() { assign({}); }

    const char* c_str() const { return chars; }
    std::string_view view() const { return {chars, length}; }
    std::string str() const { return std::string(chars, length); }
    std::size_t size() const { return length; }
    bool empty() const { return length == 0; }
    // The last character, or '\0' for the empty text.
    char back() const { return length == 0 ? '\0' : chars[length - 1]; }
};

} // namespace setup
