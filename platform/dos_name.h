// The form in which a path reaches the DOS file services: its Windows (ANSI) text converted to
// the DOS (OEM) character set, which keeps its length. It is not cut to a DOS path's 79
// characters: on a file system with long names a cut name could name a different file.
#pragma once

#include <string>
#include <string_view>

#include "platform/charset.h"

namespace win {

inline std::string DosName(std::string_view ansiPath) {
    std::string name(ansiPath);
    AnsiToOem(name.c_str(), name.data());
    return name;
}

} // namespace win
