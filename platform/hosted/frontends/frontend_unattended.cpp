// The unattended front end: the scripted one with a script made from the launcher's options.
//
// Nobody watches the run, so each decision that ends it says on standard error what it was
// about: the file being installed (the program's dialog shows it in a field, read back here
// through the window system), the diskette concerned, and the file on it that could not be read
// with the cause, as the DOS file system last saw an open or a read on drive A fail.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "platform/hosted/dosfs/access_failures.h"
#include "platform/hosted/dosfs/drives.h"
#include "platform/hosted/frontends/frontend.h"
#include "platform/hosted/frontends/transcript.h"
#include "platform/hosted/frontends/unattended.h"
#include "platform/hosted/kernel/charset.h"
#include "platform/hosted/kernel/install_log.h"
#include "platform/hosted/machine/diskettes.h"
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

// What the program is installing, as its dialog (the box's owner) shows it in field:
// ", while installing C:\KIVO\README.TXT"; empty when the program has no such field.
std::string Installing(const MessageBoxEvent& box, int field) {
    if (field == 0 || box.owner == nullptr || win::GetDlgItem(box.owner, field) == nullptr)
        return {};
    char text[512] = {};
    const int length = win::GetDlgItemText(box.owner, field, text, sizeof text);
    if (length <= 0) return ", before any file was being installed";
    return ", while installing " +
           ToUtf8(std::string_view(text, static_cast<std::size_t>(length)), Charset::Ansi);
}

// The number of the diskette whose folder is the drive folder given (canonical, as the drive
// table keeps it); 0 when none of the list is.
int DisketteHolding(const std::string& driveFolder) {
    for (int n = 1; n <= DisketteCount(); ++n) {
        std::error_code failed;
        const std::filesystem::path folder =
            std::filesystem::weakly_canonical(DisketteFolder(n), failed);
        if (!failed && folder == driveFolder) return n;
    }
    return 0;
}

// The diskette in drive A: "diskette 2 (DIR)", or the drive's folder when it holds none of the
// list.
std::string DisketteInDrive() {
    const int current = CurrentDiskette();
    if (current > 0)
        return "diskette " + std::to_string(current) + " (" + DisketteFolder(current) + ")";
    return "the folder " + DriveFolder('A').value_or("(none)");
}

// The file on drive A that could not be read since the last file opened there, and why:
// "A:\KIVOHELP.HL_ cannot be read from diskette 1 (no such file)"; nothing when every open
// there has succeeded since.
std::optional<std::string> UnreadableFile() {
    const std::optional<FailedAccess> failure = LastFailedAccess('A');
    if (!failure) return std::nullopt;
    const int number = DisketteHolding(failure->driveFolder);
    const std::string where = number > 0 ? "diskette " + std::to_string(number)
                                         : "drive A (" + failure->driveFolder + ")";
    return failure->name + " cannot be read from " + where + " (" + failure->Cause() + ")";
}

// A prompt with OK and Cancel: the diskette it asks for goes in and OK goes on; anything else
// is an error the run cannot mend, and Cancel ends it. A diskette that is not there, or one
// asked for again while it is in the drive (it holds no readable copy of the file), leaves the
// prompt without an answer: the user did not cancel, the run cannot go on. Never a loop.
int AnswerPrompt(const MessageBoxEvent& box, int fileField) {
    const int wanted = DisketteAskedFor(box.text);
    const std::string installing = Installing(box, fileField);
    const std::optional<std::string> unreadable = UnreadableFile();
    // The diskette's part: the file it could not give, else the diskette that is in the drive.
    const std::string diskettePart =
        "; " + (unreadable ? *unreadable : DisketteInDrive() + " is in drive A");
    if (wanted == 0) {
        Report("stopped at the error \"" + box.text + "\"" + installing + diskettePart);
        return win::IDCANCEL;
    }
    if (wanted > DisketteCount()) {
        Report("diskette " + std::to_string(wanted) + " was asked for and there is none (" +
               std::to_string(DisketteCount()) + " given)" + installing + diskettePart);
        return kNoAnswer;
    }
    if (wanted == CurrentDiskette()) {
        const std::optional<FailedAccess> failure = LastFailedAccess('A');
        Report("diskette " + std::to_string(wanted) + " (" + DisketteFolder(wanted) +
               ") is in drive A and " +
               (failure ? failure->name + " still cannot be read from it (" + failure->Cause() + ")"
                        : std::string("the file still cannot be read from it")) +
               installing);
        return kNoAnswer;
    }
    std::string error;
    if (!InsertDiskette(wanted, &error)) {
        Report("diskette " + std::to_string(wanted) + " cannot be put in: " + error + installing +
               diskettePart);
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
    const int fileField = run.fileField;
    SetMessageBoxHandler([replace, fileField](const MessageBoxEvent& box) {
        const std::vector<int> buttons = MessageBoxButtons(box.type);
        int answer = 0;
        if (Has(buttons, win::IDYES) && Has(buttons, win::IDNO))
            answer = replace ? win::IDYES : win::IDNO;
        else if (Has(buttons, win::IDOK) && Has(buttons, win::IDCANCEL))
            answer = AnswerPrompt(box, fileField);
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
