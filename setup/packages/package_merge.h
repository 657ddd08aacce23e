// The merge of the package list on installation: the fresh KIVO.CFG that the setup disk
// brought, with its names moved into the installation directory, followed by the user's
// previous packages from KIVO.CFB, written back as KIVO.CFG (at most 40 packages).
#pragma once

#include "platform/types.h"

namespace setup {

inline constexpr const char* kNotEnoughMemoryText =
    "Not enough memory for picture and sound name arrays.";
inline constexpr const char* kPackagesAddedText =
    "Your original KIVO.CFG file, if any, was renamed to KIVO.CFB and its packages were added "
    "to the new KIVO.CFG file.";
inline constexpr const char* kPackagesDroppedText =
    "Your original KIVO.CFG file, if any, was renamed to KIVO.CFB and its packages were added "
    "to the new KIVO.CFG.  However, when combined there were more than 40 packages, so some of "
    "the original packages are not in the new KIVO.CFG file.";
// The package list and its two backups, in the Windows directory.
inline constexpr const char* kPackageListName = "KIVO.CFG";
inline constexpr const char* kPackageBackupName = "KIVO.CFB";
inline constexpr const char* kPackageOlderBackupName = "KIVO.CF1";
// The merged list is written under this name beside KIVO.CFG and then renamed into place, so
// that KIVO.CFG is replaced only by a complete file.
inline constexpr const char* kMergedListWorkName = "KIVO.CFN";
// The largest free block the merge asks for before it allocates its 4000 name entries.
constexpr win::DWORD kNameTablesMemory = 260000;

// Merges and writes the package list in the Windows directory. `dialog` owns the message boxes.
// Refuses with a warning, touching no file, when memory is short. True when the merged list was
// written whole and put in place as KIVO.CFG. False, with one problem line in the installation
// log saying why, when memory was short or the merged list could not be created, written in
// full, closed or renamed into place, or the old KIVO.CFG could not be deleted; KIVO.CFB is
// never touched. Lists that break the format are read as far as they go and are no failure.
bool MergePackageList(win::HWND dialog);

// Reads the fresh KIVO.CFG (rebasing its names on DestDir) and then KIVO.CFB into the merge's
// tables, and tells the user that the previous packages were added. Called by MergePackageList.
void ReadPackageLists(win::HWND dialog);

} // namespace setup
