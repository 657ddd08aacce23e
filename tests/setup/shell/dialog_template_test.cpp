// The dialog template "SETUP" of the resource script: its caption, frame and font, the controls
// that the installer addresses with the styles their behaviour relies on, and that every
// control lies inside the dialog.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/hosted/user/dialog_templates.h"
#include "platform/user.h"

namespace {

std::string ReadResourceScript() {
    std::ifstream in(SETUP_RESOURCE_SCRIPT);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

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

// The control a test is about; fails the test when the template has none or more than one.
const hosted::DialogControl* Control(const hosted::DialogTemplate& dialog, int id) {
    const hosted::DialogControl* found = nullptr;
    for (const hosted::DialogControl& control : dialog.controls) {
        if (control.id != id) continue;
        if (found != nullptr) {
            ADD_FAILURE() << "two controls with id " << id;
            return nullptr;
        }
        found = &control;
    }
    if (found == nullptr) ADD_FAILURE() << "no control with id " << id;
    return found;
}

bool Has(const hosted::DialogControl& control, win::DWORD styles) {
    return (control.style & styles) == styles;
}

TEST(SetupDialogTemplate, HasTheCaptionFrameAndFont) {
    std::vector<hosted::DialogTemplate> dialogs;
    const hosted::DialogTemplate* dialog = SetupTemplate(dialogs);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->caption, "Application Setup");
    EXPECT_EQ(dialog->pointSize, 8);
    EXPECT_EQ(dialog->fontName, "MS Sans Serif");
    EXPECT_EQ(dialog->style & win::WS_CAPTION, win::WS_CAPTION);
    EXPECT_EQ(dialog->style & win::DS_MODALFRAME, win::DS_MODALFRAME);
    EXPECT_EQ(dialog->style & win::WS_SYSMENU, 0u) << "the dialog has no system menu";
}

// What the installer and the user rely on: the fields and buttons the program addresses by
// id, which of them the user can type into, the default button, and that every control is a
// visible child. Texts and positions follow from the resource script alone.
TEST(SetupDialogTemplate, HoldsTheControlsTheInstallerAddresses) {
    std::vector<hosted::DialogTemplate> dialogs;
    const hosted::DialogTemplate* dialog = SetupTemplate(dialogs);
    ASSERT_NE(dialog, nullptr);
    struct Expected {
        int id;
        const char* className;
        win::DWORD styles; // that the control must have
        bool readOnly;
    };
    const Expected expected[] = {
        {1000, "EDIT", win::WS_TABSTOP | win::ES_AUTOHSCROLL, false},    // the setup drive
        {1001, "EDIT", win::WS_TABSTOP | win::ES_UPPERCASE, false},      // the directory
        {1005, "EDIT", 0, true},                                         // percent complete
        {1002, "EDIT", win::ES_UPPERCASE, true},                         // the file copied
        {100, "BUTTON", win::WS_TABSTOP | win::BS_DEFPUSHBUTTON, false}, // Start (Enter)
        {101, "BUTTON", win::WS_TABSTOP, false},                         // Cancel
    };
    for (const Expected& want : expected) {
        SCOPED_TRACE("control " + std::to_string(want.id));
        const hosted::DialogControl* control = Control(*dialog, want.id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->className, want.className);
        EXPECT_TRUE(Has(*control, want.styles)) << std::hex << control->style;
        if (control->className == "EDIT") {
            EXPECT_EQ(Has(*control, win::ES_READONLY), want.readOnly) << std::hex << control->style;
        }
    }
    const hosted::DialogControl* cancel = Control(*dialog, 101);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->style & 0x0F, win::BS_PUSHBUTTON) << "only Start is the default button";
    for (const hosted::DialogControl& control : dialog->controls) {
        SCOPED_TRACE("control " + std::to_string(control.id) + " \"" + control.text + "\"");
        EXPECT_TRUE(Has(control, win::WS_CHILD | win::WS_VISIBLE));
    }
}

TEST(SetupDialogTemplate, EveryControlLiesInsideTheDialog) {
    std::vector<hosted::DialogTemplate> dialogs;
    const hosted::DialogTemplate* dialog = SetupTemplate(dialogs);
    ASSERT_NE(dialog, nullptr);
    ASSERT_FALSE(dialog->controls.empty());
    for (const hosted::DialogControl& control : dialog->controls) {
        SCOPED_TRACE("control " + std::to_string(control.id) + " \"" + control.text + "\"");
        EXPECT_GT(control.width, 0);
        EXPECT_GT(control.height, 0);
        EXPECT_GE(control.x, 0);
        EXPECT_GE(control.y, 0);
        EXPECT_LE(control.x + control.width, dialog->width);
        EXPECT_LE(control.y + control.height, dialog->height);
    }
}

} // namespace
