// Writing profile files: in-place replacement, appended keys and sections, deletions, a new
// file, and writes that must not lose the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/dos.h"
#include "platform/kernel.h"
#include "tests/platform/kernel/profile_fixture.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "platform/hosted/dosfs/faults.h"
#endif

namespace {

using profile_test::ProfileFiles;

constexpr const char* kUserFile = "; kept as written\r\n"
                                  "[Desktop]\r\n"
                                  "Wallpaper = tiles.bmp\r\n"
                                  "; the pattern below\r\n"
                                  "Pattern=(None)\r\n"
                                  "odd line\r\n"
                                  "\r\n"
                                  "[Colors]\r\n"
                                  "Background=0 0 0\r\n";

struct WriteCase {
    const char* what;
    const char* initial; // nullptr: no file
    const char* section;
    const char* key;
    const char* value;
    const char* expected; // nullptr: no file afterwards
};

// Writes that a rewrite of the whole file in a layout of its own would pass as well.
const WriteCase kWriteCases[] = {
    {"a null key deletes the section", kUserFile, "Desktop", nullptr, nullptr,
     "; kept as written\r\n[Colors]\r\nBackground=0 0 0\r\n"},
    {"deleting a missing key changes nothing", kUserFile, "Desktop", "Nothing", nullptr, kUserFile},
    {"a missing file is created", nullptr, "Tool", "Mode", "fast", "[Tool]\r\nMode=fast\r\n"},
    {"deleting from a missing file creates none", nullptr, "Tool", "Mode", nullptr, nullptr},
    {"a last line without its end", "[A]\r\nx=1", "A", "x", "3", "[A]\r\nx=3\r\n"},
    {"an empty value is written", "[A]\r\nx=1\r\n", "A", "x", "", "[A]\r\nx=\r\n"},
    {"a key appended after a last line without its end", "[A]\r\nx=1", "A", "y", "2",
     "[A]\r\nx=1\r\ny=2\r\n"},
};

// Writes that keep every other line of the file as it was: blank lines, blanks around "=",
// each line's own end (CR LF, a bare LF, none on the last line).
const WriteCase kLayoutCases[] = {
    {"replaces in place, keeping the key's spelling", kUserFile, "DESKTOP", "wallpaper",
     "C:\\KIVO\\SUN.BMP",
     "; kept as written\r\n[Desktop]\r\nWallpaper=C:\\KIVO\\SUN.BMP\r\n; the pattern below\r\n"
     "Pattern=(None)\r\nodd line\r\n\r\n[Colors]\r\nBackground=0 0 0\r\n"},
    {"appends a new key after the section's last line", kUserFile, "Desktop", "TileWallpaper", "1",
     "; kept as written\r\n[Desktop]\r\nWallpaper = tiles.bmp\r\n; the pattern below\r\n"
     "Pattern=(None)\r\nodd line\r\nTileWallpaper=1\r\n\r\n[Colors]\r\nBackground=0 0 0\r\n"},
    {"adds a new section at the end", kUserFile, "Kivoshow", "Path", "C:\\KIVO",
     "; kept as written\r\n[Desktop]\r\nWallpaper = tiles.bmp\r\n; the pattern below\r\n"
     "Pattern=(None)\r\nodd line\r\n\r\n[Colors]\r\nBackground=0 0 0\r\n\r\n[Kivoshow]\r\n"
     "Path=C:\\KIVO\r\n"},
    {"a null value deletes the key", kUserFile, "desktop", "PATTERN", nullptr,
     "; kept as written\r\n[Desktop]\r\nWallpaper = tiles.bmp\r\n; the pattern below\r\n"
     "odd line\r\n\r\n[Colors]\r\nBackground=0 0 0\r\n"},
    {"a file with bare line feeds keeps them", "[A]\nx=1\n", "A", "y", "2", "[A]\nx=1\ny=2\n"},
    {"mixed line ends stay as they were", "[A]\r\nx=1\n; note\r\n\n[B]\ny=1\r\n", "A", "x", "2",
     "[A]\r\nx=2\n; note\r\n\n[B]\ny=1\r\n"},
    {"an untouched last line keeps its missing end", "[A]\r\nx=1\r\n; last", "A", "x", "2",
     "[A]\r\nx=2\r\n; last"},
    {"a new section after a last line without its end", "[A]\nx=1", "B", "y", "2",
     "[A]\nx=1\n\n[B]\ny=2\n"},
    {"a deleted key keeps the other lines' ends", "[A]\nx=1\r\ny=2", "A", "x", nullptr, "[A]\ny=2"},
    // The value of x is "1\r": its line ends in a lone carriage return after one of its own.
    {"a last line ending in a carriage return keeps the value's own", "[A]\nx=1\r\r", "B", "y", "2",
     "[A]\nx=1\r\r\n\n[B]\ny=2\n"},
};

class ProfileWrites : public ProfileFiles {
  protected:
    // Writes the case's entry into C:\KIVO.INI made from its initial contents.
    void Check(const WriteCase& c) {
        SCOPED_TRACE(c.what);
        std::string host = pc.HostPath("C:\\KIVO.INI");
        std::filesystem::remove(host);
        if (c.initial != nullptr) pc.WriteFile("C:\\KIVO.INI", c.initial);
        EXPECT_EQ(win::WritePrivateProfileString(c.section, c.key, c.value, Dos("C:\\KIVO.INI")),
                  win::TRUE);
        if (c.expected == nullptr)
            EXPECT_FALSE(pc.Exists("C:\\KIVO.INI"));
        else
            EXPECT_EQ(pc.ReadFile("C:\\KIVO.INI"), c.expected);
    }
};

TEST_F(ProfileWrites, WritesAndDeletesEntries) {
    for (const WriteCase& c : kWriteCases)
        Check(c);
}

TEST_F(ProfileWrites, WritesEntriesKeepingTheRestOfTheFile) {
#ifdef _WIN32
    GTEST_SKIP() << "Wine rewrites the whole file: drops blank lines and blanks around '=', "
                    "ends every line in CR LF";
#endif
    for (const WriteCase& c : kLayoutCases)
        Check(c);
}

TEST_F(ProfileFiles, WrittenValueReadsBack) {
    ASSERT_TRUE(win::WritePrivateProfileString("S", "Key", "  padded  ", Dos("C:\\BACK.INI")));
    ASSERT_TRUE(
        win::WritePrivateProfileString("S", "Quoted", "\"  padded  \"", Dos("C:\\BACK.INI")));
    char buffer[32];
    win::GetPrivateProfileString("s", "key", "", buffer, sizeof buffer, Dos("C:\\BACK.INI"));
    EXPECT_STREQ(buffer, "padded");
    win::GetPrivateProfileString("s", "quoted", "", buffer, sizeof buffer, Dos("C:\\BACK.INI"));
    EXPECT_STREQ(buffer, "  padded  ");
}

TEST_F(ProfileFiles, WriteProfileStringWritesWinIniAndTheFlushSucceeds) {
#ifdef _WIN32
    GTEST_SKIP() << "Wine keeps WIN.INI's [Desktop] in the registry: the file is not changed";
#endif
    pc.WriteFile("C:\\WINDOWS\\WIN.INI", "[windows]\r\nload=\r\n");
    ASSERT_TRUE(win::WriteProfileString("Desktop", "Wallpaper", "C:\\KIVO\\SUN.BMP"));
    EXPECT_TRUE(win::WriteProfileString(nullptr, nullptr, nullptr));
    EXPECT_EQ(pc.ReadFile("C:\\WINDOWS\\WIN.INI"),
              "[windows]\r\nload=\r\n\r\n[Desktop]\r\nWallpaper=C:\\KIVO\\SUN.BMP\r\n");
    EXPECT_FALSE(win::WriteProfileString(nullptr, "Wallpaper", "x"));
}

TEST_F(ProfileFiles, WinIniFormsReadAndWriteTheFileInTheWindowsDirectory) {
    // A section of the program's own, which no system keeps elsewhere.
    pc.WriteFile("C:\\WINDOWS\\WIN.INI", "[windows]\r\nload=\r\n[Kivoshow]\r\nCount=0x10\r\n"
                                         "Empty=\r\n");
    char buffer[16];
    EXPECT_EQ(win::GetProfileString("KIVOSHOW", "count", "", buffer, sizeof buffer), 4);
    EXPECT_STREQ(buffer, "0x10");
    EXPECT_EQ(win::GetProfileInt("Kivoshow", "Count", 9), 0u);
    EXPECT_EQ(win::GetProfileInt("Kivoshow", "Empty", 9), 0u);
    EXPECT_EQ(win::GetProfileInt("Kivoshow", "Missing", 9), 9u);
    ASSERT_TRUE(win::WriteProfileString("Kivoshow", "Path", "C:\\KIVO"));
    EXPECT_TRUE(win::WriteProfileString(nullptr, nullptr, nullptr)) << "the flush";
    EXPECT_FALSE(win::WriteProfileString(nullptr, "Path", "x")) << "a key without a section";
    EXPECT_EQ(win::GetPrivateProfileString("Kivoshow", "Path", "", buffer, sizeof buffer,
                                           Dos("C:\\WINDOWS\\WIN.INI")),
              7);
    EXPECT_STREQ(buffer, "C:\\KIVO");
    EXPECT_NE(pc.ReadFile("C:\\WINDOWS\\WIN.INI").find("Path=C:\\KIVO\r\n"), std::string::npos);
}

#ifndef _WIN32
// Faults injected into the hosted file system (a Windows build has no host beneath it).

// Everything in a folder, so that a test sees a left-over temporary file.
std::string FolderListing(const std::string& folder) {
    std::string names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names += entry.path().filename().string() + " ";
    return names;
}

TEST_F(ProfileFiles, WriteThatFailsHalfWayLeavesTheOldFileWhole) {
    pc.WriteFile("C:\\WINDOWS\\SYSTEM.INI", kUserFile);
    std::string listing = FolderListing(pc.HostPath("C:\\WINDOWS"));
    // The disk fills up after 10 bytes of the rewritten file.
    hosted::InjectShortWrite(1, 10, "SYSTEM.INI");
    EXPECT_EQ(win::WritePrivateProfileString("Desktop", "Wallpaper", "new.bmp",
                                             Dos("C:\\WINDOWS\\SYSTEM.INI")),
              win::FALSE);
    EXPECT_EQ(pc.ReadFile("C:\\WINDOWS\\SYSTEM.INI"), kUserFile);
    EXPECT_EQ(FolderListing(pc.HostPath("C:\\WINDOWS")), listing) << "a partial file was left";
    // The disk has room again: the same write goes through.
    EXPECT_TRUE(win::WritePrivateProfileString("Desktop", "Wallpaper", "new.bmp",
                                               Dos("C:\\WINDOWS\\SYSTEM.INI")));
    char buffer[16];
    win::GetPrivateProfileString("Desktop", "Wallpaper", "", buffer, sizeof buffer,
                                 Dos("C:\\WINDOWS\\SYSTEM.INI"));
    EXPECT_STREQ(buffer, "new.bmp");
}

#endif

TEST_F(ProfileFiles, RewrittenFileKeepsItsAttributes) {
    pc.WriteFile("C:\\HIDDEN.INI", kUserFile);
    ASSERT_EQ(win::DosSetAttributes(Dos("C:\\HIDDEN.INI"), win::DOS_ATTR_HIDDEN), win::DOS_OK);
    ASSERT_TRUE(win::WritePrivateProfileString("Desktop", "Wallpaper", "x", Dos("C:\\HIDDEN.INI")));
    win::WORD attributes = 0;
    ASSERT_EQ(win::DosGetAttributes(Dos("C:\\HIDDEN.INI"), &attributes), win::DOS_OK);
    EXPECT_EQ(attributes & (win::DOS_ATTR_HIDDEN | win::DOS_ATTR_ARCHIVE),
              win::DOS_ATTR_HIDDEN | win::DOS_ATTR_ARCHIVE);
}

#ifndef _WIN32
// Host permissions and injected faults: the hosted build only.
TEST_F(ProfileFiles, RewrittenFileKeepsItsPermissions) {
    for (mode_t mode : {0600, 0640, 0664}) {
        SCOPED_TRACE(mode);
        pc.WriteFile("C:\\OWN.INI", kUserFile);
        ASSERT_EQ(::chmod(pc.HostPath("C:\\OWN.INI").c_str(), mode), 0);
        ASSERT_TRUE(
            win::WritePrivateProfileString("Desktop", "Wallpaper", "x", Dos("C:\\OWN.INI")));
        struct stat info {};
        ASSERT_EQ(::stat(pc.HostPath("C:\\OWN.INI").c_str(), &info), 0);
        // The execute bits may carry the DOS attributes where the file system keeps no
        // extended attributes; the read and write permissions are the file's own.
        EXPECT_EQ(info.st_mode & 0666, mode);
    }
}

// The names in a folder that start with ".~", the work files of profile writes.
std::set<std::string> WorkFiles(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind(".~", 0) == 0)
            names.insert(entry.path().filename().string());
    return names;
}

// A child process that runs until the test ends it.
class LiveProcess {
  public:
    LiveProcess() {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(pipeEnds[1]);
            char byte = 0;
            // Runs until the test closes its end of the pipe.
            while (::read(pipeEnds[0], &byte, 1) > 0) {
            }
            ::_exit(0);
        }
        ::close(pipeEnds[0]);
        writeEnd_ = pipeEnds[1];
    }
    ~LiveProcess() {
        if (writeEnd_ >= 0) ::close(writeEnd_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    LiveProcess(const LiveProcess&) = delete;
    LiveProcess& operator=(const LiveProcess&) = delete;
    pid_t Pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    int writeEnd_ = -1;
};

// The id of a process that has ended.
pid_t EndedProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// A write killed between its new file and its rename leaves the new file beside the profile.
// The next write of that profile removes the ones whose process has ended, whatever their
// contents, and leaves a running process's alone: it may be writing the profile at this moment.
TEST_F(ProfileFiles, WorkFilesOfEndedProcessesGoWithTheNextWriteOfTheirProfile) {
    const std::string windows = pc.HostPath("C:\\WINDOWS");
    // The name of a work file, as a write of this process gives it.
    hosted::RecordFileCalls(true);
    ASSERT_TRUE(win::WritePrivateProfileString("A", "b", "c", Dos("C:\\WINDOWS\\FIRST.INI")));
    hosted::RecordFileCalls(false);
    std::string ownName;
    for (const hosted::FileCall& call : hosted::RecordedFileCalls())
        if (call.write) ownName = std::filesystem::path(call.hostPath).filename().string();
    const std::string ownPrefix = ".~FIRST.INI." + std::to_string(::getpid()) + ".";
    ASSERT_EQ(ownName.rfind(ownPrefix, 0), 0u) << ownName;
    EXPECT_TRUE(WorkFiles(windows).empty()) << "an ordinary write leaves none";
    const std::string counterAndEnd = ownName.substr(ownPrefix.size());
    const auto workFile = [&](const std::string& profile, pid_t process) {
        return ".~" + profile + "." + std::to_string(process) + "." + counterAndEnd;
    };

    pc.WriteFile("C:\\WINDOWS\\SYSTEM.INI", kUserFile);
    LiveProcess running;
    ASSERT_GT(running.Pid(), 0);
    const pid_t ended = EndedProcess();
    const std::string endedFile = workFile("SYSTEM.INI", ended);
    const std::string ownEarlier = workFile("SYSTEM.INI", ::getpid()); // an earlier process's
    const std::string runningFile = workFile("SYSTEM.INI", running.Pid());
    const std::string otherProfile = workFile("OTHER.INI", ended);
    const std::string noWorkFile = ".~SYSTEM.INI.x1.0.new";
    for (const std::string& name : {endedFile, ownEarlier, runningFile, otherProfile, noWorkFile})
        test_support::VirtualPc::WriteHostFile(windows + "/" + name, "[Desktop]\r\nWallpa");

    ASSERT_TRUE(win::WritePrivateProfileString("Desktop", "Wallpaper", "sun.bmp",
                                               Dos("C:\\WINDOWS\\SYSTEM.INI")));
    EXPECT_EQ(WorkFiles(windows), (std::set<std::string>{runningFile, otherProfile, noWorkFile}));
    char value[16] = {};
    win::GetPrivateProfileString("Desktop", "Wallpaper", "", value, sizeof value,
                                 Dos("C:\\WINDOWS\\SYSTEM.INI"));
    EXPECT_STREQ(value, "sun.bmp");
    win::GetPrivateProfileString("Colors", "Background", "", value, sizeof value,
                                 Dos("C:\\WINDOWS\\SYSTEM.INI"));
    EXPECT_STREQ(value, "0 0 0");

    // The other profile's leftover goes with that profile's first write.
    ASSERT_TRUE(win::WritePrivateProfileString("A", "b", "c", Dos("C:\\WINDOWS\\OTHER.INI")));
    EXPECT_EQ(WorkFiles(windows), (std::set<std::string>{runningFile, noWorkFile}));
}

TEST_F(ProfileFiles, UnreadableFileIsNotReplaced) {
    pc.WriteFile("C:\\BAD.INI", kUserFile);
    hosted::InjectReadFailure(1, "BAD.INI");
    EXPECT_FALSE(win::WritePrivateProfileString("Desktop", "Wallpaper", "x", Dos("C:\\BAD.INI")));
    EXPECT_EQ(pc.ReadFile("C:\\BAD.INI"), kUserFile);
}

#endif

TEST_F(ProfileFiles, ReadOnlyFileAndMissingDirectoryRefuseTheWrite) {
    pc.WriteFile("C:\\LOCKED.INI", kUserFile);
    MakeReadOnly("C:\\LOCKED.INI");
    EXPECT_FALSE(
        win::WritePrivateProfileString("Desktop", "Wallpaper", "x", Dos("C:\\LOCKED.INI")));
    EXPECT_EQ(pc.ReadFile("C:\\LOCKED.INI"), kUserFile);
    EXPECT_FALSE(win::WritePrivateProfileString("A", "b", "c", Dos("C:\\NO\\SUCH\\DIR.INI")));
    EXPECT_FALSE(pc.Exists("C:\\NO"));
}

TEST_F(ProfileFiles, DirectoryOfTheNameIsNeitherReadNorReplaced) {
    std::filesystem::create_directories(pc.HostPath("C:\\FOLDER.INI"));
    char buffer[16];
    EXPECT_EQ(win::GetPrivateProfileString("S", "K", "dflt", buffer, sizeof buffer,
                                           Dos("C:\\FOLDER.INI")),
              4);
    EXPECT_FALSE(win::WritePrivateProfileString("S", "K", "v", Dos("C:\\FOLDER.INI")));
    EXPECT_TRUE(std::filesystem::is_directory(pc.HostPath("C:\\FOLDER.INI")));
}

#ifndef _WIN32
// Links made on the host (a Windows build has no host beneath it).
TEST_F(ProfileFiles, LinkedFileIsWrittenThroughItsLink) {
    // A user's INI file that is a link to a file kept elsewhere stays a link, and the file it
    // leads to gets the new entry.
    std::string elsewhere = pc.HostPath("C:\\KEPT\\REAL.INI");
    pc.WriteFile("C:\\KEPT\\REAL.INI", "[A]\r\nx=1\r\n");
    std::filesystem::create_symlink(elsewhere, pc.HostPath("C:\\LINKED.INI"));
    ASSERT_TRUE(win::WritePrivateProfileString("A", "x", "2", Dos("C:\\LINKED.INI")));
    EXPECT_TRUE(std::filesystem::is_symlink(pc.HostPath("C:\\LINKED.INI")));
    EXPECT_EQ(pc.ReadFile("C:\\KEPT\\REAL.INI"), "[A]\r\nx=2\r\n");
}
#endif

} // namespace
