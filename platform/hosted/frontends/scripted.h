// The scripted front end of the virtual PC: lets a test (or an answers file) play the user.
//
// Every message box is recorded; its answer comes from a handler the test installs, or else
// from a queue of answers. A box with neither is a scripting error, reported clearly; it never
// waits for an answer that cannot come.
//
// The user's other actions (typing, keys, clicks) form a second queue. Each action is played
// when the program waits for input: GetMessage finds the queue empty, or a modal loop (a
// dialog, a message box) waits. An action marked whileBusy is played instead when the program
// looks for messages in passing (PeekMessage finds the queue empty), as while a long operation
// pumps messages. A program that waits for input when no action is left is told to quit
// (WM_QUIT with code 3) and the fault is recorded, so a run never hangs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace hosted {

struct MessageBoxEvent {
    win::HWND owner;
    std::string text;
    std::string caption;
    win::UINT type; // MB_* buttons and icon
};

// A request for the help viewer (WinHelp).
struct HelpEvent {
    std::string file; // as the program named it
    win::UINT command;
    win::DWORD data; // the context number for HELP_CONTEXT
    bool fileExists;
};

// Makes the scripted front end the current one and clears its record and answers.
void UseScriptedFrontEnd();
// Answers the next message boxes in order (IDOK, IDCANCEL, IDYES, IDNO). With diskette above
// 0, that diskette is put into drive A first (see diskettes.h), as a user who is asked for it.
void QueueMessageBoxAnswer(int answer, int diskette = 0);
// Decides the answer of every message box while installed (takes precedence over the queue);
// it may act on the machine first, for example put the next diskette in.
void SetMessageBoxHandler(std::function<int(const MessageBoxEvent&)> handler);
// Every message box shown since UseScriptedFrontEnd, in order.
const std::vector<MessageBoxEvent>& MessageBoxesShown();

// Keys the user can press.
enum class Key {
    Tab,
    ShiftTab,
    Enter,
    Escape,
    Space,
    Backspace,
    Delete,
    Left,
    Right,
    Home,
    End,
    Up,
    Down
};

struct UserAction {
    enum class Kind {
        Focus,          // click into control `control` of the active dialog
        Type,           // type `text` into the control that has the focus
        Fill,           // tab into control `control` (its text selected) and type `text`
        Press,          // press `key`
        Click,          // click button `control` of the active dialog
        InsertDiskette, // put diskette `diskette` into drive A
    };
    Kind kind = Kind::Press;
    int control = 0;
    std::string text;
    Key key = Key::Enter;
    int diskette = 0;
    bool whileBusy = false;
};

// Called each time the program looks for messages in passing and finds none waiting (as
// PumpMessages does at its end), before an action marked whileBusy is played, so that a test
// can count the program's pumps and act at a chosen one (queue a Cancel click, say). An empty
// function removes it; UseScriptedFrontEnd removes it too.
void SetIdleHandler(std::function<void()> handler);

void QueueUserAction(const UserAction& action);
void QueueType(const std::string& text);
void QueueFill(int control, const std::string& text);
void QueueKey(Key key);
void QueueClick(int control, bool whileBusy = false);
// Actions not yet played.
int PendingUserActions();

// Reads answers and actions in the answers-file format (docs/hosted-platform.md) into the
// scripted front end's queues. False, with the line and the cause in *error (which may be null),
// when the text cannot be read.
bool QueueAnswers(const std::string& text, std::string* error);
// Makes the scripted front end current for an unattended run from an answers file: when the
// script cannot go on (a message box or an input wait with nothing left to play), the fault is
// written to standard error and the transcript, and the program ends with exit code 3. False,
// with the file and the cause in *error (which may be null), when the file cannot be read.
bool UseAnswersFile(const std::string& path, std::string* error);

// The transcript: what the user saw and did, one line per event (message boxes with caption,
// text, buttons and answer; dialogs opened and closed; field texts as they change; buttons
// enabled and disabled; help requests; diskette swaps). Both front ends keep it.
const std::vector<std::string>& Transcript();
// Also writes each line to a file from now on (appending). False when it cannot be opened.
bool SetTranscriptFile(const std::string& path);
// Faults of the script since UseScriptedFrontEnd: message boxes without answer, input waits
// with no action left.
const std::vector<std::string>& ScriptErrors();
// Every help request since UseScriptedFrontEnd.
const std::vector<HelpEvent>& HelpRequests();

} // namespace hosted
