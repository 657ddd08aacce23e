// The diskette convention for the name of a packed file.
#pragma once

#include <string>

namespace mopak2_tool {

// The source's name with its last character (not merely its last byte) replaced by an
// underscore: README.TXT gives README.TX_.
std::string DefaultPackedName(const std::string& source);

} // namespace mopak2_tool
