// DOS packed dates and times of host files: the host time in local time, packed by the shared
// DOS date and time rules.
#include "platform/hosted/dosfs/host_times.h"

#include "platform/shared/dos_times.h"

namespace hosted {

void DosStampOf(std::time_t when, win::WORD* date, win::WORD* time) {
    std::tm local{};
    // A time the host cannot convert counts as one before 1980.
    if (::localtime_r(&when, &local) == nullptr) local = std::tm{};
    shared::PackDosStamp(local, date, time);
}

std::time_t HostTimeOf(win::WORD date, win::WORD time) {
    std::tm local = shared::UnpackDosStamp(date, time);
    return std::mktime(&local);
}

} // namespace hosted
