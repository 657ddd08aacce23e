// Program Manager's files: PROGMAN.INI through the profile services, the group files through
// the file handle services. A group file is read whole, and written whole to a new file that
// then takes the old one's place in one step (a host rename), so a failed write leaves the old
// group as it was. A group file with the read-only attribute is not rewritten.
//
// The new file has one fixed name beside the group file, ~PROGMAN.TMP, as one Program Manager
// writes one group at a time. A process killed between the write and the rename leaves it
// behind; the next group write in that directory deletes it before it creates its own, so the
// leftover lasts only until then and costs no search to find (it is never read: no PROGMAN.INI
// entry names it).
#include "platform/hosted/progman/progman_groups.h"

#include <cstdio>

#include <charconv>
#include <map>

#include "platform/charset.h"
#include "platform/dos.h"
#include "platform/file.h"
#include "platform/hosted/dosfs/host_path.h"
#include "platform/kernel.h"
#include "platform/shared/ascii_text.h"

namespace hosted {

namespace {

constexpr const char* kGroupsSection = "Groups";

std::string ProgmanIniPath() {
    return InWindowsDirectory("PROGMAN.INI");
}

// The DOS file services take OEM names.
std::string OemOf(const std::string& ansi) {
    // Converts in place: each ANSI byte gives one OEM byte, so the length stays the same and the
    // buffer needs no extra room.
    std::string oem = ansi;
    win::AnsiToOem(oem.c_str(), oem.data());
    return oem;
}

// The whole text must be a decimal number that fits an int: "+5" gives 5, while "", "5x", " 5" and
// an overflowing number give no value. The plus sign is skipped by hand because from_chars does
// not take one.
std::optional<int> IntegerOf(std::string_view text) {
    int value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (begin != end && *begin == '+') ++begin;
    auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc{} || stop != end || begin == end) return std::nullopt;
    return value;
}

void AppendKey(std::string& text, std::string_view key, std::string_view value) {
    text.append(key);
    text.push_back('=');
    text.append(value);
    text.append("\r\n");
}

// Section name -> key -> value, keys and section names compared without case.
using Sections = std::map<std::string, std::map<std::string, std::string>>;

Sections ReadSections(std::string_view text) {
    Sections sections;
    // Points into sections. Adding further sections does not move the entries of a std::map, so
    // the pointer stays valid.
    std::map<std::string, std::string>* current = nullptr;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            // A section name that comes twice continues the first section rather than starting a
            // new one.
            current = &sections[shared::AsciiUpper(line.substr(1, line.size() - 2))];
            continue;
        }
        // Lines before the first section and lines without an equals sign are ignored. Only the
        // first equals sign divides, so "Command=A.EXE /X=1" keeps "A.EXE /X=1" as its value; a
        // repeated key takes its last value. Blanks around the sign are kept as part of the key or
        // value.
        std::size_t equals = line.find('=');
        if (current == nullptr || equals == std::string_view::npos) continue;
        (*current)[shared::AsciiUpper(line.substr(0, equals))] =
            std::string(line.substr(equals + 1));
    }
    return sections;
}

// The key must be given in capitals, as ReadSections stores it. Null means the key is absent,
// which differs from a key with an empty value.
const std::string* ValueOf(const std::map<std::string, std::string>& section, const char* key) {
    auto found = section.find(key);
    return found == section.end() ? nullptr : &found->second;
}

} // namespace

std::string InWindowsDirectory(std::string_view name) {
    char directory[256] = {};
    win::UINT length = win::GetWindowsDirectory(directory, sizeof directory);
    // When the buffer is too small the call returns the size it needs, so a length that does not
    // fit is treated as no path at all. The name then gets just a leading backslash.
    std::string path(directory, length < sizeof directory ? length : 0);
    // A root such as "C:\" already ends in a backslash; "C:\WINDOWS" does not and gets one.
    if (path.empty() || path.back() != '\\') path.push_back('\\');
    path.append(name);
    return path;
}

// Writes what ParseGroupFile reads back. Settings at their default or without a value are left
// out, so that reading gives the same unset state again; the slot and the file name are not part
// of the text.
std::string FormatGroupFile(const ProgmanGroup& group) {
    std::string text = "[Group]\r\n";
    AppendKey(text, "Name", group.name);
    if (group.showCommand != 0) AppendKey(text, "ShowCommand", std::to_string(group.showCommand));
    for (std::size_t i = 0; i < group.items.size(); ++i) {
        const ProgmanItem& item = group.items[i];
        // Numbers start at 1 and have no gaps, because ParseGroupFile looks for Item1 first and
        // stops at the first number missing.
        text.append("[Item" + std::to_string(i + 1) + "]\r\n");
        AppendKey(text, "Command", item.command);
        AppendKey(text, "Name", item.name);
        AppendKey(text, "IconPath", item.iconPath);
        AppendKey(text, "IconIndex", std::to_string(item.iconIndex));
        if (!item.defaultDirectory.empty()) AppendKey(text, "DefDir", item.defaultDirectory);
        if (item.hotKey) AppendKey(text, "HotKey", std::to_string(*item.hotKey));
        if (item.minimize) AppendKey(text, "Minimize", *item.minimize ? "1" : "0");
    }
    return text;
}

// Needs a Group section with a name that is not empty, and leaves group unchanged when it returns
// false. On success it replaces the name, show command and items but not slot and file, which
// LoadGroups fills in.
bool ParseGroupFile(std::string_view text, ProgmanGroup& group) {
    Sections sections = ReadSections(text);
    auto header = sections.find("GROUP");
    if (header == sections.end()) return false;
    const std::string* name = ValueOf(header->second, "NAME");
    if (name == nullptr || name->empty()) return false;
    group.name = *name;
    const std::string* show = ValueOf(header->second, "SHOWCOMMAND");
    group.showCommand = show == nullptr ? 0 : IntegerOf(*show).value_or(0);
    group.items.clear();
    // Items in the order of their numbers; a gap in the numbering ends the list.
    for (std::size_t n = 1; n <= kMaxProgmanItems; ++n) {
        auto section = sections.find("ITEM" + std::to_string(n));
        if (section == sections.end()) break;
        const auto& keys = section->second;
        ProgmanItem item;
        if (const std::string* v = ValueOf(keys, "COMMAND")) item.command = *v;
        if (const std::string* v = ValueOf(keys, "NAME")) item.name = *v;
        if (const std::string* v = ValueOf(keys, "ICONPATH")) item.iconPath = *v;
        if (const std::string* v = ValueOf(keys, "ICONINDEX"))
            item.iconIndex = IntegerOf(*v).value_or(0);
        if (const std::string* v = ValueOf(keys, "DEFDIR")) item.defaultDirectory = *v;
        // A hot key that is no number is left unset, whereas an unreadable Minimize below counts
        // as given and false. Any number other than 0 means true there.
        if (const std::string* v = ValueOf(keys, "HOTKEY")) item.hotKey = IntegerOf(*v);
        if (const std::string* v = ValueOf(keys, "MINIMIZE"))
            item.minimize = IntegerOf(*v).value_or(0) != 0;
        group.items.push_back(std::move(item));
    }
    return true;
}

// An empty file gives an empty string; no value means that opening or reading failed. A read error
// part of the way through discards what was read, so a caller never gets half a group.
std::optional<std::string> ReadWholeFile(const std::string& path) {
    win::HFILE file = win::_lopen(path.c_str(), win::OF_READ);
    if (file == win::HFILE_ERROR) return std::nullopt;
    std::string text;
    char buffer[4096];
    for (;;) {
        win::LONG got = win::_hread(file, buffer, sizeof buffer);
        if (got < 0) {
            win::_lclose(file);
            return std::nullopt;
        }
        if (got == 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    win::_lclose(file);
    return text;
}

bool WriteWholeFile(const std::string& path, std::string_view text) {
    // A name that can be no file (wildcards, a character DOS does not allow) is not written,
    // nor is a file with the DOS read-only attribute, as DOS refuses to open it for writing.
    std::optional<std::string> hostPath = HostPathOf(path, Charset::Ansi);
    if (!hostPath) return false;
    win::WORD attributes = 0;
    if (win::DosGetAttributes(OemOf(path).c_str(), &attributes) == win::DOS_OK &&
        (attributes & win::DOS_ATTR_READONLY) != 0)
        return false;
    // The new text goes to a file beside the old one first, which it replaces only once it is
    // written whole: a full disk leaves the old file as it was.
    std::size_t slash = path.find_last_of("\\:");
    std::string temporary =
        (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "~PROGMAN.TMP";
    // A work file of a write that never got to its rename is taken away first, so that the new
    // one is created afresh (with no attributes of the old) rather than truncated.
    win::DosDelete(OemOf(temporary).c_str());
    win::HFILE file = win::_lcreat(temporary.c_str(), 0);
    if (file == win::HFILE_ERROR) return false;
    win::LONG size = static_cast<win::LONG>(text.size());
    bool written = win::_hwrite(file, text.data(), size) == size;
    written = win::_lclose(file) == 0 && written;
    std::optional<std::string> hostTemporary = HostPathOf(temporary, Charset::Ansi);
    written = written && hostTemporary && ::rename(hostTemporary->c_str(), hostPath->c_str()) == 0;
    if (!written) win::DosDelete(OemOf(temporary).c_str());
    return written;
}

bool DeleteWholeFile(const std::string& path) {
    return win::DosDelete(OemOf(path).c_str()) == win::DOS_OK;
}

std::vector<std::string> ListedGroupFiles() {
    std::vector<std::string> files;
    std::string ini = ProgmanIniPath();
    for (int slot = 1; slot <= kMaxProgmanGroups; ++slot) {
        char value[256] = {};
        std::string key = "Group" + std::to_string(slot);
        int length = win::GetPrivateProfileString(kGroupsSection, key.c_str(), "", value,
                                                  sizeof value, ini.c_str());
        // Empty slots stay in the list, so that index i always stands for the key Group(i + 1).
        // Leaving them out would give later groups the wrong slot.
        files.emplace_back(value, length > 0 ? static_cast<std::size_t>(length) : 0);
    }
    return files;
}

std::vector<ProgmanGroup> LoadGroups() {
    std::vector<ProgmanGroup> groups;
    std::vector<std::string> files = ListedGroupFiles();
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i].empty()) continue;
        std::optional<std::string> text = ReadWholeFile(files[i]);
        ProgmanGroup group;
        // A file that cannot be read or parsed is passed over without an error, and the other
        // groups still load. Its entry in PROGMAN.INI stays, so the slot is still taken although
        // no group is returned for it.
        if (!text || !ParseGroupFile(*text, group)) continue;
        // The slot comes from the place in the list, not from the count of groups loaded: with
        // Group1 and Group3 listed, the second group gets slot 3.
        group.slot = static_cast<int>(i + 1);
        group.file = files[i];
        groups.push_back(std::move(group));
    }
    return groups;
}

// The group's file must be set beforehand. This writes only the group file; ListGroupFile enters
// it in PROGMAN.INI, without which LoadGroups does not find it.
bool SaveGroupFile(const ProgmanGroup& group) {
    return WriteWholeFile(group.file, FormatGroupFile(group));
}

bool ListGroupFile(int slot, const std::string& file) {
    std::string key = "Group" + std::to_string(slot);
    // An empty file name leaves the key with an empty value, which LoadGroups treats as a free
    // slot. A slot outside 1 to kMaxProgmanGroups would be written but never read by
    // ListedGroupFiles.
    return win::WritePrivateProfileString(kGroupsSection, key.c_str(), file.c_str(),
                                          ProgmanIniPath().c_str()) != 0;
}

} // namespace hosted
