// DOS get and set file attributes on the hosted file system.
//
// Callers rely on: 0x01 read-only, 0x02 hidden, 0x04 system, 0x10 directory, 0x20 archive;
// a directory reports 0x10; 2 for a missing file and 3 for a missing directory. Setting the
// volume bit, or the directory bit on a file, fails with 5 as on DOS; bits above 0x20 are
// ignored.
#include "platform/dos.h"
#include "platform/hosted/dosfs/dos_attributes.h"
#include "platform/hosted/dosfs/drives.h"
#include "platform/hosted/dosfs/host_path.h"

namespace win {

WORD DosGetAttributes(const char* path, WORD* attributes) {
    *attributes = 0;
    hosted::ResolvedPath resolved =
        hosted::ResolveDosPath(path == nullptr ? "" : path, hosted::Charset::Oem);
    if (resolved.hasWildcards) return DOS_FILE_NOT_FOUND;
    if (resolved.error != DOS_OK) return resolved.error;
    return hosted::ReadDosAttributes(resolved.hostPath, attributes);
}

WORD DosSetAttributes(const char* path, WORD attributes) {
    hosted::ResolvedPath resolved =
        hosted::ResolveDosPath(path == nullptr ? "" : path, hosted::Charset::Oem);
    if (resolved.hasWildcards) return DOS_FILE_NOT_FOUND;
    if (resolved.error != DOS_OK) return resolved.error;
    if (hosted::DriveWriteProtected(resolved.drive)) return DOS_WRITE_PROTECTED;
    return hosted::WriteDosAttributes(resolved.hostPath, attributes & 0x3F);
}

} // namespace win
