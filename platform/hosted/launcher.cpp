// The hosted launcher: defaults, the machine description file, the options, and the start of
// the program inside its virtual PC.
#include "platform/hosted/launcher.h"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>

#include "platform/hosted/machine_state.h"
#include "platform/hosted/profile_document.h"

namespace hosted {
namespace {

namespace fs = std::filesystem;

// Works byte by byte and serves every comparison here that ignores case. The cast to unsigned char
// matters: toupper is undefined for a negative char, which a byte above 127 can be.
std::string Capitals(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

// A HOME that is set but empty counts as unset. The account entry comes next, and the current
// folder is the last resort.
std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr)
        return user->pw_dir;
    return ".";
}

// Compares names in capitals because host file names can differ in case where DOS names do not:
// setup.ini and Setup.Ini both count. A folder that cannot be opened yields no entries, so the
// answer is false rather than an exception.
bool FolderHoldsSetupScript(const std::string& folder) {
    std::error_code failed;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, failed)) {
        std::error_code ignored;
        // The name is tested first, so only a match is asked for its type. A folder called
        // SETUP.INI does not count.
        if (Capitals(entry.path().filename().string()) == "SETUP.INI" &&
            entry.is_regular_file(ignored))
            return true;
    }
    return false;
}

// The DOS name a host program gets on drive A: its base name in capitals, cut to 8, ".EXE".
std::string ProgramDosName(const std::string& programHostPath) {
    // For example, /opt/MyInstaller.bin has the stem MyInstaller, is cut to MyInstal and becomes
    // A:\MYINSTAL.EXE. An empty path ends up as A:\PROGRAM.EXE.
    std::string stem = fs::path(programHostPath).stem().string();
    if (stem.empty()) stem = "PROGRAM";
    return "A:\\" + Capitals(stem.substr(0, 8)) + ".EXE";
}

// Keeps one entry per letter: a drive already in the list gets the new folder in place, so the
// later setting wins, and only a new letter is appended.
void SetDrive(MachineDescription& machine, char letter, const std::string& folder) {
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    for (auto& [drive, hostFolder] : machine.drives) {
        if (drive == letter) {
            hostFolder = folder;
            return;
        }
    }
    machine.drives.emplace_back(letter, folder);
}

bool IsFullDosPath(const std::string& path) {
    return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) &&
           path[1] == ':' && path[2] == '\\';
}

// SYSTEM below a Windows directory, with one backslash between them also when the directory is
// a root or was written with a trailing backslash.
std::string SystemDirectoryIn(const std::string& windowsDirectory) {
    std::string directory = DirectoryText(windowsDirectory);
    return directory + (!directory.empty() && directory.back() == '\\' ? "SYSTEM" : "\\SYSTEM");
}

// The system directory follows the Windows directory unless it was set on its own.
void SetWindowsDirectory(MachineDescription& machine, const std::string& path) {
    // This must run before windowsDirectory is overwritten, because the old value is what tells a
    // derived system directory from one set on its own. From C:\WINDOWS with C:\WINDOWS\SYSTEM, a
    // change to D:\WIN gives D:\WIN\SYSTEM; a system directory of C:\SYS would stay.
    if (machine.systemDirectory == SystemDirectoryIn(machine.windowsDirectory))
        machine.systemDirectory = SystemDirectoryIn(path);
    machine.windowsDirectory = path;
}

// Splits a path into drive and directory. The fields are written before the last test, so after a
// false result the description may already be changed and must not be used.
bool SetCurrentPlace(MachineDescription& machine, const std::string& path) {
    if (path.size() < 2 || !std::isalpha(static_cast<unsigned char>(path[0])) || path[1] != ':')
        return false;
    machine.currentDrive = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    // A bare drive such as c: means its root. A:\SETUP gives drive A and \SETUP, while A:SETUP
    // leaves SETUP without a leading backslash and is refused by the next line.
    machine.currentDirectory = path.size() == 2 ? "\\" : path.substr(2);
    return machine.currentDirectory.front() == '\\';
}

bool SetScreen(MachineDescription& machine, const std::string& size) {
    int width = 0;
    int height = 0;
    char x = 0;
    char rest = 0;
    // The fourth conversion exists only to catch trailing text: 800x600 fills three fields and
    // passes, 800x600a fills four and fails, and 800 alone fills one and fails.
    if (std::sscanf(size.c_str(), "%d%c%d%c", &width, &x, &height, &rest) != 3) return false;
    // Both sides must lie between 1 and 16384. The description is written only after this test, so
    // a refused size leaves the earlier one in force.
    if ((x != 'x' && x != 'X') || width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return false;
    machine.screenWidth = width;
    machine.screenHeight = height;
    return true;
}

// A host folder as written in a description file: "~/" is the home folder, and a relative
// folder is taken from the file's own folder.
std::string HostFolderFrom(const std::string& written, const fs::path& base) {
    // Only a lone ~ or a leading ~/ means the home folder; ~name/x is treated as an ordinary
    // relative folder.
    if (written == "~") return HomeFolder();
    // Dropping just the tilde keeps the slash that joins the two parts: ~/disks under /home/u
    // becomes /home/u/disks.
    if (written.rfind("~/", 0) == 0) return HomeFolder() + written.substr(1);
    fs::path folder(written);
    if (folder.is_relative()) folder = base / folder;
    // Resolves . and .. in the text alone, without looking at the disk: ../disk1 with the base
    // /srv/vpc becomes /srv/disk1. Whether the folder exists is not checked here.
    return folder.lexically_normal().string();
}

// One setting of the [machine] section or the matching option; false with error when wrong.
bool ApplySetting(MachineDescription& machine, const std::string& name, const std::string& value,
                  std::string& error) {
    // Names match in any case, but messages quote the name as it was written.
    std::string key = Capitals(name);
    if (key == "WINDOWSDIRECTORY" || key == "SYSTEMDIRECTORY" || key == "PROGRAM") {
        if (!IsFullDosPath(value)) {
            error = name + " \"" + value + "\" is not a full DOS path (X:\\...)";
            return false;
        }
        // The Windows directory goes through its own function because the system directory may
        // have to move with it. The other two are plain assignments.
        if (key == "WINDOWSDIRECTORY")
            SetWindowsDirectory(machine, value);
        else if (key == "SYSTEMDIRECTORY")
            machine.systemDirectory = value;
        else
            machine.programFileName = value;
        return true;
    }
    // Looser than the paths above: a drive alone, such as A:, is accepted here.
    if (key == "CURRENTDIRECTORY") {
        if (!SetCurrentPlace(machine, value)) {
            error = name + " \"" + value + "\" is not a drive and directory (X:\\...)";
            return false;
        }
        return true;
    }
    if (key == "SCREEN") {
        if (!SetScreen(machine, value)) {
            error = name + " \"" + value + "\" is not a size WIDTHxHEIGHT";
            return false;
        }
        return true;
    }
    if (key == "FRONTEND") {
        // Any text is accepted at this point, including an empty one, which selects the default
        // front end.
        machine.frontEnd = value;
        return true;
    }
    error = "unknown setting " + name;
    return false;
}

// Takes the letter in either case, since SetDrive stores it as a capital. The base resolves a
// relative folder: the description file's folder, or the current folder for an option.
bool ApplyDrive(MachineDescription& machine, const std::string& letter, const std::string& folder,
                const fs::path& base, std::string& error) {
    if (letter.size() != 1 || !std::isalpha(static_cast<unsigned char>(letter[0]))) {
        error = "drive \"" + letter + "\" is not a letter A to Z";
        return false;
    }
    // Without this test an empty folder would count as relative and quietly map the base folder
    // itself.
    if (folder.empty()) {
        error = "drive " + letter + ": has no host folder";
        return false;
    }
    SetDrive(machine, letter[0], HostFolderFrom(folder, base));
    return true;
}

// One more diskette for drive A, in order.
bool AddDiskette(MachineDescription& machine, const std::string& folder, const fs::path& base,
                 std::string& error) {
    // An empty folder would otherwise resolve to the base folder, as with a drive.
    if (folder.empty()) {
        error = "a diskette has no host folder";
        return false;
    }
    // Diskettes add up across description files and options; unlike a drive, a later one replaces
    // nothing.
    machine.diskettes.push_back(HostFolderFrom(folder, base));
    return true;
}

struct Option {
    const char* name;
    const char* setting; // the [machine] setting it stands for; null for the special ones
};

// Each entry takes a value, which is why --help is handled apart. An entry with a null setting
// needs its own branch in ParseLauncherOptions, or the null pointer would reach ApplySetting as a
// name.
constexpr Option kValueOptions[] = {
    {"--machine", nullptr},
    {"--drive", nullptr},
    {"--diskette", nullptr},
    {"--windows-dir", "WindowsDirectory"},
    {"--system-dir", "SystemDirectory"},
    {"--current-dir", "CurrentDirectory"},
    {"--program", "Program"},
    {"--screen", "Screen"},
    {"--front-end", "FrontEnd"},
};

} // namespace

// A relative XDG_DATA_HOME is ignored in favour of the home folder. PrepareDriveFolders recognises
// the default drive by comparing with this exact text, so the result must stay the same for the
// same environment.
std::string DefaultUserDriveFolder() {
    std::string data;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
        data = xdg;
    else
        data = HomeFolder() + "/.local/share";
    return data + "/kivo-vpc/C";
}

// The starting point that files and options then change. No diskettes are set, so drive A is the
// working folder until some are added.
MachineDescription DefaultMachine(const std::string& workingFolder,
                                  const std::string& programHostPath) {
    MachineDescription machine;
    machine.drives.emplace_back('A', workingFolder);
    machine.drives.emplace_back('C', DefaultUserDriveFolder());
    machine.currentDrive = 'A';
    machine.currentDirectory = "\\";
    machine.windowsDirectory = "C:\\WINDOWS";
    // Must equal what SystemDirectoryIn derives from the Windows directory above, or a later
    // change of the Windows directory would not carry it along.
    machine.systemDirectory = "C:\\WINDOWS\\SYSTEM";
    machine.programFileName =
        FolderHoldsSetupScript(workingFolder) ? "A:\\SETUP.EXE" : ProgramDosName(programHostPath);
    machine.screenWidth = 640;
    machine.screenHeight = 480;
    machine.frontEnd.clear();
    return machine;
}

// Checks the raw lines first, then applies the entries straight to the caller's description.
// Settings it does not mention keep their values, and an error partway leaves the earlier entries
// applied.
bool ReadMachineFile(const std::string& hostPath, MachineDescription& machine, std::string& error) {
    // A folder opens as an empty stream; it must not pass for a description that sets nothing.
    std::error_code ignored;
    if (fs::is_directory(hostPath, ignored)) {
        error = "machine description " + hostPath + " is a folder, not a file";
        return false;
    }
    std::ifstream file(hostPath, std::ios::binary);
    if (!file) {
        error = "machine description " + hostPath + " cannot be read";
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
        // Blank lines and lines whose first visible character is a semicolon are passed over.
        if (first == std::string_view::npos || line[first] == ';') continue;
        if (line[first] == '[') {
            inSection = true;
            continue;
        }
        // Screen=800x600 above the first section is reported as outside a section; Screen 800x600
        // inside one is reported as no setting.
        if (line.find('=') == std::string_view::npos || !inSection) {
            error = "machine description " + hostPath + ": line " + std::to_string(i + 1) + " \"" +
                    std::string(line) + "\" is " +
                    (inSection ? "no setting (NAME=VALUE)" : "outside a section");
            return false;
        }
    }
    // Made absolute so that relative folders depend on where the description lies: pc/my.ini read
    // from /srv gives the base /srv/pc.
    fs::path base = fs::absolute(fs::path(hostPath)).parent_path();
    std::string cause;
    // Only the first of two sections or keys of one name could be read: a repeated one is
    // refused rather than read twice while the second is lost.
    std::set<std::string> sectionsSeen;
    for (const std::string& section : ProfileSections(document)) {
        std::string name = Capitals(section);
        if (name != "DRIVES" && name != "MACHINE" && name != "DISKETTES") {
            error = "machine description " + hostPath + ": unknown section [" + section + "]";
            return false;
        }
        // The set holds names in capitals, so [Drives] and [DRIVES] count as the same section.
        if (!sectionsSeen.insert(name).second) {
            error = "machine description " + hostPath + ": section [" + section + "] appears twice";
            return false;
        }
        // Starts empty for each section, so a key may occur again under another section.
        std::set<std::string> keysSeen;
        for (const std::string& key : ProfileKeys(document, section)) {
            if (!keysSeen.insert(Capitals(key)).second) {
                error = "machine description " + hostPath + ": " + key + " appears twice in [" +
                        section + "]";
                return false;
            }
            // An entry with nothing after the equals sign arrives as empty text: drives and
            // diskettes refuse it, while FrontEnd accepts it.
            std::string value = FindProfileValue(document, section, key).value_or("");
            // Under DRIVES the key is the drive letter. Under DISKETTES the key only has to be
            // unique, and the value alone is used.
            bool applied = name == "DRIVES"      ? ApplyDrive(machine, key, value, base, cause)
                           : name == "DISKETTES" ? AddDiskette(machine, value, base, cause)
                                                 : ApplySetting(machine, key, value, cause);
            if (!applied) {
                error = "machine description " + hostPath + ": " + cause;
                return false;
            }
        }
    }
    return true;
}

// Applies each option as soon as it is read, so a later one overrides an earlier one, also across
// a --machine file. The first error ends the parse with the description partly changed.
bool ParseLauncherOptions(int argc, char** argv, MachineDescription& machine, bool& showHelp,
                          std::string& error) {
    showHelp = false;
    bool programGiven = false;
    // Remembered so that the SETUP.EXE rule at the end applies only when this call added
    // diskettes.
    const std::size_t diskettesBefore = machine.diskettes.size();
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            // Parsing goes on after a help request, so a wrong option later on the line is still
            // reported as an error.
            showHelp = true;
            continue;
        }
        const Option* option = nullptr;
        std::string value;
        for (const Option& candidate : kValueOptions) {
            std::string name = candidate.name;
            if (argument == name) {
                // The value may follow as the next argument or after an equals sign: --screen
                // 800x600 and --screen=800x600 are the same.
                if (i + 1 >= argc) {
                    error = "option " + name + " needs a value";
                    return false;
                }
                option = &candidate;
                // Steps over the value so that the outer loop does not read it as an option. It is
                // taken even when it begins with dashes.
                value = argv[++i];
            } else if (argument.rfind(name + "=", 0) == 0) {
                // Including the equals sign in the prefix keeps --drive from matching a longer
                // word such as --drives=x.
                option = &candidate;
                value = argument.substr(name.size() + 1);
            }
            if (option != nullptr) break;
        }
        if (option == nullptr) {
            error = "unknown option " + argument + " (the program itself takes no arguments)";
            return false;
        }
        std::string cause;
        bool applied = false;
        if (std::string_view(option->name) == "--machine") {
            applied = ReadMachineFile(value, machine, cause);
        } else if (std::string_view(option->name) == "--diskette") {
            applied = AddDiskette(machine, value, fs::current_path(), cause);
        } else if (std::string_view(option->name) == "--drive") {
            // Splits at the first equals sign, so the folder may contain more of them:
            // --drive=D=/srv/a=b maps D to /srv/a=b.
            std::size_t equals = value.find('=');
            applied = equals != std::string::npos &&
                      ApplyDrive(machine, value.substr(0, equals), value.substr(equals + 1),
                                 fs::current_path(), cause);
            // ApplyDrive was not called in this case and left no cause, so the message is supplied
            // here.
            if (equals == std::string::npos) cause = "\"" + value + "\" is not LETTER=FOLDER";
        } else {
            applied = ApplySetting(machine, option->setting, value, cause);
            if (std::string_view(option->name) == "--program") programGiven = true;
        }
        if (!applied) {
            error = std::string(option->name) + ": " + cause;
            return false;
        }
    }
    // A program started from diskettes runs from the first one, as SETUP.EXE when it holds the
    // setup script.
    if (!programGiven && machine.diskettes.size() > diskettesBefore &&
        FolderHoldsSetupScript(machine.diskettes.front()))
        machine.programFileName = "A:\\SETUP.EXE";
    return true;
}

// The defaults in the text are written by hand and have to be kept in step with DefaultMachine;
// only the folder of drive C is computed, so the user sees the real path.
std::string LauncherUsage(const std::string& programName) {
    return "Usage: " + programName +
           " [OPTION]...\n"
           "Runs the program inside a virtual PC. The options describe the PC; the program\n"
           "itself reads no command line.\n"
           "\n"
           "  --machine FILE       read a machine description file\n"
           "  --drive L=DIR        drive L: is the host folder DIR (repeatable)\n"
           "  --diskette DIR       a diskette for drive A: (repeatable, in order; the first\n"
           "                       is in the drive at the start, the front end changes it)\n"
           "  --windows-dir PATH   the Windows directory (default C:\\WINDOWS)\n"
           "  --system-dir PATH    the system directory (default: Windows directory\\SYSTEM)\n"
           "  --current-dir PATH   the current drive and directory (default A:\\)\n"
           "  --program PATH       the program's own DOS file name (default A:\\SETUP.EXE\n"
           "                       when the working folder holds SETUP.INI)\n"
           "  --screen WxH         the screen size (default 640x480)\n"
           "  --front-end NAME     the front end\n"
           "  --help               print this text\n"
           "\n"
           "Options apply from left to right. Without options the working folder is drive A:\n"
           "and drive C: is " +
           DefaultUserDriveFolder() + ", created with WINDOWS and WINDOWS\\SYSTEM.\n";
}

bool PrepareDriveFolders(const MachineDescription& machine, std::string& error) {
    std::string userFolder = DefaultUserDriveFolder();
    for (const auto& [letter, folder] : machine.drives) {
        // Only the default user folder is created, whatever letter it is mapped to. Creating other
        // folders would hide a mistyped path behind an empty drive.
        if (folder != userFolder) continue;
        std::error_code failed;
        // A folder that already exists is no error, so this can run at every start.
        fs::create_directories(folder, failed);
        if (failed) {
            error = "cannot create the folder of drive " + std::string(1, letter) + ": " + folder +
                    " (" + failed.message() + ")";
            return false;
        }
    }
    return true;
}

// Builds the defaults, lets the options change them, prepares the folders, starts the machine and
// only then enters the program. Returns 2 when the options or the start fail, 0 after help, and
// otherwise the program's own result.
int RunHostedProgram(int argc, char** argv, int (*programMain)()) {
    std::string programName =
        argc > 0 && argv[0] != nullptr ? fs::path(argv[0]).filename().string() : "program";
    std::error_code failed;
    std::string working = fs::current_path(failed).string();
    if (failed) working = ".";
    MachineDescription machine =
        DefaultMachine(working, argc > 0 && argv[0] != nullptr ? argv[0] : "");
    bool showHelp = false;
    std::string error;
    if (!ParseLauncherOptions(argc, argv, machine, showHelp, error)) {
        std::fprintf(stderr, "%s: %s\nTry %s --help\n", programName.c_str(), error.c_str(),
                     programName.c_str());
        return 2;
    }
    // Comes before any folder is created, so asking for help leaves the disk as it was.
    if (showHelp) {
        std::fputs(LauncherUsage(programName).c_str(), stdout);
        return 0;
    }
    // The order matters: the default folder of drive C has to exist before StartMachine maps it,
    // and a failure there skips the start and keeps its message.
    if (!PrepareDriveFolders(machine, error) || !StartMachine(machine, error)) {
        std::fprintf(stderr, "%s: the virtual PC cannot start: %s\n", programName.c_str(),
                     error.c_str());
        return 2;
    }
    return programMain();
}

} // namespace hosted
