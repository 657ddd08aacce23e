#include "extract.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>

#include "file_jobs.h"
#include "host_files.h"
#include "lzh_messages.h"
#include "mopak2.h"
#include "platform/hosted/kernel/charset.h"
#include "platform/shared/ascii_text.h"
#include "setup/shell/path_macros.h"
#include "setup/shell/script_values.h"
#include "setup/shell/setup_script.h"

namespace mopak2_tool {
namespace {

// The folders below dest that stand for the three directories of the path macros.
constexpr const char* kProgFolder = "PROG";
constexpr const char* kWindowsFolder = "WINDOWS";
constexpr const char* kSystemFolder = "WINDOWS\\SYSTEM";

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A file of a diskette folder by its DOS name: the exact spelling first, else one that differs
// only in case (diskettes copied onto the host may hold their names in small letters), the
// first in byte order.
std::optional<std::string> FindOnDiskette(const std::string& folder, const std::string& name) {
    std::string exact = folder + "/" + name;
    struct stat info {};
    if (::stat(exact.c_str(), &info) == 0) return exact;
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr) return std::nullopt;
    std::optional<std::string> best;
    while (const dirent* entry = ::readdir(directory)) {
        std::string entryName(entry->d_name);
        if (shared::SameAsciiText(entryName, name) && (!best || entryName < *best))
            best = entryName;
    }
    ::closedir(directory);
    if (!best) return std::nullopt;
    return folder + "/" + *best;
}

// The folder of diskette n when only the first one's folder is known: the same name with its
// trailing number replaced (DISK1 gives DISK2); empty when the name ends in no number.
std::string SiblingDiskette(const std::string& first, int n) {
    std::string folder = first;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    std::string parent = FolderOf(folder);
    std::string name = NameOf(folder);
    std::size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9')
        --digits;
    if (digits == name.size()) return {};
    std::string sibling = name.substr(0, digits) + std::to_string(n);
    return (folder.find('/') == std::string::npos ? std::string() : parent + "/") + sibling;
}

// Makes every missing folder of path (a folder) on the way.
bool MakeFolders(const std::string& path) {
    if (path.empty() || IsDirectory(path)) return true;
    std::string parent = FolderOf(path);
    if (parent != path && !MakeFolders(parent)) return false;
    return ::mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && IsDirectory(path));
}

// The host path below dest of a target path of the script, by the installer's leading-macro
// rule; nullopt for a path that would lead out of dest.
std::optional<std::string> TargetBelow(const std::string& dest, const std::string& value) {
    std::string dos = setup::ResolveLeadingMacro(value, std::string(kProgFolder) + "\\",
                                                 kWindowsFolder, kSystemFolder);
    std::string rest = dos;
    std::string path = dest;
    if (rest.size() >= 2 && rest[1] == ':') {
        path.push_back('/');
        path.push_back(shared::AsciiUpper(rest[0]));
        rest.erase(0, 2);
    }
    std::size_t start = 0;
    bool any = false;
    while (start <= rest.size()) {
        std::size_t end = rest.find_first_of("\\/", start);
        if (end == std::string::npos) end = rest.size();
        std::string level = rest.substr(start, end - start);
        if (level == "..") return std::nullopt;
        if (!level.empty() && level != ".") {
            path.push_back('/');
            path += hosted::ToUtf8(level, hosted::Charset::Ansi);
            any = true;
        }
        start = end + 1;
    }
    if (!any) return std::nullopt;
    return path;
}

// The script named on the command line: a file, or the SETUP.INI of a diskette folder.
std::optional<std::string> ScriptOf(const std::string& scriptOrDiskette) {
    if (IsDirectory(scriptOrDiskette)) return FindOnDiskette(scriptOrDiskette, "SETUP.INI");
    struct stat info {};
    if (::stat(scriptOrDiskette.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        return scriptOrDiskette;
    return std::nullopt;
}

struct Tally {
    int copied = 0;
    int expanded = 0;
    int skipped = 0;
    int failed = 0;
    long long bytes = 0;
    int firstFailure = 0;
    void Fail(int code) {
        ++failed;
        if (firstFailure == 0) firstFailure = code;
    }
};

// Copies a plain file's bytes into the pending file.
Outcome CopyPlain(const std::string& source, const std::string& pending, const std::string& shown,
                  const std::string& target, long long& bytes) {
    std::FILE* in = std::fopen(source.c_str(), "rb");
    if (in == nullptr)
        return Failure(LZH_NO_SOURCE, shown + ": cannot be opened (" + std::strerror(errno) + ")");
    std::FILE* out = std::fopen(pending.c_str(), "wb");
    if (out == nullptr) {
        std::fclose(in);
        return Failure(LZH_NO_TARGET,
                       target + ": cannot be created (" + std::strerror(errno) + ")");
    }
    char buffer[1 << 15];
    Outcome result;
    bytes = 0;
    for (;;) {
        std::size_t count = std::fread(buffer, 1, sizeof buffer, in);
        if (count > 0 && std::fwrite(buffer, 1, count, out) != count) {
            result =
                Failure(LZH_WRITE_FAILED, target + ": writing fell short (the disk may be full)");
            break;
        }
        bytes += static_cast<long long>(count);
        if (count < sizeof buffer) {
            if (std::ferror(in)) result = Failure(LZH_READ_FAILED, shown + ": reading failed");
            break;
        }
    }
    std::fclose(in);
    if (std::fclose(out) != 0 && result.Ok())
        result = Failure(LZH_WRITE_FAILED, target + ": writing fell short (the disk may be full)");
    return result;
}

} // namespace

int Extract(const std::string& scriptOrDiskette, const std::string& dest,
            const ExtractOptions& options) {
    std::optional<std::string> script = ScriptOf(scriptOrDiskette);
    if (!script)
        return Report(
            Failure(EXIT_BAD_SCRIPT, scriptOrDiskette + (IsDirectory(scriptOrDiskette)
                                                             ? ": holds no SETUP.INI"
                                                             : ": no such file or folder")));
    std::string ansiScript;
    Outcome named = LibraryName(*script, ansiScript);
    if (!named.Ok()) return Report(named);

    std::vector<std::string> diskettes = options.diskettes;
    if (diskettes.empty()) diskettes.push_back(FolderOf(*script));

    // The path macros are not expanded here: each target is resolved below dest.
    const setup::ScriptValues scriptValues = setup::ScriptFileValues(ansiScript, "", "", "");
    const int count = setup::ReadRequirements(scriptValues).numFiles;
    if (count <= 0)
        return Report(Failure(EXIT_BAD_SCRIPT, *script + ": lists no file (NumFiles of "
                                                         "[Requirements] is missing or 0)"));
    if (!MakeFolders(dest))
        return Report(
            Failure(LZH_NO_TARGET, dest + ": cannot be created (" + std::strerror(errno) + ")"));

    Tally tally;
    std::set<std::string> written;
    for (int n = 1; n <= count; ++n) {
        const std::string number = std::to_string(n);
        setup::ScriptFileEntry entry;
        if (setup::ReadFileEntry(scriptValues, n, entry) != setup::FileEntrySkip::None) {
            ++tally.skipped;
            continue;
        }
        const std::string& name = entry.name;
        const std::string& path = entry.target;
        const int disk = entry.disk;
        const std::string hostName = hosted::ToUtf8(name, hosted::Charset::Ansi);

        std::optional<std::string> target = TargetBelow(dest, path);
        if (!target) {
            tally.Fail(LZH_NO_TARGET);
            Report(Failure(LZH_NO_TARGET, "File" + number + " (" + hostName + "): its target " +
                                              hosted::ToUtf8(path, hosted::Charset::Ansi) +
                                              " leads outside " + dest));
            continue;
        }
        std::string folder;
        if (static_cast<std::size_t>(disk) <= diskettes.size())
            folder = diskettes[static_cast<std::size_t>(disk) - 1];
        else if (options.diskettes.empty())
            folder = SiblingDiskette(diskettes.front(), disk);
        if (folder.empty() || !IsDirectory(folder)) {
            tally.Fail(LZH_NO_SOURCE);
            Report(Failure(LZH_NO_SOURCE,
                           hostName + ": is on diskette " + std::to_string(disk) +
                               (folder.empty() ? ", which was not given (--diskette)"
                                               : ", whose folder " + folder + " does not exist")));
            continue;
        }
        std::optional<std::string> source = FindOnDiskette(folder, hostName);
        struct stat sourceInfo {};
        Outcome outcome;
        if (!source) {
            outcome = Failure(LZH_NO_SOURCE, folder + "/" + hostName +
                                                 ": cannot be opened (no "
                                                 "such file on diskette " +
                                                 std::to_string(disk) + ")");
        } else {
            outcome = CheckSource(*source, sourceInfo);
        }
        if (outcome.Ok() && !MakeFolders(FolderOf(*target)))
            outcome = Failure(LZH_NO_TARGET, FolderOf(*target) + ": cannot be created (" +
                                                 std::strerror(errno) + ")");
        const bool again = written.count(*target) > 0;
        if (outcome.Ok()) outcome = CheckTarget(*target, options.force || again, &sourceInfo);

        PendingFile pending;
        if (outcome.Ok()) outcome = pending.CreateBeside(*target);
        const bool packed = !name.empty() && name.back() == '_';
        long long bytes = 0;
        if (outcome.Ok()) {
            if (packed) {
                LzhRun run;
                outcome = RunLzh(*source, pending.Path(), "D", RunNames{*source, *target},
                                 options.quiet, run);
                bytes = run.targetSize;
            } else {
                outcome = CopyPlain(*source, pending.Path(), *source, *target, bytes);
            }
        }
        if (outcome.Ok()) {
            pending.TakeAttributesOf(nullptr);
            const struct timespec times[2] = {sourceInfo.st_atim, sourceInfo.st_mtim};
            ::utimensat(AT_FDCWD, pending.Path().c_str(), times, 0);
            outcome = pending.Commit(*target, true);
        }
        if (!outcome.Ok()) {
            tally.Fail(outcome.code);
            Report(outcome);
            continue;
        }
        written.insert(*target);
        (packed ? tally.expanded : tally.copied) += 1;
        tally.bytes += bytes;
        if (options.verbose)
            std::printf("%s %s -> %s (%lld bytes)\n", packed ? "expanded" : "copied  ",
                        source->c_str(), target->c_str(), bytes);
    }

    if (!options.quiet)
        std::printf("extract: %d files written below %s (%d copied, %d expanded, %lld bytes); "
                    "%d entries skipped, %d failed\n",
                    tally.copied + tally.expanded, dest.c_str(), tally.copied, tally.expanded,
                    tally.bytes, tally.skipped, tally.failed);
    return tally.firstFailure;
}

} // namespace mopak2_tool
