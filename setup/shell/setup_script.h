// The setup script's records: the requirements, the file entries, the Program Manager groups
// and their items, and the INI entries, each read whole from a script (script_values.h), with
// the capacity in which each value is read and the rules that skip an entry. The program's
// start, the install driver, the group and INI steps and the mopak2 tool all read the script
// through these; docs/setup-script.md describes the script.
#pragma once

#include <string>

#include "platform/types.h"
#include "setup/shell/script_values.h"

namespace setup {

// Section [Requirements].
inline constexpr int kCaptionCapacity = 127;     // Caption
inline constexpr int kDefaultPathCapacity = 254; // DefaultPath
inline constexpr int kTotalSizeCapacity = 11;    // TotalSize, read as text, then as a number
inline constexpr const char* kDefaultCaption = "SETUP";
inline constexpr const char* kDefaultDestination = "C:\\KIVO";

struct ScriptRequirements {
    std::string caption;     // the script's, or "SETUP" when it has none
    std::string defaultPath; // the script's, or "C:\KIVO" when it has none
    win::LONG totalSize = 0; // the bytes a full installation adds (0 when missing or no number)
    int numFiles = 0;        // the counts, as signed 16-bit numbers (0 when missing)
    int numGroups = 0;
    int numIni = 0;
};
ScriptRequirements ReadRequirements(const ScriptValues& script);
// Whether the script has a [Requirements] section with a key in it. Without one every value above
// is its default: a script that installs nothing, which a reader may want to tell from a script
// whose NumFiles is 0.
bool HasRequirements(const ScriptValues& script);

// Section [Files]: File<n> (the name on the diskette), Path<n> (the target, which may begin
// with a path macro) and Disk<n> (the diskette's number), n from 1 to NumFiles.
inline constexpr int kFileNameCapacity = 14;
inline constexpr int kTargetPathCapacity = 254;

struct ScriptFileEntry {
    std::string name;   // a name ending in "_" is a packed file
    std::string target; // as written, macro and all
    int disk = 0;
};
// Why an entry is skipped (silently, by the installation): checked in this order.
enum class FileEntrySkip {
    None,       // the entry is installed
    NoName,     // File<n> missing or empty
    NoTarget,   // Path<n> missing or empty
    NoDiskette, // Disk<n> missing, 0 or below
};
// Reads entry n into entry (as far as it is read) and tells whether it is skipped.
FileEntrySkip ReadFileEntry(const ScriptValues& script, int number, ScriptFileEntry& entry);

// Sections [Group<i>] and [Icon<j>]. Every group takes its items from Icon1 to Icon<NumIcons>.
inline constexpr int kGroupValueCapacity = 254;
inline constexpr int kIconNumCapacity = 4;

struct ScriptGroup {
    std::string caption; // GroupCaption; a group without it, its GroupFile or items is skipped
    std::string file;    // GroupFile
    int numIcons = 0;    // NumIcons
};
ScriptGroup ReadGroup(const ScriptValues& script, int number);

struct ScriptIcon {
    std::string caption;     // Caption; an item without it or its CommandLine is skipped
    std::string commandLine; // CommandLine, as written (macros anywhere)
    std::string startupDir;  // StartupDir, as written; no Program Manager command carries it
    std::string iconFile;    // IconFile, as written
    std::string iconNum;     // IconNum, at most 4 characters
};
ScriptIcon ReadIcon(const ScriptValues& script, int number);
// Whether Program Manager is given the group's items: it has a caption, a group file and at
// least one item to read.
bool GroupHasItems(const ScriptGroup& group);
// Whether the item is added to its group: it has a caption and a command line.
bool IconIsAdded(const ScriptIcon& icon);

// Sections [INI<i>]: INIFile, AppName, KeyName, Entry; an entry is written only when all four
// are there. Values as written (the INI step expands the file and the value).
inline constexpr int kIniValueCapacity = 254;

struct ScriptIniValues {
    std::string file, section, key, value;
};
// False when one of the four is missing or empty (read in that order, and no further): the entry
// is skipped.
bool ReadIniValues(const ScriptValues& script, int number, ScriptIniValues& values);

} // namespace setup
