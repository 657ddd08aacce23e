// DOS packed dates and times from and to calendar fields.
#include "platform/shared/dos_times.h"

namespace shared {

// Packs std::tm fields into DOS date and time words and unpacks them again; packing clamps the
// year to 1980 to 2107, while unpacking checks no field.
void PackDosStamp(const std::tm& calendar, win::WORD* date, win::WORD* time) {
    if (calendar.tm_year < 80) {
        *date = (1 << 5) | 1; // 1 January 1980
        *time = 0;
        return;
    }
    // tm_year counts from 1900, so 207 is 2107, stored as 127, the most that seven bits hold; 2108
    // would need 128 << 9 = 65536, which a 16-bit word cuts to 0.
    if (calendar.tm_year > 207) {
        *date = static_cast<win::WORD>((127 << 9) | (12 << 5) | 31);
        *time = static_cast<win::WORD>((23 << 11) | (59 << 5) | 29);
        return;
    }
    *date = static_cast<win::WORD>(((calendar.tm_year - 80) << 9) | ((calendar.tm_mon + 1) << 5) |
                                   calendar.tm_mday);
    *time = static_cast<win::WORD>((calendar.tm_hour << 11) | (calendar.tm_min << 5) |
                                   (calendar.tm_sec / 2 > 29 ? 29 : calendar.tm_sec / 2));
}

std::tm UnpackDosStamp(win::WORD date, win::WORD time) {
    std::tm calendar{};
    calendar.tm_year = 80 + (date >> 9);
    // A month field of 0 gives -1 here, which std::mktime carries to December of the year before.
    calendar.tm_mon = ((date >> 5) & 0x0F) - 1;
    calendar.tm_mday = date & 0x1F;
    calendar.tm_hour = time >> 11;
    calendar.tm_min = (time >> 5) & 0x3F;
    calendar.tm_sec = (time & 0x1F) * 2;
    calendar.tm_isdst = -1;
    return calendar;
}

} // namespace shared
