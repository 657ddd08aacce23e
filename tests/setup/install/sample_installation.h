// A small but complete sample installation for the tests that break it at every step: two
// diskettes, plain and packed files (one larger than a copy block), a fresh package list over
// the user's previous one, a Program Manager group and INI entries. After a run, State() tells
// what each listed file, the package lists, the group and the INI entries came to, and
// RunSample() runs it in a fresh machine as the install driver does after Start, with a fault
// armed first.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/hosted/dosfs/faults.h"
#include "platform/hosted/frontends/scripted.h"
#include "platform/hosted/machine/diskettes.h"
#include "platform/hosted/progman/program_manager.h"
#include "platform/hosted/user/system_parameters.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "setup/install/install_driver.h"
#include "setup/shell/session.h"
#include "tests/setup/packages/package_bytes.h"
#include "tests/support/virtual_pc.h"

namespace sample_installation {

// Something that compresses and is not trivially short.
inline std::string SampleBytes(const std::string& seed, std::size_t size) {
    std::string bytes;
    std::uint32_t state = 2463534242u;
    for (char c : seed)
        state = state * 31 + static_cast<unsigned char>(c);
    while (bytes.size() < size) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes +=
            (state % 4 == 0) ? static_cast<char>(state >> 8) : seed[bytes.size() % seed.size()];
    }
    return bytes;
}

inline std::string Text(const package_bytes::Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

struct ListedFile {
    std::string sourceName; // on the diskette
    std::string target;     // DOS path of the installed file
    int disk;
    std::string contents; // what the installed file must hold
    std::string earlier;  // what an earlier installation left there ("": nothing)
};

// Complete: the file as the diskette brings it; Earlier: the copy an earlier installation left;
// Empty: 0 bytes, as the expansion leaves a packed file's target when the source is missing.
enum class FileState { Absent, Earlier, Complete, Empty, Damaged };

// What a run left behind.
struct Outcome {
    std::vector<FileState> files; // in list order
    bool scriptCopyLeft = false;
    bool groupFileExists = false;
    std::vector<std::string> progmanCommandsCarriedOut;
    bool iniEntryWritten = false; // the product's own INI file has its entry
    bool winIniEntryWritten = false;
    std::string packageList;        // KIVO.CFG ("<missing>" when absent)
    std::string packageBackup;      // KIVO.CFB
    std::string packageOlderBackup; // KIVO.CF1
    // The merge's KIVO.CFN, the rotation's KIVO.CF2 or KIVO.CFR, or a profile file's or Program
    // Manager's new file beside the old one.
    bool workFilesLeft = false;
};

inline constexpr const char* kMissing = "<missing>";
// The package list is installed fresh and then replaced by the merged list: both are whole.
inline constexpr const char* kPackageListPath = "C:\\WINDOWS\\KIVO.CFG";

class Sample {
  public:
    // Writes the diskettes and the user's previous package list; diskette 1 is in drive A.
    explicit Sample(test_support::VirtualPc& pc) : pc_(pc) {
        const std::string program = SampleBytes("KIVOSHOW", 21000);
        const std::string help = SampleBytes("HELP TEXT ", 6000);
        files_ = {
            {"MOPAK2.DLL", "C:\\WINDOWS\\SYSTEM\\MOPAK2.DLL", 1, "library", ""},
            {"KIVO.EX_", "C:\\KIVO\\KIVO.EXE", 1, program, ""},
            {"README.TXT", "C:\\KIVO\\README.TXT", 1, SampleBytes("Read me. ", 9000),
             "an older read-me"},
            {"KIVO.CFG", "C:\\WINDOWS\\KIVO.CFG", 1, FreshList(), PreviousList()},
            {"KIVOHELP.HL_", "C:\\KIVO\\KIVOHELP.HLP", 2, help, ""},
            {"SUN.WAV", "C:\\KIVO\\SUN.WAV", 2, "RIFF" + std::string(300, '\x01'), ""},
        };
        for (const ListedFile& file : files_) {
            const bool packed = file.sourceName.back() == '_';
            const std::string onDisk = packed ? Packed(file.contents) : file.contents;
            test_support::VirtualPc::WriteHostFile(
                pc_.DisketteFolder(file.disk) + "/" + file.sourceName, onDisk);
        }
        test_support::VirtualPc::WriteHostFile(pc_.DisketteFolder(1) + "/SETUP.INI", Script());
        // Among them the user's package list from the earlier installation; the two before it
        // are its backups.
        for (const ListedFile& file : files_)
            if (!file.earlier.empty()) pc_.WriteFile(file.target, file.earlier);
        pc_.WriteFile("C:\\WINDOWS\\KIVO.CFB", OlderList());
        pc_.WriteFile("C:\\WINDOWS\\KIVO.CF1", OldestList());
        std::string error;
        EXPECT_TRUE(hosted::SetDiskettes({pc_.DisketteFolder(1), pc_.DisketteFolder(2)}, &error))
            << error;
        hosted::ResetProgramManager();
        hosted::ResetScreenSaverSettings();
    }

    const std::vector<ListedFile>& Files() const { return files_; }

    // The user's list from an earlier installation, and the fresh one the diskette brings.
    static std::string PreviousList() {
        const std::vector<package_bytes::Package> mine = {
            {"Holiday", {{"D:\\PHOTOS\\BEACH.BMP", "D:\\PHOTOS\\WAVES.WAV"}}},
        };
        return Text(
            package_bytes::File(package_bytes::Header({'K', 'S', '0', '9', 0, 0}, 1, 1), mine));
    }
    // The lists before it, in KIVO.CFB and KIVO.CF1.
    static std::string OlderList() {
        const std::vector<package_bytes::Package> older = {
            {"Garden", {{"D:\\PHOTOS\\ROSES.BMP", "D:\\PHOTOS\\BIRDS.WAV"}}},
        };
        return Text(
            package_bytes::File(package_bytes::Header({'K', 'S', '0', '8', 0, 0}, 1, 1), older));
    }
    static std::string OldestList() {
        const std::vector<package_bytes::Package> oldest = {
            {"Winter", {{"D:\\PHOTOS\\SNOW.BMP", "D:\\PHOTOS\\WIND.WAV"}}},
        };
        return Text(
            package_bytes::File(package_bytes::Header({'K', 'S', '0', '7', 0, 0}, 1, 1), oldest));
    }
    static std::string FreshList() {
        const std::vector<package_bytes::Package> fresh = {
            {"Sunsets", {{"A:SUN1.BMP", "A:SUN1.WAV"}}},
        };
        return Text(
            package_bytes::File(package_bytes::Header({'K', 'S', '1', '0', 0, 0}, 0, 1), fresh));
    }
    // The merged list: the fresh package moved into C:\KIVO, then the user's.
    static std::string MergedList() {
        const std::vector<package_bytes::Package> merged = {
            {"Sunsets", {{"C:\\KIVO\\SUN1.BMP", "C:\\KIVO\\SUN1.WAV"}}},
            {"Holiday", {{"D:\\PHOTOS\\BEACH.BMP", "D:\\PHOTOS\\WAVES.WAV"}}},
        };
        return Text(
            package_bytes::File(package_bytes::Header({'K', 'S', '1', '0', 0, 0}, 1, 2), merged));
    }

    // The list after a second installation: the fresh package again, then the first merged list.
    static std::string MergedTwiceList() {
        const std::vector<package_bytes::Package> merged = {
            {"Sunsets", {{"C:\\KIVO\\SUN1.BMP", "C:\\KIVO\\SUN1.WAV"}}},
            {"Sunsets", {{"C:\\KIVO\\SUN1.BMP", "C:\\KIVO\\SUN1.WAV"}}},
            {"Holiday", {{"D:\\PHOTOS\\BEACH.BMP", "D:\\PHOTOS\\WAVES.WAV"}}},
        };
        return Text(
            package_bytes::File(package_bytes::Header({'K', 'S', '1', '0', 0, 0}, 1, 3), merged));
    }

    static std::string Script() {
        std::string text =
            "[Requirements]\r\nCaption=Sample Setup\r\nDefaultPath=C:\\KIVO\r\n"
            "TotalSize=40000\r\nNumGroups=1\r\nNumFiles=6\r\nNumINI=2\r\n[Files]\r\n"
            "File1=MOPAK2.DLL\r\nPath1=%SYS%MOPAK2.DLL\r\nDisk1=1\r\n"
            "File2=KIVO.EX_\r\nPath2=%PROG%KIVO.EXE\r\nDisk2=1\r\n"
            "File3=README.TXT\r\nPath3=%PROG%README.TXT\r\nDisk3=1\r\n"
            "File4=KIVO.CFG\r\nPath4=%WIN%KIVO.CFG\r\nDisk4=1\r\n"
            "File5=KIVOHELP.HL_\r\nPath5=%PROG%KIVOHELP.HLP\r\nDisk5=2\r\n"
            "File6=SUN.WAV\r\nPath6=%PROG%SUN.WAV\r\nDisk6=2\r\n"
            "[Group1]\r\nGroupCaption=Kivoshow\r\nGroupFile=KIVO.GRP\r\nNumIcons=1\r\n"
            "[Icon1]\r\nCaption=Kivoshow\r\nCommandLine=%PROG%KIVO.EXE\r\n"
            "IconFile=%PROG%KIVO.EXE\r\nIconNum=0\r\n"
            "[INI1]\r\nINIFile=%PROG%KIVO.INI\r\nAppName=Show\r\nKeyName=Folder\r\n"
            "Entry=%PROG%\r\n"
            "[INI2]\r\nINIFile=WIN.INI\r\nAppName=Kivoshow\r\nKeyName=Installed\r\n"
            "Entry=%PROG%\r\n";
        return text;
    }

    Outcome State() const {
        Outcome outcome;
        for (const ListedFile& file : files_) {
            const std::string now = pc_.Exists(file.target) ? pc_.ReadFile(file.target) : "";
            if (!pc_.Exists(file.target))
                outcome.files.push_back(FileState::Absent);
            else if (now == file.contents || (file.target == kPackageListPath &&
                                              (now == MergedList() || now == MergedTwiceList())))
                outcome.files.push_back(FileState::Complete);
            else if (!file.earlier.empty() && now == file.earlier)
                outcome.files.push_back(FileState::Earlier);
            else if (now.empty())
                outcome.files.push_back(FileState::Empty);
            else
                outcome.files.push_back(FileState::Damaged);
        }
        outcome.scriptCopyLeft = pc_.Exists("C:\\KIVO\\SETUP.INI");
        outcome.groupFileExists = pc_.Exists("C:\\WINDOWS\\KIVO.GRP");
        for (const hosted::ProgramManagerCommand& command : hosted::ProgramManagerCommands())
            if (command.carriedOut) outcome.progmanCommandsCarriedOut.push_back(command.text);
        outcome.iniEntryWritten = Profile("C:\\KIVO\\KIVO.INI", "Show", "Folder") == "C:\\KIVO\\";
        outcome.winIniEntryWritten =
            Profile("C:\\WINDOWS\\WIN.INI", "Kivoshow", "Installed") == "C:\\KIVO\\";
        outcome.packageList = Read("C:\\WINDOWS\\KIVO.CFG");
        outcome.packageBackup = Read("C:\\WINDOWS\\KIVO.CFB");
        outcome.packageOlderBackup = Read("C:\\WINDOWS\\KIVO.CF1");
        for (const char* work : {"KIVO.CFN", "KIVO.CF2", "KIVO.CFR", "~PROGMAN.TMP"})
            outcome.workFilesLeft =
                outcome.workFilesLeft || pc_.Exists(std::string("C:\\WINDOWS\\") + work);
        for (const char* folder : {"C:\\WINDOWS", "C:\\KIVO"}) {
            std::error_code ignored;
            for (const auto& entry :
                 std::filesystem::directory_iterator(pc_.HostPath(folder), ignored))
                if (entry.path().filename().string().rfind(".~", 0) == 0)
                    outcome.workFilesLeft = true;
        }
        return outcome;
    }

  private:
    std::string Read(const std::string& dosPath) const {
        return pc_.Exists(dosPath) ? pc_.ReadFile(dosPath) : std::string(kMissing);
    }
    static std::string Profile(const char* file, const char* section, const char* key) {
        char value[256] = {};
        win::GetPrivateProfileString(section, key, kMissing, value, sizeof value, file);
        return value;
    }
    // Packs contents with the library's LZH export (the same library the copier loads), once
    // for all the runs of a test program.
    std::string Packed(const std::string& contents) {
        static std::map<std::string, std::string> packedBefore;
        auto known = packedBefore.find(contents);
        if (known != packedBefore.end()) return known->second;
        return packedBefore[contents] = PackedNow(contents);
    }
    std::string PackedNow(const std::string& contents) {
        using LzhProc = void (*)(const char*, const char*, const char*, std::int32_t*,
                                 std::int32_t*, std::int32_t*);
        pc_.WriteFile("C:\\PACK\\PLAIN.BIN", contents);
        pc_.WriteFile("C:\\PACK\\MOPAK2.DLL", "library");
        const win::HINSTANCE library = win::LoadLibrary("C:\\PACK\\MOPAK2.DLL");
        EXPECT_GT(library, 32u);
        auto lzh = reinterpret_cast<LzhProc>(win::GetProcAddress(library, "LZH"));
        std::int32_t status = 0, sourceSize = 0, targetSize = 0;
        if (lzh != nullptr)
            lzh("C:\\PACK\\PLAIN.BIN", "C:\\PACK\\PACKED.BIN", "E", &status, &sourceSize,
                &targetSize);
        win::FreeLibrary(library);
        EXPECT_EQ(status, -1);
        const std::string packed = pc_.ReadFile("C:\\PACK\\PACKED.BIN");
        std::error_code ignored;
        std::filesystem::remove_all(pc_.HostPath("C:\\PACK"), ignored);
        return packed;
    }

    test_support::VirtualPc& pc_;
    std::vector<ListedFile> files_;
};

// The three lists as the installation found them: what a stopped installation leaves.
inline void ExpectListsAsFound(const Outcome& outcome) {
    EXPECT_EQ(outcome.packageList, Sample::PreviousList()) << "KIVO.CFG is the user's list";
    EXPECT_EQ(outcome.packageBackup, Sample::OlderList()) << "KIVO.CFB as it was";
    EXPECT_EQ(outcome.packageOlderBackup, Sample::OldestList()) << "KIVO.CF1 as it was";
}

// The three lists after one installation that went to its end: the merged list, the user's
// list as KIVO.CFB, the one before it as KIVO.CF1.
inline void ExpectListsAfterOneInstallation(const Outcome& outcome) {
    EXPECT_EQ(outcome.packageList, Sample::MergedList()) << "KIVO.CFG is the merged list";
    EXPECT_EQ(outcome.packageBackup, Sample::PreviousList()) << "KIVO.CFB is the user's list";
    EXPECT_EQ(outcome.packageOlderBackup, Sample::OlderList()) << "KIVO.CF1 is the one before";
}

// The lists after two installations that went to their end.
inline void ExpectListsAfterTwoInstallations(const Outcome& outcome) {
    EXPECT_EQ(outcome.packageList, Sample::MergedTwiceList());
    EXPECT_EQ(outcome.packageBackup, Sample::MergedList()) << "KIVO.CFB is the first merge";
    EXPECT_EQ(outcome.packageOlderBackup, Sample::PreviousList()) << "KIVO.CF1 is the user's";
}

struct FaultRun {
    std::vector<std::string> boxes;
    Outcome outcome;
    std::vector<hosted::FileCall> calls;       // recorded when asked for
    std::map<std::string, std::string> before; // host files of drive C: before the run
    std::map<std::string, std::string> after;
    std::vector<std::string> scriptErrors;
    std::string root; // the machine's temporary folder
    std::size_t helpRequests = 0;
    int groupCount = 0; // what Program Manager's step found
    setup::RunEnding ending = setup::RunEnding::Cancelled;
    // When asked for: the same machine after setup ran once more, with no fault and the
    // ordinary user.
    std::vector<std::string> rerunBoxes;
    Outcome afterRerun;
};

// The part of a recorded host path that names the same file in another run's machine: below
// the machine's folder, and for the new file a profile write makes beside the old one
// (".~WIN.INI.<process>.<count>.new"), only up to the old file's name.
inline std::string SamePathInAnyRun(const std::string& hostPath, const std::string& root) {
    std::string path = hostPath.substr(root.size());
    const std::size_t name = path.rfind('/') + 1;
    if (path.compare(name, 2, ".~") == 0) {
        const std::size_t dot = path.find('.', path.find('.', name + 2) + 1);
        path = path.substr(0, dot + 1);
    }
    return path;
}

// Every file below a host folder with its contents, by path relative to it.
inline std::map<std::string, std::string> FilesBelow(const std::string& folder) {
    std::map<std::string, std::string> files;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored))
        if (entry.is_regular_file())
            files[entry.path().string().substr(folder.size())] =
                test_support::VirtualPc::ReadHostFile(entry.path().string());
    return files;
}

// The user: puts diskette 2 in when asked for it, says Yes to replacing, OK to the rest; a
// test's own answer comes first when it gives one (0: none).
using Answer = std::function<int(const hosted::MessageBoxEvent&, int boxNumber)>;

// Runs the sample installation as the install driver runs it after Start, with diskette 1 in
// the drive. Gives the message boxes shown.
inline std::vector<std::string> InstallOnce(const Answer& answer, setup::RunEnding* ending) {
    std::vector<std::string> boxes;
    std::string error;
    EXPECT_TRUE(hosted::InsertDiskette(1, &error)) << error;
    hosted::SetMessageBoxHandler([&boxes, &answer](const hosted::MessageBoxEvent& box) {
        boxes.push_back(box.text);
        if (answer) {
            const int given = answer(box, static_cast<int>(boxes.size()));
            if (given != 0) return given;
        }
        if (box.text.rfind("Please insert disk 2 ", 0) == 0) {
            std::string error;
            EXPECT_TRUE(hosted::InsertDiskette(2, &error)) << error;
        }
        return (box.type & 0x0F) == win::MB_YESNO ? win::IDYES : win::IDOK;
    });
    setup::CreateSession();
    setup::SetupSession& session = setup::Session();
    session.Caption.assign("Sample Setup");
    session.ScriptPath.assign("A:\\SETUP.INI");
    session.SourceDir.assign("A:");
    session.DestDir.assign("C:\\KIVO");
    session.TotalSize = 40000;
    setup::RunInstall(nullptr);
    if (ending != nullptr) *ending = setup::Session().Ending;
    hosted::SetMessageBoxHandler(nullptr);
    return boxes;
}

// Runs the sample installation in a fresh machine. `arm` injects the fault into the machine
// just before the run; with `rerun`, setup then runs once more in the same machine, without the
// fault, as the user would after the faulted run.
inline FaultRun RunSample(const std::function<void(test_support::VirtualPc&)>& arm,
                          const Answer& answer = nullptr, bool record = false, bool rerun = false) {
    FaultRun run;
    test_support::VirtualPc pc;
    EXPECT_TRUE(pc.Started());
    hosted::UseScriptedFrontEnd();
    Sample sample(pc);
    run.root = pc.Root();
    run.before = FilesBelow(pc.DriveFolder('C'));
    if (record) hosted::RecordFileCalls(true);
    if (arm) arm(pc);

    run.boxes = InstallOnce(answer, &run.ending);

    hosted::ClearInjectedFaults();
    if (record) {
        run.calls = hosted::RecordedFileCalls();
        hosted::RecordFileCalls(false);
    }
    run.outcome = sample.State();
    run.after = FilesBelow(pc.DriveFolder('C'));
    run.scriptErrors = hosted::ScriptErrors();
    run.helpRequests = hosted::HelpRequests().size();
    run.groupCount = setup::Session().GroupCount;
    setup::ReleaseSession();
    if (rerun) {
        run.rerunBoxes = InstallOnce(nullptr, nullptr);
        run.afterRerun = sample.State();
        setup::ReleaseSession();
    }
    return run;
}

inline int Count(const std::vector<std::string>& boxes, const std::string& text) {
    int count = 0;
    for (const std::string& box : boxes)
        count += box == text ? 1 : 0;
    return count;
}

} // namespace sample_installation
