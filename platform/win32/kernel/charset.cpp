// The Windows and the DOS character sets, as the system converts them (the ANSI and the OEM code
// page of its locale).
#include "platform/charset.h"
#include "platform/win32/windows_api.h"

namespace win {

void AnsiToOem(const char* source, char* target) {
    ::CharToOemA(source, target);
}

void OemToAnsi(const char* source, char* target) {
    ::OemToCharA(source, target);
}

} // namespace win
