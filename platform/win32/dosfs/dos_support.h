// What the DOS services over Win32 share: names between the DOS (OEM) and the Windows (ANSI)
// character set, Win32 error codes as DOS codes, and file handles as HFILE numbers.
//
#pragma once

#include <string>

#include "platform/types.h"
#include "platform/win32/windows_api.h"

namespace win32 {

// A DOS (OEM) name in the ANSI character set the system's ...A functions take, and back.
std::string AnsiName(const char* oemName);
std::string OemName(const char* ansiName);

// True when the name begins with a drive letter that names no drive. DOS reports such a name
// as a path that is not found (3), where Wine reports a file that is not found (2).
bool OnMissingDrive(const std::string& ansiName);

// The DOS error code of a Win32 error code. The codes below 32 are the same in both; those
// Win32 added map onto the DOS code a DOS program saw in their place (an existing name 5,
// a bad name or a missing drive 3, a directory that is not empty 5).
win::WORD DosError(DWORD error);
// The DOS error code of the thread's last Win32 error.
win::WORD LastDosError();

// A system file handle as the number the file services use, and back. Win32 keeps file handles
// within 32 bits, so that the number carries the whole handle (as _lopen does).
inline win::HFILE FileNumber(HANDLE handle) {
    return static_cast<win::HFILE>(reinterpret_cast<std::intptr_t>(handle));
}
inline HANDLE FileHandle(win::HFILE file) {
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(file));
}

} // namespace win32
