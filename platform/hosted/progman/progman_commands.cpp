// Program Manager's command syntax: bracketed commands with parenthesised, comma-separated
// arguments, quoted with double quotes when they hold blanks, commas, brackets or parentheses.
#include "platform/hosted/progman/progman_commands.h"
#include "platform/shared/ascii_text.h"

namespace hosted {

namespace {

bool IsSeparator(char c) {
    return shared::IsBlank(c) || c == '\r' || c == '\n';
}
// The cast matters where char is signed: without it a byte of 0x80 or above would be negative,
// count as a control character and make accented names unreadable.
bool IsControl(char c) {
    return static_cast<unsigned char>(c) < 0x20 && c != '\t';
}

void SkipBlanks(std::string_view text, std::size_t& position) {
    while (position < text.size() && shared::IsBlank(text[position]))
        ++position;
}

// Reads one argument; position is left on the character after it (a comma or ')' when well
// formed).
bool ReadArgument(std::string_view text, std::size_t& position, std::string& argument) {
    SkipBlanks(text, position);
    if (position < text.size() && text[position] == '"') {
        // The first double quote after the opening one ends the argument, since nothing can escape
        // a quote. A quote that is never closed fails here.
        std::size_t close = text.find('"', position + 1);
        if (close == std::string_view::npos) return false;
        std::string_view inside = text.substr(position + 1, close - position - 1);
        for (char c : inside)
            if (IsControl(c)) return false;
        argument.assign(inside);
        position = close + 1;
        // Blanks after the closing quote are passed over so that the caller finds its comma or
        // parenthesis. In "a" b the position stops at b, which the caller then refuses.
        SkipBlanks(text, position);
        return true;
    }
    // Running out of text is not an error here. The argument ends there, and the caller reports
    // the missing parenthesis.
    std::size_t begin = position;
    while (position < text.size() && text[position] != ',' && text[position] != ')') {
        char c = text[position];
        if (c == '(' || c == '[' || c == ']' || c == '"' || IsControl(c)) return false;
        ++position;
    }
    argument.assign(shared::Trim(text.substr(begin, position - begin)));
    return true;
}

} // namespace

ProgmanParse ReadProgmanCommand(std::string_view text, std::size_t& position, std::size_t& start,
                                ProgmanCommand& command) {
    while (position < text.size() && IsSeparator(text[position]))
        ++position;
    // Set before any check, so a caller also has the start of the bad text after Malformed. At End
    // it equals the text's length and command is left untouched.
    start = position;
    if (position == text.size()) return ProgmanParse::End;
    command = ProgmanCommand{};
    if (text[position] != '[') return ProgmanParse::Malformed;
    ++position;
    SkipBlanks(text, position);
    std::size_t nameBegin = position;
    while (position < text.size() && shared::IsAsciiLetter(text[position]))
        ++position;
    if (position == nameBegin) return ProgmanParse::Malformed;
    command.name.assign(text.substr(nameBegin, position - nameBegin));
    SkipBlanks(text, position);
    if (position < text.size() && text[position] == '(') {
        ++position;
        // Each comma leads to another read, so "(a,)" gives two arguments, the second of them
        // empty.
        for (;;) {
            std::string argument;
            if (!ReadArgument(text, position, argument)) return ProgmanParse::Malformed;
            command.arguments.push_back(std::move(argument));
            if (position < text.size() && text[position] == ',') {
                ++position;
                continue;
            }
            if (position < text.size() && text[position] == ')') {
                ++position;
                break;
            }
            return ProgmanParse::Malformed;
        }
        SkipBlanks(text, position);
    }
    if (position >= text.size() || text[position] != ']') return ProgmanParse::Malformed;
    // The next call can go on from here. For "[ShowGroup(Main,1)]" read from 0, start is 0 and
    // position ends at 19.
    ++position;
    return ProgmanParse::Command;
}

} // namespace hosted
