// DOS get and set file attributes on the hosted file system, kept on the host files as
// host_attributes.h describes.
#include "platform/dos.h"
#include "platform/hosted/dosfs/drives.h"
#include "platform/hosted/dosfs/host_attributes.h"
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
