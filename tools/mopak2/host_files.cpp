/*
 * Writes new files under names of their own, moves them onto their targets at the end, and turns
 * system errors into Outcome values that name the file and the cause. A PendingFile goes through
 * CreateBeside, then TakeAttributesOf, then Commit; the attributes have to come before Commit,
 * which forgets the path. Leaving early runs Discard through the destructor. A fixed table of
 * slots shadows the pending paths for the signal handler, which cannot reach the objects
 * themselves.
 */
#include "host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "lzh_messages.h"
#include "mopak2.h"
#include "platform/shared/ascii_text.h"

namespace mopak2_tool {
namespace {

std::string Cause(int error) {
    return std::strerror(error);
}

// The entries of path's folder whose names differ from path's only in the case of ASCII letters:
// named in the message for a missing source, since the user may have meant one of them.
std::vector<std::string> CaseVariants(const std::string& path) {
    std::vector<std::string> found;
    std::string base = NameOf(path);
    DIR* directory = ::opendir(FolderOf(path).c_str());
    if (directory == nullptr) return found;
    while (const dirent* entry = ::readdir(directory)) {
        std::string name(entry->d_name);
        // A dangling symbolic link makes stat report ENOENT although its own name stands in the
        // folder; without name != base it would be offered as its own variant.
        if (name != base && shared::SameAsciiText(name, base)) found.push_back(name);
    }
    ::closedir(directory);
    return found;
}

// The pending files that a signal handler removes: fixed slots, since a handler may only read
// memory that is never reallocated.
constexpr int kSlots = 4;
// The terminating zero is included, so the longest path kept has 4095 bytes.
constexpr std::size_t kSlotPath = 4096;
char pendingPaths[kSlots][kSlotPath];
std::atomic<bool> pendingUsed[kSlots];

// Claims a free slot by atomic exchange, so that two callers cannot win the same one. Gives -1
// when the path is too long or all four slots are taken; Discard still removes such a file, but
// the signal handler does not know of it.
int TakeSlot(const std::string& path) {
    if (path.size() >= kSlotPath) return -1;
    for (int i = 0; i < kSlots; ++i) {
        bool expected = false;
        if (pendingUsed[i].load() || !pendingUsed[i].compare_exchange_strong(expected, true))
            continue;
        std::memcpy(pendingPaths[i], path.c_str(), path.size() + 1);
        return i;
    }
    return -1;
}

void FreeSlot(int slot) {
    if (slot >= 0) pendingUsed[slot].store(false);
}

// Beyond reading the slots it calls only unlink, signal and raise, because a handler may interrupt
// the program in the middle of an allocation. Restoring the default action and raising the signal
// again ends the program as killed by it, so a shell sees 128 plus the number: 130 for SIGINT (2),
// 143 for SIGTERM (15). The files go first, since nothing runs after that end.
extern "C" void RemovePendingAndStop(int signal) {
    for (int i = 0; i < kSlots; ++i)
        if (pendingUsed[i].load()) ::unlink(pendingPaths[i]);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// umask() tells the old mask only by setting a new one, so the mask is swapped out and straight
// back. The static keeps the first answer, so this happens once per run.
mode_t CurrentUmask() {
    static const mode_t mask = [] {
        mode_t m = ::umask(022);
        ::umask(m);
        return m;
    }();
    return mask;
}

// write may take fewer bytes than offered, so the rest is offered again: if 4096 of 65536 bytes
// are taken, the next call starts at byte 4096 with 61440 to go. On false, errno still holds the
// cause, which callers save before they close anything.
bool WriteAll(int fd, const char* bytes, std::size_t count) {
    while (count > 0) {
        ssize_t written = ::write(fd, bytes, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

// "a/b" gives "a", "/b" gives "/" (the part before the slash would be empty), and a bare "b" gives
// ".".
std::string FolderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

Outcome Failure(int code, std::string message) {
    return Outcome{code, std::move(message)};
}

int Report(const Outcome& outcome) {
    if (!outcome.Ok()) std::fprintf(stderr, "mopak2: %s\n", outcome.message.c_str());
    return outcome.code;
}

// The kind is settled before the open, because opening a directory for reading succeeds and
// opening a named pipe would wait for a writer. The size is compared in 64 bits: 2147483647 bytes
// pass, 2147483648 do not. stat follows symbolic links, so info describes the file behind a link.
Outcome CheckSource(const std::string& path, struct stat& info) {
    if (::stat(path.c_str(), &info) != 0) {
        int error = errno;
        if (error == ENOENT) {
            std::string message = path + ": cannot be opened (no such file";
            std::vector<std::string> variants = CaseVariants(path);
            if (!variants.empty())
                message += "; " + variants.front() +
                           " differs only in case, and names are used exactly as given";
            return Failure(LZH_NO_SOURCE, message + ")");
        }
        return Failure(LZH_NO_SOURCE, path + ": cannot be opened (" + Cause(error) + ")");
    }
    if (S_ISDIR(info.st_mode)) return Failure(EXIT_NOT_A_FILE, path + ": is a directory");
    if (!S_ISREG(info.st_mode)) return Failure(EXIT_NOT_A_FILE, path + ": is not a regular file");
    if (info.st_size > kLargestFile)
        return Failure(EXIT_TOO_LARGE,
                       path + ": is " + std::to_string(info.st_size) +
                           " bytes; the packed format holds files of at most 2147483647 bytes "
                           "(2 GiB less one byte)");
    // The library would only say that the file cannot be opened; the host says why.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Failure(LZH_NO_SOURCE, path + ": cannot be opened (" + Cause(errno) + ")");
    ::close(fd);
    return {};
}

Outcome CheckTarget(const std::string& target, bool replace, const struct stat* source) {
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0) {
        // ENOENT also covers a missing folder; that passes here and fails later in CreateBeside,
        // where mkstemp has no folder to create in.
        if (errno == ENOENT) return {};
        return Failure(LZH_NO_TARGET, target + ": cannot be created (" + Cause(errno) + ")");
    }
    if (S_ISDIR(info.st_mode)) return Failure(LZH_NO_TARGET, target + ": is a directory");
    // Device and inode reveal the same file under another name, such as a hard link or a symbolic
    // link to it. This stands before the test of replace, so that -f cannot put a result over its
    // own source.
    if (source != nullptr && info.st_dev == source->st_dev && info.st_ino == source->st_ino)
        return Failure(LZH_NO_TARGET,
                       target + ": cannot be created (it is the source file itself)");
    if (!replace)
        return Failure(EXIT_TARGET_EXISTS, target + ": already exists (give -f to replace it)");
    return {};
}

PendingFile::~PendingFile() {
    Discard();
}

Outcome PendingFile::CreateBeside(const std::string& target) {
    Discard();
    // The same folder means the same file system, which rename needs. For out/a.txt the pattern is
    // out/.a.txt.XXXXXX; mkstemp overwrites the six X in place, hence the writable copy with its
    // own terminating zero.
    std::string pattern = FolderOf(target) + "/." + NameOf(target) + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0)
        return Failure(LZH_NO_TARGET, target + ": cannot be created (" + Cause(errno) + ")");
    ::close(fd);
    path_ = name.data();
    slot_ = TakeSlot(path_);
    return {};
}

Outcome PendingFile::CreateTemporary() {
    Discard();
    // An empty TMPDIR counts as unset. This folder may lie on another file system than a target,
    // where the rename in Commit would fail.
    const char* folder = std::getenv("TMPDIR");
    std::string pattern =
        std::string(folder != nullptr && *folder ? folder : "/tmp") + "/mopak2-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0)
        return Failure(LZH_NO_TARGET, "a temporary file in " + FolderOf(pattern) +
                                          " cannot be created (" + Cause(errno) + ")");
    ::close(fd);
    path_ = name.data();
    slot_ = TakeSlot(path_);
    return {};
}

// mkstemp leaves the file open to its owner alone, so without this call a result would keep mode
// 0600. A null source gives 0666 less the umask, for instance 0644 under 022. Call it after the
// last write, which would move the modification time again.
void PendingFile::TakeAttributesOf(const struct stat* source) {
    if (path_.empty()) return;
    if (source == nullptr) {
        ::chmod(path_.c_str(), 0666 & ~CurrentUmask());
        return;
    }
    ::chmod(path_.c_str(), source->st_mode & 0777);
    // Set after the mode, with the nanoseconds of both stamps kept; the mask 0777 above drops the
    // set-user-ID, set-group-ID and sticky bits.
    const struct timespec times[2] = {source->st_atim, source->st_mtim};
    ::utimensat(AT_FDCWD, path_.c_str(), times, 0);
}

Outcome PendingFile::Commit(const std::string& target, bool replace) {
    int result = 0;
    if (replace) {
        result = ::rename(path_.c_str(), target.c_str());
    } else {
        // The check for an existing target and the rename are one step here, so a file that
        // appeared since CheckTarget is not overwritten but reported as EEXIST.
        result = ::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
        if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without an exclusive rename: a new link fails on an existing name.
            result = ::link(path_.c_str(), target.c_str());
            if (result == 0) ::unlink(path_.c_str());
        }
    }
    if (result != 0) {
        // Saved first, since the unlink in Discard may change errno.
        int error = errno;
        Discard();
        if (error == EEXIST)
            return Failure(EXIT_TARGET_EXISTS, target + ": already exists (give -f to replace it)");
        return Failure(LZH_NO_TARGET, target + ": cannot be put in place (" + Cause(error) + ")");
    }
    path_.clear();
    FreeSlot(slot_);
    slot_ = -1;
    return {};
}

// The file goes before its slot is freed, so a signal between the two still finds the path. A
// second call does nothing: path_ is empty and FreeSlot ignores -1.
void PendingFile::Discard() {
    if (!path_.empty()) ::unlink(path_.c_str());
    path_.clear();
    FreeSlot(slot_);
    slot_ = -1;
}

void InstallSignalHandlers() {
    // Called for its side effect: main installs the handlers first, so the mask is swapped before
    // packing threads could create files under the wrong one.
    CurrentUmask();
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        std::signal(signal, RemovePendingAndStop);
    std::signal(SIGPIPE, SIG_IGN);
}

Outcome SpoolStandardInput(PendingFile& file) {
    Outcome created = file.CreateTemporary();
    if (!created.Ok()) return created;
    int out = ::open(file.Path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (out < 0)
        return Failure(LZH_NO_TARGET, file.Path() + ": cannot be written (" + Cause(errno) + ")");
    std::vector<char> buffer(1 << 16);
    std::int64_t total = 0;
    for (;;) {
        ssize_t count = ::read(STDIN_FILENO, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            int error = errno;
            ::close(out);
            return Failure(LZH_READ_FAILED,
                           "standard input: reading failed (" + Cause(error) + ")");
        }
        if (count == 0) break;
        total += count;
        // Tested before the write and counted in 64 bits, so the sum cannot wrap and the excess is
        // not written. The partly filled file stays with its PendingFile, which removes it.
        if (total > kLargestFile) {
            ::close(out);
            return Failure(EXIT_TOO_LARGE, "standard input: holds more than 2147483647 bytes, "
                                           "the most the packed format can hold");
        }
        if (!WriteAll(out, buffer.data(), static_cast<std::size_t>(count))) {
            int error = errno;
            ::close(out);
            return Failure(LZH_WRITE_FAILED,
                           file.Path() + ": writing fell short (" + Cause(error) + ")");
        }
    }
    // Some file systems report a failed write only at close, so its result counts too.
    if (::close(out) != 0)
        return Failure(LZH_WRITE_FAILED,
                       file.Path() + ": writing fell short (" + Cause(errno) + ")");
    return {};
}

Outcome CopyToStandardOutput(const std::string& path) {
    int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return Failure(LZH_READ_FAILED, path + ": cannot be read (" + Cause(errno) + ")");
    std::vector<char> buffer(1 << 16);
    for (;;) {
        ssize_t count = ::read(in, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            int error = errno;
            ::close(in);
            return Failure(LZH_READ_FAILED, path + ": reading failed (" + Cause(error) + ")");
        }
        if (count == 0) break;
        // With SIGPIPE ignored, a reader that has gone makes write fail with EPIPE, which ends the
        // copy here. Bytes already passed on cannot be taken back, so a failure may follow partial
        // output.
        if (!WriteAll(STDOUT_FILENO, buffer.data(), static_cast<std::size_t>(count))) {
            int error = errno;
            ::close(in);
            return Failure(LZH_WRITE_FAILED,
                           "standard output: writing failed (" + Cause(error) + ")");
        }
    }
    ::close(in);
    return {};
}

// The -1 keeps a failed lookup apart from an empty file, whose size is 0.
std::int64_t SizeOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return -1;
    return info.st_size;
}

} // namespace mopak2_tool
