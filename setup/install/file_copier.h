// The file copier: puts one file of the setup script into place, by a plain copy or by
// expansion through the LZH entry of the expansion library, asking before it replaces a file
// and asking for the diskette or for disk space until the copy succeeds or the user cancels.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/types.h"
#include "setup/shell/date_text.h"

namespace setup {

// The setup dialog's display fields that the copier writes.
constexpr int kCurrentFileField = 1002;
constexpr int kPercentField = 1005;

// The expansion library in the Windows system directory, its entry and the mode that expands.
inline constexpr const char* kLzhLibraryName = "MOPAK2.DLL";
inline constexpr const char* kLzhEntryName = "LZH";
inline constexpr const char* kLzhExpandMode = "D";

// Results of one copy attempt: 0 or below is success (a plain copy gives 0, the LZH entry -1).
constexpr win::LONG kCopyOk = 0;
constexpr win::LONG kCopySourceFailed = 1; // the source cannot be opened or read
constexpr win::LONG kCopyTargetFailed = 2; // the target cannot be created or written in full
// The LZH entry's codes for a source that cannot be opened, and for an empty one; both ask for
// the diskette.
constexpr win::LONG kLzhSourceNotOpened = 3;
constexpr win::LONG kLzhSourceEmpty = 8;
// The copy could not be carried out at all: the expansion library cannot be loaded or has no
// LZH entry, or no copy buffer could be had. Leads to the general error prompt.
constexpr win::LONG kCopyNotPossible = 9;

// The size of the plain copy's buffer, taken from the heap for each copy.
constexpr win::LONG kCopyBufferSize = 8192;

// Installs one file: sourceName (at most 14 characters) from SourceDir, to the target that
// targetValue names (a path that may begin with a path macro), from diskette disk. dialog owns
// the message boxes and holds the two display fields. Returns CancelRequested as it is at the
// end: true when the user cancelled and the installation must stop.
bool InstallFile(std::string_view sourceName, std::string_view targetValue, win::SHORT disk,
                 win::HWND dialog);

// Copies the file source to target: 0 success, 1 the source cannot be opened or a read fails,
// 2 the target cannot be created or a write falls short (a full disk), 9 no copy buffer.
win::SHORT CopyPlainFile(std::string_view source, std::string_view target);

// The size of the file under path (any attribute) in its full form, or -1 when there is none.
win::LONG FileSizeOf(std::string_view path);

// The full form of a DOS path: made absolute against the current drive and its current
// directory, "." and ".." resolved, letters a to z in capitals. Names are kept whole (not cut
// to 8 and 3 characters, and the path not cut to 79), so that the path never names a different
// file than the one meant; a name DOS cannot take fails in the service that receives it.
std::string DosFullPath(std::string_view path);

// The texts of the copier's message boxes.
std::string ReplacePromptText(std::string_view targetPath, std::string_view targetStamp,
                              win::DWORD targetSize, std::string_view sourceStamp);
// True for the result codes whose prompt asks for the diskette (1, 3 and 8).
bool AsksForDiskette(win::LONG code);
// The prompt for a failed attempt with result code above 0.
std::string RetryPromptText(win::LONG code, win::SHORT disk);

// The percentage done: installed / total times 100, truncated toward zero, at most 100.
// Nothing when the total is 0 or below: no meaningful percentage exists, and the field is left
// as it is.
std::optional<win::UINT> PercentComplete(win::LONG installed, win::LONG total);

// True when the path contains one of the names that are replaced without asking (a
// case-sensitive test: "KIVO.CFG" protects, "kivo.cfg" does not).
bool IsProtectedTarget(std::string_view targetPath);

} // namespace setup
