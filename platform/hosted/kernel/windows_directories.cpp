// GetWindowsDirectory and GetSystemDirectory: the directories of the machine description the
// virtual PC runs with (machine_description.h).
#include <cstring>
#include <span>
#include <string>

#include "platform/hosted/kernel/machine_description.h"
#include "platform/hosted/kernel/machine_state.h"
#include "platform/kernel.h"
#include "platform/shared/text_buffer.h"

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

} // namespace win
