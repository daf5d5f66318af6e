// The shared pieces of the demo's menu pages. Names are upper case unless
// quoted, as the game looks them up; every handler line is indented one step
// deeper than the object that owns it.
#include "ScriptsDemoPages.h"

#include <cstdio>

namespace DemoPages {

// The number is passed first and the text second, so a format takes them in that order. One that
// uses only the number ignores the text, and a result past 159 characters is cut off.
std::string Format(const char *format, int a, const char *b)
{
    char line[160];
    snprintf(line, sizeof line, format, a, b);
    return line;
}

// With open set, the caller must push the closing " END" itself after its own handlers, as
// CourtChoice does.
void ButtonAt(std::vector<std::string> &lines, const std::string &name, const std::string &text, int x, int y,
              int w, int h, const std::string &up, const std::string &down, const std::vector<std::string> &select,
              bool open)
{
    lines.push_back(" OBJECT BUTTON " + name);
    lines.push_back("  TEXT " + text);
    // Four numbers of up to 11 characters, their spaces and the 8 characters before them come to
    // 55, so the line fits.
    char place[80];
    snprintf(place, sizeof place, "  POSWH %d %d %d %d", x, y, w, h);
    lines.push_back(place);
    lines.push_back("  COLOR 255 255 255 255");
    lines.push_back("  FONT 2 1");
    // The bar lights while the button has the focus.
    lines.insert(lines.end(), {"  ONACTIVATE", "   HILIGHTON", "  END", "  ONDEACTIVATE", "   HILIGHTOFF", "  END"});
    // An empty name leaves the whole handler out, so no ACTIVATE is written without a target.
    if (!up.empty())
        lines.insert(lines.end(), {"  ONUP", "   ACTIVATE " + up, "  END"});
    if (!down.empty())
        lines.insert(lines.end(), {"  ONDOWN", "   ACTIVATE " + down, "  END"});
    lines.push_back("  ONSELECT");
    lines.push_back("   SFX 1");
    // Each line gets the handler's three spaces. Lines nested in an IF bring their own further
    // space.
    for (const std::string &line : select)
        lines.push_back("   " + line);
    lines.push_back("  END");
    if (!open)
        lines.push_back(" END");
}

void Button(std::vector<std::string> &lines, const std::string &name, const std::string &text, int y,
            const std::string &up, const std::string &down, const std::vector<std::string> &select)
{
    ButtonAt(lines, name, text, 200, y, 240, 28, up, down, select);
}

void Heading(std::vector<std::string> &lines, const std::string &text)
{
    lines.insert(lines.end(), {" OBJECT LABEL HEADING", "  TEXT " + text, "  POSWH 40 40 560 40",
                               "  COLOR 255 255 255 255", "  FONT 0 0", " END"});
}

// This writes the whole ONMENUENTER block. A page with more to do on entry writes that block
// itself, as the tournament's pages do.
void Enter(std::vector<std::string> &lines, const std::string &first)
{
    lines.insert(lines.end(), {" ONMENUENTER", "  ACTIVATE " + first, " END"});
}

std::string LeftFrom(int n) { return Format("SET SUBFOCUS %d", n); }

std::vector<std::string> FocusAgain(const std::string &first, const std::vector<std::string> &again)
{
    std::vector<std::string> lines;
    // Entry i answers to SUBFOCUS i + 1. For again {A, B} the lines are IF 1, ACTIVATE A, ELSEIF
    // 2, ACTIVATE B, then the ELSE for first.
    for (size_t i = 0; i < again.size(); i++)
        lines.insert(lines.end(), {Format(i == 0 ? "IF SUBFOCUS == %d" : "ELSEIF SUBFOCUS == %d", (int)i + 1),
                                   " ACTIVATE " + again[i]});
    // With no entries there is no IF for the ELSE and ENDIF to belong to, so the plain ACTIVATE
    // stands alone.
    if (again.empty())
        return {"ACTIVATE " + first};
    lines.insert(lines.end(), {"ELSE", " ACTIVATE " + first, "ENDIF"});
    return lines;
}

void Label(std::vector<std::string> &lines, const std::string &name, int x, int y, const std::string &text, int w)
{
    lines.push_back(" OBJECT LABEL " + name);
    if (!text.empty())
        lines.push_back("  TEXT " + text);
    char place[80];
    snprintf(place, sizeof place, "  POSWH %d %d %d 24", x, y, w);
    lines.insert(lines.end(), {place, "  COLOR 255 255 255 255", "  FONT 2 0", " END"});
}

void Picture(std::vector<std::string> &lines, const std::string &name, const std::string &image, int x, int y, int w,
             int h)
{
    char place[80], texels[80];
    snprintf(place, sizeof place, "  POSWH %d %d %d %d", x, y, w, h);
    // The texel bounds go one past the size: a 128 x 96 picture gets 0 0 129 97.
    snprintf(texels, sizeof texels, "  TEXCOORDS 0 0 %d %d", w + 1, h + 1);
    lines.insert(lines.end(), {" OBJECT PICTURE " + name, "  IMAGE " + image, texels, place, "  COLOR 255 255 255 255",
                               " END"});
}

void CourtChoice(std::vector<std::string> &lines, int y, const std::string &up, const std::string &down)
{
    // The select line uses down as it stands, so down must name an object here, though ButtonAt
    // itself accepts an empty one. The object stays open for the two handlers below.
    ButtonAt(lines, "COURTCHOICE", "COURT", 160, y, 280, 28, up, down, {"ACTIVATE " + down}, true);
    // The wrap comes before the table lookup, so the index stays within 0 to 15: from 15, ADD
    // gives 16 and the IF sets 0.
    lines.insert(lines.end(), {"  ONRIGHT", "   ADD CHOSENCOURT 1", "   IF CHOSENCOURT > 15", "    SET CHOSENCOURT 0",
                               "   ENDIF", "   SET COURTNAME COURTNAMES[CHOSENCOURT]"});
    for (const std::string &line : CourtChoiceText())
        lines.push_back("   " + line);
    lines.insert(lines.end(), {"  END", "  ONLEFT", "   SUB CHOSENCOURT 1", "   IF CHOSENCOURT < 0",
                               "    SET CHOSENCOURT 15", "   ENDIF", "   SET COURTNAME COURTNAMES[CHOSENCOURT]"});
    for (const std::string &line : CourtChoiceText())
        lines.push_back("   " + line);
    // The button must be closed here, before Picture starts the next object.
    lines.insert(lines.end(), {"  END", " END"});
    // The court's surface from above and its description, right of the button column.
    Picture(lines, "SURFACEPIC", "surfhard", 470, y, 128, 96);
    // The text starts 4 below the 96 high picture: for y 120 the picture ends at 216 and the text
    // begins at 220.
    lines.insert(lines.end(), {" OBJECT LABEL COURTINFOTEXT", Format("  POSWH 470 %d 160 44", y + 100),
                               "  COLOR 255 255 255 255", "  FONT 2 0", " END"});
}

// Only the two handlers are written, so call this between a ButtonAt with open set and the " END"
// that closes the object. A wrap lands on the opposite limit and drops the overshoot: with step 5
// and limits 0 to 100, right from 98 gives 103, then 0. Without wrap it gives 100.
void Stepper(std::vector<std::string> &lines, const std::string &variable, int step, int low, int high, bool wrap,
             const std::vector<std::string> &after)
{
    const std::string high_ = Format("%d", high), low_ = Format("%d", low);
    lines.insert(lines.end(), {"  ONRIGHT", "   ADD " + variable + Format(" %d", step), "   IF " + variable + " > " + high_,
                               "    SET " + variable + " " + (wrap ? low_ : high_), "   ENDIF"});
    // These lines follow the limit check, so they see the variable already back in range.
    for (const std::string &line : after)
        lines.push_back("   " + line);
    lines.insert(lines.end(), {"  END", "  ONLEFT", "   SUB " + variable + Format(" %d", step),
                               "   IF " + variable + " < " + low_, "    SET " + variable + " " + (wrap ? high_ : low_),
                               "   ENDIF"});
    for (const std::string &line : after)
        lines.push_back("   " + line);
    lines.push_back("  END");
}

} // namespace DemoPages
