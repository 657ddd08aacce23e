/*
 * Checks the text, order and time-outs of the commands that setup::ComposeProgmanCommands
 * produces, with no Program Manager involved. Compose feeds it a script held in a map and collects
 * each command as it is handed to the callback.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "setup/integration/progman_commands.h"

namespace {

using Values = std::map<std::pair<std::string, std::string>, std::string>;

// The callbacks may hold the map by reference, since they are used only during this call. Pass
// timeouts to get one entry per command, in the same order as the texts.
std::vector<std::string> Compose(int numGroups, const Values& values,
                                 std::vector<win::DWORD>* timeouts = nullptr) {
    setup::ScriptValues script;
    script.text = [&values](const std::string& section, const std::string& key, int capacity) {
        auto found = values.find({section, key});
        return found == values.end() ? std::string() : found->second.substr(0, capacity);
    };
    script.number = [&values](const std::string& section, const std::string& key) {
        auto found = values.find({section, key});
        return found == values.end() ? 0 : std::stoi(found->second);
    };
    // The angle brackets mark what went through expansion: the command line and the icon file do,
    // the captions and the group file do not.
    script.expand = [](const std::string& value) { return "<" + value + ">"; };
    std::vector<std::string> commands;
    setup::ComposeProgmanCommands(numGroups, script, [&](const setup::ProgmanCommand& command) {
        commands.push_back(command.text);
        if (timeouts != nullptr) timeouts->push_back(command.timeout);
    });
    return commands;
}

// IconNum 12345 comes out as 1234, cut to four characters. ShowGroup appears twice with one icon:
// once after the icon with the short time-out of 1000, and once to close the whole sequence with
// 3000.
TEST(ProgmanCommands, OneIconInOrderWithItsTimeouts) {
    std::vector<win::DWORD> timeouts;
    const auto commands = Compose(1,
                                  {{{"Group1", "GroupCaption"}, "Tools"},
                                   {{"Group1", "GroupFile"}, "TOOLS.GRP"},
                                   {{"Group1", "NumIcons"}, "1"},
                                   {{"Icon1", "Caption"}, "Editor"},
                                   {{"Icon1", "CommandLine"}, "E.EXE"},
                                   {{"Icon1", "IconFile"}, "I.ICO"},
                                   {{"Icon1", "IconNum"}, "12345"}},
                                  &timeouts);
    EXPECT_EQ(commands,
              (std::vector<std::string>{"[CreateGroup(Tools,TOOLS.GRP)]", "[ReplaceItem(Editor)]",
                                        "[AddItem(<E.EXE>,Editor,<I.ICO>,1234)]",
                                        "[ShowGroup(Tools,1)]", "[ShowGroup(Tools,1)]"}));
    EXPECT_EQ(timeouts, (std::vector<win::DWORD>{3000, 3000, 3000, 1000, 3000}));
}

} // namespace
