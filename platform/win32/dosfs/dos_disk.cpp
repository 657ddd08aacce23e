// The DOS get-disk-free-space service over GetDiskFreeSpace.
#include "platform/dos.h"
#include "platform/win32/dosfs/dos_support.h"

namespace win {

// Reports a drive's cluster figures, zeroed first so that a failure leaves no stale numbers.
WORD DosGetDiskFreeSpace(BYTE drive, DosDiskSpace* space) {
    *space = DosDiskSpace{};
    if (drive > 26) return DOS_INVALID_DRIVE;
    // DosGetCurrentDrive counts from 0 and this service from 1, hence the added 1: on C: it gives
    // 2, letterNumber becomes 3, and 'A' + 3 - 1 is 'C' again.
    const BYTE letterNumber = drive == 0 ? static_cast<BYTE>(DosGetCurrentDrive() + 1) : drive;
    const char root[] = {static_cast<char>('A' + letterNumber - 1), ':', '\\', '\0'};
    if (::GetDriveTypeA(root) == DRIVE_NO_ROOT_DIR) return DOS_INVALID_DRIVE;
    ::DWORD sectorsPerCluster = 0;
    ::DWORD bytesPerSector = 0;
    ::DWORD freeClusters = 0;
    ::DWORD totalClusters = 0;
    if (!::GetDiskFreeSpaceA(root, &sectorsPerCluster, &bytesPerSector, &freeClusters,
                             &totalClusters))
        return DOS_INVALID_DRIVE;
    space->sectorsPerCluster = sectorsPerCluster;
    space->bytesPerSector = bytesPerSector;
    space->availableClusters = freeClusters;
    space->totalClusters = totalClusters;
    return DOS_OK;
}

} // namespace win
