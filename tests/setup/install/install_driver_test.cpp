#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/kernel.h"
#include "tests/setup/install/install_fixture.h"
#include "tests/setup/packages/package_bytes.h"

namespace {

using package_bytes::Bytes;

// Copies the whole range, so the zero bytes inside a package list survive; building from a C
// string would stop at the first of them.
std::string Text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// One fresh package list whose header carries the mark "GEN" + n.
Bytes FreshList(int generation) {
    // The digit is one character, so the generation must stay between 0 and 9; 3 gives the mark
    // GEN3 followed by two zero bytes.
    const Bytes mark = {'G', 'E', 'N', static_cast<std::uint8_t>('0' + generation), 0, 0};
    return package_bytes::File(
        package_bytes::Header(mark, 0, 1),
        package_bytes::Numbered(std::string("G").append(std::to_string(generation)), 1, 1, "A:"));
}

// One group with one icon. It goes at the end of a script, and the scripts that use it also set
// NumGroups=1.
const char* kGroup = R"([Group1]
GroupCaption=Kivoshow
GroupFile=KIVO.GRP
NumIcons=1
[Icon1]
Caption=Kivoshow
CommandLine=%PROG%KIVO.EXE
IconFile=%PROG%KIVO.EXE
IconNum=0
)";

class InstallDriver : public install_fixture::Installation {};

TEST_F(InstallDriver, FirstInstallation) {
    // Path3 has a backslash after its macro and the other paths have none; both spellings must
    // lead into the same directory.
    Script(std::string("[Requirements]\nNumGroups=1\nNumFiles=3\nNumINI=1\n"
                       "[Files]\nFile1=README.TXT\nPath1=%PROG%README.TXT\nDisk1=1\n"
                       "File2=KIVO.CFG\nPath2=%WIN%KIVO.CFG\nDisk2=1\n"
                       "File3=KIVO.EXE\nPath3=%PROG%\\KIVO.EXE\nDisk3=1\n"
                       "[INI1]\nINIFile=%PROG%KIVO.INI\nAppName=Show\nKeyName=Folder\n"
                       "Entry=%PROG%\n") +
           kGroup);
    Disk(1, "README.TXT", "Read me first.\r\n");
    Disk(1, "KIVO.EXE", "MZ program");
    Disk(1, "KIVO.CFG", Text(FreshList(1)));

    Install();

    EXPECT_EQ(Read("C:\\KIVO\\README.TXT"), "Read me first.\r\n");
    EXPECT_EQ(Read("C:\\KIVO\\KIVO.EXE"), "MZ program");
    // The installation works from a copy of the script in the destination and deletes that copy at
    // the end.
    EXPECT_FALSE(pc.Exists("C:\\KIVO\\SETUP.INI"));
    // The diskette's list had 0 as its first header number and "A:" as the package's folder.
    // Merging makes them 1 and the destination, even though there was no earlier list to merge
    // with.
    EXPECT_EQ(Read("C:\\WINDOWS\\KIVO.CFG"),
              Text(package_bytes::File(package_bytes::Header({'G', 'E', 'N', '1', 0, 0}, 1, 1),
                                       package_bytes::Numbered("G1", 1, 1, "C:\\KIVO\\"))));
    // No list existed before, so the rotation had nothing to move and must not create empty
    // backups.
    EXPECT_FALSE(pc.Exists("C:\\WINDOWS\\KIVO.CFB"));
    EXPECT_FALSE(pc.Exists("C:\\WINDOWS\\KIVO.CF1"));
    EXPECT_EQ(ProgmanReceived().size(), 5u);
    char folder[64] = {};
    // Read back through the profile API with an empty default, so a missing key shows up as a
    // mismatch. The value proves that %PROG% is expanded in INI entries too, with its closing
    // backslash.
    win::GetPrivateProfileString("Show", "Folder", "", folder, sizeof folder, "C:\\KIVO\\KIVO.INI");
    EXPECT_STREQ(folder, "C:\\KIVO\\");

    EXPECT_EQ(Texts(), std::vector<std::string>{"The application was installed successfully!"});
    ASSERT_EQ(hosted::MessageBoxesShown().size(), 1u);
    EXPECT_EQ(hosted::MessageBoxesShown()[0].caption, "Kivo Setup");
    EXPECT_EQ(hosted::MessageBoxesShown()[0].type, win::MB_OK | win::MB_ICONINFORMATION);
    // Help is requested once, after a successful end, although this script installs no
    // KIVOHELP.HLP; the scripted front end only records the request.
    ASSERT_EQ(hosted::HelpRequests().size(), 1u);
    EXPECT_EQ(hosted::HelpRequests()[0].file, "C:\\KIVO\\KIVOHELP.HLP");
    EXPECT_EQ(hosted::HelpRequests()[0].command, win::HELP_CONTEXT);
    EXPECT_EQ(hosted::HelpRequests()[0].data, 200u);

    // Both directories end in a backslash, and the script path still names the copy in the
    // destination although that file is gone by now.
    const setup::SetupSession& session = setup::Session();
    EXPECT_EQ(session.SourceDir.view(), "A:\\");
    EXPECT_EQ(session.DestDir.view(), "C:\\KIVO\\");
    EXPECT_EQ(session.ScriptPath.view(), "C:\\KIVO\\SETUP.INI");
}

// Four installations on one machine: each keeps the list before it as KIVO.CFB and the one
// before that as KIVO.CF1.
TEST_F(InstallDriver, BackupRotationOverFourInstallations) {
    Script(std::string("[Requirements]\nNumGroups=1\nNumFiles=1\n"
                       "[Files]\nFile1=KIVO.CFG\nPath1=%WIN%KIVO.CFG\nDisk1=1\n") +
           kGroup);
    // Shortens a list to its mark and the package count in byte 7, such as "GEN2/2". A missing
    // file is passed on as it is, since it has no header to cut up.
    auto header = [this](const char* name) {
        const std::string bytes = Read(std::string("C:\\WINDOWS\\") + name);
        return bytes == "<missing>" ? bytes : bytes.substr(0, 4) + "/" + std::to_string(bytes[7]);
    };
    // One row for each installation, with the columns KIVO.CFG, KIVO.CFB and KIVO.CF1. The counts
    // in the backups show that the merged list is kept, not the fresh one: GEN2 moves on with its
    // 2 packages. In the fourth row GEN1 has dropped out.
    const std::vector<std::vector<std::string>> expected = {
        {"GEN1/1", "<missing>", "<missing>"},
        {"GEN2/2", "GEN1/1", "<missing>"},
        {"GEN3/3", "GEN2/2", "GEN1/1"},
        {"GEN4/4", "GEN3/3", "GEN2/2"},
    };
    for (int generation = 1; generation <= 4; ++generation) {
        SCOPED_TRACE("installation " + std::to_string(generation));
        Disk(1, "KIVO.CFG", Text(FreshList(generation)));
        Install();
        EXPECT_EQ(
            (std::vector<std::string>{header("KIVO.CFG"), header("KIVO.CFB"), header("KIVO.CF1")}),
            expected[generation - 1]);
    }
}

// What an earlier installation may leave beside the lists, and what this one makes of it
// before it rotates: a record of a rotation that went all the way (killed once the fresh list
// was installed) puts the lists back; a record cut short while it was written stands for no
// rotation; a dropped backup or an unfinished merged list without a record is removed. Either
// way the installation then merges the fresh list with the user's, once, and nothing of the
// earlier run stays.
TEST_F(InstallDriver, WhatAnEarlierInstallationLeftBesideTheListsIsPutRight) {
    Script(std::string("[Requirements]\nNumGroups=1\nNumFiles=1\n"
                       "[Files]\nFile1=KIVO.CFG\nPath1=%WIN%KIVO.CFG\nDisk1=1\n") +
           kGroup);
    Disk(1, "KIVO.CFG", Text(FreshList(3)));
    struct Case {
        const char* what;
        bool rotated; // the lists moved on as the earlier installation left them
        const char* record;
        const char* dropped;
        const char* unfinishedMerge;
    };
    const Case cases[] = {
        {"killed with the fresh list installed", true, "existed=1 list=1 backup=1 older=1\r\n",
         nullptr, nullptr},
        {"killed while writing the merged list", true, "existed=1 list=1 backup=1 older=1\r\n",
         nullptr, "half a merged list"},
        {"a record cut short", false, "existed=1 list=1 ba", nullptr, nullptr},
        {"a dropped backup without a record", false, nullptr, "dropped", nullptr},
        {"an unfinished merged list without a record", false, nullptr, nullptr, "half"},
    };
    const std::string windows = "C:\\WINDOWS\\";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"KIVO.CFG", "KIVO.CFB", "KIVO.CF1", "KIVO.CF2"})
            win::DosDelete((windows + name).c_str());
        // The user's list is generation 2, the one before it 1, and the oldest 0.
        if (c.rotated) {
            pc.WriteFile(windows + "KIVO.CFG", Text(FreshList(3)));
            pc.WriteFile(windows + "KIVO.CFB", Text(FreshList(2)));
            pc.WriteFile(windows + "KIVO.CF1", Text(FreshList(1)));
            pc.WriteFile(windows + "KIVO.CF2", Text(FreshList(0)));
        } else {
            pc.WriteFile(windows + "KIVO.CFG", Text(FreshList(2)));
            pc.WriteFile(windows + "KIVO.CFB", Text(FreshList(1)));
            pc.WriteFile(windows + "KIVO.CF1", Text(FreshList(0)));
        }
        if (c.record != nullptr) pc.WriteFile(windows + "KIVO.CFR", c.record);
        if (c.dropped != nullptr) pc.WriteFile(windows + "KIVO.CF2", c.dropped);
        if (c.unfinishedMerge != nullptr) pc.WriteFile(windows + "KIVO.CFN", c.unfinishedMerge);

        Install();

        EXPECT_EQ(Read(windows + "KIVO.CFB"), Text(FreshList(2)));
        EXPECT_EQ(Read(windows + "KIVO.CF1"), Text(FreshList(1)));
        const std::string merged = Read(windows + "KIVO.CFG");
        ASSERT_GE(merged.size(), 8u);
        EXPECT_EQ(merged.substr(0, 4), "GEN3");
        EXPECT_EQ(merged[7], 2) << "the fresh package and the user's";
        for (const char* left : {"KIVO.CF2", "KIVO.CFR", "KIVO.CFN"})
            EXPECT_FALSE(pc.Exists(windows + left)) << left;
        EXPECT_FALSE(pc.Exists("C:\\KIVO\\SETUP.INI"));
        setup::ReleaseSession();
    }
}

// The record of the rotation cannot be written (its name is taken by a folder): the lists are
// moved on all the same, so that the fresh list does not replace the user's, and an
// installation that is then cancelled still puts them back.
TEST_F(InstallDriver, WithoutItsRecordAStoppedInstallationStillPutsTheListsBack) {
    Script("[Requirements]\nNumGroups=1\nNumFiles=2\n[Files]\n"
           "File1=KIVO.CFG\nPath1=%WIN%KIVO.CFG\nDisk1=1\n"
           "File2=KIVOHELP.HLP\nPath2=%PROG%KIVOHELP.HLP\nDisk2=2\n");
    Disk(1, "KIVO.CFG", Text(FreshList(3)));
    pc.MakeFolder("C:\\WINDOWS\\KIVO.CFR");
    pc.WriteFile("C:\\WINDOWS\\KIVO.CFG", Text(FreshList(2)));
    pc.WriteFile("C:\\WINDOWS\\KIVO.CFB", Text(FreshList(1)));
    pc.WriteFile("C:\\WINDOWS\\KIVO.CF1", Text(FreshList(0)));
    bool freshInstalled = false;
    answer = [&](const hosted::MessageBoxEvent&) {
        freshInstalled = Read("C:\\WINDOWS\\KIVO.CFG") == Text(FreshList(3)) &&
                         Read("C:\\WINDOWS\\KIVO.CFB") == Text(FreshList(2));
        return win::IDCANCEL; // at the prompt for diskette 2
    };

    Install();

    EXPECT_TRUE(freshInstalled) << "the lists had moved on before the prompt";
    EXPECT_EQ(Texts(), std::vector<std::string>{
                           "Please insert disk 2 and click on OK, or select Cancel to quit."});
    EXPECT_EQ(Read("C:\\WINDOWS\\KIVO.CFG"), Text(FreshList(2)));
    EXPECT_EQ(Read("C:\\WINDOWS\\KIVO.CFB"), Text(FreshList(1)));
    EXPECT_EQ(Read("C:\\WINDOWS\\KIVO.CF1"), Text(FreshList(0)));
    EXPECT_FALSE(pc.Exists("C:\\WINDOWS\\KIVO.CF2"));
}

// KIVO.CF1 is read-only and cannot be deleted: the failure is ignored, the rename onto it
// fails as well, and the list still moves on to KIVO.CFB.
TEST_F(InstallDriver, ARotationStepThatFailsDoesNotStopTheNext) {
    Script(std::string("[Requirements]\nNumGroups=1\n") + kGroup);
    pc.WriteFile("C:\\WINDOWS\\KIVO.CF1", "oldest");
    // Asserted, because without the read-only attribute the deletion would succeed and the test
    // would prove nothing.
    ASSERT_EQ(win::DosSetAttributes("C:\\WINDOWS\\KIVO.CF1", win::DOS_ATTR_READONLY), win::DOS_OK);
    pc.WriteFile("C:\\WINDOWS\\KIVO.CFG", Text(FreshList(1)));

    Install();

    // The old content shows that neither the deletion nor the rename touched the file.
    EXPECT_EQ(Read("C:\\WINDOWS\\KIVO.CF1"), "oldest");
    EXPECT_EQ(Read("C:\\WINDOWS\\KIVO.CFB"), Text(FreshList(1)));
    // Other messages may come before the success message, so only the last one is compared; back()
    // needs a list that is not empty.
    ASSERT_FALSE(Texts().empty());
    EXPECT_EQ(Texts().back(), "The application was installed successfully!");
}

// A script that installs at most one file besides itself, with the group count the session must
// end with and whether help is opened. In these cases help goes with having a group.
struct ShortScriptCase {
    const char* what;
    std::string script;
    int groupCount;
    bool help;
};

TEST_F(InstallDriver, OnlyTheScriptAndSupplementaryScripts) {
    const std::vector<ShortScriptCase> cases = {
        {"NumFiles 0", std::string("[Requirements]\nNumGroups=1\nNumFiles=0\n") + kGroup, 1, true},
        {"NumFiles missing", std::string("[Requirements]\nNumGroups=1\n") + kGroup, 1, true},
        {"supplementary script",
         "[Requirements]\nNumFiles=1\n[Files]\nFile1=EXTRA.PKG\nPath1=%PROG%EXTRA.PKG\nDisk1=1\n",
         0, false},
    };
    Disk(1, "EXTRA.PKG", "extra");
    for (const ShortScriptCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The rounds share one machine, so the recorded boxes, help requests and Program Manager
        // commands are cleared first. A leftover KIVO.CFG would be rotated and could bring a
        // message of its own, which the exact comparison of the texts does not allow.
        FreshFrontEnd();
        hosted::ClearProgramManagerCommands();
        std::error_code ignored;
        std::filesystem::remove(pc.HostPath("C:\\WINDOWS\\KIVO.CFG"), ignored);
        Script(c.script);
        Install();
        EXPECT_FALSE(pc.Exists("C:\\KIVO\\SETUP.INI"));
        EXPECT_EQ(setup::Session().GroupCount, c.groupCount);
        EXPECT_FALSE(ProgmanReceived().empty()); // the after-steps ran
        EXPECT_EQ(Texts(), std::vector<std::string>{"The application was installed successfully!"});
        EXPECT_EQ(hosted::HelpRequests().size(), c.help ? 1u : 0u);
    }
    EXPECT_EQ(Read("C:\\KIVO\\EXTRA.PKG"), "extra");
}

TEST_F(InstallDriver, SkippedEntriesOfTheFileList) {
    // Entry 2 has no name, entry 3 no path, entry 4 disk 0 and entry 5 a negative disk; entry 6 is
    // complete but lies beyond NumFiles=5.
    Script("[Requirements]\nNumFiles=5\n[Files]\n"
           "File1=A.TXT\nPath1=%PROG%A.TXT\nDisk1=1\n"
           "Path2=%PROG%B.TXT\nDisk2=1\n"
           "File3=C.TXT\nDisk3=1\n"
           "File4=D.TXT\nPath4=%PROG%D.TXT\nDisk4=0\n"
           "File5=E.TXT\nPath5=%PROG%E.TXT\nDisk5=-1\n"
           "File6=F.TXT\nPath6=%PROG%F.TXT\nDisk6=1\n");
    // All six files are on the diskette, so one that is not installed was skipped and not just
    // missing.
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT", "D.TXT", "E.TXT", "F.TXT"})
        Disk(1, name, name);
    Install();
    EXPECT_TRUE(pc.Exists("C:\\KIVO\\A.TXT"));
    for (const char* name : {"B.TXT", "C.TXT", "D.TXT", "E.TXT", "F.TXT"})
        EXPECT_FALSE(pc.Exists(std::string("C:\\KIVO\\") + name)) << name;
    // Skipped entries cause no prompt and do not stand in the way of success.
    EXPECT_EQ(Texts(), std::vector<std::string>{"The application was installed successfully!"});
}

// The user cancels at the diskette prompt of the third of ten files.
TEST_F(InstallDriver, CancelDuringTheThirdOfTenFiles) {
    std::string script = "[Requirements]\nNumGroups=1\nNumFiles=10\nNumINI=1\n[Files]\n";
    for (int n = 1; n <= 10; ++n) {
        const std::string i = std::to_string(n);
        script += "File" + i + "=FILE" + i + ".TXT\nPath" + i + "=%PROG%FILE" + i + ".TXT\nDisk" +
                  i + "=1\n";
        // Only file 3 is missing from the diskette, which brings up the prompt; files 4 to 10
        // could be copied if the installer went on.
        if (n != 3) Disk(1, "FILE" + i + ".TXT", "file " + i);
    }
    script += "[INI1]\nINIFile=%PROG%KIVO.INI\nAppName=Show\nKeyName=Folder\nEntry=%PROG%\n";
    Script(script + kGroup);
    answer = [](const hosted::MessageBoxEvent&) { return win::IDCANCEL; };

    Install();

    // Files copied before the Cancel stay; nothing is rolled back.
    EXPECT_EQ(Read("C:\\KIVO\\FILE1.TXT"), "file 1");
    EXPECT_EQ(Read("C:\\KIVO\\FILE2.TXT"), "file 2");
    for (int n = 3; n <= 10; ++n)
        EXPECT_FALSE(pc.Exists("C:\\KIVO\\FILE" + std::to_string(n) + ".TXT")) << n;
    EXPECT_TRUE(ProgmanReceived().empty());
    EXPECT_FALSE(pc.Exists("C:\\KIVO\\KIVO.INI"));
    EXPECT_EQ(Texts(), std::vector<std::string>{
                           "Please insert disk 1 and click on OK, or select Cancel to quit."});
    EXPECT_TRUE(hosted::HelpRequests().empty());
    EXPECT_FALSE(pc.Exists("C:\\KIVO\\SETUP.INI"));
    // Still 0 although the script says NumGroups=1: a cancelled file list ends the installation
    // before the groups are read.
    EXPECT_EQ(setup::Session().GroupCount, 0);
}

// A Cancel that arrives while the package list is merged: the after-steps all run, but no
// success is claimed and no help is opened.
TEST_F(InstallDriver, CancelDuringTheAfterSteps) {
    Script(std::string("[Requirements]\nNumGroups=1\nNumINI=1\n"
                       "[INI1]\nINIFile=%PROG%KIVO.INI\nAppName=Show\nKeyName=Folder\n"
                       "Entry=%PROG%\n") +
           kGroup);
    // The rotation moves this list away and the script installs no fresh one, so the merge has
    // something to tell the user. That message gives the test its moment to cancel.
    pc.WriteFile("C:\\WINDOWS\\KIVO.CFG", Text(FreshList(1)));
    // The box itself is answered with OK, so the cancel is known through the session's flag alone.
    answer = [](const hosted::MessageBoxEvent&) {
        setup::Session().CancelRequested = true; // as the dialog's Cancel does
        return win::IDOK;
    };

    Install();

    // The same five commands as in an undisturbed installation.
    EXPECT_EQ(ProgmanReceived().size(), 5u);
    EXPECT_TRUE(pc.Exists("C:\\KIVO\\KIVO.INI"));
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0].rfind("Your original KIVO.CFG file", 0), 0u);
    EXPECT_TRUE(hosted::HelpRequests().empty());
    EXPECT_FALSE(pc.Exists("C:\\KIVO\\SETUP.INI"));
}

// The script itself cannot be installed: nothing of the list is tried.
TEST_F(InstallDriver, ScriptThatCannotBeInstalled) {
    Script("[Requirements]\nNumGroups=1\nNumFiles=1\n[Files]\nFile1=A.TXT\nPath1=%PROG%A.TXT\n"
           "Disk1=1\n");
    Disk(1, "A.TXT", "a");
    pc.MakeFolder("C:\\KIVO\\SETUP.INI"); // a directory where the copy should go
    // OK would only try the blocked copy again, so the handler has to cancel for the test to end.
    answer = [](const hosted::MessageBoxEvent&) { return win::IDCANCEL; };

    Install();

    EXPECT_FALSE(pc.Exists("C:\\KIVO\\A.TXT"));
    EXPECT_TRUE(ProgmanReceived().empty());
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0].rfind("Unable to write the file to the destination drive.", 0), 0u);
    // The script path moves to the destination only once the copy has succeeded; here it still
    // names the diskette.
    EXPECT_EQ(setup::Session().ScriptPath.view(), "A:\\SETUP.INI");
    // The clean-up must not remove a directory that happens to have the name of the script's copy.
    EXPECT_TRUE(std::filesystem::is_directory(pc.HostPath("C:\\KIVO\\SETUP.INI")));
}

} // namespace
