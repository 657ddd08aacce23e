// Automation strings, over OLEAUT32.
#include "platform/automation.h"
#include "platform/win32/windows_api.h"

namespace win {

// The length counts bytes, not characters, and zero bytes inside the text are kept.
BSTR SysAllocStringByteLen(const char* chars, UINT length) {
    return ::SysAllocStringByteLen(chars, length);
}

UINT SysStringByteLen(BSTR text) {
    return ::SysStringByteLen(text);
}

// A null string is accepted and ignored.
void SysFreeString(BSTR text) {
    ::SysFreeString(text);
}

} // namespace win
