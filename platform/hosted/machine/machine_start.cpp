// Starting and stopping the virtual PC from a machine description.
//
// Starting checks the description before it changes anything, so a description found unusable
// leaves the running machine as it was. A failure after the drives are mapped (a Windows
// directory that cannot be created) leaves no drive mapped.
#include <sys/stat.h>

#include <string>

#include "platform/charset.h"
#include "platform/dos.h"
#include "platform/hosted/dosfs/diskette_images.h"
#include "platform/hosted/dosfs/drives.h"
#include "platform/hosted/kernel/machine_state.h"
#include "platform/hosted/machine/diskettes.h"
#include "platform/hosted/machine/machine.h"
#include "platform/shared/ascii_text.h"

namespace hosted {
namespace {

char Capital(char letter) {
    return shared::AsciiUpper(letter);
}

bool IsFolder(const std::string& hostPath) {
    struct stat info {};
    return ::stat(hostPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool HasDrive(const MachineDescription& machine, char letter) {
    for (const auto& [drive, folder] : machine.drives)
        if (drive == letter) return true;
    return false;
}

// A DOS path "X:\..." on a mapped drive, with the drive letter in capitals.
bool CheckDosPath(const MachineDescription& machine, std::string& path, const char* what,
                  std::string* error) {
    if (path.size() < 3 || path[1] != ':' || path[2] != '\\' || !shared::IsAsciiLetter(path[0])) {
        *error = std::string(what) + " \"" + path + "\" is not a full DOS path (X:\\...)";
        return false;
    }
    path[0] = Capital(path[0]);
    if (!HasDrive(machine, path[0])) {
        *error =
            std::string(what) + " " + path + " lies on drive " + path[0] + ":, which is not mapped";
        return false;
    }
    path = DirectoryText(path);
    return true;
}

std::string OemOf(const std::string& ansi) {
    std::string oem(ansi.size(), '\0');
    win::AnsiToOem(ansi.c_str(), oem.data());
    return oem;
}

// Creates each missing level of a DOS directory path ("C:\WINDOWS\SYSTEM").
bool MakeDirectoryLevels(const std::string& path, const char* what, std::string* error) {
    for (std::size_t at = 4; at <= path.size(); ++at) { // the root always exists
        if (at != path.size() && path[at] != '\\') continue;
        std::string level = OemOf(path.substr(0, at));
        win::WORD attributes = 0;
        if (win::DosGetAttributes(level.c_str(), &attributes) == win::DOS_OK &&
            (attributes & win::DOS_ATTR_DIRECTORY) != 0)
            continue;
        win::WORD code = win::DosMakeDirectory(level.c_str());
        if (code != win::DOS_OK) {
            *error = "cannot create the " + std::string(what) + " " + path.substr(0, at) +
                     " (DOS error " + std::to_string(code) + ")";
            return false;
        }
    }
    return true;
}

} // namespace

bool StartMachine(const MachineDescription& wanted, std::string* error) {
    std::string unwanted;
    if (error == nullptr) error = &unwanted; // the steps below always have a place for the cause
    MachineDescription machine = wanted;
    // With diskettes, drive A holds the first of them. An image is copied out into a folder
    // for the run, and the drive is write-protected: what was written would be lost with it.
    bool anyImage = false;
    if (!machine.diskettes.empty()) {
        RemoveUnpackedImages();
        for (std::string& folder : machine.diskettes) {
            if (IsDisketteImage(folder)) {
                std::string unpacked;
                if (!UnpackDisketteImage(folder, &unpacked, error)) return false;
                folder = unpacked;
                anyImage = true;
            }
            if (!IsFolder(folder)) {
                *error = "the diskette folder " + folder + " does not exist or is no folder";
                return false;
            }
        }
        std::erase_if(machine.drives,
                      [](const auto& drive) { return Capital(drive.first) == 'A'; });
        machine.drives.emplace_back('A', machine.diskettes.front());
    }
    for (auto& [letter, folder] : machine.drives) {
        letter = Capital(letter);
        if (letter < 'A' || letter > 'Z') {
            *error = std::string("drive letter ") + letter + " is not one of A to Z";
            return false;
        }
        if (!IsFolder(folder)) {
            *error = std::string("the folder of drive ") + letter + ": (" + folder +
                     ") does not exist or is no folder";
            return false;
        }
    }
    machine.currentDrive = Capital(machine.currentDrive);
    if (!HasDrive(machine, machine.currentDrive)) {
        *error = std::string("the current drive ") + machine.currentDrive + ": is not mapped";
        return false;
    }
    if (machine.currentDirectory.empty() || machine.currentDirectory.front() != '\\')
        machine.currentDirectory = "\\" + machine.currentDirectory;
    machine.currentDirectory = DirectoryText(machine.currentDirectory);
    if (!CheckDosPath(machine, machine.windowsDirectory, "Windows directory", error) ||
        !CheckDosPath(machine, machine.systemDirectory, "system directory", error))
        return false;
    if (machine.screenWidth <= 0 || machine.screenHeight <= 0) {
        *error = "the screen size " + std::to_string(machine.screenWidth) + "x" +
                 std::to_string(machine.screenHeight) + " is not usable";
        return false;
    }

    UnmapAllDrives();
    for (const auto& [letter, folder] : machine.drives) {
        if (!MapDrive(letter, folder)) {
            *error = std::string("drive ") + letter + ": cannot be mapped onto " + folder;
            UnmapAllDrives();
            return false;
        }
    }
    if (!MakeDirectoryLevels(machine.windowsDirectory, "Windows directory", error) ||
        !MakeDirectoryLevels(machine.systemDirectory, "system directory", error)) {
        UnmapAllDrives();
        return false;
    }
    win::WORD code = win::DOS_OK;
    if (!SetCurrentDrive(machine.currentDrive) ||
        (code = win::DosSetCurrentDirectory(OemOf(machine.currentDirectory).c_str())) !=
            win::DOS_OK) {
        *error = std::string("the current directory ") + machine.currentDrive + ":" +
                 machine.currentDirectory + " cannot be set (DOS error " + std::to_string(code) +
                 ")";
        UnmapAllDrives();
        return false;
    }
    SetDriveWriteProtected('A', !machine.driveAWritable || anyImage);
    SetCurrentMachine(machine);
    // Drive A already holds the first diskette; the list goes to the diskette drive once the
    // machine is current, since changing diskettes is something its front end shows.
    std::string cause;
    if (!SetDiskettes(machine.diskettes, &cause)) {
        *error = "drive A: " + cause;
        StopMachine();
        return false;
    }
    return true;
}

void StopMachine() {
    SetDiskettes({}, nullptr);
    UnmapAllDrives();
    SetCurrentMachine(MachineDescription{});
}

} // namespace hosted
