// The page-fit overlay (see PageFit.h).
#include "PageFit.h"

#include "MenuDialog.h"
#include "MenuImage.h"
#include "MenuList.h"
#include "MenuPage.h"
#include "MenuScriptHandler.h"
#include "Onscreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// The screen in menu units: each text line is tested against it, and ResetClipRect returns to it.
// The first value of m_ClipBox repeats the same two numbers, so they must change together.
constexpr float kScreenW = 640.0f, kScreenH = 448.0f;
// The half pixel the overlay moves text by, and a pixel of rounding.
constexpr float kSlack = 1.0f;
// Least ratio of lighter to darker luminance, each plus 0.05, that passes. Equal colours give 1,
// black on white gives 21.
constexpr double kLeastContrast = 2.5;
// A quad drawn while MENU_RS_DESTBLEND has this value counts as additive, which leaves it out of
// the ground, cover, arrow and contrast tests.
constexpr int kBlendOne = 2;

// Turns an sRGB channel into linear light from 0 to 1, since contrast ratios are taken on light
// and not on stored values: 128 gives about 0.216, not 0.5.
double Linear(int channel)
{
    const double c = std::clamp(channel, 0, 255) / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so white gives 1 and black 0. The casts drop fractions left by
// blending.
double Luminance(const double rgb[3])
{
    return 0.2126 * Linear((int)rgb[0]) + 0.7152 * Linear((int)rgb[1]) + 0.0722 * Linear((int)rgb[2]);
}

// Writes a line break as a backslash and an n, so that a fault stays on one line of the list
// Faults() builds.
std::string Shown(const std::string &text)
{
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

}  // namespace

// Hands the inner overlay back while this one is still installed, or the handler would keep a
// pointer to a dead object. An overlay installed since then is left alone.
CPageFit::~CPageFit()
{
    if (gc_MenuScriptHandler.GetOverlay() == this)
        gc_MenuScriptHandler.SetOverlay(m_Inner);
}

// The order matters: Judge reads the records of the frame just drawn, m_LastTexts is copied from
// them, and after that they are emptied. Quad, colours, blend and clip are kept, because they
// follow the drawing calls and not the frames.
void CPageFit::NextFrame()
{
    Judge();
    m_LastTexts.clear();
    for (const SText &text : m_Texts)
        m_LastTexts.push_back({text.text, text.own.x1, text.own.y1});
    m_Panels.clear();
    m_Texts.clear();
    m_FrameFaults.clear();
    m_CutTexts.clear();
    m_Order = 0;
    IMenuOverlay *now = gc_MenuScriptHandler.GetOverlay();
    // True on the first call and whenever another overlay has been installed. The test against
    // this keeps m_Inner from pointing back here, where each forwarded call would call itself
    // without end.
    if (now != nullptr && now != this) {
        m_Inner = now;
        gc_MenuScriptHandler.SetOverlay(this);
    }
}

std::string CPageFit::Faults() const
{
    std::string all;
    for (const std::string &fault : m_Faults)
        all += fault + "\n";
    for (const std::string &fault : m_Keys.Faults())
        all += fault + "\n";
    return all;
}

// Notes a fault for the current frame alone. Judge adds the page's name and moves it to m_Faults,
// or the next NextFrame drops it if the page was not settled.
void CPageFit::Fault(const std::string &text, const std::string &why)
{
    m_FrameFaults.push_back("\"" + Shown(text) + "\" " + why);
}

// Only a settled page is judged: a page leaving, a dialog coming or going or
// a transition still under way may move or fade anything. A dialog shown
// over the page is judged with it once its own transitions are over.
void CPageFit::Judge()
{
    CMenuPage *page = gc_MenuScriptHandler.GetCurrentPage();
    CMenuDialog *dialog = page != nullptr ? page->GetShownDialog() : nullptr;
    const bool settled = page != nullptr && gc_MenuScriptHandler.GetLeavingPage() == nullptr &&
                         gc_MenuScriptHandler.IsPageVisible() && (dialog == nullptr || dialog->HasBecomeVisible()) &&
                         page->GetClosingDialog() == nullptr;
    // Called for unsettled frames too, with null in place of the page.
    m_Keys.Judge(settled ? page : nullptr);
    // A list unrolling or rolling up shows its rows cut on purpose.
    bool unrolling = false;
    for (CMenuComponent *child = page != nullptr ? page->GetChildren() : nullptr; child != nullptr;
         child = MenuNext(child)) {
        auto *list = dynamic_cast<CMenuList *>(child);
        unrolling = unrolling || (list != nullptr && list->IsVisible() && list->GetProgress() != 0);
    }
    // Cut texts wait in their own list until here, because while drawing it is not known whether a
    // list is rolling. One rolling list drops the cut texts of the whole frame.
    if (!unrolling)
        m_FrameFaults.insert(m_FrameFaults.end(), m_CutTexts.begin(), m_CutTexts.end());
    // A settled frame with no text and no fault is not counted as judged either.
    if (!settled || (m_Texts.empty() && m_FrameFaults.empty()))
        return;
    m_Judged++;
    // The dialog's place: what it draws covers the page under it on purpose.
    SBox shown{1e9f, 1e9f, -1e9f, -1e9f};
    // Joins the places of the dialog's visible children into one box. With no dialog the box stays
    // inside out, so no panel can lie inside it and the exception for dialogs below does not
    // apply.
    for (CMenuComponent *child = dialog != nullptr ? dialog->GetChildren() : nullptr; child != nullptr;
         child = MenuNext(child)) {
        if (!child->IsVisible() || child->GetWidth() <= 0.0f || child->GetHeight() <= 0.0f)
            continue;
        const float x = (float)child->GetParentX() + child->GetRenderX();
        const float y = (float)child->GetParentY() + child->GetRenderY();
        shown = {std::min(shown.x1, x), std::min(shown.y1, y), std::max(shown.x2, x + child->GetWidth()),
                 std::max(shown.y2, y + child->GetHeight())};
    }
    // One pixel over an edge still counts as inside: text laid at x 0 starts at -0.5 and passes.
    auto inside = [](const SBox &in, const SBox &out) {
        return in.x1 >= out.x1 - kSlack && in.x2 <= out.x2 + kSlack && in.y1 >= out.y1 - kSlack &&
               in.y2 <= out.y2 + kSlack;
    };
    // Boxes must share more than a pixel both ways, so neighbours that merely touch do not
    // overlap.
    auto overlap = [](const SBox &a, const SBox &b) {
        return std::min(a.x2, b.x2) - std::max(a.x1, b.x1) > kSlack &&
               std::min(a.y2, b.y2) - std::max(a.y1, b.y1) > kSlack;
    };
    char where[160];
    // Returns a copy, so two calls in one message can share the buffer. Rounding lets faults that
    // differ by a fraction of a pixel become the same string, which m_Faults then holds once.
    auto box = [&where](const SBox &b) {
        snprintf(where, sizeof where, "(%g, %g)-(%g, %g)", std::round(b.x1), std::round(b.y1), std::round(b.x2),
                 std::round(b.y2));
        return std::string(where);
    };
    for (const SText &text : m_Texts) {
        for (const SLine &line : text.lines) {
            SBox across = line.cells;
            across.y1 = line.band.y1, across.y2 = line.band.y2;
            // The cells are already clipped, so text that a clip inside the screen cuts off turns
            // up among the cut texts and not here.
            if (!inside(line.cells, SBox{0, 0, kScreenW, kScreenH}))
                Fault(text.text, "runs off the screen: " + box(line.cells));
            if (text.own.x2 - text.own.x1 > kSlack && !inside(across, text.own))
                Fault(text.text, "runs out of its box " + box(text.own) + ": " + box(across));
            // The line stands on the last panel drawn before it that it
            // touches, and lies inside it; no opaque panel drawn after it covers it.
            const SPanel *ground = nullptr;
            for (const SPanel &panel : m_Panels) {
                // A panel over the whole screen is neither ground nor cover for a text; it still
                // counts for contrast below.
                const bool whole =
                    panel.box.x1 <= 0 && panel.box.y1 <= 0 && panel.box.x2 >= kScreenW && panel.box.y2 >= kScreenH;
                if (whole || panel.additive || !overlap(line.band, panel.box))
                    continue;
                // Pictures count as opaque, as their colours are not recorded; a flat panel needs
                // full alpha at all four corners.
                const bool opaque = panel.textured || (panel.rgba[0][3] == 255 && panel.rgba[1][3] == 255 &&
                                                       panel.rgba[2][3] == 255 && panel.rgba[3][3] == 255);
                // Excuses a panel of the dialog over a line of the page. A line inside the
                // dialog's own box is still checked.
                const bool dialogOverPage = inside(panel.box, shown) && !inside(line.cells, shown);
                // Panels and texts draw their numbers from one counter, so a smaller one means
                // drawn earlier. Each later match replaces ground, which leaves the last panel the
                // line touches.
                if (panel.order < text.order) {
                    if (!panel.textured)
                        ground = &panel;
                } else if (opaque && !dialogOverPage) {
                    Fault(text.text, std::string("is covered by a ") + (panel.textured ? "picture " : "panel ") +
                                         box(panel.box) + ": " + box(across));
                }
            }
            if (ground != nullptr && !inside(across, ground->box))
                Fault(text.text, "runs out of the panel under it " + box(ground->box) + ": " + box(across));
            // A list's scroll arrow, before or after the text, stays off its letters.
            for (const SPanel &panel : m_Panels)
                if (panel.pointed && !panel.additive && overlap(line.cells, panel.box))
                    Fault(text.text, "has a scroll arrow " + box(panel.box) + " drawn over it: " + box(line.cells));
        }
        // The placement tests above apply to see-through text as well; the contrast test does not.
        if (text.rgba[3] < 255)
            continue;
        // What lies under the middle of the first line: the flat panels
        // drawn before it, each over the last as the overlay blends them.
        const SLine &first = text.lines.front();
        const float px = (first.cells.x1 + first.cells.x2) / 2, py = (first.band.y1 + first.band.y2) / 2;
        // Starts from black, so a text with no panel under it is measured against black.
        double under[3] = {0, 0, 0};
        bool known = true;
        for (const SPanel &panel : m_Panels) {
            if (panel.order > text.order || panel.additive || px < panel.box.x1 || px > panel.box.x2 ||
                py < panel.box.y1 || py > panel.box.y2)
                continue;
            // A picture's pixels are not known here, so the colour under the text is unknown until
            // a flat panel is drawn over it.
            if (panel.textured) {
                known = false;
                continue;
            }
            const float h = panel.box.y2 - panel.box.y1;
            // The colour runs from corner 0 at the top to corner 3 at the bottom. On a panel from
            // y 100 to 200, a point at 150 gives t = 0.5, so reds of 0 and 100 give 50.
            const float t = h > 0 ? (py - panel.box.y1) / h : 0.0f;
            const double a = (panel.rgba[0][3] * (1 - t) + panel.rgba[3][3] * t) / 255.0;
            for (int c = 0; c < 3; c++) {
                const double colour = panel.rgba[0][c] * (1 - t) + panel.rgba[3][c] * t;
                // Ordinary alpha blending: 200 at half alpha over black gives 100, and the next
                // panel blends over that.
                under[c] = under[c] * (1 - a) + colour * a;
            }
            known = true;
        }
        if (!known)
            continue;
        double ink[3] = {(double)text.rgba[0], (double)text.rgba[1], (double)text.rgba[2]};
        const double l1 = Luminance(ink), l2 = Luminance(under);
        // The 0.05 keeps the division sound on black. White text on grey 128 gives about 3.95 and
        // passes; on grey 170 it gives about 2.32 and is reported.
        const double contrast = (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
        if (contrast < kLeastContrast) {
            snprintf(where, sizeof where, "is too faint: contrast %.2f of (%d, %d, %d) on (%d, %d, %d)", contrast,
                     text.rgba[0], text.rgba[1], text.rgba[2], (int)under[0], (int)under[1], (int)under[2]);
            Fault(text.text, where);
        }
    }
    const char *name = gc_MenuScriptHandler.GetCurrentPageName();
    std::string pageName = name != nullptr ? name : "";
    if (dialog != nullptr && dialog->GetName() != nullptr)
        pageName += std::string("/") + dialog->GetName();
    if (getenv("PAGEFIT_DEBUG") != nullptr && !m_FrameFaults.empty()) {
        for (const SPanel &panel : m_Panels)
            fprintf(stderr, "PAGEFIT panel %d %s %s\n", panel.order, panel.textured ? "picture" : "flat",
                    box(panel.box).c_str());
        for (const SText &text : m_Texts)
            fprintf(stderr, "PAGEFIT text %d \"%s\"\n", text.order, Shown(text.text).c_str());
    }
    // The set keeps a fault that returns frame after frame once, while the same fault on two pages
    // gives two entries.
    for (const std::string &fault : m_FrameFaults)
        m_Faults.insert(pageName + ": " + fault);
}

// A box wholly outside the clip comes back inside out: x 10 to 20 against a clip from 50 to 100
// gives 50 to 20. Callers must therefore test x2 > x1 and y2 > y1 before using it.
CPageFit::SBox CPageFit::Clipped(const SBox &box) const
{
    if (!m_Clip)
        return box;
    return {std::max(box.x1, m_ClipBox.x1), std::max(box.y1, m_ClipBox.y1), std::min(box.x2, m_ClipBox.x2),
            std::min(box.y2, m_ClipBox.y2)};
}

// Marks the colour as lapsed, so a flat quad drawn before a new colour is given is reported. Like
// the other forwarding calls it needs m_Inner, which NextFrame sets before installing this
// overlay.
void CPageFit::Flush()
{
    NewColour();
    m_Inner->Flush();
}

void CPageFit::ClearTexture()
{
    NewColour();
    m_Textured = false;
    m_Inner->ClearTexture();
}

void CPageFit::SetImageTexture(CMenuImage *image)
{
    // An image without a texture is treated like ClearTexture, colour included; one with a texture
    // leaves the colour mark as it was.
    m_Textured = image != nullptr && image->GetTexture() != nullptr;
    if (!m_Textured)
        NewColour();
    m_Inner->SetImageTexture(image);
}

void CPageFit::SetImage(int slot)
{
    // Slot -1 counts as textured without asking for a raster.
    m_Textured = slot == -1 || gc_Onscreen.GetImageRaster(slot) != nullptr;
    m_Inner->SetImage(slot);
}

void CPageFit::SetRaster(void *raster)
{
    // A null raster leaves the texture mark as it was.
    if (raster != nullptr)
        m_Textured = true;
    m_Inner->SetRaster(raster);
}

void CPageFit::SetRenderState(int state, int value)
{
    // The blend value stays until the next change, and each quad notes it when it is drawn.
    if (state == MENU_RS_DESTBLEND)
        m_DestBlend = value;
    m_Inner->SetRenderState(state, value);
}

void CPageFit::SetVertexRed(int corner, int value)
{
    // The mask keeps the index within 0 to 3, so corner 5 writes corner 1 here, while the inner
    // overlay gets the value as given. One channel of one corner is enough to count as a colour of
    // its own.
    m_Rgba[corner & 3][0] = std::clamp(value, 0, 255);
    Given();
    m_Inner->SetVertexRed(corner, value);
}

void CPageFit::SetVertexGreen(int corner, int value)
{
    m_Rgba[corner & 3][1] = std::clamp(value, 0, 255);
    Given();
    m_Inner->SetVertexGreen(corner, value);
}

void CPageFit::SetVertexBlue(int corner, int value)
{
    m_Rgba[corner & 3][2] = std::clamp(value, 0, 255);
    Given();
    m_Inner->SetVertexBlue(corner, value);
}

void CPageFit::SetVertexAlpha(int corner, int value)
{
    m_Rgba[corner & 3][3] = std::clamp(value, 0, 255);
    Given();
    m_Inner->SetVertexAlpha(corner, value);
}

void CPageFit::SetQuadX1(float x)
{
    m_Quad.x1 = x;
    // Setting a plain edge makes the quad an upright rectangle again, so an earlier arrow shape
    // must not stick.
    m_QuadPointed = false;
    m_Inner->SetQuadX1(x);
}

void CPageFit::SetQuadY1(float y)
{
    m_Quad.y1 = y;
    m_QuadPointed = false;
    m_Inner->SetQuadY1(y);
}

void CPageFit::SetQuadX2(float x)
{
    m_Quad.x2 = x;
    m_QuadPointed = false;
    m_Inner->SetQuadX2(x);
}

void CPageFit::SetQuadY2(float y)
{
    m_Quad.y2 = y;
    m_QuadPointed = false;
    m_Inner->SetQuadY2(y);
}

void CPageFit::SetQuadWidth(float w)
{
    // Measured from the current left edge, so x1 has to be set first: x1 100 and width 50 give x2
    // 150, and a later SetQuadX1(120) leaves x2 at 150.
    m_Quad.x2 = m_Quad.x1 + w;
    m_QuadPointed = false;
    m_Inner->SetQuadWidth(w);
}

void CPageFit::SetQuadHeight(float h)
{
    // The top edge has to be set first here too.
    m_Quad.y2 = m_Quad.y1 + h;
    m_QuadPointed = false;
    m_Inner->SetQuadHeight(h);
}

void CPageFit::SetQuadRect(float x, float y, float w, float h)
{
    m_Quad = {x, y, x + w, y + h};
    m_QuadPointed = false;
    m_Inner->SetQuadRect(x, y, w, h);
}

void CPageFit::SetQuadCorners(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3)
{
    m_Quad = {std::min({x0, x1, x2, x3}), std::min({y0, y1, y2, y3}), std::max({x0, x1, x2, x3}),
              std::max({y0, y1, y2, y3})};
    // An upright rectangle has each corner on two of the box's edges.
    m_QuadPointed = false;
    // Exact comparison works because the box's edges are copies of these same values. With corners
    // (0, 0), (10, 5), (0, 10) and (0, 10), the second has y 5, on neither edge, so the quad is
    // pointed.
    for (const auto &[x, y] : {std::pair{x0, y0}, std::pair{x1, y1}, std::pair{x2, y2}, std::pair{x3, y3}})
        if ((x != m_Quad.x1 && x != m_Quad.x2) || (y != m_Quad.y1 && y != m_Quad.y2))
            m_QuadPointed = true;
    m_Inner->SetQuadCorners(x0, y0, x1, y1, x2, y2, x3, y3);
}

void CPageFit::SetQuadColour(int r, int g, int b, int a)
{
    for (auto &corner : m_Rgba) {
        corner[0] = std::clamp(r, 0, 255), corner[1] = std::clamp(g, 0, 255);
        corner[2] = std::clamp(b, 0, 255), corner[3] = std::clamp(a, 0, 255);
    }
    Given();
    m_Inner->SetQuadColour(r, g, b, a);
}

void CPageFit::DrawQuad()
{
    const SBox box = Clipped(m_Quad);
    // Seen means some area is left after clipping and corner 0 or 3 has some alpha. Unseen quads
    // get no record and no order number.
    const bool seen = box.x2 > box.x1 && box.y2 > box.y1 && m_Rgba[0][3] + m_Rgba[3][3] > 0;
    if (seen && !m_ColourGiven) {
        char where[96];
        snprintf(where, sizeof where, "(%g, %g)-(%g, %g)", box.x1, box.y1, box.x2, box.y2);
        m_FrameFaults.push_back(std::string("a plain white box with no colour of its own at ") + where);
    }
    if (seen) {
        SPanel panel{box, {}, false, m_DestBlend == kBlendOne, m_Order++, m_QuadPointed};
        // With no colour given the panel is recorded as opaque white, so texts on it are judged
        // against that.
        for (int c = 0; c < 4; c++)
            for (int k = 0; k < 4; k++)
                panel.rgba[c][k] = m_ColourGiven ? m_Rgba[c][k] : 255;
        m_Panels.push_back(panel);
    }
    // Passed on whatever was recorded, so the game's picture does not depend on the checks.
    m_Inner->DrawQuad();
}

void CPageFit::DrawTexturedQuad()
{
    const SBox box = Clipped(m_Quad);
    if (box.x2 > box.x1 && box.y2 > box.y1) {
        if (!m_Textured) {
            char where[96];
            snprintf(where, sizeof where, "(%g, %g)-(%g, %g)", box.x1, box.y1, box.x2, box.y2);
            m_FrameFaults.push_back(std::string("a picture with no texture at ") + where);
        } else {
            // The colours stay zero and are not read for a picture. It is also not marked as
            // pointed, so it cannot pass for a scroll arrow.
            SPanel panel{box, {}, true, m_DestBlend == kBlendOne, m_Order++, false};
            m_Panels.push_back(panel);
        }
    }
    m_Inner->DrawTexturedQuad();
}

void CPageFit::SetFont(int font)
{
    m_Font = font;
    m_Inner->SetFont(font);
}

void CPageFit::SetFontStyle(int style)
{
    // DrawQuadText centres for style 1, sets against the right edge for 2 and starts at the left
    // edge otherwise.
    m_Style = style;
    m_Inner->SetFontStyle(style);
}

void CPageFit::SetTextScale(float scale)
{
    m_TextScale = scale;
    m_Inner->SetTextScale(scale);
}

// The text laid out as the overlay prints it over the open quad.
void CPageFit::DrawQuadText(const char *text, int length)
{
    COnscreenFont *font = gc_Onscreen.GetFont(m_Font);
    // Without a loaded font nothing is laid out or reported, but the call below is still passed
    // on.
    if (text != nullptr && font != nullptr && font->m_Texture != nullptr) {
        std::string shown = text;
        // A length of -1 means the whole text; any other negative length gives an empty one.
        if (length != -1)
            shown = shown.substr(0, (size_t)std::max(length, 0));
        const float width = (float)m_Inner->GetTextWidth(m_Font, shown.c_str());
        float x = m_Quad.x1;
        // Whole numbers, halved downwards: a quad from 100 to 201 and a width of 50 give 251 >> 1
        // = 125, and the half pixel below makes it 124.5.
        if (m_Style == 1)
            x = (float)(((int)std::trunc(m_Quad.x1) + (int)std::trunc(m_Quad.x2) - (int)width) >> 1);
        else if (m_Style == 2)
            x = std::trunc(m_Quad.x2) - width;
        x = std::trunc(x) - 0.5f;
        float y = std::trunc(m_Quad.y1) - 0.5f;
        const float lineStart = x;
        SText laid{shown, {}, m_Quad, {}, m_Order++};
        for (int c = 0; c < 4; c++)
            laid.rgba[c] = m_Rgba[0][c];
        // Boxes start inside out, so the first glyph's edges win each min and max.
        const SLine empty{{1e9f, 1e9f, -1e9f, -1e9f}, {1e9f, 1e9f, -1e9f, -1e9f}};
        SLine line = empty;
        bool any = false, cut = false;
        // Lines that show no glyph are dropped, so "A", a blank line and "B" make two lines.
        auto endLine = [&] {
            if (any)
                laid.lines.push_back(line);
            line = empty;
            any = false;
        };
        // Unsigned, or codes above 127 could turn negative and be skipped with the control
        // characters.
        for (unsigned char code : shown) {
            if (code == '\n') {
                endLine();
                y += (float)font->m_LineHeight * m_TextScale;
                x = lineStart;
                continue;
            }
            if (code < 32)
                continue;
            if (code == ' ') {
                x += (float)font->m_SpaceWidth;
                continue;
            }
            const COnscreenGlyph *glyph = font->GetGlyph(code);
            // A width of zero means the font lacks the character. The star takes its place in the
            // layout, and if that is missing too, only its advance is used.
            if (glyph->m_Width == 0.0f) {
                char why[96];
                snprintf(why, sizeof why, "has a character (code %d) font %d has no glyph for", code, m_Font);
                Fault(shown, why);
                glyph = font->GetGlyph('*');
            }
            if (glyph->m_Width != 0.0f) {
                const SBox whole = {x, y + (float)glyph->m_Offset, x + glyph->m_Width * m_TextScale,
                                    y + (float)glyph->m_Offset + glyph->m_Height * m_TextScale};
                const SBox cell = Clipped(whole);
                // Shown in part: the clip's edge runs through the middle half
                // of the cell's rows, where its letter stands (the blank rows
                // above and below may pass under a list's edge).
                const float blank = (whole.y2 - whole.y1) / 4;
                const SBox letter = {whole.x1, whole.y1 + blank, whole.x2, whole.y2 - blank};
                const bool inView =
                    cell.x2 > cell.x1 + kSlack && std::min(cell.y2, letter.y2) - std::max(cell.y1, letter.y1) > kSlack;
                // A letter is cut when the clip takes more than a pixel of it. For a cell from y
                // 100 to 116 the letter rows are 104 to 112: a clip starting at 104 is fine, at
                // 106 cuts it, and at 112 leaves it out of view, which is no fault.
                if (inView && (cell.x1 > letter.x1 + kSlack || cell.x2 < letter.x2 - kSlack ||
                               cell.y1 > letter.y1 + kSlack || cell.y2 < letter.y2 - kSlack))
                    cut = true;
                // A glyph whose letter rows the clip leaves out shows nothing.
                if (inView) {
                    any = true;
                    // Taken from the clipped cell: rows 100 to 116 give a band from 104 to 112.
                    const float quarter = (cell.y2 - cell.y1) / 4;
                    line.cells = {std::min(line.cells.x1, cell.x1), std::min(line.cells.y1, cell.y1),
                                  std::max(line.cells.x2, cell.x2), std::max(line.cells.y2, cell.y2)};
                    line.band = {std::min(line.band.x1, cell.x1), std::min(line.band.y1, cell.y1 + quarter),
                                 std::max(line.band.x2, cell.x2), std::max(line.band.y2, cell.y2 - quarter)};
                }
            }
            // Moves on for clipped glyphs too, so those after them keep their places.
            x += (float)(glyph->m_Advance + font->m_Spacing) * m_TextScale;
        }
        // The last line has no line break to close it; without this call a one-line text would be
        // lost.
        endLine();
        // One report for a text, however many of its letters are cut.
        if (cut) {
            char why[128];
            snprintf(why, sizeof why, "is cut by the edge of its list (clip (%g, %g)-(%g, %g))", m_ClipBox.x1,
                     m_ClipBox.y1, m_ClipBox.x2, m_ClipBox.y2);
            m_CutTexts.push_back("\"" + Shown(shown) + "\" " + why);
        }
        // Stored texts have at least one line, which the lines.front() in Judge relies on.
        if (!laid.lines.empty())
            m_Texts.push_back(laid);
    }
    m_Inner->DrawQuadText(text, length);
}

void CPageFit::SetClipX1(float x)
{
    // Any single edge turns clipping on, and the other three keep their last values.
    m_Clip = true, m_ClipBox.x1 = x;
    m_Inner->SetClipX1(x);
}

void CPageFit::SetClipX2(float x)
{
    m_Clip = true, m_ClipBox.x2 = x;
    m_Inner->SetClipX2(x);
}

void CPageFit::SetClipY1(float y)
{
    m_Clip = true, m_ClipBox.y1 = y;
    m_Inner->SetClipY1(y);
}

void CPageFit::SetClipY2(float y)
{
    m_Clip = true, m_ClipBox.y2 = y;
    m_Inner->SetClipY2(y);
}

void CPageFit::SetClipRect(float x1, float y1, float x2, float y2)
{
    m_Clip = true;
    // Sorts the corners, so (300, 200) and (100, 50) give the clip (100, 50)-(300, 200).
    m_ClipBox = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    m_Inner->SetClipRect(x1, y1, x2, y2);
}

void CPageFit::ResetClipRect()
{
    m_Clip = false;
    // Puts the box back to the full screen as well, so that a single edge set later does not meet
    // old values on the other three sides.
    m_ClipBox = {0, 0, kScreenW, kScreenH};
    m_Inner->ResetClipRect();
}
