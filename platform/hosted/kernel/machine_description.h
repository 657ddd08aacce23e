// The machine description of the virtual PC: drives, Windows and system directories, the
// running program's DOS file name, the screen and the front end. The KERNEL services report
// from it (GetWindowsDirectory, GetSystemDirectory, GetModuleFileName); machine/machine.h
// starts a machine from one.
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
    // Drive A takes writes. Off, it is write-protected as setup diskettes were: every write
    // fails with DOS error 19. The launcher's default is off; a diskette image is always
    // write-protected.
    bool driveAWritable = true;
};

// The description the machine runs with: drive letters in capitals, directories without a
// trailing backslash unless they are a root.
const MachineDescription& CurrentMachine();

} // namespace hosted
