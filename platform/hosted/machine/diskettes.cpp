// Drive A as a diskette drive with a list of diskette folders.
#include "platform/hosted/machine/diskettes.h"

#include "platform/hosted/dosfs/drives.h"
#include "platform/hosted/frontends/transcript.h"

namespace hosted {
namespace {

// Keeps a list of folders and the number of the one now on drive A in a single static object.
// SetDiskettes replaces the list and inserts number 1; InsertDiskette checks the number, maps the
// folder with MapDrive and records the event. Numbers count from 1, with 0 for none.
struct DisketteDrive {
    std::vector<std::string> folders;
    int current = 0;
};

DisketteDrive& Drive() {
    static DisketteDrive drive;
    return drive;
}

} // namespace

bool SetDiskettes(const std::vector<std::string>& folders, std::string* error) {
    Drive().folders = folders;
    // Reset first, so that CurrentDiskette gives 0, not a number from the old list, when number 1
    // cannot be mapped.
    Drive().current = 0;
    if (folders.empty()) return true;
    return InsertDiskette(1, error);
}

bool InsertDiskette(int number, std::string* error) {
    if (number < 1 || number > DisketteCount()) {
        if (error != nullptr)
            *error = "there is no diskette " + std::to_string(number) + " (the drive has " +
                     std::to_string(DisketteCount()) + ")";
        return false;
    }
    const std::string& folder = Drive().folders[static_cast<std::size_t>(number - 1)];
    if (!MapDrive('A', folder)) {
        if (error != nullptr)
            *error = folder + ": cannot serve as diskette " + std::to_string(number);
        return false;
    }
    // Set only after the mapping has succeeded, so a failed change leaves the earlier number in
    // place.
    Drive().current = number;
    RecordEvent("diskette " + std::to_string(number) + " (" + folder + ") in drive A");
    return true;
}

int CurrentDiskette() {
    return Drive().current;
}
int DisketteCount() {
    return static_cast<int>(Drive().folders.size());
}

std::string DisketteFolder(int number) {
    if (number < 1 || number > DisketteCount()) return {};
    return Drive().folders[static_cast<std::size_t>(number - 1)];
}

} // namespace hosted
