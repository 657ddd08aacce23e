// The hosted launcher: how a hosted program gets its virtual PC.
//
// A hosted program's main() hands its arguments to RunHostedProgram with the program's own
// main routine, which takes no arguments (a Windows program reads no command line here):
//
//     int main(int argc, char** argv) { return hosted::RunHostedProgram(argc, argv, SetupMain); }
//
// The arguments are the launcher's options, never the program's. Their one list is the table of
// launcher_options.cpp, from which they are read and which --help prints (LauncherUsage).
//
// Options apply from left to right over the defaults, so an option after --machine overrides
// the file. Without any option: the working folder is drive A:, the program is A:\SETUP.EXE
// when that folder holds SETUP.INI (else A:\ and the host program's name), and drive C: is the
// per-user folder $XDG_DATA_HOME/kivo-vpc/C (~/.local/share/kivo-vpc/C), created on first use
// with WINDOWS and WINDOWS\SYSTEM.
#pragma once

#include <string>

#include "platform/hosted/machine/machine.h"
#include "platform/hosted/machine/machine_file.h"

namespace hosted {

// What the launcher knows of the program it runs.
struct HostedProgram {
    int (*main)() = nullptr;
    // A file the program reads from drive A as it starts (setup's script); the launcher warns
    // on standard error, naming the folder, when drive A lacks it. Empty: no such file.
    std::string fileOnDriveA;
    // For --unattended: the field of the program's first dialog that takes --dest, and the
    // button that starts. 0: the program has no unattended mode.
    int destinationField = 0;
    int startButton = 0;
    // The field of that dialog that shows the file being installed, which the unattended run
    // names when it ends at a prompt. 0: none.
    int fileField = 0;
    // The program's own exit codes, for --help: lines of "  CODE  meaning". Empty: none listed.
    std::string exitCodesHelp;
    // What --version prints after the program's name.
    std::string version;
};

// The options of a run that are not the machine's own.
struct RunOptions {
    std::string logFile;         // --log FILE
    bool unattended = false;     // --unattended
    std::string destination;     // --dest DIR
    bool replaceExisting = true; // --replace=yes|no
    bool replaceGiven = false;
    bool showVersion = false; // --version
};

// The per-user host folder of drive C: when none is given.
std::string DefaultUserDriveFolder();
// The description without any option, for a program started in workingFolder from the host
// file programHostPath. Creates nothing.
MachineDescription DefaultMachine(const std::string& workingFolder,
                                  const std::string& programHostPath);
// ReadMachineFile, which reads a machine description file: machine_file.h.
// Applies the launcher's options (argv[1] on) over machine. showHelp is set for --help. False
// with the cause in *error, naming the option, when an option is unknown, lacks its value or is
// wrong (error may be null when the cause is not wanted). The first form takes only the
// machine's options and refuses those of a program's run.
bool ParseLauncherOptions(int argc, char** argv, MachineDescription& machine, bool& showHelp,
                          std::string* error);
bool ParseLauncherOptions(int argc, char** argv, MachineDescription& machine, RunOptions& run,
                          bool& showHelp, std::string* error);
// The text that --help prints.
std::string LauncherUsage(const std::string& programName);
// The installation log's file: the one given, else beside the transcript that
// HOSTED_TRANSCRIPT names (its name with ".log" appended), else none.
std::string InstallLogFileFor(const RunOptions& run);
// Creates the default per-user folder of drive C: when the description uses it. False with the
// folder and the cause in *error (error may be null) when it cannot be created.
bool PrepareDriveFolders(const MachineDescription& machine, std::string* error);
// Builds the description from the defaults and the options, starts the virtual PC and runs
// programMain, returning its exit code. --help prints the usage and gives 0; a wrong option or
// a machine that cannot start prints the cause to stderr and gives 2 without running the
// program.
int RunHostedProgram(int argc, char** argv, int (*programMain)());
int RunHostedProgram(int argc, char** argv, const HostedProgram& program);

} // namespace hosted
