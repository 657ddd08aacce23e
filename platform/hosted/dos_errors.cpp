/*
 * Folds the many host errno values into a few DOS codes with a single switch; any value not listed
 * ends as access denied, so an unexpected failure is still reported as a failure.
 */
#include "platform/hosted/dos_errors.h"

#include <cerrno>

#include "platform/dos.h"

namespace hosted {

win::WORD DosErrorFromErrno(int error) {
    switch (error) {
    case 0:
        return win::DOS_OK;
    case ENOENT:
        return win::DOS_FILE_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return win::DOS_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE:
        return win::DOS_TOO_MANY_OPEN_FILES;
    case EBADF:
        return win::DOS_INVALID_HANDLE;
    case EEXIST:
    case ENOTEMPTY:
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case EBUSY:
    case ETXTBSY:
        return win::DOS_ACCESS_DENIED;
    default:
        return win::DOS_ACCESS_DENIED;
    }
}

} // namespace hosted
