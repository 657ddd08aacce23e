/*
 * Installs single files on a virtual PC and checks the target, its date stamp, the prompts, the
 * count of installed bytes and the percentage in the dialog. Install takes the source name, the
 * script's path value and a disk number that defaults to 1; it returns true when the installation
 * is to stop and false when it may go on, which includes a file the user chose to keep. Answers
 * have to be queued before the call, in the order in which the prompts will come. The session is
 * shared by all calls in a test, so its byte count adds up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/hosted/dosfs/faults.h"
#include "platform/hosted/machine/diskettes.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "setup/shell/session.h"
#include "tests/setup/install/copier_fixture.h"

namespace {

using copier_test::CopierTest;
using copier_test::DosDate;
using copier_test::DosTime;
using copier_test::SetStamp;
using copier_test::Stamp;
using copier_test::StampOf;

// The time 14:07 tells a 12-hour clock from a 24-hour one in the replace prompt.
const Stamp kOldStamp{DosDate(1996, 3, 5), DosTime(14, 7, 0)};
// The time is 0, and the prompt then shows the date alone: "dated 1/2/97?".
const Stamp kNewStamp{DosDate(1997, 1, 2), 0};

const std::string kDiskTwoPrompt =
    "Please insert disk 2 and click on OK, or select Cancel to quit.";
// The texts are compared whole, so the two spaces after the first sentence matter.
const std::string kDiskSpacePrompt =
    "Unable to write the file to the destination drive.  Erase some files on the destination "
    "drive and click on OK, or click on Cancel to quit.";
const std::string kGeneralPrompt =
    "An error occurred while attempting to copy files  to the destination drive.";

// Adds the common starting point of the replace tests, a file that is already there, and a short
// way to the boxes shown so far, the oldest first.
class InstallFileTest : public CopierTest {
  protected:
    // An existing target (11 bytes, dated 5 March 1996 14:07) and a newer source on disk 1.
    void PrepareReplacement(const std::string& name = "README.TXT") {
        // The old file has 11 bytes and the new one 15, so the byte count tells which of them was
        // counted.
        pc.WriteFile("C:\\KIVO\\" + name, "old version");
        // The stamp is set after the contents, since writing a file gives it a new date.
        SetStamp("C:\\KIVO\\" + name, kOldStamp);
        pc.WriteFile("A:\\" + name, "the new version");
        SetStamp("A:\\" + name, kNewStamp);
    }

    const std::vector<hosted::MessageBoxEvent>& Boxes() const {
        return hosted::MessageBoxesShown();
    }
};

TEST_F(InstallFileTest, CopiesANewFileWithoutAskingAndStampsIt) {
    pc.WriteFile("A:\\KIVO.EXE", std::string(300, 'k'));
    SetStamp("A:\\KIVO.EXE", kOldStamp);

    // The macro is in small letters here and in capitals elsewhere; both are recognised.
    EXPECT_FALSE(Install("KIVO.EXE", "%prog%KIVO.EXE"));

    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(pc.ReadFile("C:\\KIVO\\KIVO.EXE"), std::string(300, 'k'));
    EXPECT_EQ(StampOf("C:\\KIVO\\KIVO.EXE"), kOldStamp);
    EXPECT_EQ(setup::Session().BytesInstalled, 300);
    EXPECT_EQ(Field(setup::kCurrentFileField), "C:\\KIVO\\KIVO.EXE");
    // 300 bytes of a total of 1000.
    EXPECT_EQ(Field(setup::kPercentField), "30");
    EXPECT_EQ(setup::Session().SourcePath.str(), "A:\\KIVO.EXE");
    EXPECT_EQ(setup::Session().TargetPath.str(), "C:\\KIVO\\KIVO.EXE");
}

TEST_F(InstallFileTest, ReplacePromptWithTheDefaultFormats) {
    PrepareReplacement();
    hosted::QueueMessageBoxAnswer(win::IDNO);

    EXPECT_FALSE(Install("README.TXT", "%PROG%\\README.TXT"));

    ASSERT_EQ(Boxes().size(), 1u);
    // The path value has a backslash after the macro, yet the target in the prompt has just one at
    // that place.
    EXPECT_EQ(Boxes()[0].text,
              "The file C:\\KIVO\\README.TXT already exists with a date and time of 3/5/96 "
              "2:07:00 pm and a size of 11 bytes. Do you want to replace this file with the one "
              "from the setup disk, dated 1/2/97?");
    EXPECT_EQ(Boxes()[0].caption, "SETUP");
    EXPECT_EQ(Boxes()[0].type, win::MB_ICONQUESTION | win::MB_YESNO);
    EXPECT_EQ(Boxes()[0].owner, dialog);
}

TEST_F(InstallFileTest, ReplacePromptWithATwentyFourHourFormat) {
    // The date separator comes from sDate and replaces the slashes of sShortDate, so dd/MM/yyyy
    // gives 05.03.1996. iTime=1 selects 24 hours and iTLZero=1 the leading zero of 09:07:04.
    pc.WriteFile("C:\\WINDOWS\\WIN.INI", "[intl]\r\nsShortDate=dd/MM/yyyy\r\nsDate=.\r\n"
                                         "sTime=:\r\niTime=1\r\niTLZero=1\r\n");
    // A new session starts without the fixture's values, so the directories, the caption and the
    // total have to be set again.
    setup::CreateSession(); // the formats are read at program start
    setup::Session().SourceDir.assign("A:\\");
    setup::Session().DestDir.assign("C:\\KIVO\\");
    setup::Session().Caption.assign("Kivoshow Setup");
    setup::Session().TotalSize = 1000;
    pc.WriteFile("C:\\KIVO\\README.TXT", "old version");
    // DOS stores seconds in steps of two, so the tests use even ones.
    SetStamp("C:\\KIVO\\README.TXT", Stamp{DosDate(1996, 3, 5), DosTime(9, 7, 4)});
    pc.WriteFile("A:\\README.TXT", "the new version");
    SetStamp("A:\\README.TXT", Stamp{DosDate(1997, 11, 20), DosTime(23, 59, 58)});
    hosted::QueueMessageBoxAnswer(win::IDNO);

    Install("README.TXT", "%PROG%README.TXT");

    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text,
              "The file C:\\KIVO\\README.TXT already exists with a date and time of 05.03.1996 "
              "09:07:04 and a size of 11 bytes. Do you want to replace this file with the one "
              "from the setup disk, dated 20.11.1997 23:59:58?");
    // The box takes its caption from the session, as assigned above.
    EXPECT_EQ(Boxes()[0].caption, "Kivoshow Setup");
}

TEST_F(InstallFileTest, YesReplacesTheFileAndCountsTheNewSize) {
    PrepareReplacement();
    hosted::QueueMessageBoxAnswer(win::IDYES);

    EXPECT_FALSE(Install("README.TXT", "%PROG%README.TXT"));

    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(pc.ReadFile("C:\\KIVO\\README.TXT"), "the new version");
    EXPECT_EQ(StampOf("C:\\KIVO\\README.TXT"), kNewStamp);
    EXPECT_EQ(setup::Session().BytesInstalled, 15);
    // 15 of 1000 bytes are 1.5 percent; the fraction is dropped.
    EXPECT_EQ(Field(setup::kPercentField), "1");
}

TEST_F(InstallFileTest, NoKeepsTheOldFileAndItsDateAndStillAdvances) {
    PrepareReplacement();
    // Makes the 11 bytes of the kept file exactly half of the total.
    setup::Session().TotalSize = 22;
    hosted::QueueMessageBoxAnswer(win::IDNO);

    EXPECT_FALSE(Install("README.TXT", "%PROG%README.TXT"));

    EXPECT_EQ(pc.ReadFile("C:\\KIVO\\README.TXT"), "old version");
    EXPECT_EQ(StampOf("C:\\KIVO\\README.TXT"), kOldStamp);
    // The size of the file that was kept is counted, not the 15 bytes of the one refused, so the
    // progress still moves on.
    EXPECT_EQ(setup::Session().BytesInstalled, 11);
    EXPECT_EQ(Field(setup::kPercentField), "50");
}

TEST_F(InstallFileTest, ProtectedNamesAreReplacedUnaskedOnlyInCapitals) {
    struct Case {
        std::string hostName;    // the existing file
        std::string targetValue; // as the script names it
        bool asked;
    };
    // The name is compared as the script spells it: kivo.cfg reaches the same file on the disk as
    // KIVO.CFG, but the user is asked.
    const Case cases[] = {
        {"KIVO.CFG", "%PROG%KIVO.CFG", false},        {"KIVO.CFG", "%PROG%kivo.cfg", true},
        {"SETUP.INI", "%PROG%SETUP.INI", false},      {"MOPAKX.DLL", "%PROG%MOPAKX.DLL", false},
        {"ZORBAXRT.DLL", "%PROG%zorbaxrt.dll", true}, {"OTHER.DAT", "%PROG%OTHER.DAT", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.targetValue);
        // Starts each round with no recorded boxes, so the count below belongs to this case alone.
        hosted::UseScriptedFrontEnd();
        setup::Session().BytesInstalled = 0;
        // Written in each round, because KIVO.CFG occurs twice and the first case leaves the new
        // contents in it.
        pc.WriteFile("C:\\KIVO\\" + c.hostName, "old");
        pc.WriteFile("A:\\" + c.hostName, "new!");
        if (c.asked) hosted::QueueMessageBoxAnswer(win::IDYES);

        EXPECT_FALSE(Install(c.hostName, c.targetValue));

        EXPECT_EQ(Boxes().size(), c.asked ? 1u : 0u);
        EXPECT_EQ(pc.ReadFile("C:\\KIVO\\" + c.hostName), "new!");
        EXPECT_EQ(setup::Session().BytesInstalled, 4);
    }
}

TEST_F(InstallFileTest, ASourceMissingFromTheDisketteShowsAnUnknownDate) {
    pc.WriteFile("C:\\KIVO\\README.TXT", "old version");
    SetStamp("C:\\KIVO\\README.TXT", kOldStamp);
    hosted::QueueMessageBoxAnswer(win::IDYES);
    hosted::QueueMessageBoxAnswer(win::IDCANCEL);

    // The replace question comes before the source is opened, so the user can say Yes to a file
    // that then turns out to be missing from the drive.
    EXPECT_TRUE(Install("README.TXT", "%PROG%README.TXT", 2));

    ASSERT_EQ(Boxes().size(), 2u);
    // The last 26 characters are exactly the length of the expected ending.
    EXPECT_EQ(Boxes()[0].text.substr(Boxes()[0].text.size() - 26), "setup disk, dated unknown?");
    EXPECT_EQ(Boxes()[1].text, kDiskTwoPrompt);
}

// Gives the machine a set of two diskettes, with DISK2.DAT only on the second.
class DisketteTest : public InstallFileTest {
  protected:
    void SetUp() override {
        InstallFileTest::SetUp();
        std::string error;
        ASSERT_TRUE(hosted::SetDiskettes({pc.DisketteFolder(1), pc.DisketteFolder(2)}, &error))
            << error;
        // Written into the folder of diskette 2 itself; drive A: does not show the file until that
        // diskette is inserted.
        test_support::VirtualPc::WriteHostFile(pc.DisketteFolder(2) + "/DISK2.DAT",
                                               std::string(100, '2'));
    }
};

TEST_F(DisketteTest, AFileOfDiskTwoIsCopiedAfterTheDisketteIsSwapped) {
    // The second argument puts diskette 2 into the drive along with the OK, so the next attempt
    // finds the file.
    hosted::QueueMessageBoxAnswer(win::IDOK, 2);

    EXPECT_FALSE(Install("DISK2.DAT", "%PROG%DISK2.DAT", 2));

    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, kDiskTwoPrompt);
    EXPECT_EQ(Boxes()[0].caption, "SETUP");
    EXPECT_EQ(Boxes()[0].type, win::MB_ICONINFORMATION | win::MB_OKCANCEL);
    EXPECT_EQ(pc.ReadFile("C:\\KIVO\\DISK2.DAT"), std::string(100, '2'));
    EXPECT_EQ(setup::Session().BytesInstalled, 100);
    EXPECT_EQ(Field(setup::kPercentField), "10");
}

TEST_F(DisketteTest, OkWithoutTheDisketteAsksAgainAndCancelStops) {
    // No diskette number here: OK is pressed with the wrong diskette still in the drive, which
    // must lead to the same prompt and not to an error.
    hosted::QueueMessageBoxAnswer(win::IDOK);
    hosted::QueueMessageBoxAnswer(win::IDCANCEL);

    EXPECT_TRUE(Install("DISK2.DAT", "%PROG%DISK2.DAT", 2));

    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1].text, kDiskTwoPrompt);
    // Cancel at a prompt is also noted in the session, not just returned to the caller.
    EXPECT_TRUE(setup::Session().CancelRequested);
    EXPECT_EQ(setup::Session().BytesInstalled, 0);
    EXPECT_EQ(Field(setup::kPercentField), "");
}

TEST_F(InstallFileTest, AFullDestinationGivesTheDiskSpacePrompt) {
    // Large enough to need more than one write, as the fault strikes at the second.
    pc.WriteFile("A:\\BIG.DAT", std::string(20000, 'b'));
    // The second block written falls short, as on a full disk; the retry writes it all.
    hosted::InjectShortWrite(2, 100, "BIG.DAT");
    hosted::QueueMessageBoxAnswer(win::IDOK);

    EXPECT_FALSE(Install("BIG.DAT", "%PROG%BIG.DAT"));

    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, kDiskSpacePrompt);
    // Equal contents show that the second attempt writes the file from its start and does not add
    // to the part already there.
    EXPECT_EQ(pc.ReadFile("C:\\KIVO\\BIG.DAT"), std::string(20000, 'b'));
    EXPECT_EQ(setup::Session().BytesInstalled, 20000);
}

TEST_F(InstallFileTest, AFailedReadGivesTheDiskettePromptAndCancelAddsNothing) {
    pc.WriteFile("A:\\BAD.DAT", std::string(9000, 'x'));
    hosted::InjectReadFailure(2, "BAD.DAT");
    hosted::QueueMessageBoxAnswer(win::IDCANCEL);

    // Disk 2 is passed only to be seen in the prompt: a read error in the middle of a file is
    // treated like a missing diskette.
    EXPECT_TRUE(Install("BAD.DAT", "%PROG%BAD.DAT", 2));

    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, kDiskTwoPrompt);
    EXPECT_EQ(setup::Session().BytesInstalled, 0);
}

TEST_F(InstallFileTest, PercentageIsCappedAt100AndLeftAloneWithoutATotal) {
    pc.WriteFile("A:\\ONE.DAT", std::string(600, '1'));
    pc.WriteFile("A:\\TWO.DAT", std::string(600, '2'));
    pc.WriteFile("A:\\EMPTY.DAT", "");

    EXPECT_FALSE(Install("ONE.DAT", "%PROG%ONE.DAT"));
    EXPECT_EQ(Field(setup::kPercentField), "60");
    EXPECT_FALSE(Install("TWO.DAT", "%PROG%TWO.DAT"));
    // Only the display is capped at 100; the count itself goes on to 1200.
    EXPECT_EQ(setup::Session().BytesInstalled, 1200);
    EXPECT_EQ(Field(setup::kPercentField), "100");

    // An empty file adds nothing and leaves the field as it was.
    win::SetDlgItemText(dialog, setup::kPercentField, "");
    EXPECT_FALSE(Install("EMPTY.DAT", "%PROG%EMPTY.DAT"));
    EXPECT_TRUE(pc.Exists("C:\\KIVO\\EMPTY.DAT"));
    EXPECT_EQ(Field(setup::kPercentField), "");

    // With no positive total there is no percentage to work out, and the field must be left alone.
    // The names become NOTOTAL0.DAT and NOTOTAL5.DAT, so the second round meets no existing file
    // and no question.
    for (win::LONG total : {0, -5}) {
        setup::Session().TotalSize = total;
        EXPECT_FALSE(Install("ONE.DAT", "%PROG%NOTOTAL" + std::to_string(-total) + ".DAT"));
        EXPECT_EQ(Field(setup::kPercentField), "") << total;
    }
    // 1200 from the first two files, 0 from the empty one and twice 600 from the rounds without a
    // total.
    EXPECT_EQ(setup::Session().BytesInstalled, 2400);
}

TEST_F(InstallFileTest, ACancelDuringTheCopyLetsTheFirstAttemptRunButAddsNothing) {
    pc.WriteFile("A:\\KIVO.EXE", std::string(300, 'k'));
    // The message waits in the queue until the copier handles messages during Install, just as a
    // click on Cancel would.
    win::PostMessage(dialog, win::WM_COMMAND, win::IDCANCEL, 0);

    EXPECT_TRUE(Install("KIVO.EXE", "%PROG%KIVO.EXE"));

    // The finished file stays on the disk, although the call reports a stop and its bytes are not
    // counted.
    EXPECT_EQ(pc.ReadFile("C:\\KIVO\\KIVO.EXE"), std::string(300, 'k'));
    EXPECT_EQ(setup::Session().BytesInstalled, 0);
    EXPECT_EQ(Field(setup::kPercentField), "");
}

TEST_F(InstallFileTest, ACancelBeforeAFailedAttemptAsksNothing) {
    win::PostMessage(dialog, win::WM_COMMAND, win::IDCANCEL, 0);

    EXPECT_TRUE(Install("MISSING.DAT", "%PROG%MISSING.DAT"));

    // A missing source would normally bring up the diskette prompt; after a cancel the user is not
    // asked again.
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(InstallFileTest, TargetsWithoutMacroAndInTheWindowsDirectories) {
    pc.WriteFile("A:\\A.DAT", "a");
    pc.MakeFolder("C:\\OTHER");
    struct Case {
        std::string value;
        std::string target;
    };
    // A plain path is used as it is, and each macro stands for its own directory, with or without
    // a backslash after it.
    const Case cases[] = {
        {"C:\\OTHER\\A.DAT", "C:\\OTHER\\A.DAT"},
        {"%WIN%A.DAT", "C:\\WINDOWS\\A.DAT"},
        {"%sys%\\A.DAT", "C:\\WINDOWS\\SYSTEM\\A.DAT"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Install("A.DAT", c.value)) << c.value;
        EXPECT_EQ(setup::Session().TargetPath.str(), c.target);
        EXPECT_EQ(Field(setup::kCurrentFileField), c.target);
        EXPECT_EQ(pc.ReadFile(c.target), "a");
    }
}

} // namespace

namespace {

TEST_F(InstallFileTest, LongPathsAndMessagesAreHeldWhole) {
    // A destination of 250 characters: target path and replace prompt pass 255 characters.
    std::string destDir = "C:\\";
    // Each step adds 40 characters, so the length goes from 3 to 243; the last folder makes it
    // 250, and the target with README.TXT has 260.
    while (destDir.size() < 240)
        destDir += std::string(39, 'D') + "\\";
    destDir += "EEEEEE\\";
    pc.MakeFolder(destDir.substr(0, destDir.size() - 1));
    setup::Session().DestDir.assign(destDir);
    const std::string target = destDir + "README.TXT";
    // If the path were shorter, the test would pass without trying the lengths it is about.
    ASSERT_GT(target.size(), 255u);
    pc.WriteFile(target, "old version");
    pc.WriteFile("A:\\README.TXT", "the new version");
    hosted::QueueMessageBoxAnswer(win::IDYES);

    EXPECT_FALSE(Install("README.TXT", "%PROG%README.TXT"));

    EXPECT_EQ(setup::Session().TargetPath.str(), target);
    EXPECT_EQ(Field(setup::kCurrentFileField), target);
    ASSERT_EQ(Boxes().size(), 1u);
    // "The file " has 9 characters, and the last one compared is the space after the path.
    EXPECT_EQ(Boxes()[0].text.substr(0, 9 + target.size() + 1), "The file " + target + " ");
    // The closing question mark proves that the end of the long message was not cut off.
    EXPECT_EQ(Boxes()[0].text.back(), '?');
    EXPECT_EQ(pc.ReadFile(target), "the new version");
    EXPECT_EQ(setup::Session().BytesInstalled, 15);
}

} // namespace
