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
    // No second slash is added after the host's root: "/" and "etc" give "/etc".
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
    // The general test below looks for a slash just after the root's text, which fails for "/"
    // because the root is itself that slash.
    if (root == "/") return !path.empty() && path[0] == '/';
    // The slash after the prefix is required so that a sibling with a longer name does not pass:
    // "/d/ab" starts with "/d/a" but is not inside it.
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                            path[root.size()] == '/');
}

// Where a symbolic link leads, when that is an existing place inside root.
std::optional<std::string> FollowInside(const std::string& link, const std::string& root) {
    // realpath resolves every link on the way and fails when the target does not exist. The result
    // is compared with root as text, so root must be in canonical form too. The buffer comes from
    // malloc, hence the free below.
    char* target = ::realpath(link.c_str(), nullptr);
    if (target == nullptr) return std::nullopt;
    std::string resolved(target);
    std::free(target);
    if (!Inside(resolved, root)) return std::nullopt;
    return resolved;
}

// Empty pieces are dropped, so repeated, leading and trailing separators add no levels: "\A\\B\"
// gives A and B. Callers that care about a leading or trailing separator must look at the text
// themselves.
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
    // The start skips root and the slash after it. When path is root itself, start lies past the
    // end and the result is empty.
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
    // An entry that cannot be examined, such as one not created yet, counts as staying on the
    // drive; only a symbolic link is looked at further.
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
    // These would join to the directory itself or its parent, which are no entries of it.
    // ResolveDosPath deals with "." and ".." before it gets here.
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    std::string path = Join(directoryHostPath, name);
    // The exact spelling costs one status call, or just the probe when that succeeds; the
    // directory's names are consulted only when it misses.
    if ((probe != nullptr && (*probe)(path, info)) || ::lstat(path.c_str(), &info) == 0) {
        if (joined != nullptr) *joined = std::move(path);
        return std::string(name);
    }
    std::optional<std::string> entry = CaseInsensitiveEntry(directoryHostPath, name, directoryInfo);
    if (!entry) return std::nullopt;
    path = Join(directoryHostPath, *entry);
    // The name came from a listing, so the entry is examined again under its real spelling, both
    // to fill info and to catch one that has gone since.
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
    // The null becomes an empty probe, which the full version tests for before using it.
    return ResolveDosPath(name, charset, nullptr);
}

namespace {

// The drive a name names: its drive letter's, or the current drive when it has none; 0 when its
// letter names no drive. rest receives the name after the drive.
char DriveOf(std::string_view name, std::string_view* rest) {
    *rest = name;
    if (name.size() < 2 || name[1] != ':') return CurrentDrive();
    rest->remove_prefix(2);
    return DriveOfName(name);
}

// The levels of a path on a drive, from the drive's root: an absolute path's own, else the
// drive's current directory's followed by the path's. Nothing when the drive has no current
// directory.
std::optional<std::vector<std::string>> LevelsFromRoot(char drive, std::string_view path,
                                                       Charset charset) {
    std::vector<std::string> levels = SplitLevels(path, charset);
    if (!path.empty() && IsSeparator(path.front())) return levels;
    std::optional<std::vector<std::string>> current = DriveCurrentDirectory(drive);
    if (!current) return std::nullopt;
    current->reserve(current->size() + levels.size());
    for (std::string& level : levels)
        current->push_back(std::move(level));
    return current;
}

// Takes the last level off the levels, to be looked up on its own, unless the path names a
// directory by its form: it ends in a separator (or is just a drive), or its last level is "."
// or "..". Nothing for such a directory.
std::optional<std::string> TakeLastLevel(std::string_view path, std::vector<std::string>& levels) {
    if (path.empty() || IsSeparator(path.back()) || levels.empty() || levels.back() == "." ||
        levels.back() == "..")
        return std::nullopt;
    std::string last = std::move(levels.back());
    levels.pop_back();
    return last;
}

// The directory a walk over the directory levels reached.
struct DirectoryWalk {
    std::string hostPath;
    std::vector<std::string> levels; // the host names of the levels below the root
    // What stat says of the directory, when the walk has just examined it (not the root).
    bool infoKnown = false;
    struct stat info {};
};

// Walks the directory levels down from the drive's folder root: "." stays, ".." goes up, every
// other level is matched without regard to case and followed, when it is a link, only to a place
// inside the root. Nothing when a level goes above the root, holds wildcards, is missing, leads
// out of the root or is no directory.
std::optional<DirectoryWalk> WalkDirectories(const std::string& root,
                                             const std::vector<std::string>& levels) {
    DirectoryWalk walk;
    walk.hostPath = root;
    walk.levels.reserve(levels.size() + 1); // the levels, and the last level when it is not there
    for (const std::string& level : levels) {
        if (level == ".") continue;
        if (level == "..") {
            if (walk.levels.empty()) return std::nullopt; // above the root
            walk.levels.pop_back();
            walk.hostPath = JoinLevels(root, walk.levels);
            walk.infoKnown = false;
            continue;
        }
        if (shared::HasWildcards(level)) return std::nullopt;
        struct stat info {};
        std::string candidate;
        std::optional<std::string> entry = FindEntry(
            walk.hostPath, level, info, walk.infoKnown ? &walk.info : nullptr, &candidate);
        if (!entry) return std::nullopt;
        if (S_ISLNK(info.st_mode)) {
            std::optional<std::string> target = FollowInside(candidate, root);
            if (!target || ::stat(target->c_str(), &info) != 0) return std::nullopt;
            candidate = *target;
            walk.levels = LevelsBelow(candidate, root);
        } else {
            walk.levels.push_back(std::move(*entry));
        }
        if (!S_ISDIR(info.st_mode)) return std::nullopt;
        walk.hostPath = std::move(candidate);
        walk.info = info;
        walk.infoKnown = true;
    }
    return walk;
}

// Looks the last level up in the directory of result (its host path and what is known of it),
// and completes result with what is found, or with where the level would be created.
void ResolveLastLevel(const std::string& root, const std::string& last,
                      const ExactEntryProbe* probe, ResolvedPath& result) {
    result.lastLevel = last;
    result.hasWildcards = shared::HasWildcards(last);
    struct stat info {};
    std::string candidate;
    std::optional<std::string> entry =
        result.hasWildcards ? std::nullopt
                            : FindEntry(result.directoryHostPath, last, info,
                                        result.directoryInfoKnown ? &result.directoryInfo : nullptr,
                                        &candidate, probe);
    if (!entry) {
        result.error = win::DOS_FILE_NOT_FOUND;
        result.hostPath = Join(result.directoryHostPath, last);
        result.entryHostPath = result.hostPath;
        result.levels.push_back(last);
        return;
    }
    result.entryHostPath = candidate;
    if (S_ISLNK(info.st_mode)) {
        std::optional<std::string> target = FollowInside(candidate, root);
        if (!target || ::stat(target->c_str(), &info) != 0) {
            result.error = win::DOS_ACCESS_DENIED;
            result.directoryHostPath.clear();
            result.entryHostPath.clear();
            result.levels.clear();
            return;
        }
        candidate = *target;
        result.levels = LevelsBelow(candidate, root);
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
}

} // namespace

ResolvedPath ResolveDosPath(std::string_view name, Charset charset, const ExactEntryProbe& probe) {
    ResolvedPath result;
    if (name.empty()) return result;
    std::string_view rest;
    const char drive = DriveOf(name, &rest);
    if (drive == 0) return result;
    result.drive = drive;
    std::optional<std::string> root = DriveFolder(drive);
    if (!root) return result;

    std::optional<std::vector<std::string>> levels = LevelsFromRoot(drive, rest, charset);
    if (!levels) return result;
    const std::optional<std::string> last = TakeLastLevel(rest, *levels);
    std::optional<DirectoryWalk> walk = WalkDirectories(*root, *levels);
    if (!walk) return result;

    result.directoryHostPath = std::move(walk->hostPath);
    result.directoryInfoKnown = walk->infoKnown;
    result.directoryInfo = walk->info;
    result.levels = std::move(walk->levels);
    if (!last) {
        result.error = win::DOS_OK;
        result.hostPath = result.directoryHostPath;
        result.entryHostPath = result.directoryHostPath;
        result.isDirectory = true;
        return result;
    }
    ResolveLastLevel(*root, *last, probe ? &probe : nullptr, result);
    return result;
}

std::optional<std::string> HostPathOf(std::string_view name, Charset charset) {
    ResolvedPath resolved = ResolveDosPath(name, charset);
    // Wildcards also give error 2, so they are turned away here before the error test, which lets
    // 2 through for files still to be created.
    if (resolved.hasWildcards) return std::nullopt;
    if (resolved.error != win::DOS_OK && resolved.error != win::DOS_FILE_NOT_FOUND)
        return std::nullopt;
    return resolved.hostPath;
}

} // namespace hosted
