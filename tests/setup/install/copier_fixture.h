// A virtual PC with the scripted front end, a fresh session and a window that holds the two
// display fields of the setup dialog, for the tests of the file copier.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/dos.h"
#include "platform/file.h"
#include "platform/hosted/frontends/scripted.h"
#include "platform/user.h"
#include "setup/install/file_copier.h"
#include "setup/shell/session.h"
#include "tests/support/virtual_pc.h"

namespace copier_test {

// Packs a date as DOS keeps it: years since 1980 from bit 9 up, the month in bits 5 to 8, the day
// in bits 0 to 4. 15 March 1994 gives 14 << 9 | 3 << 5 | 15 = 7279. Nothing is checked: a year
// before 1980 or a month above 15 would spill into other bits.
inline win::WORD DosDate(int year, int month, int day) {
    return static_cast<win::WORD>((year - 1980) << 9 | month << 5 | day);
}
// Seconds are kept in steps of two, so an odd second is lost: 13:45:31 gives 13 << 11 | 45 << 5 |
// 15 = 28079, which reads back as 13:45:30. Tests that compare times should use even seconds.
inline win::WORD DosTime(int hour, int minute, int second) {
    return static_cast<win::WORD>(hour << 11 | minute << 5 | second / 2);
}

struct Stamp {
    win::WORD date = 0;
    win::WORD time = 0;
    bool operator==(const Stamp&) const = default;
};

// The time is set through an open handle, for which reading access is enough. A failed open leaves
// only this helper, not the test that called it.
inline void SetStamp(const std::string& dosPath, Stamp stamp) {
    win::HFILE file = win::HFILE_ERROR;
    ASSERT_EQ(win::DosOpen(dosPath.c_str(), win::DOS_OPEN_READ, &file), win::DOS_OK) << dosPath;
    EXPECT_EQ(win::DosSetFileTime(file, stamp.date, stamp.time), win::DOS_OK) << dosPath;
    win::_lclose(file);
}

// A function with a result cannot use ASSERT, so a file that is not found is reported as a failure
// and the search data, zeroed beforehand, is returned.
inline Stamp StampOf(const std::string& dosPath) {
    win::DosFindData found{};
    EXPECT_EQ(win::DosFindFirst(dosPath.c_str(), 0x27, &found), win::DOS_OK) << dosPath;
    return {found.date, found.time};
}

// The window procedure of the stand-in dialog: the command IDCANCEL is a click on Cancel (the
// fields' own notifications come as commands too).
inline win::LRESULT StandInDialogProc(win::HWND window, win::UINT message, win::WPARAM wParam,
                                      win::LPARAM lParam) {
    if (message == win::WM_COMMAND && win::LOWORD(wParam) == win::IDCANCEL) {
        // Only the flag is set and the window stays open; the session must therefore exist for as
        // long as this window can get commands.
        setup::Session().CancelRequested = true;
        return 0;
    }
    return win::DefWindowProc(window, message, wParam, lParam);
}

class CopierTest : public test_support::VirtualPcTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(pc.Started());
        hosted::UseScriptedFrontEnd();
        // The session comes before the dialog, whose procedure writes to it, and TearDown takes
        // them down in the opposite order.
        setup::CreateSession();
        setup::SetupSession& session = setup::Session();
        session.SourceDir.assign("A:\\");
        session.DestDir.assign("C:\\KIVO\\");
        session.Caption.assign("SETUP");
        // A round total makes percentages easy to foresee: 10 installed of 1000 is 1 percent.
        session.TotalSize = 1000;
        pc.MakeFolder("C:\\KIVO");
        dialog = MakeStandInDialog();
        ASSERT_NE(dialog, nullptr);
    }

    void TearDown() override {
        // A handler set by a test may refer to locals of that test, which are gone by now.
        hosted::SetMessageBoxHandler(nullptr);
        // SetUp may have stopped before the window was made.
        if (dialog != nullptr) win::DestroyWindow(dialog);
        setup::ReleaseSession();
        EXPECT_TRUE(hosted::ScriptErrors().empty())
            << "first script error: "
            << (hosted::ScriptErrors().empty() ? "" : hosted::ScriptErrors().front());
    }

    static win::HWND MakeStandInDialog() {
        static const char* kClass = "CopierTestDialog";
        win::WNDCLASS windowClass{};
        // The class can still be registered from an earlier test, and registering the same name
        // twice fails.
        if (!win::GetClassInfo(0, kClass, &windowClass)) {
            windowClass.lpfnWndProc = StandInDialogProc;
            windowClass.lpszClassName = kClass;
            if (win::RegisterClass(&windowClass) == 0) return nullptr;
        }
        win::HWND window = win::CreateWindow(kClass, "Application Setup", win::WS_OVERLAPPED, 0, 0,
                                             400, 300, nullptr, nullptr, 0, nullptr);
        if (window == nullptr) return nullptr;
        for (int id : {setup::kCurrentFileField, setup::kPercentField}) {
            // For a child window the menu argument carries the control id, by which Field finds it
            // again. The fields are destroyed along with their parent.
            win::CreateWindow(
                "EDIT", "", win::WS_CHILD | win::WS_VISIBLE | win::WS_BORDER | win::ES_READONLY, 0,
                id == setup::kPercentField ? 0 : 40, 300, 20, window,
                reinterpret_cast<win::HMENU>(static_cast<std::intptr_t>(id)), 0, nullptr);
        }
        return window;
    }

    std::string Field(int id) const {
        char text[512] = {};
        win::GetDlgItemText(dialog, id, text, sizeof text);
        return text;
    }

    bool Install(const std::string& source, const std::string& target, int disk = 1) {
        return setup::InstallFile(source, target, static_cast<win::SHORT>(disk), dialog);
    }

    win::HWND dialog = nullptr;
};

} // namespace copier_test
