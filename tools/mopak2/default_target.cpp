#include "default_target.h"

namespace mopak2_tool {

std::string DefaultPackedName(const std::string& source) {
    std::string target = source;
    if (!target.empty()) target.back() = '_';
    return target;
}

} // namespace mopak2_tool
