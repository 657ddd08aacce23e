// The build description of `mopak2 build` (docs/set-building.md): a text file in the INI dialect
// of the setup script that names what a set of setup diskettes installs: the requirements, each
// file with its host source, its target and whether it is packed, the Program Manager groups and
// items, the INI entries and the package list the set brings. Read and checked here, each
// mistake named by the file, the line and the rule it breaks.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host_files.h"

namespace mopak2_tool {

// Exit code of a build description that cannot be read or breaks one of its rules.
constexpr int EXIT_BAD_DESCRIPTION = 18;

// One key of a section as the description writes it: the key's name as written and its value
// (blanks around it and a pair of quotes taken off, as the profile functions do), in the
// Windows character set; line is where it stands.
struct DescribedValue {
    std::string key;
    std::string value;
    int line = 0;
};

// A section that goes into the setup script as it is: [Group<i>], [Icon<j>], [INI<i>].
struct DescribedSection {
    std::string name; // "Group1", as the script writes it
    std::vector<DescribedValue> values;
};

// Entry n of [Files]: one host file, every file a wildcard matches, or the package list.
struct DescribedFile {
    int entry = 0;
    int line = 0;            // where the entry begins, for messages
    std::string source;      // Source<n>, a host path relative to the description's folder
    std::string packageList; // Packages<n>: the package list is written under this DOS name
    std::string name;        // Name<n>: the name on the diskette (ANSI); empty: the source's
    std::string path;        // Path<n>: the target (ANSI); ends in \ for a folder
    bool packed = false;     // Packed<n>
    int disk = 0;            // Disk<n>: the diskette it must go on (0: where it fits)
};

struct DescribedPackage {
    std::string title;                                      // ANSI, at most 20 characters
    std::vector<std::pair<std::string, std::string>> pairs; // picture, sound (ANSI)
};

struct BuildDescription {
    std::string file;   // the description as named
    std::string folder; // where its sources are looked for
    std::string caption;
    std::string defaultPath;
    std::vector<DescribedFile> files;
    std::vector<DescribedSection> groups; // [Group1] ... in order
    std::vector<DescribedSection> icons;  // [Icon1] ...
    std::vector<DescribedSection> inis;   // [INI1] ...
    bool hasPackages = false;             // a [Packages] section is there
    std::string packageHeader;            // its Header: the six leading bytes (at most 6)
    std::vector<DescribedPackage> packages;
};

// Reads and checks the description at path. A failure (17) names the file, the line and the
// rule ("sample.build:12: Path3: a path macro stands only at the start of a target").
Outcome ReadBuildDescription(const std::string& path, BuildDescription& description);

// Why name is no DOS file name of at most 8 characters, a dot and at most 3 (capitals or not);
// empty when it is one.
std::string DosNameProblem(const std::string& name);

// Whether a Path value names a folder (it ends in \, or is a path macro alone), into which a file
// goes under its own name.
bool IsFolderTarget(const std::string& path);

// Why a target value is none that the installation can write: a leading path macro or a drive
// and a backslash, then one DOS 8.3 name (the installer makes no folder but the destination), at
// most 254 characters, no macro further on. Empty when it is one.
std::string TargetProblem(const std::string& target);

} // namespace mopak2_tool
