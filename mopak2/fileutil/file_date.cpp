// FILEDATE: the date of a file's DOS stamp as a day count of the host's date type.
//
// A stamp whose date word is no calendar date (month 0 or above 12, day 0 or beyond the
// month's end) gives the same result as a missing file, -999999: no day count could be right
// for it. The time word is never examined, since the time of day is dropped.
#include "mopak2/fileutil/fileutil.h"

namespace fileutil {
namespace {

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1 January of year 1 of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(int year, int month, int day) {
    std::int64_t y = year - (month <= 2 ? 1 : 0);
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    std::int64_t yearOfEra = y - era * 400;
    std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra;
}

} // namespace

std::int32_t DateSerial(int year, int month, int day) {
    return static_cast<std::int32_t>(DaysFromCivil(year, month, day) - DaysFromCivil(1899, 12, 30));
}

std::int32_t DateSerialOfDosDate(win::WORD date) {
    int year = 1980 + (date >> 9);
    int month = (date >> 5) & 0x0F;
    int day = date & 0x1F;
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return kNoDate;
    return DateSerial(year, month, day);
}

} // namespace fileutil

extern "C" MOPAK2_API std::int32_t MOPAK2_CALL FILEDATE(const char* name) {
    win::WORD date = 0;
    if (!fileutil::FindNormalFile(fileutil::ArgumentText(name), &date)) return fileutil::kNoDate;
    return fileutil::DateSerialOfDosDate(date);
}
