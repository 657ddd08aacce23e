// DOS packed date and time: year - 1980 in bits 9-15, month 5-8, day 0-4; hours in bits 11-15,
// minutes 5-10, seconds / 2 in 0-4.
#include "platform/hosted/dos_times.h"

namespace hosted {

void DosStampOf(std::time_t when, win::WORD* date, win::WORD* time) {
    std::tm local{};
    // tm_year counts from 1900, so 80 is 1980, the earliest year the packed form can hold; earlier
    // or unconvertible times become its first day.
    if (::localtime_r(&when, &local) == nullptr || local.tm_year < 80) {
        *date = (1 << 5) | 1; // 1 January 1980
        *time = 0;
        return;
    }
    // Seven bits hold 127 years after 1980, so 207 means 2107; later times stop at 31 December
    // 2107, 23:59:58.
    if (local.tm_year > 207) {
        *date = static_cast<win::WORD>((127 << 9) | (12 << 5) | 31);
        *time = static_cast<win::WORD>((23 << 11) | (59 << 5) | 29);
        return;
    }
    *date = static_cast<win::WORD>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) |
                                   local.tm_mday);
    *time = static_cast<win::WORD>((local.tm_hour << 11) | (local.tm_min << 5) |
                                   (local.tm_sec / 2 > 29 ? 29 : local.tm_sec / 2));
}

std::time_t HostTimeOf(win::WORD date, win::WORD time) {
    std::tm local{};
    local.tm_year = 80 + (date >> 9);
    local.tm_mon = ((date >> 5) & 0x0F) - 1;
    local.tm_mday = date & 0x1F;
    local.tm_hour = time >> 11;
    local.tm_min = (time >> 5) & 0x3F;
    local.tm_sec = (time & 0x1F) * 2;
    // Lets mktime work out whether daylight saving applies. It also normalizes fields out of
    // range: date 0 gives month -1 and day 0, which is 30 November 1979.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

} // namespace hosted
