// Choosing the front end, and what happens when it cannot go on.
#include "platform/hosted/frontends/frontend.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/hosted/frontends/transcript.h"
#include "platform/hosted/gdi/framebuffer.h"
#include "platform/hosted/kernel/machine_description.h"
#include "platform/hosted/user/window_system.h"

namespace hosted {
namespace {

// Keeps the one front end in use in a function-local static, together with the script errors and
// the exit settings. The first request for a front end picks a default from the machine
// description, the environment or the terminal, and installs it. Each installation closes the
// previous front end, applies the transcript setting and makes sure the exit handler is
// registered. Failures collect in the same state and can end the program.
struct FrontEndState {
    std::unique_ptr<FrontEnd> current;
    std::vector<std::string> errors;
    bool endProgramOnFailure = false;
    bool exitHooked = false;
    bool transcriptReported = false; // a transcript file that cannot be opened, told once
};

FrontEndState& State() {
    static FrontEndState state;
    return state;
}

// At the end of the program the fields typed into since the last event reach the transcript,
// and the front end gives the terminal back.
void AtExit() {
    FlushFieldEdits();
    if (State().current) State().current->Close();
}

// State() is first used before std::atexit registers the handler, so the state is destroyed only
// after AtExit has run. The flag keeps later installations from registering it again.
void HookExit() {
    if (State().exitHooked) return;
    State().exitHooked = true;
    // The transcript is made first, so that it is still there when AtExit runs.
    FlushFieldEdits();
    std::atexit(AtExit);
}

// Null means that UseAnswersFile reported success and there is nothing for the caller to install.
// An unusable answers file ends the program with code 2 instead of falling back.
std::unique_ptr<FrontEnd> DefaultFrontEnd() {
    std::string name = CurrentMachine().frontEnd;
    std::string error;
    if (name.empty()) {
        if (const char* answers = std::getenv("HOSTED_ANSWERS"); answers != nullptr && *answers) {
            if (UseAnswersFile(answers, &error)) return nullptr; // installed itself
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(2);
        }
        // Both standard input and output must be terminals; with either one redirected, the
        // scripted front end is chosen.
        name = ::isatty(0) && ::isatty(1) ? "console" : "scripted";
    }
    if (name.rfind("answers:", 0) == 0) {
        // The prefix is 8 characters long, so "answers:run.txt" passes "run.txt".
        if (UseAnswersFile(name.substr(8), &error)) return nullptr;
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(2);
    }
    if (name == "console") {
        std::unique_ptr<FrontEnd> console = MakeConsoleFrontEnd();
        if (console) return console;
        std::fprintf(stderr, "the console front end cannot start; the scripted one is used\n");
    } else if (name != "scripted") {
        std::fprintf(stderr, "front end \"%s\" is unknown; the scripted one is used\n",
                     name.c_str());
    }
    return MakeScriptedFrontEnd();
}

} // namespace

FrontEnd& CurrentFrontEnd() {
    if (!State().current) {
        std::unique_ptr<FrontEnd> chosen = DefaultFrontEnd();
        if (chosen) InstallFrontEnd(std::move(chosen));
    }
    // Catches the case where a null choice left nothing installed, so that the dereference below
    // is valid.
    if (!State().current) InstallFrontEnd(MakeScriptedFrontEnd());
    // The reference holds only until the next InstallFrontEnd, which destroys this object.
    return *State().current;
}

void InstallFrontEnd(std::unique_ptr<FrontEnd> frontEnd) {
    if (State().current) State().current->Close();
    State().current = std::move(frontEnd);
    if (const char* path = std::getenv("HOSTED_TRANSCRIPT"); path != nullptr && *path != '\0')
        if (!SetTranscriptFile(path) && !State().transcriptReported) {
            State().transcriptReported = true;
            std::fprintf(stderr, "%s: the transcript file cannot be written\n", path);
        }
    HookExit();
}

void SaveScreenshotWhenAsked() {
    const char* shot = std::getenv("HOSTED_SCREENSHOT");
    if (shot == nullptr || *shot == '\0') return;
    std::string error;
    if (!SaveFramebufferPng(shot, &error)) std::fprintf(stderr, "%s\n", error.c_str());
}

void SetEndProgramOnScriptFailure(bool end) {
    State().endProgramOnFailure = end;
}
void ClearScriptErrors() {
    State().errors.clear();
}
const std::vector<std::string>& ScriptErrors() {
    return State().errors;
}

// Returns to the caller unless ending on failure is set, so callers still need a result to give,
// as the console's message box gives 0.
void FrontEndFailed(const std::string& what) {
    State().errors.push_back(what);
    RecordEvent("script error: " + what);
    std::fprintf(stderr, "front end: %s\n", what.c_str());
    if (State().endProgramOnFailure) {
        std::fflush(nullptr);
        // std::exit runs AtExit, which closes the front end.
        std::exit(kScriptFailedExitCode);
    }
}

} // namespace hosted
