// The one place where host errors become DOS error codes.
#pragma once

#include "platform/types.h"

namespace hosted {

// The DOS error code for a host errno value.
win::WORD DosErrorFromErrno(int error);
// The same for making a directory: a name too long for the host is a path that cannot be made
// (3), not a missing file.
win::WORD DosDirectoryErrorFromErrno(int error);

} // namespace hosted
