// Host strings: the exports' text results, made by the string factory the host registered.
#include <algorithm>
#include <atomic>

#include "mopak2/fileutil/fileutil.h"

namespace {

std::atomic<HostStringFactory> registeredFactory{nullptr};

} // namespace

namespace fileutil {

HostString ToHostString(std::string_view text) {
    HostStringFactory factory = registeredFactory.load();
    if (factory == nullptr) return 0;
    auto length = static_cast<std::uint16_t>(std::min<std::size_t>(text.size(), 0xFFFF));
    return factory(text.data(), length);
}

} // namespace fileutil

extern "C" MOPAK2_API HostStringFactory MOPAK2_SetHostStringFactory(HostStringFactory factory) {
    return registeredFactory.exchange(factory);
}
