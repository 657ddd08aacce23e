// The unattended front end: the scripted one with a script made from the launcher's options.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/hosted/frontends/frontend.h"
#include "platform/hosted/frontends/transcript.h"
#include "platform/hosted/frontends/unattended.h"
#include "platform/hosted/machine/diskettes.h"
#include "platform/hosted/machine/install_log.h"
#include "platform/hosted/user/message_box.h"
#include "platform/hosted/user/window_system.h"
#include "platform/user.h"

namespace hosted {

void SetEndProgramOnScriptFailure(bool end);

namespace {

// What a message box gives when it cannot be answered.
constexpr int kNoAnswer = 0;

bool Has(const std::vector<int>& buttons, int answer) {
    return std::find(buttons.begin(), buttons.end(), answer) != buttons.end();
}

void Report(const std::string& what) {
    RecordEvent("unattended: " + what);
    std::fprintf(stderr, "unattended: %s\n", what.c_str());
}

// A prompt with OK and Cancel: the diskette it asks for goes in and OK goes on; anything else
// is an error the run cannot mend, and Cancel ends it. A diskette that is not there, or one
// asked for again while it is in the drive (it holds no readable copy of the file), leaves the
// prompt without an answer: the user did not cancel, the run cannot go on. Never a loop.
int AnswerPrompt(const MessageBoxEvent& box) {
    const int wanted = DisketteAskedFor(box.text);
    if (wanted == 0) {
        Report("stopped at the error \"" + box.text + "\"");
        return win::IDCANCEL;
    }
    if (wanted > DisketteCount()) {
        Report("diskette " + std::to_string(wanted) + " was asked for and there is none (" +
               std::to_string(DisketteCount()) + " given)");
        return kNoAnswer;
    }
    if (wanted == CurrentDiskette()) {
        Report("diskette " + std::to_string(wanted) + " (" + DisketteFolder(wanted) +
               ") is in drive A and the file still cannot be read from it");
        return kNoAnswer;
    }
    std::string error;
    if (!InsertDiskette(wanted, &error)) {
        Report("diskette " + std::to_string(wanted) + " cannot be put in: " + error);
        return kNoAnswer;
    }
    return win::IDOK;
}

} // namespace

int DisketteAskedFor(const std::string& text) {
    std::string lower = text;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string marker = "insert disk ";
    std::size_t at = lower.find(marker);
    if (at == std::string::npos) return 0;
    at += marker.size();
    int number = 0;
    std::size_t digits = 0;
    while (at < lower.size() && std::isdigit(static_cast<unsigned char>(lower[at])) && digits < 5) {
        number = number * 10 + (lower[at] - '0');
        ++at;
        ++digits;
    }
    return number;
}

void UseUnattendedFrontEnd(const UnattendedRun& run) {
    UseScriptedFrontEnd();
    SetEndProgramOnScriptFailure(true);
    SetInstallProblemsOnStandardError(true);
    QueueFill(run.destinationField, run.destination);
    QueueClick(run.startButton);
    const bool replace = run.replaceExisting;
    SetMessageBoxHandler([replace](const MessageBoxEvent& box) {
        const std::vector<int> buttons = MessageBoxButtons(box.type);
        int answer = 0;
        if (Has(buttons, win::IDYES) && Has(buttons, win::IDNO))
            answer = replace ? win::IDYES : win::IDNO;
        else if (Has(buttons, win::IDOK) && Has(buttons, win::IDCANCEL))
            answer = AnswerPrompt(box);
        else if (buttons.size() == 1)
            answer = buttons.front();
        else
            answer = EscapeAnswer(box.type) != 0 ? EscapeAnswer(box.type) : buttons.front();
        // Nobody sees the screen: what the program said is told on standard error.
        std::fprintf(stderr, "%s: %s -> %s\n", box.caption.c_str(), box.text.c_str(),
                     answer == kNoAnswer ? "no answer" : AnswerName(answer).c_str());
        return answer;
    });
}

} // namespace hosted
