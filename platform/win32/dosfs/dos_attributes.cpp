// DOS get and set file attributes, over GetFileAttributes and SetFileAttributes.
#include "platform/dos.h"
#include "platform/shared/name_match.h"
#include "platform/win32/dosfs/dos_support.h"

namespace {

// Reads and changes a file's attributes by path, and its last-write time by open handle. The path
// functions refuse a missing drive first, then wildcards, and only then ask the system, so both
// give the same error for the same bad name. The time functions convert between the system's UTC
// file time and the local date and time words of DOS.
constexpr DWORD kDosAttributeBits = 0x3F;
constexpr win::WORD kSettable =
    win::DOS_ATTR_READONLY | win::DOS_ATTR_HIDDEN | win::DOS_ATTR_SYSTEM | win::DOS_ATTR_ARCHIVE;

// The ANSI name of a DOS path and the Windows attributes of what it names; the DOS error when
// it names nothing (a drive that does not exist, wildcards, no such file or directory).
win::WORD FindAttributes(const char* path, std::string* name, win::DWORD* found) {
    *name = win32::AnsiName(path);
    if (win32::OnMissingDrive(*name)) return win::DOS_PATH_NOT_FOUND;
    if (shared::HasWildcards(*name)) return win::DOS_FILE_NOT_FOUND;
    *found = ::GetFileAttributesA(name->c_str());
    if (*found == INVALID_FILE_ATTRIBUTES) return win32::LastDosError();
    return win::DOS_OK;
}

} // namespace

namespace win {

WORD DosGetAttributes(const char* path, WORD* attributes) {
    *attributes = 0;
    std::string name;
    DWORD found = 0;
    if (const WORD code = FindAttributes(path, &name, &found); code != DOS_OK) return code;
    *attributes = static_cast<WORD>(found & kDosAttributeBits);
    return DOS_OK;
}

WORD DosSetAttributes(const char* path, WORD attributes) {
    std::string name;
    DWORD found = 0;
    if (const WORD code = FindAttributes(path, &name, &found); code != DOS_OK) return code;
    const bool directory = (found & FILE_ATTRIBUTE_DIRECTORY) != 0;
    attributes &= kDosAttributeBits;
    if ((attributes & DOS_ATTR_VOLUME) != 0) return DOS_ACCESS_DENIED;
    if ((attributes & DOS_ATTR_DIRECTORY) != 0 && !directory) return DOS_ACCESS_DENIED;
    DWORD value = attributes & kSettable;
    if (value == 0 && !directory) value = FILE_ATTRIBUTE_NORMAL;
    return ::SetFileAttributesA(name.c_str(), value) ? DOS_OK : win32::LastDosError();
}

} // namespace win
