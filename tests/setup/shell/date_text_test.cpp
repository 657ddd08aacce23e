/*
 * Checks how setup::DosStampText turns a packed DOS date and time into text under given formats.
 * DosDate and DosTime build the two words from calendar values, and ExpectTexts runs a table of
 * cases through them. The last two tests call the function directly, since they vary only the date
 * format or only the month.
 */
#include "setup/shell/date_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The year counts from 1980 and sits from bit 9 up, the month from bit 5, the day below: 5 March
// 1996 is 16 << 9 | 3 << 5 | 5 = 0x2065.
win::WORD DosDate(int year, int month, int day) {
    return static_cast<win::WORD>((year - 1980) << 9 | month << 5 | day);
}
// Seconds are stored halved, so an odd one would come back one lower; the tables hold only even
// seconds. 14:07:00 packs to 0x70E0.
win::WORD DosTime(int hour, int minute, int second) {
    return static_cast<win::WORD>(hour << 11 | minute << 5 | second / 2);
}

struct Case {
    int year, month, day, hour, minute, second;
    std::string expected;
};

void ExpectTexts(const setup::DateTimeFormats& formats, const Case* begin, const Case* end) {
    for (const Case* c = begin; c != end; ++c) {
        EXPECT_EQ(setup::DosStampText(DosDate(c->year, c->month, c->day),
                                      DosTime(c->hour, c->minute, c->second), formats),
                  c->expected)
            << c->expected;
    }
}

// A time word of zero leaves the time out, so midnight gives the date alone and 0:00:02 is the
// earliest moment shown with a time. Hours 0 and 12 both print as 12.
TEST(DosStampText, DefaultIntlFormats) {
    const Case cases[] = {
        {1996, 3, 5, 14, 7, 0, "3/5/96 2:07:00 pm"},
        {1996, 3, 5, 0, 0, 0, "3/5/96"},
        {1996, 3, 5, 0, 0, 2, "3/5/96 12:00:02 am"},
        {1996, 3, 5, 0, 30, 0, "3/5/96 12:30:00 am"},
        {1996, 3, 5, 11, 59, 58, "3/5/96 11:59:58 am"},
        {1996, 3, 5, 12, 0, 0, "3/5/96 12:00:00 pm"},
        {1996, 3, 5, 23, 59, 58, "3/5/96 11:59:58 pm"},
        {1980, 1, 1, 9, 5, 4, "1/1/80 9:05:04 am"},
        {2007, 12, 31, 13, 0, 0, "12/31/07 1:00:00 pm"},
    };
    ExpectTexts(setup::DateTimeFormats{}, std::begin(cases), std::end(cases));
}

TEST(DosStampText, TwentyFourHourFormatWithLeadingZeros) {
    setup::DateTimeFormats formats;
    // Each slash here is replaced by dateSeparator, hence 05.03.1996.
    formats.shortDate = "dd/mm/yyyy";
    formats.dateSeparator = '.';
    formats.timeSeparator = ':';
    formats.hourLeadingZero = true;
    formats.clock24 = true;
    const Case cases[] = {
        {1996, 3, 5, 14, 7, 0, "05.03.1996 14:07:00"},
        {1996, 3, 5, 9, 5, 8, "05.03.1996 09:05:08"},
        {1996, 3, 5, 0, 0, 2, "05.03.1996 00:00:02"},
        {1996, 11, 25, 0, 0, 0, "25.11.1996"},
    };
    ExpectTexts(formats, std::begin(cases), std::end(cases));

    // Only the hour loses its zero; minutes and seconds keep two digits.
    formats.hourLeadingZero = false;
    formats.timeSeparator = '.';
    const Case noZero[] = {{1996, 3, 5, 9, 5, 8, "05.03.1996 9.05.08"}};
    ExpectTexts(formats, std::begin(noZero), std::end(noZero));
}

TEST(DosStampText, MonthNamesQuotesAndOwnMorningTexts) {
    setup::DateTimeFormats formats;
    formats.morning = "AM";
    formats.afternoon = "PM";
    struct FormatCase {
        std::string shortDate;
        std::string expected;
    };
    // Quoted text is copied without its quotes and not read as a format: in "m"m the first m stays
    // a letter and the second becomes 3.
    const FormatCase cases[] = {
        {"d mmm yy", "5 Mar 96 2:07:00 PM"}, {"mmmm d, yyyy", "March 5, 1996 2:07:00 PM"},
        {"MM/DD/YY", "03/05/96 2:07:00 PM"}, {"'Day' d", "Day 5 2:07:00 PM"},
        {"\"m\"m", "m3 2:07:00 PM"},         {"yy-mm-dd", "96-03-05 2:07:00 PM"},
    };
    for (const FormatCase& c : cases) {
        formats.shortDate = c.shortDate;
        EXPECT_EQ(setup::DosStampText(DosDate(1996, 3, 5), DosTime(14, 7, 0), formats), c.expected)
            << c.shortDate;
    }
}

TEST(DosStampText, EveryMonthHasItsName) {
    setup::DateTimeFormats formats;
    formats.shortDate = "mmmm mmm";
    const char* names[] = {"January", "February", "March",     "April",   "May",      "June",
                           "July",    "August",   "September", "October", "November", "December"};
    for (int month = 1; month <= 12; ++month) {
        std::string name = names[month - 1];
        // The zero time word keeps the expected text down to the two month names.
        EXPECT_EQ(setup::DosStampText(DosDate(1999, month, 1), 0, formats),
                  name + " " + name.substr(0, 3));
    }
}

} // namespace
