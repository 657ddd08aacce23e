// The front end of the virtual PC: what shows the screen to the user and brings the user's input
// back. Internal to the hosted platform; programs and tests choose one through scripted.h or
// the machine description.
#pragma once

#include <memory>
#include <string>

#include "platform/hosted/frontends/scripted.h"
#include "platform/types.h"

namespace hosted {

// The exit code of a program whose script could not go on (a message box or an input wait
// with no scripted answer) in an unattended run.
inline constexpr int kScriptFailedExitCode = 3;

class FrontEnd {
  public:
    virtual ~FrontEnd() = default;
    // The program looks for input. With wait true it waits for the user; the front end then
    // posts the user's next action as messages and returns true, or returns false when no
    // input can ever come. With wait false it posts only what is already there. True when
    // it acted.
    virtual bool CollectInput(bool wait) = 0;
    // A message box waits for its answer (IDOK, IDCANCEL, IDYES, IDNO); 0 when none can come.
    virtual int AskMessageBox(const MessageBoxEvent& box) = 0;
    // The help viewer was asked for.
    virtual void ShowHelp(const HelpEvent& help) = 0;
    // Something was drawn; a front end that shows the screen may bring its picture up to date.
    virtual void ScreenChanged() {}
    // The front end gives the terminal or whatever it holds back (also called at exit).
    virtual void Close() {}
};

// The front end in use; the first call picks the default one (the console on a terminal,
// unless the machine description names another; the scripted one otherwise).
FrontEnd& CurrentFrontEnd();
void InstallFrontEnd(std::unique_ptr<FrontEnd> frontEnd);
std::unique_ptr<FrontEnd> MakeScriptedFrontEnd();
std::unique_ptr<FrontEnd> MakeConsoleFrontEnd();

// Reports a front end that cannot go on: to the transcript, to the list of script errors and to
// standard error.
void FrontEndFailed(const std::string& what);

// With HOSTED_SCREENSHOT naming a PNG file, saves the screen there: called whenever the
// program waits for the user (an input wait, a message box), so the file shows the last screen
// the user saw.
void SaveScreenshotWhenAsked();

// The message queue's own helpers.
// Takes (or with remove false, looks at) the next message: posted ones first, then the quit
// message, then paint messages; when none is there and withInput is set, the front end may
// supply the user's input, and with wait set the call does not return without a message.
bool TakeMessage(win::MSG* message, win::HWND filter, win::UINT first, win::UINT last, bool remove,
                 bool wait, bool withInput = true);

} // namespace hosted
