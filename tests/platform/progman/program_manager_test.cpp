// The built-in Program Manager through a DDE conversation: commands in, groups on disk in
// PROGMAN.INI and the group files, the record of commands, reinstallation, and Program Manager
// switched off.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/ddeml.h"
#include "platform/dos.h"
#include "platform/hosted/dosfs/faults.h"
#include "platform/hosted/progman/program_manager.h"
#include "platform/kernel.h"
#include "tests/support/virtual_pc.h"

namespace {

using namespace win;

// Plays the part of an installer that talks to Program Manager over DDE, then checks the outcome
// from three sides: the acknowledgement of each execute string, the record of commands, and the
// files on the virtual drive C:. ProgmanConversation owns the client end, and the fixture's
// helpers send an installer's usual sequence and read groups, items and records back in a form
// that compares in one step. Program Manager's state lies outside the fixture, so it is reset
// around each test, and tests also reset it midway to stand for a restart of Windows. What must
// outlast such a reset has to come from PROGMAN.INI and the group files.
HDDEDATA WIN_CALLBACK PassThrough(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA data, ULONG_PTR,
                                  ULONG_PTR) {
    return data;
}

// One client conversation with "ProgMan", as an installer holds it.
class ProgmanConversation {
  public:
    // A failed step throws nothing and leaves conversation_ null, so a test has to ask Connected()
    // or look at what Execute returns. The one string handle serves as both service and topic.
    ProgmanConversation() {
        if (DdeInitialize(&instance_, PassThrough, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) return;
        name_ = DdeCreateStringHandle(instance_, "ProgMan", CP_WINANSI);
        conversation_ = DdeConnect(instance_, name_, name_, nullptr);
    }
    // Undoes the constructor in reverse order: the conversation and the string handle belong to
    // the DDE instance, so the instance goes last. Each check covers a constructor that stopped
    // before that step.
    ~ProgmanConversation() {
        if (conversation_ != nullptr) DdeDisconnect(conversation_);
        if (name_ != nullptr) DdeFreeStringHandle(instance_, name_);
        if (instance_ != 0) DdeUninitialize(instance_);
    }
    bool Connected() const { return conversation_ != nullptr; }
    // Sends one execute string; true when Program Manager acknowledged it.
    bool Execute(const std::string& commands) {
        // The size counts the terminating zero, so "[X]" goes out as 4 bytes. The timeout of 3000
        // milliseconds makes the transaction synchronous: when the call returns, the command has
        // been answered and a test can look at the disk at once. A refusal and a timeout both come
        // back as false.
        return DdeClientTransaction(commands.c_str(), static_cast<DWORD>(commands.size() + 1),
                                    conversation_, nullptr, CF_TEXT, XTYP_EXECUTE, 3000,
                                    nullptr) != nullptr;
    }

  private:
    DWORD instance_ = 0;
    HSZ name_ = nullptr;
    HCONV conversation_ = nullptr;
};

class ProgramManagerTest : public test_support::VirtualPcTest {
  protected:
    // Resetting on both sides keeps an earlier test's active group and record out of this one, and
    // this test's out of the next.
    void SetUp() override { hosted::ResetProgramManager(); }
    void TearDown() override { hosted::ResetProgramManager(); }

    // Slots count from 1. An unused slot, or a missing PROGMAN.INI, gives the empty default, which
    // is why tests ask for the slot after the last expected one to show that nothing more was
    // listed.
    static std::string Listed(int slot) {
        char value[256] = {};
        std::string key = "Group" + std::to_string(slot);
        GetPrivateProfileString("Groups", key.c_str(), "", value, sizeof value,
                                "C:\\WINDOWS\\PROGMAN.INI");
        return value;
    }

    // The items of a group file as "Name=Command" lines, in order.
    std::vector<std::string> Items(const std::string& groupFile) {
        std::vector<std::string> items;
        // The loop has no bound of its own: it relies on items being numbered from Item1 without a
        // gap. A missing group file gives an empty list, the same as a group without items.
        for (int n = 1;; ++n) {
            std::string section = "Item" + std::to_string(n);
            char name[256] = {};
            char command[256] = {};
            GetPrivateProfileString(section.c_str(), "Name", "", name, sizeof name,
                                    groupFile.c_str());
            GetPrivateProfileString(section.c_str(), "Command", "", command, sizeof command,
                                    groupFile.c_str());
            // The command ends the list, not the name, so an item with an empty name would still
            // show up, as "=C:\A.EXE". Items behind a gap in the numbers would not be seen.
            if (command[0] == '\0') break;
            items.push_back(std::string(name) + "=" + command);
        }
        return items;
    }

    static std::vector<std::string> RecordedTexts() {
        // Folding the outcome into the text lets one comparison check the order, the wording and
        // the success of all commands together.
        std::vector<std::string> texts;
        for (const auto& command : hosted::ProgramManagerCommands())
            texts.push_back(command.text + (command.carriedOut ? "" : " (refused)"));
        return texts;
    }

    // The installer's commands for one group with the given icons (caption, program), each
    // its own transaction.
    void Install(ProgmanConversation& progman, const std::string& group, const std::string& file,
                 const std::vector<std::pair<std::string, std::string>>& icons) {
        // The results are ignored on purpose: ReplaceItem is refused on a first installation,
        // where there is no such item yet, and succeeds on a reinstallation. Three icons make 3 *
        // 4 + 1 = 13 transactions.
        for (const auto& [caption, program] : icons) {
            // Sent again for each icon. From the second time on the group exists, so the command
            // only makes it active.
            progman.Execute("[CreateGroup(" + group + "," + file + ")]");
            // Takes the old item out and keeps its place for the AddItem that follows, so the two
            // must stay next to each other and in this order.
            progman.Execute("[ReplaceItem(" + caption + ")]");
            progman.Execute("[AddItem(" + program + "," + caption + "," + program + ",0)]");
            progman.Execute("[ShowGroup(" + group + ",1)]");
        }
        progman.Execute("[ShowGroup(" + group + ",1)]");
    }
};

TEST_F(ProgramManagerTest, InstallerConversationLeavesTheGroupOnDisk) {
    ProgmanConversation progman;
    ASSERT_TRUE(progman.Connected());
    EXPECT_TRUE(progman.Execute("[CreateGroup(Tools,TOOLS.GRP)]"));
    EXPECT_FALSE(progman.Execute("[ReplaceItem(Editor)]")); // nothing to replace yet
    EXPECT_TRUE(progman.Execute("[AddItem(C:\\KIVO\\EDIT.EXE,Editor,C:\\KIVO\\EDIT.EXE,0)]"));
    EXPECT_TRUE(progman.Execute("[ShowGroup(Tools,1)]"));
    EXPECT_TRUE(progman.Execute("[ShowGroup(Tools,1)]"));

    // The refused ReplaceItem stays in the record at its place, and the repeated ShowGroup is
    // recorded twice, not merged.
    EXPECT_EQ(RecordedTexts(),
              (std::vector<std::string>{"[CreateGroup(Tools,TOOLS.GRP)]",
                                        "[ReplaceItem(Editor)] (refused)",
                                        "[AddItem(C:\\KIVO\\EDIT.EXE,Editor,C:\\KIVO\\EDIT.EXE,0)]",
                                        "[ShowGroup(Tools,1)]", "[ShowGroup(Tools,1)]"}));
    EXPECT_EQ(Listed(1), "C:\\WINDOWS\\TOOLS.GRP");
    EXPECT_EQ(Listed(2), "");
    // The whole file is compared, so the order of sections and keys and the line ends are fixed
    // too. ShowCommand is there because of ShowGroup; a group that was never shown has no such
    // line, as AddItemArguments expects.
    EXPECT_EQ(pc.ReadFile("C:\\WINDOWS\\TOOLS.GRP"), "[Group]\r\n"
                                                     "Name=Tools\r\n"
                                                     "ShowCommand=1\r\n"
                                                     "[Item1]\r\n"
                                                     "Command=C:\\KIVO\\EDIT.EXE\r\n"
                                                     "Name=Editor\r\n"
                                                     "IconPath=C:\\KIVO\\EDIT.EXE\r\n"
                                                     "IconIndex=0\r\n");
    // The group file is written under this work name first and then renamed, so after a successful
    // command the work name must be gone.
    EXPECT_FALSE(pc.Exists("C:\\WINDOWS\\~PROGMAN.TMP"));
}

TEST_F(ProgramManagerTest, ReinstallReplacesEveryItemInItsPlace) {
    std::vector<std::pair<std::string, std::string>> icons = {
        {"Editor", "C:\\KIVO\\EDIT.EXE"},
        {"Viewer", "C:\\KIVO\\VIEW.EXE"},
        {"Read Me", "C:\\WINDOWS\\NOTEPAD.EXE C:\\KIVO\\README.TXT"}};
    {
        ProgmanConversation progman;
        Install(progman, "Kivoshow", "KIVO.GRP", icons);
    }
    // The user adds an icon of his own; then Windows restarts and the product is installed
    // again, its viewer now in another directory.
    hosted::ResetProgramManager();
    {
        ProgmanConversation progman;
        // After the reset no group is active, so ShowGroup must come before AddItem to give the
        // item a group to go to.
        EXPECT_TRUE(progman.Execute("[ShowGroup(Kivoshow,1)][AddItem(C:\\MINE.EXE,Mine)]"));
    }
    hosted::ResetProgramManager();
    // Only the viewer's path changes, so the result can tell a replaced item from one that was
    // simply left alone.
    icons[1].second = "C:\\KIVO\\BIN\\VIEW.EXE";
    {
        ProgmanConversation progman;
        Install(progman, "Kivoshow", "KIVO.GRP", icons);
    }
    // The order is the point here. Had each replaced item been appended at the end, the list would
    // read Mine, Editor, Viewer, Read Me; with places kept, Mine stays fourth.
    EXPECT_EQ(Items("C:\\WINDOWS\\KIVO.GRP"),
              (std::vector<std::string>{
                  "Editor=C:\\KIVO\\EDIT.EXE", "Viewer=C:\\KIVO\\BIN\\VIEW.EXE",
                  "Read Me=C:\\WINDOWS\\NOTEPAD.EXE C:\\KIVO\\README.TXT", "Mine=C:\\MINE.EXE"}));
    EXPECT_EQ(Listed(1), "C:\\WINDOWS\\KIVO.GRP");
    EXPECT_EQ(Listed(2), "");
}

TEST_F(ProgramManagerTest, CreateGroupOfAnExistingNameActivatesIt) {
    ProgmanConversation progman;
    // Games is created last and is therefore the active group, so the next execute has to switch
    // back to Tools for its item to land there.
    ASSERT_TRUE(progman.Execute("[CreateGroup(Tools,TOOLS.GRP)][CreateGroup(Games,GAMES.GRP)]"));
    // Another group file named for an existing group is not looked at.
    EXPECT_TRUE(progman.Execute("[CreateGroup(TOOLS,OTHER.GRP)][AddItem(C:\\EDIT.EXE,Editor)]"));
    // The item in TOOLS.GRP and the empty GAMES.GRP show together that "TOOLS" was matched to
    // "Tools" without regard to case and became active.
    EXPECT_EQ(Items("C:\\WINDOWS\\TOOLS.GRP"), (std::vector<std::string>{"Editor=C:\\EDIT.EXE"}));
    EXPECT_TRUE(Items("C:\\WINDOWS\\GAMES.GRP").empty());
    EXPECT_FALSE(pc.Exists("C:\\WINDOWS\\OTHER.GRP"));
    EXPECT_EQ(Listed(3), "");
}

TEST_F(ProgramManagerTest, GroupFilesAreNamedAndPlacedAsProgramManagerDoes) {
    pc.MakeFolder("C:\\DATA");
    // A given file name keeps its case and goes to the Windows directory unless it has a path of
    // its own. Without one, the name comes from the caption: "Kivoshow Tools" gives its first
    // eight characters, KIVOSHOW. "Kivoshow Extras" would give the same, so it becomes seven
    // characters and a digit, KIVOSHO1. A caption with no usable character falls back to GROUP.
    // The order of the cases matters, as the clash needs the earlier group.
    struct Case {
        const char* command;
        const char* listed;
    } cases[] = {
        {"[CreateGroup(Tools,tools.grp)]", "C:\\WINDOWS\\tools.grp"},
        {"[CreateGroup(Kivoshow Tools)]", "C:\\WINDOWS\\KIVOSHOW.GRP"},
        {"[CreateGroup(Kivoshow Extras)]", "C:\\WINDOWS\\KIVOSHO1.GRP"},
        {"[CreateGroup(\"*** \",)]", "C:\\WINDOWS\\GROUP.GRP"},
        {"[CreateGroup(Data,C:\\DATA\\MINE.GRP)]", "C:\\DATA\\MINE.GRP"},
    };
    ProgmanConversation progman;
    int slot = 0;
    for (const Case& c : cases) {
        // Each case makes a new group, so the slot number moves along with the cases, from 1 to 5.
        ++slot;
        EXPECT_TRUE(progman.Execute(c.command)) << c.command;
        EXPECT_EQ(Listed(slot), c.listed) << c.command;
        EXPECT_TRUE(pc.Exists(c.listed)) << c.command;
    }
    // A file that holds another group is not taken over.
    EXPECT_FALSE(progman.Execute("[CreateGroup(Thief,TOOLS.GRP)]"));
    EXPECT_EQ(Listed(slot + 1), "");
}

TEST_F(ProgramManagerTest, GroupFileOnANetworkShareThatCannotBeReachedFails) {
    ProgmanConversation progman;
    EXPECT_FALSE(progman.Execute("[CreateGroup(Net,\\\\SERVER\\SHARE\\X.GRP)]"));
    // No group became active, so the item has nowhere to go.
    EXPECT_FALSE(progman.Execute("[AddItem(C:\\EDIT.EXE,Editor)]"));
    EXPECT_EQ(RecordedTexts(),
              (std::vector<std::string>{"[CreateGroup(Net,\\\\SERVER\\SHARE\\X.GRP)] (refused)",
                                        "[AddItem(C:\\EDIT.EXE,Editor)] (refused)"}));
    EXPECT_EQ(Listed(1), "");
}

TEST_F(ProgramManagerTest, ListedGroupWhoseFileIsLostIsMadeAgainInItsSlot) {
    // This stands for what a user had before: slot 1 names a file that is not there, slot 2 names
    // a good one.
    pc.WriteFile("C:\\WINDOWS\\PROGMAN.INI",
                 "[Groups]\r\nGroup1=C:\\WINDOWS\\LOST.GRP\r\nGroup2=C:\\WINDOWS\\MAIN.GRP\r\n");
    pc.WriteFile("C:\\WINDOWS\\MAIN.GRP", "[Group]\r\nName=Main\r\n[Item1]\r\nCommand=C:\\A.EXE"
                                          "\r\nName=A\r\nIconPath=\r\nIconIndex=0\r\n");
    ProgmanConversation progman;
    // The lost group is gone: showing it fails, and creating it uses its old slot.
    EXPECT_FALSE(progman.Execute("[ShowGroup(Lost,1)]"));
    EXPECT_TRUE(progman.Execute("[CreateGroup(Lost,LOST.GRP)]"));
    EXPECT_EQ(Listed(1), "C:\\WINDOWS\\LOST.GRP");
    // The new group took slot 1 again; had it been appended, it would be listed here.
    EXPECT_EQ(Listed(3), "");
    // The group the user had is found as it was.
    EXPECT_TRUE(progman.Execute("[ShowGroup(main,1)][AddItem(C:\\B.EXE,B)]"));
    EXPECT_EQ(Items("C:\\WINDOWS\\MAIN.GRP"),
              (std::vector<std::string>{"A=C:\\A.EXE", "B=C:\\B.EXE"}));
}

TEST_F(ProgramManagerTest, SeveralCommandsRunInOrderUpToTheFirstFailure) {
    ProgmanConversation progman;
    // Line ends and spaces between bracketed commands are skipped.
    EXPECT_TRUE(progman.Execute("[CreateGroup(Tools)]\r\n[AddItem(A.EXE,A)] [AddItem(B.EXE,B)]"));
    // AddItem(C) has already taken effect when ReplaceItem fails, and it is not undone. AddItem(D)
    // is not tried, but is still recorded as refused.
    EXPECT_FALSE(progman.Execute("[AddItem(C.EXE,C)][ReplaceItem(None)][AddItem(D.EXE,D)]"));
    // The string is not checked as a whole beforehand: E is added before "junk" is met. From there
    // on the rest is recorded as one refused piece, with F inside it.
    EXPECT_FALSE(progman.Execute("[AddItem(E.EXE,E)] junk [AddItem(F.EXE,F)]"));
    EXPECT_FALSE(progman.Execute("  "));
    EXPECT_EQ(Items("C:\\WINDOWS\\TOOLS.GRP"),
              (std::vector<std::string>{"A=A.EXE", "B=B.EXE", "C=C.EXE", "E=E.EXE"}));
    // The last entry is the blank string itself, two spaces, followed by the " (refused)" mark,
    // hence three spaces in a row.
    EXPECT_EQ(RecordedTexts(),
              (std::vector<std::string>{"[CreateGroup(Tools)]", "[AddItem(A.EXE,A)]",
                                        "[AddItem(B.EXE,B)]", "[AddItem(C.EXE,C)]",
                                        "[ReplaceItem(None)] (refused)",
                                        "[AddItem(D.EXE,D)] (refused)", "[AddItem(E.EXE,E)]",
                                        "junk [AddItem(F.EXE,F)] (refused)", "   (refused)"}));
}

TEST_F(ProgramManagerTest, AddItemArguments) {
    ProgmanConversation progman;
    ASSERT_TRUE(progman.Execute("[CreateGroup(Tools,T.GRP)]"));
    // An item takes up to nine fields: command, caption, icon file, icon index, two for the
    // position, directory, hot key and minimize. Ten are refused. Only the command is required.
    // Quotes protect commas and brackets inside a field, and blanks around a field are dropped.
    struct Case {
        const char* command;
        bool accepted;
    } cases[] = {
        {"[AddItem(C:\\KIVO\\EDIT.EXE /X)]", true},
        {"[AddItem( \"C:\\KIVO\\VIEW.EXE\" , \"View (beta), new\" ,, 2)]", true},
        {"[AddItem(C:\\KIVO\\RUN.EXE,Run,C:\\KIVO\\RUN.ICO,1,10,20,C:\\KIVO,1345,1)]", true},
        {"[AddItem(,Nothing)]", false},
        {"[AddItem(A.EXE,A,A.EXE,x)]", false},
        {"[AddItem(A.EXE,A,A.EXE,0,left,top)]", false},
        {"[AddItem(A.EXE,A,A.EXE,+-1)]", false},
        {"[AddItem(A.EXE,A,A.EXE,0,0,0,C:\\,0,0,0)]", false},
        // A caption holding a comma gives one more field: the icon file becomes the index.
        {"[AddItem(C:\\KIVO\\EDIT.EXE,Editor, Pro,C:\\KIVO\\EDIT.EXE,0)]", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(progman.Execute(c.command), c.accepted) << c.command;
    // The three accepted items are numbered without a gap, so the refused ones left nothing
    // behind. The first has no caption and takes EDIT from its program's name. The position 10,20
    // is accepted but not stored, and DefDir, HotKey and Minimize appear only for the item that
    // gave them.
    EXPECT_EQ(pc.ReadFile("C:\\WINDOWS\\T.GRP"), "[Group]\r\n"
                                                 "Name=Tools\r\n"
                                                 "[Item1]\r\n"
                                                 "Command=C:\\KIVO\\EDIT.EXE /X\r\n"
                                                 "Name=EDIT\r\n"
                                                 "IconPath=\r\n"
                                                 "IconIndex=0\r\n"
                                                 "[Item2]\r\n"
                                                 "Command=C:\\KIVO\\VIEW.EXE\r\n"
                                                 "Name=View (beta), new\r\n"
                                                 "IconPath=\r\n"
                                                 "IconIndex=2\r\n"
                                                 "[Item3]\r\n"
                                                 "Command=C:\\KIVO\\RUN.EXE\r\n"
                                                 "Name=Run\r\n"
                                                 "IconPath=C:\\KIVO\\RUN.ICO\r\n"
                                                 "IconIndex=1\r\n"
                                                 "DefDir=C:\\KIVO\r\n"
                                                 "HotKey=1345\r\n"
                                                 "Minimize=1\r\n");
}

TEST_F(ProgramManagerTest, GroupHoldsAtMostFiftyItems) {
    ProgmanConversation progman;
    ASSERT_TRUE(progman.Execute("[CreateGroup(Full)]"));
    for (int i = 1; i <= 50; ++i)
        ASSERT_TRUE(progman.Execute("[AddItem(P" + std::to_string(i) + ".EXE)]")) << i;
    EXPECT_FALSE(progman.Execute("[AddItem(P51.EXE)]"));
    // Replacing one makes room for its successor.
    EXPECT_TRUE(progman.Execute("[ReplaceItem(P7)][AddItem(NEW.EXE,P7)]"));
    std::vector<std::string> items = Items("C:\\WINDOWS\\FULL.GRP");
    // An assertion that stops the test, because the next line reads items[6]. That index is the
    // seventh place, which the successor has taken over.
    ASSERT_EQ(items.size(), 50u);
    EXPECT_EQ(items[6], "P7=NEW.EXE");
}

TEST_F(ProgramManagerTest, ShowGroupActivatesOnlyWithTheActivatingCommands) {
    ProgmanConversation progman;
    ASSERT_TRUE(progman.Execute("[CreateGroup(A)][CreateGroup(B)]"));
    // 6 minimises A and leaves B active; 1 makes A active.
    EXPECT_TRUE(progman.Execute("[ShowGroup(A,6)][AddItem(ONE.EXE)]"));
    // The lower-case "a" finds group A. Without captions of their own, the items are listed as ONE
    // and TWO.
    EXPECT_TRUE(progman.Execute("[ShowGroup(a,1)][AddItem(TWO.EXE)]"));
    EXPECT_EQ(Items("C:\\WINDOWS\\A.GRP"), (std::vector<std::string>{"TWO=TWO.EXE"}));
    EXPECT_EQ(Items("C:\\WINDOWS\\B.GRP"), (std::vector<std::string>{"ONE=ONE.EXE"}));
    char shown[8] = {};
    GetPrivateProfileString("Group", "ShowCommand", "", shown, sizeof shown, "C:\\WINDOWS\\A.GRP");
    EXPECT_STREQ(shown, "1");

    // In turn: an empty name, two show commands out of range (9 and 0), a missing argument, an
    // unknown group and one argument too many.
    const char* refused[] = {"[ShowGroup(,1)]", "[ShowGroup(A,9)]", "[ShowGroup(A,0)]",
                             "[ShowGroup(A)]",  "[ShowGroup(C,1)]", "[ShowGroup(A,1,2)]"};
    for (const char* command : refused)
        EXPECT_FALSE(progman.Execute(command)) << command;
}

TEST_F(ProgramManagerTest, UnknownCommandsAreRefusedAndRecorded) {
    ProgmanConversation progman;
    ASSERT_TRUE(progman.Execute("[CreateGroup(A)]"));
    EXPECT_FALSE(progman.Execute("[DeleteGroup(A)]"));
    EXPECT_FALSE(progman.Execute("[ReplaceItem()]"));
    EXPECT_FALSE(progman.Execute("[CreateGroup()]"));
    EXPECT_EQ(RecordedTexts(),
              (std::vector<std::string>{"[CreateGroup(A)]", "[DeleteGroup(A)] (refused)",
                                        "[ReplaceItem()] (refused)", "[CreateGroup()] (refused)"}));
    // DeleteGroup is not among the commands carried out here, so the group file must still be
    // there after it.
    EXPECT_TRUE(pc.Exists("C:\\WINDOWS\\A.GRP"));
}

// A command whose group file or PROGMAN.INI cannot be saved (a full disk, a read-only group
// file, a name no host file can have) is refused and changes nothing on disk; the commands
// after it are carried out as usual.
TEST_F(ProgramManagerTest, CommandThatCannotSaveItsFilesIsRefusedAndChangesNothing) {
    struct Case {
        const char* what;
        // Run only after the group has been set up; struck earlier, the fault would hit the writes
        // of the setup instead.
        std::function<void()> fault;
        const char* command;
    };
    // InjectShortWrite takes the number of the write on the named file and the bytes that still
    // get through: (1, 10, ...) cuts the first write after 10 bytes, (1, 0, ...) lets nothing
    // through. Faults for group files name the work file, since that is where their bytes go
    // first.
    const std::vector<Case> cases = {
        {"new group, group file cut short", [] { hosted::InjectShortWrite(1, 10, "~PROGMAN.TMP"); },
         "[CreateGroup(Games,GAMES.GRP)]"},
        {"new group, PROGMAN.INI not written",
         [] { hosted::InjectShortWrite(1, 0, "PROGMAN.INI"); }, "[CreateGroup(Games,GAMES.GRP)]"},
        {"new group whose file name has wildcards", [] {}, "[CreateGroup(Games,GAM*.GRP)]"},
        {"item replaced, group file not written",
         [] { hosted::InjectShortWrite(1, 0, "~PROGMAN.TMP"); }, "[ReplaceItem(A)]"},
        {"item added, group file cut short",
         [] { hosted::InjectShortWrite(1, 10, "~PROGMAN.TMP"); }, "[AddItem(B.EXE,B)]"},
        {"group shown, group file not written",
         [] { hosted::InjectShortWrite(1, 0, "~PROGMAN.TMP"); }, "[ShowGroup(Tools,1)]"},
        {"item added to a read-only group file",
         [] { DosSetAttributes("C:\\WINDOWS\\TOOLS.GRP", DOS_ATTR_READONLY); },
         "[AddItem(B.EXE,B)]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from nothing: the state in memory is dropped before the files are
        // deleted, so that no group of the previous case lives on.
        hosted::ResetProgramManager();
        // DOS does not delete a read-only file, so the attribute is cleared before the delete. On
        // the first pass there is no file yet, and the results are not looked at.
        DosSetAttributes("C:\\WINDOWS\\TOOLS.GRP", DOS_ATTR_NORMAL);
        DosDelete("C:\\WINDOWS\\TOOLS.GRP");
        DosDelete("C:\\WINDOWS\\PROGMAN.INI");
        ProgmanConversation progman;
        ASSERT_TRUE(progman.Execute("[CreateGroup(Tools)][AddItem(A.EXE,A)]"));
        const std::string group = pc.ReadFile("C:\\WINDOWS\\TOOLS.GRP");
        const std::string listed = pc.ReadFile("C:\\WINDOWS\\PROGMAN.INI");
        // Drops the two setup commands from the record, leaving only the one under test to
        // compare.
        hosted::ClearProgramManagerCommands();

        c.fault();
        EXPECT_FALSE(progman.Execute(c.command));
        // The fault must be gone before the closing check, which writes the group file again and
        // has to succeed.
        hosted::ClearInjectedFaults();

        EXPECT_EQ(RecordedTexts(),
                  (std::vector<std::string>{std::string(c.command) + " (refused)"}));
        EXPECT_EQ(pc.ReadFile("C:\\WINDOWS\\TOOLS.GRP"), group);
        EXPECT_EQ(pc.ReadFile("C:\\WINDOWS\\PROGMAN.INI"), listed);
        // This matters most when PROGMAN.INI is the file that fails: a group file that no slot
        // lists must not stay behind.
        EXPECT_FALSE(pc.Exists("C:\\WINDOWS\\GAMES.GRP"));
        EXPECT_FALSE(pc.Exists("C:\\WINDOWS\\~PROGMAN.TMP"));
        // Tools is still the active group, and its item A is there to be replaced.
        DosSetAttributes("C:\\WINDOWS\\TOOLS.GRP", DOS_ATTR_NORMAL);
        // Checks the state in memory, not just the disk. If the refused ReplaceItem had dropped A,
        // this one would fail; if the refused AddItem had kept B, it would be written out now; if
        // Games had become active, A would not be found.
        EXPECT_TRUE(progman.Execute("[ReplaceItem(A)][AddItem(C.EXE,A)]"));
        EXPECT_EQ(Items("C:\\WINDOWS\\TOOLS.GRP"), (std::vector<std::string>{"A=C.EXE"}));
    }
}

// A write killed before its rename leaves ~PROGMAN.TMP behind, with whatever it held: the next
// group write takes its place and leaves none.
TEST_F(ProgramManagerTest, LeftOverWorkFileGoesWithTheNextGroupWrite) {
    pc.WriteFile("C:\\WINDOWS\\~PROGMAN.TMP", "[Group]\r\nName=Half a gro");
    ProgmanConversation progman;
    ASSERT_TRUE(progman.Execute("[CreateGroup(Tools,TOOLS.GRP)][AddItem(A.EXE,A)]"));
    EXPECT_FALSE(pc.Exists("C:\\WINDOWS\\~PROGMAN.TMP"));
    EXPECT_EQ(Items("C:\\WINDOWS\\TOOLS.GRP"), (std::vector<std::string>{"A=A.EXE"}));
}

TEST_F(ProgramManagerTest, SwitchedOffItTakesNoConversationAndChangesNothing) {
    hosted::SetProgramManagerRunning(false);
    EXPECT_FALSE(hosted::ProgramManagerRunning());
    {
        // The conversation has its own block so that its DDE instance is closed before Program
        // Manager is started again.
        ProgmanConversation progman;
        EXPECT_FALSE(progman.Connected());
    }
    EXPECT_TRUE(hosted::ProgramManagerCommands().empty());
    EXPECT_FALSE(pc.Exists("C:\\WINDOWS\\PROGMAN.INI"));

    // Started again, it has no active group until told.
    hosted::SetProgramManagerRunning(true);
    ProgmanConversation progman;
    ASSERT_TRUE(progman.Connected());
    // The conversation stands this time, so the refusal comes from the missing active group and
    // not from the connection.
    EXPECT_FALSE(progman.Execute("[AddItem(A.EXE)]"));
}

TEST_F(ProgramManagerTest, ListenerSeesEachCommandAsItIsRecorded) {
    std::vector<std::string> heard;
    // The listener holds a reference to heard, so it must be taken away before the test returns.
    hosted::SetProgramManagerListener([&](const hosted::ProgramManagerCommand& command) {
        heard.push_back(command.text + (command.carriedOut ? "" : " (refused)"));
    });
    ProgmanConversation progman;
    // One execute string with two commands calls the listener twice, once for each.
    progman.Execute("[CreateGroup(Tools)][ShowGroup(Tools,1)]");
    progman.Execute("[ShowGroup(Other,1)]");
    hosted::SetProgramManagerListener(nullptr);
    progman.Execute("[ShowGroup(Tools,1)]");
    EXPECT_EQ(heard, (std::vector<std::string>{"[CreateGroup(Tools)]", "[ShowGroup(Tools,1)]",
                                               "[ShowGroup(Other,1)] (refused)"}));
    // The listener missed the last command, but the record did not: 2 + 1 + 1 = 4 commands against
    // 3 heard.
    EXPECT_EQ(hosted::ProgramManagerCommands().size(), 4u);
    hosted::ClearProgramManagerCommands();
    EXPECT_TRUE(hosted::ProgramManagerCommands().empty());
}

} // namespace
