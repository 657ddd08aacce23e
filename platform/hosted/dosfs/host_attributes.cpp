// DOS attributes on host files: permission bits, Samba's user.DOSATTRIB, and the execute-bit
// fallback for host file systems without extended attributes.
#include "platform/hosted/dosfs/host_attributes.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/dos.h"
#include "platform/hosted/dosfs/dos_errors.h"

namespace hosted {
namespace {

constexpr const char* kAttributeName = "user.DOSATTRIB";
constexpr std::uint32_t kValidAttrib = 0x00000001; // the attribute word of the value is valid
constexpr win::WORD kStoredBits =
    win::DOS_ATTR_HIDDEN | win::DOS_ATTR_SYSTEM | win::DOS_ATTR_ARCHIVE;

std::atomic<bool> modeBitsOnly{false};

std::uint32_t Get16(const std::string& v, std::size_t at) {
    return static_cast<unsigned char>(v[at]) | static_cast<unsigned char>(v[at + 1]) << 8;
}
std::uint32_t Get32(const std::string& v, std::size_t at) {
    return Get16(v, at) | Get16(v, at + 2) << 16;
}
void Put16(std::string& v, std::uint32_t x) {
    v += static_cast<char>(x & 0xFF);
    v += static_cast<char>((x >> 8) & 0xFF);
}
void Put32(std::string& v, std::uint32_t x) {
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}
void PadTo(std::string& v, std::size_t alignment) {
    while (v.size() % alignment != 0)
        v += '\0';
}

// The layout of a value: a zero-terminated attribute text, then (aligned to 2) the version and
// the union's level, then (aligned to 4) the fields of that version.
struct Layout {
    bool textOnly = false; // the oldest form: the attribute text alone
    std::uint32_t version = 0;
    std::size_t fields = 0; // offset of the first field
};

std::optional<Layout> Parse(const std::string& value) {
    std::size_t end = value.find('\0');
    if (end == std::string::npos) {
        if (value.empty()) return std::nullopt;
        return Layout{true, 0, 0}; // a text without its terminating zero
    }
    std::size_t at = end + 1;
    if (at >= value.size()) return Layout{true, 0, 0};
    at += at % 2;
    if (at + 4 > value.size()) return std::nullopt;
    Layout layout;
    layout.version = Get16(value, at);
    if (Get16(value, at + 2) != layout.version) return std::nullopt;
    at += 4;
    at = (at + 3) / 4 * 4;
    layout.fields = at;
    return layout;
}

// Hidden, system and archive as kept in the execute bits.
win::WORD ModeBits(mode_t mode) {
    win::WORD bits = 0;
    if (mode & S_IXUSR) bits |= win::DOS_ATTR_ARCHIVE;
    if (mode & S_IXGRP) bits |= win::DOS_ATTR_SYSTEM;
    if (mode & S_IXOTH) bits |= win::DOS_ATTR_HIDDEN;
    return bits;
}

mode_t WithModeBits(mode_t mode, win::WORD bits) {
    mode &= ~static_cast<mode_t>(S_IXUSR | S_IXGRP | S_IXOTH);
    if (bits & win::DOS_ATTR_ARCHIVE) mode |= S_IXUSR;
    if (bits & win::DOS_ATTR_SYSTEM) mode |= S_IXGRP;
    if (bits & win::DOS_ATTR_HIDDEN) mode |= S_IXOTH;
    return mode;
}

bool Unsupported(int error) {
    return error == ENOTSUP || error == EOPNOTSUPP;
}

// The stored value, "" when there is none; nothing when the file system keeps no extended
// attributes.
std::optional<std::string> StoredValue(const std::string& hostPath) {
    if (modeBitsOnly) return std::nullopt;
    char buffer[512];
    ssize_t got = ::getxattr(hostPath.c_str(), kAttributeName, buffer, sizeof buffer);
    if (got >= 0) return std::string(buffer, static_cast<std::size_t>(got));
    if (Unsupported(errno)) return std::nullopt;
    return std::string(); // no value (or one too large to be ours): nothing stored
}

} // namespace

std::string EncodeDosAttrib(const std::string& previous, std::uint32_t attributes) {
    std::optional<Layout> layout = Parse(previous);
    std::uint32_t version = 3;
    std::uint32_t flags = kValidAttrib;
    std::string rest(36, '\0'); // version 3: EA size, size, allocation size, two times
    if (layout && !layout->textOnly && layout->version >= 3 && layout->version <= 5 &&
        layout->fields + 8 <= previous.size()) {
        version = layout->version;
        flags = Get32(previous, layout->fields) | kValidAttrib;
        rest = previous.substr(layout->fields + 8);
    }
    std::string value;
    if (version == 3) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(attributes));
        value = text;
    }
    value += '\0';
    PadTo(value, 2);
    Put16(value, version);
    Put16(value, version); // the level of the union that follows
    PadTo(value, 4);
    Put32(value, flags);
    Put32(value, attributes);
    return value + rest;
}

std::optional<std::uint32_t> DecodeDosAttrib(const std::string& value) {
    std::optional<Layout> layout = Parse(value);
    if (!layout) return std::nullopt;
    if (layout->textOnly) {
        std::string text = value.substr(0, value.find('\0'));
        if (text.size() < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
            return std::nullopt;
        char* end = nullptr;
        unsigned long word = std::strtoul(text.c_str() + 2, &end, 16);
        if (end == text.c_str() + 2 || *end != '\0') return std::nullopt;
        return static_cast<std::uint32_t>(word);
    }
    std::size_t at = layout->fields;
    switch (layout->version) {
    case 1:
        if (at + 4 > value.size()) return std::nullopt;
        return Get32(value, at);
    case 2:
        if (at + 8 > value.size()) return std::nullopt;
        return Get32(value, at + 4);
    case 3:
    case 4:
    case 5:
        if (at + 8 > value.size() || (Get32(value, at) & kValidAttrib) == 0) return std::nullopt;
        return Get32(value, at + 4);
    default:
        return std::nullopt;
    }
}

win::WORD ReadDosAttributes(const std::string& hostPath, win::WORD* attributes) {
    *attributes = 0;
    struct stat info {};
    if (::stat(hostPath.c_str(), &info) != 0) return DosErrorFromErrno(errno);
    return ReadDosAttributes(hostPath, info, attributes);
}

win::WORD ReadDosAttributes(const std::string& hostPath, const struct stat& info,
                            win::WORD* attributes) {
    *attributes = 0;
    bool directory = S_ISDIR(info.st_mode);
    win::WORD word = 0;
    if (directory)
        word |= win::DOS_ATTR_DIRECTORY;
    else if ((info.st_mode & S_IWUSR) == 0)
        word |= win::DOS_ATTR_READONLY;
    std::optional<std::string> stored = StoredValue(hostPath);
    if (!stored) {
        if (!directory) word |= ModeBits(info.st_mode);
    } else if (!stored->empty()) {
        word |= static_cast<win::WORD>(DecodeDosAttrib(*stored).value_or(0) & kStoredBits);
    }
    *attributes = word;
    return win::DOS_OK;
}

win::WORD WriteDosAttributes(const std::string& hostPath, win::WORD attributes) {
    struct stat info {};
    if (::stat(hostPath.c_str(), &info) != 0) return DosErrorFromErrno(errno);
    bool directory = S_ISDIR(info.st_mode);
    if ((attributes & win::DOS_ATTR_VOLUME) != 0) return win::DOS_ACCESS_DENIED;
    if ((attributes & win::DOS_ATTR_DIRECTORY) != 0 && !directory) return win::DOS_ACCESS_DENIED;
    bool readOnly = !directory && (attributes & win::DOS_ATTR_READONLY) != 0;
    win::WORD bits = attributes & kStoredBits;

    mode_t mode = info.st_mode & 07777;
    if (!directory) mode = readOnly ? mode & ~static_cast<mode_t>(0222) : mode | S_IWUSR;
    std::optional<std::string> stored = StoredValue(hostPath);
    if (!stored) {
        if (directory) return bits == 0 ? win::DOS_OK : win::DOS_ACCESS_DENIED;
        mode = WithModeBits(mode, bits);
        if (mode != (info.st_mode & 07777) && ::chmod(hostPath.c_str(), mode) != 0)
            return DosErrorFromErrno(errno);
        return win::DOS_OK;
    }

    bool keepBits = !(stored->empty() && bits == 0); // else there is nothing to keep
    auto storeBits = [&]() -> win::WORD {
        if (!keepBits) return win::DOS_OK;
        std::uint32_t word = bits | (directory ? win::DOS_ATTR_DIRECTORY : 0) |
                             (readOnly ? win::DOS_ATTR_READONLY : 0);
        std::string value = EncodeDosAttrib(*stored, word);
        if (::setxattr(hostPath.c_str(), kAttributeName, value.data(), value.size(), 0) != 0)
            return DosErrorFromErrno(errno);
        return win::DOS_OK;
    };
    // The extended attribute needs write permission: store it before the file becomes
    // read-only, and after it stops being read-only. A file that is read-only already and
    // stays so is lent the owner's write permission for the change.
    bool lent = false;
    auto storeMode = [&]() -> win::WORD {
        if (!lent && mode == (info.st_mode & 07777)) return win::DOS_OK;
        return ::chmod(hostPath.c_str(), mode) == 0 ? win::DOS_OK : DosErrorFromErrno(errno);
    };
    if (!readOnly) {
        win::WORD error = storeMode();
        return error != win::DOS_OK ? error : storeBits();
    }
    if (keepBits && (info.st_mode & S_IWUSR) == 0) {
        if (::chmod(hostPath.c_str(), (info.st_mode & 07777) | S_IWUSR) != 0)
            return DosErrorFromErrno(errno);
        lent = true;
    }
    win::WORD error = storeBits();
    if (error == win::DOS_OK) return storeMode();
    if (lent) ::chmod(hostPath.c_str(), info.st_mode & 07777); // nothing changes on a failure
    return error;
}

void UseModeBitsForAttributes(bool on) {
    modeBitsOnly = on;
}

} // namespace hosted
