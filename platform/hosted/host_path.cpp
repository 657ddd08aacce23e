// Name resolution: a name given to a file service becomes a host path in UTF-8.
#include "platform/hosted/host_path.h"

namespace hosted {

std::optional<std::string> HostPathOf(std::string_view name, Charset charset) {
    if (name.empty()) return std::nullopt;
    return ToUtf8(name, charset);
}

} // namespace hosted
