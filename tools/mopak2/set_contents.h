// What the setup script of a set installs, read with the installer's own records and resolved
// for one destination: the files with their DOS targets and the paths extract writes, the
// Program Manager groups with their items, and the INI entries.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "diskette_set.h"
#include "host_files.h"
#include "setup/integration/ini_values.h"
#include "setup/shell/setup_script.h"

namespace mopak2_tool {

// The directories the path macros %WIN% and %SYS% stand for in a listing.
inline constexpr const char* kWindowsDirectory = "C:\\WINDOWS";
inline constexpr const char* kSystemDirectory = "C:\\WINDOWS\\SYSTEM";

// The options that choose a set and what of it is looked at.
struct SetOptions {
    std::vector<std::string> diskettes; // --diskette, in order
    std::string dest;                   // --dest: the destination (default DefaultPath)
    std::vector<std::string> includes;  // --include: DOS wildcards over the targets
};

// One entry of the script's file list that an installation installs.
struct SetFile {
    int entry = 0;           // n of File<n>
    std::string name;        // the name on the diskette (ANSI); a final _ marks a packed file
    std::string targetValue; // Path<n> as written
    int disk = 0;
    bool packed = false;
    std::string target;      // the DOS path the installation writes (ANSI)
    std::string extractPath; // where extract writes it below its folder, with slashes (host
                             // characters); empty when the target would lead outside it
    bool included = true;    // --include lets it through
};

struct SetItem {
    int number = 0;                                      // j of Icon<j>
    std::string caption, commandLine, iconFile, iconNum; // the path macros expanded
};

struct SetGroup {
    int number = 0; // i of Group<i>
    std::string caption, file;
    std::vector<SetItem> items;
};

struct SetIniEntry {
    int number = 0; // i of INI<i>
    setup::IniEntry entry;
};

struct SetContents {
    setup::ScriptRequirements requirements;
    std::int64_t scriptSize = 0; // the script is installed first, and counts in the total
    std::string destination;     // the %PROG% directory, ending in a backslash
    std::vector<SetFile> files;  // the installed entries, in the script's order
    std::vector<std::pair<int, setup::FileEntrySkip>> skipped; // entries an installation skips
    int diskettes = 0;                                         // the highest diskette number
    std::vector<SetGroup> groups; // the groups Program Manager gets items for
    std::vector<SetIniEntry> iniEntries;
};

// Reads the set's script. A failure: 13 for a script without [Requirements] or with no file to
// install, 64 for a --dest that is no DOS path or an --include that matches no file.
Outcome ReadSetContents(DisketteSet& set, const SetOptions& options, SetContents& contents);

// Whether path matches pattern: * stands for any run of characters (backslashes too), ? for
// one; letters are compared without regard to case.
bool MatchesDosPattern(std::string_view pattern, std::string_view path);

// Why an installation skips an entry, in words.
const char* SkipReason(setup::FileEntrySkip skip);

// ANSI text of the script as the host shows it (UTF-8).
std::string HostText(const std::string& ansi);

} // namespace mopak2_tool
