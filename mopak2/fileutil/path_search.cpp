// FSEARCH: looks for a normal file under its own name, then in each directory of a list.
#include "mopak2/fileutil/fileutil.h"

namespace fileutil {

// For "A.DLL" and the list "C:\BIN;D:" the candidates are "A.DLL", "C:\BIN\A.DLL" and "D:A.DLL",
// and the first one accepted ends the search.
std::string SearchPathList(std::string_view name, std::string_view directoryList,
                           const std::function<bool(const std::string&)>& found) {
    std::string candidate(name);
    if (found(candidate)) return candidate;
    std::size_t position = 0;
    while (position < directoryList.size()) {
        std::size_t end = directoryList.find(';', position);
        if (end == std::string_view::npos) end = directoryList.size();
        std::string_view element = directoryList.substr(position, end - position);
        candidate.assign(element);
        // An empty element, as between two semicolons, also gets the backslash and so names the
        // root of the current drive.
        if (element.empty() || (element.back() != ':' && element.back() != '\\')) candidate += '\\';
        candidate += name;
        if (found(candidate)) return candidate;
        // After the last element this lies beyond the list's end, and after a closing semicolon
        // exactly at it; both end the loop without a further candidate.
        position = end + 1;
    }
    return std::string();
}

} // namespace fileutil

extern "C" MOPAK2_API HostString MOPAK2_CALL FSEARCH(const char* name, const char* directoryList) {
    // The result is the candidate as it was joined, since DosName is applied only inside the
    // search.
    std::string result = fileutil::SearchPathList(
        fileutil::ArgumentText(name), fileutil::ArgumentText(directoryList),
        [](const std::string& candidate) { return fileutil::FindNormalFile(candidate); });
    return fileutil::ToHostString(result);
}
