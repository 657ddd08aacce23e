// The hosted launcher: the defaults, the drive folders a run needs, and the start of the program
// inside its virtual PC. The machine description file is machine_file.cpp, the options
// launcher_options.cpp.
#include "platform/hosted/machine/launcher.h"

#include <stdlib.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/hosted/dosfs/diskette_images.h"
#include "platform/hosted/dosfs/drives.h"
#include "platform/hosted/frontends/unattended.h"
#include "platform/hosted/kernel/install_log.h"
#include "platform/hosted/machine/machine_file.h"
#include "platform/shared/ascii_text.h"

namespace hosted {
namespace {

namespace fs = std::filesystem;

// The DOS name a host program gets on drive A: its base name in capitals, cut to 8, ".EXE".
std::string ProgramDosName(const std::string& programHostPath) {
    // "/opt/setupwizard" has the stem "setupwizard", of which 8 characters remain:
    // "A:\SETUPWIZ.EXE". The stem is empty when the launcher was given no argv[0] and passes "".
    std::string stem = fs::path(programHostPath).stem().string();
    if (stem.empty()) stem = "PROGRAM";
    return "A:\\" + shared::AsciiUpper(stem.substr(0, 8)) + ".EXE";
}

} // namespace

std::string DefaultUserDriveFolder() {
    std::string data;
    // A relative or empty XDG_DATA_HOME is ignored. The result also serves as a mark:
    // PrepareDriveFolders and UseRunDriveWhenNothingToInstall compare drive folders with this
    // exact text to recognise the default drive C:.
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
    // Empty means that no front end was chosen. ParseLauncherOptions relies on this to refuse a
    // chosen one together with --unattended.
    machine.frontEnd.clear();
    machine.driveAWritable = false;
    return machine;
}

// --log comes first; otherwise HOSTED_TRANSCRIPT=/tmp/run.txt gives "/tmp/run.txt.log". An empty
// result makes SetInstallLogFile keep no log.
std::string InstallLogFileFor(const RunOptions& run) {
    if (!run.logFile.empty()) return run.logFile;
    if (const char* transcript = std::getenv("HOSTED_TRANSCRIPT");
        transcript != nullptr && *transcript != '\0')
        return std::string(transcript) + ".log";
    return {};
}

bool PrepareDriveFolders(const MachineDescription& machine, std::string* error) {
    std::string userFolder = DefaultUserDriveFolder();
    for (const auto& [letter, folder] : machine.drives) {
        if (folder != userFolder) continue;
        std::error_code failed;
        fs::create_directories(folder, failed);
        if (failed) {
            if (error != nullptr)
                *error = "cannot create the folder of drive " + std::string(1, letter) + ": " +
                         folder + " (" + failed.message() + ")";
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
    // The guard matters because the handler passes the folder on to a recursive delete; an empty
    // name is never handed over.
    if (!RunDriveFolder().empty()) fs::remove_all(RunDriveFolder(), ignored);
}

// A run that cannot install anything (drive A lacks the program's script) does not create the
// per-user drive C: folder when it does not exist yet: that C: is an empty folder of the run's
// own, removed at its end.
bool UseRunDriveWhenNothingToInstall(MachineDescription& machine, const HostedProgram& program,
                                     std::string* error) {
    const std::string userFolder = DefaultUserDriveFolder();
    std::error_code failed;
    if (program.fileOnDriveA.empty() || fs::exists(userFolder, failed) ||
        DriveAHolds(machine, program.fileOnDriveA))
        return true;
    for (auto& [letter, folder] : machine.drives) {
        if (folder != userFolder) continue;
        std::string pattern = (fs::temp_directory_path(failed) / "vpc-drive-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            *error = "no temporary folder can be made for drive " + std::string(1, letter) + ":";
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
    if (ParseLauncherOptions(argc, argv, machine, run, showHelp, &error) && run.unattended &&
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
    if (!UseRunDriveWhenNothingToInstall(machine, program, &error) ||
        !PrepareDriveFolders(machine, &error) || !StartMachine(machine, &error)) {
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
