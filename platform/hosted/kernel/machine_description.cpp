// The machine description the virtual PC runs with, which the KERNEL services report from
// (windows_directories.cpp, and GetModuleFileName in modules.cpp).
#include <mutex>
#include <string>

#include "platform/hosted/kernel/machine_description.h"
#include "platform/hosted/kernel/machine_state.h"

namespace hosted {
namespace {

struct MachineState {
    std::mutex lock;
    MachineDescription description;
};

MachineState& State() {
    static MachineState state;
    return state;
}

} // namespace

const MachineDescription& CurrentMachine() {
    return State().description;
}

void SetCurrentMachine(const MachineDescription& machine) {
    std::lock_guard guard(State().lock);
    State().description = machine;
}

std::string DirectoryText(const std::string& path) {
    std::string text = path;
    // "C:\" stays a root; "C:\WINDOWS\" loses its last backslash.
    while (text.size() > 3 && text.back() == '\\')
        text.pop_back();
    return text;
}

} // namespace hosted
