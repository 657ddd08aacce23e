// Whether two DOS names denote the same file of the hosted file system: the same host file,
// whatever links or spellings lead to it.
#include <sys/stat.h>

#include "platform/dos.h"
#include "platform/hosted/dosfs/host_path.h"

namespace {

// What stat says of the host file a name leads to; false when the name leads to none. The
// lookup has just asked it for a name whose last level it looked up.
bool HostFileOf(const char* path, struct stat& info) {
    const hosted::ResolvedPath resolved =
        hosted::ResolveDosPath(path == nullptr ? "" : path, hosted::Charset::Oem);
    if (resolved.hasWildcards || resolved.error != win::DOS_OK) return false;
    if (resolved.hostInfoKnown) {
        info = resolved.hostInfo;
        return true;
    }
    return ::stat(resolved.hostPath.c_str(), &info) == 0;
}

} // namespace

namespace win {

BOOL DosSameFile(const char* path1, const char* path2) {
    struct stat info1 {};
    struct stat info2 {};
    if (!HostFileOf(path1, info1) || !HostFileOf(path2, info2)) return FALSE;
    return info1.st_dev == info2.st_dev && info1.st_ino == info2.st_ino ? TRUE : FALSE;
}

} // namespace win
