// DOS open, create, delete and rename over the Win32 file functions.
//
// Where Win32 (or Wine) and DOS differ, the DOS rules are kept: a name on a drive that does not
// exist is a path not found (3); a read-only file is never opened for writing (Wine running as
// root would); create replaces a hidden or system file as DOS does (Win32 refuses unless the new
// attributes repeat the old ones); rename never gives an existing name to a file, also not the same
// file's name in other capitals (Win32 renames a file to another spelling of its own name); a
// handle opened for reading may also set the file's date and time, as DosSetFileTime relies on;
// rename stays on one drive (17) and reports a missing directory as such (3), where Wine may move
// the file between drives or report 2.
#include <cctype>

#include "platform/dos.h"
#include "platform/file.h"
#include "platform/shared/name_match.h"
#include "platform/win32/dosfs/dos_support.h"

namespace {

constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

// The sharing of a DOS sharing mode (OF_SHARE_*, the system's names for the values of file.h):
// compatibility and deny-none share both, exclusive nothing.
DWORD ShareOf(win::BYTE mode) {
    switch (mode & win::DOS_OPEN_SHARE_BITS) {
    case OF_SHARE_EXCLUSIVE:
        return 0;
    case OF_SHARE_DENY_WRITE:
        return FILE_SHARE_READ;
    case OF_SHARE_DENY_READ:
        return FILE_SHARE_WRITE;
    default:
        return FILE_SHARE_READ | FILE_SHARE_WRITE;
    }
}

std::string FullPath(const std::string& name) {
    char full[MAX_PATH + 1] = {};
    const DWORD length = ::GetFullPathNameA(name.c_str(), sizeof full, full, nullptr);
    return length > 0 && length < sizeof full ? std::string(full, length) : name;
}

// The directory that holds the last level of a full path ("C:\DIR" for "C:\DIR\NAME", "C:\"
// for "C:\NAME").
std::string ParentOf(const std::string& fullPath) {
    const std::size_t cut = fullPath.find_last_of('\\');
    if (cut == std::string::npos) return fullPath;
    return fullPath.substr(0, cut == 2 ? 3 : cut);
}

bool SameDrive(const std::string& a, const std::string& b) {
    return a.size() >= 2 && b.size() >= 2 && a[1] == ':' && b[1] == ':' &&
           std::toupper(static_cast<unsigned char>(a[0])) ==
               std::toupper(static_cast<unsigned char>(b[0]));
}

} // namespace

namespace win {

WORD DosOpen(const char* path, BYTE mode, HFILE* handle) {
    *handle = HFILE_ERROR;
    const std::string name = win32::AnsiName(path);
    if (win32::OnMissingDrive(name)) return DOS_PATH_NOT_FOUND;
    if (shared::HasWildcards(name)) return DOS_FILE_NOT_FOUND;
    const int access = mode & DOS_OPEN_ACCESS_BITS;
    if (access > DOS_OPEN_READWRITE) return DOS_ACCESS_DENIED;
    DWORD wanted = access == DOS_OPEN_WRITE       ? GENERIC_WRITE
                   : access == DOS_OPEN_READWRITE ? GENERIC_READ | GENERIC_WRITE
                                                  : GENERIC_READ;
    const DWORD attributes = ::GetFileAttributesA(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return DOS_ACCESS_DENIED;
    // A read-only file is not opened for writing, also where the system would let the caller
    // (Wine running as root opens it).
    if (attributes != INVALID_FILE_ATTRIBUTES && access != DOS_OPEN_READ &&
        (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return DOS_ACCESS_DENIED;
    HANDLE file = ::CreateFileA(name.c_str(), wanted | FILE_WRITE_ATTRIBUTES, ShareOf(mode),
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED)
        file = ::CreateFileA(name.c_str(), wanted, ShareOf(mode), nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return win32::LastDosError();
    *handle = win32::FileNumber(file);
    return DOS_OK;
}

WORD DosCreate(const char* path, WORD attributes, HFILE* handle) {
    *handle = HFILE_ERROR;
    const std::string name = win32::AnsiName(path);
    if (win32::OnMissingDrive(name) || shared::HasWildcards(name)) return DOS_PATH_NOT_FOUND;
    const DWORD existing = ::GetFileAttributesA(name.c_str());
    if (existing != INVALID_FILE_ATTRIBUTES) {
        if ((existing & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0)
            return DOS_ACCESS_DENIED;
        if ((existing & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0)
            ::SetFileAttributesA(name.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    DWORD flags = attributes & kKeptAttributes;
    if (flags == 0) flags = FILE_ATTRIBUTE_NORMAL;
    HANDLE file =
        ::CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS, flags, nullptr);
    if (file == INVALID_HANDLE_VALUE) return win32::LastDosError();
    // Replacing a file, CreateFile may keep the old file's attributes rather than take the ones
    // asked for (Wine does): DOS gives the new file the attributes asked for. The handle, open
    // for writing, keeps writing even when they make the file read-only.
    if (existing != INVALID_FILE_ATTRIBUTES) ::SetFileAttributesA(name.c_str(), flags);
    *handle = win32::FileNumber(file);
    return DOS_OK;
}

WORD DosDelete(const char* path) {
    const std::string name = win32::AnsiName(path);
    if (win32::OnMissingDrive(name)) return DOS_PATH_NOT_FOUND;
    if (shared::HasWildcards(name)) return DOS_FILE_NOT_FOUND;
    return ::DeleteFileA(name.c_str()) ? DOS_OK : win32::LastDosError();
}

WORD DosRename(const char* oldPath, const char* newPath) {
    const std::string from = win32::AnsiName(oldPath);
    const std::string to = win32::AnsiName(newPath);
    if (win32::OnMissingDrive(from) || win32::OnMissingDrive(to)) return DOS_PATH_NOT_FOUND;
    if (shared::HasWildcards(from) || shared::HasWildcards(to)) return DOS_FILE_NOT_FOUND;
    if (::GetFileAttributesA(from.c_str()) == INVALID_FILE_ATTRIBUTES) return win32::LastDosError();
    // DOS renames within one drive only, whatever lies below the drive letters (under Wine two
    // drives may share one host file system, and the system would move the file).
    const std::string fullFrom = FullPath(from);
    const std::string fullTo = FullPath(to);
    if (!SameDrive(fullFrom, fullTo)) return DOS_NOT_SAME_DEVICE;
    const DWORD parent = ::GetFileAttributesA(ParentOf(fullTo).c_str());
    if (parent == INVALID_FILE_ATTRIBUTES || (parent & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return DOS_PATH_NOT_FOUND;
    if (::GetFileAttributesA(to.c_str()) != INVALID_FILE_ATTRIBUTES) return DOS_ACCESS_DENIED;
    return ::MoveFileA(from.c_str(), to.c_str()) ? DOS_OK : win32::LastDosError();
}

} // namespace win
