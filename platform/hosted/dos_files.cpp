// DOS open, create and delete on the hosted file system.
//
// Callers rely on: create truncates an existing file; open of a directory fails with 5; the
// error codes of DOS.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos.h"
#include "platform/file.h"
#include "platform/hosted/dos_errors.h"
#include "platform/hosted/file_table.h"
#include "platform/hosted/host_path.h"

namespace win {

// The handle is set to HFILE_ERROR first, so each failing return leaves that value in it; a null
// path is treated as an empty one.
WORD DosOpen(const char* path, BYTE mode, HFILE* handle) {
    *handle = HFILE_ERROR;
    auto host = hosted::HostPathOf(path == nullptr ? "" : path, hosted::Charset::Oem);
    if (!host) return DOS_FILE_NOT_FOUND;
    // Only the low two bits choose the access: mode 0x42 leaves 2. A value matching neither write
    // nor read-write opens read-only.
    int access = mode & 0x03;
    int flags = access == DOS_OPEN_WRITE       ? O_WRONLY
                : access == DOS_OPEN_READWRITE ? O_RDWR
                                               : O_RDONLY;
    int fd = ::open(host->c_str(), flags | O_CLOEXEC);
    if (fd < 0) return hosted::DosErrorFromErrno(errno);
    struct stat info {};
    // The host lets a directory be opened read-only, so the type is checked after opening. The
    // descriptor is not in the file table yet and must be closed here.
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return DOS_ACCESS_DENIED;
    }
    *handle = hosted::AddOpenFile(fd, *host);
    return DOS_OK;
}

WORD DosCreate(const char* path, WORD attributes, HFILE* handle) {
    *handle = HFILE_ERROR;
    auto host = hosted::HostPathOf(path == nullptr ? "" : path, hosted::Charset::Oem);
    if (!host) return DOS_PATH_NOT_FOUND;
    // These permissions, reduced by the umask, count only when the file is new. The returned
    // handle can write even to a file created as 0444.
    mode_t permissions = (attributes & DOS_ATTR_READONLY) ? 0444 : 0666;
    int fd = ::open(host->c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, permissions);
    if (fd < 0) return hosted::DosErrorFromErrno(errno);
    *handle = hosted::AddOpenFile(fd, *host);
    return DOS_OK;
}

WORD DosDelete(const char* path) {
    auto host = hosted::HostPathOf(path == nullptr ? "" : path, hosted::Charset::Oem);
    if (!host) return DOS_FILE_NOT_FOUND;
    struct stat info {};
    // lstat does not follow links, so a link to a directory passes this test and the link itself
    // is removed.
    if (::lstat(host->c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return DOS_ACCESS_DENIED;
    if (::unlink(host->c_str()) != 0) return hosted::DosErrorFromErrno(errno);
    return DOS_OK;
}

} // namespace win
