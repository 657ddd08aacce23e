// Path texts of the library's callers as DOS names.
#include "dos_name.h"

#include "platform/charset.h"

namespace lzh_reference {

std::string DosName(const char* text) {
    std::string name;
    if (text != nullptr) {
        std::size_t length = 0;
        while (length < MAX_TEXT_ARGUMENT && text[length] != '\0')
            ++length;
        name.assign(text, length);
    }
    win::AnsiToOem(name.c_str(), name.data());
    return name;
}

} // namespace lzh_reference
