// The table of open files, and the fault injection that reads and writes pass through.
#include "platform/hosted/dosfs/file_table.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "platform/dos.h"
#include "platform/file.h"
#include "platform/hosted/dosfs/access_failures.h"
#include "platform/hosted/dosfs/faults.h"

namespace hosted {
namespace {

// DOS hands out 0 to 4 to the standard devices; files start at 5.
constexpr win::HFILE kFirstFileHandle = 5;

// An armed fault is a countdown that fires once. bytesKept matters only to the write fault, and an
// empty pathPart matches every file.
struct Fault {
    int remaining = 0; // 0: not armed
    long bytesKept = 0;
    std::string pathPart;
};

// One mutex guards every field here. It is not recursive, so a function that holds it must not
// call another one that locks the table. beforeRead belongs to actionFault: the fault counts the
// reads, the function is what then runs.
struct FileTable {
    std::mutex lock;
    std::map<win::HFILE, OpenFile> files;
    Fault readFault;
    Fault writeFault;
    Fault actionFault;
    std::function<void()> beforeRead;
    bool recording = false;
    std::vector<FileCall> calls;
};

// The table is built on first use, so callers need no set-up step.
FileTable& Table() {
    static FileTable table;
    return table;
}

// Counts one call against an armed fault; true when this call is the one that fails.
bool Strikes(Fault& fault, const std::string& hostPath) {
    // The caller holds the table lock. A call on a file whose path does not match leaves the count
    // alone. Armed with 3, matching calls take remaining to 2, 1 and 0; the third strikes, and the
    // 0 also disarms the fault.
    if (fault.remaining == 0) return false;
    if (!fault.pathPart.empty() && hostPath.find(fault.pathPart) == std::string::npos) return false;
    return --fault.remaining == 0;
}

} // namespace

// The lowest free number from 5 up is taken, so a closed handle's number is given out again: with
// 5 and 7 open, the next file gets 6. The drive, shown name and write protection keep their
// defaults here.
win::HFILE AddOpenFile(int fd, const std::string& hostPath, int access, int sharing,
                       const struct stat* identity) {
    FileTable& table = Table();
    std::lock_guard guard(table.lock);
    win::HFILE handle = kFirstFileHandle;
    while (table.files.count(handle) != 0)
        ++handle;
    OpenFile open;
    open.fd = fd;
    open.hostPath = hostPath;
    open.access = access;
    open.sharing = sharing;
    if (identity != nullptr) {
        open.identified = true;
        open.device = identity->st_dev;
        open.inode = identity->st_ino;
    }
    table.files[handle] = std::move(open);
    return handle;
}

namespace {

bool Reads(int access) {
    return access == win::DOS_OPEN_READ || access == win::DOS_OPEN_READWRITE;
}
bool Writes(int access) {
    return access == win::DOS_OPEN_WRITE || access == win::DOS_OPEN_READWRITE;
}
bool DeniesRead(int sharing) {
    // The sharing modes are values of one field, not separate flags, so the field is masked out
    // and compared whole.
    const int mode = sharing & win::DOS_OPEN_SHARE_BITS;
    return mode == win::OF_SHARE_EXCLUSIVE || mode == win::OF_SHARE_DENY_READ;
}
bool DeniesWrite(int sharing) {
    const int mode = sharing & win::DOS_OPEN_SHARE_BITS;
    return mode == win::OF_SHARE_EXCLUSIVE || mode == win::OF_SHARE_DENY_WRITE;
}

// The test runs both ways: what the earlier open denies against the new access, then what the new
// open denies against the earlier access. A file held for reading with deny-write refuses a second
// open for writing, and a new deny-read open is refused while a reader holds the file.
bool Conflicts(const OpenFile& open, int access, int sharing) {
    return (DeniesRead(open.sharing) && Reads(access)) ||
           (DeniesWrite(open.sharing) && Writes(access)) ||
           (DeniesRead(sharing) && Reads(open.access)) ||
           (DeniesWrite(sharing) && Writes(open.access));
}

} // namespace

bool SharingAllows(const struct stat& file, int access, int sharing) {
    FileTable& table = Table();
    std::lock_guard guard(table.lock);
    for (const auto& [handle, open] : table.files) {
        struct stat info {};
        // Device and inode together identify the file, so two names or links leading to it still
        // count as one.
        if (open.identified) {
            info.st_dev = open.device;
            info.st_ino = open.inode;
        } else if (::fstat(open.fd, &info) != 0) {
            // A descriptor the host cannot describe is passed over and so blocks nothing.
            continue;
        }
        if (info.st_dev == file.st_dev && info.st_ino == file.st_ino &&
            Conflicts(open, access, sharing))
            return false;
    }
    return true;
}

// The lock covers only the search. Map elements stay in place when other handles come and go, so
// the pointer holds until this handle is closed.
OpenFile* FindOpenFile(win::HFILE handle) {
    FileTable& table = Table();
    std::lock_guard guard(table.lock);
    auto it = table.files.find(handle);
    return it == table.files.end() ? nullptr : &it->second;
}

bool CloseOpenFile(win::HFILE handle) {
    FileTable& table = Table();
    std::lock_guard guard(table.lock);
    auto it = table.files.find(handle);
    if (it == table.files.end()) return false;
    ::close(it->second.fd);
    table.files.erase(it);
    return true;
}

long ReadOpenFile(win::HFILE handle, void* buffer, long count) {
    OpenFile* file = FindOpenFile(handle);
    if (file == nullptr || count < 0) {
        errno = EBADF;
        return -1;
    }
    // The action runs outside the lock: it may use the file services itself.
    std::function<void()> action;
    {
        FileTable& table = Table();
        std::lock_guard guard(table.lock);
        // Moving the function out lets the action arm a new one for a later read without
        // overwriting itself while it runs.
        if (Strikes(table.actionFault, file->hostPath)) action = std::move(table.beforeRead);
    }
    if (action) {
        action();
        // The action may have closed the file (or opened others): look it up again.
        file = FindOpenFile(handle);
        if (file == nullptr) {
            errno = EBADF;
            return -1;
        }
    }
    bool injected = false;
    {
        FileTable& table = Table();
        std::lock_guard guard(table.lock);
        // Recorded before the fault is tested, so a read made to fail appears in the record too.
        // Reads made by the action come earlier in it.
        if (table.recording) table.calls.push_back(FileCall{false, file->hostPath, count});
        injected = Strikes(table.readFault, file->hostPath);
    }
    if (injected) {
        NoteFailedRead(file->drive, file->shownName);
        errno = EIO;
        return -1;
    }
    long total = 0;
    auto* bytes = static_cast<char*>(buffer);
    // The host may deliver less than asked, so reading goes on until the count is met or the file
    // ends: of 100 asked from 70 remaining bytes, 70 is returned.
    while (total < count) {
        ssize_t got = ::read(file->fd, bytes + total, static_cast<size_t>(count - total));
        if (got < 0) {
            if (errno == EINTR) continue;
            // Bytes already read are reported as a short count, and no failed read is noted.
            if (total > 0) return total;
            // errno is saved because noting the failure may change it.
            const int error = errno;
            NoteFailedRead(file->drive, file->shownName);
            errno = error;
            return -1;
        }
        if (got == 0) break;
        total += got;
    }
    return total;
}

long WriteOpenFile(win::HFILE handle, const void* buffer, long count) {
    OpenFile* file = FindOpenFile(handle);
    if (file == nullptr || count < 0) {
        errno = EBADF;
        return -1;
    }
    long limit = count;
    {
        FileTable& table = Table();
        std::lock_guard guard(table.lock);
        if (table.recording) table.calls.push_back(FileCall{true, file->hostPath, count});
        // The kept count is held between 0 and count: for a write of 100, bytesKept 10 gives 10,
        // 200 gives 100 and -5 gives 0. With 0 the loop is skipped and the result is 0, not -1.
        if (Strikes(table.writeFault, file->hostPath))
            limit = std::min(count, std::max(0L, table.writeFault.bytesKept));
    }
    long total = 0;
    const auto* bytes = static_cast<const char*>(buffer);
    while (total < limit) {
        ssize_t put = ::write(file->fd, bytes + total, static_cast<size_t>(limit - total));
        if (put < 0) {
            if (errno == EINTR) continue;
            // A full disk: DOS reports the bytes that fit, not an error.
            if (errno == ENOSPC || errno == EFBIG) break;
            return total > 0 ? total : -1;
        }
        total += put;
    }
    return total;
}

void InjectReadFailure(int nthCall, const std::string& pathPart) {
    FileTable& table = Table();
    std::lock_guard guard(table.lock);
    // A count of 0 or less disarms the fault; otherwise the new one replaces whatever was armed.
    table.readFault = Fault{nthCall > 0 ? nthCall : 0, 0, pathPart};
}

void InjectShortWrite(int nthCall, long bytesKept, const std::string& pathPart) {
    FileTable& table = Table();
    std::lock_guard guard(table.lock);
    table.writeFault = Fault{nthCall > 0 ? nthCall : 0, bytesKept, pathPart};
}

void InjectBeforeRead(int nthCall, std::function<void()> action, const std::string& pathPart) {
    FileTable& table = Table();
    std::lock_guard guard(table.lock);
    table.actionFault = Fault{nthCall > 0 ? nthCall : 0, 0, pathPart};
    table.beforeRead = std::move(action);
}

// Recording and the calls recorded so far are left as they are.
void ClearInjectedFaults() {
    FileTable& table = Table();
    std::lock_guard guard(table.lock);
    table.readFault = Fault{};
    table.writeFault = Fault{};
    table.actionFault = Fault{};
    table.beforeRead = nullptr;
}

void RecordFileCalls(bool recording) {
    FileTable& table = Table();
    std::lock_guard guard(table.lock);
    table.recording = recording;
    // Stopping keeps the record, so it can still be fetched afterwards.
    if (recording) table.calls.clear();
}

std::vector<FileCall> RecordedFileCalls() {
    FileTable& table = Table();
    std::lock_guard guard(table.lock);
    // The caller gets a copy, made while the lock is still held.
    return table.calls;
}

} // namespace hosted
