// How a run of setup ends, as a script that runs it sees it: the exit code of each way a run
// can end, the installation log, and unattended runs (--unattended --dest --replace) with the
// sample product.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

using e2e::Exists;
using e2e::ReadFile;

constexpr int kCompleted = 0;
constexpr int kCancelled = 4;
constexpr int kStoppedByError = 5;
constexpr int kAfterStepsFailed = 6;

// The unpacked original of a sample file. Comparing with it also proves the expansion: what setup
// makes of KIVOSHOW.EX_ must equal KIVOSHOW.EXE byte for byte.
std::string Source(const std::string& name) {
    return ReadFile(std::string(SAMPLE_SOURCES) + "/" + name);
}

// Matches a whole line, not a part of one. The newline put before the text lets its first line
// match too. The line must also end in a newline, so an unfinished last line does not count.
bool HasLine(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// One way for a run to end: the answers that lead there and the exit code expected. The name
// becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct EndingCase {
    const char* name;
    const char* answers;
    int exitCode;
};

// README.TXT on C: made read-only below: replacing it gives the disk-space prompt.
const EndingCase kEndings[] = {
    {"Completed", "key enter\nanswer ok diskette 2\nanswer ok\n", kCompleted},
    {"EscapeInTheDialog", "key escape\n", kCancelled},
    {"CancelAtTheDiskettePrompt", "key enter\nanswer cancel\n", kCancelled},
    {"DestinationCannotBeCreated", "fill 1001 A:\\NEW\nkey enter\nanswer ok\n", kStoppedByError},
    {"CancelAtTheDiskSpacePrompt", "fill 1001 C:\\RO\nkey enter\nanswer yes\nanswer cancel\n",
     kStoppedByError},
};

// Carries the parameter type and nothing else. The machine is built in the test body, so no case
// sees what another left on drive C.
class RunEndingTest : public ::testing::TestWithParam<EndingCase> {};

TEST_P(RunEndingTest, TheExitCodeTellsHowTheRunEnded) {
    const EndingCase& c = GetParam();
    e2e::SampleMachine pc;
    // Set up for all cases, though one alone installs into C:\RO, so the check on this file
    // further down holds for each of them.
    std::filesystem::create_directories(pc.OnC("RO"));
    // The temporary stream closes at the end of this statement, so the text is written before the
    // file becomes read-only.
    std::ofstream(pc.OnC("RO/README.TXT")) << "kept";
    ::chmod(pc.OnC("RO/README.TXT").c_str(), 0444);
    EXPECT_EQ(pc.RunWithAnswers(c.answers), c.exitCode) << pc.Output() << pc.Transcript();
    // The log beside the transcript ends with the same ending.
    const std::string log = ReadFile(pc.Root() + "/transcript.txt.log");
    // Codes 0 and 4 have their own wording and 5 takes the last branch. A cancelled run must thus
    // log "end: cancelled by the user (exit code 4)".
    const char* ending = c.exitCode == kCompleted   ? "completed"
                         : c.exitCode == kCancelled ? "cancelled by the user"
                                                    : "stopped by an error";
    EXPECT_TRUE(HasLine(log, std::string("end: ") + ending + " (exit code " +
                                 std::to_string(c.exitCode) + ")"))
        << log;
    // In the disk-space case the user agrees to the replacement, the write fails and the user then
    // cancels. The old text must survive that.
    EXPECT_EQ(ReadFile(pc.OnC("RO/README.TXT")), "kept");
    // The DestinationCannotBeCreated case asks for A:\NEW, so a directory made there would show up
    // in the folder behind diskette 1.
    EXPECT_FALSE(Exists(pc.Disk(1) + "/NEW"));
}

// Without the name generator the cases would be numbered. With it a failure reads as
// .../EscapeInTheDialog.
INSTANTIATE_TEST_SUITE_P(Cases, RunEndingTest, ::testing::ValuesIn(kEndings),
                         [](const auto& info) { return std::string(info.param.name); });

// Builds the command line of an unattended run. Each call for one machine names the same
// install.log, so a test reads the log before it starts the next run.
std::vector<std::string> Unattended(const e2e::SampleMachine& pc, int diskettes,
                                    const std::string& destination,
                                    const std::vector<std::string>& more = {}) {
    std::vector<std::string> options;
    // Diskettes are numbered from 1 and given in order. Passing 1 leaves diskette 2 out, which is
    // how the missing diskette is staged below.
    for (int n = 1; n <= diskettes; ++n) {
        options.push_back("--diskette");
        options.push_back(pc.Disk(n));
    }
    options.insert(options.end(), {"--drive", "C=" + pc.Drive(), "--unattended", "--dest",
                                   destination, "--log", pc.Root() + "/install.log"});
    // Extra options such as --replace=no go last, after the destination and the log.
    options.insert(options.end(), more.begin(), more.end());
    return options;
}

TEST(UnattendedRun, InstallsWithTheDiskettesGivenAndLogsWhatItWrote) {
    e2e::SampleMachine pc;
    ASSERT_EQ(pc.Run(Unattended(pc, 2, "C:\\APPS\\KIVO")), kCompleted) << pc.Output();
    EXPECT_EQ(ReadFile(pc.OnC("APPS/KIVO/KIVOSHOW.EXE")), Source("KIVOSHOW.EXE"));
    EXPECT_EQ(ReadFile(pc.OnC("APPS/KIVO/README.TXT")), Source("README.TXT"));
    EXPECT_FALSE(Exists(pc.OnC("APPS/KIVO/SETUP.INI")));

    const std::string log = ReadFile(pc.Root() + "/install.log");
    const std::string sizeOfExe = std::to_string(Source("KIVOSHOW.EXE").size());
    const std::string sizeOfReadme = std::to_string(Source("README.TXT").size());
    const std::vector<std::string> lines = {
        "installing from A:\\ into C:\\APPS\\KIVO\\",
        "file C:\\APPS\\KIVO\\README.TXT from A:\\README.TXT (plain): " + sizeOfReadme +
            " bytes written",
        // Diskette 2 was asked for, put in, and the file then expanded.
        "file C:\\APPS\\KIVO\\KIVOSHOW.EXE from A:\\KIVOSHOW.EX_ (packed): cannot be read from the "
        "diskette in the drive (code 3), asking for diskette 2",
        "file C:\\APPS\\KIVO\\KIVOSHOW.EXE from A:\\KIVOSHOW.EX_ (packed): " + sizeOfExe +
            " bytes written",
        std::string("Program Manager [CreateGroup(Kivoshow,KIVOSHOW.GRP)]: carried out"),
        std::string("screen saver time-out 300 seconds: written"),
        std::string("INI WIN.INI [Kivoshow] InstallDir=C:\\APPS\\KIVO\\: written"),
        std::string("installed script deleted C:\\APPS\\KIVO\\SETUP.INI: done"),
        std::string("end: completed (exit code 0)")};
    for (const std::string& line : lines)
        EXPECT_TRUE(HasLine(log, line)) << line << "\n" << log;

    // A second run rotates the package list, and with --replace=no keeps what is there.
    std::ofstream(pc.OnC("APPS/KIVO/README.TXT"), std::ios::trunc) << "mine";
    ASSERT_EQ(pc.Run(Unattended(pc, 2, "C:\\APPS\\KIVO", {"--replace=no"})), kCompleted)
        << pc.Output();
    EXPECT_EQ(ReadFile(pc.OnC("APPS/KIVO/README.TXT")), "mine");
    const std::string second = ReadFile(pc.Root() + "/install.log");
    EXPECT_TRUE(
        HasLine(second, "backup renamed C:\\WINDOWS\\KIVO.CFG to C:\\WINDOWS\\KIVO.CFB: done"))
        << second;
    EXPECT_TRUE(HasLine(second, "file C:\\APPS\\KIVO\\README.TXT from A:\\README.TXT (plain): not "
                                "replaced, the existing 4 bytes kept"))
        << second;

    ASSERT_EQ(pc.Run(Unattended(pc, 2, "C:\\APPS\\KIVO", {"--replace=yes"})), kCompleted)
        << pc.Output();
    EXPECT_EQ(ReadFile(pc.OnC("APPS/KIVO/README.TXT")), Source("README.TXT"));
}

// Neither a diskette that is not there nor an error prompt makes the run wait or loop: it ends
// with the error's code, and the program's own cleanup has run.
TEST(UnattendedRun, AMissingDisketteOrAFailedWriteEndsTheRunWithAnError) {
    e2e::SampleMachine pc;
    ASSERT_EQ(pc.Run(Unattended(pc, 1, "C:\\KIVO")), kStoppedByError) << pc.Output();
    EXPECT_NE(pc.Output().find("unattended: diskette 2 was asked for and there is none (1 given), "
                               "while installing C:\\KIVO\\KIVOSHOW.EXE; A:\\KIVOSHOW.EX_ "
                               "cannot be read from diskette 1 (no such file)\n"),
              std::string::npos)
        << pc.Output();
    EXPECT_FALSE(Exists(pc.OnC("KIVO/SETUP.INI")));
    EXPECT_FALSE(Exists(pc.OnC("KIVO/KIVOEDIT.EXE")));
    EXPECT_TRUE(
        HasLine(ReadFile(pc.Root() + "/install.log"), "end: stopped by an error (exit code 5)"));

    // The disk-space prompt: a read-only file in the way.
    std::filesystem::create_directories(pc.OnC("RO"));
    std::ofstream(pc.OnC("RO/README.TXT")) << "kept";
    ::chmod(pc.OnC("RO/README.TXT").c_str(), 0444);
    ASSERT_EQ(pc.Run(Unattended(pc, 2, "C:\\RO")), kStoppedByError) << pc.Output();
    EXPECT_NE(pc.Output().find("unattended: stopped at the error \"Unable to write the file to "
                               "the destination drive.  Erase some files on the destination drive "
                               "and click on OK, or click on Cancel to quit.\", while installing "
                               "C:\\RO\\README.TXT; diskette 1 (" +
                               pc.Disk(1) + ") is in drive A\n"),
              std::string::npos)
        << pc.Output();
    EXPECT_EQ(ReadFile(pc.OnC("RO/README.TXT")), "kept");

    // A file missing from the diskette that should hold it: asked for again while it is in.
    std::filesystem::remove(pc.Disk(2) + "/KIVOEDIT.EX_");
    ASSERT_EQ(pc.Run(Unattended(pc, 2, "C:\\KIVO")), kStoppedByError) << pc.Output();
    EXPECT_NE(pc.Output().find("unattended: diskette 2 (" + pc.Disk(2) +
                               ") is in drive A and A:\\KIVOEDIT.EX_ still cannot be read from "
                               "it (no such file), while installing C:\\KIVO\\KIVOEDIT.EXE\n"),
              std::string::npos)
        << pc.Output();
}

// A step after the copy that cannot be done (WIN.INI is read-only): every file is installed
// and the success message shown, but the run ends with its own exit code, and what could not
// be done is told on standard error and in the log.
TEST(UnattendedRun, AStepAfterTheCopyThatFailsEndsWithItsOwnExitCode) {
    e2e::SampleMachine pc;
    std::filesystem::create_directories(pc.OnC("WINDOWS"));
    std::ofstream(pc.OnC("WINDOWS/WIN.INI")) << "[windows]\r\n";
    ::chmod(pc.OnC("WINDOWS/WIN.INI").c_str(), 0444);
    ASSERT_EQ(pc.Run(Unattended(pc, 2, "C:\\KIVO")), kAfterStepsFailed) << pc.Output();
    EXPECT_EQ(ReadFile(pc.OnC("KIVO/KIVOSHOW.EXE")), Source("KIVOSHOW.EXE"));
    EXPECT_NE(pc.Output().find("The application was installed successfully!"), std::string::npos)
        << pc.Output();
    const std::string problem = "INI entry [Kivoshow] InstallDir=C:\\KIVO\\ not written to WIN.INI";
    EXPECT_NE(pc.Output().find("unattended: " + problem + "\n"), std::string::npos) << pc.Output();
    const std::string log = ReadFile(pc.Root() + "/install.log");
    EXPECT_TRUE(HasLine(log, problem)) << log;
    EXPECT_TRUE(HasLine(log, "end: installed, but a step after the copy failed (exit code 6)"))
        << log;
    EXPECT_EQ(ReadFile(pc.OnC("WINDOWS/WIN.INI")), "[windows]\r\n");
}

// Every file below a folder with its bytes, by path.
std::map<std::string, std::string> FilesBelow(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        files[entry.path().string()] = entry.is_regular_file() ? ReadFile(entry.path()) : "(dir)";
    return files;
}

// A destination that is no DOS path, or lies on a drive the PC lacks, is refused before the
// machine starts: no backup of the package list is rotated, no folder made, no log line written.
TEST(UnattendedRun, ADestinationThatCannotBeTypedIntoTheDialogChangesNothing) {
    e2e::SampleMachine pc;
    ASSERT_EQ(pc.Run(Unattended(pc, 2, "C:\\KIVO")), kCompleted) << pc.Output();
    const std::map<std::string, std::string> installed = FilesBelow(pc.Drive());
    const std::string log = ReadFile(pc.Root() + "/install.log");
    const std::pair<std::string, const char*> cases[] = {
        {pc.Root() + "/kivo", ": not a DOS path (no drive letter and colon at its start); give a "
                              "drive letter and backslashes, such as C:\\KIVO (a host folder "
                              "becomes a drive with --drive C=DIR)"},
        {"C:\\MY KIVO", ": not a DOS path (it holds a blank, which DOS refuses in a name)"},
        {"D:\\KIVO", ": the virtual PC has no drive D: (its drives are A:, C:)"},
    };
    for (const auto& [destination, message] : cases) {
        SCOPED_TRACE(destination);
        EXPECT_EQ(pc.Run(Unattended(pc, 2, destination)), 2);
        EXPECT_NE(pc.Output().find("--dest " + destination + message), std::string::npos)
            << pc.Output();
        EXPECT_EQ(FilesBelow(pc.Drive()), installed);
        EXPECT_EQ(ReadFile(pc.Root() + "/install.log"), log);
    }
}

// An option list that must be refused, with a fragment of the message that explains why.
struct WrongOptions {
    const char* name;
    std::vector<std::string> options;
    const char* message;
};

TEST(UnattendedRun, WrongOptionsAreRefusedWithExitCode2) {
    e2e::SampleMachine pc;
    const WrongOptions cases[] = {
        {"no destination", {"--unattended"}, "--unattended needs --dest DIR"},
        {"destination alone", {"--dest", "C:\\KIVO"}, "give --unattended too"},
        {"replace policy",
         {"--unattended", "--dest", "C:\\K", "--replace=maybe"},
         "neither yes nor no"},
        {"front end too",
         {"--unattended", "--dest", "C:\\K", "--front-end", "console"},
         "no --front-end"},
        {"unknown front end", {"--front-end", "nope"}, "\"nope\" is none of the front ends"},
    };
    for (const WrongOptions& c : cases) {
        EXPECT_EQ(pc.Run(c.options), 2) << c.name;
        EXPECT_NE(pc.Output().find(c.message), std::string::npos) << c.name << ": " << pc.Output();
    }
    EXPECT_FALSE(Exists(pc.OnC("KIVO")));
}

} // namespace
