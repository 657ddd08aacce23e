// The machine description the virtual PC runs with, and the KERNEL services that report from
// it: GetWindowsDirectory, GetSystemDirectory and GetModuleFileName for the running program.
//
// Callers rely on: directory texts without a trailing backslash unless they are a root; the
// length of the text, or the size needed when the buffer is too small; the program's own DOS
// file name, cut to the buffer.
#include <cstring>
#include <mutex>
#include <span>

#include "platform/hosted/kernel/machine_description.h"
#include "platform/hosted/kernel/machine_state.h"
#include "platform/hosted/kernel/modules.h"
#include "platform/kernel.h"
#include "platform/shared/text_buffer.h"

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

namespace {

// Copies a directory text as GetWindowsDirectory does: the length copied, or the size needed
// (with the terminating zero) when it does not fit, in which case nothing is copied.
win::UINT CopyDirectory(const std::string& directory, std::span<char> buffer) {
    std::string text = hosted::DirectoryText(directory);
    if (text.size() + 1 > buffer.size()) return static_cast<win::UINT>(text.size() + 1);
    std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
    return static_cast<win::UINT>(text.size());
}

} // namespace

namespace win {

UINT GetWindowsDirectory(char* buffer, UINT size) {
    return CopyDirectory(hosted::CurrentMachine().windowsDirectory,
                         shared::TextBuffer(buffer, size));
}

UINT GetSystemDirectory(char* buffer, UINT size) {
    return CopyDirectory(hosted::CurrentMachine().systemDirectory,
                         shared::TextBuffer(buffer, size));
}

int GetModuleFileName(HINSTANCE module, char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return 0;
    std::string name;
    if (module == 0)
        name = hosted::CurrentMachine().programFileName;
    else if (!hosted::LoadedModulePath(module, name))
        name.clear();
    return static_cast<int>(shared::CopyCut(name, shared::TextBuffer(buffer, size)));
}

} // namespace win
