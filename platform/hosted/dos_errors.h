// The one place where host errors become DOS error codes.
#pragma once

#include "platform/types.h"

namespace hosted {

// The DOS error code for a host errno value.
win::WORD DosErrorFromErrno(int error);

} // namespace hosted
