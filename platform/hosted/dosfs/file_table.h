// The open files of the virtual PC: HFILE handles mapped onto host file descriptors.
#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/types.h"

namespace hosted {

struct OpenFile {
    int fd = -1;
    std::string hostPath;
    int access = 2;              // 0 read, 1 write, 2 read and write
    int sharing = 0;             // the OF_SHARE_* bits the file was opened with (0: compatibility)
    bool writeProtected = false; // on a write-protected drive: its date cannot be set either
    // The drive and the name a DOS open gave it (see access_failures.h), for a read that fails;
    // 0 and empty for a file the platform opened for itself.
    char drive = 0;
    std::string shownName;
    // The file's identity when it was registered with one, so that a sharing check need not
    // ask the host for it.
    bool identified = false;
    dev_t device = 0;
    ino_t inode = 0;
};

// Registers an open host descriptor and gives its handle.
// identity, when given, is what fstat says of fd.
win::HFILE AddOpenFile(int fd, const std::string& hostPath, int access = 2, int sharing = 0,
                       const struct stat* identity = nullptr);
// True when the file that fstat describes as file may be opened once more with this access and
// sharing:
// no open handle of the same file denies the access, and the sharing denies no open handle's
// access. Compatibility mode counts as denying nothing.
bool SharingAllows(const struct stat& file, int access, int sharing);
// The open file of a handle, or null when the handle names none.
OpenFile* FindOpenFile(win::HFILE handle);
// Closes the descriptor and frees the handle; false when the handle names no open file.
bool CloseOpenFile(win::HFILE handle);

// Reads and writes through a handle with the injected faults applied. They return the count
// transferred, or -1 with errno set.
long ReadOpenFile(win::HFILE handle, void* buffer, long count);
long WriteOpenFile(win::HFILE handle, const void* buffer, long count);

} // namespace hosted
