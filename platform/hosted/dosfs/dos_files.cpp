// DOS open, create, delete and rename on the hosted file system. Read-only is checked on the DOS
// attributes (host_attributes.h), not left to the host, since the virtual PC may run with rights
// that ignore permission bits.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/dos.h"
#include "platform/file.h"
#include "platform/hosted/dosfs/access_failures.h"
#include "platform/hosted/dosfs/dos_errors.h"
#include "platform/hosted/dosfs/dos_files.h"
#include "platform/hosted/dosfs/drives.h"
#include "platform/hosted/dosfs/file_table.h"
#include "platform/hosted/dosfs/host_attributes.h"
#include "platform/hosted/dosfs/host_path.h"
#include "platform/hosted/dosfs/name_cache.h"

namespace {

hosted::ResolvedPath Resolve(const char* path) {
    return hosted::ResolveDosPath(path == nullptr ? "" : path, hosted::Charset::Oem);
}

bool IsReadOnly(const std::string& hostPath) {
    win::WORD attributes = 0;
    return hosted::ReadDosAttributes(hostPath, &attributes) == win::DOS_OK &&
           (attributes & win::DOS_ATTR_READONLY) != 0;
}

// IsReadOnly of the file a lookup found, from what stat said of it then when the lookup knows.
bool IsReadOnly(const hosted::ResolvedPath& resolved) {
    if (!resolved.hostInfoKnown) return IsReadOnly(resolved.hostPath);
    win::WORD attributes = 0;
    return hosted::ReadDosAttributes(resolved.hostPath, resolved.hostInfo, &attributes) ==
               win::DOS_OK &&
           (attributes & win::DOS_ATTR_READONLY) != 0;
}

// Registers fd, open on hostPath and described by info (what fstat says of it), as a handle,
// unless it is a directory or another handle's sharing mode forbids it; fd is closed when it is
// not registered.
win::WORD RegisterOpened(int fd, const struct stat& info, const std::string& hostPath,
                         bool truncate, int access, int sharing, win::HFILE* handle) {
    if (S_ISDIR(info.st_mode)) {
        ::close(fd);
        return win::DOS_ACCESS_DENIED;
    }
    if (!hosted::SharingAllows(info, access, sharing)) {
        ::close(fd);
        return win::DOS_SHARING_VIOLATION;
    }
    // Truncate only once no other handle's sharing mode forbids it.
    if (truncate && ::ftruncate(fd, 0) != 0) {
        int error = errno;
        ::close(fd);
        return hosted::DosErrorFromErrno(error);
    }
    *handle = hosted::AddOpenFile(fd, hostPath, access, sharing, &info);
    return win::DOS_OK;
}

// Opens hostPath and registers the handle, unless another handle's sharing mode forbids it.
// opened, when given, receives what fstat says of the file.
win::WORD OpenResolved(const std::string& hostPath, int flags, bool truncate, int access,
                       int sharing, mode_t permissions, win::HFILE* handle,
                       struct stat* opened = nullptr) {
    int fd = ::open(hostPath.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, permissions);
    if (fd < 0) return hosted::DosErrorFromErrno(errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return win::DOS_ACCESS_DENIED;
    }
    win::WORD error = RegisterOpened(fd, info, hostPath, truncate, access, sharing, handle);
    if (error == win::DOS_OK && opened != nullptr) *opened = info;
    return error;
}

// A file that the lookup of a name to open for reading has opened already, in its exact
// spelling (see ExactEntryProbe); closed unless it is taken.
struct ProbedFile {
    int fd = -1;
    std::string hostPath;
    struct stat info {};
    ProbedFile() = default;
    ProbedFile(const ProbedFile&) = delete;
    ProbedFile& operator=(const ProbedFile&) = delete;
    ~ProbedFile() {
        if (fd >= 0) ::close(fd);
    }
    int Take() {
        int taken = fd;
        fd = -1;
        return taken;
    }
};

// The directory holding a host path and the entry's name in it.
std::pair<std::string, std::string> SplitEntry(const std::string& hostPath) {
    std::size_t slash = hostPath.rfind('/');
    if (slash == std::string::npos) return {".", hostPath};
    return {slash == 0 ? "/" : hostPath.substr(0, slash), hostPath.substr(slash + 1)};
}

// Renames source to target without replacing a file that appeared since the lookup.
win::WORD RenameEntry(const std::string& source, const std::string& target, bool isDirectory) {
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return win::DOS_OK;
    if (errno != EINVAL && errno != ENOSYS) return hosted::DosErrorFromErrno(errno);
    // A host file system that cannot refuse to replace: link and unlink for files.
    if (isDirectory) {
        if (::rename(source.c_str(), target.c_str()) != 0) return hosted::DosErrorFromErrno(errno);
        return win::DOS_OK;
    }
    if (::link(source.c_str(), target.c_str()) != 0) return hosted::DosErrorFromErrno(errno);
    ::unlink(source.c_str());
    return win::DOS_OK;
}

} // namespace

namespace hosted {

namespace {

// DosOpenResolved, with the file that the lookup opened already when there is one for it.
win::WORD OpenChecked(const ResolvedPath& resolved, win::BYTE mode, win::HFILE* handle,
                      struct stat* opened, ProbedFile* probed) {
    *handle = win::HFILE_ERROR;
    if (resolved.hasWildcards) return win::DOS_FILE_NOT_FOUND;
    if (resolved.error != win::DOS_OK) return resolved.error;
    if (resolved.isDirectory) return win::DOS_ACCESS_DENIED;
    int access = mode & win::DOS_OPEN_ACCESS_BITS;
    if (access > win::DOS_OPEN_READWRITE) return win::DOS_ACCESS_DENIED; // no such access code
    const bool writeProtected = DriveWriteProtected(resolved.drive);
    if (access != win::DOS_OPEN_READ && writeProtected) return win::DOS_WRITE_PROTECTED;
    if (access != win::DOS_OPEN_READ && IsReadOnly(resolved)) return win::DOS_ACCESS_DENIED;
    int flags = access == win::DOS_OPEN_WRITE       ? O_WRONLY
                : access == win::DOS_OPEN_READWRITE ? O_RDWR
                                                    : O_RDONLY;
    // Opening only for writing must not truncate or create: the host open does neither.
    // A file that the host refuses to read is reported as DOS does, with 5.
    win::WORD error = win::DOS_OK;
    if (probed != nullptr && probed->fd >= 0 && access == win::DOS_OPEN_READ &&
        probed->hostPath == resolved.hostPath) {
        const struct stat info = probed->info;
        error = RegisterOpened(probed->Take(), info, resolved.hostPath, false, access,
                               mode & win::DOS_OPEN_SHARE_BITS, handle);
        if (error == win::DOS_OK && opened != nullptr) *opened = info;
    } else {
        error = OpenResolved(resolved.hostPath, flags, false, access,
                             mode & win::DOS_OPEN_SHARE_BITS, 0, handle, opened);
    }
    if (error == win::DOS_OK && writeProtected) FindOpenFile(*handle)->writeProtected = true;
    return error;
}

// OpenChecked, its outcome noted for the drive (access_failures.h). name is the name the
// service was given (OEM), empty when it was given the resolved name only.
win::WORD OpenForDos(const ResolvedPath& resolved, std::string_view name, win::BYTE mode,
                     win::HFILE* handle, struct stat* opened, ProbedFile* probed) {
    const win::WORD error = OpenChecked(resolved, mode, handle, opened, probed);
    if (error != win::DOS_OK) {
        NoteOpen(resolved.drive, ShownName(resolved.drive, name, resolved.levels), error);
        return error;
    }
    OpenFile* file = FindOpenFile(*handle);
    file->drive = resolved.drive;
    file->shownName = ShownName(resolved.drive, name, resolved.levels);
    NoteOpen(resolved.drive, {}, win::DOS_OK);
    return error;
}

} // namespace

win::WORD DosOpenResolved(const ResolvedPath& resolved, win::BYTE mode, win::HFILE* handle,
                          struct stat* opened) {
    return OpenForDos(resolved, {}, mode, handle, opened, nullptr);
}

} // namespace hosted

namespace win {

WORD DosOpen(const char* path, BYTE mode, HFILE* handle) {
    const std::string_view name = path == nullptr ? "" : path;
    if ((mode & DOS_OPEN_ACCESS_BITS) != DOS_OPEN_READ)
        return hosted::OpenForDos(Resolve(path), name, mode, handle, nullptr, nullptr);
    // To read, the exact spelling of the name is opened in place of the lookup's status call of
    // it: the open and its status call tell all that the lookup needs of a file that is there.
    // Whatever else the name turns out to be (another spelling, a link, a directory, a file the
    // host will not open), the lookup goes on as usual and the file is opened as usual.
    ProbedFile probed;
    hosted::ResolvedPath resolved =
        hosted::ResolveDosPath(path == nullptr ? "" : path, hosted::Charset::Oem,
                               [&probed](const std::string& hostPath, struct stat& info) {
                                   if (probed.fd >= 0) return false;
                                   int fd =
                                       ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
                                   if (fd < 0) return false;
                                   if (::fstat(fd, &info) != 0) {
                                       ::close(fd);
                                       return false;
                                   }
                                   probed.fd = fd;
                                   probed.hostPath = hostPath;
                                   probed.info = info;
                                   return true;
                               });
    return hosted::OpenForDos(resolved, name, mode, handle, nullptr, &probed);
}

WORD DosCreate(const char* path, WORD attributes, HFILE* handle) {
    *handle = HFILE_ERROR;
    hosted::ResolvedPath resolved = Resolve(path);
    if (resolved.hasWildcards) return DOS_PATH_NOT_FOUND;
    if (resolved.error == DOS_OK) {
        if (resolved.isDirectory || IsReadOnly(resolved)) return DOS_ACCESS_DENIED;
    } else if (resolved.error != DOS_FILE_NOT_FOUND) {
        return resolved.error;
    }
    if (hosted::DriveWriteProtected(resolved.drive)) return DOS_WRITE_PROTECTED;
    if ((attributes & (DOS_ATTR_VOLUME | DOS_ATTR_DIRECTORY)) != 0) return DOS_ACCESS_DENIED;
    auto [directory, entry] = SplitEntry(resolved.hostPath);
    // The kept names of the directory are checked against the directory's status as the lookup
    // has just had it, on which it judged the name to be there or not.
    const bool directoryKnown =
        resolved.directoryInfoKnown && directory == resolved.directoryHostPath;
    hosted::EntryChange change(directory, directoryKnown ? &resolved.directoryInfo : nullptr);
    // A name that was not there is created as a new file, which needs no truncation (on some
    // host file systems truncating makes closing the file write it out at once). Should the
    // name have appeared since the lookup, it is opened and truncated as an existing file.
    bool fresh = resolved.error == DOS_FILE_NOT_FOUND;
    struct stat created {};
    WORD error = DOS_FILE_NOT_FOUND;
    if (fresh) {
        error = OpenResolved(resolved.hostPath, O_RDWR | O_CREAT | O_EXCL, false,
                             DOS_OPEN_READWRITE, 0, 0666, handle, &created);
        fresh = error == DOS_OK;
    }
    if (!fresh)
        error = OpenResolved(resolved.hostPath, O_RDWR | O_CREAT, true, DOS_OPEN_READWRITE, 0, 0666,
                             handle);
    if (error != DOS_OK) return error;
    change.Added(entry);
    // The file gets exactly the attributes asked for, also when it existed with others. A file
    // just made, writable by its owner and with no execute bits, has the normal attributes
    // already: nothing is stored for it, in an extended attribute or in its mode.
    if (fresh && attributes == DOS_ATTR_NORMAL && (created.st_mode & S_IWUSR) != 0 &&
        (created.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0)
        return DOS_OK;
    error = hosted::WriteDosAttributes(resolved.hostPath, attributes);
    if (error != DOS_OK) {
        _lclose(*handle);
        *handle = HFILE_ERROR;
    }
    return error;
}

WORD DosDelete(const char* path) {
    hosted::ResolvedPath resolved = Resolve(path);
    if (resolved.hasWildcards) return DOS_FILE_NOT_FOUND;
    if (resolved.error != DOS_OK) return resolved.error;
    if (hosted::DriveWriteProtected(resolved.drive)) return DOS_WRITE_PROTECTED;
    if (resolved.isDirectory || IsReadOnly(resolved)) return DOS_ACCESS_DENIED;
    // A link is removed itself; what it leads to stays.
    auto [directory, entry] = SplitEntry(resolved.entryHostPath);
    hosted::EntryChange change(directory);
    if (::unlink(resolved.entryHostPath.c_str()) != 0) return hosted::DosErrorFromErrno(errno);
    change.Removed(entry);
    return DOS_OK;
}

WORD DosRename(const char* oldPath, const char* newPath) {
    hosted::ResolvedPath from = Resolve(oldPath);
    if (from.hasWildcards) return DOS_FILE_NOT_FOUND;
    if (from.error != DOS_OK) return from.error;
    if (from.levels.empty()) return DOS_ACCESS_DENIED; // a drive's root has no name
    if (hosted::DriveWriteProtected(from.drive)) return DOS_WRITE_PROTECTED;
    hosted::ResolvedPath to = Resolve(newPath);
    if (to.hasWildcards) return DOS_PATH_NOT_FOUND;
    if (to.error == DOS_OK) return DOS_ACCESS_DENIED; // the new name exists (in any case)
    if (to.error != DOS_FILE_NOT_FOUND) return to.error;
    if (to.drive != from.drive) return DOS_NOT_SAME_DEVICE;
    // The host must not replace a file that appeared since the lookup.
    const std::string& source = from.entryHostPath; // a link is renamed itself
    auto [fromDirectory, fromEntry] = SplitEntry(source);
    auto [toDirectory, toEntry] = SplitEntry(to.hostPath);
    hosted::EntryChange leaving(fromDirectory);
    hosted::EntryChange arriving(toDirectory);
    WORD error = RenameEntry(source, to.hostPath, from.isDirectory);
    if (error != DOS_OK) return error;
    // In one directory, both changes are one: the removal, then the addition on top of it.
    leaving.Removed(fromEntry);
    if (fromDirectory == toDirectory) {
        hosted::EntryChange(toDirectory).Added(toEntry);
    } else {
        arriving.Added(toEntry);
    }
    return DOS_OK;
}

} // namespace win
