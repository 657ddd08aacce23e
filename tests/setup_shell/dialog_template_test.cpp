// The dialog template "SETUP" as the resource script gives it: caption, position, size, font,
// frame, and every control with its id, text, position, size and style.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/hosted/dialog_templates.h"
#include "platform/user.h"

namespace {

// SETUP_RESOURCE_SCRIPT is a path set at build time. A script that cannot be opened gives empty
// text, so the trouble shows up later, in SetupTemplate.
std::string ReadResourceScript() {
    std::ifstream in(SETUP_RESOURCE_SCRIPT);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The result points into dialogs, so the caller must keep that vector alive and unchanged while
// using it. On null a failure has already been recorded, and the caller has only to stop.
const hosted::DialogTemplate* SetupTemplate(std::vector<hosted::DialogTemplate>& dialogs) {
    std::string error;
    if (!hosted::ParseResourceScript(ReadResourceScript(), "setup.rc", &dialogs, &error)) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    for (const hosted::DialogTemplate& dialog : dialogs)
        if (dialog.name == "SETUP") return &dialog;
    ADD_FAILURE() << "setup.rc holds no dialog SETUP";
    return nullptr;
}

// These style sets are compared for equality with the parsed style, so they must also hold the
// bits a resource compiler adds by default, such as WS_CHILD and WS_VISIBLE.
constexpr win::DWORD kChild = win::WS_CHILD | win::WS_VISIBLE;
constexpr win::DWORD kEntry =
    kChild | win::ES_LEFT | win::ES_AUTOHSCROLL | win::WS_BORDER | win::WS_TABSTOP;
// SS_LEFT is zero, as is ES_LEFT above; they name the alignment without changing the value.
constexpr win::DWORD kLabel = kChild | win::SS_LEFT | win::WS_GROUP;
constexpr win::DWORD kButton = kChild | win::WS_TABSTOP | win::WS_GROUP;

struct ExpectedControl {
    const char* className;
    int id;
    const char* text;
    int x, y, width, height;
    win::DWORD style;
};

// The order matters: controls are matched by index, since the labels share the id -1 and could not
// be told apart by it.
const ExpectedControl kControls[] = {
    {"STATIC", -1, "Into which drive did you put your setup diskette?", 4, 12, 167, 8, kLabel},
    {"EDIT", 1000, "", 4, 24, 189, 12, kEntry},
    {"STATIC", -1, "Into which directory do you want to install the program?", 3, 46, 190, 10,
     kLabel},
    {"EDIT", 1001, "", 3, 58, 189, 13, kEntry | win::ES_UPPERCASE},
    {"BUTTON", 100, "Start", 38, 79, 56, 20, kButton | win::BS_DEFPUSHBUTTON},
    {"BUTTON", 101, "Cancel", 102, 79, 56, 20, kButton | win::BS_PUSHBUTTON},
    {"STATIC", -1, "Percent Complete:", 48, 116, 69, 11, kLabel},
    {"EDIT", 1005, "", 120, 114, 26, 11, kEntry | win::ES_READONLY},
    {"STATIC", -1, "Installing file:", 3, 133, 190, 10, kLabel},
    {"EDIT", 1002, "", 3, 143, 189, 13, kEntry | win::ES_READONLY | win::ES_UPPERCASE},
};

TEST(SetupDialogTemplate, HasTheCaptionFrameAndFont) {
    std::vector<hosted::DialogTemplate> dialogs;
    const hosted::DialogTemplate* dialog = SetupTemplate(dialogs);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->caption, "Application Setup");
    EXPECT_EQ(dialog->x, 22);
    EXPECT_EQ(dialog->y, 17);
    EXPECT_EQ(dialog->width, 199);
    EXPECT_EQ(dialog->height, 162);
    EXPECT_EQ(dialog->pointSize, 8);
    EXPECT_EQ(dialog->fontName, "MS Sans Serif");
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME. Comparing with the whole mask
    // makes a lone border fail, where a test for non-zero would pass.
    EXPECT_EQ(dialog->style & win::WS_CAPTION, win::WS_CAPTION);
    EXPECT_EQ(dialog->style & win::DS_MODALFRAME, win::DS_MODALFRAME);
    EXPECT_EQ(dialog->style & win::WS_SYSMENU, 0u) << "the dialog has no system menu";
}

TEST(SetupDialogTemplate, HoldsEveryControlAsTheTableGives) {
    std::vector<hosted::DialogTemplate> dialogs;
    const hosted::DialogTemplate* dialog = SetupTemplate(dialogs);
    ASSERT_NE(dialog, nullptr);
    // A differing count ends the test here, which keeps the loop from indexing past the parsed
    // controls.
    ASSERT_EQ(dialog->controls.size(), std::size(kControls));
    for (std::size_t i = 0; i < std::size(kControls); ++i) {
        const ExpectedControl& want = kControls[i];
        const hosted::DialogControl& got = dialog->controls[i];
        // The index is in the trace because an id of -1 alone would not say which label failed.
        SCOPED_TRACE("control " + std::to_string(i) + " (id " + std::to_string(want.id) + ")");
        EXPECT_EQ(got.className, want.className);
        EXPECT_EQ(got.id, want.id);
        EXPECT_EQ(got.text, want.text);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.width, want.width);
        EXPECT_EQ(got.height, want.height);
        // Unlike the dialog's own style, a control's style must match exactly, so an extra bit
        // fails as well as a missing one.
        EXPECT_EQ(got.style, want.style);
    }
}

} // namespace
