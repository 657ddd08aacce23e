// Reading Program Manager's execute strings: "[Name(argument,...)]" commands, one after another.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace hosted {

struct ProgmanCommand {
    std::string name;                   // as written, e.g. "CreateGroup"
    std::vector<std::string> arguments; // unquoted, without the blanks around them
};

enum class ProgmanParse {
    Command,   // a command was read
    End,       // only blanks were left
    Malformed, // the text from start on is no well-formed command
};

// Reads the command that begins at or after position (blanks and line breaks between commands
// are skipped). start is set to the position of its opening bracket, position to just after its
// closing bracket.
//
// An argument is either in double quotes (it may then hold blanks, commas, brackets and
// parentheses, but no double quote), or runs to the next comma or closing parenthesis with the
// blanks around it removed (it may hold blanks, but no bracket, parenthesis or double quote). An
// argument holding a control character other than a tab is refused. "[Name]" has no arguments;
// "[Name()]" has one empty argument.
ProgmanParse ReadProgmanCommand(std::string_view text, std::size_t& position, std::size_t& start,
                                ProgmanCommand& command);

} // namespace hosted
