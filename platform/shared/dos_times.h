// DOS packed dates and times: the date word holds the year - 1980 in bits 9-15, the month in
// bits 5-8 and the day in bits 0-4; the time word the hours in bits 11-15, the minutes in bits
// 5-10 and the seconds / 2 in bits 0-4.
#pragma once

#include <ctime>

#include "platform/types.h"

namespace shared {

// The DOS date and time words of a calendar time (the fields of a std::tm), with 2-second
// resolution. Times before 1 January 1980 give that day at 00:00:00, times after 2107 the last
// DOS second.
void PackDosStamp(const std::tm& calendar, win::WORD* date, win::WORD* time);
// The calendar fields of a DOS date and time, ready for std::mktime: fields out of range are
// left for it to carry over (month 13 is January of the next year), and tm_isdst is -1.
std::tm UnpackDosStamp(win::WORD date, win::WORD time);

} // namespace shared
