// DOS packed dates and times of host files: the host time in local time, packed by the shared
// DOS date and time rules.
#include "platform/hosted/dosfs/host_times.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "platform/shared/dos_times.h"

namespace hosted {

void DosStampOf(std::time_t when, win::WORD* date, win::WORD* time) {
    std::tm local{};
    // A time the host cannot convert counts as one before 1980.
    if (::localtime_r(&when, &local) == nullptr) local = std::tm{};
    shared::PackDosStamp(local, date, time);
}

// std::mktime looks at the host's time zone file again on every call (a status call for every
// file an installation stamps). Each stamp is converted once and its host time kept: the zone
// counts as it was when the stamp was first converted, as for the conversions the other way,
// which read the zone once.
std::time_t HostTimeOf(win::WORD date, win::WORD time) {
    static std::mutex lock;
    static std::unordered_map<std::uint32_t, std::time_t> converted;
    constexpr std::size_t kMostKept = 4096;
    const std::uint32_t stamp = static_cast<std::uint32_t>(date) << 16 | time;
    std::lock_guard guard(lock);
    if (auto found = converted.find(stamp); found != converted.end()) return found->second;
    std::tm local = shared::UnpackDosStamp(date, time);
    const std::time_t when = std::mktime(&local);
    if (converted.size() >= kMostKept) converted.clear();
    converted.emplace(stamp, when);
    return when;
}

} // namespace hosted
