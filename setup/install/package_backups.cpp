#include "setup/install/package_backups.h"

#include <optional>
#include <string>

#include "platform/dos.h"
#include "platform/file.h"
#include "setup/install/install_driver.h"
#include "setup/packages/package_merge.h"
#include "setup/shell/dos_names.h"
#include "setup/shell/install_log.h"

namespace setup {
namespace {

bool IsReadOnly(const std::string& path) {
    win::WORD attributes = 0;
    return win::DosGetAttributes(DosName(path).c_str(), &attributes) == win::DOS_OK &&
           (attributes & win::DOS_ATTR_READONLY) != 0;
}

// Each step is logged with its outcome when it is taken (when the file exists).
void DeleteIfExists(const std::string& path, const char* what) {
    if (!OrdinaryFileExists(path)) return;
    const win::WORD code = win::DosDelete(DosName(path).c_str());
    LogLine(std::string(what) + " deleted " + path + ": " + DosResultText(code));
}

void RenameIfExists(const std::string& from, const std::string& to) {
    if (!OrdinaryFileExists(from)) return;
    const win::WORD code = win::DosRename(DosName(from).c_str(), DosName(to).c_str());
    LogLine("backup renamed " + from + " to " + to + ": " + DosResultText(code));
}

// The record is one line; a record that is not exactly such a line was cut short while it was
// written, before the rotation's first step, and so stands for no rotation at all.
std::string RecordText(const PackageRotation& rotation) {
    auto flag = [](bool on) { return on ? '1' : '0'; };
    return std::string("existed=") + flag(rotation.listExisted) + " list=" + flag(rotation.list) +
           " backup=" + flag(rotation.backup) + " older=" + flag(rotation.olderBackup) + "\r\n";
}

std::optional<PackageRotation> ReadRecord(const std::string& path) {
    const win::HFILE file = win::_lopen(path.c_str(), win::OF_READ);
    if (file == win::HFILE_ERROR) return std::nullopt;
    char bytes[64] = {};
    const win::UINT count = win::_lread(file, bytes, sizeof bytes);
    win::_lclose(file);
    if (count == static_cast<win::UINT>(-1) || count >= sizeof bytes) return std::nullopt;
    const std::string text(bytes, count);
    for (int bits = 0; bits < 16; ++bits) {
        PackageRotation rotation;
        rotation.listExisted = (bits & 8) != 0;
        rotation.list = (bits & 4) != 0;
        rotation.backup = (bits & 2) != 0;
        rotation.olderBackup = (bits & 1) != 0;
        rotation.recorded = true;
        if (text == RecordText(rotation)) return rotation;
    }
    return std::nullopt;
}

bool WriteRecord(const std::string& path, const PackageRotation& rotation) {
    const std::string text = RecordText(rotation);
    const win::HFILE file = win::_lcreat(path.c_str(), 0);
    if (file == win::HFILE_ERROR) return false;
    const auto size = static_cast<win::UINT>(text.size());
    const bool written = win::_lwrite(file, text.data(), size) == size;
    const bool closed = win::_lclose(file) == 0;
    if (written && closed) return true;
    win::DosDelete(DosName(path).c_str());
    return false;
}

struct ListNames {
    std::string list, backup, olderBackup, dropped, record, merged;
};

ListNames NamesIn(const std::string& windowsDir) {
    return {windowsDir + kPackageListName,           windowsDir + kPackageBackupName,
            windowsDir + kPackageOlderBackupName,    windowsDir + kPackageDroppedBackupName,
            windowsDir + kPackageRotationRecordName, windowsDir + kMergedListWorkName};
}

// Undoes what a rotation did, as far as it got. Whether each step was taken is told by the
// names that exist now, given which files the rotation found: a step that was planned and has
// not been undone yet leaves its file under the new name and the name it freed empty, until
// the next step fills it; undoing in the reverse order keeps that true at every point, so this
// can be interrupted and run again.
void PutListsBack(const PackageRotation& rotation, const ListNames& names) {
    const bool olderMoved = rotation.olderBackup && OrdinaryFileExists(names.dropped);
    const bool backupMoved = rotation.backup && (!rotation.olderBackup || olderMoved) &&
                             OrdinaryFileExists(names.olderBackup);
    const bool listMoved =
        rotation.list && (!rotation.backup || backupMoved) && OrdinaryFileExists(names.backup);
    // A KIVO.CFG that was not there before the rotation, or whose name the rotation freed, is
    // the installation's own: the fresh list, or the merged one.
    if (listMoved || !rotation.listExisted)
        DeleteIfExists(names.list, "package list of the installation");
    if (listMoved) RenameIfExists(names.backup, names.list);
    if (backupMoved) RenameIfExists(names.olderBackup, names.backup);
    if (olderMoved) RenameIfExists(names.dropped, names.olderBackup);
}

// What the rotation is to do, given the lists it finds. Each planned step must be able to
// succeed once the one before it has (a read-only KIVO.CF1 cannot be dropped, so KIVO.CFB
// cannot take its name, and KIVO.CFG cannot take KIVO.CFB's), so that what the rotation did can
// be told from the names afterwards. *dropAtOnce: KIVO.CF1 is deleted at once, as it cannot be
// kept aside (an earlier KIVO.CF2 that could not be removed holds the name).
PackageRotation PlanRotation(const ListNames& names, bool* dropAtOnce) {
    PackageRotation rotation;
    const bool backupThere = OrdinaryFileExists(names.backup);
    const bool olderThere = OrdinaryFileExists(names.olderBackup);
    rotation.listExisted = OrdinaryFileExists(names.list);
    const bool olderGoes = olderThere && !IsReadOnly(names.olderBackup);
    rotation.olderBackup = olderGoes && !OrdinaryFileExists(names.dropped);
    *dropAtOnce = olderGoes && !rotation.olderBackup;
    rotation.backup = backupThere && (!olderThere || olderGoes);
    rotation.list = rotation.listExisted && (!backupThere || rotation.backup);
    return rotation;
}

} // namespace

void RecoverInterruptedRotation(const std::string& windowsDir) {
    const ListNames names = NamesIn(windowsDir);
    if (std::optional<PackageRotation> rotation = ReadRecord(names.record)) {
        LogLine("package lists of an installation that did not end: putting them back");
        PutListsBack(*rotation, names);
    }
    DeleteIfExists(names.record, "rotation record");
    DeleteIfExists(names.dropped, "dropped backup");
    DeleteIfExists(names.merged, "unfinished merged list");
}

PackageRotation RotatePackageBackups(const std::string& windowsDir) {
    const ListNames names = NamesIn(windowsDir);
    bool dropAtOnce = false;
    PackageRotation rotation = PlanRotation(names, &dropAtOnce);
    rotation.recorded = WriteRecord(names.record, rotation);
    if (rotation.recorded)
        LogLine("rotation recorded in " + names.record);
    else
        LogProblem("rotation record " + names.record +
                   " cannot be written: the package lists cannot be put back should this "
                   "installation be killed");
    // The steps run whether or not the one before succeeded, and each only when its file
    // exists; a failure is logged and changes nothing else.
    if (rotation.olderBackup)
        RenameIfExists(names.olderBackup, names.dropped);
    else if (dropAtOnce)
        DeleteIfExists(names.olderBackup, "backup");
    RenameIfExists(names.backup, names.olderBackup);
    RenameIfExists(names.list, names.backup);
    return rotation;
}

void KeepRotation(const PackageRotation& rotation, const std::string& windowsDir) {
    const ListNames names = NamesIn(windowsDir);
    if (rotation.recorded) DeleteIfExists(names.record, "rotation record");
    if (rotation.olderBackup) DeleteIfExists(names.dropped, "backup");
}

void UndoRotation(const PackageRotation& rotation, const std::string& windowsDir) {
    const ListNames names = NamesIn(windowsDir);
    LogLine("the installation did not complete: putting the package lists back");
    PutListsBack(rotation, names);
    if (rotation.recorded) DeleteIfExists(names.record, "rotation record");
}

} // namespace setup
