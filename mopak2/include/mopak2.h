/* Public interface of the MOPAK2 library: the LZH codec and the file and disk services.
 *
 * Every export has C linkage. Texts are zero-terminated Windows (ANSI) texts; on Linux a path is
 * a host path (absolute, or relative to the current directory) unless the program runs inside
 * a virtual PC, where it is a DOS path. */
#ifndef MOPAK2_H
#define MOPAK2_H

#include <stdint.h>

/* MOPAK2_API marks an export; MOPAK2_CALL is its calling convention. On Windows the library's
 * module-definition file (mopak2.def) names the exports and their ordinals, and a caller imports
 * them (dllimport); on 32-bit Windows they use __stdcall, as a Visual Basic host requires, under
 * their plain names (LZH, not LZH@24). */
#if defined(_WIN32)
#if defined(MOPAK2_BUILDING)
#define MOPAK2_API
#else
#define MOPAK2_API __declspec(dllimport)
#endif
#define MOPAK2_CALL __stdcall
#elif defined(MOPAK2_BUILDING)
#define MOPAK2_API __attribute__((visibility("default")))
#define MOPAK2_CALL
#else
#define MOPAK2_API
#define MOPAK2_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Outcomes of LZH, stored in *status. */
#define LZH_OK (-1)
#define LZH_READ_FAILED 1
#define LZH_WRITE_FAILED 2
#define LZH_NO_SOURCE 3
#define LZH_NO_TARGET 4
#define LZH_BAD_MODE 5
#define LZH_READ_OVERRUN 6
#define LZH_WRITE_OVERRUN 7
#define LZH_EMPTY_SOURCE 8

/* Packs (mode beginning with E or e) or expands (D or d) the file source into the file target.
 * Always stores all three results: the status (-1 or a code above), the source's length (-1
 * when it cannot be opened) and the target's length after the call (-1 when it could not be
 * created). */
MOPAK2_API void MOPAK2_CALL LZH(const char* source, const char* target, const char* mode,
                                int32_t* status, int32_t* sourceSize, int32_t* targetSize);

/* The library's exit procedure; does nothing and reports success. */
MOPAK2_API int MOPAK2_CALL WEP(int exitType);

#ifdef __cplusplus
}
#endif

/* The file and disk services. */
#include "mopak2_files.h"

#endif
