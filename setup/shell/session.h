// The installer's one global record: what the running installation knows, from the defaults of
// the setup script to the progress of the copying.
#pragma once

#include <cstdint>

#include "platform/types.h"
#include "setup/shell/date_text.h"
#include "setup/shell/fixed_text.h"
#include "setup/shell/setup_script.h"

namespace setup {

// The LZH entry of the expansion library: source path, target path, mode ("D" expands), then
// the status (-1 success, a code above 0 on failure) and the sizes of input and output. On
// 32-bit Windows the library's exports use the Windows calling convention (WIN_CALLBACK).
using LzhEntryProc = void(WIN_CALLBACK*)(const char* source, const char* target, const char* mode,
                                         std::int32_t* status, std::int32_t* sourceSize,
                                         std::int32_t* targetSize);

// Capacities of the texts. Paths that the installer composes from two parts (a directory and
// a name) and the composed messages get room for the longest their parts can make, so that
// they are always held whole: a path cut short would name a different file.
constexpr std::size_t kEntryCapacity = 255;
// An entry as the installation hands it on: up to 255 characters taken from the dialog, and the
// backslash appended to it, which must not be cut (a directory without it would glue the names
// of the installed files to its last level).
constexpr std::size_t kDirectoryCapacity = kEntryCapacity + 1;
constexpr std::size_t kComposedPathCapacity = 511;
constexpr std::size_t kMessageCapacity = 1023;

// How the run of the installer ended, carried out as the program's exit code.
enum class RunEnding {
    Cancelled, // the user cancelled, or ended the dialog before an installation completed
    Completed, // the success message was shown
    Failed,    // stopped by an error: the destination could not be created, or the user gave up
               // at a prompt about a file that could not be copied
    AfterStepsFailed, // every file installed and the success message shown, but a step after
                      // the copy (the package list, a Program Manager group, an INI entry)
                      // could not be done
};

struct SetupSession {
    // The script that ReadScriptText and ReadScriptInt read: first the one beside the program,
    // later the copy installed into DestDir.
    FixedText<kComposedPathCapacity> ScriptPath;
    FixedText<kCaptionCapacity> Caption; // "SETUP" when the script has none
    FixedText<kDefaultPathCapacity> DefaultPath;
    win::LONG TotalSize = 0;
    win::LONG BytesInstalled = 0;
    win::HWND MainWindow = nullptr;
    bool DialogOpened = false;
    bool InstallRunning = false;
    bool CancelRequested = false;
    FixedText<kEntryCapacity> SourceEntry;
    FixedText<kDirectoryCapacity> DestEntry; // at most 255 taken over, then the backslash
    FixedText<kDirectoryCapacity> SourceDir; // ends in a backslash once the installation starts
    FixedText<kDirectoryCapacity> DestDir;   // ends in a backslash
    FixedText<kMessageCapacity> MessageText;
    win::SHORT GroupCount = 0;
    FixedText<kComposedPathCapacity> SourcePath;
    FixedText<kComposedPathCapacity> TargetPath;
    win::HINSTANCE LzhLibrary = 0;   // 0 while the expansion library is not loaded
    LzhEntryProc LzhEntry = nullptr; // null while not bound
    DateTimeFormats DateFormats;     // the intl settings of WIN.INI, read at program start
    RunEnding Ending = RunEnding::Cancelled;
};

// The record. It exists for the whole program; CreateSession gives it its starting state.
SetupSession& Session();
// All texts empty, all numbers 0, nothing loaded; the date and time formats are read from the
// intl section of WIN.INI (once, here, at program start).
void CreateSession();
// Gives back what the record holds at the end of the program: the expansion library, should it
// still be loaded, and the texts.
void ReleaseSession();

} // namespace setup
