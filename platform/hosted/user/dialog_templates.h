// Dialog templates: the program's dialogs kept as data, in the DIALOG statement of a resource
// script (.rc), read by the hosted platform and found by name by DialogBox.
//
// The subset read (docs/hosted-platform.md gives it in full):
//   name DIALOG x, y, width, height
//   STYLE style | style ...          CAPTION "text"          FONT points, "face"
//   BEGIN (or {)
//     LTEXT / RTEXT / CTEXT "text", id, x, y, width, height [, style]
//     EDITTEXT id, x, y, width, height [, style]
//     PUSHBUTTON / DEFPUSHBUTTON "text", id, x, y, width, height [, style]
//     CONTROL "text", id, "class", style, x, y, width, height
//   END (or })
// Styles are the Windows names (WS_, DS_, ES_, BS_, SS_) or numbers joined by |, and NOT name
// to remove a style the statement gives by default. Positions and sizes are dialog units.
// Comments (// and /* */) and preprocessor lines (#...) are skipped, and so are one-line
// resources of other kinds (name ICON "file").
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace hosted {

struct DialogControl {
    std::string className; // "STATIC", "EDIT", "BUTTON"
    std::string text;
    int id = 0;
    int x = 0, y = 0, width = 0, height = 0; // dialog units
    win::DWORD style = 0;                    // includes WS_CHILD and WS_VISIBLE
};

struct DialogTemplate {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0; // dialog units; the size is the client area's
    win::DWORD style = 0;
    std::string caption;
    int pointSize = 0; // 0: no FONT statement, the system font
    std::string fontName;
    std::vector<DialogControl> controls;
};

// Reads every dialog of a resource script. False with "source:line: cause" in *error.
bool ParseResourceScript(const std::string& text, const std::string& sourceName,
                         std::vector<DialogTemplate>* dialogs, std::string* error);
// Reads a resource script and registers its dialogs by name (a later one replaces an earlier
// one of the same name).
bool RegisterResourceScript(const std::string& text, const std::string& sourceName,
                            std::string* error);
// For the code that the build generates from a program's .rc files: registers, and reports a
// script that cannot be read on standard error.
bool RegisterEmbeddedResourceScript(const char* sourceName, const char* text);
// The registered template of that name (compared without regard to case), or null.
const DialogTemplate* FindDialogTemplate(const std::string& name);

// Dialog units to pixels for a dialog's font: the 8-point font has base units of 6 by 13
// pixels (4 horizontal and 8 vertical dialog units), other sizes in proportion; without a
// FONT statement the system font's 8 by 16.
struct DialogBaseUnits {
    int x;
    int y;
};
DialogBaseUnits BaseUnitsOf(const DialogTemplate& dialog);
int DialogUnitsToPixelsX(int units, DialogBaseUnits base);
int DialogUnitsToPixelsY(int units, DialogBaseUnits base);

} // namespace hosted
