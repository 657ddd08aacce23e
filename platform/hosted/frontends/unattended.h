// The unattended front end: a run that needs no answers file. The program's first dialog gets
// the destination and is started; replace questions are answered by a policy; each diskette
// asked for is put in; an error the program reports ends the run through the program's own
// Cancel, and a diskette that is not there too. Each such ending is told on standard error with
// the file being installed (the dialog's fileField), the diskette, and the file on drive A that
// could not be read and why, when the DOS file system saw one fail.
#pragma once

#include <string>

namespace hosted {

struct UnattendedRun {
    std::string destination;     // typed into destinationField
    bool replaceExisting = true; // the answer to every Yes/No question: Yes, or No
    int destinationField = 0;    // the dialog's field that takes the destination
    int startButton = 0;         // the dialog's button that starts the work
    int fileField = 0;           // the dialog's field that shows the file being installed; 0: none
};

// Makes the unattended front end current (a scripted one, whose script is the run above). A
// program that waits for input once the dialog is started, or a box it cannot answer, ends the
// run with exit code 3 as an answers file does.
void UseUnattendedFrontEnd(const UnattendedRun& run);

// The diskette number a prompt asks for ("... insert disk 2 ..."), 0 when it asks for none.
int DisketteAskedFor(const std::string& text);

} // namespace hosted
