// DOS directories over Win32: creating one, the current drive, and the current directory of
// each drive. Win32 keeps one current directory for the process and the others, one per
// drive, in its environment variables "=C:", "=D:", ..., which GetFullPathName("D:") reads; a
// current directory set on another drive is kept there, so that the current drive stays.
#include <cctype>
#include <cstring>

#include "platform/dos.h"
#include "platform/win32/dosfs/dos_support.h"

namespace {

std::string CurrentDirectory() {
    char buffer[MAX_PATH + 1] = {};
    const DWORD length = ::GetCurrentDirectoryA(sizeof buffer, buffer);
    return length > 0 && length < sizeof buffer ? std::string(buffer, length) : std::string();
}

// The letter of a drive number (1 A:, 2 B:, ...; 0 the current drive), or 0 for none.
char DriveLetter(win::BYTE drive) {
    if (drive == 0) {
        const std::string current = CurrentDirectory();
        return current.size() >= 2 && current[1] == ':'
                   ? static_cast<char>(std::toupper(static_cast<unsigned char>(current[0])))
                   : 0;
    }
    return drive <= 26 ? static_cast<char>('A' + drive - 1) : 0;
}

bool DriveExists(char letter) {
    const char root[] = {letter, ':', '\\', '\0'};
    return letter != 0 && ::GetDriveTypeA(root) != DRIVE_NO_ROOT_DIR;
}

} // namespace

namespace win {

WORD DosMakeDirectory(const char* path) {
    const std::string name = win32::AnsiName(path);
    if (win32::OnMissingDrive(name)) return DOS_PATH_NOT_FOUND;
    return ::CreateDirectoryA(name.c_str(), nullptr) ? DOS_OK : win32::LastDosError();
}

BYTE DosGetCurrentDrive() {
    const char letter = DriveLetter(0);
    return letter != 0 ? static_cast<BYTE>(letter - 'A') : 2;
}

WORD DosGetCurrentDirectory(BYTE drive, char* buffer, UINT size) {
    if (size > 0) buffer[0] = '\0';
    const char letter = DriveLetter(drive);
    if (!DriveExists(letter)) return DOS_INVALID_DRIVE;
    const char designator[] = {letter, ':', '\0'};
    char full[MAX_PATH + 1] = {};
    const DWORD length = ::GetFullPathNameA(designator, sizeof full, full, nullptr);
    if (length == 0 || length >= sizeof full) return DOS_INVALID_DRIVE;
    // "C:\DIR\SUB" without drive and leading backslash, and no trailing one.
    std::string directory(full + 3);
    if (!directory.empty() && directory.back() == '\\') directory.pop_back();
    directory = win32::OemName(directory.c_str());
    if (directory.size() + 1 > size) return DOS_BUFFER_OVERFLOW;
    std::memcpy(buffer, directory.c_str(), directory.size() + 1);
    return DOS_OK;
}

WORD DosSetCurrentDirectory(const char* path) {
    const std::string name = win32::AnsiName(path);
    char full[MAX_PATH + 1] = {};
    const DWORD length = ::GetFullPathNameA(name.c_str(), sizeof full, full, nullptr);
    if (length == 0 || length >= sizeof full || full[1] != ':') return DOS_PATH_NOT_FOUND;
    const DWORD attributes = ::GetFileAttributesA(full);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return DOS_PATH_NOT_FOUND;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(full[0])));
    if (letter == DriveLetter(0)) return ::SetCurrentDirectoryA(full) ? DOS_OK : DOS_PATH_NOT_FOUND;
    const char variable[] = {'=', letter, ':', '\0'};
    return ::SetEnvironmentVariableA(variable, full) ? DOS_OK : DOS_PATH_NOT_FOUND;
}

} // namespace win
