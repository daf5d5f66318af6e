// The drawing calls the in-game overlay makes. The game draws them through
// the 2D overlay (COnscreenHudCanvas); tests record them. Rectangles are in
// the overlay's 640 x 448 virtual screen; texture rectangles are pixels of
// the current image.
#pragma once

class CHudCanvas {
public:
    virtual ~CHudCanvas() = default;
    virtual void Begin() = 0;
    virtual void End() = 0;
    virtual void Flush() = 0;
    // Source alpha over inverse source alpha.
    virtual void SetAlphaBlend() = 0;
    virtual void SetImage(int slot) = 0;
    virtual void ClearTexture() = 0;
    virtual void SetQuadRect(float x, float y, float w, float h) = 0;
    virtual void SetQuadUVPixels(float x, float y, float w, float h) = 0;
    virtual void SetQuadColour(int r, int g, int b, int a) = 0;
    virtual void SetVertexColour(int corner, int r, int g, int b, int a) = 0;
    virtual void DrawTexturedQuad() = 0;
    virtual void DrawQuad() = 0;
    virtual void SetClipRect(float x1, float y1, float x2, float y2) = 0;
    virtual void ResetClipRect() = 0;
    virtual void PrintText(int font, float x, float y, const char *text, int r, int g, int b, int a, bool centred) = 0;
    virtual int GetTextWidth(int font, const char *text) const = 0;
    // Virtual-to-real scale across.
    virtual float GetScaleX() const = 0;
};
