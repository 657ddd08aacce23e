/*
 * Goes through the files a set installs and reads or expands each one in full, throwing the data
 * away and keeping only the byte counts. TestSet finds each file on its diskette and passes it to
 * ExpandToNowhere or ReadWhole according to whether it is packed. A failure is reported and the
 * loop goes on, so one run names each file that fails. The sums are compared with the TotalSize of
 * the script at the end.
 */
#include "set_test.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "file_jobs.h"
#include "lzh_messages.h"
#include "mopak2.h"

namespace mopak2_tool {
namespace {

// Reads a plain file to its end; the bytes read, or a failure naming it.
Outcome ReadWhole(const DisketteFile& file, std::int64_t& bytes) {
    // Counts up while reading, so after a failure it holds what was read until then. TestSet adds
    // it to its sums only on success.
    bytes = 0;
    const int fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Failure(LZH_NO_SOURCE,
                       file.shown + ": cannot be opened (" + std::strerror(errno) + ")");
    char buffer[1 << 15];
    Outcome result;
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal has delivered nothing, so it is simply tried again.
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            result = Failure(LZH_READ_FAILED,
                             file.shown + ": reading failed (" + std::strerror(errno) + ")");
            break;
        }
        if (count == 0) break;
        bytes += count;
    }
    ::close(fd);
    // Reading can end without an error and still give a different count than the size recorded
    // when the file was found. With 5000 bytes recorded and the end reached after 4096, the
    // message says "4096 of its 5000".
    if (result.Ok() && bytes != file.info.st_size)
        result = Failure(LZH_READ_FAILED, file.shown + ": " + std::to_string(bytes) + " of its " +
                                              std::to_string(file.info.st_size) +
                                              " bytes could be read");
    return result;
}

// Expands a packed file to nowhere; the bytes it gave.
Outcome ExpandToNowhere(const DisketteFile& file, bool quiet, std::int64_t& bytes) {
    bytes = 0;
    LzhRun run;
    Outcome ran = TestWhole(file.path, file.shown, quiet, run);
    if (ran.Ok()) bytes = run.targetSize;
    return ran;
}

} // namespace

int TestSet(const std::string& operand, const SetTestOptions& options) {
    DisketteSet set;
    Outcome opened = set.Open(operand, options.set.diskettes);
    if (!opened.Ok()) return Report(opened);
    SetContents contents;
    Outcome read = ReadSetContents(set, options.set, contents);
    if (!read.Ok()) return Report(read);

    int exitCode = 0;
    // Counts the files that passed, packed counts those among them that are packed. The summary
    // derives the rest: of 12 files with 10 whole and 4 packed, 6 are plain and 2 failed.
    int whole = 0;
    int packed = 0;
    std::int64_t expandedBytes = 0;
    std::int64_t plainBytes = 0;
    for (const SetFile& file : contents.files) {
        DisketteFile source;
        Outcome outcome = set.Find(file.disk, file.name, source);
        std::int64_t bytes = 0;
        if (outcome.Ok())
            outcome = file.packed ? ExpandToNowhere(source, options.quiet, bytes)
                                  : ReadWhole(source, bytes);
        if (!outcome.Ok()) {
            Report(outcome);
            if (exitCode == 0) exitCode = outcome.code;
            // Leaves the file out of the counts and sums, but lets the files after it be tested.
            continue;
        }
        ++whole;
        if (file.packed) {
            ++packed;
            expandedBytes += bytes;
        } else {
            plainBytes += bytes;
        }
        if (options.verbose)
            std::printf("%s: OK (%s, %lld bytes%s)\n", source.shown.c_str(),
                        file.packed ? "packed" : "plain", static_cast<long long>(bytes),
                        file.packed ? " expanded" : " read");
    }

    const int count = static_cast<int>(contents.files.size());
    const std::int64_t installs = expandedBytes + plainBytes + contents.scriptSize;
    const std::int64_t total = contents.requirements.totalSize;
    if (!options.quiet) {
        if (exitCode == 0)
            std::printf("test: %s is whole: %d files on %d diskettes (%d packed expand to %lld "
                        "bytes, %d plain hold %lld)\n",
                        set.ScriptShown().c_str(), count, contents.diskettes, packed,
                        static_cast<long long>(expandedBytes), whole - packed,
                        static_cast<long long>(plainBytes));
        else
            std::printf("test: %s is not whole: %d of %d files failed\n", set.ScriptShown().c_str(),
                        count - whole, count);
        std::printf("test: an installation writes %lld bytes with the script's %lld%s; TotalSize "
                    "%lld\n",
                    static_cast<long long>(installs), static_cast<long long>(contents.scriptSize),
                    exitCode == 0 ? "" : " (of the files that are whole)",
                    static_cast<long long>(total));
    }
    // Compared only when every file passed, since a failed one is missing from the sum. The
    // warning appears even with quiet and leaves the exit code at 0. With a TotalSize of 1000 and
    // 1200 bytes written it shows +200.
    if (exitCode == 0 && installs != total)
        std::fprintf(stderr,
                     "mopak2: warning: %s: TotalSize is %lld, but an installation writes %lld "
                     "bytes (%+lld); only the percentage shown while installing is off\n",
                     set.ScriptShown().c_str(), static_cast<long long>(total),
                     static_cast<long long>(installs), static_cast<long long>(installs - total));
    return exitCode;
}

} // namespace mopak2_tool
