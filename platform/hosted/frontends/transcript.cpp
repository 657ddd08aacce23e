// The transcript of what the user saw and did.
#include "platform/hosted/frontends/transcript.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/hosted/frontends/frontend.h"
#include "platform/hosted/frontends/scripted.h"
#include "platform/hosted/user/window_system.h"

namespace hosted {
namespace {

// Keeps the record of events in memory and, once a file is set, copies each new line to it. Typing
// is not written at once: NoteFieldEdited remembers the field, and FlushFieldEdits later writes
// one line with the text it holds by then. The recording functions and Transcript flush first, so
// typed text appears before the event that follows it.
struct Transcript {
    std::vector<std::string> lines;
    std::vector<win::HWND> edited; // fields typed into since the last flush
    std::unique_ptr<std::ofstream> file;
};

Transcript& Record() {
    static Transcript transcript;
    return transcript;
}

void Append(const std::string& line) {
    CurrentFrontEnd(); // chosen first: choosing the scripted one starts a fresh transcript
    Record().lines.push_back(line);
    if (Record().file) {
        *Record().file << line << '\n';
        // Flushed per line so that the file holds the events so far even if the program ends
        // abruptly.
        Record().file->flush();
    }
}

// Reads the text at the time of the call, so typing a, b, c before a flush gives one line with
// "abc". Returns an empty line when the window is gone, which callers skip.
std::string FieldLine(win::HWND field, const char* who) {
    Window* w = WindowOf(field);
    if (w == nullptr) return {};
    std::string line = "field ";
    line += ControlName(field);
    line += " = ";
    line += Quoted(w->text);
    line += " (";
    line += who;
    line += ')';
    return line;
}

} // namespace

std::string Quoted(const std::string& text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    for (char c : text) {
        // Made unsigned so that bytes from 128 up are copied unchanged; as negative chars they
        // would pass the test for control characters. A tab becomes \x09.
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (c == '\n') {
            quoted += "\\n";
        } else if (u < 32) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", u);
            quoted += escaped;
        } else {
            quoted += c;
        }
    }
    quoted += '"';
    return quoted;
}

// A child gives its id and its parent's text, such as 12 of "Setup"; a window without a parent
// gives its own quoted text.
std::string ControlName(win::HWND control) {
    Window* w = WindowOf(control);
    if (w == nullptr) return "?";
    if (w->parent == nullptr) return Quoted(w->text);
    Window* parent = WindowOf(w->parent);
    return std::to_string(w->id) + (parent == nullptr ? "" : " of " + Quoted(parent->text));
}

void NoteFieldEdited(win::HWND field) {
    // Each field is listed once, in the order of first edits.
    for (win::HWND known : Record().edited)
        if (known == field) return;
    Record().edited.push_back(field);
}

void FlushFieldEdits() {
    std::vector<win::HWND> edited;
    // The list is taken out first because Append may choose the front end, which can clear the
    // transcript and its edited list during the loop.
    edited.swap(Record().edited);
    for (win::HWND field : edited) {
        std::string line = FieldLine(field, "typed");
        if (!line.empty()) Append(line);
    }
}

void RecordFieldSet(win::HWND field) {
    FlushFieldEdits();
    std::string line = FieldLine(field, "set by the program");
    if (!line.empty()) Append(line);
}

void RecordEvent(const std::string& line) {
    FlushFieldEdits();
    Append(line);
}

void RecordWindowShown(win::HWND handle, bool shown) {
    Window* w = WindowOf(handle);
    if (w == nullptr || w->kind == WindowKind::Dialog) return; // dialogs have their own lines
    RecordEvent(std::string("window ") + Quoted(w->text) + (shown ? " shown" : " hidden"));
}

void RecordEnableChange(win::HWND handle, bool enabled) {
    Window* w = WindowOf(handle);
    if (w == nullptr || w->parent == nullptr) return;
    RecordEvent((w->kind == WindowKind::Button ? "button " : "control ") + ControlName(handle) +
                (enabled ? " enabled" : " disabled"));
}

// The file stays open and goes on receiving lines.
void ClearTranscript() {
    Record().lines.clear();
    Record().edited.clear();
}

// The reference is to the live list, so later events and ClearTranscript change what the caller
// sees.
const std::vector<std::string>& Transcript() {
    FlushFieldEdits();
    return Record().lines;
}

bool SetTranscriptFile(const std::string& path) {
    auto file = std::make_unique<std::ofstream>(path, std::ios::app);
    // Tested before the swap, so a path that cannot be opened leaves the former file in use. Lines
    // recorded earlier are not copied to the new one.
    if (!*file) return false;
    Record().file = std::move(file);
    return true;
}

} // namespace hosted
