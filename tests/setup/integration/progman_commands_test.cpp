/*
 * Checks the text, order, time-out and must-succeed flag of the commands that
 * setup::ComposeProgmanCommands produces, without a Program Manager or a script file. Compose
 * answers the composer's questions from a map of section and key, and collects each command as it
 * is handed out. The tests then compare the collected lists, in which equal positions belong to
 * the same command.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "setup/integration/progman_commands.h"

namespace {

using Values = std::map<std::pair<std::string, std::string>, std::string>;

// The two optional lists are appended to, so they should be empty when passed in; a null pointer
// means the caller does not need them.
std::vector<std::string> Compose(int numGroups, const Values& values,
                                 std::vector<win::DWORD>* timeouts = nullptr,
                                 std::vector<bool>* mustSucceed = nullptr) {
    setup::ScriptValues script;
    // Cuts the text to the capacity asked for, as a fixed buffer would: the icon number 12345
    // comes out as 1234. A missing key gives an empty text.
    script.text = [&values](const std::string& section, const std::string& key, int capacity) {
        auto found = values.find({section, key});
        return found == values.end() ? std::string() : found->second.substr(0, capacity);
    };
    script.number = [&values](const std::string& section, const std::string& key) {
        auto found = values.find({section, key});
        return found == values.end() ? 0 : std::stoi(found->second);
    };
    // The brackets make expansion visible in the result: they must appear around the command line
    // and the icon file, but not around captions or group files.
    script.expand = [](const std::string& value) { return "<" + value + ">"; };
    std::vector<std::string> commands;
    setup::ComposeProgmanCommands(numGroups, script, [&](const setup::ProgmanCommand& command) {
        commands.push_back(command.text);
        if (timeouts != nullptr) timeouts->push_back(command.timeout);
        if (mustSucceed != nullptr) mustSucceed->push_back(command.mustSucceed);
    });
    return commands;
}

TEST(ProgmanCommands, OneIconInOrderWithItsTimeouts) {
    std::vector<win::DWORD> timeouts;
    std::vector<bool> mustSucceed;
    const auto commands = Compose(1,
                                  {{{"Group1", "GroupCaption"}, "Tools"},
                                   {{"Group1", "GroupFile"}, "TOOLS.GRP"},
                                   {{"Group1", "NumIcons"}, "1"},
                                   {{"Icon1", "Caption"}, "Editor"},
                                   {{"Icon1", "CommandLine"}, "E.EXE"},
                                   {{"Icon1", "IconFile"}, "I.ICO"},
                                   {{"Icon1", "IconNum"}, "12345"}},
                                  &timeouts, &mustSucceed);
    EXPECT_EQ(commands,
              (std::vector<std::string>{"[CreateGroup(Tools,TOOLS.GRP)]", "[ReplaceItem(Editor)]",
                                        "[AddItem(<E.EXE>,Editor,<I.ICO>,1234)]",
                                        "[ShowGroup(Tools,1)]", "[ShowGroup(Tools,1)]"}));
    // The ShowGroup after an icon gets 1000 ms, and the identical closing one 3000, so only the
    // position tells them apart.
    EXPECT_EQ(timeouts, (std::vector<win::DWORD>{3000, 3000, 3000, 1000, 3000}));
    // A ReplaceItem fails on every first installation: no such item yet.
    EXPECT_EQ(mustSucceed, (std::vector<bool>{true, false, true, true, true}));
}

// The closing ShowGroup must succeed only when its group got a CreateGroup: a group read last
// without caption, file or icons may not exist at all.
TEST(ProgmanCommands, ClosingShowGroupMustSucceedOnlyForAGroupThatWasCreated) {
    // There is no [Icon1] here; NumIcons=1 alone is enough for a CreateGroup.
    const Values created = {{{"Group1", "GroupCaption"}, "Tools"},
                            {{"Group1", "GroupFile"}, "TOOLS.GRP"},
                            {{"Group1", "NumIcons"}, "1"}};
    struct Case {
        const char* what;
        int numGroups;
        Values values;
        bool closingMustSucceed;
    };
    // Group2 repeats the caption Tools but has no file. Its closing ShowGroup names a group that
    // Group1 did create, and yet need not succeed: the last group read decides, not the name.
    Values lastWithoutFile = created;
    lastWithoutFile[{"Group2", "GroupCaption"}] = "Tools";
    Values lastWithoutIcons = created;
    lastWithoutIcons[{"Group2", "GroupCaption"}] = "Games";
    lastWithoutIcons[{"Group2", "GroupFile"}] = "GAMES.GRP";
    const Case cases[] = {
        {"a group with an icon index", 1, created, true},
        {"no groups", 0, {}, false},
        {"the last group without a file", 2, lastWithoutFile, false},
        {"the last group without icons", 2, lastWithoutIcons, false},
        {"the last group without a caption", 2, created, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<bool> mustSucceed;
        const auto commands = Compose(c.numGroups, c.values, nullptr, &mustSucceed);
        // Stops the test before back() is called on an empty list.
        ASSERT_FALSE(mustSucceed.empty());
        EXPECT_EQ(commands.back().rfind("[ShowGroup(", 0), 0u);
        EXPECT_EQ(mustSucceed.back(), c.closingMustSucceed);
    }
}

} // namespace
