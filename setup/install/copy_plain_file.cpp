// The plain copy of a file and the size of a file by name.
#include <cstddef>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/file.h"
#include "platform/file_handle.h"
#include "platform/heap_block.h"
#include "platform/shared/ascii_text.h"
#include "setup/install/file_copier.h"
#include "setup/shell/dos_names.h"

namespace setup {
namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// Moves the bytes from one open file to the other through the buffer, a buffer's size at a
// time; a short read is the end of the source.
win::SHORT CopyContents(win::HFILE source, win::HFILE target, std::span<std::byte> buffer) {
    const auto room = static_cast<win::LONG>(buffer.size());
    for (;;) {
        win::LONG count = win::_hread(source, buffer.data(), room);
        if (count < 0) return static_cast<win::SHORT>(kCopySourceFailed);
        if (count > 0 && win::_hwrite(target, buffer.data(), count) != count)
            return static_cast<win::SHORT>(kCopyTargetFailed);
        if (count < room) return static_cast<win::SHORT>(kCopyOk);
    }
}

} // namespace

std::string DosFullPath(std::string_view path) {
    const std::string_view original = path;
    char drive = 0;
    if (path.size() >= 2 && path[1] == ':' && shared::AsciiUpper(path[0]) >= 'A' &&
        shared::AsciiUpper(path[0]) <= 'Z') {
        drive = shared::AsciiUpper(path[0]);
        path.remove_prefix(2);
    } else {
        drive = static_cast<char>('A' + win::DosGetCurrentDrive());
    }

    std::vector<std::string> parts;
    auto addParts = [&parts](std::string_view text) {
        std::size_t i = 0;
        while (i < text.size()) {
            std::size_t end = i;
            while (end < text.size() && !IsSeparator(text[end]))
                ++end;
            std::string_view part = text.substr(i, end - i);
            if (part == "..") {
                if (!parts.empty()) parts.pop_back();
            } else if (!part.empty() && part != ".") {
                parts.emplace_back(part);
            }
            i = end + 1;
        }
    };
    if (path.empty() || !IsSeparator(path.front())) {
        // A current directory that cannot be had leaves the path as it is, for DOS to resolve:
        // taking the root in its place would name another file.
        char current[1024] = {};
        win::BYTE number = static_cast<win::BYTE>(drive - 'A' + 1);
        if (win::DosGetCurrentDirectory(number, current, sizeof current) != win::DOS_OK) {
            std::string kept(original);
            for (char& c : kept)
                c = shared::AsciiUpper(c);
            return kept;
        }
        addParts(current);
    }
    addParts(path);

    std::string full{drive, ':', '\\'};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) full += '\\';
        full += parts[i];
    }
    for (char& c : full)
        c = shared::AsciiUpper(c);
    return full;
}

win::SHORT CopyPlainFile(std::string_view source, std::string_view target) {
    const std::string sourceName = DosName(source);
    const std::string targetName = DosName(DosFullPath(target));

    win::HeapBlock buffer(win::GMEM_MOVEABLE, kCopyBufferSize);
    if (!buffer.Held()) return static_cast<win::SHORT>(kCopyNotPossible);

    win::FileHandle input;
    if (win::DosOpen(sourceName.c_str(), kReadDenyWrite, input.Receive()) != win::DOS_OK)
        return static_cast<win::SHORT>(kCopySourceFailed);
    win::FileHandle output;
    if (win::DosCreate(targetName.c_str(), win::DOS_ATTR_NORMAL, output.Receive()) != win::DOS_OK)
        return static_cast<win::SHORT>(kCopyTargetFailed);
    win::SHORT result = CopyContents(input.Handle(), output.Handle(), buffer.As<std::byte>());
    // Closing writes out what the system still holds; a failure there is a failed write.
    if (output.Close() == win::HFILE_ERROR && result == kCopyOk)
        result = static_cast<win::SHORT>(kCopyTargetFailed);
    return result;
}

win::LONG FileSizeOf(std::string_view path) {
    const std::string name = DosName(DosFullPath(path));
    win::DosFindData found{};
    if (win::DosFindFirst(name.c_str(), kAnyFile, &found) != win::DOS_OK) return -1;
    constexpr win::DWORD kLargest = std::numeric_limits<win::LONG>::max();
    return static_cast<win::LONG>(found.size > kLargest ? kLargest : found.size);
}

} // namespace setup
