// InstallFile: one file of the setup script put into place.
#include <cstdint>
#include <limits>
#include <string>

#include "platform/dos.h"
#include "platform/file.h"
#include "platform/file_handle.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "setup/install/file_copier.h"
#include "setup/shell/dos_names.h"
#include "setup/shell/install_log.h"
#include "setup/shell/path_macros.h"
#include "setup/shell/pump_messages.h"
#include "setup/shell/session.h"

namespace setup {
namespace {

// What the replace prompt shows as the source's date when the source is not on the diskette
// in the drive (the wrong diskette, for instance).
constexpr const char* kUnknownDate = "unknown";

// The two files one installation of a file works on: the source on the diskette and the
// resolved target. The session holds them too (SourcePath, TargetPath), as the program's state;
// the steps below take them from here.
struct CopyPaths {
    std::string source;
    std::string target;
};

struct FoundFile {
    bool found = false;
    win::DosFindData data{};
};

FoundFile FindFile(std::string_view path, win::WORD attributes) {
    FoundFile result;
    const std::string name = DosName(path);
    result.found = win::DosFindFirst(name.c_str(), attributes, &result.data) == win::DOS_OK;
    return result;
}

// BytesInstalled only grows; at the largest 32-bit value it stays there rather than wrap.
void AddInstalledBytes(win::LONG bytes) {
    SetupSession& session = Session();
    std::int64_t sum = static_cast<std::int64_t>(session.BytesInstalled) + bytes;
    constexpr std::int64_t kLargest = std::numeric_limits<win::LONG>::max();
    session.BytesInstalled = static_cast<win::LONG>(sum > kLargest ? kLargest : sum);
}

void ShowPercentage(win::HWND dialog) {
    const SetupSession& session = Session();
    std::optional<win::UINT> percent = PercentComplete(session.BytesInstalled, session.TotalSize);
    if (percent) win::SetDlgItemInt(dialog, kPercentField, *percent, win::FALSE);
}

// Gives the target the source's last-write date and time. Failures are not reported.
void StampTarget(const CopyPaths& paths) {
    const std::string sourceName = DosName(paths.source);
    const std::string targetName = DosName(paths.target);
    win::FileHandle source;
    if (win::DosOpen(sourceName.c_str(), kReadDenyWrite, source.Receive()) != win::DOS_OK) return;
    win::FileHandle target;
    if (win::DosOpen(targetName.c_str(), kReadDenyWrite, target.Receive()) != win::DOS_OK) return;
    win::WORD date = 0;
    win::WORD time = 0;
    if (win::DosGetFileTime(source.Handle(), &date, &time) == win::DOS_OK)
        win::DosSetFileTime(target.Handle(), date, time);
}

// Whether the packed source can be read, as the expansion would first read it: opened, not
// empty, its first bytes readable. The expansion deletes and creates its target before it finds
// out, so a missing diskette would leave an installed file empty while the diskette prompt is
// shown; the code is the one the expansion gives for the same failure (3 not opened, 8 empty,
// 1 not read), or 0 when the source can be read.
win::LONG PackedSourceProblem(const std::string& sourcePath) {
    win::FileHandle source;
    if (win::DosOpen(DosName(sourcePath).c_str(), kReadDenyWrite, source.Receive()) != win::DOS_OK)
        return kLzhSourceNotOpened;
    char header[4];
    const win::LONG count = win::_hread(source.Handle(), header, sizeof header);
    if (count == 0) return kLzhSourceEmpty;
    if (count < 0) return kCopySourceFailed;
    return kCopyOk;
}

// Expands the packed source into the target through the library's LZH entry. The library is
// loaded for this attempt alone and freed right after the call; a library that cannot be
// loaded, or has no LZH entry, leaves the target untouched and gives kCopyNotPossible, and the
// next attempt tries to load it again.
win::LONG ExpandPackedFile(const CopyPaths& paths, const std::string& systemDir) {
    SetupSession& session = Session();
    if (const win::LONG problem = PackedSourceProblem(paths.source); problem > 0) return problem;
    if (session.LzhLibrary == 0) {
        const std::string libraryPath = systemDir + kLzhLibraryName;
        session.LzhLibrary = win::LoadLibrary(libraryPath.c_str());
        if (win::IsModuleHandle(session.LzhLibrary)) {
            // Through the generic function pointer type, which any function pointer type may
            // be cast from and to (a Win32 FARPROC has a result of its own).
            session.LzhEntry = reinterpret_cast<LzhEntryProc>(reinterpret_cast<void (*)()>(
                win::GetProcAddress(session.LzhLibrary, kLzhEntryName)));
        }
    }
    if (session.LzhEntry == nullptr) {
        if (win::IsModuleHandle(session.LzhLibrary)) win::FreeLibrary(session.LzhLibrary);
        session.LzhLibrary = 0;
        return kCopyNotPossible;
    }
    std::int32_t status = 0;
    std::int32_t sourceSize = 0;
    std::int32_t targetSize = 0;
    session.LzhEntry(paths.source.c_str(), paths.target.c_str(), kLzhExpandMode, &status,
                     &sourceSize, &targetSize);
    win::FreeLibrary(session.LzhLibrary);
    session.LzhEntry = nullptr;
    session.LzhLibrary = 0;
    StampTarget(paths);
    return status;
}

// One copy attempt: expansion for a packed file (its name ends in an underscore), else the
// plain copy, which stamps the target whatever its result.
bool IsPacked(const CopyPaths& paths) {
    return !paths.source.empty() && paths.source.back() == '_';
}

win::LONG CopyAttempt(const CopyPaths& paths, const std::string& systemDir) {
    if (IsPacked(paths)) return ExpandPackedFile(paths, systemDir);
    win::LONG code = CopyPlainFile(paths.source, paths.target);
    StampTarget(paths);
    return code;
}

// Asks whether an existing target is to be replaced; true for Yes. Targets that do not exist
// (as ordinary files) and protected names are replaced without asking. *keptSize receives the
// existing target's size.
bool AnswerToReplace(win::HWND dialog, const CopyPaths& paths, win::DWORD* keptSize) {
    SetupSession& session = Session();
    if (!OrdinaryFileExists(paths.target)) return true;
    if (IsProtectedTarget(paths.target)) return true;

    FoundFile target = FindFile(paths.target, kAnyFile);
    FoundFile source = FindFile(paths.source, kAnyFile);
    *keptSize = target.data.size;
    const std::string targetStamp =
        DosStampText(target.data.date, target.data.time, session.DateFormats);
    const std::string sourceStamp =
        source.found ? DosStampText(source.data.date, source.data.time, session.DateFormats)
                     : std::string(kUnknownDate);
    session.MessageText.assign(
        ReplacePromptText(paths.target, targetStamp, target.data.size, sourceStamp));
    int answer = win::MessageBox(dialog, session.MessageText.c_str(), session.Caption.c_str(),
                                 win::MB_ICONQUESTION | win::MB_YESNO);
    return answer != win::IDNO;
}

// The log's name of the file being installed: target, source and how it is copied.
std::string FileLogName(const CopyPaths& paths) {
    return "file " + paths.target + " from " + paths.source +
           (IsPacked(paths) ? " (packed)" : " (plain)");
}

win::LONG SizeAsLong(win::DWORD size) {
    constexpr win::DWORD kLargest = std::numeric_limits<win::LONG>::max();
    return static_cast<win::LONG>(size > kLargest ? kLargest : size);
}

} // namespace

bool InstallFile(std::string_view sourceName, std::string_view targetValue, win::SHORT disk,
                 win::HWND dialog) {
    SetupSession& session = Session();
    session.CancelRequested = false;
    const std::string windowsDir = WithBackslash(WindowsDirectory());
    const std::string systemDir = WithBackslash(SystemDirectory());
    PumpMessages();

    CopyPaths paths;
    paths.source = std::string(session.SourceDir.view()) + std::string(sourceName);
    paths.target = ResolveLeadingMacro(targetValue, session.DestDir.view(), windowsDir, systemDir);
    session.SourcePath.assign(paths.source);
    session.TargetPath.assign(paths.target);

    PumpMessages();
    win::SetDlgItemText(dialog, kCurrentFileField, paths.target.c_str());
    PumpMessages();

    win::DWORD keptSize = 0;
    if (!AnswerToReplace(dialog, paths, &keptSize)) {
        LogLine(FileLogName(paths) + ": not replaced, the existing " + std::to_string(keptSize) +
                " bytes kept");
        AddInstalledBytes(SizeAsLong(keptSize));
        ShowPercentage(dialog);
        PumpMessages();
        return session.CancelRequested;
    }

    PumpMessages();
    win::LONG code = CopyAttempt(paths, systemDir);
    PumpMessages();

    bool stoppedAtPrompt = false;
    while (code > 0 && !session.CancelRequested) {
        // The file not on the diskette in the drive is the ordinary change of diskette, not a
        // failure.
        LogLine(FileLogName(paths) +
                (AsksForDiskette(code)
                     ? ": cannot be read from the diskette in the drive (code " +
                           std::to_string(code) + "), asking for diskette " + std::to_string(disk)
                     : ": failed with code " + std::to_string(code)));
        session.MessageText.assign(RetryPromptText(code, disk));
        PumpMessages();
        int answer = win::MessageBox(dialog, session.MessageText.c_str(), session.Caption.c_str(),
                                     win::MB_ICONINFORMATION | win::MB_OKCANCEL);
        if (answer == win::IDOK) {
            code = CopyAttempt(paths, systemDir);
            PumpMessages();
        } else {
            // Cancel at the diskette prompt is the user's choice not to go on; Cancel at the
            // disk-space or error prompt, or a prompt that could not be shown at all (no
            // answer), means the installation was stopped by the error.
            const bool cancelled = answer == win::IDCANCEL && AsksForDiskette(code);
            session.Ending = cancelled ? RunEnding::Cancelled : RunEnding::Failed;
            LogLine(FileLogName(paths) + ": not installed, the installation stops (" +
                    (cancelled ? "cancelled at the diskette prompt" : "stopped by the error") +
                    ")");
            session.CancelRequested = true;
            stoppedAtPrompt = true;
        }
    }

    // The size of what was written, for the log and for the progress.
    const win::LONG size = code <= 0 ? FileSizeOf(paths.target) : -1;
    if (code <= 0)
        LogLine(FileLogName(paths) + ": " + std::to_string(size < 0 ? 0 : size) + " bytes written");
    else if (!stoppedAtPrompt)
        LogLine(FileLogName(paths) + ": failed with code " + std::to_string(code) +
                ", the installation was cancelled");

    if (!session.CancelRequested) {
        if (size > 0) {
            AddInstalledBytes(size);
            ShowPercentage(dialog);
        }
        PumpMessages();
    }

    PumpMessages();
    return session.CancelRequested;
}

} // namespace setup
