// The drive table: drive letters, their host folders, the current drive and the current
// directory of each drive.
#include "platform/hosted/dosfs/drives.h"
#include "platform/hosted/dosfs/host_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <mutex>

namespace hosted {
namespace {

// Keeps one process-wide table of 26 drive slots, and turns drive letters into host folders and
// current directories for path lookup. The public functions turn the letter into an index first
// and reject anything outside A to Z, then read or change the table under its mutex. Until a first
// mapping succeeds, the table's slots are bypassed: Z stands for the host root, and its current
// directory is the process's own. Results are returned as copies, so callers hold nothing that a
// later remapping could change.
struct Drive {
    bool mapped = false;
    std::string folder;              // canonical host folder, no trailing slash ("/" for the root)
    std::vector<std::string> levels; // current directory below the folder
};

// Write protection sits beside the drives, not inside Drive, so that MapDrive can replace a whole
// slot without losing the letter's mark.
struct DriveTable {
    std::mutex lock;
    std::array<Drive, 26> drives;
    std::array<bool, 26> writeProtected{};
    bool anyMapped = false;
    char current = 'Z';
};

DriveTable& Table() {
    static DriveTable table;
    return table;
}

// The index 0..25 of a drive letter, or -1.
int IndexOf(char letter) {
    if (letter >= 'a' && letter <= 'z') return letter - 'a';
    if (letter >= 'A' && letter <= 'Z') return letter - 'A';
    return -1;
}

// The slash test keeps a root folder from doubling its separator: "/" with {"A", "B"} gives
// "/A/B", and "/srv/c" with {"A"} gives "/srv/c/A".
std::string JoinHost(const std::string& folder, const std::vector<std::string>& levels) {
    std::string path = folder;
    for (const std::string& level : levels) {
        if (path.empty() || path.back() != '/') path += '/';
        path += level;
    }
    return path;
}

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The process's current directory as levels below the host root.
std::optional<std::vector<std::string>> ProcessDirectory() {
    // With a null buffer, getcwd allocates the result itself, so it must be freed here once
    // copied.
    char* cwd = ::getcwd(nullptr, 0);
    if (cwd == nullptr) return std::nullopt;
    std::string path(cwd);
    std::free(cwd);
    return LevelsBelow(path, "/");
}

} // namespace

bool MapDrive(char letter, const std::string& hostFolder) {
    int index = IndexOf(letter);
    if (index < 0 || hostFolder.empty()) return false;
    // Resolving and checking the folder come before the lock is taken, so a failure leaves an
    // earlier mapping of the letter untouched.
    char* canonical = ::realpath(hostFolder.c_str(), nullptr);
    if (canonical == nullptr) return false;
    std::string folder(canonical);
    std::free(canonical);
    if (!IsDirectory(folder)) return false;
    DriveTable& table = Table();
    std::lock_guard guard(table.lock);
    table.drives[index] = Drive{true, folder, {}};
    // Only the first mapping moves the current drive: mapping C first gives 'A' + 2 = 'C', and
    // mapping A afterwards leaves it at C. This test must come before anyMapped is set.
    if (!table.anyMapped) table.current = static_cast<char>('A' + index);
    table.anyMapped = true;
    return true;
}

void UnmapAllDrives() {
    DriveTable& table = Table();
    std::lock_guard guard(table.lock);
    table.drives = {};
    table.writeProtected = {};
    table.anyMapped = false;
    table.current = 'Z';
}

void SetDriveWriteProtected(char letter, bool writeProtected) {
    int index = IndexOf(letter);
    if (index < 0) return;
    DriveTable& table = Table();
    std::lock_guard guard(table.lock);
    table.writeProtected[static_cast<std::size_t>(index)] = writeProtected;
}

bool DriveWriteProtected(char letter) {
    int index = IndexOf(letter);
    if (index < 0) return false;
    DriveTable& table = Table();
    std::lock_guard guard(table.lock);
    return table.writeProtected[static_cast<std::size_t>(index)];
}

std::optional<std::string> DriveFolder(char letter) {
    int index = IndexOf(letter);
    if (index < 0) return std::nullopt;
    DriveTable& table = Table();
    std::lock_guard guard(table.lock);
    if (!table.anyMapped) {
        if (index == 'Z' - 'A') return std::string("/");
        return std::nullopt;
    }
    if (!table.drives[index].mapped) return std::nullopt;
    return table.drives[index].folder;
}

bool SetCurrentDrive(char letter) {
    int index = IndexOf(letter);
    if (index < 0) return false;
    DriveTable& table = Table();
    std::lock_guard guard(table.lock);
    // Selecting Z here needs no store, since current is already 'Z' whenever nothing is mapped.
    if (!table.anyMapped) return index == 'Z' - 'A';
    if (!table.drives[index].mapped) return false;
    table.current = static_cast<char>('A' + index);
    return true;
}

char CurrentDrive() {
    DriveTable& table = Table();
    std::lock_guard guard(table.lock);
    return table.current;
}

std::optional<std::vector<std::string>> DriveCurrentDirectory(char letter) {
    int index = IndexOf(letter);
    if (index < 0) return std::nullopt;
    DriveTable& table = Table();
    std::unique_lock guard(table.lock);
    if (!table.anyMapped) {
        // The process's directory is not part of the table, so the lock is released before asking
        // the host for it.
        guard.unlock();
        if (index != 'Z' - 'A') return std::nullopt;
        return ProcessDirectory();
    }
    if (!table.drives[index].mapped) return std::nullopt;
    return table.drives[index].levels;
}

bool SetDriveCurrentDirectory(char letter, const std::vector<std::string>& levels) {
    int index = IndexOf(letter);
    if (index < 0) return false;
    // Each level must be one plain name; a ".." or an embedded slash could otherwise lead the
    // joined path out of the drive's folder.
    for (const std::string& level : levels)
        if (level.empty() || level == "." || level == ".." || level.find('/') != std::string::npos)
            return false;
    DriveTable& table = Table();
    std::unique_lock guard(table.lock);
    if (!table.anyMapped) {
        guard.unlock();
        if (index != 'Z' - 'A') return false;
        return ::chdir(JoinHost("/", levels).c_str()) == 0;
    }
    Drive& drive = table.drives[index];
    // The directory is checked under the same lock that stores it, so the mapping cannot change in
    // between; on failure the previous levels stay.
    if (!drive.mapped || !IsDirectory(JoinHost(drive.folder, levels))) return false;
    drive.levels = levels;
    return true;
}

} // namespace hosted
