// The two generations of backups of the package list, and putting the lists back when an
// installation does not complete.
//
// Every installation moves the lists on at its start (KIVO.CF1 goes, KIVO.CFB becomes KIVO.CF1,
// KIVO.CFG becomes KIVO.CFB), and its merge later writes a new KIVO.CFG from the fresh list and
// KIVO.CFB. An installation that stops before it completes has moved the lists all the same;
// the next one would move them again, so the user's list would go on to KIVO.CF1, where no
// merge reads it, and the fresh list of the stopped run would be merged in as the user's.
// So the rotation is undone unless the installation completes:
// - the backup that the rotation drops (KIVO.CF1) is kept as KIVO.CF2 until the installation
//   completes, and deleted only then;
// - before the first rename, which of the three lists existed is written to KIVO.CFR, so that
//   an installation killed at any moment is put back by the next one, before it rotates;
// - an installation that stops (cancelled, an error, a missing diskette, a full disk) puts the
//   lists back itself before it returns: KIVO.CFG, KIVO.CFB and KIVO.CF1 are then as it found
//   them, and the next completed installation merges exactly as if the stopped one had never
//   run.
// How far a rotation got follows from which names exist, given which lists existed before it,
// so putting back can itself be interrupted and begun again.
#pragma once

#include <string>

namespace setup {

// The files kept in the Windows directory while an installation runs: the dropped backup, and
// the record of which lists existed when the rotation began.
inline constexpr const char* kPackageDroppedBackupName = "KIVO.CF2";
inline constexpr const char* kPackageRotationRecordName = "KIVO.CFR";

// Which of the three lists existed when the rotation began: each one that existed was moved on.
struct PackageRotation {
    bool listExisted = false; // KIVO.CFG was there
    bool list = false;        // KIVO.CFG, moved to KIVO.CFB
    bool backup = false;      // KIVO.CFB, moved to KIVO.CF1
    bool olderBackup = false; // KIVO.CF1, moved aside to KIVO.CF2
    bool recorded = false;    // KIVO.CFR was written, so a killed run can be put back
};

// Puts back the lists of an installation that was killed before it completed or put them back
// (KIVO.CFR is there), and removes what such a run leaves beside them (KIVO.CF2 without a
// record, the merge's unfinished KIVO.CFN). windowsDir ends in a backslash.
void RecoverInterruptedRotation(const std::string& windowsDir);

// Moves the lists on, each step only when its file exists; a step that fails is logged and the
// next one still runs. When the record cannot be written (a full disk), the rotation runs all
// the same, as the fresh list must not replace the user's, and the problem is logged: a stop is
// still put back, a kill no longer.
PackageRotation RotatePackageBackups(const std::string& windowsDir);

// The installation completed: the rotation stands, and the dropped backup is deleted.
void KeepRotation(const PackageRotation& rotation, const std::string& windowsDir);

// The installation did not complete: KIVO.CFG, KIVO.CFB and KIVO.CF1 become what they were
// before the rotation (a KIVO.CFG that the installation brought or merged is deleted).
void UndoRotation(const PackageRotation& rotation, const std::string& windowsDir);

} // namespace setup
