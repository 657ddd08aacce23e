// The text of a file's date and time as the replace prompt shows it, in the formats that the
// intl section of WIN.INI sets.
#pragma once

#include <string>

#include "platform/types.h"

namespace setup {

// The date and time settings of the intl section, with the defaults of a machine that has none.
struct DateTimeFormats {
    std::string shortDate = "m/d/yy"; // sShortDate
    char dateSeparator = '/';         // sDate, first character; what "/" stands for
    char timeSeparator = ':';         // sTime, first character
    bool hourLeadingZero = false;     // iTLZero not 0: the hour always in two digits
    bool clock24 = false;             // iTime not 0: hours 0 to 23 and no morning text
    std::string morning = "am";       // s1159, after a 12-hour time before noon
    std::string afternoon = "pm";     // s2359, from 12:00:00 on
};

// Reads the intl section of WIN.INI. A key that is missing or empty keeps its default.
DateTimeFormats ReadDateTimeFormats();

// A DOS date and time stamp (date: (year - 1980) << 9 | month << 5 | day; time: hours << 11 |
// minutes << 5 | seconds / 2) as the short date, followed by a blank and the long time unless
// the time is exactly 00:00:00.
//
// In the short date format, d and dd are the day without and with a leading zero, m and mm the
// month likewise, mmm and mmmm the English month name short and long, yy the last two digits
// of the year and yyyy all four (letters of either case); a longer run of a letter counts as
// its longest form, a lone y as yy. "/" stands for the date separator, text in single or
// double quotes is copied without the quotes, every other character is copied.
std::string DosStampText(win::WORD date, win::WORD time, const DateTimeFormats& formats);

} // namespace setup
