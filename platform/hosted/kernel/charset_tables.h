// Character set tables of the hosted platform (see charset_tables.cpp).
#pragma once

namespace hosted {

extern const char32_t kAnsiToUnicode[256];
extern const char32_t kOemToUnicode[256];
extern const unsigned char kAnsiToOem[256];
extern const unsigned char kOemToAnsi[256];

} // namespace hosted
