// mopak2 build: a set of setup diskettes that the installer installs unchanged, made from a build
// description (build_description.h) or re-spanned from an existing set onto diskettes of
// another capacity; written as folders DISK1 ... DISKn or as FAT12 images through mtools.
#pragma once

#include <string>
#include <vector>

namespace mopak2_tool {

// The files do not go onto the diskettes: a file larger than one diskette, a file that does not
// fit on the diskette its Disk<n> names, or two files of one name on one diskette.
constexpr int EXIT_DOES_NOT_FIT = 19;
// A diskette image cannot be written (mtools missing or failing).
constexpr int EXIT_IMAGE_NOT_WRITTEN = 20;

struct BuildOptions {
    std::vector<std::string> operands;  // DESCRIPTION OUTPUT, or OUTPUT with --from-set
    std::string fromSet;                // --from-set SET: re-span that set
    std::vector<std::string> diskettes; // --diskette: the set's diskettes, in order (shared)
    std::string capacity = "1.44M";     // --capacity
    bool images = false;                // --images: disk<n>.img instead of folders
    std::string serial;                 // --serial: the first image's volume serial (hex)
    std::string label = "DISK";         // --label: volume labels LABEL1, LABEL2, ...
    std::string library;                // --library: the MOPAK2.DLL the set ships
    std::string program;                // --setup-exe: SETUP.EXE for the first diskette
    bool dryRun = false;                // --dry-run: print the plan, write nothing
    bool force = false;                 // -f: replace the diskettes OUTPUT already holds
    bool verbose = false;               // -v: print the plan as well
    bool quiet = false;                 // -q: no summary
};

// Runs it; the exit code (0 on success), a failure reported on standard error naming the file
// and the rule.
int Build(const BuildOptions& options);

} // namespace mopak2_tool
