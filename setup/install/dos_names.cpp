/*
 * Converts a copy of the path in place.
 */
#include "setup/install/dos_names.h"

#include "platform/charset.h"

namespace setup {

std::string DosName(std::string_view path) {
    // The copy supplies the terminating null a view may lack.
    std::string name(path);
    win::AnsiToOem(name.c_str(), name.data());
    return name;
}

} // namespace setup
