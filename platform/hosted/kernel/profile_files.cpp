// GetPrivateProfileString, GetPrivateProfileInt, WritePrivateProfileString and their WIN.INI
// forms GetProfileString, GetProfileInt, WriteProfileString.
//
// Every other line of a file a write changes is written back as it was (comments, blank lines,
// lines that are no entry), each with its own line end; added lines take the line end of the
// file's first line.
//
// Where the host bends the Windows behaviour:
// - Windows keeps WIN.INI in a cache that WriteProfileString(nullptr, nullptr, nullptr) writes
//   out. Here every write goes to the disk before it returns (written to a new file beside the
//   old one, flushed and renamed into place, so the old file stays whole until the new one is
//   complete); the flush call therefore finds nothing left to write and reports success.
//   The new file is named ".~NAME.<process id>.<n>.new", so that two processes writing the
//   same profile never write into one file. A process killed between its write and its rename
//   leaves that file behind; the first write of a profile in a process removes the work files of
//   that profile whose process no longer runs (or that carry this process's own id, left by an
//   earlier process of the same number: this process writes one profile at a time, and has not
//   written this one yet). A live process's work file is left alone: another program may be
//   writing the profile at this moment. This costs one read of the profile's folder per profile
//   and process, not one per write.
// - GetPrivateProfileInt's digits beyond the 32-bit range wrap around.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/charset.h"
#include "platform/dos.h"
#include "platform/file.h"
#include "platform/file_handle.h"
#include "platform/hosted/dosfs/dos_files.h"
#include "platform/hosted/dosfs/drives.h"
#include "platform/hosted/dosfs/file_table.h"
#include "platform/hosted/dosfs/host_attributes.h"
#include "platform/hosted/dosfs/host_path.h"
#include "platform/hosted/kernel/profile_document.h"
#include "platform/kernel.h"
#include "platform/shared/profile_rules.h"
#include "platform/shared/text_buffer.h"

namespace {

// One profile operation at a time, so that two writers never interleave read and rename.
std::mutex& ProfileLock() {
    static std::mutex lock;
    return lock;
}

// The DOS (OEM) name of a profile file: a bare file name lies in the Windows directory.
std::string ProfileFileName(const char* fileName) {
    std::string name(fileName);
    if (name.find_first_of("\\/:") == std::string::npos) {
        char directory[256] = {};
        win::UINT length = win::GetWindowsDirectory(directory, sizeof directory);
        if (length > 0 && length < sizeof directory) {
            std::string prefix(directory, length);
            if (prefix.back() != '\\') prefix += '\\';
            name = prefix + name;
        }
    }
    std::string oem(name.size(), '\0');
    win::AnsiToOem(name.c_str(), oem.data());
    return oem;
}

struct FileContents {
    win::WORD error = win::DOS_OK; // DOS error of the open, or of a read
    std::string buffer;            // room for the bytes, kept from one read of a file to the next
    std::size_t length = 0;        // how many bytes of buffer the file holds
    std::string_view Bytes() const { return {buffer.data(), length}; }
};

// Reads the whole file that resolved names (the DOS open of the name, for reading). The first
// read asks for the size the open found and one byte more, and the reads go on until one gives
// nothing, so that a file that grows meanwhile is read to its new end.
void ReadWholeFile(const hosted::ResolvedPath& resolved, FileContents& result) {
    result.length = 0;
    win::FileHandle file;
    struct stat opened {};
    result.error = hosted::DosOpenResolved(resolved, win::DOS_OPEN_READ, file.Receive(), &opened);
    if (result.error != win::DOS_OK) return;
    constexpr std::size_t kLeastRoom = 4096;
    std::size_t wanted = opened.st_size > 0 ? static_cast<std::size_t>(opened.st_size) + 1 : 0;
    if (result.buffer.size() < std::max(wanted, kLeastRoom))
        result.buffer.resize(std::max(wanted, kLeastRoom));
    for (;;) {
        if (result.length == result.buffer.size()) result.buffer.resize(2 * result.buffer.size());
        const std::size_t room = result.buffer.size() - result.length;
        long got = hosted::ReadOpenFile(file.Handle(), result.buffer.data() + result.length,
                                        static_cast<long>(room));
        if (got < 0) {
            result.error = win::DOS_ACCESS_DENIED;
            break;
        }
        if (got == 0) break;
        result.length += static_cast<std::size_t>(got);
    }
}

// A document as read: its bytes, their lines and their index.
struct ParsedDocument {
    std::string bytes;
    hosted::ProfileDocument document;
    hosted::ProfileIndex index;
};

// A file as last read, and the document it held.
struct ReadFile {
    std::string hostPath; // empty for a name that gave no regular file
    struct stat identity {};
    bool identityVouches = false; // the file's identity alone tells that the bytes are the same
    std::shared_ptr<const ParsedDocument> parsed;
};

// The files kept, so that reading a few in turn (the script, PROGMAN.INI, WIN.INI) does not parse
// the large one anew each time it comes back.
constexpr std::size_t kKeptFiles = 4;

bool SameIdentity(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Whether a file's time stamps lie far enough before now that any later change of the file
// must give it other stamps. Every change of a file (its bytes, its times, its name) sets its
// status change time to the current time, which no program can set otherwise. A change time
// with a fraction of a second comes from a file system that keeps fine times, taken from a clock
// that moves on at least every few milliseconds: 100 ms leave a wide margin. Stamps in whole
// seconds may come from a file system that keeps 1 or 2 seconds: then both times must be more
// than 2 seconds old.
bool StampsSettled(const struct stat& identity, const timespec& now) {
    constexpr long long kNanosecondsPerSecond = 1'000'000'000;
    const timespec& changed = identity.st_ctim;
    if (changed.tv_nsec != 0) {
        const long long age =
            (now.tv_sec - changed.tv_sec) * kNanosecondsPerSecond + (now.tv_nsec - changed.tv_nsec);
        return age > kNanosecondsPerSecond / 10;
    }
    return now.tv_sec - identity.st_mtim.tv_sec > 2 && now.tv_sec - changed.tv_sec > 2;
}

// The document of a file for reading: a file that cannot be read reads as empty.
//
// The last few files read are kept, so that a large file read value by value (a script of
// thousands of entries) is not read, parsed and indexed anew for every value. A file's document
// is used again without reading when the file is the same one, unchanged in size and in its
// change times; a file changed within the granularity of its time stamps before it was read
// (see StampsSettled) is read again all the same, since a second change within that time would
// leave its times as they were. Otherwise it is used again when the bytes read are the same as
// those of a kept document (a copy of the script has the bytes of the diskette's).
// Called under ProfileLock.
const ParsedDocument& ReadProfile(const char* fileName) {
    static std::vector<ReadFile> kept; // the file used last first
    const std::string oemName = ProfileFileName(fileName);
    // The lookup of the name has asked the host about the file already.
    const hosted::ResolvedPath resolved = hosted::ResolveDosPath(oemName, hosted::Charset::Oem);
    const struct stat& identity = resolved.hostInfo;
    const bool known = resolved.error == win::DOS_OK && !resolved.hasWildcards &&
                       resolved.hostInfoKnown && S_ISREG(identity.st_mode);
    const std::string keptPath = known ? resolved.hostPath : std::string();
    auto entry = std::find_if(kept.begin(), kept.end(),
                              [&](const ReadFile& file) { return file.hostPath == keptPath; });
    if (entry == kept.end()) {
        if (kept.size() == kKeptFiles) kept.pop_back();
        kept.insert(kept.begin(), ReadFile{keptPath, {}, false, nullptr});
    } else {
        std::rotate(kept.begin(), entry, entry + 1);
    }
    ReadFile& read = kept.front();
    if (known && read.identityVouches && SameIdentity(read.identity, identity)) return *read.parsed;

    // The room of the reads is kept, so that a file read again and again (within the
    // granularity of its stamps) costs no allocation each time.
    static FileContents file;
    ReadWholeFile(resolved, file);
    if (file.error != win::DOS_OK) file.length = 0;
    if (read.parsed == nullptr || read.parsed->bytes != file.Bytes()) {
        std::shared_ptr<const ParsedDocument> same;
        for (const ReadFile& other : kept)
            if (other.parsed != nullptr && other.parsed->bytes == file.Bytes()) same = other.parsed;
        if (same == nullptr) {
            auto parsed = std::make_shared<ParsedDocument>();
            parsed->bytes.assign(file.Bytes());
            parsed->document = hosted::ParseProfile(parsed->bytes);
            parsed->index = hosted::IndexProfile(parsed->document);
            same = std::move(parsed);
        }
        read.parsed = std::move(same);
    }
    read.identity = identity;
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    read.identityVouches = known && file.error == win::DOS_OK && StampsSettled(identity, now);
    return *read.parsed;
}

// The process id in the name of a work file of the profile base (".~BASE.<pid>.<n>.new"), or
// nothing for any other name.
std::optional<pid_t> WorkFileProcess(std::string_view name, std::string_view base) {
    const std::string_view prefix = ".~";
    const std::string_view suffix = ".new";
    if (name.size() < prefix.size() + base.size() + 1 + suffix.size() ||
        name.substr(0, prefix.size()) != prefix ||
        name.substr(prefix.size(), base.size()) != base ||
        name[prefix.size() + base.size()] != '.' ||
        name.substr(name.size() - suffix.size()) != suffix)
        return std::nullopt;
    // What lies between: "<pid>.<n>", both decimal numbers.
    std::string_view numbers = name.substr(prefix.size() + base.size() + 1);
    numbers.remove_suffix(suffix.size());
    const std::size_t dot = numbers.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == numbers.size()) return std::nullopt;
    const auto decimal = [](std::string_view digits) {
        return digits.find_first_not_of("0123456789") == std::string_view::npos;
    };
    const std::string_view pid = numbers.substr(0, dot);
    if (!decimal(pid) || !decimal(numbers.substr(dot + 1)) || pid.size() > 9) return std::nullopt;
    pid_t process = 0;
    for (char digit : pid)
        process = process * 10 + (digit - '0');
    return process;
}

// Removes the work files of the profile base in folder that writes of a process which no longer
// runs left behind (see the head of this file). Called under ProfileLock, before this process
// writes a work file of this profile.
void RemoveDeadWorkFiles(const std::string& folder, const std::string& base) {
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr) return;
    const pid_t self = ::getpid();
    std::vector<std::string> dead;
    while (const dirent* entry = ::readdir(directory)) {
        const std::optional<pid_t> process = WorkFileProcess(entry->d_name, base);
        if (!process) continue;
        // Signal 0 only asks whether the process exists: ESRCH says it does not. EPERM says it
        // runs under another user, and it may be writing the profile now.
        const bool gone =
            *process == self || *process == 0 || (::kill(*process, 0) != 0 && errno == ESRCH);
        if (gone) dead.emplace_back(entry->d_name);
    }
    ::closedir(directory);
    for (const std::string& name : dead)
        ::unlink((folder + "/" + name).c_str());
}

// Writes contents to a new file beside hostPath and renames it over hostPath. The old file is
// replaced only once every byte of the new one is written and flushed. The new file keeps the
// old one's permissions and DOS attributes (hidden, system), with the archive bit set as DOS
// sets it on every write.
bool ReplaceFile(const std::string& hostPath, const std::string& contents) {
    static std::atomic<unsigned> counter{0};
    std::size_t slash = hostPath.rfind('/');
    std::string folder = slash == std::string::npos ? "." : hostPath.substr(0, slash);
    std::string base = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
    // The profiles whose leftover work files this process has removed already.
    static std::set<std::string> swept;
    if (swept.insert(hostPath).second) RemoveDeadWorkFiles(folder, base);

    struct stat existing {};
    bool existed = ::stat(hostPath.c_str(), &existing) == 0;
    win::WORD attributes = win::DOS_ATTR_NORMAL;
    if (existed) {
        if (!S_ISREG(existing.st_mode)) return false;
        // A read-only file (the DOS read-only attribute) is not rewritten, as on DOS.
        if ((existing.st_mode & S_IWUSR) == 0) return false;
        if (hosted::ReadDosAttributes(hostPath, &attributes) != win::DOS_OK)
            attributes = win::DOS_ATTR_NORMAL;
    }
    std::string temporary = folder + "/.~" + base + "." + std::to_string(::getpid()) + "." +
                            std::to_string(counter++) + ".new";
    // A file that replaces another starts private and takes the old one's permissions before
    // any of its contents are written, so a file only its owner may read is never readable by
    // others, not even while it is being written.
    int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, existed ? 0600 : 0666);
    if (fd < 0) return false;
    // Registered as an open file (closed with it) so that the writes pass the same fault
    // injection as every other file write of the virtual PC.
    win::FileHandle file(hosted::AddOpenFile(fd, temporary, win::DOS_OPEN_WRITE));
    bool complete = !existed || ::fchmod(fd, existing.st_mode & 07777) == 0;
    if (complete) {
        long written = hosted::WriteOpenFile(file.Handle(), contents.data(),
                                             static_cast<long>(contents.size()));
        complete = written == static_cast<long>(contents.size()) && ::fsync(fd) == 0;
    }
    file.Close();
    if (complete && existed)
        complete = hosted::WriteDosAttributes(temporary, attributes | win::DOS_ATTR_ARCHIVE) ==
                   win::DOS_OK;
    if (!complete || ::rename(temporary.c_str(), hostPath.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

// Applies edit to the document of fileName and writes the result back. A missing file is
// created (unless the edit leaves it empty); a file that exists but cannot be read is left
// alone and the write fails.
template <typename Edit> win::BOOL EditProfile(const char* fileName, Edit edit) {
    std::string oemName = ProfileFileName(fileName);
    const hosted::ResolvedPath resolved = hosted::ResolveDosPath(oemName, hosted::Charset::Oem);
    // A name that can be no host file (wildcards, a missing directory) cannot be written.
    if (resolved.hasWildcards ||
        (resolved.error != win::DOS_OK && resolved.error != win::DOS_FILE_NOT_FOUND))
        return win::FALSE;
    // A profile on a write-protected drive cannot be written, like any file there.
    if (hosted::DriveWriteProtected(resolved.drive)) return win::FALSE;
    FileContents file;
    ReadWholeFile(resolved, file);
    bool exists = file.error == win::DOS_OK;
    if (!exists && file.error != win::DOS_FILE_NOT_FOUND) return win::FALSE;
    hosted::ProfileDocument document = hosted::ParseProfile(file.Bytes());
    edit(document);
    std::string contents = hosted::FormatProfile(document);
    if (exists ? contents == file.Bytes() : document.lines.empty()) return win::TRUE;
    return ReplaceFile(resolved.hostPath, contents) ? win::TRUE : win::FALSE;
}

// The names as one list, each followed by a zero.
std::string NameList(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) {
        list += name;
        list += '\0';
    }
    return list;
}

// The default as Windows hands it back: without trailing blanks.
std::string DefaultText(const char* defaultValue) {
    std::string text(defaultValue == nullptr ? "" : defaultValue);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    return text;
}

} // namespace

namespace win {

int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                            char* buffer, int size, const char* fileName) {
    const std::span<char> out = shared::TextBuffer(buffer, size);
    if (fileName == nullptr)
        return static_cast<int>(shared::CopyCut(DefaultText(defaultValue), out));
    std::lock_guard guard(ProfileLock());
    const ParsedDocument& read = ReadProfile(fileName);
    if (section == nullptr)
        return shared::CopyNameList(NameList(hosted::ProfileSections(read.document)), out);
    if (key == nullptr)
        return shared::CopyNameList(NameList(hosted::ProfileKeys(read.document, section)), out);
    std::optional<std::string> value =
        hosted::FindProfileValue(read.document, read.index, section, key);
    return static_cast<int>(shared::CopyCut(value ? *value : DefaultText(defaultValue), out));
}

UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                          const char* fileName) {
    if (section == nullptr || key == nullptr || fileName == nullptr)
        return static_cast<UINT>(defaultValue);
    std::lock_guard guard(ProfileLock());
    const ParsedDocument& read = ReadProfile(fileName);
    std::optional<std::string> value =
        hosted::FindProfileValue(read.document, read.index, section, key);
    return value ? shared::ProfileInteger(*value) : static_cast<UINT>(defaultValue);
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* fileName) {
    if (fileName == nullptr) return FALSE;
    // All three null: write out what is cached. Nothing is: every write is already on disk.
    if (section == nullptr) return (key == nullptr && value == nullptr) ? TRUE : FALSE;
    std::lock_guard guard(ProfileLock());
    return EditProfile(fileName, [&](hosted::ProfileDocument& document) {
        if (key == nullptr)
            hosted::DeleteProfileSection(document, section);
        else if (value == nullptr)
            hosted::DeleteProfileKey(document, section, key);
        else
            hosted::SetProfileValue(document, section, key, value);
    });
}

int GetProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                     int size) {
    return GetPrivateProfileString(section, key, defaultValue, buffer, size, "WIN.INI");
}

UINT GetProfileInt(const char* section, const char* key, int defaultValue) {
    return GetPrivateProfileInt(section, key, defaultValue, "WIN.INI");
}

BOOL WriteProfileString(const char* section, const char* key, const char* value) {
    return WritePrivateProfileString(section, key, value, "WIN.INI");
}

} // namespace win
