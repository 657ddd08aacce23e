/*
 * Runs setup::CreateProgramGroups on scripts installed in the virtual PC and compares the commands
 * that the hosted Program Manager logged. The group count left in the session and the message
 * boxes shown are checked along with them. Other tests switch Program Manager off or slow it down
 * before the call, since its state matters while the commands are being sent.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/integration/program_groups.h"
#include "tests/setup/integration/integration_fixture.h"

namespace {

class ProgramGroups : public integration_fixture::InstalledScript {
  protected:
    static std::vector<std::string> Received() {
        std::vector<std::string> texts;
        for (const hosted::ProgramManagerCommand& command : hosted::ProgramManagerCommands())
            texts.push_back(command.text);
        return texts;
    }
};

// The group count is checked apart from the commands because the two can differ: a group that
// sends nothing is still counted.
struct GroupsCase {
    const char* what;
    std::string script;
    std::vector<std::string> commands;
    int groupCount;
};

// Both groups take their icons from the same sections, starting at Icon1: the first uses Icon1 and
// Icon2, the second Icon1 to Icon3. This is a raw string, so \\SERVER really has two backslashes
// here, while the command expected below has one. Icon3 has no IconNum, which leaves the last
// field of its AddItem empty.
const char* kTwoGroups = R"([Requirements]
NumGroups=2
[Group1]
GroupCaption=Kivoshow
GroupFile=KIVO.GRP
NumIcons=2
[Group2]
GroupCaption=Kivo Extras
GroupFile=EXTRAS.GRP
NumIcons=3
[Icon1]
Caption=Kivoshow
CommandLine=%PROG%KIVO.EXE
IconFile=%PROG%KIVO.EXE
IconNum=0
[Icon2]
Caption=Read Me
CommandLine=%WIN%\NOTEPAD.EXE %PROG%README.TXT
IconFile=%WIN%\NOTEPAD.EXE
IconNum=12345
[Icon3]
Caption=Shared
CommandLine=\\SERVER\APPS\KIVO.EXE
IconFile=
)";

// An icon with a caption gives four commands: CreateGroup, ReplaceItem, AddItem and ShowGroup.
// CreateGroup is repeated for each icon, so a group without icons sends nothing of its own. One
// ShowGroup with the caption of the last group read closes every run, even with no groups at all.
std::vector<GroupsCase> Cases() {
    const std::vector<std::string> kivoIcons = {
        "[CreateGroup(Kivoshow,KIVO.GRP)]",
        "[ReplaceItem(Kivoshow)]",
        "[AddItem(C:\\KIVO\\KIVO.EXE,Kivoshow,C:\\KIVO\\KIVO.EXE,0)]",
        "[ShowGroup(Kivoshow,1)]",
        "[CreateGroup(Kivoshow,KIVO.GRP)]",
        "[ReplaceItem(Read Me)]",
        "[AddItem(C:\\WINDOWS\\NOTEPAD.EXE C:\\KIVO\\README.TXT,Read Me,"
        "C:\\WINDOWS\\NOTEPAD.EXE,1234)]",
        "[ShowGroup(Kivoshow,1)]",
    };
    // The second group adds 3 icons * 4 commands and the closing ShowGroup, 13 after the first
    // group's 8.
    std::vector<std::string> both = kivoIcons;
    for (const std::string& command : std::vector<std::string>{
             "[CreateGroup(Kivo Extras,EXTRAS.GRP)]",
             "[ReplaceItem(Kivoshow)]",
             "[AddItem(C:\\KIVO\\KIVO.EXE,Kivoshow,C:\\KIVO\\KIVO.EXE,0)]",
             "[ShowGroup(Kivo Extras,1)]",
             "[CreateGroup(Kivo Extras,EXTRAS.GRP)]",
             "[ReplaceItem(Read Me)]",
             "[AddItem(C:\\WINDOWS\\NOTEPAD.EXE C:\\KIVO\\README.TXT,Read Me,"
             "C:\\WINDOWS\\NOTEPAD.EXE,1234)]",
             "[ShowGroup(Kivo Extras,1)]",
             "[CreateGroup(Kivo Extras,EXTRAS.GRP)]",
             "[ReplaceItem(Shared)]",
             "[AddItem(\\SERVER\\APPS\\KIVO.EXE,Shared,,)]",
             "[ShowGroup(Kivo Extras,1)]",
             "[ShowGroup(Kivo Extras,1)]",
         })
        both.push_back(command);

    // The 24 characters replaced are the whole line GroupCaption=Kivo Extras. Without a caption
    // the second group is skipped, but the closing command still uses its empty caption and the
    // count stays 2.
    std::string lastUnnamed = kTwoGroups;
    lastUnnamed.replace(lastUnnamed.find("GroupCaption=Kivo Extras"), 24, "GroupCaption=");
    std::vector<std::string> lastUnnamedCommands = kivoIcons;
    lastUnnamedCommands.push_back("[ShowGroup(,1)]");

    // The count is stored as the script gives it, so -2 remains -2 although no group is processed.
    // A group without a file is skipped, yet its caption H appears in the closing command. An icon
    // without a caption gets no further than CreateGroup. A comma in a caption is passed on
    // unquoted.
    return {
        {"one icon",
         "[Requirements]\nNumGroups=1\n[Group1]\nGroupCaption=Tools\nGroupFile=TOOLS.GRP\n"
         "NumIcons=1\n[Icon1]\nCaption=Editor\nCommandLine=%PROG%EDIT.EXE\n"
         "IconFile=%PROG%EDIT.EXE\nIconNum=0\n",
         {"[CreateGroup(Tools,TOOLS.GRP)]", "[ReplaceItem(Editor)]",
          "[AddItem(C:\\KIVO\\EDIT.EXE,Editor,C:\\KIVO\\EDIT.EXE,0)]", "[ShowGroup(Tools,1)]",
          "[ShowGroup(Tools,1)]"},
         1},
        {"two groups sharing the icon sections", kTwoGroups, both, 2},
        {"last group without caption", lastUnnamed, lastUnnamedCommands, 2},
        {"no groups", "[Requirements]\nNumFiles=3\n", {"[ShowGroup(,1)]"}, 0},
        {"a negative count", "[Requirements]\nNumGroups=-2\n", {"[ShowGroup(,1)]"}, -2},
        {"a group without icons, a group without file",
         "[Requirements]\nNumGroups=2\n[Group1]\nGroupCaption=G\nGroupFile=G.GRP\n"
         "[Group2]\nGroupCaption=H\nNumIcons=1\n[Icon1]\nCaption=A\nCommandLine=A.EXE\n",
         {"[ShowGroup(H,1)]"},
         2},
        {"an icon without caption, a caption with a comma",
         "[Requirements]\nNumGroups=1\n[Group1]\nGroupCaption=G\nGroupFile=G.GRP\nNumIcons=2\n"
         "[Icon1]\nCommandLine=A.EXE\n[Icon2]\nCaption=Kivo, the show\nCommandLine=B.EXE\n",
         {"[CreateGroup(G,G.GRP)]", "[CreateGroup(G,G.GRP)]", "[ReplaceItem(Kivo, the show)]",
          "[AddItem(B.EXE,Kivo, the show,,)]", "[ShowGroup(G,1)]", "[ShowGroup(G,1)]"},
         1},
    };
}

TEST_F(ProgramGroups, CommandsAsProgramManagerReceivedThem) {
    for (const GroupsCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        // The log and the count outlive a case within this loop. Without the reset, each
        // comparison would include the commands of the cases before it.
        hosted::ClearProgramManagerCommands();
        setup::Session().GroupCount = 0;
        Script(c.script);
        setup::CreateProgramGroups(nullptr);
        EXPECT_EQ(Received(), c.commands);
        EXPECT_EQ(setup::Session().GroupCount, c.groupCount);
        EXPECT_TRUE(hosted::MessageBoxesShown().empty());
    }
}

TEST_F(ProgramGroups, ProgramManagerNotRunning) {
    Script(kTwoGroups);
    hosted::SetProgramManagerRunning(false);
    // The answer is queued beforehand because the box appears inside the call below.
    hosted::QueueMessageBoxAnswer(win::IDOK);
    setup::CreateProgramGroups(nullptr);
    ASSERT_EQ(hosted::MessageBoxesShown().size(), 1u);
    const hosted::MessageBoxEvent& box = hosted::MessageBoxesShown()[0];
    EXPECT_EQ(box.text, "DDEConnect Failed!  Unable to install Program Manager group and icons.");
    EXPECT_EQ(box.caption, "Kivo Setup");
    EXPECT_EQ(box.type, win::MB_OK | win::MB_ICONINFORMATION);
    EXPECT_TRUE(Received().empty());
    // The script asks for two groups, but after a failed connection the session holds none.
    EXPECT_EQ(setup::Session().GroupCount, 0);
}

// A slow Program Manager: every command still goes out as its own transaction, and the step
// runs to its end.
TEST_F(ProgramGroups, SlowProgramManagerStillGetsEveryCommand) {
    Script(kTwoGroups);
    // 2000 lies between the two time-outs used for the commands: longer than the 1000 of the
    // ShowGroup after an icon, shorter than the 3000 of the others.
    hosted::SetProgramManagerResponseTime(2000);
    setup::CreateProgramGroups(nullptr);
    // Two icons * 4 commands for the first group, then three icons * 4 and the closing ShowGroup
    // for the second.
    EXPECT_EQ(Received().size(), 8u + 13u);
    EXPECT_EQ(setup::Session().GroupCount, 2);
}

} // namespace
