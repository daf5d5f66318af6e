// The menu overlay on COnscreen: mostly one call each. Colours arrive
// limited to 0 to 255 and corners to 0 to 3 from the recipes; they are
// checked again here because the overlay indexes its open quad with them.
#include "MenuOnscreenOverlay.h"

#include "MenuHost.h"
#include "MenuImage.h"
#include "MenuScriptHandler.h"
#include "Onscreen.h"

#include <cstdint>

namespace {

// Passes the drawing calls of the menu on to a COnscreen object, which holds the open quad,
// texture, font and clip state between calls. A quad is therefore built up by several setters and
// then drawn by one of the Draw calls, and what was set earlier can still apply to a later quad.
// Corner numbers are checked here before they are used, and most font questions first go through
// HasFont, giving 0 for a font that is not there. Camera, lights, pulse and frame counter do not
// belong to the overlay and are taken from the script handler or its host.
bool IsCorner(int corner)
{
    return corner >= 0 && corner <= 3;
}

}  // namespace

void CMenuOnscreenOverlay::Flush() { m_Onscreen.Flush(); }
void CMenuOnscreenOverlay::ClearTexture() { m_Onscreen.ClearTexture(); }

// An image that is null or has no texture clears the current one. Simply returning would draw the
// next quad with the texture of the previous image.
void CMenuOnscreenOverlay::SetImageTexture(CMenuImage *image)
{
    RwTexture *texture = image != nullptr ? image->GetTexture() : nullptr;
    if (texture != nullptr)
        m_Onscreen.SetTexture(texture);
    else
        m_Onscreen.ClearTexture();
}

void CMenuOnscreenOverlay::SetImage(int slot) { m_Onscreen.SetImage(slot); }
// The cast is unchecked, so the pointer must really be a RwRaster.
void CMenuOnscreenOverlay::SetRaster(void *raster) { m_Onscreen.SetRaster(static_cast<RwRaster *>(raster)); }

void CMenuOnscreenOverlay::SetRenderState(int state, int value)
{
    // RenderWare takes each state value as a pointer-sized argument. Going through intptr_t widens
    // the int first, which matters where pointers are larger than int. This call goes to
    // RenderWare directly, not through m_Onscreen.
    RwRenderStateSet((RwRenderState)state, (void *)(intptr_t)value);
}

// A corner outside 0 to 3 is ignored without a message, here and in the three setters that follow:
// corner 4 changes nothing.
void CMenuOnscreenOverlay::SetVertexRed(int corner, int value)
{
    if (IsCorner(corner))
        m_Onscreen.SetVertexRed(corner, value);
}
void CMenuOnscreenOverlay::SetVertexGreen(int corner, int value)
{
    if (IsCorner(corner))
        m_Onscreen.SetVertexGreen(corner, value);
}
void CMenuOnscreenOverlay::SetVertexBlue(int corner, int value)
{
    if (IsCorner(corner))
        m_Onscreen.SetVertexBlue(corner, value);
}
void CMenuOnscreenOverlay::SetVertexAlpha(int corner, int value)
{
    if (IsCorner(corner))
        m_Onscreen.SetVertexAlpha(corner, value);
}

void CMenuOnscreenOverlay::SetQuadX1(float x) { m_Onscreen.SetQuadX1(x); }
void CMenuOnscreenOverlay::SetQuadY1(float y) { m_Onscreen.SetQuadY1(y); }
void CMenuOnscreenOverlay::SetQuadX2(float x) { m_Onscreen.SetQuadX2(x); }
void CMenuOnscreenOverlay::SetQuadY2(float y) { m_Onscreen.SetQuadY2(y); }
void CMenuOnscreenOverlay::SetQuadWidth(float w) { m_Onscreen.SetQuadWidth(w); }
void CMenuOnscreenOverlay::SetQuadHeight(float h) { m_Onscreen.SetQuadHeight(h); }
void CMenuOnscreenOverlay::SetQuadRect(float x, float y, float w, float h) { m_Onscreen.SetQuadRect(x, y, w, h); }

void CMenuOnscreenOverlay::SetQuadCorners(float x0, float y0, float x1, float y1, float x2, float y2, float x3,
                                          float y3)
{
    m_Onscreen.SetQuadCorners(x0, y0, x1, y1, x2, y2, x3, y3);
}

void CMenuOnscreenOverlay::SetQuadColour(int r, int g, int b, int a) { m_Onscreen.SetQuadColour(r, g, b, a); }
void CMenuOnscreenOverlay::SetQuadU1(int u) { m_Onscreen.SetQuadU1(u); }
void CMenuOnscreenOverlay::SetQuadV1(int v) { m_Onscreen.SetQuadV1(v); }
void CMenuOnscreenOverlay::SetQuadU2(int u) { m_Onscreen.SetQuadU2(u); }
void CMenuOnscreenOverlay::SetQuadV2(int v) { m_Onscreen.SetQuadV2(v); }

void CMenuOnscreenOverlay::SetQuadUVPixels(float x, float y, float w, float h)
{
    m_Onscreen.SetQuadUVPixels(x, y, w, h);
}

void CMenuOnscreenOverlay::SetQuadUVs(float u0, float v0, float u1, float v1)
{
    m_Onscreen.SetQuadUVs(u0, v0, u1, v1);
}

void CMenuOnscreenOverlay::DrawQuad() { m_Onscreen.DrawQuad(); }
void CMenuOnscreenOverlay::DrawTexturedQuad() { m_Onscreen.DrawTexturedQuad(); }
void CMenuOnscreenOverlay::SetFont(int font) { m_Onscreen.SetQuadFont(font); }
// The style number ends up as the alignment of the quad's text, not as a change of typeface.
void CMenuOnscreenOverlay::SetFontStyle(int style) { m_Onscreen.SetQuadAlign(style); }
void CMenuOnscreenOverlay::DrawQuadText(const char *text, int length) { m_Onscreen.DrawQuadText(text, length); }

// A font counts as present only if its slot exists and has a name; an entry with an empty name is
// treated as no font. The callers below rely on this before they use the result of GetFont without
// a null check.
bool CMenuOnscreenOverlay::HasFont(int font)
{
    COnscreenFont *entry = m_Onscreen.GetFont(font);
    return entry != nullptr && entry->m_Name[0] != '\0';
}

int CMenuOnscreenOverlay::GetCharAdvance(int font, char c)
{
    // The cast keeps characters above 127 positive where char is signed: the byte 0xE9 would
    // otherwise arrive as -23 instead of 233.
    return HasFont(font) ? m_Onscreen.GetFont(font)->GetCharAdvance((unsigned char)c) : 0;
}

int CMenuOnscreenOverlay::GetLineHeight(int font)
{
    return HasFont(font) ? m_Onscreen.GetFont(font)->m_LineHeight : 0;
}

int CMenuOnscreenOverlay::GetMaxGlyphWidth(int font) { return m_Onscreen.GetFontMaxGlyphWidth(font); }

// Gives 0 for a missing font, so a layout that subtracts the text width treats the text as empty.
int CMenuOnscreenOverlay::GetTextWidth(int font, const char *text)
{
    return HasFont(font) ? m_Onscreen.GetTextWidth(font, text) : 0;
}

void CMenuOnscreenOverlay::SetClipX1(float x) { m_Onscreen.SetClipX1(x); }
void CMenuOnscreenOverlay::SetClipX2(float x) { m_Onscreen.SetClipX2(x); }
void CMenuOnscreenOverlay::SetClipY1(float y) { m_Onscreen.SetClipY1(y); }
void CMenuOnscreenOverlay::SetClipY2(float y) { m_Onscreen.SetClipY2(y); }

// Takes two corners, unlike SetQuadRect, whose last two numbers are a width and a height.
void CMenuOnscreenOverlay::SetClipRect(float x1, float y1, float x2, float y2)
{
    m_Onscreen.SetClipRect(x1, y1, x2, y2);
}

void CMenuOnscreenOverlay::ResetClipRect() { m_Onscreen.ResetClipRect(); }

// Without a host the camera stays as it is.
void CMenuOnscreenOverlay::SwapCamera(int view)
{
    if (IMenuHost *host = m_Handler.GetHost())
        host->SwapCamera(view);
}

// Both directions pass the same number 0 to the handler; they have to stay equal for switching off
// to match switching on.
void CMenuOnscreenOverlay::SetMenuLights(bool on)
{
    if (on)
        m_Handler.AddMenuLights(0);
    else
        m_Handler.RemoveMenuLights(0);
}

// Gives 0 without a host, so whatever pulses is drawn at a constant value.
float CMenuOnscreenOverlay::GetPulse()
{
    IMenuHost *host = m_Handler.GetHost();
    return host != nullptr ? host->GetPulse() : 0.0f;
}

// Stays at 0 without a host, so anything timed by it stands still.
int CMenuOnscreenOverlay::GetFrameCounter()
{
    IMenuHost *host = m_Handler.GetHost();
    return host != nullptr ? host->GetFrameCounter() : 0;
}

void CMenuOnscreenOverlay::SetTextScale(float scale) { m_Onscreen.SetTextScale(scale); }

void CMenuOnscreenOverlay::UseScreenScale() { m_Onscreen.UseScreenScale(); }

// Takes one pair for each of the four corners, whereas SetQuadUVs takes only two pairs.
void CMenuOnscreenOverlay::SetQuadCornerUVs(float u0, float v0, float u1, float v1, float u2, float v2, float u3,
                                            float v3)
{
    m_Onscreen.SetQuadCornerUVs(u0, v0, u1, v1, u2, v2, u3, v3);
}
