// Pieces every demo menu page is made of, shared by the script tables: a
// button in a column, a page heading, the first focus on entry, a court
// chooser and a value stepped with left and right.
#pragma once

#include <string>
#include <vector>

namespace DemoPages {

// printf into a short line (one number, then one text).
std::string Format(const char *format, int a, const char *b = "");

// A button of a vertical column, 240 wide and 28 high at x 200: focus moves
// to up and down (none when empty) and select runs the given lines.
void Button(std::vector<std::string> &lines, const std::string &name, const std::string &text, int y,
            const std::string &up, const std::string &down, const std::vector<std::string> &select);
// The same with its own place and size; the object is left open (no END)
// when open is set, so the caller can add handlers.
void ButtonAt(std::vector<std::string> &lines, const std::string &name, const std::string &text, int x, int y,
              int w, int h, const std::string &up, const std::string &down, const std::vector<std::string> &select,
              bool open = false);

// A page's heading.
void Heading(std::vector<std::string> &lines, const std::string &text);

// A page entered with its first button focused.
void Enter(std::vector<std::string> &lines, const std::string &first);

// A page under the main menu comes back focused on the button it was left
// from: a button that leads on to another page runs LeftFrom(n) (n from 1;
// 0 for the page's first button), and the page's entry runs FocusAgain,
// which focuses again[n - 1] for that n and first otherwise. The main menu's choice starts each page afresh
// (SUBFOCUS 0).
std::string LeftFrom(int n);
std::vector<std::string> FocusAgain(const std::string &first, const std::vector<std::string> &again);

// A plain label in the buttons' font at (x, y), 24 high and w wide, with an optional text.
void Label(std::vector<std::string> &lines, const std::string &name, int x, int y, const std::string &text = "",
           int w = 200);

// The court button: left and right walk CHOSENCOURT through the court table
// and set COURTNAME; select moves the focus to down. The button names the
// court; beside it a picture of the court's surface (SURFACEPIC) and its
// description (COURTINFOTEXT).
void CourtChoice(std::vector<std::string> &lines, int y, const std::string &up, const std::string &down);
// Lines that show the chosen court on the court button and beside it (a
// page's entry runs them too).
std::vector<std::string> CourtChoiceText();
// A picture object: the image named, its whole w x h texels drawn over its place.
void Picture(std::vector<std::string> &lines, const std::string &name, const std::string &image, int x, int y, int w,
             int h);

// Left and right handlers that step an INT variable by step within low and
// high (wrapping when wrap is set), then run after (the value label's refresh).
void Stepper(std::vector<std::string> &lines, const std::string &variable, int step, int low, int high, bool wrap,
             const std::vector<std::string> &after);

} // namespace DemoPages
