#include "setup/install/install_driver.h"

#include <string>

#include "platform/dos.h"
#include "platform/user.h"
#include "setup/install/file_copier.h"
#include "setup/install/package_backups.h"
#include "setup/integration/ini_entries.h"
#include "setup/integration/program_groups.h"
#include "setup/packages/package_merge.h"
#include "setup/shell/dos_names.h"
#include "setup/shell/install_log.h"
#include "setup/shell/path_macros.h"
#include "setup/shell/pump_messages.h"
#include "setup/shell/script_values.h"
#include "setup/shell/session.h"
#include "setup/shell/setup_script.h"

namespace setup {

namespace {

constexpr const char* kScriptName = "SETUP.INI";
constexpr const char* kScriptTarget = "%PROG%SETUP.INI";

bool EndsInBackslash(std::string_view text) {
    return !text.empty() && text.back() == '\\';
}

// The installed copy of the script, deleted on every path. Logged when it exists.
void DeleteScriptCopy(const std::string& path) {
    if (!OrdinaryFileExists(path)) return;
    const win::WORD code = win::DosDelete(DosName(path).c_str());
    LogLine("installed script deleted " + path + ": " + DosResultText(code));
}

// Installs the entries File1 to File<NumFiles> of the script until one reports stop.
void InstallFileList(win::HWND dialog) {
    SetupSession& session = Session();
    const ScriptValues script = InstalledScriptValues();
    const int count = ReadRequirements(script).numFiles;
    session.CancelRequested = false;
    for (int n = 1; n <= count && !session.CancelRequested; ++n) {
        ScriptFileEntry entry;
        if (ReadFileEntry(script, n, entry) == FileEntrySkip::None)
            session.CancelRequested =
                InstallFile(entry.name, entry.target, static_cast<win::SHORT>(entry.disk), dialog);
        PumpMessages();
    }
}

} // namespace

void RunInstall(win::HWND dialog) {
    SetupSession& session = Session();
    // An installation killed before it ended left the package lists moved on: they are put
    // back before this one moves them, so the user's list is never rotated past KIVO.CFB.
    const std::string windowsDir = WithBackslash(WindowsDirectory());
    RecoverInterruptedRotation(windowsDir);
    const PackageRotation rotation = RotatePackageBackups(windowsDir);
    if (!EndsInBackslash(session.SourceDir.view())) session.SourceDir.append("\\");
    if (!EndsInBackslash(session.DestDir.view())) session.DestDir.append("\\");
    LogLine("installing from " + session.SourceDir.str() + " into " + session.DestDir.str());

    bool merged = false;
    bool afterStepsDone = false;
    session.CancelRequested = InstallFile(kScriptName, kScriptTarget, 1, dialog);
    if (!session.CancelRequested) {
        session.ScriptPath.assign(std::string(session.DestDir.view()) + kScriptName);
        InstallFileList(dialog);
        if (!session.CancelRequested) {
            // Each step runs whatever the one before it gave; each logs what it could not do.
            merged = MergePackageList(dialog);
            if (merged) LogLine("package list merged into " + windowsDir + kPackageListName);
            const bool grouped = CreateProgramGroups(dialog);
            const bool written = WriteIniEntries(dialog);
            afterStepsDone = merged && grouped && written;
        }
    }

    PumpMessages();
    DeleteScriptCopy(std::string(session.DestDir.view()) + kScriptName);
    // The rotation stands once the merged list is in place and the installation completed.
    // Otherwise the lists go back to what this installation found: a stopped installation's
    // fresh list must not become the user's backup, and an unmerged fresh list (a full disk)
    // must not replace the user's list.
    if (!session.CancelRequested && merged)
        KeepRotation(rotation, windowsDir);
    else
        UndoRotation(rotation, windowsDir);
    if (session.CancelRequested) return;

    session.MessageText.assign(kInstalledSuccessfullyText);
    win::MessageBox(dialog, session.MessageText.c_str(), session.Caption.c_str(),
                    win::MB_OK | win::MB_ICONINFORMATION);
    session.Ending = afterStepsDone ? RunEnding::Completed : RunEnding::AfterStepsFailed;
    if (session.GroupCount > 0) {
        std::string helpFile(session.DestDir.view());
        if (!EndsInBackslash(helpFile)) helpFile += '\\';
        helpFile += kHelpFileName;
        win::WinHelp(dialog, helpFile.c_str(), win::HELP_CONTEXT, kHelpContext);
    }
}

} // namespace setup
