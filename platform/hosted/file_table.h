// The open files of the virtual PC: HFILE handles mapped onto host file descriptors.
#pragma once

#include <string>

#include "platform/types.h"

namespace hosted {

struct OpenFile {
    int fd = -1;
    std::string hostPath;
    int access = 2;  // 0 read, 1 write, 2 read and write
    int sharing = 0; // the OF_SHARE_* bits the file was opened with (0: compatibility)
};

// Registers an open host descriptor and gives its handle.
win::HFILE AddOpenFile(int fd, const std::string& hostPath, int access = 2, int sharing = 0);
// True when the file of descriptor fd may be opened once more with this access and sharing:
// no open handle of the same file denies the access, and the sharing denies no open handle's
// access. Compatibility mode counts as denying nothing.
bool SharingAllows(int fd, int access, int sharing);
// The open file of a handle, or null when the handle names none.
OpenFile* FindOpenFile(win::HFILE handle);
// Closes the descriptor and frees the handle; false when the handle names no open file.
bool CloseOpenFile(win::HFILE handle);

// Reads and writes through a handle with the injected faults applied. They return the count
// transferred, or -1 with errno set.
long ReadOpenFile(win::HFILE handle, void* buffer, long count);
long WriteOpenFile(win::HFILE handle, const void* buffer, long count);

} // namespace hosted
