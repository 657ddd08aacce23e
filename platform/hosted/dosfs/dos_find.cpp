// DOS find first on the hosted file system.
//
// Bent to the host: the directory's entries are searched in byte order of their host names (a
// host directory has no order of its own), entries whose names have no DOS (OEM) spelling are
// not shown, and there are no volume labels and no "." and ".." entries.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/hosted/dosfs/host_attributes.h"
#include "platform/hosted/dosfs/host_path.h"
#include "platform/hosted/dosfs/host_times.h"
#include "platform/hosted/kernel/charset.h"
#include "platform/shared/name_match.h"

namespace {

constexpr win::WORD kSearchable =
    win::DOS_ATTR_HIDDEN | win::DOS_ATTR_SYSTEM | win::DOS_ATTR_DIRECTORY;

// Fills found for the entry at hostPath named name (UTF-8) when the search attributes allow
// it. known, when given, is what stat says of hostPath, as the name's lookup has just found.
bool Accept(const std::string& hostPath, const std::string& name, win::WORD searchAttributes,
            win::DosFindData* found, const struct stat* known = nullptr) {
    std::optional<std::string> oemName = hosted::FromUtf8(name, hosted::Charset::Oem);
    if (!oemName) return false;
    struct stat info {};
    if (known != nullptr)
        info = *known;
    else if (::stat(hostPath.c_str(), &info) != 0)
        return false;
    win::WORD attributes = 0;
    if (hosted::ReadDosAttributes(hostPath, info, &attributes) != win::DOS_OK) return false;
    if ((attributes & kSearchable & ~searchAttributes) != 0) return false;
    *found = win::DosFindData{};
    found->attributes = static_cast<win::BYTE>(attributes);
    hosted::DosStampOf(info.st_mtime, &found->date, &found->time);
    found->size = S_ISDIR(info.st_mode) ? 0
                  : info.st_size > static_cast<off_t>(UINT_MAX)
                      ? UINT_MAX
                      : static_cast<win::DWORD>(info.st_size);
    std::size_t shown = std::min<std::size_t>(oemName->size(), sizeof found->name - 1);
    std::memcpy(found->name, oemName->data(), shown);
    std::size_t whole = std::min<std::size_t>(oemName->size(), sizeof found->longName - 1);
    std::memcpy(found->longName, oemName->data(), whole);
    return true;
}

// The entries of a host directory, sorted by their host names.
std::vector<std::string> SortedEntries(const std::string& directoryHostPath) {
    std::vector<std::string> names;
    DIR* directory = ::opendir(directoryHostPath.c_str());
    if (directory == nullptr) return names;
    while (const dirent* entry = ::readdir(directory)) {
        std::string name(entry->d_name);
        if (name != "." && name != "..") names.push_back(std::move(name));
    }
    ::closedir(directory);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

namespace win {

WORD DosFindFirst(const char* pattern, WORD searchAttributes, DosFindData* found) {
    *found = DosFindData{};
    hosted::ResolvedPath resolved =
        hosted::ResolveDosPath(pattern == nullptr ? "" : pattern, hosted::Charset::Oem);
    if (resolved.error == DOS_PATH_NOT_FOUND) return DOS_PATH_NOT_FOUND;
    // A volume label search, an empty last level, and a link that leaves the drive find nothing.
    if (searchAttributes == DOS_ATTR_VOLUME || resolved.lastLevel.empty() ||
        resolved.error == DOS_ACCESS_DENIED)
        return DOS_NO_MORE_FILES;
    if (!resolved.hasWildcards) {
        if (resolved.error != DOS_OK) return DOS_NO_MORE_FILES;
        // The entry's own name, also when it is a link to a file elsewhere on the drive.
        std::string name = resolved.entryHostPath.substr(resolved.entryHostPath.rfind('/') + 1);
        return Accept(resolved.hostPath, name, searchAttributes, found,
                      resolved.hostInfoKnown ? &resolved.hostInfo : nullptr)
                   ? DOS_OK
                   : DOS_NO_MORE_FILES;
    }
    for (const std::string& name : SortedEntries(resolved.directoryHostPath)) {
        if (!shared::MatchesPattern(name, resolved.lastLevel)) continue;
        std::string hostPath =
            resolved.directoryHostPath + (resolved.directoryHostPath == "/" ? "" : "/") + name;
        if (!hosted::StaysOnDrive(hostPath, resolved.drive)) continue;
        if (Accept(hostPath, name, searchAttributes, found)) return DOS_OK;
    }
    return DOS_NO_MORE_FILES;
}

} // namespace win
