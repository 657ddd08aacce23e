/*
 * Finds the script, the diskettes and the files of a setup set, whether its diskettes are folders
 * or FAT12 images. Open comes first: it locates the script and remembers diskette 1 and the
 * diskettes given by the user. After that the methods that take a diskette number go through Look,
 * which works out that diskette's path and folder once and keeps the outcome, failures included.
 * Images are unpacked on first use and then treated as folders, so Find walks both in the same
 * way.
 */
#include "diskette_set.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>

#include <optional>

#include "lzh_messages.h"
#include "platform/hosted/dosfs/diskette_images.h"
#include "platform/hosted/kernel/charset.h"
#include "platform/shared/ascii_text.h"

namespace mopak2_tool {
namespace {

constexpr const char* kScriptName = "SETUP.INI";

// stat follows symbolic links, so a link to a folder counts as one; a path that cannot be examined
// counts as none.
bool IsDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The entry of folder whose name is name without regard to case: the exact spelling first (a
// diskette copied onto the host may hold its names in small letters), else the first such name
// in byte order.
std::optional<std::string> EntryOf(const std::string& folder, const std::string& name) {
    struct stat info {};
    // The exact spelling wins without a scan of the folder.
    if (::lstat((folder + "/" + name).c_str(), &info) == 0) return name;
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr) return std::nullopt;
    std::optional<std::string> best;
    while (const dirent* entry = ::readdir(directory)) {
        const std::string entryName(entry->d_name);
        // readdir gives entries in no fixed order; keeping the smallest makes the choice
        // repeatable. With Setup.ini and setup.ini present, SETUP.INI finds Setup.ini, as S sorts
        // before s.
        if (shared::SameAsciiText(entryName, name) && (!best || entryName < *best))
            best = entryName;
    }
    ::closedir(directory);
    return best;
}

// A DOS name below a diskette's folder, level by level (a name may hold a folder: SUB\A.TXT).
std::optional<std::string> FindBelow(const std::string& folder, const std::string& hostName) {
    std::string path = folder;
    std::size_t start = 0;
    // For SUB\A.TXT the first round takes SUB (0 to 3) and the second A.TXT (4 to 9); start is
    // then 10, past the size of 9, and the loop ends. An empty name yields the folder itself.
    while (start <= hostName.size()) {
        std::size_t end = hostName.find_first_of("\\/", start);
        if (end == std::string::npos) end = hostName.size();
        const std::string level = hostName.substr(start, end - start);
        // Leading, doubled or trailing separators give empty levels, which are skipped.
        if (!level.empty()) {
            // A name from a script must not climb out of the diskette's folder, so . and .. count
            // as not found.
            if (level == "." || level == "..") return std::nullopt;
            std::optional<std::string> entry = EntryOf(path, level);
            if (!entry) return std::nullopt;
            path += "/" + *entry;
        }
        start = end + 1;
    }
    return path;
}

std::string WithoutTrailingSlashes(std::string path) {
    // Stops at one character so that the root folder / is kept.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

bool IsSetOperand(const std::string& operand) {
    return IsDirectory(operand) || hosted::IsDisketteImage(operand) ||
           shared::SameAsciiText(NameOf(operand), kScriptName);
}

Outcome DisketteSet::Unpack(const std::string& image, std::string& folder) {
    // Keyed by the path as written, so a repeated request for an image reuses its folder. Failures
    // are not entered here.
    auto known = unpacked_.find(image);
    if (known != unpacked_.end()) {
        folder = known->second;
        return {};
    }
    std::string error;
    if (!hosted::UnpackDisketteImage(image, &folder, &error)) {
        // The message names the image; the caller's label names it too.
        const std::string prefix = "the diskette image " + image + " cannot be used: ";
        // rfind with position 0 tests whether the message starts with prefix.
        if (error.rfind(prefix, 0) == 0)
            error = "the image cannot be read (no FAT12 diskette image, or a damaged one): " +
                    error.substr(prefix.size());
        return Failure(EXIT_BAD_IMAGE, error);
    }
    unpacked_[image] = folder;
    return {};
}

// Meant for one call on a fresh object: the search for the script runs only while script_ is
// empty, and disks_ keeps what Look has found.
Outcome DisketteSet::Open(const std::string& operand, const std::vector<std::string>& given) {
    given_ = given;
    const std::string named = operand.empty() ? (given.empty() ? "" : given.front()) : operand;
    if (named.empty()) return Failure(EXIT_USAGE, "no set was named: give SET or --diskette");
    std::string scriptFolder;
    bool onImage = false;
    if (hosted::IsDisketteImage(named)) {
        Outcome unpacked = Unpack(named, scriptFolder);
        if (!unpacked.Ok()) return Failure(unpacked.code, named + ": " + unpacked.message);
        onImage = true;
    } else if (IsDirectory(named)) {
        scriptFolder = named;
    } else if (IsRegularFile(named)) {
        script_ = named;
        scriptShown_ = named;
    } else {
        return Failure(EXIT_BAD_SCRIPT, named + ": no such file, folder or diskette image");
    }
    // Still empty for a folder or an image; a script named directly as a file needs no search.
    if (script_.empty()) {
        std::optional<std::string> found = FindBelow(scriptFolder, kScriptName);
        if (!found || !IsRegularFile(*found))
            return Failure(EXIT_BAD_SCRIPT, named + ": holds no " + std::string(kScriptName));
        script_ = *found;
        scriptShown_ = onImage ? named + ": " + NameOf(*found) : *found;
    }
    // For a script named as a file, diskette 1 is the folder that holds it; otherwise it is the
    // operand itself. Beside derives the names of the other diskettes from this path.
    first_ = hosted::IsDisketteImage(named) || IsDirectory(named) ? named : FolderOf(named);
    return {};
}

Outcome DisketteSet::Beside(int number, std::string& path) const {
    std::string first = WithoutTrailingSlashes(first_);
    std::string name = NameOf(first);
    if (name.empty() || name == "." || name == "..") {
        // A path such as . has no name to count on from, so the real one is looked up.
        char resolved[PATH_MAX];
        if (::realpath(first.c_str(), resolved) == nullptr)
            return Failure(EXIT_NO_DISKETTE, std::string("the diskette is missing: diskette 1 (") +
                                                 first_ + ") cannot be found");
        first = resolved;
        name = NameOf(first);
    }
    const std::string parent = first.find('/') == std::string::npos ? "." : FolderOf(first);
    const bool image = hosted::IsDisketteImage(first);
    std::string stem = name;
    std::string extension;
    if (image) {
        const std::size_t dot = name.rfind('.');
        stem = name.substr(0, dot);
        extension = name.substr(dot);
    }
    // Walks back over the trailing digits: for disk1.img the stem is disk1 and digits ends at 4,
    // so diskette 2 becomes disk + 2 + .img.
    std::size_t digits = stem.size();
    while (digits > 0 && stem[digits - 1] >= '0' && stem[digits - 1] <= '9')
        --digits;
    if (digits == stem.size())
        return Failure(EXIT_NO_DISKETTE,
                       std::string("the diskette is missing: the name of diskette 1 (") + first_ +
                           ") ends in no number, so the others cannot be "
                           "found beside it; name each with --diskette");
    std::string count = std::to_string(number);
    const std::string oldDigits = stem.substr(digits);
    // Keeps zero padding: after DISK01 come DISK02 and, at number 10, DISK10. Without a leading
    // zero nothing is padded.
    if (oldDigits.size() > count.size() && oldDigits.front() == '0')
        count.insert(0, oldDigits.size() - count.size(), '0');
    const std::string base = stem.substr(0, digits) + count;
    // If the first diskette was given without a slash, the others are shown that way too: DISK2
    // rather than ./DISK2.
    auto inParent = [&](const std::string& entry) {
        return parent == "." && first.find('/') == std::string::npos ? entry : parent + "/" + entry;
    };
    // The same form as the first first, then a folder or an image of that name in any case.
    const std::string same = inParent(base + extension);
    if (image ? IsRegularFile(same) : IsDirectory(same)) {
        path = same;
        return {};
    }
    for (const std::string& candidate : {base, base + ".img", base + ".ima"}) {
        std::optional<std::string> entry = EntryOf(parent, candidate);
        if (!entry) continue;
        const std::string found = inParent(*entry);
        // An entry of the wrong kind, such as a plain file named DISK2, is passed over and the
        // next form tried, so disk2.img can still follow the folder DISK1.
        if (candidate == base ? IsDirectory(found) : hosted::IsDisketteImage(found)) {
            path = found;
            return {};
        }
    }
    return Failure(EXIT_NO_DISKETTE, "the diskette is missing: no " + base + ", " + base +
                                         ".img or " + base + ".ima beside " + first_);
}

DisketteSet::Disk& DisketteSet::Look(int number) {
    Disk& disk = disks_[number];
    if (disk.looked) return disk;
    // Set before the work so that a failure is kept as well and not looked up again.
    disk.looked = true;
    if (!given_.empty()) {
        if (number < 1 || static_cast<std::size_t>(number) > given_.size()) {
            disk.failure =
                Failure(EXIT_NO_DISKETTE,
                        "the diskette is missing: " + std::to_string(given_.size()) +
                            (given_.size() == 1 ? " was" : " were") + " given with --diskette");
            return disk;
        }
        // Diskettes count from 1, the list from 0. Once --diskette is used, nothing is searched
        // for beside the first.
        disk.path = given_[static_cast<std::size_t>(number) - 1];
    } else if (number == 1) {
        disk.path = first_;
    } else {
        disk.failure = Beside(number, disk.path);
        if (!disk.failure.Ok()) return disk;
    }
    if (hosted::IsDisketteImage(disk.path)) {
        disk.failure = Unpack(disk.path, disk.folder);
    } else if (IsDirectory(disk.path)) {
        disk.folder = disk.path;
    } else {
        // Tells a path that exists but is of the wrong kind from one that is absent.
        struct stat info {};
        disk.failure = Failure(EXIT_NO_DISKETTE, "the diskette is missing: " + disk.path +
                                                     (::stat(disk.path.c_str(), &info) == 0
                                                          ? " is no folder or diskette image"
                                                          : " does not exist"));
    }
    return disk;
}

DisketteSet::State DisketteSet::StateOf(int number) {
    const Disk& disk = Look(number);
    return State{disk.path, !disk.path.empty() && hosted::IsDisketteImage(disk.path), disk.failure};
}

// Goes through Look, so asking for a label can already unpack an image. A diskette that was not
// found has no path and is shown by number alone.
std::string DisketteSet::Label(int number) {
    const Disk& disk = Look(number);
    return "diskette " + std::to_string(number) + (disk.path.empty() ? "" : " (" + disk.path + ")");
}

Outcome DisketteSet::Folder(int number, std::string& folder) {
    const Disk& disk = Look(number);
    if (!disk.failure.Ok()) return disk.failure;
    folder = disk.folder;
    return {};
}

std::string DisketteSet::Shown(int number, const std::string& dosName) {
    return Label(number) + ": " + hosted::ToUtf8(dosName, hosted::Charset::Ansi);
}

Outcome DisketteSet::Find(int number, const std::string& dosName, DisketteFile& file) {
    // Filled before anything can fail, so the caller can name the file even after a failure;
    // file.path is set on success only.
    file.shown = Shown(number, dosName);
    std::string folder;
    Outcome opened = Folder(number, folder);
    if (!opened.Ok()) return Failure(opened.code, file.shown + ": " + opened.message);
    // The name is in the Windows ANSI character set and is converted to UTF-8 to match the host's
    // file names.
    std::optional<std::string> found =
        FindBelow(folder, hosted::ToUtf8(dosName, hosted::Charset::Ansi));
    if (!found) return Failure(EXIT_FILE_MISSING, file.shown + ": is not on the diskette");
    if (::stat(found->c_str(), &file.info) != 0 || !S_ISREG(file.info.st_mode))
        return Failure(EXIT_FILE_MISSING, file.shown + ": is no file on the diskette");
    if (file.info.st_size > kLargestFile)
        return Failure(EXIT_TOO_LARGE, file.shown + ": holds more than the 2147483647 bytes of the "
                                                    "packed format");
    file.path = *found;
    return {};
}

} // namespace mopak2_tool
