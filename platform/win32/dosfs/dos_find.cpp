// DOS find first over FindFirstFile.
//
// Where Win32 and DOS differ, the DOS rules are kept: the system's "*" matches every name, a
// name with an extension too, and "*.*" even names without a dot, whereas DOS splits pattern and
// name into base and extension and matches each part alone (so "*" finds only names without
// an extension); each entry the system gives is therefore matched again with the DOS rules.
// Search attribute 0 finds normal, read-only and archive files only; hidden and system files and
// directories only when their bits are asked for; there are no volume labels. The name shown is
// the entry's 8.3 name (its short name, when the system made one), in the OEM character set.
#include <cstring>
#include <string>

#include "platform/dos.h"
#include "platform/shared/name_match.h"
#include "platform/win32/dosfs/dos_support.h"

namespace {

constexpr win::WORD kSearchable =
    win::DOS_ATTR_HIDDEN | win::DOS_ATTR_SYSTEM | win::DOS_ATTR_DIRECTORY;
constexpr DWORD kDosAttributeBits = 0x3F;

// The last level of a path: what follows the last backslash, slash or drive colon.
std::string LastLevel(const std::string& path) {
    const std::size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

void CopyName(const std::string& name, char* target, std::size_t capacity) {
    const std::size_t shown = std::min(name.size(), capacity - 1);
    std::memcpy(target, name.data(), shown);
    target[shown] = '\0';
}

bool Accept(const WIN32_FIND_DATAA& entry, const std::string& pattern, win::WORD searchAttributes,
            win::DosFindData* found) {
    const std::string name = entry.cFileName;
    if (name == "." || name == "..") return false;
    const auto attributes = static_cast<win::WORD>(entry.dwFileAttributes & kDosAttributeBits);
    if ((attributes & kSearchable & ~searchAttributes) != 0) return false;
    const std::string alias = entry.cAlternateFileName;
    if (!shared::MatchesPattern(name, pattern) &&
        (alias.empty() || !shared::MatchesPattern(alias, pattern)))
        return false;
    *found = win::DosFindData{};
    found->attributes = static_cast<win::BYTE>(attributes);
    FILETIME local{};
    ::FileTimeToLocalFileTime(&entry.ftLastWriteTime, &local);
    ::FileTimeToDosDateTime(&local, &found->date, &found->time);
    found->size = (attributes & win::DOS_ATTR_DIRECTORY) != 0 ? 0
                  : entry.nFileSizeHigh != 0                  ? 0xFFFFFFFF
                                                              : entry.nFileSizeLow;
    const std::string& shortName = alias.empty() ? name : alias;
    CopyName(win32::OemName(shortName.c_str()), found->name, sizeof found->name);
    CopyName(win32::OemName(name.c_str()), found->longName, sizeof found->longName);
    return true;
}

} // namespace

namespace win {

WORD DosFindFirst(const char* pattern, WORD searchAttributes, DosFindData* found) {
    *found = DosFindData{};
    const std::string ansiPattern = win32::AnsiName(pattern);
    const std::string lastLevel = LastLevel(ansiPattern);
    if (win32::OnMissingDrive(ansiPattern)) return DOS_PATH_NOT_FOUND;
    if (searchAttributes == DOS_ATTR_VOLUME || lastLevel.empty()) return DOS_NO_MORE_FILES;
    WIN32_FIND_DATAA entry{};
    HANDLE search = ::FindFirstFileA(ansiPattern.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_DRIVE ||
                       error == ERROR_INVALID_NAME || error == ERROR_DIRECTORY
                   ? DOS_PATH_NOT_FOUND
                   : DOS_NO_MORE_FILES;
    }
    WORD result = DOS_NO_MORE_FILES;
    do {
        if (Accept(entry, lastLevel, searchAttributes, found)) {
            result = DOS_OK;
            break;
        }
    } while (::FindNextFileA(search, &entry));
    ::FindClose(search);
    return result;
}

} // namespace win
