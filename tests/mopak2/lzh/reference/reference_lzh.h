// The reference codec: a copy of the straightforward LZH codec, kept beside the tests as the
// oracle that the library's tuned codec must match byte for byte, status for status. It runs
// over the same file services as the library and has a codec state of its own.
#pragma once

#include <cstdint>

#include "mopak2.h"

// The benchmark loads the codec from a shared library of its own, built like the library's with
// only this entry visible.
#if defined(__GNUC__) && !defined(_WIN32)
#define LZH_REFERENCE_API __attribute__((visibility("default")))
#else
#define LZH_REFERENCE_API
#endif

namespace lzh_reference {

// Packs (mode beginning with E or e) or expands (D or d) source into target, with the same
// arguments and results as the library's LZH export.
LZH_REFERENCE_API void LZH(const char* source, const char* target, const char* mode,
                           std::int32_t* status, std::int32_t* sourceSize,
                           std::int32_t* targetSize);

} // namespace lzh_reference
