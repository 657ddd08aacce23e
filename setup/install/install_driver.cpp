#include "setup/install/install_driver.h"

#include <string>

#include "platform/dos.h"
#include "platform/user.h"
#include "setup/install/dos_names.h"
#include "setup/install/file_copier.h"
#include "setup/integration/ini_entries.h"
#include "setup/integration/program_groups.h"
#include "setup/packages/package_merge.h"
#include "setup/shell/install_log.h"
#include "setup/shell/path_macros.h"
#include "setup/shell/pump_messages.h"
#include "setup/shell/script.h"
#include "setup/shell/session.h"

namespace setup {

namespace {

constexpr const char* kScriptName = "SETUP.INI";
constexpr const char* kScriptTarget = "%PROG%SETUP.INI";
constexpr int kFileNameCapacity = 14;
constexpr int kPathCapacity = 254;

bool EndsInBackslash(std::string_view text) {
    return !text.empty() && text.back() == '\\';
}

// An ordinary file: directories, hidden and system files do not count.
bool FileExists(const std::string& path) {
    win::DosFindData found{};
    return win::DosFindFirst(DosName(path).c_str(), win::DOS_ATTR_NORMAL, &found) == win::DOS_OK;
}

// Each step is logged with its outcome when it is taken (when the file exists).
void DeleteIfExists(const std::string& path, const char* what) {
    if (!FileExists(path)) return;
    const win::WORD code = win::DosDelete(DosName(path).c_str());
    LogLine(std::string(what) + " deleted " + path + ": " + DosResultText(code));
}

void RenameIfExists(const std::string& from, const std::string& to) {
    if (!FileExists(from)) return;
    const win::WORD code = win::DosRename(DosName(from).c_str(), DosName(to).c_str());
    LogLine("backup renamed " + from + " to " + to + ": " + DosResultText(code));
}

// KIVO.CF1 goes, KIVO.CFB takes its name and KIVO.CFG becomes KIVO.CFB; failures are ignored.
//
// Nothing moves after an installation that was stopped between its own rotation and the end
// of its merge (the process killed, the machine switched off): the user's list is then in
// KIVO.CFB, and KIVO.CFG is missing or holds only what that installation brought. Rotating
// again would move the user's list on to KIVO.CF1, where no merge reads it. Such an
// installation is known by its copy of the script, which stays in the destination until the
// installation ends, or, when it was stopped before making that copy, by the missing KIVO.CFG.
void RotatePackageBackups(std::string_view destDir) {
    const std::string windows = WithBackslash(WindowsDirectory());
    if (!FileExists(windows + kPackageListName)) return;
    if (FileExists(WithBackslash(destDir) + kScriptName)) return;
    DeleteIfExists(windows + kPackageOlderBackupName, "backup");
    RenameIfExists(windows + kPackageBackupName, windows + kPackageOlderBackupName);
    RenameIfExists(windows + kPackageListName, windows + kPackageBackupName);
}

// Installs the entries File1 to File<NumFiles> of the script until one reports stop.
void InstallFileList(win::HWND dialog) {
    SetupSession& session = Session();
    const int count = ReadScriptInt("Requirements", "NumFiles");
    session.CancelRequested = false;
    for (int n = 1; n <= count && !session.CancelRequested; ++n) {
        const std::string number = std::to_string(n);
        std::string name;
        std::string path;
        if (ReadScriptText("Files", "File" + number, kFileNameCapacity, name) > 0 &&
            ReadScriptText("Files", "Path" + number, kPathCapacity, path) > 0) {
            const win::SHORT disk = ReadScriptInt("Files", "Disk" + number);
            if (disk > 0) session.CancelRequested = InstallFile(name, path, disk, dialog);
        }
        PumpMessages();
    }
}

} // namespace

void RunInstall(win::HWND dialog) {
    SetupSession& session = Session();
    RotatePackageBackups(session.DestDir.view());
    if (!EndsInBackslash(session.SourceDir.view())) session.SourceDir.append("\\");
    if (!EndsInBackslash(session.DestDir.view())) session.DestDir.append("\\");
    LogLine("installing from " + session.SourceDir.str() + " into " + session.DestDir.str());

    session.CancelRequested = InstallFile(kScriptName, kScriptTarget, 1, dialog);
    if (!session.CancelRequested) {
        session.ScriptPath.assign(std::string(session.DestDir.view()) + kScriptName);
        InstallFileList(dialog);
        if (!session.CancelRequested) {
            MergePackageList(dialog);
            CreateProgramGroups(dialog);
            WriteIniEntries(dialog);
        }
    }

    PumpMessages();
    DeleteIfExists(std::string(session.DestDir.view()) + kScriptName, "installed script");
    if (session.CancelRequested) return;

    session.MessageText.assign(kInstalledSuccessfullyText);
    win::MessageBox(dialog, session.MessageText.c_str(), session.Caption.c_str(),
                    win::MB_OK | win::MB_ICONINFORMATION);
    session.Ending = RunEnding::Completed;
    if (session.GroupCount > 0) {
        std::string helpFile(session.DestDir.view());
        if (!EndsInBackslash(helpFile)) helpFile += '\\';
        helpFile += kHelpFileName;
        win::WinHelp(dialog, helpFile.c_str(), win::HELP_CONTEXT, kHelpContext);
    }
}

} // namespace setup
