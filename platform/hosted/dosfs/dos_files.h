// The DOS open service for a name already resolved, for the hosted services that have just
// looked the name up themselves (a profile read examines the file before it decides to read it).
#pragma once

#include <sys/stat.h>

#include "platform/hosted/dosfs/host_path.h"
#include "platform/types.h"

namespace hosted {

// DosOpen of the name that resolved gives: the same checks, errors and handle, without
// resolving the name again. opened, when given, receives what fstat says of the open file.
win::WORD DosOpenResolved(const ResolvedPath& resolved, win::BYTE mode, win::HFILE* handle,
                          struct stat* opened = nullptr);

} // namespace hosted
