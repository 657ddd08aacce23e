// The console front end's drawing: the virtual screen laid out on the terminal's cells and drawn
// through curses. The desktop and plain windows are shown as the framebuffer's colours sampled
// cell by cell (so the setup backdrop shows as its blue bands); dialogs and message boxes are
// drawn as boxes of text with their fields and buttons.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "platform/hosted/user/message_box.h"
#include "platform/hosted/user/window_system.h"
#include "platform/types.h"

namespace hosted {

// Where a control or a message box button lies on the terminal, for mouse clicks.
struct HitArea {
    int row, left, right; // columns left to right - 1
    int id;               // the control's id, or the message box answer
};

// The id of the area at a cell, 0 for none.
int HitAt(const std::vector<HitArea>& areas, int row, int col);

// A terminal cell; a row of -1 for none.
struct Cell {
    int row = -1, col = -1;
};

// Terminal colours: the 256-colour cube when the terminal has it, else the eight basic ones.
class Palette {
  public:
    void Start();
    short Colour(win::COLORREF colour) const;
    // The colour pair of a foreground and background, made on first use.
    int Pair(short foreground, short background);
    bool Rich() const { return rich_; }

  private:
    bool rich_ = false;
    std::map<int, int> pairs_;
};

// Draws into curses' picture of the screen, which the caller then sends to the terminal.
class ConsoleCanvas {
  public:
    // Once the terminal is open: its colours.
    void Start() { palette_.Start(); }

    // The desktop and plain windows: each cell takes the colour of the pixel at its centre.
    void DrawScreenPixels();
    // The title of a window with a caption, on its caption row.
    void DrawWindowTitle(const Window& window);
    // A dialog as a box with its texts, fields and buttons; the areas of its fields and buttons
    // are added to controls, and the caret is set when the focus is in one of its fields.
    void DrawDialog(const Window& dialog, std::vector<HitArea>* controls, Cell* caret);
    // A message box over the screen, the button chosen in reverse; gives the buttons' areas.
    std::vector<HitArea> DrawMessageBox(const MessageBoxEvent& box, const std::vector<int>& buttons,
                                        std::size_t chosen);
    // The bottom lines of the terminal, the last of them on its last row.
    void DrawStatus(const std::vector<std::string>& lines);

  private:
    struct Box {
        int top, left, rows, cols;
    };
    void DrawFrame(const Box& box, const std::string& title, int pair);

    Palette palette_;
};

} // namespace hosted
