/*
 * Carries the overlay's drawing calls to the game's 2D overlay. Nearly every method passes its
 * arguments straight on and keeps no state of its own, so order and results are those of the
 * overlay object. Setting the blend is the exception, since it goes to RenderWare directly.
 */
#include "OnscreenHudCanvas.h"

#include "Onscreen.h"

#include <cstdint>

void COnscreenHudCanvas::Begin() { m_Onscreen.Begin(); }
void COnscreenHudCanvas::End() { m_Onscreen.End(); }
void COnscreenHudCanvas::Flush() { m_Onscreen.Flush(); }

void COnscreenHudCanvas::SetAlphaBlend()
{
    // Flushing first lets whatever the overlay still holds be drawn under the old blend state;
    // changing the state first would apply the new blend to it.
    m_Onscreen.Flush();
    // Render states are global and stay set after this call, as nothing here restores them.
    // RenderWare takes the value as a pointer, hence the widening cast.
    RwRenderStateSet(rwRENDERSTATESRCBLEND, (void *)(intptr_t)rwBLENDSRCALPHA);
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, (void *)(intptr_t)rwBLENDINVSRCALPHA);
}

void COnscreenHudCanvas::SetImage(int slot) { m_Onscreen.SetImage(slot); }
void COnscreenHudCanvas::ClearTexture() { m_Onscreen.ClearTexture(); }
void COnscreenHudCanvas::SetQuadRect(float x, float y, float w, float h) { m_Onscreen.SetQuadRect(x, y, w, h); }
void COnscreenHudCanvas::SetQuadUVPixels(float x, float y, float w, float h) { m_Onscreen.SetQuadUVPixels(x, y, w, h); }
void COnscreenHudCanvas::SetQuadColour(int r, int g, int b, int a) { m_Onscreen.SetQuadColour(r, g, b, a); }
void COnscreenHudCanvas::SetVertexColour(int corner, int r, int g, int b, int a)
{
    m_Onscreen.SetVertexColour(corner, r, g, b, a);
}
void COnscreenHudCanvas::DrawTexturedQuad() { m_Onscreen.DrawTexturedQuad(); }
void COnscreenHudCanvas::DrawQuad() { m_Onscreen.DrawQuad(); }
void COnscreenHudCanvas::SetClipRect(float x1, float y1, float x2, float y2) { m_Onscreen.SetClipRect(x1, y1, x2, y2); }
void COnscreenHudCanvas::ResetClipRect() { m_Onscreen.ResetClipRect(); }
void COnscreenHudCanvas::PrintText(int font, float x, float y, const char *text, int r, int g, int b, int a,
                                   bool centred)
{
    m_Onscreen.PrintText(font, x, y, text, r, g, b, a, centred);
}
int COnscreenHudCanvas::GetTextWidth(int font, const char *text) const { return m_Onscreen.GetTextWidth(font, text); }
float COnscreenHudCanvas::GetScaleX() const { return m_Onscreen.GetScaleX(); }
