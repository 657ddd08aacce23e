// The Program Manager commands that build the product's groups and icons, composed from the
// setup script's Group<i> and Icon<j> sections.
#pragma once

#include <functional>
#include <string>

#include "platform/types.h"
#include "setup/shell/script_values.h"

namespace setup {

struct ProgmanCommand {
    std::string text;   // one execute string, e.g. "[ShowGroup(Tools,1)]"
    win::DWORD timeout; // milliseconds
    // False for a command that may fail without anything going wrong: a ReplaceItem (there is
    // no such item on a first installation), and the closing ShowGroup of a group that got no
    // command of its own (no caption, no group file or no icons), which may not exist.
    bool mustSucceed = true;
};

constexpr win::DWORD kProgmanTimeout = 3000;
constexpr win::DWORD kShowGroupPerIconTimeout = 1000;

// Hands send() every command for groups 1 to numGroups, in the order they go to Program
// Manager, and last the closing ShowGroup of the group caption read last. For each icon index
// of a group, CreateGroup comes before the icon's own keys are read; an icon without caption or
// command line gets only that CreateGroup. Every group reads its icons from Icon1 on. Which
// commands must succeed is told in each command's mustSucceed.
void ComposeProgmanCommands(int numGroups, const ScriptValues& script,
                            const std::function<void(const ProgmanCommand&)>& send);

} // namespace setup
