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
    std::string currentDirectory = "\\";    // on the current drive
    std::string windowsDirectory = "C:\\WINDOWS";
    std::string systemDirectory = "C:\\WINDOWS\\SYSTEM";
    std::string programFileName;           // what GetModuleFileName(0) reports, e.g. A:\SETUP.EXE
    int screenWidth = 640;
    int screenHeight = 480;
    std::string frontEnd;                  // "console", "scripted", ... ; empty: the default
};

// Starts the virtual PC: maps the drives, creates the Windows and system directories when they
// are missing, sets the current drive and directory. False when the description cannot be used.
bool StartMachine(const MachineDescription& machine);
// The description the machine runs with.
const MachineDescription& CurrentMachine();

} // namespace hosted
