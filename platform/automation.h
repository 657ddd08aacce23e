// Automation strings (BSTR): the strings a Visual Basic host owns and frees. Only a Windows build
// has them (platform/win32/oleaut/); the library makes its text results with them there.
#pragma once

#include "platform/types.h"

namespace win {

using BSTR = wchar_t*;

// A string holding length bytes copied from chars as they are (a Visual Basic host converts the
// ANSI bytes of a function's String result itself); null when no memory can be had.
BSTR SysAllocStringByteLen(const char* chars, UINT length);
// The number of bytes the string holds.
UINT SysStringByteLen(BSTR text);
void SysFreeString(BSTR text);

} // namespace win
