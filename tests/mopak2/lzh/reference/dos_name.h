// The form in which the library hands a path text to the DOS file services.
#pragma once

#include <string>

namespace lzh_reference {

// Longest text argument taken from a caller.
constexpr std::size_t MAX_TEXT_ARGUMENT = 255;

// The text up to its zero byte and at most 255 characters, converted from the Windows to the
// DOS character set. The name is not cut further: on a file system that takes long names a cut
// name could denote a different file. A null text is the empty name.
std::string DosName(const char* text);

} // namespace lzh_reference
