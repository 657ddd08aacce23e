// The Program Manager built into the virtual PC: the DDE server of service and topic "PROGMAN"
// (letters compared without case) that keeps the groups and items in the Windows directory.
//
// It carries out the execute commands CreateGroup, ReplaceItem, AddItem and ShowGroup;
// docs/program-manager.md gives the commands it understands and its files (PROGMAN.INI and one
// group file per group). Tests and the front ends' transcripts use the functions below.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace hosted {

// One command as Program Manager received it: the bracketed text, e.g. "[ShowGroup(Tools,1)]",
// and whether it was carried out. A piece of an execute string that is no well-formed command
// is recorded as received, from where the command starts to the end of the string.
struct ProgramManagerCommand {
    std::string text;
    bool carriedOut = false;
};

// Starts (true) or stops (false) Program Manager. While it is stopped DdeConnect to "PROGMAN"
// fails with DMLERR_NO_CONV_ESTABLISHED; stopping it ends the open conversations. A start after
// a stop begins with no active group. It runs from the start of the process.
void SetProgramManagerRunning(bool running);
bool ProgramManagerRunning();

// Every command received since the start of the process (or the last clear), in order.
const std::vector<ProgramManagerCommand>& ProgramManagerCommands();
void ClearProgramManagerCommands();
// Called with every command as it is recorded (for a transcript); an empty function removes it.
void SetProgramManagerListener(std::function<void(const ProgramManagerCommand&)> listener);

// How long Program Manager takes to answer an execute, in milliseconds (0 at start). A client
// whose time-out is shorter gets DMLERR_EXECACKTIMEOUT; the commands are carried out all the
// same, as a slow Program Manager still works through a message it has received.
void SetProgramManagerResponseTime(win::DWORD milliseconds);

// While set, Program Manager answers and receives every execute but carries out none of its
// commands and refuses it (DDE_FNOTPROCESSED), as one that has no room for more groups would.
void SetProgramManagerRefusesCommands(bool refusing);

// Returns Program Manager to its state at the start of the process: running and carrying out
// commands, no active group, no pending ReplaceItem, response time 0, empty record, no
// listener. Its files are untouched.
void ResetProgramManager();

} // namespace hosted
