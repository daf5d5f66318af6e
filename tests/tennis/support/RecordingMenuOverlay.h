// A menu overlay that records every call as one line ("DrawQuad",
// "SetVertexRed 2 255", "SetQuadX1 15"), for golden call sequences of the
// recipes and widgets. Fonts: only font 0 exists, every letter 8 wide, lines
// 16 high, widest glyph 10; the pulse and the frame counter are settable.
#pragma once

#include "MenuImage.h"
#include "MenuOverlay.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Turns the drawing and state calls made through the menu overlay interface into lines of text, so
// that a test can compare a whole sequence with an expected string. The void overrides pass their
// name and arguments to Add, which formats them and appends to m_Calls; Take then joins and
// empties that list. The font, pulse and frame queries leave no line: they answer from fixed
// metrics or from the public fields, so layout code that depends on them gives repeatable results.
// Nothing is drawn, and no quad, clip or font state is kept between calls.
class RecordingMenuOverlay : public IMenuOverlay {
public:
    std::vector<std::string> m_Calls;
    bool m_Record = true; // false: the calls are answered but not recorded (the fuzz targets')
    size_t m_TextBytes = 0; // bytes of the texts drawn
    float m_Pulse = 0.5f;
    int m_Frame = 0;

    // The calls since the last Take, joined by "; ".
    std::string Take()
    {
        std::string out;
        // The separator goes only between calls: "SetFont 0" and "DrawQuad" give "SetFont 0;
        // DrawQuad", and no calls give an empty string.
        for (const std::string &call : m_Calls)
            out += (out.empty() ? "" : "; ") + call;
        // Clearing makes the next Take start from here; m_TextBytes is not reset and keeps adding
        // up.
        m_Calls.clear();
        return out;
    }

    void Flush() override { Add("Flush"); }
    void ClearTexture() override { Add("ClearTexture"); }
    void SetImageTexture(CMenuImage *image) override
    {
        // Tested here as well as in Add, so that with recording off the image is not touched and
        // no string is built. A null name is recorded as an empty one, because std::string must
        // not be built from a null pointer.
        if (m_Record)
            Add("SetImageTexture " + std::string(image->GetName() != nullptr ? image->GetName() : ""));
    }
    void SetImage(int slot) override { Add("SetImage", slot); }
    // Only null or not null is recorded, since a pointer's value can differ between runs and would
    // spoil a fixed expected string.
    void SetRaster(void *raster) override { Add(raster != nullptr ? "SetRaster" : "SetRaster null"); }
    void SetRenderState(int state, int value) override { Add("SetRenderState", state, value); }
    void SetVertexRed(int corner, int value) override { Add("SetVertexRed", corner, value); }
    void SetVertexGreen(int corner, int value) override { Add("SetVertexGreen", corner, value); }
    void SetVertexBlue(int corner, int value) override { Add("SetVertexBlue", corner, value); }
    void SetVertexAlpha(int corner, int value) override { Add("SetVertexAlpha", corner, value); }
    void SetQuadX1(float x) override { Add("SetQuadX1", x); }
    void SetQuadY1(float y) override { Add("SetQuadY1", y); }
    void SetQuadX2(float x) override { Add("SetQuadX2", x); }
    void SetQuadY2(float y) override { Add("SetQuadY2", y); }
    void SetQuadWidth(float w) override { Add("SetQuadWidth", w); }
    void SetQuadHeight(float h) override { Add("SetQuadHeight", h); }
    void SetQuadRect(float x, float y, float w, float h) override { Add("SetQuadRect", x, y, w, h); }
    void SetQuadCorners(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3) override
    {
        Add("SetQuadCorners", x0, y0, x1, y1, x2, y2, x3, y3);
    }
    void SetQuadColour(int r, int g, int b, int a) override { Add("SetQuadColour", r, g, b, a); }
    void SetQuadU1(int u) override { Add("SetQuadU1", u); }
    void SetQuadV1(int v) override { Add("SetQuadV1", v); }
    void SetQuadU2(int u) override { Add("SetQuadU2", u); }
    void SetQuadV2(int v) override { Add("SetQuadV2", v); }
    void SetQuadUVPixels(float x, float y, float w, float h) override { Add("SetQuadUVPixels", x, y, w, h); }
    void SetQuadUVs(float u0, float v0, float u1, float v1) override { Add("SetQuadUVs", u0, v0, u1, v1); }
    void Set3DX(float x) override { Add("Set3DX", x); }
    void Set3DY(float y) override { Add("Set3DY", y); }
    void Set3DZ(float z) override { Add("Set3DZ", z); }
    void DrawQuad() override { Add("DrawQuad"); }
    void DrawTexturedQuad() override { Add("DrawTexturedQuad"); }
    void SetFont(int font) override { Add("SetFont", font); }
    void SetFontStyle(int style) override { Add("SetFontStyle", style); }
    // Unrecorded texts are still read to their end, as a real overlay reads them.
    void DrawQuadText(const char *text, int length) override
    {
        // Counts up to the terminator, whatever length says, so text must be non-null and
        // terminated. "Hi" with length 5 adds 2 and records DrawQuadText "Hi" 5.
        m_TextBytes += strlen(text);
        if (m_Record)
            Add("DrawQuadText \"" + std::string(text) + "\" " + std::to_string(length));
    }
    void Draw3DText(const char *text) override
    {
        m_TextBytes += strlen(text);
        if (m_Record)
            Add("Draw3DText \"" + std::string(text) + "\"");
    }
    bool HasFont(int font) override { return font == 0; }
    int GetCharAdvance(int font, char c) override
    {
        if (font != 0)
            return 0;
        // Must come before the test below: a newline is 10, so it would otherwise be answered with
        // -2.
        if (c == '\n')
            return -1;
        // The cast matters where char is signed: byte 0xE9 would be -23 and count as a control
        // character, but as 233 it gets the width of 8.
        return (unsigned char)c < 32 ? -2 : 8;
    }
    int GetLineHeight(int font) override { return font == 0 ? 16 : 0; }
    int GetMaxGlyphWidth(int font) override { return font == 0 ? 10 : 0; }
    // Counts every byte, control characters and newlines included: "A\nB" is 24 wide, although
    // GetCharAdvance answers -1 for the newline.
    int GetTextWidth(int font, const char *text) override { return font == 0 ? 8 * (int)strlen(text) : 0; }
    void SetClipX1(float x) override { Add("SetClipX1", x); }
    void SetClipX2(float x) override { Add("SetClipX2", x); }
    void SetClipY1(float y) override { Add("SetClipY1", y); }
    void SetClipY2(float y) override { Add("SetClipY2", y); }
    void SetClipRect(float x1, float y1, float x2, float y2) override { Add("SetClipRect", x1, y1, x2, y2); }
    void ResetClipRect() override { Add("ResetClipRect"); }
    void SwapCamera(int view) override { Add("SwapCamera", view); }
    void SetMenuLights(bool on) override { Add("SetMenuLights", on ? 1 : 0); }
    float GetPulse() override { return m_Pulse; }
    int GetFrameCounter() override { return m_Frame; }
    void SetTextScale(float scale) override { Add("SetTextScale", scale); }
    void UseScreenScale() override { Add("UseScreenScale"); }
    void SetQuadCornerUVs(float u0, float v0, float u1, float v1, float u2, float v2, float u3, float v3) override
    {
        Add("SetQuadCornerUVs", u0, v0, u1, v1, u2, v2, u3, v3);
    }

private:
    static std::string Number(float value)
    {
        char text[32];
        // %g keeps six significant digits and drops trailing zeros, so 15.0f reads "15" and 0.1f
        // reads "0.1"; floats that differ only beyond that record the same text.
        snprintf(text, sizeof text, "%g", (double)value);
        return text;
    }
    static std::string Number(int value) { return std::to_string(value); }
    void Add(const std::string &line)
    {
        if (m_Record)
            m_Calls.push_back(line);
    }
    // A string literal picks this overload even with no further arguments, as it needs no
    // conversion to std::string; the one above takes lines already built.
    template <typename... Args>
    void Add(const char *name, Args... args)
    {
        // Returns before any formatting, so unrecorded calls cost no string work.
        if (!m_Record)
            return;
        // The fold below appends the arguments from left to right, each after a space:
        // "SetVertexRed" with 2 and 255 becomes "SetVertexRed 2 255". Without arguments the line
        // is just the name.
        std::string line = name;
        ((line += " " + Number(args)), ...);
        m_Calls.push_back(line);
    }
};
