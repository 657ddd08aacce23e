// File handle services of KERNEL: open, create, read, write, seek and close.
//
// Names are Windows (ANSI) texts, handed to the DOS services (dos.h) in the DOS character set; a
// handle from DosOpen or DosCreate serves here, and one from here serves them. Counts are
// signed; -1 (HFILE_ERROR) reports a failure.
#pragma once

#include "platform/types.h"

namespace win {

// Access and sharing modes of _lopen.
constexpr int OF_READ = 0x0000;
constexpr int OF_WRITE = 0x0001;
constexpr int OF_READWRITE = 0x0002;
constexpr int OF_SHARE_COMPAT = 0x0000;
constexpr int OF_SHARE_EXCLUSIVE = 0x0010;
constexpr int OF_SHARE_DENY_WRITE = 0x0020;
constexpr int OF_SHARE_DENY_READ = 0x0030;
constexpr int OF_SHARE_DENY_NONE = 0x0040;

// Origins of _llseek.
constexpr int FILE_BEGIN = 0;
constexpr int FILE_CURRENT = 1;
constexpr int FILE_END = 2;

// Opens an existing file with the access and sharing mode of mode, by the rules of DosOpen.
// Returns the handle or HFILE_ERROR.
HFILE _lopen(const char* path, int mode);
// Creates a file (an existing one is truncated) with the given DOS attributes (0: normal) and
// opens it for reading and writing. Returns the handle or HFILE_ERROR.
HFILE _lcreat(const char* path, int attributes);
// _hread and _hwrite with the count in a UINT; a failure gives HFILE_ERROR's bits.
UINT _lread(HFILE file, void* buffer, UINT count);
UINT _lwrite(HFILE file, const void* buffer, UINT count);
// Reads up to count bytes; returns the number read (0 at the end) or -1.
LONG _hread(HFILE file, void* buffer, LONG count);
// Writes count bytes; returns the number written or -1. A full disk gives a short count (the
// bytes that fitted), not -1.
LONG _hwrite(HFILE file, const void* buffer, LONG count);
// Moves the file position; returns the new position or -1.
LONG _llseek(HFILE file, LONG offset, int origin);
// Closes the handle; returns 0 or HFILE_ERROR.
HFILE _lclose(HFILE file);

} // namespace win
