// The open files of the virtual PC: HFILE handles mapped onto host file descriptors.
#pragma once

#include <string>

#include "platform/types.h"

namespace hosted {

struct OpenFile {
    int fd = -1;
    std::string hostPath;
};

// Registers an open host descriptor and gives its handle.
win::HFILE AddOpenFile(int fd, const std::string& hostPath);
// The open file of a handle, or null when the handle names none.
OpenFile* FindOpenFile(win::HFILE handle);
// Closes the descriptor and frees the handle; false when the handle names no open file.
bool CloseOpenFile(win::HFILE handle);

// Reads and writes through a handle with the injected faults applied. They return the count
// transferred, or -1 with errno set.
long ReadOpenFile(win::HFILE handle, void* buffer, long count);
long WriteOpenFile(win::HFILE handle, const void* buffer, long count);

} // namespace hosted
