/*
 * Runs setup::CreateProgramGroups against the hosted Program Manager and compares the commands
 * received, the log lines, the message boxes and the session's GroupCount with what each script
 * calls for. The first table covers scripts that succeed, the second one script under different
 * faults, and the last two tests a Program Manager that is absent or slow. Program Manager, the
 * session and the disk are shared by all passes of a table, so each pass resets what it depends on
 * before the step runs. Faults are armed after that reset and before the call.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/hosted/dosfs/faults.h"
#include "setup/integration/program_groups.h"
#include "tests/setup/integration/integration_fixture.h"
#include "tests/support/install_log_lines.h"

namespace {

class ProgramGroups : public integration_fixture::InstalledScript {
  protected:
    std::string LogPath() const { return pc.Root() + "/install.log"; }
    // The commands in the order they arrived. Refused ones are among them, so this shows what was
    // sent and not what was carried out.
    static std::vector<std::string> Received() {
        std::vector<std::string> texts;
        for (const hosted::ProgramManagerCommand& command : hosted::ProgramManagerCommands())
            texts.push_back(command.text);
        return texts;
    }
};

// The field groupCount is what the session must hold afterwards. It is the script's NumGroups as
// it stands, so a count of -2 stays -2 although no group is made.
struct GroupsCase {
    const char* what;
    std::string script;
    std::vector<std::string> commands;
    int groupCount;
};

// The icon sections are not divided among the groups: each group starts again at [Icon1]. The
// first group therefore gets icons 1 and 2, and the second gets icons 1, 2 and 3. [Icon3] has an
// empty IconFile and no IconNum, which leaves the last two arguments of its AddItem empty.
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

std::vector<GroupsCase> Cases() {
    // Every icon brings its own four commands, CreateGroup included, so two icons give 8. The icon
    // number 12345 is cut to 1234.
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
    // The second group adds 3 x 4 commands and the closing ShowGroup, which makes 8 + 13 = 21. The
    // last two commands are equal: one belongs to the third icon, the other closes the whole
    // conversation.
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

    std::string lastUnnamed = kTwoGroups;
    // The 24 characters are the 13 of the key with its equals sign and the 11 of the caption.
    // Changing the caption in kTwoGroups means changing both the search text and this length.
    lastUnnamed.replace(lastUnnamed.find("GroupCaption=Kivo Extras"), 24, "GroupCaption=");
    std::vector<std::string> lastUnnamedCommands = kivoIcons;
    // A group without a caption gets no commands of its own, but it was the last one read, so the
    // closing ShowGroup carries its empty name.
    lastUnnamedCommands.push_back("[ShowGroup(,1)]");

    // The closing ShowGroup is sent even when there are no groups, and it names the last group
    // read: H in the case where neither group is complete. An icon without a caption still gets
    // its CreateGroup, but no ReplaceItem, AddItem or ShowGroup, so the last case has 1 + 4 + 1
    // commands.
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

// Each case is a success: a refused ReplaceItem (no such item yet), and a closing ShowGroup of
// a group that got no command, are no failure. Every command has its line in the log.
TEST_F(ProgramGroups, CommandsAsProgramManagerReceivedThem) {
    for (const GroupsCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        // The record of commands and the GroupCount would otherwise carry over from the previous
        // case, since the whole table runs in one session.
        hosted::ClearProgramManagerCommands();
        setup::Session().GroupCount = 0;
        Script(c.script);
        test_support::StartInstallLog(LogPath());
        const bool done = setup::CreateProgramGroups(nullptr);
        const test_support::LoggedLines log = test_support::FinishInstallLog();
        EXPECT_TRUE(done);
        EXPECT_EQ(Received(), c.commands);
        EXPECT_EQ(setup::Session().GroupCount, c.groupCount);
        EXPECT_TRUE(hosted::MessageBoxesShown().empty());
        EXPECT_TRUE(log.problems.empty()) << log.problems.front();
        EXPECT_EQ(log.all.size(), c.commands.size());
    }
}

// One complete icon is the shortest script that contains every kind of command: four for the icon
// and the closing ShowGroup.
const char* kOneIcon = "[Requirements]\nNumGroups=1\n[Group1]\nGroupCaption=Tools\n"
                       "GroupFile=TOOLS.GRP\nNumIcons=1\n[Icon1]\nCaption=Editor\n"
                       "CommandLine=%PROG%EDIT.EXE\nIconFile=%PROG%EDIT.EXE\nIconNum=0\n";

// A command that must succeed and did not makes the step fail with one problem line naming it;
// the commands after it are still sent.
TEST_F(ProgramGroups, FailedCommandsAreToldAndTheRestStillSent) {
    const std::string createGroup = "[CreateGroup(Tools,TOOLS.GRP)]";
    const std::string addItem = "[AddItem(C:\\KIVO\\EDIT.EXE,Editor,C:\\KIVO\\EDIT.EXE,0)]";
    const std::string showGroup = "[ShowGroup(Tools,1)]";
    // What must arrive as long as Program Manager keeps running, whether or not it carries the
    // commands out.
    const std::vector<std::string> conversation = {createGroup, "[ReplaceItem(Editor)]", addItem,
                                                   showGroup, showGroup};
    // Only commands that must succeed appear in problems. A failed ReplaceItem is never listed,
    // which is why refusing all five commands gives four lines.
    struct FailureCase {
        const char* what;
        std::function<void(test_support::VirtualPc&)> arrange;
        std::vector<std::string> problems;
    };
    // The slow case answers after 2000 ms, between the two time-outs: the ShowGroup after the icon
    // gives up at 1000 ms, while the commands that wait 3000 ms succeed. That leaves one problem
    // out of five commands.
    const std::vector<FailureCase> cases = {
        {"every command refused",
         [](test_support::VirtualPc&) { hosted::SetProgramManagerRefusesCommands(true); },
         {"Program Manager refused " + createGroup, "Program Manager refused " + addItem,
          "Program Manager refused " + showGroup, "Program Manager refused " + showGroup}},
        {"the group file cannot be saved for the new item (a full disk)",
         [](test_support::VirtualPc&) { hosted::InjectShortWrite(2, 0, "~PROGMAN.TMP"); },
         {"Program Manager refused " + addItem}},
        {"the group file of an earlier installation is read-only",
         [](test_support::VirtualPc& pc) {
             // PROGMAN.INI lists the group file, so Program Manager already knows the group Tools
             // and its item Editor before the step starts. The CreateGroup then causes no problem,
             // and the trouble begins with the changes to the group.
             pc.WriteFile("C:\\WINDOWS\\PROGMAN.INI",
                          "[Groups]\r\nGroup1=C:\\WINDOWS\\TOOLS.GRP\r\n");
             pc.WriteFile("C:\\WINDOWS\\TOOLS.GRP",
                          "[Group]\r\nName=Tools\r\n[Item1]\r\n"
                          "Command=C:\\KIVO\\EDIT.EXE\r\nName=Editor\r\n");
             // Set after the file is written, so that the content is in place before it becomes
             // read-only.
             win::DosSetAttributes("C:\\WINDOWS\\TOOLS.GRP", win::DOS_ATTR_READONLY);
         },
         {"Program Manager refused " + addItem, "Program Manager refused " + showGroup,
          "Program Manager refused " + showGroup}},
        {"slower than the time-out of the per-icon ShowGroup",
         [](test_support::VirtualPc&) { hosted::SetProgramManagerResponseTime(2000); },
         {"Program Manager did not answer " + showGroup + " within 1000 ms"}},
        {"switched off after the first command",
         [](test_support::VirtualPc&) {
             // The first command is still received and succeeds; Program Manager is gone for the
             // four that follow. ReplaceItem fails as well but is not reported, so three problems
             // remain.
             hosted::SetProgramManagerListener([](const hosted::ProgramManagerCommand&) {
                 hosted::SetProgramManagerRunning(false);
             });
         },
         {"Program Manager did not carry out " + addItem + " (DDEML error 0x400A)",
          "Program Manager did not carry out " + showGroup + " (DDEML error 0x400A)",
          "Program Manager did not carry out " + showGroup + " (DDEML error 0x400A)"}},
    };
    // One script serves all cases, and it is written before any fault is armed.
    Script(kOneIcon);
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes the refusal, the response time or the switching off from the previous case. It
        // has to come before arrange, which would lose its effect otherwise.
        hosted::ResetProgramManager();
        // The attribute is cleared first, because DOS does not delete a read-only file.
        // PROGMAN.INI goes as well, so that no case finds a group it did not set up.
        win::DosSetAttributes("C:\\WINDOWS\\TOOLS.GRP", win::DOS_ATTR_NORMAL);
        win::DosDelete("C:\\WINDOWS\\TOOLS.GRP");
        win::DosDelete("C:\\WINDOWS\\PROGMAN.INI");
        setup::Session().GroupCount = 0;
        c.arrange(pc);
        test_support::StartInstallLog(LogPath());
        const bool done = setup::CreateProgramGroups(nullptr);
        const test_support::LoggedLines log = test_support::FinishInstallLog();
        hosted::ClearInjectedFaults();
        // Removed so that the listener cannot switch Program Manager off again in a later pass.
        hosted::SetProgramManagerListener(nullptr);
        EXPECT_FALSE(done);
        EXPECT_EQ(log.problems, c.problems);
        // Every command is sent and has one line in the log.
        EXPECT_EQ(log.all.size(), conversation.size());
        // Once Program Manager is off, the remaining commands never reach it, and only the
        // CreateGroup is on record. The log still has five lines, as it counts the attempts.
        EXPECT_EQ(Received(), hosted::ProgramManagerRunning()
                                  ? conversation
                                  : std::vector<std::string>{createGroup});
        // The count comes from the script and is stored even if every command failed.
        EXPECT_EQ(setup::Session().GroupCount, 1);
        EXPECT_TRUE(hosted::MessageBoxesShown().empty());
    }
    win::DosSetAttributes("C:\\WINDOWS\\TOOLS.GRP", win::DOS_ATTR_NORMAL);
}

TEST_F(ProgramGroups, ProgramManagerNotRunning) {
    Script(kTwoGroups);
    hosted::SetProgramManagerRunning(false);
    // The answer must be waiting before the step runs, because the box is shown from within the
    // call.
    hosted::QueueMessageBoxAnswer(win::IDOK);
    test_support::StartInstallLog(LogPath());
    EXPECT_FALSE(setup::CreateProgramGroups(nullptr));
    const test_support::LoggedLines log = test_support::FinishInstallLog();
    // Without a conversation there is one log line for the whole step instead of one for each
    // command, and the GroupCount below stays 0, unlike after commands that merely failed.
    EXPECT_EQ(log.all,
              (std::vector<std::string>{"Program Manager did not answer: no group created"}));
    EXPECT_EQ(log.problems, log.all);
    // Stops here if the box was not shown, since the next line takes the first element.
    ASSERT_EQ(hosted::MessageBoxesShown().size(), 1u);
    const hosted::MessageBoxEvent& box = hosted::MessageBoxesShown()[0];
    EXPECT_EQ(box.text, "DDEConnect Failed!  Unable to install Program Manager group and icons.");
    EXPECT_EQ(box.caption, "Kivo Setup");
    EXPECT_EQ(box.type, win::MB_OK | win::MB_ICONINFORMATION);
    EXPECT_TRUE(Received().empty());
    EXPECT_EQ(setup::Session().GroupCount, 0);
}

// A slow Program Manager: every command still goes out as its own transaction, and the step
// runs to its end, although the per-icon ShowGroups (1000 ms) time out.
TEST_F(ProgramGroups, SlowProgramManagerStillGetsEveryCommand) {
    Script(kTwoGroups);
    hosted::SetProgramManagerResponseTime(2000);
    // The step fails because the ShowGroup after an icon must succeed, and 2000 ms is more than
    // its 1000.
    EXPECT_FALSE(setup::CreateProgramGroups(nullptr));
    // Two icons with 4 commands each, then three icons with 4 each and the closing ShowGroup.
    EXPECT_EQ(Received().size(), 8u + 13u);
    EXPECT_EQ(setup::Session().GroupCount, 2);
}

} // namespace
