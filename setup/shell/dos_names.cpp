/*
 * Whether a file exists is asked as a DOS search with the normal attribute.
 */
#include "setup/shell/dos_names.h"

namespace setup {

bool OrdinaryFileExists(std::string_view path) {
    win::DosFindData found{};
    return win::DosFindFirst(DosName(path).c_str(), win::DOS_ATTR_NORMAL, &found) == win::DOS_OK;
}

} // namespace setup
