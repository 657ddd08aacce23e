// The scripted front end: the user's actions and answers come from queues that a test or an
// answers file fills.
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>

#include "platform/hosted/frontends/frontend.h"
#include "platform/hosted/frontends/transcript.h"
#include "platform/hosted/frontends/user_input.h"
#include "platform/hosted/kernel/install_log.h"
#include "platform/hosted/machine/diskettes.h"
#include "platform/hosted/user/message_box.h"
#include "platform/hosted/user/window_system.h"
#include "platform/shared/ascii_text.h"

namespace hosted {

void ClearMessageBoxesShown();
void ClearHelpRequests();
void ClearScriptErrors();
// frontend_unattended.cpp repeats this declaration, so a change of its parameters has to be made
// in both places.
void SetEndProgramOnScriptFailure(bool end);

namespace {

// One reply to a message box: the id of the button to press and the number of the diskette to put
// in first, counted from 1. Zero leaves the drive as it is.
struct Answer {
    int answer = 0;
    int diskette = 0;
};

// Answers and actions are separate queues, so their order relative to each other is not kept: a
// message box takes the oldest answer, wherever its line stood among the actions.
struct Script {
    std::deque<Answer> answers;
    std::deque<UserAction> actions;
    std::function<int(const MessageBoxEvent&)> handler;
    std::function<void()> idle;
};

// The script lives outside the front end object, so the Queue functions can fill it without
// holding the front end. There is no lock around it.
Script& TheScript() {
    static Script script;
    return script;
}

class ScriptedFrontEnd : public FrontEnd {
  public:
    // Plays at most one action per call and never blocks: with nothing queued it returns false
    // even when wait is true.
    bool CollectInput(bool wait) override {
        FlushFieldEdits();
        Script& script = TheScript();
        // The idle handler runs before the queue is looked at, so a whileBusy action it adds to an
        // empty queue is played in this same call.
        if (!wait && script.idle) script.idle();
        if (script.actions.empty()) return false;
        // Only the front action is considered, which keeps the order. With "click 1" and then
        // "busy click 2" queued, a call with wait false plays neither until a waiting call has
        // taken the first.
        if (!wait && !script.actions.front().whileBusy) return false;
        // The copy is needed because pop_front destroys the element. The action leaves the queue
        // before it is played, so a nested call made while it plays would see the next one.
        UserAction action = script.actions.front();
        script.actions.pop_front();
        RecordEvent("user: " + DescribeAction(action));
        std::string error;
        if (!PlayUserAction(action, &error))
            FrontEndFailed("the action " + DescribeAction(action) + " cannot be played: " + error);
        // A failed action counts as input too: it has been consumed and is not tried again.
        return true;
    }

    int AskMessageBox(const MessageBoxEvent& box) override {
        Script& script = TheScript();
        // A handler takes precedence over the queue, whose answers then stay untouched. It has to
        // change diskettes itself, as the unattended one does through AnswerPrompt.
        if (script.handler) return script.handler(box);
        if (script.answers.empty()) {
            FrontEndFailed("no scripted answer for the " + DescribeMessageBox(box));
            return 0;
        }
        Answer answer = script.answers.front();
        script.answers.pop_front();
        // The diskette goes in before the answer is returned, so it is already in the drive when
        // the program acts on the button.
        if (answer.diskette > 0) {
            std::string error;
            if (!InsertDiskette(answer.diskette, &error))
                FrontEndFailed("diskette " + std::to_string(answer.diskette) +
                               " cannot be inserted: " + error);
        }
        return answer.answer;
    }

    void ShowHelp(const HelpEvent&) override {}
};

// Answers-file lines may end in CR LF.
std::string Trim(const std::string& text) {
    return std::string(shared::Trim(text, " \t\r"));
}

// A text argument: the rest of the line, or a text in double quotes (a doubled quote stands for
// one quote; backslashes are plain characters).
bool TextArgument(const std::string& rest, std::string* text, std::string* error) {
    // Trimming drops the blanks around an unquoted text; quotes are the way to keep them.
    std::string trimmed = Trim(rest);
    if (trimmed.empty() || trimmed.front() != '"') {
        *text = trimmed;
        return true;
    }
    text->clear();
    for (std::size_t i = 1; i < trimmed.size(); ++i) {
        if (trimmed[i] != '"') {
            *text += trimmed[i];
            continue;
        }
        // A doubled quote is looked for before a closing one. For "a ""b""" the pairs each give
        // one quote, the last quote closes, and the result is a "b".
        if (i + 1 < trimmed.size() && trimmed[i + 1] == '"') {
            *text += '"';
            ++i;
            continue;
        }
        if (!Trim(trimmed.substr(i + 1)).empty()) {
            *error = "text after the closing quote";
            return false;
        }
        return true;
    }
    *error = "a text without its closing quote";
    return false;
}

// Accepts a decimal number only when it takes up the whole word, so "12x" and "0x10" fail. On
// failure *value is left as it was.
bool Number(const std::string& word, int* value) {
    if (word.empty()) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise refuse a good number.
    errno = 0;
    long n = std::strtol(word.c_str(), &end, 10);
    if (end == nullptr || *end != '\0' || errno == ERANGE) return false;
    // A control id is 16 bits wide; nothing here takes a larger number.
    if (n < -32768 || n > 65535) return false;
    *value = static_cast<int>(n);
    return true;
}

bool KeyNamed(const std::string& name, Key* key) {
    static const std::pair<const char*, Key> names[] = {{"tab", Key::Tab},
                                                        {"shift+tab", Key::ShiftTab},
                                                        {"enter", Key::Enter},
                                                        {"escape", Key::Escape},
                                                        {"esc", Key::Escape},
                                                        {"space", Key::Space},
                                                        {"backspace", Key::Backspace},
                                                        {"delete", Key::Delete},
                                                        {"left", Key::Left},
                                                        {"right", Key::Right},
                                                        {"home", Key::Home},
                                                        {"end", Key::End},
                                                        {"up", Key::Up},
                                                        {"down", Key::Down}};
    // The name is lowered before comparing, so the names in the table must stay in lower case.
    for (const auto& [text, value] : names)
        if (shared::AsciiLower(name) == text) {
            *key = value;
            return true;
        }
    return false;
}

// One line of an answers file into the queues; false with the cause.
bool ReadLine(const std::string& raw, std::string* error) {
    std::string line = Trim(raw);
    if (line.empty() || line.front() == '#') return true;
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    verb = shared::AsciiLower(verb);
    bool busy = false;
    if (verb == "busy") {
        busy = true;
        // With "busy" alone on the line this read fails and leaves verb unchanged, so the line
        // ends as an unknown action "busy".
        words >> verb;
        verb = shared::AsciiLower(verb);
    }
    std::string rest;
    std::getline(words, rest);
    UserAction action;
    action.whileBusy = busy;
    // "busy answer" skips this branch and is refused below as an unknown action, since answers
    // have no busy form.
    if (verb == "answer" && !busy) {
        std::istringstream args(rest);
        std::string button, word, number, extra;
        // Words that are absent stay empty. For "answer OK diskette 2" extra is empty; it is read
        // only so that anything after the number can be refused.
        args >> button >> word >> number >> extra;
        Answer answer;
        answer.answer = AnswerOf(button);
        if (answer.answer == 0) {
            *error = "answer needs a button (OK, Cancel, Yes, No, Retry), not \"" + button + "\"";
            return false;
        }
        if (!word.empty()) {
            if (shared::AsciiLower(word) != "diskette" || !Number(number, &answer.diskette) ||
                answer.diskette < 1 || !extra.empty()) {
                *error = "after the button only \"diskette N\" may follow";
                return false;
            }
        }
        TheScript().answers.push_back(answer);
        return true;
    }
    if (verb == "focus" || verb == "click") {
        action.kind = verb == "focus" ? UserAction::Kind::Focus : UserAction::Kind::Click;
        if (!Number(Trim(rest), &action.control)) {
            *error = verb + " needs a control id";
            return false;
        }
    } else if (verb == "type") {
        action.kind = UserAction::Kind::Type;
        // Checked here because TextArgument takes a blank rest as a valid empty text.
        if (Trim(rest).empty()) {
            *error = "type needs a text (\"\" for none)";
            return false;
        }
        if (!TextArgument(rest, &action.text, error)) return false;
    } else if (verb == "fill") {
        action.kind = UserAction::Kind::Fill;
        std::istringstream args(rest);
        std::string id;
        // Reading the id stops at the blank after it, so getline below gets the rest with its
        // quotes and inner blanks intact.
        args >> id;
        if (!Number(id, &action.control)) {
            *error = "fill needs a control id and a text";
            return false;
        }
        std::string text;
        std::getline(args, text);
        if (Trim(text).empty()) {
            *error = "fill needs a control id and a text (\"\" to empty the field)";
            return false;
        }
        if (!TextArgument(text, &action.text, error)) return false;
    } else if (verb == "key") {
        action.kind = UserAction::Kind::Press;
        if (!KeyNamed(Trim(rest), &action.key)) {
            *error = "unknown key \"" + Trim(rest) + "\"";
            return false;
        }
    } else if (verb == "insert") {
        action.kind = UserAction::Kind::InsertDiskette;
        if (!Number(Trim(rest), &action.diskette) || action.diskette < 1) {
            *error = "insert needs a diskette number";
            return false;
        }
    } else {
        *error = "unknown action \"" + verb + "\"";
        return false;
    }
    // Reached only when the whole line was understood, so a refused line queues nothing.
    TheScript().actions.push_back(action);
    return true;
}

} // namespace

std::unique_ptr<FrontEnd> MakeScriptedFrontEnd() {
    return std::make_unique<ScriptedFrontEnd>();
}

// Starts from an empty script, handlers included, so anything queued or set earlier is lost: call
// this first, then fill the queues. Both switches go off here, and callers that want them turn
// them on afterwards.
void UseScriptedFrontEnd() {
    TheScript() = Script{};
    ClearMessageBoxesShown();
    ClearHelpRequests();
    ClearScriptErrors();
    ClearTranscript();
    SetEndProgramOnScriptFailure(false);
    SetInstallProblemsOnStandardError(false);
    InstallFrontEnd(MakeScriptedFrontEnd());
}

void QueueMessageBoxAnswer(int answer, int diskette) {
    TheScript().answers.push_back(Answer{answer, diskette});
}

// An empty function gives message boxes back to the queued answers.
void SetMessageBoxHandler(std::function<int(const MessageBoxEvent&)> handler) {
    TheScript().handler = std::move(handler);
}

// The handler runs at every CollectInput call that does not wait, so it can be called many times.
void SetIdleHandler(std::function<void()> handler) {
    TheScript().idle = std::move(handler);
}

// Nothing is checked here; an action that cannot be played is reported only when its turn comes.
void QueueUserAction(const UserAction& action) {
    TheScript().actions.push_back(action);
}

void QueueType(const std::string& text) {
    UserAction action;
    action.kind = UserAction::Kind::Type;
    action.text = text;
    QueueUserAction(action);
}

void QueueFill(int control, const std::string& text) {
    UserAction action;
    action.kind = UserAction::Kind::Fill;
    action.control = control;
    action.text = text;
    QueueUserAction(action);
}

void QueueKey(Key key) {
    UserAction action;
    action.kind = UserAction::Kind::Press;
    action.key = key;
    QueueUserAction(action);
}

void QueueClick(int control, bool whileBusy) {
    UserAction action;
    action.kind = UserAction::Kind::Click;
    action.control = control;
    action.whileBusy = whileBusy;
    QueueUserAction(action);
}

// Counts actions alone; answers not yet used are not included.
int PendingUserActions() {
    return static_cast<int>(TheScript().actions.size());
}

// Stops at the first bad line, and the lines before it stay queued. Blank and comment lines count
// too, so the number matches the file.
bool QueueAnswers(const std::string& text, std::string* error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::string cause;
        if (!ReadLine(line, &cause)) {
            if (error != nullptr) *error = "line " + std::to_string(number) + ": " + cause;
            return false;
        }
    }
    return true;
}

// The file is opened before anything is reset, so a path that cannot be opened leaves the current
// front end and script alone. After a bad line the scripted front end is already installed.
bool UseAnswersFile(const std::string& path, std::string* error) {
    std::ifstream file(path);
    if (!file) {
        if (error != nullptr) *error = path + ": the answers file cannot be opened";
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    UseScriptedFrontEnd();
    std::string cause;
    if (!QueueAnswers(text.str(), &cause)) {
        if (error != nullptr) *error = path + ": " + cause;
        return false;
    }
    // Has to follow UseScriptedFrontEnd, which turns this switch off.
    SetEndProgramOnScriptFailure(true);
    return true;
}

} // namespace hosted
