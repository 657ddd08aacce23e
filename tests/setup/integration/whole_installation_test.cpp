// One whole installation inside the virtual PC: two diskettes with plain and packed files, a
// package list merged with the user's previous one, two Program Manager groups, INI entries
// and the screen saver's settings; afterwards every resulting file is checked.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/hosted/machine/diskettes.h"
#include "platform/kernel.h"
#include "tests/setup/install/install_fixture.h"
#include "tests/setup/install/sample_installation.h"
#include "tests/setup/packages/package_bytes.h"

namespace {

using package_bytes::Bytes;
using LzhProc = void (*)(const char*, const char*, const char*, std::int32_t*, std::int32_t*,
                         std::int32_t*);

using sample_installation::Text;

// Adds to the installation fixture what this test needs at its two ends: packing files onto the
// diskettes beforehand, and reading folders and INI values afterwards.
class WholeInstallation : public install_fixture::Installation {
  protected:
    // Packs contents with the library's LZH export into diskette n under packedName.
    void PackOnto(int n, const std::string& packedName, const std::string& contents) {
        // The packing goes through a scratch folder, C:\PACK, whose files are overwritten on each
        // call. The test removes the folder once the last diskette file is made.
        pc.WriteFile("C:\\PACK\\PLAIN.BIN", contents);
        // LoadLibrary needs a file at this path. Its seven bytes hold no code, so the LZH export
        // comes from the hosted platform.
        pc.WriteFile("C:\\PACK\\MOPAK2.DLL", "library");
        const win::HINSTANCE library = win::LoadLibrary("C:\\PACK\\MOPAK2.DLL");
        // In 16-bit Windows, LoadLibrary returns an instance handle above 32, and values up to 32
        // are error codes.
        ASSERT_GT(library, 32u);
        auto lzh = reinterpret_cast<LzhProc>(win::GetProcAddress(library, "LZH"));
        ASSERT_NE(lzh, nullptr);
        std::int32_t status = 0, sourceSize = 0, targetSize = 0;
        lzh("C:\\PACK\\PLAIN.BIN", "C:\\PACK\\PACKED.BIN", "E", &status, &sourceSize, &targetSize);
        win::FreeLibrary(library);
        // The export reports through its pointer arguments instead of a return value, and -1 is
        // the status expected after a successful run.
        ASSERT_EQ(status, -1);
        const std::string packed = pc.ReadFile("C:\\PACK\\PACKED.BIN");
        // If the packed bytes equalled the contents, an installer that merely copied the file
        // would pass the later comparisons too.
        ASSERT_NE(packed, contents);
        Disk(n, packedName, packed);
    }
    // Lists one level only, and names subfolders as well as files: SYSTEM therefore belongs to
    // what is expected in C:\WINDOWS. A set makes the comparison independent of the order in which
    // the host lists the folder.
    std::set<std::string> FilesIn(const std::string& dosFolder) const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(pc.HostPath(dosFolder)))
            names.insert(entry.path().filename().string());
        return names;
    }
    // Gives "<missing>" for an absent key, which lets the test also assert that an item does not
    // exist.
    std::string Profile(const char* file, const char* section, const char* key) const {
        char value[256] = {};
        win::GetPrivateProfileString(section, key, "<missing>", value, sizeof value, file);
        return value;
    }
};

// The script mixes spellings that must lead to the same folders: %PROG% with and without a
// following backslash, and %prog% in small letters. Source names ending in an underscore are the
// packed files, and PathN gives the full name each gets when expanded. Files 1 to 4 are on disk 1
// and 5 to 8 on disk 2, so one change of diskette is enough.
const char* kScript = R"([Requirements]
Caption=Kivoshow Setup
DefaultPath=C:\KIVO
TotalSize=60000
NumGroups=2
NumFiles=8
NumINI=5
[Files]
File1=MOPAK2.DLL
Path1=%SYS%MOPAK2.DLL
Disk1=1
File2=KIVO.EX_
Path2=%PROG%KIVO.EXE
Disk2=1
File3=README.TXT
Path3=%PROG%README.TXT
Disk3=1
File4=KIVO.CFG
Path4=%WIN%KIVO.CFG
Disk4=1
File5=KIVOHELP.HL_
Path5=%PROG%KIVOHELP.HLP
Disk5=2
File6=SAMPLE.BMP
Path6=%PROG%\SAMPLE.BMP
Disk6=2
File7=KIVOSHOW.SC_
Path7=%WIN%KIVOSHOW.SCR
Disk7=2
File8=SUN.WAV
Path8=%prog%SUN.WAV
Disk8=2
[Group1]
GroupCaption=Kivoshow
GroupFile=KIVO.GRP
NumIcons=2
[Group2]
GroupCaption=Kivoshow Extras
GroupFile=KIVOEXT.GRP
NumIcons=1
[Icon1]
Caption=Kivoshow
CommandLine=%PROG%KIVO.EXE
IconFile=%PROG%KIVO.EXE
IconNum=0
[Icon2]
Caption=Read Me
CommandLine=%WIN%\NOTEPAD.EXE %PROG%README.TXT
IconFile=%WIN%\NOTEPAD.EXE
IconNum=0
[INI1]
INIFile=WIN.INI
AppName=windows
KeyName=ScreenSaveTimeOut
Entry=$12C
[INI2]
INIFile=WIN.INI
AppName=windows
KeyName=ScreenSaveActive
Entry=1
[INI3]
INIFile=%WIN%\SYSTEM.INI
AppName=boot
KeyName=SCRNSAVE.EXE
Entry=%WIN%\KIVOSHOW.SCR
[INI4]
INIFile=%PROG%KIVO.INI
AppName=Show
KeyName=Pictures
Entry=%PROG%\\PICS
[INI5]
INIFile=WIN.INI
AppName=Kivoshow
KeyName=Installed
Entry=%PROG%
)";

// The test fills both diskettes, puts an older package list in the Windows directory, runs the
// installation once and then compares the results. The contents are kept in variables so that each
// installed file can be checked byte for byte against its unpacked original.
TEST_F(WholeInstallation, TwoDiskettesPackedAndPlainFilesGroupsAndSettings) {
    const std::string program = sample_installation::SampleBytes("KIVOSHOW", 30000);
    const std::string help = sample_installation::SampleBytes("HELP TEXT ", 12000);
    const std::string saver = sample_installation::SampleBytes("SAVER", 9000);
    const std::string readme = "Kivoshow 1.0\r\nRead me first.\r\n";
    const std::string bitmap = "BM" + std::string(600, '\x7f');
    const std::string sound = "RIFF" + std::string(300, '\x01');

    Script(kScript);
    Disk(1, "MOPAK2.DLL", "library");
    PackOnto(1, "KIVO.EX_", program);
    Disk(1, "README.TXT", readme);
    // The paths come in the forms the installer has to rebase: a drive without a folder, a full
    // path, a bare name and an empty sound name.
    const std::vector<package_bytes::Package> fresh = {
        {"Sunsets", {{"A:SUN1.BMP", "A:SUN1.WAV"}, {"C:\\SRC\\SUN2.BMP", "SUN2.WAV"}}},
        {"Clouds", {{"CLOUD.BMP", ""}}},
    };
    // The last argument of Header matches the number of packages in the list: 2 here, 2 in the
    // user's list and 4 in the merged one.
    Disk(1, "KIVO.CFG",
         Text(package_bytes::File(package_bytes::Header({'K', 'S', '1', '0', 0, 0}, 0, 2), fresh)));
    PackOnto(2, "KIVOHELP.HL_", help);
    Disk(2, "SAMPLE.BMP", bitmap);
    PackOnto(2, "KIVOSHOW.SC_", saver);
    Disk(2, "SUN.WAV", sound);
    // With the scratch folder gone, the plain and packed copies exist only on the diskettes and in
    // this test's variables.
    std::filesystem::remove_all(pc.HostPath("C:\\PACK"));

    // The user's list from an earlier installation.
    const std::vector<package_bytes::Package> mine = {
        {"Holiday", {{"D:\\PHOTOS\\BEACH.BMP", "D:\\PHOTOS\\WAVES.WAV"}}},
        {"Sunsets", {{"C:\\KIVO\\SUN1.BMP", "C:\\KIVO\\SUN1.WAV"}}},
    };
    // The first bytes differ from those of the new list, so the merged file shows which header was
    // kept.
    const Bytes previous =
        package_bytes::File(package_bytes::Header({'K', 'S', '0', '9', 0, 0}, 1, 2), mine);
    pc.WriteFile("C:\\WINDOWS\\KIVO.CFG", Text(previous));

    std::string error;
    ASSERT_TRUE(hosted::SetDiskettes({pc.DisketteFolder(1), pc.DisketteFolder(2)}, &error))
        << error;
    // Each box is answered with OK, but the request for disk 2 is answered only after the diskette
    // has been changed, as a user would do. Comparing rfind at position 0 tests for the beginning
    // of the text.
    answer = [](const hosted::MessageBoxEvent& box) {
        if (box.text.rfind("Please insert disk 2 ", 0) == 0) {
            std::string swapError;
            EXPECT_TRUE(hosted::InsertDiskette(2, &swapError)) << swapError;
        }
        return win::IDOK;
    };

    Install();

    // What the user saw.
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "Please insert disk 2 and click on OK, or select Cancel to quit.",
                           "Your original KIVO.CFG file, if any, was renamed to KIVO.CFB and its "
                           "packages were added to the new KIVO.CFG file.",
                           "The application was installed successfully!"}));
    // Help is requested once for the whole installation, not once per group.
    ASSERT_EQ(hosted::HelpRequests().size(), 1u);
    EXPECT_EQ(hosted::HelpRequests()[0].file, "C:\\KIVO\\KIVOHELP.HLP");
    EXPECT_EQ(hosted::HelpRequests()[0].data, 200u);
    EXPECT_TRUE(hosted::HelpRequests()[0].fileExists);

    // The installation directory: the listed files, expanded where packed; the script's copy
    // is gone.
    EXPECT_EQ(FilesIn("C:\\KIVO"), (std::set<std::string>{"KIVO.EXE", "README.TXT", "KIVOHELP.HLP",
                                                          "SAMPLE.BMP", "SUN.WAV", "KIVO.INI"}));
    // The files that were packed must come out as the original contents, not as the bytes on the
    // diskette.
    EXPECT_EQ(pc.ReadFile("C:\\KIVO\\KIVO.EXE"), program);
    EXPECT_EQ(pc.ReadFile("C:\\KIVO\\README.TXT"), readme);
    EXPECT_EQ(pc.ReadFile("C:\\KIVO\\KIVOHELP.HLP"), help);
    EXPECT_EQ(pc.ReadFile("C:\\KIVO\\SAMPLE.BMP"), bitmap);
    EXPECT_EQ(pc.ReadFile("C:\\KIVO\\SUN.WAV"), sound);
    // %PROG% already ends in a backslash and the script adds two more, so three in a row are
    // reduced to one.
    EXPECT_EQ(Profile("C:\\KIVO\\KIVO.INI", "Show", "Pictures"), "C:\\KIVO\\PICS");

    // The Windows directory.
    EXPECT_EQ(FilesIn("C:\\WINDOWS"),
              (std::set<std::string>{"SYSTEM", "KIVO.CFG", "KIVO.CFB", "KIVOSHOW.SCR", "WIN.INI",
                                     "SYSTEM.INI", "PROGMAN.INI", "KIVO.GRP", "KIVOEXT.GRP"}));
    EXPECT_EQ(FilesIn("C:\\WINDOWS\\SYSTEM"), std::set<std::string>{"MOPAK2.DLL"});
    EXPECT_EQ(pc.ReadFile("C:\\WINDOWS\\KIVOSHOW.SCR"), saver);
    EXPECT_EQ(pc.ReadFile("C:\\WINDOWS\\SYSTEM\\MOPAK2.DLL"), "library");
    // Each path is cut to its last name and placed under the destination: A:SUN1.BMP and
    // C:\SRC\SUN2.BMP both end up in C:\KIVO\. The empty sound name of Clouds becomes the bare
    // folder C:\KIVO\.
    const std::vector<package_bytes::Package> rebased = {
        {"Sunsets",
         {{"C:\\KIVO\\SUN1.BMP", "C:\\KIVO\\SUN1.WAV"},
          {"C:\\KIVO\\SUN2.BMP", "C:\\KIVO\\SUN2.WAV"}}},
        {"Clouds", {{"C:\\KIVO\\CLOUD.BMP", "C:\\KIVO\\"}}},
    };
    std::vector<package_bytes::Package> merged = rebased;
    // The new packages come first and the user's follow unchanged, D: paths included. Equal names
    // are not combined: Sunsets appears twice, which gives 2 + 2 = 4 packages.
    merged.insert(merged.end(), mine.begin(), mine.end());
    EXPECT_EQ(
        pc.ReadFile("C:\\WINDOWS\\KIVO.CFG"),
        Text(package_bytes::File(package_bytes::Header({'K', 'S', '1', '0', 0, 0}, 1, 4), merged)));
    // The backup holds exactly the bytes the user had before, header included.
    EXPECT_EQ(pc.ReadFile("C:\\WINDOWS\\KIVO.CFB"), Text(previous));
    EXPECT_FALSE(pc.Exists("C:\\WINDOWS\\KIVO.CF1"));
    EXPECT_FALSE(pc.Exists("C:\\WINDOWS\\KIVO.CFN"));
    // The script's $12C is stored in decimal: 256 + 32 + 12 = 300.
    EXPECT_EQ(Profile("C:\\WINDOWS\\WIN.INI", "windows", "ScreenSaveTimeOut"), "300");
    EXPECT_EQ(Profile("C:\\WINDOWS\\WIN.INI", "windows", "ScreenSaveActive"), "1");
    // A value that is %PROG% alone keeps the trailing backslash of the destination.
    EXPECT_EQ(Profile("C:\\WINDOWS\\WIN.INI", "Kivoshow", "Installed"), "C:\\KIVO\\");
    // Writing WIN.INI is not enough: both screen saver entries must also have reached the running
    // system.
    EXPECT_EQ(hosted::LiveScreenSaverSettings().timeOutSeconds, 300u);
    EXPECT_EQ(hosted::LiveScreenSaverSettings().active, true);
    EXPECT_EQ(Profile("C:\\WINDOWS\\SYSTEM.INI", "boot", "SCRNSAVE.EXE"),
              "C:\\WINDOWS\\KIVOSHOW.SCR");

    // Program Manager: both groups, the second drawing its icon from Icon1 as well.
    EXPECT_EQ(setup::Session().GroupCount, 2);
    EXPECT_EQ(Profile("C:\\WINDOWS\\PROGMAN.INI", "Groups", "Group1"), "C:\\WINDOWS\\KIVO.GRP");
    EXPECT_EQ(Profile("C:\\WINDOWS\\PROGMAN.INI", "Groups", "Group2"), "C:\\WINDOWS\\KIVOEXT.GRP");
    // CreateGroup is sent again for the second icon, but the group keeps the first: Item1 and
    // Item2 are both there, and no Item3 follows.
    EXPECT_EQ(Profile("C:\\WINDOWS\\KIVO.GRP", "Item1", "Command"), "C:\\KIVO\\KIVO.EXE");
    EXPECT_EQ(Profile("C:\\WINDOWS\\KIVO.GRP", "Item2", "Command"),
              "C:\\WINDOWS\\NOTEPAD.EXE C:\\KIVO\\README.TXT");
    EXPECT_EQ(Profile("C:\\WINDOWS\\KIVO.GRP", "Item3", "Command"), "<missing>");
    EXPECT_EQ(Profile("C:\\WINDOWS\\KIVOEXT.GRP", "Group", "Name"), "Kivoshow Extras");
    EXPECT_EQ(Profile("C:\\WINDOWS\\KIVOEXT.GRP", "Item1", "Name"), "Kivoshow");
    EXPECT_EQ(Profile("C:\\WINDOWS\\KIVOEXT.GRP", "Item2", "Name"), "<missing>");
    // Two icons in the first group and one in the second, four commands each, then the closing
    // ShowGroup: 13.
    EXPECT_EQ(ProgmanReceived().size(), 4u * 3u + 1u);
}

} // namespace
