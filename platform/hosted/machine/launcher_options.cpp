// The launcher's options: one table, from which they are read and which --help prints.
#include <algorithm>
#include <string_view>

#include "platform/hosted/dosfs/dos_path_form.h"
#include "platform/hosted/machine/launcher.h"
#include "platform/hosted/machine/machine_file.h"
#include "platform/shared/ascii_text.h"

namespace hosted {
namespace {

namespace fs = std::filesystem;

// What the options are read into.
struct OptionTarget {
    MachineDescription& machine;
    RunOptions& run;
    bool& showHelp;
    bool programGiven = false;
};

// An option: a flag, or an option with a value (--name VALUE or --name=VALUE). apply gives false
// with the cause in *error (never null) when the value is wrong.
struct LauncherOption {
    const char* name;
    const char* alias;    // another spelling of a flag, or null
    const char* argument; // what the value is, for --help ("=yes|no": shown as --name=yes|no);
                          // null for a flag
    bool namesValue;      // an error names the value given, so that what the shell made of it
                          // shows
    const char* help;     // the --help text, one line each
    bool (*apply)(const std::string& value, OptionTarget& target, std::string* error);
};

// What a --dest that is no DOS path is told, after its cause.
constexpr const char* kDestinationForm =
    "give a drive letter and backslashes, such as C:\\KIVO (a host folder becomes a drive "
    "with --drive C=DIR)";

// A destination is typed into the program's dialog as it is: it must be a DOS path of DOS
// names on a drive (a host path such as /root/kivo, which the shell makes of ~/kivo, is none).
bool DestinationForm(const std::string& destination, std::string* error) {
    const std::string problem = DosPathFormProblem(destination);
    if (problem.empty()) return true;
    *error = "not a DOS path (" + problem + "); " + kDestinationForm;
    return false;
}

// An option that stands for a setting of the machine description file.
template <const char* setting>
bool ApplySettingOption(const std::string& value, OptionTarget& target, std::string* error) {
    return ApplyMachineSetting(target.machine, setting, value, error);
}

constexpr char kWindowsDirectory[] = "WindowsDirectory";
constexpr char kSystemDirectory[] = "SystemDirectory";
constexpr char kCurrentDirectory[] = "CurrentDirectory";
constexpr char kScreen[] = "Screen";
constexpr char kFrontEnd[] = "FrontEnd";

const LauncherOption kOptions[] = {
    {"--machine", nullptr, "FILE", false, "read a machine description file",
     [](const std::string& value, OptionTarget& target, std::string* error) {
         return ReadMachineFile(value, target.machine, error);
     }},
    {"--drive", nullptr, "L=DIR", false, "drive L: is the host folder DIR (repeatable)",
     [](const std::string& value, OptionTarget& target, std::string* error) {
         std::size_t equals = value.find('=');
         if (equals == std::string::npos) {
             *error = "\"" + value + "\" is not LETTER=FOLDER";
             return false;
         }
         return ApplyDrive(target.machine, value.substr(0, equals), value.substr(equals + 1),
                           fs::current_path(), error);
     }},
    {"--diskette", nullptr, "DIR|IMG", false,
     "a diskette for drive A: a folder, or a FAT12 image (.img,\n"
     ".ima; 360 KB to 2.88 MB) read through mtools (repeatable,\n"
     "in order; the first is in the drive at the start)",
     [](const std::string& value, OptionTarget& target, std::string* error) {
         return AddDiskette(target.machine, value, fs::current_path(), error);
     }},
    {"--writable-a", nullptr, nullptr, false,
     "drive A takes writes (by default it is write-protected,\n"
     "and every write fails with DOS error 19; images always are)",
     [](const std::string&, OptionTarget& target, std::string*) {
         target.machine.driveAWritable = true;
         return true;
     }},
    {"--windows-dir", nullptr, "PATH", false, "the Windows directory (default C:\\WINDOWS)",
     ApplySettingOption<kWindowsDirectory>},
    {"--system-dir", nullptr, "PATH", false,
     "the system directory (default: Windows directory\\SYSTEM)",
     ApplySettingOption<kSystemDirectory>},
    {"--current-dir", nullptr, "PATH", false, "the current drive and directory (default A:\\)",
     ApplySettingOption<kCurrentDirectory>},
    {"--program", nullptr, "PATH", false,
     "the program's own DOS file name (default A:\\SETUP.EXE\n"
     "when the working folder holds SETUP.INI)",
     [](const std::string& value, OptionTarget& target, std::string* error) {
         target.programGiven = true;
         return ApplyMachineSetting(target.machine, "Program", value, error);
     }},
    {"--screen", nullptr, "WxH", false, "the screen size (default 640x480)",
     ApplySettingOption<kScreen>},
    {"--front-end", nullptr, "NAME", false,
     "the front end:\n"
     "  console        the screen in this terminal (the default\n"
     "                 on a terminal)\n"
     "  scripted       no user (the default otherwise)\n"
     "  answers:FILE   the user's answers and actions from FILE",
     ApplySettingOption<kFrontEnd>},
    {"--log", nullptr, "FILE", false, "keep the installation log in FILE (appended to)",
     [](const std::string& value, OptionTarget& target, std::string* error) {
         target.run.logFile = value;
         if (!value.empty()) return true;
         *error = "the log needs a file name";
         return false;
     }},
    {"--unattended", nullptr, nullptr, false,
     "install without a user: needs --dest DIR; each diskette\n"
     "asked for is put in; an error ends the run",
     [](const std::string&, OptionTarget& target, std::string*) {
         target.run.unattended = true;
         return true;
     }},
    {"--dest", nullptr, "DIR", true,
     "with --unattended: the directory to install into, a DOS\n"
     "path on a drive of the PC, such as C:\\KIVO (a drive letter,\n"
     "backslashes, DOS names: no blank, / \" * ? < > | ...)",
     [](const std::string& value, OptionTarget& target, std::string* error) {
         target.run.destination = value;
         if (value.empty()) {
             *error = "the destination needs a directory";
             return false;
         }
         return DestinationForm(value, error);
     }},
    {"--replace", nullptr, "=yes|no", false,
     "with --unattended: replace existing files (default yes)",
     [](const std::string& value, OptionTarget& target, std::string* error) {
         target.run.replaceGiven = true;
         target.run.replaceExisting = value == "yes";
         if (value == "yes" || value == "no") return true;
         *error = "\"" + value + "\" is neither yes nor no";
         return false;
     }},
    {"--help", "-h", nullptr, false, "print this text",
     [](const std::string&, OptionTarget& target, std::string*) {
         target.showHelp = true;
         return true;
     }},
    {"--version", nullptr, nullptr, false, "print the program's version",
     [](const std::string&, OptionTarget& target, std::string*) {
         target.run.showVersion = true;
         return true;
     }},
};

// The option an argument names, with its value: a flag as it is written, an option with a value
// as --name VALUE (the value taken from the next argument) or --name=VALUE. Null when the
// argument names none or lacks its value, with the cause in *error.
const LauncherOption* OptionOf(const std::string& argument, int argc, char** argv, int& i,
                               std::string& value, std::string* error) {
    for (const LauncherOption& option : kOptions) {
        const std::string name = option.name;
        if (option.argument == nullptr) {
            if (argument == name || (option.alias != nullptr && argument == option.alias))
                return &option;
            continue;
        }
        if (argument == name) {
            if (i + 1 >= argc) {
                *error = "option " + name + " needs a value";
                return nullptr;
            }
            value = argv[++i];
            return &option;
        }
        if (argument.rfind(name + "=", 0) == 0) {
            value = argument.substr(name.size() + 1);
            return &option;
        }
    }
    *error = "unknown option " + argument + " (the program itself takes no arguments)";
    return nullptr;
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
                         std::string* error) {
    const char drive = DriveOfName(destination);
    const std::string letters = DriveLetters(machine);
    if (letters.find(drive) != std::string::npos) return true;
    std::string names;
    for (char letter : letters)
        names += (names.empty() ? "" : ", ") + std::string(1, letter) + ":";
    const std::string letter(1, drive);
    *error = "--dest " + destination + ": the virtual PC has no drive " + letter + ": (" +
             (names.empty() ? std::string("it has none") : "its drives are " + names) +
             "); a host folder becomes drive " + letter + ": with --drive " + letter + "=DIR";
    return false;
}

// The options as --help lists them: each with its value in a column of 21, its text beside it.
std::string OptionsHelp() {
    constexpr std::size_t kColumn = 21;
    const std::string indent(2 + kColumn, ' ');
    std::string text;
    for (const LauncherOption& option : kOptions) {
        std::string shown = option.name;
        if (option.argument != nullptr) {
            // Appended piece by piece: GCC 12 misreads the chained operator+ as overlapping
            // copies (-Wrestrict).
            if (option.argument[0] != '=') shown += ' ';
            shown += option.argument;
        }
        shown.resize(std::max(kColumn, shown.size() + 1), ' ');
        text += "  " + shown;
        std::string_view help = option.help;
        for (std::size_t start = 0; start <= help.size();) {
            std::size_t end = std::min(help.find('\n', start), help.size());
            if (start > 0) text += indent;
            text += help.substr(start, end - start);
            text += '\n';
            start = end + 1;
        }
    }
    return text;
}

} // namespace

bool ParseLauncherOptions(int argc, char** argv, MachineDescription& machine, bool& showHelp,
                          std::string* error) {
    RunOptions run;
    if (!ParseLauncherOptions(argc, argv, machine, run, showHelp, error)) return false;
    if (run.unattended || !run.logFile.empty() || !run.destination.empty() || run.replaceGiven) {
        if (error != nullptr)
            *error =
                "the options --log, --unattended, --dest and --replace belong to a program's run";
        return false;
    }
    return true;
}

bool ParseLauncherOptions(int argc, char** argv, MachineDescription& machine, RunOptions& run,
                          bool& showHelp, std::string* error) {
    std::string unwanted;
    if (error == nullptr) error = &unwanted; // the steps below always have a place for the cause
    showHelp = false;
    OptionTarget target{machine, run, showHelp};
    const std::size_t diskettesBefore = machine.diskettes.size();
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        std::string value;
        const LauncherOption* option = OptionOf(argument, argc, argv, i, value, error);
        if (option == nullptr) return false;
        std::string cause;
        if (!option->apply(value, target, &cause)) {
            const bool nameValue = option->namesValue && !value.empty();
            *error = std::string(option->name) + (nameValue ? " " + value : "") + ": " + cause;
            return false;
        }
    }
    if (run.unattended && run.destination.empty()) {
        *error = "--unattended needs --dest DIR, the directory to install into";
        return false;
    }
    if (!run.unattended && (!run.destination.empty() || run.replaceGiven)) {
        *error = std::string(run.replaceGiven ? "--replace" : "--dest") +
                 " is for an unattended run: give --unattended too";
        return false;
    }
    if (run.unattended && !machine.frontEnd.empty()) {
        *error = "--unattended is a front end of its own: give no --front-end with it";
        return false;
    }
    // The drives are known only now: a --drive may follow --dest.
    if (run.unattended && !DestinationOnADrive(machine, run.destination, error)) return false;
    // A program started from diskettes runs from the first one, as SETUP.EXE when it holds the
    // setup script.
    if (!target.programGiven && machine.diskettes.size() > diskettesBefore &&
        FolderHoldsSetupScript(machine.diskettes.front()))
        machine.programFileName = "A:\\SETUP.EXE";
    return true;
}

std::string LauncherUsage(const std::string& programName) {
    return "Usage: " + programName +
           " [OPTION]...\n"
           "Runs the program inside a virtual PC. The options describe the PC; the program\n"
           "itself reads no command line.\n"
           "\n" +
           OptionsHelp() +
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

} // namespace hosted
