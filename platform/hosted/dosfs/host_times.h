// DOS packed dates and times of host files, in the host's local time.
#pragma once

#include <ctime>

#include "platform/types.h"

namespace hosted {

// The DOS date and time words of a host time, in local time with 2-second resolution. Times
// before 1 January 1980 (or that the host cannot convert) give that day at 00:00:00, times
// after 2107 the last DOS second.
void DosStampOf(std::time_t when, win::WORD* date, win::WORD* time);
// The host time of a DOS date and time (local time). Fields out of range are carried over as
// the C library does (month 13 is January of the next year). A stamp's host time is worked
// out once in a run, with the time zone as it is then.
std::time_t HostTimeOf(win::WORD date, win::WORD time);

} // namespace hosted
