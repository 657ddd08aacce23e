// mopak2 extract: the files of a set of setup diskettes, put where an installation would put
// them, below one folder and without running the installer.
#pragma once

#include <string>
#include <vector>

namespace mopak2_tool {

struct ExtractOptions {
    // The diskette folders in order (diskette 1 first). Empty: the script's own folder is
    // diskette 1, and diskette n is the folder beside it whose name ends in n instead
    // (DISK1, DISK2, ...).
    std::vector<std::string> diskettes;
    bool force = false;
    bool verbose = false;
    bool quiet = false;
};

// Reads the setup script (a SETUP.INI file, or the diskette folder that holds it) and writes
// every file it lists below dest: %PROG% is dest/PROG, %WIN% dest/WINDOWS and %SYS%
// dest/WINDOWS/SYSTEM (any other path is placed below dest as it reads, a drive letter as a
// folder). Packed files are expanded, others copied; each gets its source's time stamp. Returns
// the exit code.
int Extract(const std::string& scriptOrDiskette, const std::string& dest,
            const ExtractOptions& options);

} // namespace mopak2_tool
