/*
 * Converts names and error codes for the DOS services. A name is copied into a string and
 * translated in place, so the caller's text stays unchanged and a null pointer gives an empty
 * name. The drive test expects a name already converted to ANSI.
 */
#include "platform/win32/dosfs/dos_support.h"
#include "platform/dos.h"

namespace win32 {

std::string AnsiName(const char* oemName) {
    std::string name = oemName == nullptr ? "" : oemName;
    if (!name.empty()) ::OemToCharBuffA(name.data(), name.data(), static_cast<DWORD>(name.size()));
    return name;
}

std::string OemName(const char* ansiName) {
    std::string name = ansiName == nullptr ? "" : ansiName;
    if (!name.empty()) ::CharToOemBuffA(name.data(), name.data(), static_cast<DWORD>(name.size()));
    return name;
}

bool OnMissingDrive(const std::string& ansiName) {
    if (ansiName.size() < 2 || ansiName[1] != ':') return false;
    // "C:\TEMP" is tested as "C:\", since GetDriveTypeA wants a root path with its backslash.
    const char root[] = {ansiName[0], ':', '\\', '\0'};
    return ::GetDriveTypeA(root) == DRIVE_NO_ROOT_DIR;
}

win::WORD DosError(DWORD error) {
    switch (error) {
    case ERROR_SUCCESS:
        return 0;
    case ERROR_ALREADY_EXISTS:
    case ERROR_DIR_NOT_EMPTY:
    case ERROR_CANNOT_MAKE:
        return 5;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
        return 3;
    default:
        // 32 passes as 32, while 0x100 and above become 5; ERROR_DIRECTORY (267) needs its case
        // above to give 3.
        return error < 0x100 ? static_cast<win::WORD>(error) : 5;
    }
}

win::WORD LastDosError() {
    return DosError(::GetLastError());
}

} // namespace win32
