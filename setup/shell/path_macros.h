// The path macros of the setup script: %PROG% (the destination directory), %WIN% (the Windows
// directory) and %SYS% (the Windows system directory), and the two rules that expand them.
#pragma once

#include <string>
#include <string_view>

namespace setup {

// The Windows and the system directory as the system reports them (no trailing backslash
// unless a root); empty when the system gives none.
std::string WindowsDirectory();
std::string SystemDirectory();
// The directory with a backslash appended when it does not end in one; empty stays empty.
std::string WithBackslash(std::string_view directory);

// The leading-macro rule of the target paths of files. Only the start of the value counts, and
// only one macro: %PROG%, else %WIN%, else %SYS%, in letters of either case. The result is the
// macro's directory with a backslash, followed by the rest of the value, of which one leading
// backslash is dropped. A value that does not begin with a macro is returned unchanged.
std::string ResolveLeadingMacro(std::string_view value, std::string_view destDir,
                                std::string_view windowsDir, std::string_view systemDir);

// The anywhere rule: every %PROG% becomes destDir, then every %WIN% the Windows directory and
// every %SYS% the system directory as they are (no backslash appended); only capital letters
// are recognised. Then every run of backslashes becomes one. The result is held whole, however
// long it grows: a path cut short would name a different file.
std::string ExpandPathMacros(std::string_view value, std::string_view destDir,
                             std::string_view windowsDir, std::string_view systemDir);

} // namespace setup
