/*
 * Puts the files of a diskette set below one folder. Extract opens the set, reads its script into
 * a list and makes the destination; a failure in these steps ends the run with its code. Then it
 * takes the listed files in turn: a file is found on its diskette, expanded or copied into a
 * pending file beside its target, stamped with its source's times and committed under the final
 * name. A failure there is reported and counted in a Tally, and the loop goes on with the next
 * file.
 */
#include "extract.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include "file_jobs.h"
#include "host_files.h"
#include "lzh_messages.h"
#include "mopak2.h"

namespace mopak2_tool {
namespace {

// Uses stat, not lstat, so a symbolic link to a folder counts as a folder; a path that cannot be
// looked at counts as none.
bool IsDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Makes every missing folder of path (a folder) on the way.
bool MakeFolders(const std::string& path) {
    if (path.empty() || IsDirectory(path)) return true;
    std::string parent = FolderOf(path);
    // Parents come first, because mkdir makes a single level. The recursion also stops where
    // FolderOf gives back the path itself, which would otherwise repeat without end.
    if (parent != path && !MakeFolders(parent)) return false;
    // EEXIST is no failure when a folder stands there by now, but a plain file of that name is.
    // Extract puts errno into its message right after a false return.
    return ::mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && IsDirectory(path));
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
        // Keeps the first code, since it becomes the exit code: failures 16 and then 14 make the
        // run return 16. Zero means that nothing has failed.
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
        // A short count means the end or a read error, and ferror tells them apart. A file of
        // 70000 bytes comes as 32768, 32768 and 4464; one of exactly 65536 needs a third read,
        // which gives 0.
        if (count < sizeof buffer) {
            if (std::ferror(in)) result = Failure(LZH_READ_FAILED, shown + ": reading failed");
            break;
        }
    }
    std::fclose(in);
    // Closing flushes what stdio still holds, so a full disk may show up here first. An earlier
    // failure keeps its own message.
    if (std::fclose(out) != 0 && result.Ok())
        result = Failure(LZH_WRITE_FAILED, target + ": writing fell short (the disk may be full)");
    return result;
}

} // namespace

int Extract(const std::string& setOperand, const std::string& dest, const ExtractOptions& options) {
    DisketteSet set;
    Outcome opened = set.Open(setOperand, options.set.diskettes);
    if (!opened.Ok()) return Report(opened);
    SetContents contents;
    Outcome read = ReadSetContents(set, options.set, contents);
    if (!read.Ok()) return Report(read);
    if (!MakeFolders(dest))
        return Report(
            Failure(LZH_NO_TARGET, dest + ": cannot be created (" + std::strerror(errno) + ")"));

    Tally tally;
    tally.skipped = static_cast<int>(contents.skipped.size());
    int left = 0;
    // Targets committed in this run. A later entry with the same target may replace the file
    // without --force, since it is no file the user had there before.
    std::set<std::string> written;
    for (const SetFile& file : contents.files) {
        if (!file.included) {
            ++left;
            continue;
        }
        if (file.extractPath.empty()) {
            tally.Fail(LZH_NO_TARGET);
            Report(Failure(LZH_NO_TARGET, "File" + std::to_string(file.entry) + " (" +
                                              HostText(file.name) + "): its target " +
                                              HostText(file.targetValue) + " leads outside " +
                                              dest));
            continue;
        }
        const std::string target = dest + "/" + file.extractPath;
        DisketteFile source;
        Outcome outcome = set.Find(file.disk, file.name, source);
        if (outcome.Ok() && !MakeFolders(FolderOf(target)))
            outcome = Failure(LZH_NO_TARGET, FolderOf(target) + ": cannot be created (" +
                                                 std::strerror(errno) + ")");
        const bool again = written.count(target) > 0;
        if (outcome.Ok()) outcome = CheckTarget(target, options.force || again, &source.info);

        PendingFile pending;
        // From here on the steps run while outcome is good, so the first failure skips the rest
        // and is reported once, below the commit.
        if (outcome.Ok()) outcome = pending.CreateBeside(target);
        long long bytes = 0;
        if (outcome.Ok()) {
            if (file.packed) {
                LzhRun run;
                outcome = ExpandWhole(source.path, pending.Path(), RunNames{source.shown, target},
                                      options.quiet, run);
                bytes = run.targetSize;
            } else {
                outcome = CopyPlain(source.path, pending.Path(), source.shown, target, bytes);
            }
        }
        if (outcome.Ok()) {
            pending.TakeAttributesOf(nullptr);
            // The times go onto the pending file before the commit, so the target appears under
            // its name with them already set.
            const struct timespec times[2] = {source.info.st_atim, source.info.st_mtim};
            ::utimensat(AT_FDCWD, pending.Path().c_str(), times, 0);
            outcome = pending.Commit(target, true);
        }
        if (!outcome.Ok()) {
            tally.Fail(outcome.code);
            Report(outcome);
            continue;
        }
        // Reached after a successful commit, so a failed entry neither counts as written nor lets
        // a later one overwrite an existing file.
        written.insert(target);
        (file.packed ? tally.expanded : tally.copied) += 1;
        tally.bytes += bytes;
        if (options.verbose)
            std::printf("%s %s -> %s (%lld bytes)\n", file.packed ? "expanded" : "copied  ",
                        source.shown.c_str(), target.c_str(), bytes);
    }

    if (!options.quiet) {
        std::printf("extract: %d files written below %s (%d copied, %d expanded, %lld bytes); "
                    "%d entries skipped, %d failed",
                    tally.copied + tally.expanded, dest.c_str(), tally.copied, tally.expanded,
                    tally.bytes, tally.skipped, tally.failed);
        if (!options.set.includes.empty()) std::printf(", %d left out by --include", left);
        std::printf("\n");
    }
    return tally.firstFailure;
}

} // namespace mopak2_tool
