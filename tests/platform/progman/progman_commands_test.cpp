// Program Manager's command syntax: names, arguments, quoting, blanks, and malformed text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/hosted/progman/progman_commands.h"

namespace {

using hosted::ProgmanCommand;
using hosted::ProgmanParse;
using hosted::ReadProgmanCommand;

// Checks the reader that takes one bracketed command at a time from a string. Each call starts at
// position, reports where the command began in start, and moves position past it, so a caller
// loops with the same variables until the result is no longer Command. The tests cover single
// commands against a table of expected names and arguments, a run of commands read in such a loop,
// and texts that must end in Malformed.
struct WellFormed {
    const char* text;
    const char* name;
    std::vector<std::string> arguments;
};

TEST(ProgmanCommandsTest, ReadsNamesAndArguments) {
    // Empty parentheses give one empty argument, while no parentheses give none. Blanks around an
    // argument are dropped unless they stand inside quotes, and commas, parentheses and brackets
    // are plain text there.
    const WellFormed cases[] = {
        {"[CreateGroup(Tools,TOOLS.GRP)]", "CreateGroup", {"Tools", "TOOLS.GRP"}},
        {"[CreateGroup(Windows Applications)]", "CreateGroup", {"Windows Applications"}},
        {"  [ ShowGroup ( \"My Group\" , 1 ) ]", "ShowGroup", {"My Group", "1"}},
        {"[AddItem(\"a, (b) [c]\",,\"\")]", "AddItem", {"a, (b) [c]", "", ""}},
        {"[AddItem( \" padded \" )]", "AddItem", {" padded "}},
        {"[ReplaceItem()]", "ReplaceItem", {""}},
        {"[ExitProgman]", "ExitProgman", {}},
        {"[AddItem(C:\\KIVO\\EDIT.EXE,Editor,C:\\KIVO\\EDIT.EXE,0)]",
         "AddItem",
         {"C:\\KIVO\\EDIT.EXE", "Editor", "C:\\KIVO\\EDIT.EXE", "0"}},
        {"[ShowGroup(,1)]", "ShowGroup", {"", "1"}},
        {"[CreateGroup(Net,\\\\SERVER\\SHARE\\X.GRP)]",
         "CreateGroup",
         {"Net", "\\\\SERVER\\SHARE\\X.GRP"}},
        {"[AddItem(tab\there)]", "AddItem", {"tab\there"}},
    };
    for (const WellFormed& c : cases) {
        std::string text = c.text;
        std::size_t position = 0;
        // Lies beyond the end of each text in the table, so the check of text[start] depends on
        // the reader having set it. With two leading blanks, start must become 2.
        std::size_t start = 99;
        ProgmanCommand command;
        ASSERT_EQ(ReadProgmanCommand(text, position, start, command), ProgmanParse::Command)
            << c.text;
        EXPECT_EQ(command.name, c.name) << c.text;
        EXPECT_EQ(command.arguments, c.arguments) << c.text;
        EXPECT_EQ(text[start], '[') << c.text;
        EXPECT_EQ(position, text.size()) << c.text;
    }
}

TEST(ProgmanCommandsTest, ReadsCommandsOneAfterAnother) {
    std::string text = "[CreateGroup(A)]\r\n[ShowGroup(A,1)] \t[AddItem(X.EXE)]  \r\n";
    std::size_t position = 0;
    std::size_t start = 0;
    ProgmanCommand command;
    std::vector<std::string> pieces;
    while (ReadProgmanCommand(text, position, start, command) == ProgmanParse::Command)
        pieces.push_back(text.substr(start, position - start));
    EXPECT_EQ(pieces, (std::vector<std::string>{"[CreateGroup(A)]", "[ShowGroup(A,1)]",
                                                "[AddItem(X.EXE)]"}));
    // The blanks and line break left after the last command count as the end, not as malformed
    // text.
    EXPECT_EQ(ReadProgmanCommand(text, position, start, command), ProgmanParse::End);
}

TEST(ProgmanCommandsTest, RefusesMalformedCommands) {
    const char* cases[] = {
        "CreateGroup(A)",         // no brackets
        "[CreateGroup(A)",        // no closing bracket
        "[CreateGroup(A]",        // no closing parenthesis
        "[]",                     // no name
        "[(A)]",                  // no name
        "[Create Group(A)]",      // a blank inside the name
        "[AddItem(\"A.EXE)]",     // quote not closed
        "[AddItem(\"A\"B)]",      // text after a closing quote
        "[AddItem(Name (beta))]", // parenthesis in an unquoted argument
        "[AddItem(A\"B)]",        // quote inside an unquoted argument
        "[AddItem(A[1])]",        // bracket inside an unquoted argument
        "[AddItem(A\r\nB)]",      // a line break inside an argument
        "[AddItem(\"A\nB\")]",    // even a quoted one
        "[CreateGroup(A)]x",      // not a command after it
    };
    for (const char* c : cases) {
        std::string text = c;
        std::size_t position = 0;
        std::size_t start = 0;
        ProgmanCommand command;
        ProgmanParse step = ReadProgmanCommand(text, position, start, command);
        // Needed for the last case, whose first command is well formed and whose stray x shows
        // only on the second read. It hides no wrong acceptance: if "[]" were read as a command,
        // the second read would find the end of the text, which is not Malformed either.
        if (step == ProgmanParse::Command)
            step = ReadProgmanCommand(text, position, start, command);
        EXPECT_EQ(step, ProgmanParse::Malformed) << c;
    }
}

} // namespace
