// Conversions of the hosted platform between the 8-bit Windows texts and the host's UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hosted {

enum class Charset { Ansi, Oem };

// An 8-bit text of the given character set as UTF-8.
std::string ToUtf8(std::string_view text, Charset charset);
// A UTF-8 text in the given 8-bit character set; nullopt when a character has no counterpart
// or the UTF-8 is malformed.
std::optional<std::string> FromUtf8(std::string_view utf8, Charset charset);

} // namespace hosted
