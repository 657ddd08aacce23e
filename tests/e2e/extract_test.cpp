// mopak2 extract on the sample diskettes: the files it writes below its folder are those that
// an installation of the sample writes, byte for byte and with their time stamps.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

namespace fs = std::filesystem;
using e2e::ReadFile;

constexpr const char* kFirstInstallation = "key enter\n"
                                           "answer ok diskette 2\n"
                                           "answer ok\n";

struct ToolRun {
    int exitCode = -1;
    std::string output;
};

// Runs mopak2 with the arguments, its output (both streams) kept.
ToolRun Mopak2(const e2e::SampleMachine& pc, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {MOPAK2_TOOL};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const std::string outputFile = pc.Root() + "/mopak2-output.txt";
    const std::string command =
        e2e::ShellCommand(argv) + " >" + e2e::ShellCommand({outputFile}) + " 2>&1 </dev/null";
    const int status = std::system(command.c_str());
    ToolRun run;
    if (status != -1 && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    run.output = ReadFile(outputFile);
    return run;
}

// Every file below folder, by its path relative to it.
std::map<std::string, fs::path> FilesBelow(const std::string& folder) {
    std::map<std::string, fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).generic_string()] = entry.path();
    return files;
}

long long ModifiedSeconds(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_mtime) : -1;
}

// The place on drive C where an installation to C:\KIVO puts what extract puts at path.
std::string OnDriveC(const std::string& path) {
    if (path.rfind("PROG/", 0) == 0) return "KIVO/" + path.substr(5);
    return path;
}

TEST(Extract, WritesTheFilesOfAnInstallation) {
    e2e::SampleMachine pc;
    ASSERT_EQ(pc.RunWithAnswers(kFirstInstallation), 0) << pc.Output();
    const std::string out = pc.Root() + "/extracted";

    ToolRun run = Mopak2(pc, {"extract", pc.Disk(1), out});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(
        run.output.find("extract: 14 files written below " + out + " (4 copied, 10 expanded, "),
        std::string::npos)
        << run.output;

    const std::map<std::string, fs::path> extracted = FilesBelow(out);
    ASSERT_EQ(extracted.size(), 14u) << "every file of the script's list";
    for (const auto& [path, file] : extracted) {
        SCOPED_TRACE(path);
        const std::string installed = pc.OnC(OnDriveC(path));
        ASSERT_TRUE(e2e::Exists(installed));
        if (path == "WINDOWS/KIVO.CFG") {
            // The installation goes on to merge the package list and re-base its names on
            // C:\KIVO; extract leaves the list as the diskette holds it.
            EXPECT_EQ(ReadFile(file.string()), ReadFile(pc.Disk(1) + "/KIVO.CFG"));
            continue;
        }
        EXPECT_EQ(ReadFile(file.string()), ReadFile(installed));
        // The installer keeps the source's stamp at the two-second steps of DOS.
        EXPECT_LE(std::llabs(ModifiedSeconds(file) - ModifiedSeconds(installed)), 2);
    }
    EXPECT_TRUE(extracted.count("WINDOWS/SYSTEM/MOPAK2.DLL"));
    EXPECT_TRUE(extracted.count("WINDOWS/KIVO.SCR"));
}

TEST(Extract, DisketteCasesAndMissingDiskettes) {
    e2e::SampleMachine pc;
    // Diskettes copied onto the host in small letters, and given in order by name.
    const std::string lower = pc.Root() + "/second";
    fs::create_directory(lower);
    for (const auto& entry : fs::directory_iterator(pc.Disk(2))) {
        std::string name = entry.path().filename().string();
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        fs::copy_file(entry.path(), lower + "/" + name);
    }
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int exitCode;
        std::size_t files;
        const char* message;
    };
    const std::string script = pc.Disk(1) + "/SETUP.INI";
    const std::vector<Case> cases = {
        {"diskettes named, the second in small letters",
         {"extract", "--diskette", pc.Disk(1), "--diskette", lower, script, pc.Root() + "/a"},
         0,
         14,
         "14 files written"},
        {"the second diskette not given",
         {"extract", "--diskette", pc.Disk(1), script, pc.Root() + "/b"},
         3,
         8,
         "KIVOSHOW.EX_: is on diskette 2, which was not given (--diskette)"},
        {"a folder without a script",
         {"extract", lower, pc.Root() + "/c"},
         13,
         0,
         "second: holds no SETUP.INI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolRun run = Mopak2(pc, c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        const std::string dest = c.arguments.back();
        EXPECT_EQ(fs::exists(dest) ? FilesBelow(dest).size() : 0u, c.files);
    }
    // Once written, the files stay unless -f is given.
    const std::string first = pc.Root() + "/a/PROG/README.TXT";
    fs::resize_file(first, 3);
    ToolRun again = Mopak2(
        pc, {"extract", "--diskette", pc.Disk(1), "--diskette", lower, script, pc.Root() + "/a"});
    EXPECT_EQ(again.exitCode, 10);
    EXPECT_NE(again.output.find("/a/PROG/README.TXT: already exists (give -f to replace it)"),
              std::string::npos);
    EXPECT_EQ(fs::file_size(first), 3u);
    ToolRun forced = Mopak2(pc, {"extract", "-f", "-q", "--diskette", pc.Disk(1), "--diskette",
                                 lower, script, pc.Root() + "/a"});
    EXPECT_EQ(forced.exitCode, 0) << forced.output;
    EXPECT_EQ(forced.output, "") << "-q: no summary";
    EXPECT_EQ(ReadFile(first), ReadFile(pc.Disk(1) + "/README.TXT"));
}

// The script's target paths as the installer reads them: the leading macro in either case, a
// drive letter, one that would climb out of the folder, and entries that are skipped.
TEST(Extract, TargetPathsOfTheScript) {
    e2e::SampleMachine pc;
    const std::string disk = pc.Root() + "/ONE";
    fs::create_directory(disk);
    std::ofstream(disk + "/A.TXT") << "plain text\r\n";
    std::ofstream(disk + "/P.SRC") << "a text to be packed\r\n";
    ASSERT_EQ(Mopak2(pc, {"pack", disk + "/P.SRC", "-o", disk + "/P.TX_"}).exitCode, 0);
    std::ofstream(disk + "/SETUP.INI")
        << "[Requirements]\r\nNumFiles=6\r\n[Files]\r\n"
           "File1=A.TXT\r\nPath1=%prog%sub\\A.TXT\r\nDisk1=1\r\n"
           "File2=a.txt\r\nPath2=C:\\OTHER\\B.TXT\r\nDisk2=1\r\n"
           "File3=A.TXT\r\nPath3=%WIN%..\\..\\EVIL.TXT\r\nDisk3=1\r\n"
           "File4=A.TXT\r\nPath4=%SYS%X.TXT\r\nDisk4=0\r\n"
           "Path5=%PROG%NONAME.TXT\r\nDisk5=1\r\n"
           "File6=p.tx_\r\nPath6=%SYS%\\P.TXT\r\nDisk6=1\r\n";
    const std::string out = pc.Root() + "/out";
    ToolRun run = Mopak2(pc, {"extract", disk, out});
    EXPECT_EQ(run.exitCode, 4) << run.output;
    EXPECT_NE(run.output.find("File3 (A.TXT): its target %WIN%..\\..\\EVIL.TXT leads outside"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("3 files written below " + out +
                              " (2 copied, 1 expanded, 45 bytes); 2 entries skipped, 1 failed"),
              std::string::npos)
        << run.output;
    std::map<std::string, std::string> files;
    for (const auto& [path, file] : FilesBelow(out))
        files[path] = ReadFile(file.string());
    const std::map<std::string, std::string> expected = {
        {"PROG/sub/A.TXT", "plain text\r\n"},
        {"C/OTHER/B.TXT", "plain text\r\n"},
        {"WINDOWS/SYSTEM/P.TXT", "a text to be packed\r\n"},
    };
    EXPECT_EQ(files, expected);
    EXPECT_FALSE(fs::exists(pc.Root() + "/EVIL.TXT"));
}

} // namespace
