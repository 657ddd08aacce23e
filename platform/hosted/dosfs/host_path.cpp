// Name resolution: a DOS path given to a file service becomes a host path in UTF-8, confined to
// its drive's host folder.
#include "platform/hosted/dosfs/host_path.h"

#include <sys/stat.h>

#include <cstdlib>
#include <utility>

#include "platform/dos.h"
#include "platform/hosted/dosfs/dos_path_form.h"
#include "platform/hosted/dosfs/drives.h"
#include "platform/hosted/dosfs/name_cache.h"
#include "platform/shared/name_match.h"

namespace hosted {
namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

std::string Join(const std::string& directory, std::string_view name) {
    std::string path;
    path.reserve(directory.size() + 1 + name.size());
    path = directory;
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

std::string JoinLevels(const std::string& root, const std::vector<std::string>& levels) {
    std::string path = root;
    for (const std::string& level : levels)
        path = Join(path, level);
    return path;
}

// True when path (canonical) is root or lies below it.
bool Inside(const std::string& path, const std::string& root) {
    if (root == "/") return !path.empty() && path[0] == '/';
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                            path[root.size()] == '/');
}

// Where a symbolic link leads, when that is an existing place inside root.
std::optional<std::string> FollowInside(const std::string& link, const std::string& root) {
    char* target = ::realpath(link.c_str(), nullptr);
    if (target == nullptr) return std::nullopt;
    std::string resolved(target);
    std::free(target);
    if (!Inside(resolved, root)) return std::nullopt;
    return resolved;
}

std::vector<std::string> SplitLevels(std::string_view text, Charset charset) {
    std::vector<std::string> parts;
    std::size_t separators = 0;
    for (char c : text)
        separators += IsSeparator(c) ? 1 : 0;
    parts.reserve(separators + 1);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = start;
        while (end < text.size() && !IsSeparator(text[end]))
            ++end;
        if (end > start) parts.push_back(ToUtf8(text.substr(start, end - start), charset));
        start = end + 1;
    }
    return parts;
}

} // namespace

std::vector<std::string> LevelsBelow(const std::string& path, const std::string& root) {
    std::vector<std::string> levels;
    std::size_t start = root == "/" ? 1 : root.size() + 1;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) levels.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return levels;
}

bool StaysOnDrive(const std::string& hostPath, char drive) {
    struct stat info {};
    if (::lstat(hostPath.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    std::optional<std::string> root = DriveFolder(drive);
    return root && FollowInside(hostPath, *root).has_value();
}

namespace {

// MatchEntry that also gives what lstat says of the entry found, so that the caller need not
// ask again; nullopt when no entry matches or it cannot be examined. directoryInfo, when given,
// is what stat says of the directory.
// joined, when given, receives the entry's host path.
std::optional<std::string> FindEntry(const std::string& directoryHostPath, std::string_view name,
                                     struct stat& info, const struct stat* directoryInfo = nullptr,
                                     std::string* joined = nullptr,
                                     const ExactEntryProbe* probe = nullptr) {
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    std::string path = Join(directoryHostPath, name);
    if ((probe != nullptr && (*probe)(path, info)) || ::lstat(path.c_str(), &info) == 0) {
        if (joined != nullptr) *joined = std::move(path);
        return std::string(name);
    }
    std::optional<std::string> entry = CaseInsensitiveEntry(directoryHostPath, name, directoryInfo);
    if (!entry) return std::nullopt;
    path = Join(directoryHostPath, *entry);
    if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
    if (joined != nullptr) *joined = std::move(path);
    return entry;
}

} // namespace

std::optional<std::string> MatchEntry(const std::string& directoryHostPath, std::string_view name) {
    struct stat info {};
    return FindEntry(directoryHostPath, name, info);
}

ResolvedPath ResolveDosPath(std::string_view name, Charset charset) {
    return ResolveDosPath(name, charset, nullptr);
}

ResolvedPath ResolveDosPath(std::string_view name, Charset charset, const ExactEntryProbe& probe) {
    ResolvedPath result;
    if (name.empty()) return result;
    std::string_view rest = name;
    char drive = CurrentDrive();
    if (rest.size() >= 2 && rest[1] == ':') {
        drive = DriveOfName(rest);
        if (drive == 0) return result;
        rest.remove_prefix(2);
    }
    result.drive = drive;
    std::optional<std::string> root = DriveFolder(drive);
    if (!root) return result;

    std::vector<std::string> parts = SplitLevels(rest, charset);
    bool absolute = !rest.empty() && IsSeparator(rest.front());
    if (!absolute) {
        std::optional<std::vector<std::string>> current = DriveCurrentDirectory(drive);
        if (!current) return result;
        current->reserve(current->size() + parts.size());
        for (std::string& part : parts)
            current->push_back(std::move(part));
        parts = std::move(*current);
    }

    // The last level is looked up on its own unless the name ends in a separator (or is just a
    // drive), or the last level is "." or "..": then the name is a directory.
    std::string last;
    bool namesDirectory = rest.empty() || IsSeparator(rest.back()) || parts.empty() ||
                          parts.back() == "." || parts.back() == "..";
    if (!namesDirectory) {
        last = parts.back();
        parts.pop_back();
    }

    std::string real = *root;
    std::vector<std::string> walked;
    walked.reserve(parts.size() + 1); // the levels, and the last level when it is not there
    // What stat says of the directory real, when the walk has just examined it.
    struct stat realInfo {};
    bool realKnown = false;
    for (const std::string& part : parts) {
        if (part == ".") continue;
        if (part == "..") {
            if (walked.empty()) return result; // above the root
            walked.pop_back();
            real = JoinLevels(*root, walked);
            realKnown = false;
            continue;
        }
        if (shared::HasWildcards(part)) return result;
        struct stat info {};
        std::string candidate;
        std::optional<std::string> entry =
            FindEntry(real, part, info, realKnown ? &realInfo : nullptr, &candidate);
        if (!entry) return result;
        if (S_ISLNK(info.st_mode)) {
            std::optional<std::string> target = FollowInside(candidate, *root);
            if (!target || ::stat(target->c_str(), &info) != 0) return result;
            candidate = *target;
            walked = LevelsBelow(candidate, *root);
        } else {
            walked.push_back(std::move(*entry));
        }
        if (!S_ISDIR(info.st_mode)) return result;
        real = std::move(candidate);
        realInfo = info;
        realKnown = true;
    }

    result.directoryHostPath = real;
    result.directoryInfoKnown = realKnown;
    result.directoryInfo = realInfo;
    result.levels = std::move(walked);
    if (namesDirectory) {
        result.error = win::DOS_OK;
        result.hostPath = real;
        result.entryHostPath = std::move(real);
        result.isDirectory = true;
        return result;
    }
    result.lastLevel = last;
    result.hasWildcards = shared::HasWildcards(last);
    struct stat info {};
    std::string candidate;
    std::optional<std::string> entry =
        result.hasWildcards ? std::nullopt
                            : FindEntry(real, last, info, realKnown ? &realInfo : nullptr,
                                        &candidate, probe ? &probe : nullptr);
    if (!entry) {
        result.error = win::DOS_FILE_NOT_FOUND;
        result.hostPath = Join(real, last);
        result.entryHostPath = result.hostPath;
        result.levels.push_back(last);
        return result;
    }
    result.entryHostPath = candidate;
    if (S_ISLNK(info.st_mode)) {
        std::optional<std::string> target = FollowInside(candidate, *root);
        if (!target || ::stat(target->c_str(), &info) != 0) {
            result.error = win::DOS_ACCESS_DENIED;
            result.directoryHostPath.clear();
            result.entryHostPath.clear();
            result.levels.clear();
            return result;
        }
        candidate = *target;
        result.levels = LevelsBelow(candidate, *root);
        std::size_t slash = candidate.rfind('/');
        result.directoryHostPath = slash == 0 ? "/" : candidate.substr(0, slash);
        result.directoryInfoKnown = false;
    } else {
        result.levels.push_back(std::move(*entry));
    }
    result.error = win::DOS_OK;
    result.hostPath = std::move(candidate);
    result.isDirectory = S_ISDIR(info.st_mode);
    result.hostInfoKnown = true;
    result.hostInfo = info;
    return result;
}

std::optional<std::string> HostPathOf(std::string_view name, Charset charset) {
    ResolvedPath resolved = ResolveDosPath(name, charset);
    if (resolved.hasWildcards) return std::nullopt;
    if (resolved.error != win::DOS_OK && resolved.error != win::DOS_FILE_NOT_FOUND)
        return std::nullopt;
    return resolved.hostPath;
}

} // namespace hosted
