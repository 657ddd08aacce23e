#include "default_target.h"

namespace mopak2_tool {

std::string DefaultPackedName(const std::string& source) {
    std::string target = source;
    if (target.empty()) return target;
#if !defined(_WIN32)
    // The hosted platform's arguments are UTF-8: the last character may span several bytes,
    // and cutting only its last byte would leave a name that is no text.
    while (target.size() > 1 && (static_cast<unsigned char>(target.back()) & 0xC0) == 0x80)
        target.pop_back();
#endif
    target.back() = '_';
    return target;
}

} // namespace mopak2_tool
