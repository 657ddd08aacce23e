/*
 * Turns a packed DOS stamp into readable text. ReadDateTimeFormats collects the user's settings
 * into a DateTimeFormats, which is then handed to DosStampText. That function unpacks the bit
 * fields and passes them to ShortDateText, which walks the format string, and to LongTimeText,
 * which assembles the time in a fixed order. Both build their result by appending to a string,
 * with AppendNumber doing the padding.
 */
#include "setup/shell/date_text.h"

#include <cstddef>
#include <string_view>

#include "platform/kernel.h"
#include "platform/shared/ascii_text.h"

namespace setup {
namespace {

constexpr const char* kMonthNames[12] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};

// The zero is added only below 10, so a larger value keeps all its digits: 7 becomes 07 and 12
// stays 12.
void AppendNumber(std::string& text, int value, bool twoDigits) {
    if (twoDigits && value < 10) text += '0';
    text += std::to_string(value);
}

// The length of the run of letter `letter` (either case) that starts at position at.
std::size_t RunLength(std::string_view format, std::size_t at, char letter) {
    std::size_t end = at;
    while (end < format.size() && shared::AsciiLower(format[end]) == letter)
        ++end;
    return end - at;
}

// The run length picks the form: for month 3, a run of 1 gives 3, 2 gives 03, 3 gives Mar and 4 or
// more gives March.
void AppendMonth(std::string& text, int month, std::size_t run) {
    // The range test must come before the table lookup: the four-bit month field can hold 0 and 13
    // to 15, which have no entry in kMonthNames.
    if (run <= 2 || month < 1 || month > 12) {
        // A stamp with a month outside 1 to 12 has no name; its number stands in.
        AppendNumber(text, month, run == 2);
        return;
    }
    std::string_view name = kMonthNames[month - 1];
    text += run == 3 ? name.substr(0, 3) : name;
}

// Scans the format once from left to right. Each branch must move i past what it consumed, or the
// loop would not end.
std::string ShortDateText(int year, int month, int day, const DateTimeFormats& formats) {
    std::string text;
    std::string_view format = formats.shortDate;
    std::size_t i = 0;
    while (i < format.size()) {
        char c = format[i];
        char letter = shared::AsciiLower(c);
        if (letter == 'd' || letter == 'm' || letter == 'y') {
            std::size_t run = RunLength(format, i, letter);
            if (letter == 'd') {
                AppendNumber(text, day, run >= 2);
            } else if (letter == 'm') {
                AppendMonth(text, month, run);
            } else if (run >= 3) {
                AppendNumber(text, year, false);
            } else {
                // Padding keeps two digits after the remainder: 2005 gives 5, written as 05.
                AppendNumber(text, year % 100, true);
            }
            // The whole run is skipped at once, so that mmmm yields one month name and not four
            // numbers.
            i += run;
        } else if (c == '\'' || c == '"') {
            std::size_t close = format.find(c, i + 1);
            // A quote that is never closed takes the rest of the format as literal text; i then
            // ends up past the size, which stops the loop.
            if (close == std::string_view::npos) close = format.size();
            text += format.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            text += c == '/' ? formats.dateSeparator : c;
            ++i;
        }
    }
    return text;
}

std::string LongTimeText(int hour, int minute, int second, const DateTimeFormats& formats) {
    std::string text;
    int shown = hour;
    if (!formats.clock24) {
        // Hours 0 and 12 both leave remainder 0 and are shown as 12, while 13 becomes 1. The
        // morning or afternoon text below is chosen from the original hour, not from the shown
        // one.
        shown = hour % 12;
        if (shown == 0) shown = 12;
    }
    AppendNumber(text, shown, formats.hourLeadingZero);
    text += formats.timeSeparator;
    AppendNumber(text, minute, true);
    text += formats.timeSeparator;
    AppendNumber(text, second, true);
    if (!formats.clock24) {
        text += ' ';
        text += hour < 12 ? formats.morning : formats.afternoon;
    }
    return text;
}

// A text key of the intl section; the default when the key is missing or empty.
std::string IntlText(const char* key, const std::string& defaultValue, int capacity) {
    // The extra character leaves room for the terminating zero, which the returned count leaves
    // out.
    std::string buffer(static_cast<std::size_t>(capacity) + 1, '\0');
    int count = win::GetProfileString("intl", key, "", buffer.data(), capacity + 1);
    if (count <= 0) return defaultValue;
    buffer.resize(static_cast<std::size_t>(count));
    return buffer;
}

} // namespace

DateTimeFormats ReadDateTimeFormats() {
    DateTimeFormats formats;
    formats.shortDate = IntlText("sShortDate", formats.shortDate, 31);
    // Taking [0] is sound because IntlText falls back to a one-character default and so does not
    // return an empty string here.
    formats.dateSeparator = IntlText("sDate", std::string(1, formats.dateSeparator), 7)[0];
    formats.timeSeparator = IntlText("sTime", std::string(1, formats.timeSeparator), 7)[0];
    formats.hourLeadingZero = win::GetProfileInt("intl", "iTLZero", 0) != 0;
    formats.clock24 = win::GetProfileInt("intl", "iTime", 0) != 0;
    formats.morning = IntlText("s1159", formats.morning, 15);
    formats.afternoon = IntlText("s2359", formats.afternoon, 15);
    return formats;
}

std::string DosStampText(win::WORD date, win::WORD time, const DateTimeFormats& formats) {
    // Example: date 10921 gives 10921 >> 9 = 21, so year 2001, then month 5 and day 9. With the
    // default formats the text is 5/9/01.
    int year = 1980 + (date >> 9);
    int month = (date >> 5) & 0x0F;
    int day = date & 0x1F;
    std::string text = ShortDateText(year, month, day, formats);
    if (time != 0) {
        int hour = time >> 11;
        int minute = (time >> 5) & 0x3F;
        // The five-bit field counts steps of two seconds. Time 26789 unpacks to 13, 5 and 5 * 2 =
        // 10, shown by default as 1:05:10 pm.
        int second = (time & 0x1F) * 2;
        text += ' ';
        text += LongTimeText(hour, minute, second, formats);
    }
    return text;
}

} // namespace setup
