// How the hosted platform turns the name given to a file service into a host path.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/hosted/charset.h"

namespace hosted {

// The host path for a name as a Windows (ANSI) or DOS (OEM) service receives it; nullopt when
// the name can be no host file (such a name fails like a missing file).
std::optional<std::string> HostPathOf(std::string_view name, Charset charset);

} // namespace hosted
