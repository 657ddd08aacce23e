// The plain copy of a file and the size of a file by name.
#include <limits>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/file.h"
#include "platform/heap.h"
#include "setup/install/dos_names.h"
#include "setup/install/file_copier.h"

namespace setup {
namespace {

char Capital(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// Moves the bytes from one open file to the other through the buffer.
win::SHORT CopyContents(win::HFILE source, win::HFILE target, void* buffer) {
    for (;;) {
        win::LONG count = win::_hread(source, buffer, kCopyBufferSize);
        if (count < 0) return static_cast<win::SHORT>(kCopySourceFailed);
        if (count > 0 && win::_hwrite(target, buffer, count) != count)
            return static_cast<win::SHORT>(kCopyTargetFailed);
        if (count < kCopyBufferSize) return static_cast<win::SHORT>(kCopyOk);
    }
}

} // namespace

std::string DosFullPath(std::string_view path) {
    const std::string_view original = path;
    char drive = 0;
    if (path.size() >= 2 && path[1] == ':' && Capital(path[0]) >= 'A' && Capital(path[0]) <= 'Z') {
        drive = Capital(path[0]);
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
                c = Capital(c);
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
        c = Capital(c);
    return full;
}

win::SHORT CopyPlainFile(std::string_view source, std::string_view target) {
    const std::string sourceName = DosName(source);
    const std::string targetName = DosName(DosFullPath(target));

    win::HGLOBAL block = win::GlobalAlloc(win::GMEM_MOVEABLE, kCopyBufferSize);
    void* buffer = block != 0 ? win::GlobalLock(block) : nullptr;
    if (buffer == nullptr) {
        if (block != 0) win::GlobalFree(block);
        return static_cast<win::SHORT>(kCopyNotPossible);
    }

    win::SHORT result = static_cast<win::SHORT>(kCopyOk);
    win::HFILE input = win::HFILE_ERROR;
    win::HFILE output = win::HFILE_ERROR;
    if (win::DosOpen(sourceName.c_str(), kReadDenyWrite, &input) != win::DOS_OK) {
        result = static_cast<win::SHORT>(kCopySourceFailed);
    } else if (win::DosCreate(targetName.c_str(), win::DOS_ATTR_NORMAL, &output) != win::DOS_OK) {
        result = static_cast<win::SHORT>(kCopyTargetFailed);
        win::_lclose(input);
    } else {
        result = CopyContents(input, output, buffer);
        // Closing writes out what the system still holds; a failure there is a failed write.
        if (win::_lclose(output) == win::HFILE_ERROR && result == kCopyOk)
            result = static_cast<win::SHORT>(kCopyTargetFailed);
        win::_lclose(input);
    }

    win::GlobalUnlock(block);
    win::GlobalFree(block);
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
