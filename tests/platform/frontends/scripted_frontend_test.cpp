// The scripted front end: message box answers (with a diskette put in first), answers that do
// not fit the box, the help viewer, the answers-file format, and unattended runs of a hosted
// program from an answers file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "platform/dos.h"
#include "platform/file.h"
#include "platform/hosted/dosfs/drives.h"
#include "platform/hosted/dosfs/faults.h"
#include "platform/hosted/frontends/scripted.h"
#include "platform/hosted/frontends/transcript.h"
#include "platform/hosted/frontends/unattended.h"
#include "platform/hosted/machine/diskettes.h"
#include "platform/hosted/user/window_system.h"
#include "platform/user.h"
#include "tests/support/virtual_pc.h"

namespace {

using namespace win;

// Plays a user from prepared answers and checks what the program gets back and what the transcript
// tells. Some tests queue answers in this process and call the message box or help functions
// directly. Others start a probe program through the shell, with its answers file and transcript
// named in environment variables, and judge it by its exit code and the files it leaves. The last
// test swaps in the unattended front end and reads the endings it writes to the transcript. The
// front end and the window system are shared by the whole process, so each test sets them up and
// resets them.
class ScriptedFrontEndTest : public ::testing::Test {
  protected:
    // The tests check exact totals, such as two help requests or eight pending actions, which hold
    // only when nothing is left over from the test before.
    void SetUp() override {
        hosted::ResetWindowSystem();
        hosted::UseScriptedFrontEnd();
    }
    void TearDown() override {
        hosted::SetMessageBoxHandler(nullptr);
        hosted::ResetWindowSystem();
    }

    // Looks for the part within one transcript line at a time, so a text spread over two entries
    // is not found.
    static bool Contains(const std::string& part) {
        for (const std::string& line : hosted::Transcript())
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    // Built before SetUp and destroyed after TearDown, so the drives exist for as long as the
    // window system is in use.
    test_support::VirtualPc pc;
};

TEST_F(ScriptedFrontEndTest, AnswersComeInOrderAndMayPutADisketteInFirst) {
    std::string error;
    // Written before the diskettes are set, this file lands on diskette 1. It must therefore be
    // out of reach once diskette 2 is in the drive.
    pc.WriteFile("A:\\ONE.TXT", "1");
    std::string second = pc.DisketteFolder(2);
    test_support::VirtualPc::WriteHostFile(second + "/TWO.TXT", "2");
    ASSERT_TRUE(hosted::SetDiskettes({pc.DisketteFolder(1), second}, &error)) << error;
    // The second argument is the diskette to put in drive A before the box returns its button.
    // Diskettes count from 1 in the order given to SetDiskettes, so 2 is the folder with TWO.TXT.
    hosted::QueueMessageBoxAnswer(IDOK, 2);
    hosted::QueueMessageBoxAnswer(IDCANCEL);

    EXPECT_EQ(
        MessageBox(nullptr, "Please insert disk 2", "SETUP", MB_OKCANCEL | MB_ICONINFORMATION),
        IDOK);
    EXPECT_EQ(hosted::CurrentDiskette(), 2);
    std::optional<std::string> inDrive = hosted::DriveFolder('A');
    ASSERT_TRUE(inDrive.has_value());
    // Compares the folders themselves, not the spelling of their paths.
    EXPECT_TRUE(std::filesystem::equivalent(*inDrive, second));
    EXPECT_EQ(_lopen("A:\\ONE.TXT", OF_READ), HFILE_ERROR);
    HFILE two = _lopen("A:\\TWO.TXT", OF_READ);
    EXPECT_NE(two, HFILE_ERROR);
    _lclose(two);
    EXPECT_EQ(MessageBox(nullptr, "Again?", "SETUP", MB_OKCANCEL), IDCANCEL);
    EXPECT_TRUE(Contains("diskette 2 (" + second + ") in drive A"));
    EXPECT_TRUE(Contains(
        "message box \"SETUP\" [information; OK, Cancel]: \"Please insert disk 2\" -> OK"));
    EXPECT_TRUE(hosted::ScriptErrors().empty());
}

TEST_F(ScriptedFrontEndTest, AnAnswerThatIsNoButtonOfTheBoxIsAnError) {
    hosted::QueueMessageBoxAnswer(IDYES);
    // 0 is the id of no button, so the caller cannot take the refused answer for a choice of the
    // user.
    EXPECT_EQ(MessageBox(nullptr, "Done.", "SETUP", MB_OK), 0);
    // An ASSERT, because the next line indexes the first error and must not run on an empty list.
    ASSERT_EQ(hosted::ScriptErrors().size(), 1u);
    EXPECT_NE(hosted::ScriptErrors()[0].find("Yes is not a button"), std::string::npos);
}

TEST_F(ScriptedFrontEndTest, HelpRequestsAreShownWithWhetherTheFileExists) {
    pc.WriteFile("C:\\KIVO\\KIVOHELP.HLP", "help");
    // Both calls succeed, whether or not the help file is there. The difference shows only in the
    // recorded request and in the transcript.
    EXPECT_TRUE(WinHelp(nullptr, "C:\\KIVO\\KIVOHELP.HLP", HELP_CONTEXT, 200));
    EXPECT_TRUE(WinHelp(nullptr, "C:\\KIVO\\NONE.HLP", HELP_CONTEXT, 5));
    ASSERT_EQ(hosted::HelpRequests().size(), 2u);
    EXPECT_TRUE(hosted::HelpRequests()[0].fileExists);
    EXPECT_EQ(hosted::HelpRequests()[0].data, 200u);
    EXPECT_FALSE(hosted::HelpRequests()[1].fileExists);
    // The transcript doubles each backslash inside quotes, so one in the path is four in this
    // literal.
    EXPECT_TRUE(Contains("help \"C:\\\\KIVO\\\\KIVOHELP.HLP\" at context 200 (the file exists)"));
    EXPECT_TRUE(Contains("help \"C:\\\\KIVO\\\\NONE.HLP\" at context 5 (no such file)"));
}

TEST_F(ScriptedFrontEndTest, AnswersFileLinesAreReadOrRefusedWithTheirLine) {
    std::string error;
    // The first fill ends in a backslash, which must not join it to the next line: that would
    // leave seven actions instead of eight. A pair of quotes fills in an empty text, and a doubled
    // quote inside a quoted text does not close it.
    EXPECT_TRUE(hosted::QueueAnswers("# a comment\n\n"
                                     "fill 1001 D:\\APPS\\\n"
                                     "fill 1000 \"\"\n"
                                     "type \"say \"\"hi\"\" \"\n"
                                     "focus 1000\n"
                                     "key Shift+Tab\n"
                                     "click 100\n"
                                     "busy click 101\n"
                                     "insert 2\n"
                                     "answer yes\n"
                                     "answer OK diskette 3\n",
                                     &error))
        << error;
    // Two fills, type, focus, key, click, busy click and insert make eight. The two answers are
    // for message boxes and do not count as user actions.
    EXPECT_EQ(hosted::PendingUserActions(), 8);

    struct Case {
        const char* line;
        const char* cause;
    };
    // The large numbers are chosen to look valid if cut to 32 bits: 4294967297 and -4294967295
    // would both become 1, and 4294967298 would become 2.
    const Case cases[] = {
        {"answer Maybe", "answer needs a button"},
        {"answer OK disk 2", "only \"diskette N\""},
        {"click start", "click needs a control id"},
        {"key F1", "unknown key \"F1\""},
        {"fill 1001 \"open", "without its closing quote"},
        {"insert 0", "insert needs a diskette number"},
        {"type", "type needs a text"},
        {"fill 1001", "fill needs a control id and a text"},
        // Numbers beyond a control id's or a diskette's range are refused, not wrapped round.
        {"click 4294967297", "click needs a control id"},
        {"focus -4294967295", "focus needs a control id"},
        {"insert 4294967298", "insert needs a diskette number"},
        {"answer OK diskette 4294967297", "only \"diskette N\""},
        {"answer OK diskette 2 3", "only \"diskette N\""},
        {"wiggle", "unknown action \"wiggle\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string text = std::string("click 1\n") + c.line + "\n";
        EXPECT_FALSE(hosted::QueueAnswers(text, &error));
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.cause), std::string::npos) << error;
    }
}

// The probe program run unattended from an answers file.
int RunProbe(test_support::VirtualPc& pc, const std::string& answers, std::string* result) {
    std::string answersPath = pc.Root() + "/answers.txt";
    test_support::VirtualPc::WriteHostFile(answersPath, answers);
    std::string resultPath = pc.Root() + "/result";
    // The assignments ahead of the program's path set its environment for this one command.
    // Standard input comes from /dev/null, so the run cannot wait for someone at the terminal.
    std::string command = "HOSTED_ANSWERS=" + answersPath + " HOSTED_TRANSCRIPT=" + pc.Root() +
                          "/transcript PROBE_RESULT=" + resultPath + " " + CONSOLE_PROBE_PATH +
                          " --drive A=" + pc.DriveFolder('A') +
                          " --drive C=" + pc.DriveFolder('C') + " 2>" + pc.Root() +
                          "/stderr </dev/null";
    // A test may run the probe twice in the same root. Without this, a run that ends before
    // writing its result would seem to have left the earlier one.
    std::remove(resultPath.c_str());
    int status = std::system(command.c_str());
    std::ifstream file(resultPath);
    std::stringstream text;
    // When the probe wrote no result, nothing is copied and the caller gets an empty string.
    text << file.rdbuf();
    *result = text.str();
    // system() returns a wait status, not the exit code itself: on Linux a program ending with 3
    // gives 768, from which the macro takes the 3.
    return WEXITSTATUS(status);
}

TEST_F(ScriptedFrontEndTest, UnattendedRunFollowsTheAnswersFile) {
    std::string result;
    EXPECT_EQ(RunProbe(pc, "fill 1001 e:\\x\nkey Enter\nanswer No\n", &result), 0);
    // The path typed as e:\x comes back in capitals, and 7 is IDNO, the scripted answer. The
    // transcript below still shows the text as it was typed.
    EXPECT_EQ(result, "A:\\|E:\\X|7|100\n");
    std::string transcript = test_support::VirtualPc::ReadHostFile(pc.Root() + "/transcript");
    EXPECT_NE(transcript.find("user: fill 1001 \"e:\\\\x\""), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("-> No"), std::string::npos) << transcript;
}

TEST_F(ScriptedFrontEndTest, UnattendedRunEndsWithCodeThreeWhenTheScriptRunsOut) {
    std::string result;
    EXPECT_EQ(RunProbe(pc, "click 100\n", &result), 3) << "the message box has no answer";
    EXPECT_EQ(result, "") << "the program did not get to its end";
    std::string errors = test_support::VirtualPc::ReadHostFile(pc.Root() + "/stderr");
    EXPECT_NE(errors.find("no scripted answer for the message box \"Probe\""), std::string::npos)
        << errors;
    // The program ends inside the box: its transcript still shows the whole box.
    std::string transcript = test_support::VirtualPc::ReadHostFile(pc.Root() + "/transcript");
    EXPECT_NE(transcript.find("message box \"Probe\" [question; Yes, No]: \"Install into "
                              "C:\\\\PROBE?\""),
              std::string::npos)
        << transcript;
    // With no actions at all the run stops earlier, at the dialog itself, but with the same exit
    // code.
    EXPECT_EQ(RunProbe(pc, "", &result), 3) << "the dialog waits for input that cannot come";
}

TEST_F(ScriptedFrontEndTest, ATranscriptFileThatCannotBeWrittenIsReported) {
    std::string answers = pc.Root() + "/answers.txt";
    test_support::VirtualPc::WriteHostFile(answers, "fill 1001 e:\\x\nkey Enter\nanswer No\n");
    std::string transcript = pc.Root() + "/no/such/folder/transcript";
    // Spelled out here because RunProbe always names a transcript path that can be written.
    std::string command = "HOSTED_ANSWERS=" + answers + " HOSTED_TRANSCRIPT=" + transcript +
                          " PROBE_RESULT=" + pc.Root() + "/result " + CONSOLE_PROBE_PATH +
                          " --drive A=" + pc.DriveFolder('A') +
                          " --drive C=" + pc.DriveFolder('C') + " 2>" + pc.Root() +
                          "/stderr </dev/null";
    // The answers are those of the complete run, so the exit code stays 0: a lost transcript is
    // told on stderr but does not fail the program.
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 0);
    std::string errors = test_support::VirtualPc::ReadHostFile(pc.Root() + "/stderr");
    EXPECT_NE(errors.find(transcript + ": the transcript file cannot be written"),
              std::string::npos)
        << errors;
}

LRESULT WIN_CALLBACK PlainWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

// What an unattended run tells when it ends at a prompt: the file being installed (the field of
// the box's owner that shows it), the diskette, and the file on drive A that the DOS file system
// last failed to open or read, with the cause, unless a file was opened there since.
TEST_F(ScriptedFrontEndTest, UnattendedEndingsNameTheDisketteAndTheFile) {
    pc.WriteFile("A:\\HERE.TXT", "here");
    pc.WriteFile("A:\\DATA.BIN", "data");
    const std::string first = pc.DisketteFolder(1);
    const std::string second = pc.DisketteFolder(2);
    std::string error;
    ASSERT_TRUE(hosted::SetDiskettes({first, second}, &error)) << error;

    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = PlainWindow;
    windowClass.lpszClassName = "Installer";
    ASSERT_NE(RegisterClass(&windowClass), 0);
    HWND dialog = CreateWindow("Installer", "Setup", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                               nullptr, 0, nullptr);
    constexpr int kFileField = 1002;
    // For a child window the menu argument carries the control id, by which SetDlgItemText finds
    // the field below.
    ASSERT_NE(CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE, 10, 10, 200, 20, dialog,
                           reinterpret_cast<HMENU>(static_cast<std::intptr_t>(kFileField)), 0,
                           nullptr),
              nullptr);
    // Only the file field exists in this window. The test raises the boxes itself, so the
    // destination field and the start button are never needed.
    hosted::UnattendedRun run;
    run.destination = "C:\\X";
    run.destinationField = 1001;
    run.startButton = 100;
    run.fileField = kFileField;
    hosted::UseUnattendedFrontEnd(run);

    // A failed open on drive A is remembered for the ending, and a successful one there makes the
    // file system forget it. The file is closed at once, since only that effect matters.
    const auto open = [](const char* name) {
        HFILE file = HFILE_ERROR;
        if (DosOpen(name, DOS_OPEN_READ, &file) == DOS_OK) _lclose(file);
    };
    // A read of the diskette's DATA.BIN that fails.
    const auto readFails = [] {
        // Opened before the fault is injected, so that the open succeeds and the read is what
        // fails.
        HFILE file = _lopen("A:\\DATA.BIN", OF_READ);
        hosted::InjectReadFailure(1, "DATA.BIN");
        char buffer[8];
        EXPECT_EQ(_hread(file, buffer, sizeof buffer), -1);
        _lclose(file);
    };
    const std::string inDriveA = "diskette 1 (" + first + ") is in drive A";
    struct Case {
        const char* what;
        std::function<void()> before; // what the file services saw before the prompt
        const char* field;            // the file being installed, as the dialog shows it
        const char* prompt;
        std::string told;
    };
    // The cases run in order on one file system, and a remembered failure lasts into the next
    // case. A prompt that names a diskette ends the run when that diskette is missing, cannot be
    // put in or is already in the drive; a text that names none counts as an error.
    const Case cases[] = {
        {"a diskette that was not given", [&] { open("A:\\MISSING.DA_"); }, "C:\\X\\MISSING.DAT",
         "Please insert disk 3 and click on OK.",
         "diskette 3 was asked for and there is none (2 given), while installing "
         "C:\\X\\MISSING.DAT; "
         "A:\\MISSING.DA_ cannot be read from diskette 1 (no such file)"},
        {"a read that fails on the diskette asked for",
         [&] {
             // Clears the failure on MISSING.DA_ left by the case before.
             open("A:\\HERE.TXT");
             readFails();
         },
         "C:\\X\\DATA.BIN", "Please insert disk 1 and click on OK.",
         "diskette 1 (" + first +
             ") is in drive A and A:\\DATA.BIN still cannot be read from it (read error), while "
             "installing C:\\X\\DATA.BIN"},
        {"a relative name in a directory the diskette lacks", [&] { open("SUB\\X.DA_"); },
         "C:\\X\\X.DAT", "Please insert disk 1 and click on OK.",
         "diskette 1 (" + first +
             ") is in drive A and A:SUB\\X.DA_ still cannot be read from it (no such directory), "
             "while installing C:\\X\\X.DAT"},
        {"an error after the diskette gave its file",
         [&] {
             // The second open succeeds on the same drive, so the ending must no longer mention
             // MISSING.DA_.
             open("A:\\MISSING.DA_");
             open("A:\\DATA.BIN");
         },
         "C:\\X\\DATA.BIN", "Unable to write the file to the destination drive.",
         "stopped at the error \"Unable to write the file to the destination drive.\", while "
         "installing C:\\X\\DATA.BIN; " +
             inDriveA},
        {"a failure on another drive is not the diskette's",
         [&] {
             open("A:\\HERE.TXT");
             open("C:\\MISSING.DAT");
         },
         "", "Disk full.",
         "stopped at the error \"Disk full.\", before any file was being installed; " + inDriveA},
        {"a diskette that cannot be put in",
         [&] {
             open("A:\\MISSING.DA_");
             // The folder was there when SetDiskettes accepted it, so the failure comes only when
             // the diskette is to be put in.
             std::filesystem::remove_all(second);
         },
         "C:\\X\\MISSING.DAT", "Please insert disk 2 and click on OK.",
         "diskette 2 cannot be put in: " + second +
             ": cannot serve as diskette 2, while installing C:\\X\\MISSING.DAT; A:\\MISSING.DA_ "
             "cannot be read from diskette 1 (no such file)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        // The field is read when the box comes up, so it is set first. An empty one is told as
        // "before any file was being installed".
        SetDlgItemText(dialog, kFileField, c.field);
        // Otherwise an ending left by an earlier case could satisfy the check.
        hosted::ClearTranscript();
        MessageBox(dialog, c.prompt, "Setup", MB_OKCANCEL | MB_ICONINFORMATION);
        EXPECT_TRUE(Contains("unattended: " + c.told))
            << ::testing::PrintToString(hosted::Transcript());
        // A diskette that could not be put in leaves the old one in place, and the following cases
        // count on diskette 1 being there.
        EXPECT_EQ(hosted::CurrentDiskette(), 1);
    }
    // Injected faults are not tied to this test's objects, so they are cleared before another test
    // reads a file.
    hosted::ClearInjectedFaults();
    hosted::UseScriptedFrontEnd();
}

} // namespace
