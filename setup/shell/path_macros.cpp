/*
 * Supplies the Windows directories and puts them in place of macros in path values.
 * ResolveLeadingMacro joins one directory to the remainder of a value, while ExpandPathMacros
 * substitutes throughout the text and then tidies the backslashes. Both work purely on the
 * directories passed to them and ask the system for nothing.
 */
#include "setup/shell/path_macros.h"

#include <cstddef>

#include "platform/kernel.h"
#include "platform/shared/ascii_text.h"

namespace setup {
namespace {

// The directories are asked for with room for 254 characters.
constexpr win::UINT kDirectoryRoom = 255;

std::string DirectoryFrom(win::UINT (*service)(char*, win::UINT)) {
    char buffer[kDirectoryRoom] = {};
    win::UINT length = service(buffer, kDirectoryRoom);
    // When the buffer is too small the service returns the size it needs, so a length of 255 or
    // more means that no usable path was stored.
    if (length == 0 || length >= kDirectoryRoom) return {};
    return std::string(buffer, length);
}

void ReplaceAll(std::string& text, std::string_view macro, std::string_view directory) {
    std::size_t at = 0;
    while ((at = text.find(macro, at)) != std::string::npos) {
        text.replace(at, macro.size(), directory);
        // The search resumes behind the inserted directory, so a directory that itself contains
        // the macro cannot cause an endless loop.
        at += directory.size();
    }
}

} // namespace

std::string WindowsDirectory() {
    return DirectoryFrom(win::GetWindowsDirectory);
}
std::string SystemDirectory() {
    return DirectoryFrom(win::GetSystemDirectory);
}

std::string WithBackslash(std::string_view directory) {
    std::string result(directory);
    if (!result.empty() && result.back() != '\\') result += '\\';
    return result;
}

std::string ResolveLeadingMacro(std::string_view value, std::string_view destDir,
                                std::string_view windowsDir, std::string_view systemDir) {
    struct Macro {
        std::string_view name;
        std::string_view directory;
    };
    const Macro macros[] = {{"%PROG%", destDir}, {"%WIN%", windowsDir}, {"%SYS%", systemDir}};
    for (const Macro& macro : macros) {
        if (!shared::StartsWithAsciiText(value, macro.name)) continue;
        std::string_view rest = value.substr(macro.name.size());
        if (!rest.empty() && rest.front() == '\\') rest.remove_prefix(1);
        // With C:\WINDOWS as directory, %WIN%\A.DLL and %WIN%A.DLL both give C:\WINDOWS\A.DLL. An
        // empty directory leaves just the rest, without a leading backslash.
        return WithBackslash(macro.directory) + std::string(rest);
    }
    return std::string(value);
}

std::string ExpandPathMacros(std::string_view value, std::string_view destDir,
                             std::string_view windowsDir, std::string_view systemDir) {
    std::string text(value);
    ReplaceAll(text, "%PROG%", destDir);
    ReplaceAll(text, "%WIN%", windowsDir);
    ReplaceAll(text, "%SYS%", systemDir);
    std::string result;
    result.reserve(text.size());
    for (char c : text)
        if (c != '\\' || result.empty() || result.back() != '\\') result += c;
    return result;
}

} // namespace setup
