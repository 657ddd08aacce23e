// Names and modes for the DOS file services, which take their texts in the OEM character set.
#pragma once

#include "platform/dos.h"
#include "platform/dos_name.h"
#include "platform/file.h"

#include <string_view>

namespace setup {

// Opening for reading while others may not write, as the copier opens its sources and stamps.
constexpr win::BYTE kReadDenyWrite =
    static_cast<win::BYTE>(win::DOS_OPEN_READ | win::OF_SHARE_DENY_WRITE);

// Search attributes of "any attribute": every file, not directories or the volume label.
constexpr win::WORD kAnyFile =
    win::DOS_ATTR_READONLY | win::DOS_ATTR_HIDDEN | win::DOS_ATTR_SYSTEM | win::DOS_ATTR_ARCHIVE;

// The Windows (ANSI) text of a path converted to the DOS (OEM) character set.
using win::DosName;

// True when an ordinary file is found under the (ANSI) path: directories, hidden and system
// files do not count.
bool OrdinaryFileExists(std::string_view path);

} // namespace setup
