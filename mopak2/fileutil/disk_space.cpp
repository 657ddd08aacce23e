// DISKFREESPACE and DISKSPACE: free and total bytes of a drive named by a text's first
// character. Today's disks hold more than 32 bits count: the result is capped at 2147483647
// rather than wrapped into a wrong or negative number.
#include <cstdint>

#include "mopak2/fileutil/fileutil.h"
#include "platform/dos.h"

namespace fileutil {

int DriveNumberOf(std::string_view driveText) {
    if (driveText.empty()) return kNoDrive;
    char first = driveText.front();
    if (first >= 'a' && first <= 'z') first = static_cast<char>(first - 'a' + 'A');
    if (first >= 'A' && first <= 'Z') return first - 'A' + 1;
    return kNoDrive;
}

std::int32_t CappedBytes(std::uint64_t bytes) {
    return bytes > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<std::int32_t>(bytes);
}

} // namespace fileutil

namespace {

std::int32_t DiskBytes(const char* driveText, bool total) {
    int drive = fileutil::DriveNumberOf(fileutil::ArgumentText(driveText));
    win::DosDiskSpace space{};
    if (win::DosGetDiskFreeSpace(static_cast<win::BYTE>(drive), &space) != win::DOS_OK) return -1;
    std::uint64_t clusterBytes =
        static_cast<std::uint64_t>(space.sectorsPerCluster) * space.bytesPerSector;
    return fileutil::CappedBytes(clusterBytes *
                                 (total ? space.totalClusters : space.availableClusters));
}

} // namespace

extern "C" {

MOPAK2_API std::int32_t MOPAK2_CALL DISKFREESPACE(const char* drive) {
    return DiskBytes(drive, false);
}

MOPAK2_API std::int32_t MOPAK2_CALL DISKSPACE(const char* drive) {
    return DiskBytes(drive, true);
}

} // extern "C"
