// The machine description file: its sections [Drives], [Diskettes] and [Machine], read with the
// profile rules, and the settings it shares with the launcher's options.
#include "platform/hosted/machine/machine_file.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>

#include "platform/hosted/kernel/machine_state.h"
#include "platform/hosted/kernel/profile_document.h"
#include "platform/shared/ascii_text.h"

namespace hosted {
namespace {

namespace fs = std::filesystem;

void SetDrive(MachineDescription& machine, char letter, const std::string& folder) {
    letter = shared::AsciiUpper(letter);
    for (auto& [drive, hostFolder] : machine.drives) {
        if (drive == letter) {
            hostFolder = folder;
            return;
        }
    }
    machine.drives.emplace_back(letter, folder);
}

bool IsFullDosPath(const std::string& path) {
    return path.size() >= 3 && shared::IsAsciiLetter(path[0]) && path[1] == ':' && path[2] == '\\';
}

// SYSTEM below a Windows directory, with one backslash between them also when the directory is
// a root or was written with a trailing backslash.
std::string SystemDirectoryIn(const std::string& windowsDirectory) {
    std::string directory = DirectoryText(windowsDirectory);
    return directory + (!directory.empty() && directory.back() == '\\' ? "SYSTEM" : "\\SYSTEM");
}

// The system directory follows the Windows directory unless it was set on its own.
void SetWindowsDirectory(MachineDescription& machine, const std::string& path) {
    if (machine.systemDirectory == SystemDirectoryIn(machine.windowsDirectory))
        machine.systemDirectory = SystemDirectoryIn(path);
    machine.windowsDirectory = path;
}

bool SetCurrentPlace(MachineDescription& machine, const std::string& path) {
    if (path.size() < 2 || !shared::IsAsciiLetter(path[0]) || path[1] != ':') return false;
    machine.currentDrive = shared::AsciiUpper(path[0]);
    machine.currentDirectory = path.size() == 2 ? "\\" : path.substr(2);
    return machine.currentDirectory.front() == '\\';
}

bool SetScreen(MachineDescription& machine, const std::string& size) {
    int width = 0;
    int height = 0;
    char x = 0;
    char rest = 0;
    if (std::sscanf(size.c_str(), "%d%c%d%c", &width, &x, &height, &rest) != 3) return false;
    if ((x != 'x' && x != 'X') || width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return false;
    machine.screenWidth = width;
    machine.screenHeight = height;
    return true;
}

// A host folder as written in a description file: "~/" is the home folder, and a relative
// folder is taken from the file's own folder.
std::string HostFolderFrom(const std::string& written, const fs::path& base) {
    if (written == "~") return HomeFolder();
    if (written.rfind("~/", 0) == 0) return HomeFolder() + written.substr(1);
    fs::path folder(written);
    if (folder.is_relative()) folder = base / folder;
    return folder.lexically_normal().string();
}

// A setting whose value is a full DOS path.
bool SetFullDosPath(const std::string& name, const std::string& value, std::string* error) {
    if (IsFullDosPath(value)) return true;
    *error = name + " \"" + value + "\" is not a full DOS path (X:\\...)";
    return false;
}

// A setting whose value is a full DOS path that goes into a field of the description as it is.
template <std::string MachineDescription::*field>
bool SetDosPathField(MachineDescription& machine, const std::string& name, const std::string& value,
                     std::string* error) {
    if (!SetFullDosPath(name, value, error)) return false;
    machine.*field = value;
    return true;
}

// The settings of the [Machine] section: each reads its value into the description, or gives
// the cause (which names the setting as written) when the value is wrong; error is never null.
struct MachineSetting {
    const char* name;
    bool (*apply)(MachineDescription& machine, const std::string& name, const std::string& value,
                  std::string* error);
};

const MachineSetting kMachineSettings[] = {
    {"WindowsDirectory",
     [](MachineDescription& machine, const std::string& name, const std::string& value,
        std::string* error) {
         if (!SetFullDosPath(name, value, error)) return false;
         SetWindowsDirectory(machine, value);
         return true;
     }},
    {"SystemDirectory", SetDosPathField<&MachineDescription::systemDirectory>},
    {"Program", SetDosPathField<&MachineDescription::programFileName>},
    {"CurrentDirectory",
     [](MachineDescription& machine, const std::string& name, const std::string& value,
        std::string* error) {
         if (SetCurrentPlace(machine, value)) return true;
         *error = name + " \"" + value + "\" is not a drive and directory (X:\\...)";
         return false;
     }},
    {"Screen",
     [](MachineDescription& machine, const std::string& name, const std::string& value,
        std::string* error) {
         if (SetScreen(machine, value)) return true;
         *error = name + " \"" + value + "\" is not a size WIDTHxHEIGHT";
         return false;
     }},
    {"FrontEnd",
     [](MachineDescription& machine, const std::string& name, const std::string& value,
        std::string* error) {
         const bool known = value == "console" || value == "scripted" ||
                            (value.rfind("answers:", 0) == 0 && value.size() > 8);
         if (!known) {
             *error = name + " \"" + value +
                      "\" is none of the front ends (console, scripted, answers:FILE)";
             return false;
         }
         machine.frontEnd = value;
         return true;
     }},
    {"WritableA",
     [](MachineDescription& machine, const std::string& name, const std::string& value,
        std::string* error) {
         const std::string answer = shared::AsciiUpper(value);
         if (answer != "YES" && answer != "NO") {
             *error = name + " \"" + value + "\" is neither yes nor no";
             return false;
         }
         machine.driveAWritable = answer == "YES";
         return true;
     }},
};

} // namespace

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr)
        return user->pw_dir;
    return ".";
}

// The name as given is tried first, so that a large folder (a diskette of thousands of files)
// is not read through for it.
bool FolderHolds(const std::string& folder, const std::string& name) {
    std::error_code failed;
    if (fs::is_regular_file(fs::path(folder) / name, failed)) return true;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, failed)) {
        std::error_code ignored;
        if (shared::AsciiUpper(entry.path().filename().string()) == shared::AsciiUpper(name) &&
            entry.is_regular_file(ignored))
            return true;
    }
    return false;
}

bool FolderHoldsSetupScript(const std::string& folder) {
    return FolderHolds(folder, "SETUP.INI");
}

bool ApplyMachineSetting(MachineDescription& machine, const std::string& name,
                         const std::string& value, std::string* error) {
    std::string unwanted;
    if (error == nullptr) error = &unwanted;
    const std::string key = shared::AsciiUpper(name);
    for (const MachineSetting& setting : kMachineSettings)
        if (shared::AsciiUpper(setting.name) == key)
            return setting.apply(machine, name, value, error);
    *error = "unknown setting " + name;
    return false;
}

bool ApplyDrive(MachineDescription& machine, const std::string& letter, const std::string& folder,
                const fs::path& base, std::string* error) {
    if (letter.size() != 1 || !shared::IsAsciiLetter(letter[0])) {
        if (error != nullptr) *error = "drive \"" + letter + "\" is not a letter A to Z";
        return false;
    }
    if (folder.empty()) {
        if (error != nullptr) *error = "drive " + letter + ": has no host folder";
        return false;
    }
    SetDrive(machine, letter[0], HostFolderFrom(folder, base));
    return true;
}

bool AddDiskette(MachineDescription& machine, const std::string& folder, const fs::path& base,
                 std::string* error) {
    if (folder.empty()) {
        if (error != nullptr) *error = "a diskette has no host folder";
        return false;
    }
    machine.diskettes.push_back(HostFolderFrom(folder, base));
    return true;
}

bool ReadMachineFile(const std::string& hostPath, MachineDescription& machine, std::string* error) {
    std::string unwanted;
    if (error == nullptr) error = &unwanted;
    // A folder opens as an empty stream; it must not pass for a description that sets nothing.
    std::error_code ignored;
    if (fs::is_directory(hostPath, ignored)) {
        *error = "machine description " + hostPath + " is a folder, not a file";
        return false;
    }
    std::ifstream file(hostPath, std::ios::binary);
    if (!file) {
        *error = "machine description " + hostPath + " cannot be read";
        return false;
    }
    std::ostringstream contents;
    contents << file.rdbuf();
    ProfileDocument document = ParseProfile(contents.str());
    // The profile rules pass over a line that is no entry, and over entries before the first
    // section; in a description either is a mistake that would otherwise go unseen.
    bool inSection = false;
    for (std::size_t i = 0; i < document.lines.size(); ++i) {
        std::string_view line = document.lines[i];
        std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == ';') continue;
        if (line[first] == '[') {
            inSection = true;
            continue;
        }
        if (line.find('=') == std::string_view::npos || !inSection) {
            *error = "machine description " + hostPath + ": line " + std::to_string(i + 1) + " \"" +
                     std::string(line) + "\" is " +
                     (inSection ? "no setting (NAME=VALUE)" : "outside a section");
            return false;
        }
    }
    fs::path base = fs::absolute(fs::path(hostPath)).parent_path();
    std::string cause;
    // Only the first of two sections or keys of one name could be read: a repeated one is
    // refused rather than read twice while the second is lost.
    std::set<std::string> sectionsSeen;
    for (const std::string& section : ProfileSections(document)) {
        std::string name = shared::AsciiUpper(section);
        if (name != "DRIVES" && name != "MACHINE" && name != "DISKETTES") {
            *error = "machine description " + hostPath + ": unknown section [" + section + "]";
            return false;
        }
        if (!sectionsSeen.insert(name).second) {
            *error =
                "machine description " + hostPath + ": section [" + section + "] appears twice";
            return false;
        }
        std::set<std::string> keysSeen;
        for (const std::string& key : ProfileKeys(document, section)) {
            if (!keysSeen.insert(shared::AsciiUpper(key)).second) {
                *error = "machine description " + hostPath + ": " + key + " appears twice in [" +
                         section + "]";
                return false;
            }
            std::string value = FindProfileValue(document, section, key).value_or("");
            bool applied = name == "DRIVES"      ? ApplyDrive(machine, key, value, base, &cause)
                           : name == "DISKETTES" ? AddDiskette(machine, value, base, &cause)
                                                 : ApplyMachineSetting(machine, key, value, &cause);
            if (!applied) {
                *error = "machine description " + hostPath + ": " + cause;
                return false;
            }
        }
    }
    return true;
}

} // namespace hosted
