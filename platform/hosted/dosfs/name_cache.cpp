// The kept names of host directories for case-insensitive lookup.
#include "platform/hosted/dosfs/name_cache.h"

#include <dirent.h>
#include <sys/stat.h>

#include <list>
#include <mutex>
#include <set>
#include <unordered_map>
#include <utility>

#include "platform/shared/name_match.h"

namespace hosted {
namespace {

// A directory's identity and time stamps; equal stamps mean unchanged entries.
struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    timespec changed{};
    timespec modified{};
    bool operator==(const Stamp& o) const {
        return device == o.device && inode == o.inode && changed.tv_sec == o.changed.tv_sec &&
               changed.tv_nsec == o.changed.tv_nsec && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec;
    }
};

Stamp StampFrom(const struct stat& info) {
    return Stamp{info.st_dev, info.st_ino, info.st_ctim, info.st_mtim};
}

std::optional<Stamp> StampOf(const std::string& directory) {
    struct stat info {};
    if (::stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
    return StampFrom(info);
}

// The names of one directory by their case-folded form; each set in byte order.
struct KeptNames {
    Stamp stamp;
    std::unordered_map<std::string, std::set<std::string>> byFolded;
};

// At most this many directories are kept; the one used longest ago goes first.
constexpr std::size_t kKeptDirectories = 64;

std::mutex lock;
std::list<std::pair<std::string, KeptNames>> kept; // most recently used first

KeptNames* Find(const std::string& directory) {
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->first == directory) {
            kept.splice(kept.begin(), kept, it);
            return &kept.front().second;
        }
    }
    return nullptr;
}

void Forget(const std::string& directory) {
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->first == directory) {
            kept.erase(it);
            return;
        }
    }
}

// Reads the directory's names; nullptr when it cannot be read.
KeptNames* ReadNames(const std::string& directory, const Stamp& stamp) {
    Forget(directory);
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) return nullptr;
    KeptNames names;
    names.stamp = stamp;
    while (const dirent* entry = ::readdir(dir)) {
        std::string name(entry->d_name);
        if (name == "." || name == "..") continue;
        names.byFolded[shared::FoldCase(name)].insert(std::move(name));
    }
    ::closedir(dir);
    kept.emplace_front(directory, std::move(names));
    if (kept.size() > kKeptDirectories) kept.pop_back();
    return &kept.front().second;
}

} // namespace

std::optional<std::string> CaseInsensitiveEntry(const std::string& directoryHostPath,
                                                std::string_view name,
                                                const struct stat* directoryInfo) {
    std::lock_guard guard(lock);
    std::optional<Stamp> stamp = directoryInfo != nullptr && S_ISDIR(directoryInfo->st_mode)
                                     ? StampFrom(*directoryInfo)
                                     : StampOf(directoryHostPath);
    if (!stamp) {
        Forget(directoryHostPath);
        return std::nullopt;
    }
    KeptNames* names = Find(directoryHostPath);
    if (names == nullptr || !(names->stamp == *stamp)) names = ReadNames(directoryHostPath, *stamp);
    if (names == nullptr) return std::nullopt;
    auto found = names->byFolded.find(shared::FoldCase(name));
    if (found == names->byFolded.end() || found->second.empty()) return std::nullopt;
    return *found->second.begin();
}

EntryChange::EntryChange(std::string directoryHostPath, const struct stat* directoryInfo)
    : directory_(std::move(directoryHostPath)), namesCurrent_(false) {
    std::lock_guard guard(lock);
    KeptNames* names = Find(directory_);
    if (names == nullptr) return;
    std::optional<Stamp> stamp = directoryInfo != nullptr && S_ISDIR(directoryInfo->st_mode)
                                     ? StampFrom(*directoryInfo)
                                     : StampOf(directory_);
    namesCurrent_ = stamp && names->stamp == *stamp;
}

// The folder's kept names after a change to one of its entries, with the folder's stamp now, or
// null when nothing is kept or the kept names cannot follow the change (they were not those on
// disk before it, or the folder cannot be examined), in which case they are forgotten.
// Called with the lock held.
static KeptNames* NamesToFollow(const std::string& directory, bool namesCurrent, Stamp* stampNow) {
    KeptNames* names = Find(directory);
    if (names == nullptr) return nullptr;
    std::optional<Stamp> stamp = StampOf(directory);
    if (!namesCurrent || !stamp) {
        Forget(directory);
        return nullptr;
    }
    *stampNow = *stamp;
    return names;
}

void EntryChange::Added(const std::string& name) {
    std::lock_guard guard(lock);
    Stamp stamp;
    KeptNames* names = NamesToFollow(directory_, namesCurrent_, &stamp);
    if (names == nullptr) return;
    names->byFolded[shared::FoldCase(name)].insert(name);
    names->stamp = stamp;
}

void EntryChange::Removed(const std::string& name) {
    std::lock_guard guard(lock);
    Stamp stamp;
    KeptNames* names = NamesToFollow(directory_, namesCurrent_, &stamp);
    if (names == nullptr) return;
    auto found = names->byFolded.find(shared::FoldCase(name));
    if (found != names->byFolded.end()) found->second.erase(name);
    names->stamp = stamp;
}

void ForgetKeptNames() {
    std::lock_guard guard(lock);
    kept.clear();
}

} // namespace hosted
