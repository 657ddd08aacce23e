// Program Manager's groups on disk: PROGMAN.INI in the Windows directory lists the group files
// ([Groups] Group1=C:\WINDOWS\TOOLS.GRP, ...), and each group file holds one group in an
// INI-like text form:
//
//   [Group]
//   Name=Tools
//   ShowCommand=1            (the last ShowGroup command; absent until there was one)
//   [Item1]
//   Command=C:\KIVO\EDIT.EXE
//   Name=Editor
//   IconPath=C:\KIVO\EDIT.EXE
//   IconIndex=0
//   DefDir=C:\KIVO           (optional: only when AddItem gave it, as are HotKey and Minimize)
//
// Items are numbered in their order in the group, from 1.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hosted {

struct ProgmanItem {
    std::string command;
    std::string name;
    std::string iconPath;
    int iconIndex = 0;
    std::string defaultDirectory; // empty: not given
    std::optional<int> hotKey;
    std::optional<bool> minimize;
};

struct ProgmanGroup {
    int slot = 0;     // n of the Group<n> key in PROGMAN.INI
    std::string file; // DOS path of the group file as PROGMAN.INI gives it
    std::string name;
    int showCommand = 0; // 0: no ShowGroup yet
    std::vector<ProgmanItem> items;
};

constexpr int kMaxProgmanGroups = 40;
constexpr std::size_t kMaxProgmanItems = 50;

// "C:\WINDOWS\" + name, with one backslash between the Windows directory and name.
std::string InWindowsDirectory(std::string_view name);

// The text of a group file, and a group read back from it (false when the text holds no group
// name). slot and file are not part of the text.
std::string FormatGroupFile(const ProgmanGroup& group);
bool ParseGroupFile(std::string_view text, ProgmanGroup& group);

// Reads and writes whole files through the platform's file handles. A write fails (false, the
// old file as it was) when the disk is full, the file is read-only, or the name can be no file.
std::optional<std::string> ReadWholeFile(const std::string& path);
bool WriteWholeFile(const std::string& path, std::string_view text);
// Deletes the file; false when it could not be deleted.
bool DeleteWholeFile(const std::string& path);

// The group file names listed in PROGMAN.INI, by slot (index 0 is slot 1; empty: free slot).
std::vector<std::string> ListedGroupFiles();
// Every listed group whose file reads as a group, in slot order.
std::vector<ProgmanGroup> LoadGroups();
// Writes the group's file (its whole text); false when it could not be written.
bool SaveGroupFile(const ProgmanGroup& group);
// Lists a group file in PROGMAN.INI under Group<slot>; false when PROGMAN.INI could not be
// written.
bool ListGroupFile(int slot, const std::string& file);

} // namespace hosted
