// DOS get and set a file's last-write date and time through an open handle.
//
// The host keeps finer times; a set stamp is stored at whole seconds, and the access time is
// left alone.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/dos.h"
#include "platform/hosted/dosfs/dos_errors.h"
#include "platform/hosted/dosfs/file_table.h"
#include "platform/hosted/dosfs/host_times.h"

namespace win {

WORD DosGetFileTime(HFILE file, WORD* date, WORD* time) {
    *date = 0;
    *time = 0;
    hosted::OpenFile* open = hosted::FindOpenFile(file);
    if (open == nullptr) return DOS_INVALID_HANDLE;
    struct stat info {};
    if (::fstat(open->fd, &info) != 0) return hosted::DosErrorFromErrno(errno);
    hosted::DosStampOf(info.st_mtime, date, time);
    return DOS_OK;
}

WORD DosSetFileTime(HFILE file, WORD date, WORD time) {
    hosted::OpenFile* open = hosted::FindOpenFile(file);
    if (open == nullptr) return DOS_INVALID_HANDLE;
    if (open->writeProtected) return DOS_WRITE_PROTECTED;
    std::time_t when = hosted::HostTimeOf(date, time);
    if (when == static_cast<std::time_t>(-1)) return DOS_ACCESS_DENIED;
    struct timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
    if (::futimens(open->fd, times) != 0) return hosted::DosErrorFromErrno(errno);
    return DOS_OK;
}

} // namespace win
