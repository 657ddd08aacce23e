// The machine description of the virtual PC: drives, Windows and system directories, the
// running program's DOS file name, the screen and the front end.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace hosted {

struct MachineDescription {
    std::vector<std::pair<char, std::string>> drives; // letter and host folder
    char currentDrive = 'C';
    std::string currentDirectory = "\\"; // on the current drive, from its root: "\\SETUP"
    std::string windowsDirectory = "C:\\WINDOWS";
    std::string systemDirectory = "C:\\WINDOWS\\SYSTEM";
    std::string programFileName; // what GetModuleFileName(0) reports, e.g. A:\SETUP.EXE
    int screenWidth = 640;
    int screenHeight = 480;
    std::string frontEnd; // "console", "scripted", ... ; empty: the default
    // Host folders of the diskettes for drive A, in order. When there are any, drive A is a
    // diskette drive: the first diskette is in it at the start and the front end changes it.
    std::vector<std::string> diskettes;
};

// Starts the virtual PC: maps the drives, creates the Windows and system directories when they
// are missing, sets the current drive and directory. False when the description cannot be used
// (a drive folder that is no folder, a directory on a drive that is not mapped, ...); the second
// form also says why, naming the drive or directory. Starting again replaces the machine.
bool StartMachine(const MachineDescription& machine);
bool StartMachine(const MachineDescription& machine, std::string& error);
// Removes every drive and returns to the description of an unconfigured process.
void StopMachine();
// The description the machine runs with: drive letters in capitals, directories without a
// trailing backslash unless they are a root.
const MachineDescription& CurrentMachine();

} // namespace hosted
