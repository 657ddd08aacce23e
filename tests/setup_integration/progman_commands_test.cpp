/*
 * Feeds a made-up setup script to the composer of Program Manager commands and compares the
 * command texts, in order, with what is expected. Compose answers the composer's questions from a
 * map keyed by section and key, and gathers the commands it emits. The first test follows one icon
 * through a complete run and checks the time-outs too. The second runs a table of group and icon
 * layouts in which parts are absent.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "setup/integration/progman_commands.h"

namespace {

using Values = std::map<std::pair<std::string, std::string>, std::string>;

// The lambdas hold references to values and to the local vectors, so they must not outlive this
// call. Timeouts are collected in step with the commands when a vector is given.
std::vector<std::string> Compose(int numGroups, const Values& values,
                                 std::vector<win::DWORD>* timeouts = nullptr) {
    setup::ScriptValues script;
    script.text = [&values](const std::string& section, const std::string& key, int capacity) {
        auto found = values.find({section, key});
        // A missing entry reads as empty text, and a long one is cut to the capacity the composer
        // asks for.
        return found == values.end() ? std::string() : found->second.substr(0, capacity);
    };
    script.number = [&values](const std::string& section, const std::string& key) {
        auto found = values.find({section, key});
        // A missing number reads as 0, while text that does not start with a number makes
        // std::stoi throw.
        return found == values.end() ? 0 : std::stoi(found->second);
    };
    // The angle brackets mark which values went through expansion: the command line and the icon
    // file do, the caption does not.
    script.expand = [](const std::string& value) { return "<" + value + ">"; };
    std::vector<std::string> commands;
    setup::ComposeProgmanCommands(numGroups, script, [&](const setup::ProgmanCommand& command) {
        commands.push_back(command.text);
        if (timeouts != nullptr) timeouts->push_back(command.timeout);
    });
    return commands;
}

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
    // IconNum 12345 comes out as 1234, because the composer asks for at most four characters.
    EXPECT_EQ(commands,
              (std::vector<std::string>{"[CreateGroup(Tools,TOOLS.GRP)]", "[ReplaceItem(Editor)]",
                                        "[AddItem(<E.EXE>,Editor,<I.ICO>,1234)]",
                                        "[ShowGroup(Tools,1)]", "[ShowGroup(Tools,1)]"}));
    // The ShowGroup that follows the icon waits 1000, the closing one 3000 like the rest.
    EXPECT_EQ(timeouts, (std::vector<win::DWORD>{3000, 3000, 3000, 1000, 3000}));
}

TEST(ProgmanCommands, SkippedGroupsAndIcons) {
    struct Case {
        const char* what;
        int numGroups;
        Values values;
        std::vector<std::string> expected;
    };
    const Values twoGroups = {
        {{"Group1", "GroupCaption"}, "A"},  {{"Group1", "GroupFile"}, "A.GRP"},
        {{"Group1", "NumIcons"}, "2"},      {{"Group2", "GroupCaption"}, "B"},
        {{"Group2", "GroupFile"}, "B.GRP"}, {{"Group2", "NumIcons"}, "3"},
        {{"Icon1", "Caption"}, "One"},      {{"Icon1", "CommandLine"}, "1"},
        {{"Icon2", "Caption"}, "Two"},      {{"Icon2", "CommandLine"}, "2"},
        {{"Icon3", "Caption"}, "Three"},    {{"Icon3", "CommandLine"}, "3"},
    };
    // The closing ShowGroup names the caption read last, so a Group2 without a caption leaves that
    // name empty.
    Values lastWithoutCaption = twoGroups;
    lastWithoutCaption.erase({"Group2", "GroupCaption"});
    lastWithoutCaption.erase({"Icon2", "CommandLine"});
    Values noIcons = twoGroups;
    // Group1 is passed over for its zero icons and Group2 for its missing file, yet B was already
    // read as the caption and appears in the closing command.
    noIcons[{"Group1", "NumIcons"}] = "0";
    noIcons.erase({"Group2", "GroupFile"});
    auto icon = [](const char* group, const char* caption, const char* number) {
        return std::vector<std::string>{std::string("[ReplaceItem(") + caption + ")]",
                                        std::string("[AddItem(<") + number + ">," + caption +
                                            ",<>,)]",
                                        std::string("[ShowGroup(") + group + ",1)]"};
    };
    // Icon sections are numbered from Icon1 again in the second group, and CreateGroup is repeated
    // before each icon. That gives 2 + 3 icons of four commands, plus the closing one: 21 in all.
    std::vector<std::string> shared;
    for (const auto& [group, file, icons] :
         {std::tuple{"A", "A.GRP", 2}, std::tuple{"B", "B.GRP", 3}}) {
        const char* captions[] = {"One", "Two", "Three"};
        const char* numbers[] = {"1", "2", "3"};
        for (int i = 0; i < icons; ++i) {
            shared.push_back(std::string("[CreateGroup(") + group + "," + file + ")]");
            for (const auto& c : icon(group, captions[i], numbers[i]))
                shared.push_back(c);
        }
    }
    shared.push_back("[ShowGroup(B,1)]");
    std::vector<std::string> afterSkips = {"[CreateGroup(A,A.GRP)]"};
    for (const auto& c : icon("A", "One", "1"))
        afterSkips.push_back(c);
    afterSkips.push_back("[CreateGroup(A,A.GRP)]"); // Icon2 has no command line
    afterSkips.push_back("[ShowGroup(,1)]");

    const std::vector<Case> cases = {
        {"no groups", 0, twoGroups, {"[ShowGroup(,1)]"}},
        {"negative count", -3, twoGroups, {"[ShowGroup(,1)]"}},
        {"two groups share the icon sections", 2, twoGroups, shared},
        {"empty caption last, icon without command line", 2, lastWithoutCaption, afterSkips},
        {"no icons, no group file", 2, noIcons, {"[ShowGroup(B,1)]"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Compose(c.numGroups, c.values), c.expected) << c.what;
}

} // namespace
