// Conversions between the Windows (ANSI) and the DOS (OEM) character sets.
#pragma once

#include "platform/types.h"

namespace win {

// Converts a zero-terminated ANSI text into the OEM character set; the result has the same length.
// source and target may be the same buffer.
void AnsiToOem(const char* source, char* target);
void OemToAnsi(const char* source, char* target);

} // namespace win
