// Host strings: the exports' text results, made by the string factory the host registered. On
// Windows the factory at the start makes automation strings, the String results a Visual Basic
// host expects.
#include <algorithm>
#include <atomic>

#include "mopak2/fileutil/fileutil.h"
#if defined(_WIN32)
#include "platform/automation.h"
#endif

namespace {

#if defined(_WIN32)
HostString MakeAutomationString(const char* chars, std::uint16_t length) {
    return win::SysAllocStringByteLen(chars, length);
}
std::atomic<HostStringFactory> registeredFactory{&MakeAutomationString};
#else
std::atomic<HostStringFactory> registeredFactory{nullptr};
#endif

} // namespace

namespace fileutil {

HostString ToHostString(std::string_view text) {
    HostStringFactory factory = registeredFactory.load();
    if (factory == nullptr) return 0;
    auto length = static_cast<std::uint16_t>(std::min<std::size_t>(text.size(), 0xFFFF));
    return factory(text.data(), length);
}

} // namespace fileutil

extern "C" MOPAK2_API HostStringFactory MOPAK2_CALL
MOPAK2_SetHostStringFactory(HostStringFactory factory) {
    return registeredFactory.exchange(factory);
}
