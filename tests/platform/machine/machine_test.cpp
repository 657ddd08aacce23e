// The machine description: defaults, the description file, the launcher's options, starting
// the machine, and the KERNEL services that report from it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos.h"
#include "platform/hosted/machine/launcher.h"
#include "platform/hosted/machine/machine.h"
#include "platform/kernel.h"
#include "tests/support/virtual_pc.h"

namespace {

namespace fs = std::filesystem;
using test_support::VirtualPc;
using test_support::VirtualPcTest;

// A scratch folder of its own for the tests that do not use a virtual PC.
class ScratchFolder {
  public:
    // mkdtemp replaces the six X's in place, so the pattern has to be a writable string. When it
    // fails, path stays empty.
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "kernel-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    // The overload taking an error_code reports failure without throwing. An exception leaving a
    // destructor would end the whole test run.
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    // Host path without a trailing slash, which is why the tests append "/disk" and the like. It
    // is deleted with its contents when the object goes out of scope.
    std::string path;
};

// Host folder of the first mapping whose letter matches exactly, so callers pass capitals. A
// missing drive yields a text that is no path, and a failed comparison then prints the reason.
std::string DriveOf(const hosted::MachineDescription& machine, char letter) {
    for (const auto& [drive, folder] : machine.drives)
        if (drive == letter) return folder;
    return "(not mapped)";
}

TEST(MachineDefaults, FolderHoldingSetupScriptIsDriveAAndTheProgramIsSetupExe) {
    ScratchFolder scratch;
    ::setenv("XDG_DATA_HOME", (scratch.path + "/data").c_str(), 1);
    VirtualPc::WriteHostFile(scratch.path + "/disk/setup.ini", "[Requirements]\r\n");
    hosted::MachineDescription machine =
        hosted::DefaultMachine(scratch.path + "/disk", "/usr/bin/kivo-setup");
    // The host program is called kivo-setup, yet the DOS name is SETUP.EXE: a script in the folder
    // outweighs the host file's name.
    EXPECT_EQ(machine.programFileName, "A:\\SETUP.EXE");
    EXPECT_EQ(DriveOf(machine, 'A'), scratch.path + "/disk");
    EXPECT_EQ(DriveOf(machine, 'C'), scratch.path + "/data/kivo-vpc/C");
    EXPECT_EQ(machine.currentDrive, 'A');
    EXPECT_EQ(machine.currentDirectory, "\\");
    EXPECT_EQ(machine.windowsDirectory, "C:\\WINDOWS");
    EXPECT_EQ(machine.systemDirectory, "C:\\WINDOWS\\SYSTEM");
    EXPECT_EQ(machine.screenWidth, 640);
    EXPECT_EQ(machine.screenHeight, 480);
    // DefaultMachine only works out the path of drive C:. Creating folders there would leave
    // traces for runs that map C: elsewhere.
    EXPECT_FALSE(fs::exists(scratch.path + "/data")) << "defaults alone create nothing";
}

// The script is a file of the name in any case; a folder of the name is none, also when a file
// of the name in another case lies beside it.
TEST(MachineDefaults, TheSetupScriptIsAFileOfTheNameInAnyCase) {
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::vector<std::string> folders;
        bool holdsScript;
    };
    // The last row holds one name that is a character short and one with an extra ending, so
    // matching by prefix would fail it. The row with a folder beside a file needs a host file
    // system that tells setup.ini from SETUP.INI.
    const Case cases[] = {
        {"the name in capitals", {"SETUP.INI", "OTHER.TXT"}, {}, true},
        {"the name in small letters", {"setup.ini"}, {}, true},
        {"the name in mixed case among others", {"A.TXT", "Setup.Ini", "Z.TXT"}, {}, true},
        {"a folder of the name", {"OTHER.TXT"}, {"SETUP.INI"}, false},
        {"a folder of the name beside a file in other case", {"setup.ini"}, {"SETUP.INI"}, true},
        {"no such name", {"SETUP.IN", "SETUP.INI.BAK"}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew in each round, since a script left over from an earlier row would turn a row
        // that expects none into a false match.
        ScratchFolder scratch;
        fs::create_directories(scratch.path + "/disk");
        for (const std::string& file : c.files)
            VirtualPc::WriteHostFile(scratch.path + "/disk/" + file, "[Requirements]\r\n");
        for (const std::string& folder : c.folders)
            fs::create_directories(scratch.path + "/disk/" + folder);
        hosted::MachineDescription machine =
            hosted::DefaultMachine(scratch.path + "/disk", "/usr/bin/kivo-setup");
        // Which program name comes back shows whether the script was found. Without one,
        // kivo-setup is cut to its first eight characters and put in capitals: KIVO-SET, then
        // .EXE.
        EXPECT_EQ(machine.programFileName, c.holdsScript ? "A:\\SETUP.EXE" : "A:\\KIVO-SET.EXE");
    }
}

TEST(MachineDefaults, WithoutSetupScriptTheProgramIsNamedAfterTheHostFile) {
    ScratchFolder scratch;
    hosted::MachineDescription machine =
        hosted::DefaultMachine(scratch.path, "/opt/tools/mopak2-inspect");
    // A DOS base name has at most eight characters: mopak2-inspect keeps "mopak2-i", hyphen
    // included, and gets capitals and .EXE.
    EXPECT_EQ(machine.programFileName, "A:\\MOPAK2-I.EXE");
}

// Three steps cover the order of choice: an absolute XDG_DATA_HOME is used as it is, a relative
// one counts as not set, and with none at all the folder lies under .local/share in HOME.
TEST(MachineDefaults, UserDriveFollowsXdgDataHomeOrHome) {
    ::setenv("XDG_DATA_HOME", "/srv/data", 1);
    EXPECT_EQ(hosted::DefaultUserDriveFolder(), "/srv/data/kivo-vpc/C");
    ::setenv("XDG_DATA_HOME", "relative/is/ignored", 1);
    ::setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(hosted::DefaultUserDriveFolder(), "/home/someone/.local/share/kivo-vpc/C");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(hosted::DefaultUserDriveFolder(), "/home/someone/.local/share/kivo-vpc/C");
}

// Options as a test writes them, turned into argc/argv.
bool Parse(std::vector<std::string> options, hosted::MachineDescription& machine, bool& help,
           std::string* error) {
    // Takes the place of argv[0], the program's own name, so that the test's options begin at
    // index 1 as they do in main.
    options.insert(options.begin(), "setup");
    // The pointers refer to the characters of the strings in options, so they are collected only
    // after the insert, which may move those strings. The by-value parameter keeps them writable
    // and alive until the parser returns.
    std::vector<char*> argv;
    for (std::string& option : options)
        argv.push_back(option.data());
    // C and C++ promise a null pointer at argv[argc]. It is not counted: argc comes from
    // options.size(), not from argv.
    argv.push_back(nullptr);
    return hosted::ParseLauncherOptions(static_cast<int>(options.size()), argv.data(), machine,
                                        help, error);
}

// Values come both as the next argument and after an equals sign. In --drive=A=/other only the
// first equals sign ends the option's name, the second belongs to the value. B: is given twice,
// first as a small letter, and the later folder wins.
TEST(LauncherOptions, SetTheMachineFromLeftToRight) {
    hosted::MachineDescription machine = hosted::DefaultMachine("/disk", "setup");
    // Starts as true so that the check for false below proves the parser sets it even when --help
    // is absent.
    bool help = true;
    std::string error;
    ASSERT_TRUE(Parse({"--drive", "b=/floppy", "--drive=A=/other", "--windows-dir", "D:\\WIN",
                       "--current-dir", "B:\\SETUP", "--program=B:\\SETUP\\INSTALL.EXE", "--screen",
                       "800x600", "--front-end", "console", "--drive", "B=/second"},
                      machine, help, &error))
        << error;
    EXPECT_FALSE(help);
    // DefaultMachine had mapped A: to /disk, so the option replaces an existing mapping and does
    // not add a second one behind it; DriveOf would return the first.
    EXPECT_EQ(DriveOf(machine, 'A'), "/other");
    EXPECT_EQ(DriveOf(machine, 'B'), "/second");
    EXPECT_EQ(machine.windowsDirectory, "D:\\WIN");
    EXPECT_EQ(machine.systemDirectory, "D:\\WIN\\SYSTEM") << "follows the Windows directory";
    // One option fills two fields: B:\SETUP is split into the drive letter and a directory that
    // keeps its leading backslash.
    EXPECT_EQ(machine.currentDrive, 'B');
    EXPECT_EQ(machine.currentDirectory, "\\SETUP");
    EXPECT_EQ(machine.programFileName, "B:\\SETUP\\INSTALL.EXE");
    EXPECT_EQ(machine.screenWidth, 800);
    EXPECT_EQ(machine.screenHeight, 600);
    EXPECT_EQ(machine.frontEnd, "console");

    // Goes on with the machine from above, whose system directory was still derived. Here it is
    // set explicitly before --windows-dir, so a later Windows directory must no longer move it.
    ASSERT_TRUE(Parse({"--system-dir", "C:\\SYS", "--windows-dir", "C:\\W", "--help"}, machine,
                      help, &error));
    EXPECT_EQ(machine.systemDirectory, "C:\\SYS") << "set on its own, it stays";
    EXPECT_TRUE(help);
}

TEST(LauncherOptions, SystemDirectoryFollowsWithOneBackslash) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\", "C:\\SYSTEM"},
        {"D:\\WIN\\", "D:\\WIN\\SYSTEM"},
        {"E:\\W", "E:\\W\\SYSTEM"},
    };
    // One after the other: each time the system directory still follows.
    hosted::MachineDescription machine = hosted::DefaultMachine("/disk", "setup");
    bool help = false;
    std::string error;
    for (const auto& [windows, system] : cases) {
        SCOPED_TRACE(windows);
        ASSERT_TRUE(Parse({"--windows-dir", windows}, machine, help, &error)) << error;
        EXPECT_EQ(machine.systemDirectory, system);
    }
}

TEST(LauncherOptions, WrongOptionsAreRefusedNamingTheOption) {
    // Each row breaks one rule: an unknown option, an argument that is no option, a drive without
    // an equals sign, with two letters or without a folder, a directory without a drive letter, a
    // screen size with a missing height, trailing text or zero width, a file that cannot be read,
    // and an option whose value is missing.
    const std::vector<std::vector<std::string>> wrong = {
        {"--colour"},
        {"SETUP.INI"},
        {"--drive", "A"},
        {"--drive", "AB=/x"},
        {"--drive", "A="},
        {"--windows-dir", "WINDOWS"},
        {"--screen", "800"},
        {"--screen", "800x600x"},
        {"--screen", "0x480"},
        {"--current-dir", "\\SETUP"},
        {"--machine", "/no/such/file.vpc"},
        {"--drive"},
    };
    for (const auto& options : wrong) {
        SCOPED_TRACE(options.front());
        hosted::MachineDescription machine;
        bool help = false;
        std::string error;
        EXPECT_FALSE(Parse(options, machine, help, &error));
        // Looks for the option's name up to an equals sign. Where there is none, find returns npos
        // and substr keeps the whole text, so SETUP.INI must appear in the error itself.
        EXPECT_NE(error.find(options.front().substr(0, options.front().find('='))),
                  std::string::npos)
            << error;
    }
}

// The options of a run, as Parse does for the machine's.
bool ParseRun(std::vector<std::string> options, hosted::MachineDescription& machine,
              hosted::RunOptions& run, std::string* error) {
    options.insert(options.begin(), "setup");
    std::vector<char*> argv;
    for (std::string& option : options)
        argv.push_back(option.data());
    argv.push_back(nullptr);
    // This overload needs somewhere to store the help flag. The callers never pass --help, so its
    // value is dropped.
    bool help = false;
    return hosted::ParseLauncherOptions(static_cast<int>(options.size()), argv.data(), machine, run,
                                        help, error);
}

// The destination is typed into the program's dialog as given: it must be a DOS path, a drive
// letter and a colon and then DOS names between backslashes.
TEST(LauncherOptions, DestinationIsADosPathOrIsRefusedNamingTheValueAndTheFormExpected) {
    // The list marks how far the check reaches: relative paths such as C:KIVO, the steps . and ..,
    // a bare drive, one trailing backslash and a name ending in a dot all pass.
    const char* accepted[] = {
        "C:\\KIVO",        "c:\\kivo\\",       "C:\\",    "C:",           "C:KIVO",
        "C:..\\KIVO",      "C:\\APPS\\KIVO.1", "C:\\K~1", "C:\\A-B_C!#$", "C:.\\KIVO.",
        "C:\\KIV\xC3\x96", // bytes above 0x7F are letters of the DOS character set
    };
    for (const char* destination : accepted) {
        SCOPED_TRACE(destination);
        hosted::MachineDescription machine = hosted::DefaultMachine("/disk", "setup");
        hosted::RunOptions run;
        std::string error;
        EXPECT_TRUE(ParseRun({"--unattended", "--dest", destination}, machine, run, &error))
            << error;
        // Kept byte for byte: small letters, trailing backslashes and dots are neither changed nor
        // trimmed.
        EXPECT_EQ(run.destination, destination);
    }

    // Builds the part of the message shared by the causes that concern a single character, so the
    // rows below give only how that character is named.
    const auto holds = [](const std::string& what) {
        return "it holds " + what + ", which DOS refuses in a name";
    };
    // Dots have three separate causes: A.B.C has one too many, .KIVO has nothing before its dot,
    // and three dots are neither . nor .. and so no name at all. A tab is reported by its code
    // because it would not show in print.
    const std::pair<const char*, std::string> refused[] = {
        {"/root/kivo", "no drive letter and colon at its start"},
        {"~/kivo", "no drive letter and colon at its start"},
        {"KIVO", "no drive letter and colon at its start"},
        {"1:\\KIVO", "no drive letter and colon at its start"},
        {"C:/KIVO", holds("\"/\"")},
        {"C:\\APPS/KIVO", holds("\"/\"")},
        {"C:\\KI VO", holds("a blank")},
        {"C:\\KI*", holds("\"*\"")},
        {"C:\\KIVO?", holds("\"?\"")},
        {"C:\\A<B", holds("\"<\"")},
        {"C:\\A>B", holds("\">\"")},
        {"C:\\A|B", holds("\"|\"")},
        {"C:\\A\"B", holds("\"\"\"")},
        {"C:\\A:B", holds("\":\"")},
        {"C:\\A+B", holds("\"+\"")},
        {"C:\\A\tB", holds("the control character 0x09")},
        {"C:\\\\KIVO", "it holds two backslashes with no name between them"},
        {"C:\\KIVO\\\\", "it holds two backslashes with no name between them"},
        {"C:\\A.B.C", "the name \"A.B.C\" has more than one dot"},
        {"C:\\.KIVO", "the name \".KIVO\" starts with a dot"},
        {"C:\\...", "\"...\" is no name"},
    };
    for (const auto& [destination, cause] : refused) {
        SCOPED_TRACE(destination);
        hosted::MachineDescription machine = hosted::DefaultMachine("/disk", "setup");
        hosted::RunOptions run;
        std::string error;
        EXPECT_FALSE(ParseRun({"--unattended", "--dest", destination}, machine, run, &error));
        // The whole message is compared, so any change to its wording in the launcher has to be
        // made here too. The value appears as typed, followed by the cause in parentheses.
        EXPECT_EQ(error, std::string("--dest ") + destination + ": not a DOS path (" + cause +
                             "); give a drive letter and backslashes, such as C:\\KIVO (a host "
                             "folder becomes a drive with --drive C=DIR)");
    }
}

// Once the description is complete (a --drive may come after --dest), the destination's drive
// must be one of the machine's.
TEST(LauncherOptions, DestinationOnADriveTheMachineLacksIsRefused) {
    struct Case {
        std::vector<std::string> options;
        const char* error; // empty: accepted
    };
    // A: and C: come from DefaultMachine. In the second row the list of drives already includes
    // D:, although its option follows --dest, so the check runs after the last option. The message
    // quotes e:kivo as typed but names the drive as E:.
    const Case cases[] = {
        {{"--unattended", "--dest", "D:\\KIVO"},
         "--dest D:\\KIVO: the virtual PC has no drive D: (its drives are A:, C:); a host folder "
         "becomes drive D: with --drive D=DIR"},
        {{"--unattended", "--dest", "e:kivo", "--drive", "D=/d"},
         "--dest e:kivo: the virtual PC has no drive E: (its drives are A:, C:, D:); a host "
         "folder becomes drive E: with --drive E=DIR"},
        {{"--unattended", "--dest", "D:\\KIVO", "--drive", "d=/d"}, ""},
        {{"--unattended", "--dest", "A:KIVO"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options[2]);
        hosted::MachineDescription machine = hosted::DefaultMachine("/disk", "setup");
        hosted::RunOptions run;
        std::string error;
        // An empty expected text stands for success, so one field gives both the result and the
        // message. The next check then also demands that error stays empty on success.
        EXPECT_EQ(ParseRun(c.options, machine, run, &error), *c.error == '\0');
        EXPECT_EQ(error, c.error);
    }
}

TEST(LauncherOptions, DiskettesMakeDriveAADisketteDriveStartingWithTheFirst) {
    ScratchFolder scratch;
    VirtualPc::WriteHostFile(scratch.path + "/DISK1/setup.ini", "[Requirements]\r\n");
    VirtualPc::WriteHostFile(scratch.path + "/DISK2/DATA.TXT", "two");
    VirtualPc::WriteHostFile(scratch.path + "/C/KEEP", "");
    // The scratch folder itself holds no script, only DISK1 below it does, so the defaults alone
    // would not name the program SETUP.EXE.
    hosted::MachineDescription machine = hosted::DefaultMachine(scratch.path, "/bin/setup");
    // A value the parser has to overwrite: without it, the check below could pass on a name that
    // was there before.
    machine.programFileName = "A:\\OTHER.EXE";
    bool help = false;
    std::string error;
    // C: is mapped into the scratch folder because the machine is really started below, and
    // starting creates missing Windows directories on it.
    ASSERT_TRUE(
        Parse({"--diskette", scratch.path + "/DISK1", "--diskette=" + scratch.path + "/DISK2",
               "--drive", "C=" + scratch.path + "/C"},
              machine, help, &error))
        << error;
    ASSERT_EQ(machine.diskettes.size(), 2u);
    // The list keeps the order of the options, and index 0 is the diskette in the drive at the
    // start.
    EXPECT_EQ(machine.diskettes[1], scratch.path + "/DISK2");
    EXPECT_EQ(machine.programFileName, "A:\\SETUP.EXE") << "the first diskette holds the script";

    ASSERT_TRUE(hosted::StartMachine(machine, &error)) << error;
    win::DosFindData found{};
    EXPECT_EQ(win::DosFindFirst("A:\\SETUP.INI", 0, &found), win::DOS_OK) << "diskette 1 is in";
    // DATA.TXT exists only on the second diskette, so not finding it proves that A: shows one
    // diskette and not both merged.
    EXPECT_EQ(win::DosFindFirst("A:\\DATA.TXT", 0, &found), win::DOS_NO_MORE_FILES);
    hosted::StopMachine();

    // DISK3 was never created. The start is refused although the first diskette is fine, so a
    // missing one is reported before the program could ask for it.
    machine.diskettes.push_back(scratch.path + "/DISK3");
    EXPECT_FALSE(hosted::StartMachine(machine, &error));
    EXPECT_NE(error.find("DISK3"), std::string::npos) << error;
}

// A relative folder is taken from the folder of the description file, not from the current
// directory of the process: diskette1 in pc/trial.vpc becomes pc/diskette1. Absolute folders stay
// as they are, and a small drive letter is stored as a capital.
TEST(MachineFile, SettingsAndRelativeFoldersComeFromTheFile) {
    ScratchFolder scratch;
    VirtualPc::WriteHostFile(scratch.path + "/pc/trial.vpc", "; a PC for trying the installer\r\n"
                                                             "[Drives]\r\n"
                                                             "A = diskette1\r\n"
                                                             "c = /var/tmp/hard-disk\r\n"
                                                             "[Diskettes]\r\n"
                                                             "1 = disks/one\r\n"
                                                             "2 = /media/two\r\n"
                                                             "[Machine]\r\n"
                                                             "WindowsDirectory = C:\\WIN31\r\n"
                                                             "CurrentDirectory = A:\\\r\n"
                                                             "Program = A:\\SETUP.EXE\r\n"
                                                             "Screen = 1024x768\r\n"
                                                             "FrontEnd = scripted\r\n");
    hosted::MachineDescription machine;
    std::string error;
    ASSERT_TRUE(hosted::ReadMachineFile(scratch.path + "/pc/trial.vpc", machine, &error)) << error;
    EXPECT_EQ(DriveOf(machine, 'A'), scratch.path + "/pc/diskette1");
    EXPECT_EQ(DriveOf(machine, 'C'), "/var/tmp/hard-disk");
    EXPECT_EQ(machine.diskettes,
              (std::vector<std::string>{scratch.path + "/pc/disks/one", "/media/two"}));
    EXPECT_EQ(machine.windowsDirectory, "C:\\WIN31");
    // The file sets no system directory, so it follows the Windows directory just as it does for
    // --windows-dir.
    EXPECT_EQ(machine.systemDirectory, "C:\\WIN31\\SYSTEM");
    EXPECT_EQ(machine.currentDrive, 'A');
    EXPECT_EQ(machine.screenWidth, 1024);
    EXPECT_EQ(machine.frontEnd, "scripted");

    // A misspelt key is an error and not skipped, since the user would otherwise get the default
    // screen without knowing why. The message must name both the file and the key.
    VirtualPc::WriteHostFile(scratch.path + "/pc/typo.vpc", "[Machine]\r\nScren=800x600\r\n");
    EXPECT_FALSE(hosted::ReadMachineFile(scratch.path + "/pc/typo.vpc", machine, &error));
    EXPECT_NE(error.find("typo.vpc"), std::string::npos) << error;
    EXPECT_NE(error.find("Scren"), std::string::npos) << error;
}

// On Linux a folder can be opened for reading and only the read fails, so a successful open does
// not yet mean there is a file to parse.
TEST(MachineFile, FolderInPlaceOfTheFileIsRefused) {
    ScratchFolder scratch;
    hosted::MachineDescription machine;
    std::string error;
    EXPECT_FALSE(hosted::ReadMachineFile(scratch.path, machine, &error));
    EXPECT_NE(error.find(scratch.path), std::string::npos) << error;
}

TEST(MachineFile, RepeatedOrUnreadableLinesAreRefusedNotPassedOver) {
    struct Case {
        const char* contents;
        const char* named; // in the error
    };
    const Case cases[] = {
        {"[Diskettes]\r\n1=one\r\n1=two\r\n", "1 appears twice"},
        {"[Diskettes]\r\n1=one\r\n[diskettes]\r\n2=two\r\n", "[diskettes] appears twice"},
        {"[Drives]\r\nA=one\r\na=two\r\n", "a appears twice"},
        {"; a PC\r\n[Machine]\r\nScreen 800x600\r\n", "line 3 \"Screen 800x600\""},
        {"Screen=800x600\r\n[Machine]\r\n", "line 1 \"Screen=800x600\" is outside a section"},
    };
    ScratchFolder scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contents);
        VirtualPc::WriteHostFile(scratch.path + "/twice.vpc", c.contents);
        hosted::MachineDescription machine;
        std::string error;
        EXPECT_FALSE(hosted::ReadMachineFile(scratch.path + "/twice.vpc", machine, &error));
        EXPECT_NE(error.find("twice.vpc"), std::string::npos) << error;
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
    }
}

TEST(StartMachine, RefusesADescriptionThatCannotWorkAndSaysWhy) {
    ScratchFolder scratch;
    struct Wrong {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing; one
        // that captured a variable would not convert.
        void (*change)(hosted::MachineDescription&);
        const char* named; // what the error must name
    };
    const Wrong wrong[] = {
        {"a drive folder that does not exist",
         [](hosted::MachineDescription& m) { m.drives.emplace_back('D', "/no/such/folder"); },
         "/no/such/folder"},
        {"the Windows directory on a drive that is not mapped",
         [](hosted::MachineDescription& m) { m.windowsDirectory = "E:\\WINDOWS"; }, "E:"},
        {"the current drive not mapped",
         [](hosted::MachineDescription& m) { m.currentDrive = 'Q'; }, "Q:"},
    };
    for (const Wrong& w : wrong) {
        SCOPED_TRACE(w.what);
        hosted::MachineDescription machine;
        // C: gets a folder that exists, and the row's change is applied afterwards. The first row
        // therefore adds D: beside a good drive, and the error must name the bad one.
        machine.drives = {{'C', scratch.path}};
        w.change(machine);
        std::string error;
        EXPECT_FALSE(hosted::StartMachine(machine, &error));
        EXPECT_NE(error.find(w.named), std::string::npos) << error;
    }
    // No start above should succeed, but a failed EXPECT lets the test go on. This stops a machine
    // that did start, so it cannot reach later tests.
    hosted::StopMachine();
}

TEST_F(VirtualPcTest, KernelReportsTheDirectoriesAndTheProgram) {
    char buffer[64];
    // The result counts the characters without the terminating null: 10 for C:\WINDOWS, and 7 more
    // for \SYSTEM below.
    EXPECT_EQ(win::GetWindowsDirectory(buffer, sizeof buffer), 10u);
    EXPECT_STREQ(buffer, "C:\\WINDOWS");
    EXPECT_EQ(win::GetSystemDirectory(buffer, sizeof buffer), 17u);
    EXPECT_STREQ(buffer, "C:\\WINDOWS\\SYSTEM");
    // Ten bytes hold the characters but not the null, so the call returns 10 + 1. A caller
    // recognises this case by a result larger than the size it passed.
    EXPECT_EQ(win::GetWindowsDirectory(buffer, 10), 11u) << "too small: the size needed";
    EXPECT_EQ(win::GetModuleFileName(0, buffer, sizeof buffer), 12);
    EXPECT_STREQ(buffer, "A:\\SETUP.EXE");
    // Here a short buffer gets a cut-off text and not a required size: six bytes take five
    // characters and the null, and 5 is returned.
    EXPECT_EQ(win::GetModuleFileName(0, buffer, 6), 5);
    EXPECT_STREQ(buffer, "A:\\SE");
}

TEST(StartMachine, CreatesMissingWindowsDirectoriesAndSetsTheCurrentDirectory) {
    // The values are deliberately untidy: a trailing backslash, a small drive letter, and a
    // current directory without its leading backslash. The checks below expect the tidy forms.
    VirtualPc pc([](hosted::MachineDescription& machine) {
        machine.windowsDirectory = "C:\\WIN31\\";
        machine.systemDirectory = "C:\\WIN31\\SYSTEM";
        machine.currentDrive = 'c';
        machine.currentDirectory = "WIN31";
    });
    // Fatal on purpose: the calls below need a running machine.
    ASSERT_TRUE(pc.Started());
    EXPECT_TRUE(fs::is_directory(pc.HostPath("C:\\WIN31\\SYSTEM")));
    char buffer[64];
    win::GetWindowsDirectory(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "C:\\WIN31") << "no trailing backslash";
    // The two calls count drives differently. The current drive starts at 0 for A:, so C: is 2,
    // while the directory call takes 3 for C:, as DOS keeps 0 there for the current drive.
    EXPECT_EQ(win::DosGetCurrentDrive(), 2);
    ASSERT_EQ(win::DosGetCurrentDirectory(3, buffer, sizeof buffer), win::DOS_OK);
    // The directory comes back without drive letter and leading backslash, as DOS reports it.
    EXPECT_STREQ(buffer, "WIN31");
}

TEST_F(VirtualPcTest, CreatingOneDirectoryGivesTheDosCodes) {
    struct Case {
        const char* path;
        win::WORD code;
    };
    // The order of the rows matters: the second expects the folder the first has just made. The
    // last fails because C:\NO does not exist and missing parents are not created.
    const Case cases[] = {
        {"C:\\KIVO", win::DOS_OK},
        {"C:\\KIVO", win::DOS_ACCESS_DENIED},            // exists already
        {"C:\\WINDOWS\\SYSTEM", win::DOS_ACCESS_DENIED}, // made by the machine
        {"C:\\NO\\KIVO", win::DOS_PATH_NOT_FOUND},       // one level at a time
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(win::DosMakeDirectory(c.path), c.code);
    }
    EXPECT_TRUE(fs::is_directory(pc.HostPath("C:\\KIVO")));
}

// The counterpart to C:\WIN31\, which loses its trailing backslash. For a root it has to stay,
// since C: alone means the current directory of that drive. The length is therefore 3.
TEST(StartMachine, RootWindowsDirectoryKeepsItsBackslash) {
    VirtualPc pc([](hosted::MachineDescription& machine) {
        machine.windowsDirectory = "C:\\";
        machine.systemDirectory = "C:\\SYSTEM";
    });
    char buffer[8];
    EXPECT_EQ(win::GetWindowsDirectory(buffer, sizeof buffer), 3u);
    EXPECT_STREQ(buffer, "C:\\");
}

} // namespace
