#include "file_jobs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "default_target.h"
#include "lzh_messages.h"
#include "mopak2.h"
#include "progress.h"
#if !defined(_WIN32)
#include "platform/hosted/kernel/charset.h"
#endif

namespace mopak2_tool {
namespace {

constexpr const char* kStdinName = "standard input";
constexpr const char* kStdoutName = "standard output";

} // namespace

std::int64_t PackedHeaderSize(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    unsigned char bytes[4] = {};
    ssize_t count = ::read(fd, bytes, sizeof bytes);
    ::close(fd);
    if (count != 4) return -1;
    std::uint32_t value =
        static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
        static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    return static_cast<std::int32_t>(value);
}

namespace {

// The share of the original that packing saved, in percent (negative when the packed file is
// the larger), as compression tools show it.
double Saved(std::int64_t packed, std::int64_t unpacked) {
    if (unpacked <= 0) return 0.0;
    return 100.0 * (1.0 - static_cast<double>(packed) / static_cast<double>(unpacked));
}

// Where the result of a run goes: a file (the final name), or standard output.
struct Destination {
    bool toStdout = false;
    std::string file;
    std::string Shown() const { return toStdout ? kStdoutName : file; }
};

// The destination the options choose: -o's file, else standard output for -c or for standard
// input; else none yet (the file name is left empty).
Destination ChosenDestination(const std::string& operand, const JobOptions& options) {
    Destination destination;
    if (!options.output.empty())
        destination.file = options.output;
    else if (options.toStdout || operand == "-")
        destination.toStdout = true;
    return destination;
}

// The source of a run: the operand's file, or standard input copied into a file of our own.
struct Source {
    bool fromStdin = false;
    std::string path; // what the library reads
    std::string shown;
    struct stat info {};
    PendingFile spool;
};

Outcome OpenSource(const std::string& operand, Source& source) {
    if (operand == "-") {
        source.fromStdin = true;
        source.shown = kStdinName;
        Outcome spooled = SpoolStandardInput(source.spool);
        if (!spooled.Ok()) return spooled;
        source.path = source.spool.Path();
        if (::stat(source.path.c_str(), &source.info) != 0)
            return Failure(LZH_READ_FAILED, "standard input: cannot be kept for reading");
        return {};
    }
    source.path = operand;
    source.shown = operand;
    return CheckSource(operand, source.info);
}

// Packs or expands (mode "E" or "D") source into destination, then removes the source unless
// it is kept.
int Transform(const std::string& operand, const Destination& destination, const char* mode,
              const JobOptions& options) {
    if (destination.toStdout && !options.force && *mode == 'E' && ::isatty(STDOUT_FILENO))
        return Report(Failure(EXIT_USAGE, "packed data is not written to a terminal (give -f to "
                                          "force it, or -o NAME for a file)"));
    Source source;
    Outcome opened = OpenSource(operand, source);
    if (!opened.Ok()) return Report(opened);

    if (!destination.toStdout) {
        Outcome allowed =
            CheckTarget(destination.file, options.force, source.fromStdin ? nullptr : &source.info);
        if (!allowed.Ok()) return Report(allowed);
    }

    PendingFile result;
    Outcome created =
        destination.toStdout ? result.CreateTemporary() : result.CreateBeside(destination.file);
    if (!created.Ok()) return Report(created);

    LzhRun run;
    Outcome ran = RunLzh(source.path, result.Path(), mode,
                         RunNames{source.shown, destination.Shown()}, options.quiet, run);
    if (!ran.Ok()) return Report(ran);

    if (destination.toStdout) {
        Outcome copied = CopyToStandardOutput(result.Path());
        if (!copied.Ok()) return Report(copied);
    } else {
        result.TakeAttributesOf(source.fromStdin ? nullptr : &source.info);
        Outcome committed = result.Commit(destination.file, options.force);
        if (!committed.Ok()) return Report(committed);
    }

    std::int64_t packed = *mode == 'E' ? run.targetSize : run.sourceSize;
    std::int64_t unpacked = *mode == 'E' ? run.sourceSize : run.targetSize;
    bool removed = false;
    if (!options.keep && !source.fromStdin && !destination.toStdout) {
        if (::unlink(operand.c_str()) == 0)
            removed = true;
        else if (!options.quiet)
            std::fprintf(stderr, "mopak2: %s: cannot be removed; it stays\n", operand.c_str());
    }
    if (options.verbose)
        std::fprintf(stderr, "%s: %lld -> %lld bytes, %.1f%% saved -> %s%s\n", source.shown.c_str(),
                     static_cast<long long>(run.sourceSize), static_cast<long long>(run.targetSize),
                     Saved(packed, unpacked), destination.Shown().c_str(),
                     removed ? " (source removed)" : "");
    return 0;
}

} // namespace

Outcome LibraryName(const std::string& hostPath, std::string& ansi) {
    std::string name = hostPath;
    if (name.find('\\') != std::string::npos)
        return Failure(EXIT_USAGE, hostPath + ": a name with a backslash cannot be handed to the "
                                              "library, which takes it for a separator");
    // "c:x" on the host is a file of that name in the current folder, not drive C.
    if (name.size() >= 2 && name[1] == ':') name = "./" + name;
#if defined(_WIN32)
    ansi = name;
#else
    std::optional<std::string> converted = hosted::FromUtf8(name, hosted::Charset::Ansi);
    if (!converted)
        return Failure(EXIT_USAGE,
                       hostPath + ": the name has characters outside the Windows character set");
    ansi = *converted;
#endif
    if (ansi.size() > 255)
        return Failure(EXIT_USAGE, hostPath + ": the path is longer than the 255 characters the "
                                              "library takes");
    return {};
}

Outcome RunLzh(const std::string& source, const std::string& target, const char* mode,
               const RunNames& names, bool quiet, LzhRun& run) {
    std::string ansiSource;
    std::string ansiTarget;
    Outcome named = LibraryName(source, ansiSource);
    if (named.Ok()) named = LibraryName(target, ansiTarget);
    if (!named.Ok()) return named;

    struct stat info {};
    bool packing = *mode == 'E';
    std::int64_t total = 0;
    std::function<std::int64_t()> done;
    if (packing && ::stat(source.c_str(), &info) == 0) {
        total = info.st_size;
        dev_t device = info.st_dev;
        ino_t inode = info.st_ino;
        done = [device, inode] { return ReadPositionOf(device, inode); };
    } else if (!packing) {
        total = PackedHeaderSize(source);
        done = [target] { return SizeOf(target); };
    }
    {
        ProgressBar bar(!quiet && done != nullptr, names.source, total, done);
        LZH(ansiSource.c_str(), ansiTarget.c_str(), mode, &run.status, &run.sourceSize,
            &run.targetSize);
    }
    if (run.status != LZH_OK)
        return Failure(ExitCodeOf(run.status),
                       FailureMessage(run.status, names.source, names.target));
    return {};
}

int PackFile(const std::string& operand, const JobOptions& options) {
    Destination destination = ChosenDestination(operand, options);
    if (!destination.toStdout && destination.file.empty())
        destination.file = DefaultPackedName(operand);
    return Transform(operand, destination, "E", options);
}

int ExpandFile(const std::string& operand, const JobOptions& options) {
    Destination destination = ChosenDestination(operand, options);
    if (!destination.toStdout && destination.file.empty())
        return Report(Failure(EXIT_USAGE, operand + ": a packed file does not keep its original "
                                                    "name; name the result with -o NAME, or "
                                                    "write it to standard output with -c"));
    return Transform(operand, destination, "D", options);
}

int TestFile(const std::string& operand, const JobOptions& options) {
    Source source;
    Outcome opened = OpenSource(operand, source);
    if (!opened.Ok()) return Report(opened);
    PendingFile scratch;
    Outcome created = scratch.CreateTemporary();
    if (!created.Ok()) return Report(created);
    LzhRun run;
    Outcome ran = RunLzh(source.path, scratch.Path(), "D",
                         RunNames{source.shown, "the test's output"}, options.quiet, run);
    if (!ran.Ok()) return Report(ran);
    if (options.verbose)
        std::fprintf(stderr, "%s: OK (%lld bytes expand to %lld)\n", source.shown.c_str(),
                     static_cast<long long>(run.sourceSize),
                     static_cast<long long>(run.targetSize));
    return 0;
}

void PrintListHeading() {
    std::printf("%12s %12s %7s  %s\n", "packed", "unpacked", "saved", "name");
}

int ListFile(const std::string& operand, ListTotals& totals) {
    Source source;
    Outcome opened = OpenSource(operand, source);
    if (!opened.Ok()) return Report(opened);
    std::int64_t packed = source.info.st_size;
    std::int64_t unpacked = PackedHeaderSize(source.path);
    if (packed < 4)
        return Report(
            Failure(LZH_READ_OVERRUN,
                    source.shown + ": is no packed file (shorter than its 4-byte header)"));
    if (unpacked <= 0)
        return Report(Failure(LZH_READ_OVERRUN, source.shown +
                                                    ": is no packed file (its size field holds " +
                                                    std::to_string(unpacked) + ")"));
    std::printf("%12lld %12lld %6.1f%%  %s\n", static_cast<long long>(packed),
                static_cast<long long>(unpacked), Saved(packed, unpacked), source.shown.c_str());
    ++totals.files;
    totals.packed += packed;
    totals.unpacked += unpacked;
    return 0;
}

void PrintListTotals(const ListTotals& totals) {
    std::printf("%12lld %12lld %6.1f%%  (%d files)\n", static_cast<long long>(totals.packed),
                static_cast<long long>(totals.unpacked), Saved(totals.packed, totals.unpacked),
                totals.files);
}

} // namespace mopak2_tool
