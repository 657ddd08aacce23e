// The transcript of what the user saw and did. Internal to the hosted platform; scripted.h
// gives tests the lines.
#pragma once

#include <string>

#include "platform/types.h"

namespace hosted {

// Records a line in the transcript of what the user saw (see scripted.h).
void RecordEvent(const std::string& line);
// Transcript entries of the window system: a top-level window shown or hidden, a control
// enabled or disabled.
void RecordWindowShown(win::HWND handle, bool shown);
void RecordEnableChange(win::HWND handle, bool enabled);

// The user typed into a field: one line with the field's text follows when the program next
// looks for input, however many keys it took.
void NoteFieldEdited(win::HWND field);
// The program set a field's text: recorded at once.
void RecordFieldSet(win::HWND field);
// Writes the lines of fields edited since the last call.
void FlushFieldEdits();
// Forgets every line (a new scripted run).
void ClearTranscript();
// How a control is named in the transcript: its id and, for a dialog's control, the dialog's
// caption.
std::string ControlName(win::HWND control);
// A text in double quotes, with quotes and control characters escaped.
std::string Quoted(const std::string& text);

} // namespace hosted
