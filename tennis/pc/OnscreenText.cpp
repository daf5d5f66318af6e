// The overlay's text: widths, strings drawn as one textured quad per glyph,
// text inside the open quad, and the scoreboards' 3D text queue.
//
// Text is read as unsigned bytes (codes 128 to 255 are glyphs), except the 3D
// text, whose font holds no glyph above 159 and which skips those codes.
// Positions are virtual units snapped to the pixel grid; advances and line
// heights follow the text scale, a space does not.
#include "Onscreen.h"

#include "trace.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int onDIGITALFONT = 5;          // the scoreboards' 3D text font
constexpr int onQUADTEXTBUFFER = 1024;    // DrawQuadText's copy, terminating zero included
constexpr RwUInt32 onTEXT3DCOLOUR = 0xFFFFFF00u;
constexpr RwUInt32 onTEXT3DFLAGS = 0x19;  // texture coordinates, positions and colours given

// The widest line of the first n bytes (n < 0: all), in unscaled pixels.
int WidestLine(const COnscreenFont &font, const char *text, int n)
{
    int widest = 0, line = 0;
    for (int i = 0; (n < 0 || i < n) && text[i] != '\0'; i++) {
        const int code = (unsigned char)text[i];
        if (code == '\n') {
            widest = std::max(widest, line);
            line = 0;
        } else if (code >= onFIRSTGLYPHCODE) {
            line += font.GetCharAdvance(code);
        }
    }
    return std::max(widest, line);
}

} // namespace

int COnscreen::GetTextWidth(int font, const char *text) const { return GetTextWidthN(font, text, -1); }

int COnscreen::GetTextWidthN(int font, const char *text, int n) const
{
    ReadPendingFonts();
    if (font < 0 || font >= onMAXFONTS || text == nullptr)
        return 0;
    return (int)std::trunc((float)WidestLine(m_Fonts[font], text, n) * m_ScaleX);
}

void COnscreen::DrawGlyph(const COnscreenFont &font, const COnscreenGlyph &glyph, float x, float y, int r, int g,
                          int b, int a)
{
    const float w = glyph.m_Width * m_TextScale, h = glyph.m_Height * m_TextScale;
    const float *u = glyph.m_U, *v = glyph.m_V;
    if (font.m_Shadow) {
        SetTexture(font.m_Texture);
        SetQuadColour(0, 0, 0, a);
        SetQuadRect(x + 2.0f, y + 2.0f + (float)glyph.m_Offset, w, h);
        SetQuadCornerUVs(u[0], v[0], u[1], v[1], u[2], v[2], u[3], v[3]);
        DrawTexturedQuad();
    }
    SetTexture(font.m_Texture);
    SetQuadColour(r, g, b, a);
    if (font.m_Gradient) {
        SetVertexColour(3, r * 4 / 6, g * 4 / 6, b * 4 / 6, a);
        SetVertexColour(2, r * 4 / 6, g * 4 / 6, b * 4 / 6, a);
    }
    SetQuadRect(x, y + (float)glyph.m_Offset, w, h);
    SetQuadCornerUVs(u[0], v[0], u[1], v[1], u[2], v[2], u[3], v[3]);
    DrawTexturedQuad();
}

void COnscreen::PrintText(int font, float x, float y, const char *text, int r, int g, int b, int a, bool centred)
{
    ReadPendingFonts();
    if (font < 0 || font >= onMAXFONTS || text == nullptr || m_Fonts[font].m_Texture == nullptr)
        return;
    const COnscreenFont &f = m_Fonts[font];
    // Half a pixel aligns texels with pixels.
    x = std::trunc(x) - 0.5f;
    y = std::trunc(y) - 0.5f;
    if (centred)
        x -= (float)GetTextWidth(font, text) / m_ScaleX * m_TextScale / 2.0f;
    const float lineStart = x;
    const COnscreenGlyph &star = f.m_Glyphs['*' - onFIRSTGLYPHCODE];
    for (const unsigned char *p = (const unsigned char *)text; *p != '\0'; p++) {
        const int code = *p;
        if (code == '\n') {
            y += (float)f.m_LineHeight * m_TextScale;
            x = lineStart;
            continue;
        }
        if (code < onFIRSTGLYPHCODE)
            continue;
        if (code == ' ') {
            x += (float)f.m_SpaceWidth;
            continue;
        }
        const COnscreenGlyph *glyph = f.GetGlyph(code);
        if (glyph->m_Width == 0.0f)
            glyph = &star;
        // A font with no "*" either draws nothing for the code.
        if (glyph->m_Width != 0.0f)
            DrawGlyph(f, *glyph, x, y, r, g, b, a);
        x += (float)(glyph->m_Advance + f.m_Spacing) * m_TextScale;
    }
}

void COnscreen::DrawQuadText(const char *text, int length)
{
    if (text == nullptr)
        return;
    char buffer[onQUADTEXTBUFFER];
    if (length != -1) {
        const size_t n = std::min((size_t)std::clamp(length, 0, onQUADTEXTBUFFER - 1),
                                  strnlen(text, onQUADTEXTBUFFER - 1));
        std::memcpy(buffer, text, n);
        buffer[n] = '\0';
        text = buffer;
    }
    RwIm2DVertex &corner0 = *m_Quad[0];
    const int width = GetTextWidth(m_QuadTextFont, text);
    if (m_QuadTextAlign == 1)
        corner0.x = (float)(((int)std::trunc(corner0.x) + (int)std::trunc(m_Quad[1]->x) - width) >> 1);
    else if (m_QuadTextAlign == 2)
        corner0.x = (float)((int)std::trunc(m_Quad[1]->x) - width);
    const RwUInt32 colour = corner0.emissiveColor;
    PrintText(m_QuadTextFont, corner0.x / m_ScaleX, corner0.y / m_ScaleY, text, (int)(colour >> 16 & 0xFF),
              (int)(colour >> 8 & 0xFF), (int)(colour & 0xFF), (int)(colour >> 24), false);
}

// Lays text out as two triangles per glyph into out (room vertices); the
// number of vertices written. Stops with a trace line when a glyph would not fit.
int COnscreen::LayOut3DText(RwIm3DVertex *out, int room, float x, float y, float z, float size, const char *text,
                            bool centred)
{
    const COnscreenFont &font = m_Fonts[onDIGITALFONT];
    const float s = size * 0.01f;
    // This font's codes are read as signed bytes: codes below 32 and above 159 are skipped.
    auto glyphIndex = [](char c) { return (int)(signed char)c - onFIRSTGLYPHCODE; };
    if (centred) {
        float width = 0.0f;
        for (const char *p = text; *p != '\0'; p++) {
            const int index = glyphIndex(*p);
            if (index < 0)
                continue;
            width += *p == ' ' ? s * (float)font.m_SpaceWidth
                               : s * (font.m_Glyphs[index].m_Width + (float)font.m_Spacing);
        }
        x -= width / 2.0f;
    }
    int written = 0;
    for (const char *p = text; *p != '\0'; p++) {
        const int index = glyphIndex(*p);
        if (index < 0)
            continue;
        if (*p == ' ') {
            x += s * (float)font.m_SpaceWidth;
            continue;
        }
        const COnscreenGlyph &glyph = font.m_Glyphs[index];
        if (glyph.m_Width == 0.0f)
            continue;
        if (written + 6 > room) {
            Trace(0, TRACE_ONSCREEN, "COnscreen::Add3DText() - 3D text queue full, %d characters not queued\n",
                  (int)std::strlen(p));
            break;
        }
        const float top = y - s * (float)glyph.m_Offset, bottom = top - s * glyph.m_Height;
        const float right = x + s * glyph.m_Width;
        const float xs[4] = {x, right, right, x}, ys[4] = {top, top, bottom, bottom};
        for (int corner : {0, 1, 2, 2, 3, 0}) {
            RwIm3DVertex &vertex = out[written++];
            RwIm3DVertexSetPos(&vertex, xs[corner], ys[corner], z);
            RwIm3DVertexSetNormal(&vertex, 0.0f, 0.0f, 0.0f);
            vertex.color = onTEXT3DCOLOUR;
            RwIm3DVertexSetU(&vertex, glyph.m_U[corner]);
            RwIm3DVertexSetV(&vertex, glyph.m_V[corner]);
        }
        x += s * (glyph.m_Width + (float)font.m_Spacing);
    }
    return written;
}

int COnscreen::Add3DText(float x, float y, float z, float size, const char *text, bool centred)
{
    ReadPendingFonts();
    if (text == nullptr || m_Fonts[onDIGITALFONT].m_Texture == nullptr)
        return m_Text3DTotal;
    SetTexture(m_Fonts[onDIGITALFONT].m_Texture);
    m_Text3DTotal += LayOut3DText(m_Text3D + m_Text3DTotal, onMAXTEXT3DVERTEX - m_Text3DTotal, x, y, z, size, text,
                                  centred);
    return m_Text3DTotal;
}

namespace {

// Draws 3D text vertices with the Digital atlas.
void Render3DVertices(RwRaster *raster, RwIm3DVertex *vertices, int count, RwMatrix *matrix)
{
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, raster);
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, (void *)(std::uintptr_t)1);
    RwRenderStateSet(rwRENDERSTATETEXTUREFILTER, (void *)(std::uintptr_t)rwFILTERNEAREST);
    if (count > 0 && RwIm3DTransform(vertices, (RwUInt32)count, matrix, onTEXT3DFLAGS) != nullptr) {
        RwIm3DRenderPrimitive(rwPRIMTYPETRILIST);
        RwIm3DEnd();
    }
    RwRenderStateSet(rwRENDERSTATETEXTUREFILTER, (void *)(std::uintptr_t)rwFILTERLINEAR);
}

} // namespace

void COnscreen::Render3DText(RwMatrix *matrix)
{
    ReadPendingFonts();
    RwTexture *atlas = m_Fonts[onDIGITALFONT].m_Texture;
    RwRaster *raster = atlas != nullptr ? RwTextureGetRaster(atlas) : nullptr;
    if (raster != nullptr)
        Render3DVertices(raster, m_Text3D, m_Text3DTotal, matrix);
    m_Text3DTotal = 0;
}

void COnscreen::Draw3DTextNow(float x, float y, float z, float size, const char *text, bool centred,
                              RwMatrix *matrix)
{
    ReadPendingFonts();
    RwTexture *atlas = m_Fonts[onDIGITALFONT].m_Texture;
    RwRaster *raster = atlas != nullptr ? RwTextureGetRaster(atlas) : nullptr;
    if (text == nullptr || raster == nullptr)
        return;
    RwIm3DVertex vertices[onMAXTEXT3DVERTEX];
    Render3DVertices(raster, vertices, LayOut3DText(vertices, onMAXTEXT3DVERTEX, x, y, z, size, text, centred),
                     matrix);
}
