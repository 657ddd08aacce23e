// mopak2 test SET: whether a set of setup diskettes is whole.
#pragma once

#include <string>

#include "set_contents.h"

namespace mopak2_tool {

struct SetTestOptions {
    SetOptions set;
    bool verbose = false; // name each file that is whole
    bool quiet = false;   // no summary, no progress bar
};

// Checks that every file the script lists is on its diskette, that every packed one expands
// whole (to nowhere) to the size its header gives and that every plain one can be read; sums
// the unpacked sizes against the script's TotalSize (a difference is a warning: the total only
// drives the percentage an installation shows). Each problem is reported naming the diskette
// and the file. Returns 0 only when the set is whole, else the exit code of the first problem.
int TestSet(const std::string& operand, const SetTestOptions& options);

} // namespace mopak2_tool
