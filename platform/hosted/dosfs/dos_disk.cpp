// DOS get disk free space on the hosted file system.
//
// Bent to the host: sectors are 512 bytes and a cluster is the host file system's fragment
// size; a count of clusters beyond 32 bits is reported as 0xFFFFFFFF.
#include <sys/statvfs.h>

#include <cstdint>

#include "platform/dos.h"
#include "platform/hosted/dosfs/drives.h"

namespace {

win::DWORD Clamp(std::uint64_t count) {
    return count > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<win::DWORD>(count);
}

} // namespace

namespace win {

WORD DosGetDiskFreeSpace(BYTE drive, DosDiskSpace* space) {
    *space = DosDiskSpace{};
    char letter = drive == 0    ? hosted::CurrentDrive()
                  : drive <= 26 ? static_cast<char>('A' + drive - 1)
                                : 0;
    if (letter == 0) return DOS_INVALID_DRIVE;
    std::optional<std::string> folder = hosted::DriveFolder(letter);
    if (!folder) return DOS_INVALID_DRIVE;
    struct statvfs info {};
    if (::statvfs(folder->c_str(), &info) != 0) return DOS_INVALID_DRIVE;
    constexpr std::uint64_t kSector = 512;
    std::uint64_t fragment = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
    std::uint64_t sectors = fragment / kSector == 0 ? 1 : fragment / kSector;
    std::uint64_t cluster = sectors * kSector;
    space->bytesPerSector = static_cast<DWORD>(kSector);
    space->sectorsPerCluster = static_cast<DWORD>(sectors);
    space->availableClusters =
        Clamp(static_cast<std::uint64_t>(info.f_bavail) * fragment / cluster);
    space->totalClusters = Clamp(static_cast<std::uint64_t>(info.f_blocks) * fragment / cluster);
    return DOS_OK;
}

} // namespace win
