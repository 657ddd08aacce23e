// Hostile setup scripts and files: counts far beyond the entries or below zero, values at and
// past every capacity, path macros in odd places, ten thousand entries, a packed file that
// claims 2 GB, and names outside the Windows character set, with "..", or naming a DOS
// device. Each installation must end (the user cancels at a second prompt for the same file),
// tell the user what went wrong in one of the installer's messages, and claim nothing that is
// not on the disk.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/hosted/frontends/scripted.h"
#include "platform/user.h"
#include "setup/install/install_driver.h"
#include "setup/shell/session.h"
#include "tests/support/virtual_pc.h"

namespace {

constexpr const char* kSuccess = "The application was installed successfully!";

struct HostileRun {
    std::vector<std::string> boxes;
    std::vector<std::string> scriptErrors;
};

// Installs from diskette 1 holding the script and the files; the user says Yes to replacing,
// OK to a prompt the first time and Cancel when the same prompt comes again. `check` looks at
// the machine afterwards.
HostileRun Install(const std::string& script, const std::map<std::string, std::string>& files,
                   const std::function<void(test_support::VirtualPc&)>& check = nullptr,
                   const std::function<void(test_support::VirtualPc&)>& prepare = nullptr) {
    HostileRun run;
    test_support::VirtualPc pc;
    EXPECT_TRUE(pc.Started());
    hosted::UseScriptedFrontEnd();
    test_support::VirtualPc::WriteHostFile(pc.DisketteFolder(1) + "/SETUP.INI", script);
    for (const auto& [name, contents] : files)
        test_support::VirtualPc::WriteHostFile(pc.DisketteFolder(1) + "/" + name, contents);
    pc.MakeFolder("C:\\KIVO");
    if (prepare) prepare(pc);
    hosted::SetMessageBoxHandler([&run](const hosted::MessageBoxEvent& box) {
        const bool again = !run.boxes.empty() && run.boxes.back() == box.text;
        run.boxes.push_back(box.text);
        if ((box.type & 0x0F) == win::MB_YESNO) return win::IDYES;
        return again ? win::IDCANCEL : win::IDOK;
    });
    setup::CreateSession();
    setup::SetupSession& session = setup::Session();
    session.Caption.assign("Hostile");
    session.ScriptPath.assign("A:\\SETUP.INI");
    session.SourceDir.assign("A:");
    session.DestDir.assign("C:\\KIVO");
    setup::RunInstall(nullptr);
    run.scriptErrors = hosted::ScriptErrors();
    if (check) check(pc);
    hosted::SetMessageBoxHandler(nullptr);
    setup::ReleaseSession();
    return run;
}

std::string FileEntry(int n, const std::string& name, const std::string& path, int disk = 1) {
    const std::string i = std::to_string(n);
    return "File" + i + "=" + name + "\r\nPath" + i + "=" + path + "\r\nDisk" + i + "=" +
           std::to_string(disk) + "\r\n";
}

std::string FilesScript(const std::string& count, const std::string& entries) {
    return "[Requirements]\r\nNumGroups=0\r\nNumFiles=" + count + "\r\n[Files]\r\n" + entries;
}

// The installer's own messages: a prompt of the copier, or the success message.
bool KnownMessage(const std::string& text) {
    return text == kSuccess || text.rfind("Please insert disk ", 0) == 0 ||
           text.rfind("Unable to write the file to the destination drive.", 0) == 0 ||
           text.rfind("An error occurred while attempting to copy files", 0) == 0 ||
           text.rfind("The file ", 0) == 0;
}

void ExpectEndedWithKnownMessages(const HostileRun& run) {
    EXPECT_TRUE(run.scriptErrors.empty()) << run.scriptErrors.front();
    for (const std::string& box : run.boxes)
        EXPECT_TRUE(KnownMessage(box)) << box;
}

bool Succeeded(const HostileRun& run) {
    return !run.boxes.empty() && run.boxes.back() == kSuccess;
}

// Counts beyond the entries, below zero and past 16 bits: only the entries there are
// installed, in bounded time.
TEST(HostileInput, CountsFarFromTheEntries) {
    const std::string two =
        FileEntry(1, "A.TXT", "%PROG%A.TXT") + FileEntry(2, "B.TXT", "%PROG%B.TXT");
    struct Case {
        const char* count;
        bool installs;
    };
    const Case cases[] = {{"32767", true},  {"-5", false},   {"-32768", false},
                          {"65536", false}, {"65538", true}, {"99999999999", false},
                          {"2x", true},     {"x2", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("NumFiles=") + c.count);
        const HostileRun run = Install(FilesScript(c.count, two), {{"A.TXT", "a"}, {"B.TXT", "b"}},
                                       [&c](test_support::VirtualPc& pc) {
                                           EXPECT_EQ(pc.Exists("C:\\KIVO\\A.TXT"), c.installs);
                                           EXPECT_EQ(pc.Exists("C:\\KIVO\\B.TXT"), c.installs);
                                       });
        ExpectEndedWithKnownMessages(run);
        EXPECT_TRUE(Succeeded(run));
    }
}

// Values at and past their capacities: a name of 14 characters is used whole, one of 15 is
// cut and so not found (the diskette prompt); a path of 254 characters is used whole and one
// of 300 cut to 254; a disk number at the ends of its range.
TEST(HostileInput, ValuesAtAndPastTheirCapacities) {
    const std::string name14 = "ABCDEFGHIJ.TXT";
    const std::string name15 = "ABCDEFGHIJK.TXT";
    std::string deep = "%PROG%";
    while (deep.size() < 240)
        deep += "DIRECTORY\\";
    const std::string path254 = deep + std::string(254 - deep.size() - 4, 'N') + ".TXT";
    const std::string path300 = path254 + std::string(46, 'X');
    struct Case {
        const char* what;
        std::string entry;
        bool installs;
        const char* firstMessage; // the start of the first message; "" for none but success
    };
    const Case cases[] = {
        {"a name of 14 characters", FileEntry(1, name14, "%PROG%N14.TXT"), true, ""},
        {"a name of 15 characters", FileEntry(1, name15, "%PROG%N15.TXT"), false,
         "Please insert disk 1 "},
        {"a path of 254 characters", FileEntry(1, name14, path254), false,
         "Unable to write the file"},
        {"a path of 300 characters", FileEntry(1, name14, path300), false,
         "Unable to write the file"},
        {"disk 32767", FileEntry(1, "MISSING.TXT", "%PROG%M.TXT", 32767), false,
         "Please insert disk 32767 "},
        {"disk -32768", FileEntry(1, name14, "%PROG%M.TXT", -32768), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HostileRun run =
            Install(FilesScript("1", c.entry), {{name14, "fourteen"}, {name15, "fifteen"}});
        ExpectEndedWithKnownMessages(run);
        ASSERT_FALSE(run.boxes.empty());
        EXPECT_EQ(run.boxes.front().rfind(*c.firstMessage ? c.firstMessage : kSuccess, 0), 0u)
            << run.boxes.front();
        EXPECT_EQ(Succeeded(run), c.installs || std::string(c.firstMessage).empty());
    }
}

// Path macros where they do not belong: the leading-macro rule takes one macro at the start
// only, so the rest stays as text in the name, and a macro alone names a directory.
TEST(HostileInput, MacrosInOddPlaces) {
    struct Case {
        const char* path;
        const char* installedAs; // "" when it cannot be installed
    };
    const Case cases[] = {
        {"%PROG%%PROG%A.TXT", "C:\\KIVO\\%PROG%A.TXT"},
        {"%PROG%\\\\A.TXT", "C:\\KIVO\\A.TXT"},
        {"C:\\KIVO\\%WIN%A.TXT", "C:\\KIVO\\%WIN%A.TXT"},
        {"%SYS%", ""},
        {"%PROG%", ""},
        // No macro: a name in the current directory, A:\\ here.
        {"%PROG", "A:\\%PROG"},
        {"%%PROG%%A.TXT", "A:\\%%PROG%%A.TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string installedAs = c.installedAs;
        const HostileRun run =
            Install("[Requirements]\r\nNumGroups=0\r\nNumFiles=1\r\n[Files]\r\n" +
                        FileEntry(1, "A.TXT", c.path),
                    {{"A.TXT", "a"}}, [&](test_support::VirtualPc& pc) {
                        if (!installedAs.empty()) {
                            EXPECT_EQ(pc.ReadFile(installedAs), "a");
                        }
                    });
        ExpectEndedWithKnownMessages(run);
        EXPECT_EQ(Succeeded(run), !installedAs.empty());
    }
}

// Ten thousand entries, all present: every file is installed. (They go into a hundred folders,
// as a product's files would, rather than ten thousand into one.)
TEST(HostileInput, TenThousandEntries) {
    constexpr int kEntries = 10000;
    constexpr int kPerFolder = 100;
    std::string entries;
    for (int n = 1; n <= kEntries; ++n)
        entries += FileEntry(n, "A.TXT",
                             "%PROG%D" + std::to_string(n / kPerFolder) + "\\F" +
                                 std::to_string(n) + ".TXT");
    const HostileRun run = Install(
        FilesScript(std::to_string(kEntries), entries), {{"A.TXT", "a"}},
        [](test_support::VirtualPc& pc) {
            for (int n : {1, kEntries / 2, kEntries})
                EXPECT_EQ(pc.ReadFile("C:\\KIVO\\D" + std::to_string(n / kPerFolder) + "\\F" +
                                      std::to_string(n) + ".TXT"),
                          "a");
        },
        [](test_support::VirtualPc& pc) {
            for (int d = 0; d <= kEntries / kPerFolder; ++d)
                pc.MakeFolder("C:\\KIVO\\D" + std::to_string(d));
        });
    ExpectEndedWithKnownMessages(run);
    EXPECT_TRUE(Succeeded(run));
}

// Names that climb with "..", that name DOS devices, or hold characters the Windows character
// set does not have, and a packed file whose header claims 2 GB: the file lands where the name
// says on the same drive, or the user is told it cannot be copied or written.
TEST(HostileInput, HostileNamesAndAPackedFileClaiming2Gb) {
    std::string claims2Gb = "\xFF\xFF\xFF\x7F";
    for (int i = 0; i < 300; ++i)
        claims2Gb += static_cast<char>(i * 37);
    struct Case {
        const char* what;
        std::string source;
        std::string path;
        const char* installedAs; // "" when it cannot be installed
        const char* prompt;      // the start of the message that says so
    };
    const Case cases[] = {
        {"climbing out of the destination", "A.TXT", "%PROG%..\\..\\OUT.TXT", "C:\\OUT.TXT", ""},
        {"climbing above the root", "A.TXT", "%PROG%..\\..\\..\\..\\..\\TOP.TXT", "C:\\TOP.TXT",
         ""},
        {"the console device", "A.TXT", "%PROG%CON", "C:\\KIVO\\CON", ""},
        {"the null device", "A.TXT", "%PROG%NUL", "C:\\KIVO\\NUL", ""},
        {"a device with an extension", "A.TXT", "%PROG%AUX.TXT", "C:\\KIVO\\AUX.TXT", ""},
        {"a target outside Windows-1252", "A.TXT", "%PROG%\x81\x8D.TXT", "",
         "Unable to write the file"},
        {"a source outside Windows-1252", "\x81.TXT", "%PROG%B.TXT", "", "Please insert disk 1 "},
        {"a packed file claiming 2 GB", "BIG.EX_", "%PROG%BIG.EXE", "",
         "An error occurred while attempting to copy files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string installedAs = c.installedAs;
        const HostileRun run =
            Install(FilesScript("1", FileEntry(1, c.source, c.path)),
                    {{"A.TXT", "a"}, {"BIG.EX_", claims2Gb}}, [&](test_support::VirtualPc& pc) {
                        if (!installedAs.empty()) {
                            EXPECT_EQ(pc.ReadFile(installedAs), "a");
                        }
                        // Whatever the expansion produced before it stopped stays within its
                        // blocks.
                        if (pc.Exists("C:\\KIVO\\BIG.EXE")) {
                            EXPECT_LE(pc.ReadFile("C:\\KIVO\\BIG.EXE").size(), 10240u * 61);
                        }
                    });
        ExpectEndedWithKnownMessages(run);
        EXPECT_EQ(Succeeded(run), !installedAs.empty());
        if (!installedAs.empty()) continue;
        ASSERT_FALSE(run.boxes.empty());
        EXPECT_EQ(run.boxes.front().rfind(c.prompt, 0), 0u) << run.boxes.front();
    }
}

} // namespace
