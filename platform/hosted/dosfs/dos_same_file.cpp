// Whether two DOS names denote the same file of the hosted file system: the same host file,
// whatever links or spellings lead to it.
#include <sys/stat.h>

#include "platform/dos.h"
#include "platform/hosted/dosfs/host_path.h"

namespace win {

BOOL DosSameFile(const char* path1, const char* path2) {
    auto host1 = hosted::HostPathOf(path1 == nullptr ? "" : path1, hosted::Charset::Oem);
    auto host2 = hosted::HostPathOf(path2 == nullptr ? "" : path2, hosted::Charset::Oem);
    if (!host1 || !host2) return FALSE;
    struct stat info1 {};
    struct stat info2 {};
    if (::stat(host1->c_str(), &info1) != 0 || ::stat(host2->c_str(), &info2) != 0) return FALSE;
    return info1.st_dev == info2.st_dev && info1.st_ino == info2.st_ino ? TRUE : FALSE;
}

} // namespace win
