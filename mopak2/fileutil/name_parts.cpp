// RETRIEVEFILEPATH, RETRIEVEFILENAME and FILEEXTENSION: the parts of a path, on the text alone.
// The separators are ":" and "\" only; "/" is an ordinary character.
#include "mopak2/fileutil/fileutil.h"

namespace fileutil {
namespace {

// The position after the last separator (0 when there is none).
std::size_t NameStart(std::string_view path) {
    std::size_t last = path.find_last_of(":\\");
    return last == std::string_view::npos ? 0 : last + 1;
}

} // namespace

std::string DirectoryPart(std::string_view path) {
    return std::string(path.substr(0, NameStart(path)));
}

std::string FileNamePart(std::string_view path) {
    return std::string(path.substr(NameStart(path)));
}

std::string ExtensionPart(std::string_view path) {
    std::size_t last = path.find_last_of(".:\\");
    if (last == std::string_view::npos || path[last] != '.') return std::string();
    return std::string(path.substr(last));
}

} // namespace fileutil

extern "C" {

MOPAK2_API HostString MOPAK2_CALL RETRIEVEFILEPATH(const char* path) {
    return fileutil::ToHostString(fileutil::DirectoryPart(fileutil::ArgumentText(path)));
}

MOPAK2_API HostString MOPAK2_CALL RETRIEVEFILENAME(const char* path) {
    return fileutil::ToHostString(fileutil::FileNamePart(fileutil::ArgumentText(path)));
}

MOPAK2_API HostString MOPAK2_CALL FILEEXTENSION(const char* path) {
    return fileutil::ToHostString(fileutil::ExtensionPart(fileutil::ArgumentText(path)));
}

} // extern "C"
