// The one place where host errors become DOS error codes, for the file and the directory
// services alike.
//
// Bent to DOS: a name too long for the host fails like a missing file (2), or like a missing
// path (3) when a directory is made; a level that is no directory or a link loop like a missing
// path (3); an existing name, a directory where a file is wanted, a full or read-only disk and
// every error DOS has no code for give 5 (access denied), which is what DOS gives for "cannot
// do that here".
#include "platform/hosted/dosfs/dos_errors.h"

#include <cerrno>

#include "platform/dos.h"

namespace hosted {

win::WORD DosErrorFromErrno(int error) {
    switch (error) {
    case 0:
        return win::DOS_OK;
    case ENOENT:
    case ENAMETOOLONG:
        return win::DOS_FILE_NOT_FOUND;
    case ENOTDIR:
    case ELOOP:
        return win::DOS_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE:
        return win::DOS_TOO_MANY_OPEN_FILES;
    case EBADF:
        return win::DOS_INVALID_HANDLE;
    case EXDEV:
        return win::DOS_NOT_SAME_DEVICE;
    default: // EEXIST, ENOTEMPTY, EACCES, EPERM, EISDIR, EROFS, EBUSY, ETXTBSY, ENOSPC, ...
        return win::DOS_ACCESS_DENIED;
    }
}

win::WORD DosDirectoryErrorFromErrno(int error) {
    return error == ENAMETOOLONG ? win::DOS_PATH_NOT_FOUND : DosErrorFromErrno(error);
}

} // namespace hosted
