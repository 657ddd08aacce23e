// What a drive last refused: the open or the read of a file there that failed, kept until a
// file is opened there again. A front end that runs without anyone watching (the unattended
// one) tells from it which file a diskette could not give, and why. Hosted only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace hosted {

struct FailedAccess {
    // The file as the program named it, made a full DOS name with its drive ("A:\SETUP.INI",
    // "A:DISK2\X.DAT"), in UTF-8.
    std::string name;
    bool read = false;         // a read of the open file failed; else the open did
    win::WORD error = 0;       // the DOS error of the open; 0 for a read
    std::string driveFolder;   // the host folder of the drive then (the diskette that was in)
    std::string Cause() const; // "no such file", "no such directory", "read error", ...
};

// The last failed open or read of a file on drive (either case), unless a file has been opened
// there since; nothing when there is none.
std::optional<FailedAccess> LastFailedAccess(char drive);

// For the file services. ShownName is what a failure names: the name as the service received
// it (OEM) in UTF-8, made full with the drive; a service that has no name but a resolved one
// gives its levels. NoteOpen is told the outcome of every open on drive (error 0: it succeeded,
// which forgets the drive's failure), NoteFailedRead a read of an open file that failed.
std::string ShownName(char drive, std::string_view oemName, const std::vector<std::string>& levels);
void NoteOpen(char drive, const std::string& shownName, win::WORD error);
void NoteFailedRead(char drive, const std::string& shownName);

} // namespace hosted
