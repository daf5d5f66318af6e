// IMenuOverlay: what the COMPONENT recipes and the widgets draw through. It is
// the 2D overlay's open quad, clip rectangle, fonts and batch (positions in
// the 640 x 448 virtual screen, the overlay scales them), plus the few things
// a recipe reaches beyond the overlay: engine render states, the camera swap,
// the menu lights and the application's pulse. The application installs the
// real one on the script handler; tests install a recording one. Without one
// nothing is drawn.
#pragma once

class CMenuImage;

// Engine render states and values a recipe sets (the engine's own numbers).
enum : int {
    MENU_RS_ZTEST = 6,
    MENU_RS_ZWRITE = 8,
    MENU_RS_FILTER = 9,
    MENU_RS_SRCBLEND = 10,
    MENU_RS_DESTBLEND = 11,
};

class IMenuOverlay {
public:
    virtual ~IMenuOverlay() = default;

    // Batch and texture.
    virtual void Flush() = 0;
    virtual void ClearTexture() = 0;
    // The texture of a loaded menu picture (never null here).
    virtual void SetImageTexture(CMenuImage *image) = 0;
    // Overlay image slot 0 to 19, or -1 for the camera's frame raster.
    virtual void SetImage(int slot) = 0;
    // An engine raster (a list item's icon) as the texture.
    virtual void SetRaster(void *raster) = 0;
    virtual void SetRenderState(int state, int value) = 0;

    // The open quad: colours 0 to 255 per corner 0 to 3.
    virtual void SetVertexRed(int corner, int value) = 0;
    virtual void SetVertexGreen(int corner, int value) = 0;
    virtual void SetVertexBlue(int corner, int value) = 0;
    virtual void SetVertexAlpha(int corner, int value) = 0;
    virtual void SetQuadX1(float x) = 0;
    virtual void SetQuadY1(float y) = 0;
    virtual void SetQuadX2(float x) = 0;
    virtual void SetQuadY2(float y) = 0;
    virtual void SetQuadWidth(float w) = 0;
    virtual void SetQuadHeight(float h) = 0;
    // Whole rectangle in virtual units.
    virtual void SetQuadRect(float x, float y, float w, float h) = 0;
    // Corners clockwise from the top left.
    virtual void SetQuadCorners(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3) = 0;
    virtual void SetQuadColour(int r, int g, int b, int a) = 0;
    // Texture coordinates in texels of the current texture.
    virtual void SetQuadU1(int u) = 0;
    virtual void SetQuadV1(int v) = 0;
    virtual void SetQuadU2(int u) = 0;
    virtual void SetQuadV2(int v) = 0;
    virtual void SetQuadUVPixels(float x, float y, float w, float h) = 0;
    // Texture coordinates 0 to 1 of the top-left and bottom-right corners.
    virtual void SetQuadUVs(float u0, float v0, float u1, float v1) = 0;
    virtual void Set3DX(float x) = 0;
    virtual void Set3DY(float y) = 0;
    virtual void Set3DZ(float z) = 0;
    virtual void DrawQuad() = 0;
    virtual void DrawTexturedQuad() = 0;

    // Text over the open quad: font 0 to 14, alignment 0 left, 1 centre,
    // 2 right; length -1 prints the whole text.
    virtual void SetFont(int font) = 0;
    virtual void SetFontStyle(int style) = 0;
    virtual void DrawQuadText(const char *text, int length) = 0;
    virtual void Draw3DText(const char *text) = 0;
    // Font metrics in virtual units; a font index that names no font gives
    // false from HasFont and 0 from the others.
    virtual bool HasFont(int font) = 0;
    // Advance of one character: > 0 pixels, -1 a line feed, -2 another
    // control character.
    virtual int GetCharAdvance(int font, char c) = 0;
    virtual int GetLineHeight(int font) = 0;
    virtual int GetMaxGlyphWidth(int font) = 0;
    virtual int GetTextWidth(int font, const char *text) = 0;

    // Clip rectangle.
    virtual void SetClipX1(float x) = 0;
    virtual void SetClipX2(float x) = 0;
    virtual void SetClipY1(float y) = 0;
    virtual void SetClipY2(float y) = 0;
    virtual void SetClipRect(float x1, float y1, float x2, float y2) = 0;
    virtual void ResetClipRect() = 0;

    // Beyond the overlay.
    // Ends the camera update, makes the view current and begins it again
    // without clearing.
    virtual void SwapCamera(int view) = 0;
    // Adds (true) or removes the lights of menu world 0.
    virtual void SetMenuLights(bool on) = 0;
    // The application's pulse, 0 to 1.
    virtual float GetPulse() = 0;
    // The program's frame counter.
    virtual int GetFrameCounter() = 0;

    // For the game screens.
    // Text scale of the following texts (1 normal).
    virtual void SetTextScale(float scale) = 0;
    // Texture coordinates 0 to 1 of each corner, clockwise from the top left.
    virtual void SetQuadCornerUVs(float u0, float v0, float u1, float v1, float u2, float v2, float u3, float v3) = 0;
    // The frontend's screen scale for the following drawing (the overlay's
    // virtual screen stretched to the window).
    virtual void UseScreenScale() = 0;
};
