/*
 * Packs, expands, tests and lists one operand at a time. PackFile and ExpandFile choose a
 * destination and meet in Transform, which has the result written into a pending file, then
 * commits it or copies it to standard output, and removes the source last. TestFile and ListFile
 * go through TestWhole, which expands without writing a file and applies the same header and
 * length checks as ExpandWhole. The helpers pass an Outcome up, and the job functions turn a
 * failure into an exit code through Report.
 */
#include "file_jobs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <system_error>
#include <thread>

#include "default_target.h"
#include "lzh_messages.h"
#include "mopak2.h"
#include "mopak2/lzh/expand_to_nowhere.h"
#include "mopak2/lzh/parallel_pack.h"
#include "progress.h"
#if !defined(_WIN32)
#include "platform/hosted/kernel/charset.h"
#endif

namespace mopak2_tool {
namespace {

constexpr const char* kStdinName = "standard input";
constexpr const char* kStdoutName = "standard output";

} // namespace

namespace {

// The size field of the packed file open as fd, read where it stands (the descriptor's offset
// stays); -1 when the file is shorter than the field or cannot be read.
std::int64_t PackedHeaderSizeOf(int fd) {
    unsigned char bytes[4] = {};
    // pread leaves the offset at the start, which TestWhole relies on: it expands from the same
    // descriptor afterwards and must begin with the header.
    if (::pread(fd, bytes, sizeof bytes, 0) != 4) return -1;
    std::uint32_t value =
        static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
        static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    // The field is little-endian and signed: 00 10 00 00 gives 4096, FF FF FF FF gives -1. The
    // cast to 32 bits before widening keeps the sign, so that CheckPackedForm can refuse values
    // below 0.
    return static_cast<std::int32_t>(value);
}

// CheckPackedHeader, given the size field as read (the field is not looked at below 4 bytes).
Outcome CheckPackedForm(const std::string& shown, std::int64_t fileSize, std::int64_t field,
                        std::int64_t& unpacked) {
    // Stays -1 for a file too short to have the field. The length checks must come before the
    // field is used, because callers pass a placeholder for such files.
    unpacked = -1;
    if (fileSize == 0)
        return Failure(LZH_EMPTY_SOURCE, shown + ": is empty, and no packed file (a packed file "
                                                 "holds at least its 4-byte header)");
    if (fileSize < 4)
        return Failure(LZH_READ_OVERRUN, shown + ": is no packed file (" +
                                             std::to_string(fileSize) +
                                             " bytes, shorter than its 4-byte header)");
    unpacked = field;
    if (unpacked < 0)
        return Failure(LZH_READ_OVERRUN, shown + ": is no packed file (its size field holds " +
                                             std::to_string(unpacked) + ", below 0)");
    // A field of 0 stands for an empty original, whose packed form is the bare header. So a 4-byte
    // file with 0 passes, while a 9-byte file with 0 is refused.
    if (unpacked == 0 && fileSize > kEmptyPackedSize)
        return Failure(LZH_READ_OVERRUN,
                       shown + ": is no packed file (its size field holds 0, but it is " +
                           std::to_string(fileSize) + " bytes long, not 4)");
    return {};
}

} // namespace

std::int64_t PackedHeaderSize(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    std::int64_t size = PackedHeaderSizeOf(fd);
    ::close(fd);
    return size;
}

Outcome CheckPackedHeader(const std::string& path, const std::string& shown, std::int64_t fileSize,
                          std::int64_t& unpacked) {
    return CheckPackedForm(shown, fileSize, fileSize >= 4 ? PackedHeaderSize(path) : -1, unpacked);
}

namespace {

// The share of the original that packing saved, in percent (negative when the packed file is
// the larger), as compression tools show it.
double Saved(std::int64_t packed, std::int64_t unpacked) {
    // An empty original would mean a division by zero, so it shows 0.0. Otherwise 1000 bytes
    // packed to 250 give 75.0, and 100 bytes grown to 120 give -20.0.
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
    // The spool lives inside Source because path names its file when standard input is read; the
    // Source must therefore outlast the run that reads path.
    bool fromStdin = false;
    std::string path; // what the library reads
    std::string shown;
    struct stat info {};
    PendingFile spool;
};

// Standard input is copied to a file because the later steps need a size, read the header by
// position and open the source by path, which a pipe does not offer.
Outcome OpenSource(const std::string& operand, Source& source) {
    if (operand == "-") {
        source.fromStdin = true;
        source.shown = kStdinName;
        Outcome spooled = SpoolStandardInput(source.spool);
        if (!spooled.Ok()) return spooled;
        source.path = source.spool.Path();
        // From here info describes the copy, so the test for an empty source and the sizes in a
        // listing work as they do for a named file.
        if (::stat(source.path.c_str(), &source.info) != 0)
            return Failure(LZH_READ_FAILED, "standard input: cannot be kept for reading");
        return {};
    }
    source.path = operand;
    source.shown = operand;
    return CheckSource(operand, source.info);
}

// Writes the packed form of an empty file into path, as a run of the export would report it.
Outcome WriteEmptyPackedFile(const std::string& path, const std::string& shown, LzhRun& run) {
    static constexpr unsigned char kHeader[kEmptyPackedSize] = {0, 0, 0, 0};
    // There is no O_CREAT: the file must exist already, as the pending file does that Transform
    // creates before the run.
    int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return Failure(LZH_NO_TARGET, shown + ": cannot be created (" + std::strerror(errno) + ")");
    ssize_t written = ::write(fd, kHeader, sizeof kHeader);
    int error = errno;
    // close can report a write error late, and then a complete write counts as failed too. If the
    // write itself fell short, its own errno is kept, as it was saved before close could change
    // it.
    if (::close(fd) != 0 && written == static_cast<ssize_t>(sizeof kHeader)) {
        error = errno;
        written = -1;
    }
    if (written != static_cast<ssize_t>(sizeof kHeader))
        return Failure(LZH_WRITE_FAILED,
                       shown + ": writing fell short (" + std::strerror(error) + ")");
    run = LzhRun{LZH_OK, 0, kEmptyPackedSize};
    return {};
}

// The threads -T asks for: 0 is one per processor.
unsigned PackingThreads(unsigned asked) {
    if (asked != 0) return asked;
    // hardware_concurrency may return 0 when the number is not known; the run then uses one
    // thread.
    return std::max(1u, std::thread::hardware_concurrency());
}

// A file read and a file written for the parallel packer, through the descriptors.
class FileSource final : public lzh::PackSource {
  public:
    explicit FileSource(int fd) : fd_(fd) {}
    // Returns the bytes read, which may be fewer than asked, 0 at the end of the file, or -1 after
    // a failure. A read interrupted by a signal is tried again.
    std::int32_t Read(std::uint8_t* bytes, std::int32_t count) override {
        for (;;) {
            ssize_t got = ::read(fd_, bytes, static_cast<std::size_t>(count));
            if (got >= 0) return static_cast<std::int32_t>(got);
            if (errno != EINTR) {
                error = errno;
                return -1;
            }
        }
    }
    // The errno of the failed read, kept because later calls such as close may change errno before
    // the message is made; 0 while no read has failed.
    int error = 0;

  private:
    int fd_;
};

class FileTarget final : public lzh::PackTarget {
  public:
    explicit FileTarget(int fd) : fd_(fd) {}
    // Goes on after partial writes until count bytes are out. A result below count tells the
    // packer of a failure, and error then holds the cause.
    std::int32_t Write(const std::uint8_t* bytes, std::int32_t count) override {
        std::int32_t done = 0;
        while (done < count) {
            ssize_t put = ::write(fd_, bytes + done, static_cast<std::size_t>(count - done));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) {
                // A write that returns 0 sets no errno, so a full disk is given as the cause.
                error = put < 0 ? errno : ENOSPC;
                break;
            }
            done += static_cast<std::int32_t>(put);
        }
        written += done;
        return done;
    }
    int error = 0;
    // Counts what reached the descriptor, the part of a failed write included; PackWithThreads
    // reports it as the size of the target.
    std::int64_t written = 0;

  private:
    int fd_;
};

// Packs or expands (mode "E" or "D") source into destination, then removes the source unless
// it is kept.
int Transform(const std::string& operand, const Destination& destination, const char* mode,
              const JobOptions& options) {
    const bool packing = *mode == 'E';
    struct stat link {};
    // lstat looks at the link itself. Unlinking the operand at the end would remove the link and
    // leave the file it names, hence the demand for -f. Output to standard output removes nothing
    // and needs no such check.
    if (operand != "-" && !options.force && !destination.toStdout &&
        ::lstat(operand.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
        return Report(Failure(EXIT_NOT_A_FILE,
                              operand + ": is a symbolic link (give -f to " +
                                  (packing ? "pack" : "expand") +
                                  " the file it names; the link is then removed unless -k)"));
    Source source;
    Outcome opened = OpenSource(operand, source);
    if (!opened.Ok()) return Report(opened);

    // The target is checked before the work starts, so a refusal does not cost a whole packing
    // run.
    if (!destination.toStdout) {
        Outcome allowed =
            CheckTarget(destination.file, options.force, source.fromStdin ? nullptr : &source.info);
        if (!allowed.Ok()) return Report(allowed);
    }

    PendingFile result;
    // Even output for standard output goes to a temporary file first: a run that fails halfway
    // then sends none of its bytes down the pipe.
    Outcome created =
        destination.toStdout ? result.CreateTemporary() : result.CreateBeside(destination.file);
    if (!created.Ok()) return Report(created);

    LzhRun run;
    const RunNames names{source.shown, destination.Shown()};
    Outcome ran;
    // The empty source is sorted out before the packers, whatever the number of threads. With one
    // thread the library export packs; with two or more, the parallel packer does.
    if (!packing)
        ran = ExpandWhole(source.path, result.Path(), names, options.quiet, run);
    else if (source.info.st_size == 0)
        ran = WriteEmptyPackedFile(result.Path(), destination.Shown(), run);
    else if (PackingThreads(options.threads) > 1)
        ran = PackWithThreads(source.path, result.Path(), names, options.quiet,
                              PackingThreads(options.threads), run);
    else
        ran = RunLzh(source.path, result.Path(), mode, names, options.quiet, run);
    if (!ran.Ok()) return Report(ran);

    if (destination.toStdout) {
        Outcome copied = CopyToStandardOutput(result.Path());
        if (!copied.Ok()) return Report(copied);
    } else {
        result.TakeAttributesOf(source.fromStdin ? nullptr : &source.info);
        Outcome committed = result.Commit(destination.file, options.force);
        if (!committed.Ok()) return Report(committed);
    }

    // Packing and expanding swap source and target, so the sizes are put in order for Saved:
    // expanding 250 bytes to 1000 shows 75.0% saved, just as packing them did.
    std::int64_t packed = packing ? run.targetSize : run.sourceSize;
    std::int64_t unpacked = packing ? run.sourceSize : run.targetSize;
    bool removed = false;
    int code = 0;
    // The source goes last, after the commit, so a failure before this point leaves it in place.
    // Standard input has no file to remove, and output to standard output keeps the operand.
    if (!options.keep && !source.fromStdin && !destination.toStdout) {
        if (::unlink(operand.c_str()) == 0) {
            removed = true;
        } else {
            // A warning, which -q does not hide: the result is whole, but the source the user
            // expected to be gone is still there.
            std::fprintf(stderr,
                         "mopak2: warning: %s: cannot be removed (%s); it stays beside %s\n",
                         operand.c_str(), std::strerror(errno), destination.file.c_str());
            code = EXIT_NOT_REMOVED;
        }
    }
    // Goes to stderr, because standard output may be carrying the result.
    if (options.verbose)
        std::fprintf(stderr, "%s: %lld -> %lld bytes, %.1f%% saved -> %s%s\n", source.shown.c_str(),
                     static_cast<long long>(run.sourceSize), static_cast<long long>(run.targetSize),
                     Saved(packed, unpacked), destination.Shown().c_str(),
                     removed ? " (source removed)" : "");
    return code;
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
    // The length counts after the conversion and with the "./" put in front: a name of 254 plain
    // letters that begins with "c:" comes to 256 and is refused.
    if (ansi.size() > 255)
        return Failure(EXIT_USAGE, hostPath + ": the path is longer than the 255 characters the "
                                              "library takes");
    return {};
}

// The library gets the converted names, while the host calls here use the paths as given and the
// messages use names. The mode counts as packing when it begins with 'E', and as expanding
// otherwise.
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
    // Stays empty when the source of a packing run cannot be looked at. The bar is then left off,
    // and the library still runs and reports the failure itself.
    std::function<std::int64_t()> done;
    if (packing && ::stat(source.c_str(), &info) == 0) {
        total = info.st_size;
        dev_t device = info.st_dev;
        ino_t inode = info.st_ino;
        // The library opens the file on its own, so progress is the read position of the file with
        // this device and inode. Expanding instead compares the growing target with the size its
        // header promises.
        done = [device, inode] { return ReadPositionOf(device, inode); };
    } else if (!packing) {
        total = PackedHeaderSize(source);
        done = [target] { return SizeOf(target); };
    }
    {
        // The bar has a block of its own, so it is gone before a failure is reported.
        ProgressBar bar(!quiet && done != nullptr, names.source, total, done);
        LZH(ansiSource.c_str(), ansiTarget.c_str(), mode, &run.status, &run.sourceSize,
            &run.targetSize);
    }
    // Opens the source once more just to learn errno. If that succeeds, the general message for
    // the status below is used.
    if (run.status == LZH_NO_SOURCE) {
        // The library does not say why; the host does.
        int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return Failure(LZH_NO_SOURCE,
                           names.source + ": cannot be opened (" + std::strerror(errno) + ")");
        ::close(fd);
    }
    if (run.status != LZH_OK)
        return Failure(ExitCodeOf(run.status),
                       FailureMessage(run.status, names.source, names.target));
    return {};
}

// Needs threads of at least 1, because the packer is given threads - 1 and an unsigned 0 would
// wrap round. Transform comes here with 2 or more. The target must exist already, as it is opened
// without O_CREAT.
Outcome PackWithThreads(const std::string& source, const std::string& target, const RunNames& names,
                        bool quiet, unsigned threads, LzhRun& run) {
    int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return Failure(LZH_NO_SOURCE,
                       names.source + ": cannot be opened (" + std::strerror(errno) + ")");
    struct stat info {};
    if (::fstat(in, &info) != 0) info.st_size = 0;
    int out = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (out < 0) {
        // Saved before closing the source, which may change errno.
        int error = errno;
        ::close(in);
        return Failure(LZH_NO_TARGET,
                       names.target + ": cannot be created (" + std::strerror(error) + ")");
    }
    FileSource from(in);
    FileTarget to(out);
    const auto size = static_cast<std::int32_t>(info.st_size); // CheckSource took its size
    std::int32_t status = LZH_OK;
    std::string trouble;
    {
        const dev_t device = info.st_dev;
        const ino_t inode = info.st_ino;
        ProgressBar bar(!quiet, names.source, info.st_size,
                        [device, inode] { return ReadPositionOf(device, inode); });
        // Starting a thread can throw system_error, and memory can run out. Both are caught here,
        // so that the descriptors are closed and the user gets a message rather than an abort.
        try {
            status = lzh::PackParallel(size, from, to, threads - 1);
        } catch (const std::system_error& error) {
            trouble = error.what();
        } catch (const std::bad_alloc&) {
            trouble = "not enough memory";
        }
    }
    ::close(in);
    const bool closed = ::close(out) == 0;
    // Must come before status is looked at: after an exception status still holds LZH_OK, and the
    // run would pass for a good one.
    if (!trouble.empty())
        return Failure(ExitCodeOf(LZH_NO_TARGET), names.source + ": cannot be packed on " +
                                                      std::to_string(threads) + " threads (" +
                                                      trouble + ")");
    // A close that fails means bytes may be lost, so it spoils a good run; a status that is
    // already a failure stays as it is.
    if (status == LZH_OK && !closed) status = LZH_WRITE_FAILED;
    run = LzhRun{status, size, static_cast<std::int32_t>(to.written)};
    if (status != LZH_OK)
        return Failure(ExitCodeOf(status), FailureMessage(status, names.source, names.target));
    return {};
}

namespace {

// A run that ends with LZH_OK may still have the wrong length: with 5000 in the header and 4200
// bytes expanded, the file is refused.
Outcome ExpandedAsHeaderSays(const std::string& shown, std::int64_t expanded,
                             std::int64_t unpacked) {
    if (expanded == unpacked) return {};
    return Failure(LZH_READ_OVERRUN, shown + ": expands to " + std::to_string(expanded) +
                                         " bytes, but its header gives " +
                                         std::to_string(unpacked));
}

} // namespace

// A file that fails the header check does not reach the library. The length is compared after the
// run, so on that failure the target already holds data; callers must not commit it unless the
// outcome is good, as Transform and Extract see to.
Outcome ExpandWhole(const std::string& source, const std::string& target, const RunNames& names,
                    bool quiet, LzhRun& run) {
    std::int64_t unpacked = -1;
    Outcome form = CheckPackedHeader(source, names.source, SizeOf(source), unpacked);
    if (!form.Ok()) return form;
    Outcome ran = RunLzh(source, target, "D", names, quiet, run);
    if (!ran.Ok()) return ran;
    return ExpandedAsHeaderSays(names.source, run.targetSize, unpacked);
}

Outcome TestWhole(const std::string& source, const std::string& shown, bool quiet, LzhRun& run) {
    struct stat info {};
    // One descriptor serves for the size, the header and the expansion, so the three look at the
    // same file even if the path is replaced meanwhile.
    int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0 || ::fstat(in, &info) != 0) {
        const int error = errno;
        if (in >= 0) ::close(in);
        return Failure(LZH_NO_SOURCE, shown + ": cannot be opened (" + std::strerror(error) + ")");
    }
    std::int64_t unpacked = -1;
    Outcome form = CheckPackedForm(shown, info.st_size, PackedHeaderSizeOf(in), unpacked);
    if (!form.Ok()) {
        ::close(in);
        return form;
    }
    FileSource from(in);
    lzh::ExpandCount count{};
    {
        const dev_t device = info.st_dev;
        const ino_t inode = info.st_ino;
        ProgressBar bar(!quiet, shown, info.st_size,
                        [device, inode] { return ReadPositionOf(device, inode); });
        count = lzh::ExpandToNowhere(from);
    }
    ::close(in);
    // LzhRun holds 32-bit sizes, so a longer output is capped at INT32_MAX here. The comparison at
    // the end takes the full count, so the cap cannot hide a wrong length.
    run = LzhRun{count.status, static_cast<std::int32_t>(info.st_size),
                 static_cast<std::int32_t>(std::min<std::int64_t>(count.produced, INT32_MAX))};
    if (count.status != LZH_OK) {
        // When the host refused a read, its errno says more than the general message for the
        // status does.
        if (count.status == LZH_READ_FAILED && from.error != 0)
            return Failure(ExitCodeOf(count.status),
                           shown + ": reading failed (" + std::strerror(from.error) + ")");
        return Failure(ExitCodeOf(count.status),
                       FailureMessage(count.status, shown, "the test's output"));
    }
    return ExpandedAsHeaderSays(shown, count.produced, unpacked);
}

int PackFile(const std::string& operand, const JobOptions& options) {
    Destination destination = ChosenDestination(operand, options);
    if (!destination.toStdout && destination.file.empty())
        destination.file = DefaultPackedName(operand);
    return Transform(operand, destination, "E", options);
}

int ExpandFile(const std::string& operand, const JobOptions& options) {
    Destination destination = ChosenDestination(operand, options);
    if (!destination.toStdout && destination.file.empty()) // the command line has refused it
        return Report(Failure(EXIT_USAGE, operand + ": a packed file does not keep its original "
                                                    "name; name the result with -o NAME, or "
                                                    "write it to standard output with -c"));
    return Transform(operand, destination, "D", options);
}

namespace {

// The modification time in local time ("2027-01-03 08:20:26").
std::string StampText(const struct stat& info) {
    struct tm local {};
    // The dash remains when the time cannot be converted. A stamp takes 19 characters, so 32 leave
    // room.
    char text[32] = "-";
    if (::localtime_r(&info.st_mtim.tv_sec, &local) != nullptr)
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

} // namespace

int TestFile(const std::string& operand, const JobOptions& options) {
    Source source;
    Outcome opened = OpenSource(operand, source);
    if (!opened.Ok()) return Report(opened);
    LzhRun run;
    Outcome tested = TestWhole(source.path, source.shown, options.quiet, run);
    if (!tested.Ok()) return Report(tested);
    if (options.verbose)
        std::fprintf(stderr, "%s: OK (%lld bytes expand to %lld)\n", source.shown.c_str(),
                     static_cast<long long>(run.sourceSize),
                     static_cast<long long>(run.targetSize));
    return 0;
}

void PrintListHeading(bool verbose) {
    // The widths match the rows of ListFile: there %6.1f and the percent sign fill the 7 columns
    // of "saved", and a stamp of 19 characters with two blanks fills the 21 before "name".
    std::printf("%12s %12s %7s  %s%s\n", "packed", "unpacked", "saved",
                verbose ? "time       " : "", verbose ? "          name" : "name");
}

int ListFile(const std::string& operand, const JobOptions& options, ListTotals& totals) {
    Source source;
    Outcome opened = OpenSource(operand, source);
    if (!opened.Ok()) return Report(opened);
    LzhRun run;
    // The file is expanded in full before its row is printed, so the unpacked size is counted and
    // not just taken from the header. A file that fails prints no row and adds nothing to the
    // totals.
    Outcome tested = TestWhole(source.path, source.shown, options.quiet, run);
    if (!tested.Ok()) return Report(tested);
    std::int64_t packed = source.info.st_size;
    std::int64_t unpacked = run.targetSize;
    const std::string stamp = options.verbose ? StampText(source.info) + "  " : "";
    std::printf("%12lld %12lld %6.1f%%  %s%s\n", static_cast<long long>(packed),
                static_cast<long long>(unpacked), Saved(packed, unpacked), stamp.c_str(),
                source.shown.c_str());
    ++totals.files;
    totals.packed += packed;
    totals.unpacked += unpacked;
    return 0;
}

void PrintListTotals(const ListTotals& totals, bool verbose) {
    // The percentage comes from the sums, not from the mean of the rows: 100 bytes packed to 10
    // and 1000 packed to 900 show 90.0 and 10.0, but 17.3 together.
    std::printf("%12lld %12lld %6.1f%%  %s(%d files)\n", static_cast<long long>(totals.packed),
                static_cast<long long>(totals.unpacked), Saved(totals.packed, totals.unpacked),
                verbose ? "                     " : "", totals.files);
}

} // namespace mopak2_tool
