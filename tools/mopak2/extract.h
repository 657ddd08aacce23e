// mopak2 extract: the files of a set of setup diskettes, put where an installation would put
// them, below one folder and without running the installer.
#pragma once

#include <string>

#include "set_contents.h"

namespace mopak2_tool {

struct ExtractOptions {
    // The diskettes (folders or images, diskette 1 first; none: found beside the script's),
    // the destination the --include patterns see the targets in, and those patterns.
    SetOptions set;
    bool force = false;
    bool verbose = false;
    bool quiet = false;
};

// Reads the setup script (a SETUP.INI file, or the diskette folder or image that holds it; when
// empty, the first of the diskettes given) and writes every file it lists (that an --include
// lets through) below dest: %PROG% is dest/PROG, %WIN% dest/WINDOWS and %SYS%
// dest/WINDOWS/SYSTEM (any other path is placed below dest as it reads, a drive letter as a
// folder). Packed files are expanded, others copied; each gets its source's time stamp. A file
// that cannot be had is reported and the others are still written. Returns the exit code of the
// first failure.
int Extract(const std::string& set, const std::string& dest, const ExtractOptions& options);

} // namespace mopak2_tool
