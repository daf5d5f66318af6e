// What a player sees of a page's layout, judged on every frame the driven
// game draws: a menu overlay laid over the game's own (it passes every call
// on) that lays each text out glyph by glyph as the 2D overlay prints it and
// notes every panel and picture drawn, then finds on a settled page (no page
// leaving, no dialog coming or going, its show transitions over; a dialog
// shown over it is judged with it, and covers the page under it on purpose):
// - a text running off the 640 x 448 screen or out of the box it is printed
//   over (an object's place, a list's row, a screen's cell);
// - a text running out of the flat panel it stands on (the last one drawn
//   before it that it touches: a hint crossing into the dark box of a map's
//   window; pictures are no ground, as the court screen's place markers pass
//   under the player list while its camera flies),
//   and a text that a panel drawn after it covers (a button bar over a
//   table's names);
// - a text whose letters the clip rectangle cuts (a list's row half shown at
//   the list's top or bottom edge; a list still unrolling is cut on purpose);
// - a text that a list's scroll arrow (a pointed quad) is drawn over;
// - a character its font has no glyph for (the overlay prints "*" instead);
// - a flat box drawn in no colour of its own (the overlay's white after a
//   texture change) and a picture drawn with no texture;
// - an opaque text too faint on what lies under it: less than 2.5 times the
//   luminance contrast of the flat panels and backdrop gradient under it
//   (white body text keeps some 2.6 on the backdrop's lightest rows; the
//   backdrop's additive grid and map are not counted; a text fading or
//   blinking, or a list's disabled row, is faint on purpose).
// Each line of a text is judged alone. A glyph's cell carries blank rows
// above and below its letter, so a line belongs to a box when its cells lie
// inside it across and the middle half of its rows inside it down. A text
// printed at a point (a quad of no width, as the game's screens print) has
// no box of its own; only opaque panels drawn after a text cover it (the
// name editor's cursor and magnified key are see-through on purpose). With
// PAGEFIT_DEBUG set in the environment a frame with a fault lists its panels
// and texts, in drawing order, on stderr. Where the arrow keys lead on each
// settled page is judged too (PageKeys.h), and reported with the rest.
#pragma once

#include "MenuOverlay.h"
#include "PageKeys.h"

#include <set>
#include <string>
#include <vector>

class CPageFit : public IMenuOverlay {
public:
    CPageFit() = default;
    ~CPageFit() override;

    // Call before each of the game's frames (the driven game's each-frame
    // hook): judges the frame the game drew last and lays this overlay over
    // the game's when the game has (re)installed its own.
    void NextFrame();
    // What was found, one line a fault ("PAGE: \"text\" why"), each once.
    std::string Faults() const;
    // Frames judged so far (a walk that judged none saw no settled page).
    int JudgedFrames() const { return m_Judged; }
    // The texts the last frame printed, in drawing order, each with the
    // corner of the quad it was printed over (what a person reads there).
    struct SPrinted {
        std::string m_Text;
        float m_X, m_Y;
    };
    const std::vector<SPrinted> &LastTexts() const { return m_LastTexts; }

    void Flush() override;
    void ClearTexture() override;
    void SetImageTexture(CMenuImage *image) override;
    void SetImage(int slot) override;
    void SetRaster(void *raster) override;
    void SetRenderState(int state, int value) override;
    void SetVertexRed(int corner, int value) override;
    void SetVertexGreen(int corner, int value) override;
    void SetVertexBlue(int corner, int value) override;
    void SetVertexAlpha(int corner, int value) override;
    void SetQuadX1(float x) override;
    void SetQuadY1(float y) override;
    void SetQuadX2(float x) override;
    void SetQuadY2(float y) override;
    void SetQuadWidth(float w) override;
    void SetQuadHeight(float h) override;
    void SetQuadRect(float x, float y, float w, float h) override;
    void SetQuadCorners(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3) override;
    void SetQuadColour(int r, int g, int b, int a) override;
    void SetQuadU1(int u) override { m_Inner->SetQuadU1(u); }
    void SetQuadV1(int v) override { m_Inner->SetQuadV1(v); }
    void SetQuadU2(int u) override { m_Inner->SetQuadU2(u); }
    void SetQuadV2(int v) override { m_Inner->SetQuadV2(v); }
    void SetQuadUVPixels(float x, float y, float w, float h) override { m_Inner->SetQuadUVPixels(x, y, w, h); }
    void SetQuadUVs(float u0, float v0, float u1, float v1) override { m_Inner->SetQuadUVs(u0, v0, u1, v1); }
    void Set3DX(float x) override { m_Inner->Set3DX(x); }
    void Set3DY(float y) override { m_Inner->Set3DY(y); }
    void Set3DZ(float z) override { m_Inner->Set3DZ(z); }
    void DrawQuad() override;
    void DrawTexturedQuad() override;
    void SetFont(int font) override;
    void SetFontStyle(int style) override;
    void DrawQuadText(const char *text, int length) override;
    void Draw3DText(const char *text) override { m_Inner->Draw3DText(text); }
    bool HasFont(int font) override { return m_Inner->HasFont(font); }
    int GetCharAdvance(int font, char c) override { return m_Inner->GetCharAdvance(font, c); }
    int GetLineHeight(int font) override { return m_Inner->GetLineHeight(font); }
    int GetMaxGlyphWidth(int font) override { return m_Inner->GetMaxGlyphWidth(font); }
    int GetTextWidth(int font, const char *text) override { return m_Inner->GetTextWidth(font, text); }
    void SetClipX1(float x) override;
    void SetClipX2(float x) override;
    void SetClipY1(float y) override;
    void SetClipY2(float y) override;
    void SetClipRect(float x1, float y1, float x2, float y2) override;
    void ResetClipRect() override;
    void SwapCamera(int view) override { m_Inner->SwapCamera(view); }
    void SetMenuLights(bool on) override { m_Inner->SetMenuLights(on); }
    float GetPulse() override { return m_Inner->GetPulse(); }
    int GetFrameCounter() override { return m_Inner->GetFrameCounter(); }
    void SetTextScale(float scale) override;
    void SetQuadCornerUVs(float u0, float v0, float u1, float v1, float u2, float v2, float u3, float v3) override
    {
        m_Inner->SetQuadCornerUVs(u0, v0, u1, v1, u2, v2, u3, v3);
    }
    void UseScreenScale() override { m_Inner->UseScreenScale(); }

private:
    struct SBox {
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    };
    struct SPanel {
        SBox box;
        int rgba[4][4];  // per corner
        bool textured;
        bool additive;
        int order;
        bool pointed;  // drawn from four corners that are no upright rectangle: an arrow
    };
    struct SLine {
        SBox cells;  // the glyph cells, across and down
        SBox band;   // the cells across, the middle half of their rows down
    };
    struct SText {
        std::string text;
        std::vector<SLine> lines;
        SBox own;  // the quad it was printed over
        int rgba[4];
        int order;
    };

    void NewColour() { m_ColourGiven = false; }
    void Given() { m_ColourGiven = true; }
    SBox Clipped(const SBox &box) const;
    void Fault(const std::string &text, const std::string &why);
    void Judge();

    IMenuOverlay *m_Inner = nullptr;
    SBox m_Quad;
    bool m_QuadPointed = false;  // the quad's corners were given and make no upright rectangle
    int m_Rgba[4][4] = {};
    bool m_ColourGiven = false;
    bool m_Textured = false;
    int m_DestBlend = 6;
    bool m_Clip = false;
    SBox m_ClipBox{0, 0, 640, 448};
    int m_Font = 0;
    int m_Style = 0;
    float m_TextScale = 1.0f;
    int m_Order = 0;
    std::vector<SPanel> m_Panels;
    std::vector<SText> m_Texts;
    std::vector<SPrinted> m_LastTexts;
    std::vector<std::string> m_FrameFaults;  // found while drawing (glyphs, white boxes)
    std::vector<std::string> m_CutTexts;     // texts whose letters the clip rectangle cut
    std::set<std::string> m_Faults;
    int m_Judged = 0;
    CPageKeys m_Keys;
};
