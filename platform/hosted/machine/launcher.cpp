// The hosted launcher: defaults, the machine description file, the options, and the start of
// the program inside its virtual PC.
#include "platform/hosted/machine/launcher.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>

#include "platform/hosted/dosfs/diskette_images.h"
#include "platform/hosted/dosfs/dos_path_form.h"
#include "platform/hosted/dosfs/drives.h"
#include "platform/hosted/frontends/unattended.h"
#include "platform/hosted/kernel/install_log.h"
#include "platform/hosted/kernel/machine_state.h"
#include "platform/hosted/kernel/profile_document.h"
#include "platform/shared/ascii_text.h"

namespace hosted {
namespace {

namespace fs = std::filesystem;

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr)
        return user->pw_dir;
    return ".";
}

// True when the folder holds a file of the name (in any case). The name as given is tried
// first, so that a large folder (a diskette of thousands of files) is not read through for it.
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

// The DOS name a host program gets on drive A: its base name in capitals, cut to 8, ".EXE".
std::string ProgramDosName(const std::string& programHostPath) {
    std::string stem = fs::path(programHostPath).stem().string();
    if (stem.empty()) stem = "PROGRAM";
    return "A:\\" + shared::AsciiUpper(stem.substr(0, 8)) + ".EXE";
}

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

// One setting of the [machine] section or the matching option; false with error when wrong.
bool ApplySetting(MachineDescription& machine, const std::string& name, const std::string& value,
                  std::string& error) {
    std::string key = shared::AsciiUpper(name);
    if (key == "WINDOWSDIRECTORY" || key == "SYSTEMDIRECTORY" || key == "PROGRAM") {
        if (!IsFullDosPath(value)) {
            error = name + " \"" + value + "\" is not a full DOS path (X:\\...)";
            return false;
        }
        if (key == "WINDOWSDIRECTORY")
            SetWindowsDirectory(machine, value);
        else if (key == "SYSTEMDIRECTORY")
            machine.systemDirectory = value;
        else
            machine.programFileName = value;
        return true;
    }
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
        const bool known = value == "console" || value == "scripted" ||
                           (value.rfind("answers:", 0) == 0 && value.size() > 8);
        if (!known) {
            error = name + " \"" + value +
                    "\" is none of the front ends (console, scripted, answers:FILE)";
            return false;
        }
        machine.frontEnd = value;
        return true;
    }
    if (key == "WRITABLEA") {
        const std::string answer = shared::AsciiUpper(value);
        if (answer != "YES" && answer != "NO") {
            error = name + " \"" + value + "\" is neither yes nor no";
            return false;
        }
        machine.driveAWritable = answer == "YES";
        return true;
    }
    error = "unknown setting " + name;
    return false;
}

bool ApplyDrive(MachineDescription& machine, const std::string& letter, const std::string& folder,
                const fs::path& base, std::string& error) {
    if (letter.size() != 1 || !shared::IsAsciiLetter(letter[0])) {
        error = "drive \"" + letter + "\" is not a letter A to Z";
        return false;
    }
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
    if (folder.empty()) {
        error = "a diskette has no host folder";
        return false;
    }
    machine.diskettes.push_back(HostFolderFrom(folder, base));
    return true;
}

// What a --dest that is no DOS path is told, after its cause.
constexpr const char* kDestinationForm =
    "give a drive letter and backslashes, such as C:\\KIVO (a host folder becomes a drive "
    "with --drive C=DIR)";

// A destination is typed into the program's dialog as it is: it must be a DOS path of DOS
// names on a drive (a host path such as /root/kivo, which the shell makes of ~/kivo, is none).
bool DestinationForm(const std::string& destination, std::string& cause) {
    const std::string problem = DosPathFormProblem(destination);
    if (problem.empty()) return true;
    cause = "not a DOS path (" + problem + "); " + kDestinationForm;
    return false;
}

// The drive letters of a complete description: its drives, and A when it has diskettes.
std::string DriveLetters(const MachineDescription& machine) {
    std::string letters;
    for (const auto& drive : machine.drives)
        letters.push_back(shared::AsciiUpper(drive.first));
    if (!machine.diskettes.empty()) letters.push_back('A');
    std::sort(letters.begin(), letters.end());
    letters.erase(std::unique(letters.begin(), letters.end()), letters.end());
    return letters;
}

// The destination's drive must be one of the machine's.
bool DestinationOnADrive(const MachineDescription& machine, const std::string& destination,
                         std::string& error) {
    const char drive = DriveOfName(destination);
    const std::string letters = DriveLetters(machine);
    if (letters.find(drive) != std::string::npos) return true;
    std::string names;
    for (char letter : letters)
        names += (names.empty() ? "" : ", ") + std::string(1, letter) + ":";
    const std::string letter(1, drive);
    error = "--dest " + destination + ": the virtual PC has no drive " + letter + ": (" +
            (names.empty() ? std::string("it has none") : "its drives are " + names) +
            "); a host folder becomes drive " + letter + ": with --drive " + letter + "=DIR";
    return false;
}

struct Option {
    const char* name;
    const char* setting; // the [machine] setting it stands for; null for the special ones
};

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
    {"--log", nullptr},
    {"--dest", nullptr},
    {"--replace", nullptr},
};

} // namespace

std::string DefaultUserDriveFolder() {
    std::string data;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
        data = xdg;
    else
        data = HomeFolder() + "/.local/share";
    return data + "/kivo-vpc/C";
}

MachineDescription DefaultMachine(const std::string& workingFolder,
                                  const std::string& programHostPath) {
    MachineDescription machine;
    machine.drives.emplace_back('A', workingFolder);
    machine.drives.emplace_back('C', DefaultUserDriveFolder());
    machine.currentDrive = 'A';
    // The current directory (the root) and the Windows and system directories are the
    // description's own defaults.
    machine.programFileName =
        FolderHoldsSetupScript(workingFolder) ? "A:\\SETUP.EXE" : ProgramDosName(programHostPath);
    machine.screenWidth = 640;
    machine.screenHeight = 480;
    machine.frontEnd.clear();
    machine.driveAWritable = false;
    return machine;
}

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
        if (first == std::string_view::npos || line[first] == ';') continue;
        if (line[first] == '[') {
            inSection = true;
            continue;
        }
        if (line.find('=') == std::string_view::npos || !inSection) {
            error = "machine description " + hostPath + ": line " + std::to_string(i + 1) + " \"" +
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
            error = "machine description " + hostPath + ": unknown section [" + section + "]";
            return false;
        }
        if (!sectionsSeen.insert(name).second) {
            error = "machine description " + hostPath + ": section [" + section + "] appears twice";
            return false;
        }
        std::set<std::string> keysSeen;
        for (const std::string& key : ProfileKeys(document, section)) {
            if (!keysSeen.insert(shared::AsciiUpper(key)).second) {
                error = "machine description " + hostPath + ": " + key + " appears twice in [" +
                        section + "]";
                return false;
            }
            std::string value = FindProfileValue(document, section, key).value_or("");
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

bool ParseLauncherOptions(int argc, char** argv, MachineDescription& machine, bool& showHelp,
                          std::string& error) {
    RunOptions run;
    if (!ParseLauncherOptions(argc, argv, machine, run, showHelp, error)) return false;
    if (run.unattended || !run.logFile.empty() || !run.destination.empty() || run.replaceGiven) {
        error = "the options --log, --unattended, --dest and --replace belong to a program's run";
        return false;
    }
    return true;
}

bool ParseLauncherOptions(int argc, char** argv, MachineDescription& machine, RunOptions& run,
                          bool& showHelp, std::string& error) {
    showHelp = false;
    bool programGiven = false;
    const std::size_t diskettesBefore = machine.diskettes.size();
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            showHelp = true;
            continue;
        }
        if (argument == "--version") {
            run.showVersion = true;
            continue;
        }
        if (argument == "--writable-a") {
            machine.driveAWritable = true;
            continue;
        }
        if (argument == "--unattended") {
            run.unattended = true;
            continue;
        }
        const Option* option = nullptr;
        std::string value;
        for (const Option& candidate : kValueOptions) {
            std::string name = candidate.name;
            if (argument == name) {
                if (i + 1 >= argc) {
                    error = "option " + name + " needs a value";
                    return false;
                }
                option = &candidate;
                value = argv[++i];
            } else if (argument.rfind(name + "=", 0) == 0) {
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
        } else if (std::string_view(option->name) == "--log") {
            run.logFile = value;
            applied = !value.empty();
            if (!applied) cause = "the log needs a file name";
        } else if (std::string_view(option->name) == "--dest") {
            run.destination = value;
            applied = !value.empty() && DestinationForm(value, cause);
            if (value.empty()) cause = "the destination needs a directory";
        } else if (std::string_view(option->name) == "--replace") {
            run.replaceGiven = true;
            run.replaceExisting = value == "yes";
            applied = value == "yes" || value == "no";
            if (!applied) cause = "\"" + value + "\" is neither yes nor no";
        } else if (std::string_view(option->name) == "--drive") {
            std::size_t equals = value.find('=');
            applied = equals != std::string::npos &&
                      ApplyDrive(machine, value.substr(0, equals), value.substr(equals + 1),
                                 fs::current_path(), cause);
            if (equals == std::string::npos) cause = "\"" + value + "\" is not LETTER=FOLDER";
        } else {
            applied = ApplySetting(machine, option->setting, value, cause);
            if (std::string_view(option->name) == "--program") programGiven = true;
        }
        if (!applied) {
            // A value that is there is named, so that what the shell made of it shows.
            const bool nameValue = std::string_view(option->name) == "--dest" && !value.empty();
            error = std::string(option->name) + (nameValue ? " " + value : "") + ": " + cause;
            return false;
        }
    }
    if (run.unattended && run.destination.empty()) {
        error = "--unattended needs --dest DIR, the directory to install into";
        return false;
    }
    if (!run.unattended && (!run.destination.empty() || run.replaceGiven)) {
        error = std::string(run.replaceGiven ? "--replace" : "--dest") +
                " is for an unattended run: give --unattended too";
        return false;
    }
    if (run.unattended && !machine.frontEnd.empty()) {
        error = "--unattended is a front end of its own: give no --front-end with it";
        return false;
    }
    // The drives are known only now: a --drive may follow --dest.
    if (run.unattended && !DestinationOnADrive(machine, run.destination, error)) return false;
    // A program started from diskettes runs from the first one, as SETUP.EXE when it holds the
    // setup script.
    if (!programGiven && machine.diskettes.size() > diskettesBefore &&
        FolderHoldsSetupScript(machine.diskettes.front()))
        machine.programFileName = "A:\\SETUP.EXE";
    return true;
}

std::string LauncherUsage(const std::string& programName) {
    return "Usage: " + programName +
           " [OPTION]...\n"
           "Runs the program inside a virtual PC. The options describe the PC; the program\n"
           "itself reads no command line.\n"
           "\n"
           "  --machine FILE       read a machine description file\n"
           "  --drive L=DIR        drive L: is the host folder DIR (repeatable)\n"
           "  --diskette DIR|IMG   a diskette for drive A: a folder, or a FAT12 image (.img,\n"
           "                       .ima; 360 KB to 2.88 MB) read through mtools (repeatable,\n"
           "                       in order; the first is in the drive at the start)\n"
           "  --writable-a         drive A takes writes (by default it is write-protected,\n"
           "                       and every write fails with DOS error 19; images always are)\n"
           "  --windows-dir PATH   the Windows directory (default C:\\WINDOWS)\n"
           "  --system-dir PATH    the system directory (default: Windows directory\\SYSTEM)\n"
           "  --current-dir PATH   the current drive and directory (default A:\\)\n"
           "  --program PATH       the program's own DOS file name (default A:\\SETUP.EXE\n"
           "                       when the working folder holds SETUP.INI)\n"
           "  --screen WxH         the screen size (default 640x480)\n"
           "  --front-end NAME     the front end:\n"
           "                         console        the screen in this terminal (the default\n"
           "                                        on a terminal)\n"
           "                         scripted       no user (the default otherwise)\n"
           "                         answers:FILE   the user's answers and actions from FILE\n"
           "  --log FILE           keep the installation log in FILE (appended to)\n"
           "  --unattended         install without a user: needs --dest DIR; each diskette\n"
           "                       asked for is put in; an error ends the run\n"
           "  --dest DIR           with --unattended: the directory to install into, a DOS\n"
           "                       path on a drive of the PC, such as C:\\KIVO (a drive letter,\n"
           "                       backslashes, DOS names: no blank, / \" * ? < > | ...)\n"
           "  --replace=yes|no     with --unattended: replace existing files (default yes)\n"
           "  --help               print this text\n"
           "  --version            print the program's version\n"
           "\n"
           "Options apply from left to right. Without options the working folder is drive A:\n"
           "and drive C: is " +
           DefaultUserDriveFolder() +
           ", created with WINDOWS and WINDOWS\\SYSTEM.\n"
           "\n"
           "Environment:\n"
           "  HOSTED_ANSWERS=FILE      an answers file, as --front-end answers:FILE\n"
           "  HOSTED_TRANSCRIPT=FILE   append what the user saw and did to FILE; the\n"
           "                           installation log goes to FILE.log unless --log is given\n"
           "  HOSTED_SCREENSHOT=FILE   save the screen as a PNG whenever the program waits\n"
           "  HOSTED_UI_FONT=FILE      the TrueType font of the screen\n"
           "\n"
           "Exit codes of the virtual PC: 2 for a wrong option or a PC that cannot start, 3\n"
           "when the answers (or an unattended run) cannot go on; otherwise the program's.\n";
}

std::string InstallLogFileFor(const RunOptions& run) {
    if (!run.logFile.empty()) return run.logFile;
    if (const char* transcript = std::getenv("HOSTED_TRANSCRIPT");
        transcript != nullptr && *transcript != '\0')
        return std::string(transcript) + ".log";
    return {};
}

bool PrepareDriveFolders(const MachineDescription& machine, std::string& error) {
    std::string userFolder = DefaultUserDriveFolder();
    for (const auto& [letter, folder] : machine.drives) {
        if (folder != userFolder) continue;
        std::error_code failed;
        fs::create_directories(folder, failed);
        if (failed) {
            error = "cannot create the folder of drive " + std::string(1, letter) + ": " + folder +
                    " (" + failed.message() + ")";
            return false;
        }
    }
    return true;
}

namespace {

// The folder drive A holds at the start: the first diskette, else the drive's own folder. An
// image counts as holding anything (it is read only when the machine starts).
bool DriveAHolds(const MachineDescription& machine, const std::string& name) {
    if (!machine.diskettes.empty())
        return IsDisketteImage(machine.diskettes.front()) ||
               FolderHolds(machine.diskettes.front(), name);
    for (const auto& [letter, folder] : machine.drives)
        if (std::toupper(static_cast<unsigned char>(letter)) == 'A')
            return FolderHolds(folder, name);
    return false;
}

std::string& RunDriveFolder() {
    static std::string folder;
    return folder;
}

void RemoveRunDriveFolder() {
    std::error_code ignored;
    if (!RunDriveFolder().empty()) fs::remove_all(RunDriveFolder(), ignored);
}

// A run that cannot install anything (drive A lacks the program's script) does not create the
// per-user drive C: folder when it does not exist yet: that C: is an empty folder of the run's
// own, removed at its end.
bool UseRunDriveWhenNothingToInstall(MachineDescription& machine, const HostedProgram& program,
                                     std::string& error) {
    const std::string userFolder = DefaultUserDriveFolder();
    std::error_code failed;
    if (program.fileOnDriveA.empty() || fs::exists(userFolder, failed) ||
        DriveAHolds(machine, program.fileOnDriveA))
        return true;
    for (auto& [letter, folder] : machine.drives) {
        if (folder != userFolder) continue;
        std::string pattern = (fs::temp_directory_path(failed) / "vpc-drive-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            error = "no temporary folder can be made for drive " + std::string(1, letter) + ":";
            return false;
        }
        RunDriveFolder() = pattern;
        std::atexit(RemoveRunDriveFolder);
        folder = pattern;
    }
    return true;
}

} // namespace

int RunHostedProgram(int argc, char** argv, int (*programMain)()) {
    HostedProgram program;
    program.main = programMain;
    return RunHostedProgram(argc, argv, program);
}

int RunHostedProgram(int argc, char** argv, const HostedProgram& program) {
    std::string programName =
        argc > 0 && argv[0] != nullptr ? fs::path(argv[0]).filename().string() : "program";
    std::error_code failed;
    fs::path here = fs::current_path(failed);
    std::string working = failed ? std::string(".") : here.string();
    MachineDescription machine =
        DefaultMachine(working, argc > 0 && argv[0] != nullptr ? argv[0] : "");
    RunOptions run;
    bool showHelp = false;
    std::string error;
    if (ParseLauncherOptions(argc, argv, machine, run, showHelp, error) && run.unattended &&
        program.destinationField == 0)
        error = "--unattended: this program has no unattended mode";
    if (!error.empty()) {
        std::fprintf(stderr, "%s: %s\nTry %s --help\n", programName.c_str(), error.c_str(),
                     programName.c_str());
        return 2;
    }
    if (run.showVersion && !showHelp) {
        std::printf("%s %s\n", programName.c_str(),
                    program.version.empty() ? "(no version)" : program.version.c_str());
        return 0;
    }
    if (showHelp) {
        std::fputs(LauncherUsage(programName).c_str(), stdout);
        if (!program.exitCodesHelp.empty())
            std::printf("\nExit codes of %s:\n%s", programName.c_str(),
                        program.exitCodesHelp.c_str());
        return 0;
    }
    if (!UseRunDriveWhenNothingToInstall(machine, program, error) ||
        !PrepareDriveFolders(machine, error) || !StartMachine(machine, error)) {
        std::fprintf(stderr, "%s: the virtual PC cannot start: %s\n", programName.c_str(),
                     error.c_str());
        return 2;
    }
    if (!program.fileOnDriveA.empty()) {
        const std::string folder = DriveFolder('A').value_or("");
        if (!FolderHolds(folder, program.fileOnDriveA))
            std::fprintf(stderr,
                         "%s: warning: drive A: (%s) holds no %s; start %s from the first "
                         "diskette's folder or give it with --diskette\n",
                         programName.c_str(), folder.c_str(), program.fileOnDriveA.c_str(),
                         programName.c_str());
    }
    SetInstallLogFile(InstallLogFileFor(run));
    if (run.unattended) {
        UnattendedRun unattended;
        unattended.destination = run.destination;
        unattended.replaceExisting = run.replaceExisting;
        unattended.destinationField = program.destinationField;
        unattended.startButton = program.startButton;
        unattended.fileField = program.fileField;
        UseUnattendedFrontEnd(unattended);
    }
    return program.main();
}

} // namespace hosted
