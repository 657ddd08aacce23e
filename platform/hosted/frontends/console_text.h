// The console front end's texts laid out in columns: a message box's text wrapped to a width,
// and the key hints of the bottom lines. Pure functions, without the terminal.
#pragma once

#include <string>
#include <vector>

namespace hosted {

// The text in lines of at most width terminal columns (at least 1): broken at blanks, a blank
// starting a line dropped, a line end starting a new line (an empty one for an empty line), and a
// word longer than a line cut into pieces of the width.
std::vector<std::string> WrapToColumns(const std::string& text, int width);

// A key of the bottom line, in a long and a short form.
struct KeyHint {
    std::string text;
    std::string shortText;
};

// The bottom lines: the hints joined in one line when they fit in width columns, else in their
// short forms, else wrapped, a hint never cut in two while it fits a line by itself.
std::vector<std::string> HintLines(const std::vector<KeyHint>& hints, int width);

} // namespace hosted
