// Profile (INI) files, read and written by the system.
//
// Where Win32 answers otherwise than Windows 3.1 in a way callers rely on, the layer gives the
// 16-bit answer, the one the hosted layer gives:
// - GetPrivateProfileInt and GetProfileInt read the value as text and convert it with the
//   Windows 3.1 rule (shared::ProfileInteger: the leading decimal digits). Win32 also reads a
//   "0x" prefix as hexadecimal ("0x10" gives 16, not 0) and gives the default for a key whose
//   value is empty, where the key is there and Windows 3.1 gives 0.
// - A list of names (a null section or key) that does not fit is cut to the buffer's size - 2
//   and ends in two zeros, as the function is documented (shared::CopyNameList). Wine fills
//   the whole buffer instead, so that the list ends in a cut name without its second zero.
// - The flush call (section, key and value all null) succeeds, as on Windows 3.1 and as the
//   hosted layer answers; Win32 documents zero for it whether or not it wrote anything.
// - A read-only file is not rewritten: Windows cannot open it for writing and the write fails
//   with ERROR_ACCESS_DENIED, but Wine running as root, whom the host lets write, rewrites it.
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/shared/profile_rules.h"
#include "platform/shared/text_buffer.h"
#include "platform/win32/windows_api.h"

namespace {

// A profile file, or WIN.INI for the Profile forms (a null name, which the system takes for
// WIN.INI in the private forms too).
struct Profile {
    const char* fileName;

    DWORD Read(const char* section, const char* key, const char* defaultValue, char* buffer,
               DWORD size) const {
        return fileName == nullptr
                   ? ::GetProfileStringA(section, key, defaultValue, buffer, size)
                   : ::GetPrivateProfileStringA(section, key, defaultValue, buffer, size, fileName);
    }
    BOOL Write(const char* section, const char* key, const char* value) const {
        return fileName == nullptr ? ::WriteProfileStringA(section, key, value)
                                   : ::WritePrivateProfileStringA(section, key, value, fileName);
    }
};

// The whole text the system gives for a value, or for a list of names (whose final zero is
// left out): read again into a larger buffer until it fits. A value fits when its count is
// below size - 1, a list when its count is below size - 2.
std::string ReadWhole(const Profile& profile, const char* section, const char* key,
                      const char* defaultValue) {
    const DWORD reserve = (section == nullptr || key == nullptr) ? 2 : 1;
    std::vector<char> buffer(512);
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD count = profile.Read(section, key, defaultValue, buffer.data(), size);
        if (count + reserve < size || size >= (1u << 24)) return std::string(buffer.data(), count);
        buffer.resize(buffer.size() * 2);
    }
}

// The value of a key, or none when the key (or its section, or the file) is missing. A missing
// key gives the default, so the value is read with two different defaults: a key that is there
// gives its own value both times.
std::optional<std::string> ReadValue(const Profile& profile, const char* section, const char* key) {
    std::string value = ReadWhole(profile, section, key, "\x01");
    if (value != "\x01") return value;
    value = ReadWhole(profile, section, key, "\x02");
    if (value != "\x02") return value;
    return std::nullopt;
}

int ReadString(const Profile& profile, const char* section, const char* key,
               const char* defaultValue, char* buffer, int size) {
    const std::span<char> out = shared::TextBuffer(buffer, size);
    if (out.empty()) return 0;
    if (section == nullptr || key == nullptr)
        return shared::CopyNameList(ReadWhole(profile, section, key, ""), out);
    return static_cast<int>(
        profile.Read(section, key, defaultValue, out.data(), static_cast<DWORD>(out.size())));
}

UINT ReadInt(const Profile& profile, const char* section, const char* key, int defaultValue) {
    if (section == nullptr || key == nullptr) return static_cast<UINT>(defaultValue);
    const std::optional<std::string> value = ReadValue(profile, section, key);
    return value ? shared::ProfileInteger(*value) : static_cast<UINT>(defaultValue);
}

// The path the system opens for a profile file name: a name without a directory lies in the
// Windows directory; any other name is taken as it is.
std::string SystemPath(const char* fileName) {
    if (std::strpbrk(fileName, "\\/:") != nullptr) return fileName;
    char directory[MAX_PATH] = {};
    const UINT length = ::GetWindowsDirectoryA(directory, sizeof directory);
    if (length == 0 || length >= sizeof directory) return fileName;
    std::string path(directory, length);
    if (path.back() != '\\') path += '\\';
    return path + fileName;
}

BOOL WriteEntry(const Profile& profile, const char* section, const char* key, const char* value) {
    // The flush (all three null): Win32 returns zero for it even when it has written the cache
    // out, as documented; the caller asked for nothing that can fail.
    if (section == nullptr && key == nullptr && value == nullptr) {
        profile.Write(nullptr, nullptr, nullptr);
        return TRUE;
    }
    if (section != nullptr) {
        const std::string path = SystemPath(profile.fileName ? profile.fileName : "WIN.INI");
        const DWORD attributes = ::GetFileAttributesA(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
            (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            ::SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
    }
    return profile.Write(section, key, value);
}

} // namespace

namespace win {

int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                            char* buffer, int size, const char* fileName) {
    return ReadString(Profile{fileName}, section, key, defaultValue, buffer, size);
}

UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                          const char* fileName) {
    return ReadInt(Profile{fileName}, section, key, defaultValue);
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* fileName) {
    return WriteEntry(Profile{fileName}, section, key, value);
}

int GetProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                     int size) {
    return ReadString(Profile{nullptr}, section, key, defaultValue, buffer, size);
}

UINT GetProfileInt(const char* section, const char* key, int defaultValue) {
    return ReadInt(Profile{nullptr}, section, key, defaultValue);
}

BOOL WriteProfileString(const char* section, const char* key, const char* value) {
    return WriteEntry(Profile{nullptr}, section, key, value);
}

} // namespace win
