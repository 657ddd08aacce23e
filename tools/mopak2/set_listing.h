// mopak2 list SET: what a set of setup diskettes would install, as a table or as JSON, without
// writing anything.
#pragma once

#include <string>

#include "set_contents.h"

namespace mopak2_tool {

struct ListOptions {
    SetOptions set;
    bool json = false;
};

// Lists the files of the set (diskette, name, packed or plain, sizes, time stamp, DOS target and
// the path extract writes), the Program Manager groups and items, the INI entries, the packages
// of the package list it brings and the totals against its TotalSize. Returns 0, or the exit
// code of the first problem (each reported on standard error, naming the diskette and the file).
int ListSet(const std::string& operand, const ListOptions& options);

} // namespace mopak2_tool
