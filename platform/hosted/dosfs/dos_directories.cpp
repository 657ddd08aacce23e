// DOS directory services on the hosted file system: create a directory, the current drive and
// the current directory of each drive.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/dos.h"
#include "platform/hosted/dosfs/dos_errors.h"
#include "platform/hosted/dosfs/drives.h"
#include "platform/hosted/dosfs/host_path.h"
#include "platform/hosted/dosfs/name_cache.h"
#include "platform/hosted/kernel/charset.h"

namespace {

// The drive letter of a DOS drive number (0 the current drive, 1 A:, ...), or 0.
char LetterOf(win::BYTE drive) {
    if (drive == 0) return hosted::CurrentDrive();
    if (drive > 26) return 0;
    return static_cast<char>('A' + drive - 1);
}

} // namespace

namespace win {

WORD DosMakeDirectory(const char* path) {
    hosted::ResolvedPath resolved =
        hosted::ResolveDosPath(path == nullptr ? "" : path, hosted::Charset::Oem);
    if (resolved.hasWildcards) return DOS_PATH_NOT_FOUND;
    if (resolved.error == DOS_OK) return DOS_ACCESS_DENIED; // it exists
    if (resolved.error != DOS_FILE_NOT_FOUND) return resolved.error;
    if (hosted::DriveWriteProtected(resolved.drive)) return DOS_WRITE_PROTECTED;
    hosted::EntryChange change(resolved.directoryHostPath);
    if (::mkdir(resolved.hostPath.c_str(), 0777) != 0)
        return hosted::DosDirectoryErrorFromErrno(errno);
    change.Added(resolved.lastLevel);
    return DOS_OK;
}

BYTE DosGetCurrentDrive() {
    return static_cast<BYTE>(hosted::CurrentDrive() - 'A');
}

WORD DosGetCurrentDirectory(BYTE drive, char* buffer, UINT size) {
    if (buffer != nullptr && size > 0) buffer[0] = '\0';
    char letter = LetterOf(drive);
    std::optional<std::vector<std::string>> levels =
        letter == 0 ? std::nullopt : hosted::DriveCurrentDirectory(letter);
    if (!levels) return DOS_INVALID_DRIVE;
    std::string text;
    for (const std::string& level : *levels) {
        if (!text.empty()) text += '\\';
        // A host name with no OEM spelling is shown with "_" for what cannot be spelled.
        std::optional<std::string> oem = hosted::FromUtf8(level, hosted::Charset::Oem);
        if (oem) {
            text += *oem;
        } else {
            for (char c : level)
                if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
                    text += (static_cast<unsigned char>(c) < 0x80) ? c : '_';
        }
    }
    if (buffer == nullptr || text.size() + 1 > size) return DOS_BUFFER_OVERFLOW;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return DOS_OK;
}

WORD DosSetCurrentDirectory(const char* path) {
    hosted::ResolvedPath resolved =
        hosted::ResolveDosPath(path == nullptr ? "" : path, hosted::Charset::Oem);
    if (resolved.error != DOS_OK || !resolved.isDirectory) return DOS_PATH_NOT_FOUND;
    if (!hosted::SetDriveCurrentDirectory(resolved.drive, resolved.levels))
        return DOS_PATH_NOT_FOUND;
    return DOS_OK;
}

} // namespace win
