// CMenuOnscreenOverlay: the menu overlay on the game's 2D overlay (an
// COnscreen, normally gc_Onscreen) and the engine's render states. What lies
// beyond the overlay (the camera swap, the menu lights, the pulse and the frame
// counter) goes to the handler's host when one is installed.
#pragma once

#include "MenuOverlay.h"

class COnscreen;
class CMenuScriptHandler;

class CMenuOnscreenOverlay : public IMenuOverlay {
public:
    CMenuOnscreenOverlay(COnscreen &onscreen, CMenuScriptHandler &handler) : m_Onscreen(onscreen), m_Handler(handler) {}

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
    void SetQuadU1(int u) override;
    void SetQuadV1(int v) override;
    void SetQuadU2(int u) override;
    void SetQuadV2(int v) override;
    void SetQuadUVPixels(float x, float y, float w, float h) override;
    void SetQuadUVs(float u0, float v0, float u1, float v1) override;
    // The overlay keeps no 3D text position: 3D text is not drawn here.
    void Set3DX(float) override {}
    void Set3DY(float) override {}
    void Set3DZ(float) override {}
    void DrawQuad() override;
    void DrawTexturedQuad() override;
    void SetFont(int font) override;
    void SetFontStyle(int style) override;
    void DrawQuadText(const char *text, int length) override;
    void Draw3DText(const char *) override {}
    bool HasFont(int font) override;
    int GetCharAdvance(int font, char c) override;
    int GetLineHeight(int font) override;
    int GetMaxGlyphWidth(int font) override;
    int GetTextWidth(int font, const char *text) override;
    void SetClipX1(float x) override;
    void SetClipX2(float x) override;
    void SetClipY1(float y) override;
    void SetClipY2(float y) override;
    void SetClipRect(float x1, float y1, float x2, float y2) override;
    void ResetClipRect() override;
    void SwapCamera(int view) override;
    void SetMenuLights(bool on) override;
    float GetPulse() override;
    int GetFrameCounter() override;
    void SetTextScale(float scale) override;
    void SetQuadCornerUVs(float u0, float v0, float u1, float v1, float u2, float v2, float u3, float v3) override;
    void UseScreenScale() override;

private:
    COnscreen &m_Onscreen;
    CMenuScriptHandler &m_Handler;
};
