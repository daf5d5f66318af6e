// The overlay's drawing calls made on the game's 2D overlay.
#pragma once

#include "HudCanvas.h"

// A forward declaration is enough for the reference held below, so users of this header need not
// include Onscreen.h.
class COnscreen;

// Lets code written against CHudCanvas draw on a real COnscreen. Each override is defined in the
// source file, where the full type is known.
class COnscreenHudCanvas : public CHudCanvas {
public:
    explicit COnscreenHudCanvas(COnscreen &onscreen) : m_Onscreen(onscreen) {}
    void Begin() override;
    void End() override;
    void Flush() override;
    void SetAlphaBlend() override;
    void SetImage(int slot) override;
    void ClearTexture() override;
    void SetQuadRect(float x, float y, float w, float h) override;
    void SetQuadUVPixels(float x, float y, float w, float h) override;
    void SetQuadColour(int r, int g, int b, int a) override;
    void SetVertexColour(int corner, int r, int g, int b, int a) override;
    void DrawTexturedQuad() override;
    void DrawQuad() override;
    void SetClipRect(float x1, float y1, float x2, float y2) override;
    void ResetClipRect() override;
    void PrintText(int font, float x, float y, const char *text, int r, int g, int b, int a, bool centred) override;
    int GetTextWidth(int font, const char *text) const override;
    float GetScaleX() const override;

private:
    // Borrowed, not owned: the overlay must outlive this adapter.
    COnscreen &m_Onscreen;
};
