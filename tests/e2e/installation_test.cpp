// The sample product installed by the hosted setup program from an answers file: a first
// installation, a reinstallation over it, and a cancel half-way, each checked on what it left
// on drive C.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

using e2e::Exists;
using e2e::IniValue;
using e2e::ReadFile;
using e2e::ReadIni;

constexpr const char* kDiskettePrompt =
    "Please insert disk 2 and click on OK, or select Cancel to quit.";

// A text as the transcript writes it: backslashes doubled.
std::string InTranscript(const std::string& text) {
    std::string escaped;
    for (char c : text)
        escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return escaped;
}

std::string Source(const std::string& name) {
    return ReadFile(std::string(SAMPLE_SOURCES) + "/" + name);
}

// Every installed file with the source it came from (plain or expanded).
const std::vector<std::pair<std::string, std::string>> kInstalledFiles = {
    {"KIVO/README.TXT", "README.TXT"},         {"KIVO/KIVOHELP.HLP", "KIVOHELP.HLP"},
    {"KIVO/SUNRISE.BMP", "media/SUNRISE.BMP"}, {"KIVO/BIRDS.WAV", "media/BIRDS.WAV"},
    {"KIVO/WAVES.BMP", "media/WAVES.BMP"},     {"KIVO/SURF.WAV", "media/SURF.WAV"},
    {"KIVO/KIVOSHOW.EXE", "KIVOSHOW.EXE"},     {"KIVO/KIVOEDIT.EXE", "KIVOEDIT.EXE"},
    {"WINDOWS/KIVO.SCR", "KIVO.SCR"},          {"KIVO/STARS.BMP", "media/STARS.BMP"},
    {"KIVO/OWL.WAV", "media/OWL.WAV"},         {"KIVO/LICENSE.TXT", "LICENSE.TXT"},
};

// The answers of a first installation: Start with the default destination, diskette 2 when
// asked for it, OK to the success message.
constexpr const char* kFirstInstallation = "key enter\n"
                                           "answer ok diskette 2\n"
                                           "answer ok\n";

void ExpectInstalledFiles(const e2e::SampleMachine& pc) {
    for (const auto& [target, source] : kInstalledFiles) {
        SCOPED_TRACE(target);
        ASSERT_TRUE(Exists(pc.OnC(target)));
        EXPECT_EQ(ReadFile(pc.OnC(target)), Source(source));
    }
    EXPECT_EQ(ReadFile(pc.OnC("WINDOWS/SYSTEM/MOPAK2.DLL")), ReadFile(pc.Disk(1) + "/MOPAK2.DLL"));
    EXPECT_FALSE(Exists(pc.OnC("KIVO/SETUP.INI"))) << "the script's copy is removed";
}

void ExpectGroupsAndIni(const e2e::SampleMachine& pc) {
    const e2e::IniFile progman = ReadIni(pc.OnC("WINDOWS/PROGMAN.INI"));
    EXPECT_EQ(IniValue(progman, "Groups", "Group1"), "C:\\WINDOWS\\KIVOSHOW.GRP");
    EXPECT_EQ(IniValue(progman, "Groups", "Group2"), "C:\\WINDOWS\\KIVOSHWS.GRP");

    const e2e::IniFile main = ReadIni(pc.OnC("WINDOWS/KIVOSHOW.GRP"));
    EXPECT_EQ(IniValue(main, "Group", "Name"), "Kivoshow");
    EXPECT_EQ(IniValue(main, "Item1", "Name"), "Kivoshow");
    EXPECT_EQ(IniValue(main, "Item1", "Command"), "C:\\KIVO\\KIVOSHOW.EXE");
    EXPECT_EQ(IniValue(main, "Item1", "IconPath"), "C:\\KIVO\\KIVOSHOW.EXE");
    EXPECT_EQ(IniValue(main, "Item2", "Name"), "Kivoshow Editor");
    EXPECT_EQ(IniValue(main, "Item3", "Name"), "Read Me");
    EXPECT_EQ(IniValue(main, "Item3", "Command"), "C:\\WINDOWS\\NOTEPAD.EXE C:\\KIVO\\README.TXT");
    EXPECT_EQ(main.count("ITEM4"), 0u) << "three icons, none twice";
    const e2e::IniFile shows = ReadIni(pc.OnC("WINDOWS/KIVOSHWS.GRP"));
    EXPECT_EQ(IniValue(shows, "Group", "Name"), "Kivoshow Shows");
    EXPECT_EQ(IniValue(shows, "Item1", "Name"), "Kivoshow") << "the second group reads Icon1";
    EXPECT_EQ(shows.count("ITEM2"), 0u);

    const e2e::IniFile win = ReadIni(pc.OnC("WINDOWS/WIN.INI"));
    EXPECT_EQ(IniValue(win, "windows", "ScreenSaveActive"), "1");
    EXPECT_EQ(IniValue(win, "windows", "ScreenSaveTimeOut"), "300");
    EXPECT_EQ(IniValue(win, "Kivoshow", "InstallDir"), "C:\\KIVO\\");
    EXPECT_EQ(IniValue(ReadIni(pc.OnC("WINDOWS/SYSTEM.INI")), "boot", "SCRNSAVE.EXE"),
              "C:\\WINDOWS\\KIVO.SCR");
    EXPECT_EQ(IniValue(ReadIni(pc.OnC("KIVO/KIVO.INI")), "Settings", "Packages"),
              "C:\\WINDOWS\\KIVO.CFG");
}

// The three packages the sample brings, with their names re-based on C:\KIVO\.
const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>
    kSamplePackages = {
        {"Sunrise", {{"C:\\KIVO\\SUNRISE.BMP", "C:\\KIVO\\BIRDS.WAV"}}},
        {"Seaside",
         {{"C:\\KIVO\\WAVES.BMP", "C:\\KIVO\\SURF.WAV"},
          {"C:\\KIVO\\SUNRISE.BMP", "C:\\KIVO\\SURF.WAV"}}},
        {"Night", {{"C:\\KIVO\\STARS.BMP", "C:\\KIVO\\OWL.WAV"}}},
};

void ExpectPackages(const e2e::PackageList& list, int copies) {
    ASSERT_TRUE(list.whole);
    ASSERT_EQ(list.header.size(), 8u);
    EXPECT_EQ(std::string(list.header.begin(), list.header.begin() + 6), "KIVO01");
    EXPECT_EQ(list.header[6], 1) << "a merged list";
    ASSERT_EQ(list.packages.size(), kSamplePackages.size() * copies);
    for (std::size_t i = 0; i < list.packages.size(); ++i) {
        const auto& [title, pairs] = kSamplePackages[i % kSamplePackages.size()];
        EXPECT_EQ(list.packages[i].title, title);
        EXPECT_EQ(list.packages[i].pairs, pairs);
    }
}

TEST(SampleInstallation, FirstInstallation) {
    e2e::SampleMachine pc;
    ASSERT_EQ(pc.RunWithAnswers(kFirstInstallation), 0) << pc.Output();
    ExpectInstalledFiles(pc);
    ExpectGroupsAndIni(pc);
    ExpectPackages(e2e::ReadPackageList(pc.OnC("WINDOWS/KIVO.CFG")), 1);
    EXPECT_FALSE(Exists(pc.OnC("WINDOWS/KIVO.CFB"))) << "nothing to keep on a first installation";
    const std::string transcript = pc.Transcript();
    EXPECT_NE(transcript.find(kDiskettePrompt), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("The application was installed successfully!"), std::string::npos);
    EXPECT_NE(transcript.find(InTranscript("help \"C:\\KIVO\\KIVOHELP.HLP\" at context 200")),
              std::string::npos)
        << "the help is opened at the end";
}

// The second installation asks before replacing each installed file (the protected names
// MOPAK2.DLL, KIVO.CFG and SETUP.INI excepted); the user keeps an edited README.TXT. The
// first installation's package list becomes KIVO.CFB and its packages are added again.
TEST(SampleInstallation, ReinstallationOverTheFirst) {
    e2e::SampleMachine pc;
    ASSERT_EQ(pc.RunWithAnswers(kFirstInstallation), 0) << pc.Output();
    std::ofstream(pc.OnC("KIVO/README.TXT"), std::ios::trunc) << "my own notes\r\n";

    const std::string answers = "key enter\n"
                                "answer no\n"  // README.TXT: keep the user's
                                "answer yes\n" // KIVOHELP.HLP
                                "answer yes\n" // SUNRISE.BMP
                                "answer yes\n" // BIRDS.WAV
                                "answer yes\n" // WAVES.BMP
                                "answer yes\n" // SURF.WAV
                                "answer yes\n" // KIVOSHOW.EXE
                                "answer ok diskette 2\n"
                                "answer yes\n" // KIVOEDIT.EXE
                                "answer yes\n" // KIVO.SCR
                                "answer yes\n" // STARS.BMP
                                "answer yes\n" // OWL.WAV
                                "answer yes\n" // LICENSE.TXT
                                "answer ok\n"  // the merged package list
                                "answer ok\n"; // success
    ASSERT_EQ(pc.RunWithAnswers(answers), 0) << pc.Output() << pc.Transcript();

    EXPECT_EQ(ReadFile(pc.OnC("KIVO/README.TXT")), "my own notes\r\n");
    EXPECT_EQ(ReadFile(pc.OnC("KIVO/KIVOSHOW.EXE")), Source("KIVOSHOW.EXE"));
    ExpectGroupsAndIni(pc);
    ExpectPackages(e2e::ReadPackageList(pc.OnC("WINDOWS/KIVO.CFG")), 2);
    ExpectPackages(e2e::ReadPackageList(pc.OnC("WINDOWS/KIVO.CFB")), 1);
    const std::string transcript = pc.Transcript();
    EXPECT_NE(transcript.find("Your original KIVO.CFG file, if any, was renamed to KIVO.CFB and "
                              "its packages were added to the new KIVO.CFG file."),
              std::string::npos)
        << transcript;
    EXPECT_NE(transcript.find(InTranscript("The file C:\\KIVO\\README.TXT already exists")),
              std::string::npos);
    EXPECT_EQ(
        transcript.find(InTranscript("The file C:\\WINDOWS\\SYSTEM\\MOPAK2.DLL already exists")),
        std::string::npos)
        << "a protected name is replaced without asking";
}

// Cancel at the prompt for diskette 2: the files of diskette 1 are in place, nothing of
// diskette 2 (the packed file asked for is not even created), no group, no INI entry, and the
// package lists as they were: this machine had none, so the fresh list is gone again.
TEST(SampleInstallation, CancelHalfWay) {
    e2e::SampleMachine pc;
    // Cancelled by the user at the diskette prompt.
    ASSERT_EQ(pc.RunWithAnswers("key enter\nanswer cancel\n"), 4) << pc.Output();
    EXPECT_EQ(ReadFile(pc.OnC("KIVO/README.TXT")), Source("README.TXT"));
    EXPECT_EQ(ReadFile(pc.OnC("KIVO/SURF.WAV")), Source("media/SURF.WAV"));
    EXPECT_FALSE(Exists(pc.OnC("KIVO/KIVOSHOW.EXE")));
    EXPECT_FALSE(Exists(pc.OnC("KIVO/KIVOEDIT.EXE")));
    EXPECT_FALSE(Exists(pc.OnC("WINDOWS/KIVO.SCR")));
    EXPECT_FALSE(Exists(pc.OnC("KIVO/SETUP.INI")));
    EXPECT_FALSE(Exists(pc.OnC("WINDOWS/KIVOSHOW.GRP")));
    EXPECT_NE(IniValue(ReadIni(pc.OnC("WINDOWS/WIN.INI")), "windows", "ScreenSaveTimeOut"), "300");
    for (const char* list : {"KIVO.CFG", "KIVO.CFB", "KIVO.CF1", "KIVO.CF2", "KIVO.CFR"})
        EXPECT_FALSE(Exists(pc.OnC(std::string("WINDOWS/") + list))) << list;
    const std::string transcript = pc.Transcript();
    EXPECT_EQ(transcript.find("The application was installed successfully!"), std::string::npos);
}

} // namespace
