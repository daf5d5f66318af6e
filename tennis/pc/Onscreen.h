// COnscreen: the 2D overlay. Everything flat drawn over the 3D scene (menus,
// score and message overlays, player markers, loading and fade screens and
// all their text) is described one quad at a time in a virtual screen of
// 640 x 448 units, scaled to the real raster, clipped, and collected into
// batches of one texture that are drawn as one indexed triangle list through
// Im2D. Fonts and text build on the same quads; the court's scoreboards also
// queue text as 3D triangles. One instance, gc_Onscreen, lives for the run;
// the images and fonts it reads belong to the application that read them and
// go back at that application's end (Shutdown).
//
// A quad is always open: its four corners point into the batch's vertex pool
// and the setters write them directly. Committing a quad advances the batch
// and opens the next one, which inherits the previous quad's corner colours.
// A batch holds 500 quads; the commit that fills it draws it at once, so a
// quad never lies outside the pools.
#pragma once

#include "OnscreenFont.h"
#include "rwcore.h"

constexpr int onMAXQUADS = 500;
constexpr int onMAXVERTEX = 2000;        // 4 per quad
constexpr int onMAXINDEX = 3000;         // 6 per quad
constexpr int onMAXTEXT3DVERTEX = 512;   // 85 glyphs of 6 vertices
constexpr int onMAXFONTS = 15;
constexpr int onMAXIMAGES = 20;
constexpr int onIMAGENAMESIZE = 64;      // name field, terminating zero included
constexpr float onVIRTUALWIDTH = 640.0f;
constexpr float onVIRTUALHEIGHT = 448.0f;

// One image slot.
struct COnscreenImage {
    char m_Name[onIMAGENAMESIZE];        // empty: free slot
    RwTexture *m_Texture;                // null when the read failed
    float m_Width, m_Height;             // size of its raster, pixels
};

class COnscreen {
public:
    COnscreen();
    ~COnscreen();
    COnscreen(const COnscreen &) = delete;
    COnscreen &operator=(const COnscreen &) = delete;

    // --- Life cycle and state ---
    void Initialise(int width, int height, RwCamera *camera);
    void ResetModelDirectory();
    void PrepareForCourt() {}
    void ResetScale();
    void UseScreenScale();
    void SetClipping(bool on) { m_Clipping = on; }
    void Begin();
    void End();
    void Flush();
    // Gives back every image and font texture the overlay read, frees all
    // their slots and drops the unflushed batch, so that the next application
    // started in this process finds the overlay as it was built. Run while
    // the engine and the texture dictionaries the textures went into exist.
    void Shutdown();

    // --- Textures and images ---
    void SetTexture(RwTexture *texture);
    void SetRaster(RwRaster *raster);
    void ClearTexture();
    // The slot the texture was read into; -1 when none is free or the read failed.
    int AddImage(const char *name, const char *maskName);
    RwRaster *GetImageRaster(int slot) const;
    RwTexture *GetImageTexture(int slot) const;
    // Slot -1 is the front buffer of the camera system, shown over the window's rows.
    void SetImage(int slot);
    void DrawImage(int slot, float x, float y);
    void DrawImageScaled(int slot, float x, float y, float w, float h, int alpha);

    // --- The open quad (virtual units; stored in real pixels) ---
    void SetQuadRect(float x, float y, float w, float h);
    void SetQuadRectInt(int x, int y, int w, int h) { SetQuadRect((float)x, (float)y, (float)w, (float)h); }
    void SetQuadRectIntSize(float x, float y, int w, int h) { SetQuadRect(x, y, (float)w, (float)h); }
    void SetQuadRectIntXWH(int x, float y, int w, int h) { SetQuadRect((float)x, y, (float)w, (float)h); }
    void SetQuadRectIntW(float x, float y, int w, float h) { SetQuadRect(x, y, (float)w, h); }
    void SetQuadRectIntH(float x, float y, float w, int h) { SetQuadRect(x, y, w, (float)h); }
    void SetQuadCorners(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3);
    void SetQuadX1(float x);
    void SetQuadX2(float x);
    void SetQuadY1(float y);
    void SetQuadY2(float y);
    void SetQuadWidth(float w);
    void SetQuadHeight(float h);
    void SetQuadColour(int r, int g, int b, int a);
    void SetVertexColour(int corner, int r, int g, int b, int a);
    void SetVertexRed(int corner, int value);
    void SetVertexGreen(int corner, int value);
    void SetVertexBlue(int corner, int value);
    void SetVertexAlpha(int corner, int value);
    void SetQuadUVs(float u0, float v0, float u1, float v1);
    void SetQuadCornerUVs(float u0, float v0, float u1, float v1, float u2, float v2, float u3, float v3);
    void SetQuadUVPixels(float x, float y, float w, float h);
    void SetQuadU1(int x);
    void SetQuadU2(int x);
    void SetQuadV1(int y);
    void SetQuadV2(int y);
    void DrawTexturedQuad();
    void DrawQuad();
    void DrawFlatQuad(float x, float y, float w, float h, int r, int g, int b, int a);
    // Moves the open quad's corners into the screen, carrying texture
    // coordinates along; false when it lies wholly outside.
    bool ClipQuadToScreen();

    // --- Clip rectangle ---
    void SetClipRect(float x1, float y1, float x2, float y2);
    void SetClipX1(float x) { m_ClipX1 = x * m_ScaleX; }
    void SetClipX2(float x) { m_ClipX2 = x * m_ScaleX; }
    void SetClipY1(float y) { m_ClipY1 = y * m_ScaleY; }
    void SetClipY2(float y) { m_ClipY2 = y * m_ScaleY; }
    void ResetClipRect();

    // --- Fonts ---
    // Names the font table's fonts; their atlases are read, and their glyphs
    // defined, when a font is first asked for (any call below, or text drawn),
    // in the texture dictionary and image path current here.
    void LoadFonts();
    int AddFont(const char *name, int spacing, int spaceWidth, int lineHeight, bool gradient,
                const char *textureName, bool addAlpha);
    int AddFontAlias(const char *name, int spacing, int spaceWidth, int lineHeight, bool gradient, bool shadow,
                     int sourceSlot);
    void DefineGlyph(int font, int code, int x, int y, int w, int h, int offset, int extraRows);
    COnscreenFont *GetFont(int font);
    int GetFontMaxGlyphWidth(int font) const;
    // Gives a palettised atlas alpha from its palette's brightness.
    void AddAlphaToFont(int font);

    // --- Text ---
    int GetTextWidth(int font, const char *text) const;
    int GetTextWidthN(int font, const char *text, int n) const;
    void SetTextScale(float scale) { m_TextScale = scale; }
    void PrintText(int font, float x, float y, const char *text, int r, int g, int b, int a, bool centred);
    void PrintTextInt(int font, int x, float y, const char *text, int r, int g, int b, int a, bool centred)
    {
        PrintText(font, (float)x, y, text, r, g, b, a, centred);
    }
    void PrintTextIntXY(int font, int x, int y, const char *text, int r, int g, int b, int a, bool centred)
    {
        PrintText(font, (float)x, (float)y, text, r, g, b, a, centred);
    }
    void PrintTextIntY(int font, float x, int y, const char *text, int r, int g, int b, int a, bool centred)
    {
        PrintText(font, x, (float)y, text, r, g, b, a, centred);
    }
    void DrawQuadText(const char *text, int length);
    void SetQuadFont(int font) { m_QuadTextFont = font; }
    void SetQuadAlign(int align) { m_QuadTextAlign = align; }
    // Queues text for the scoreboards; the number of queued vertices.
    int Add3DText(float x, float y, float z, float size, const char *text, bool centred);
    void Render3DText(RwMatrix *matrix);
    void Draw3DTextNow(float x, float y, float z, float size, const char *text, bool centred, RwMatrix *matrix);
    void Draw3DText() {}

    // --- Read access for callers and tests ---
    float GetScaleX() const { return m_ScaleX; }
    float GetScaleY() const { return m_ScaleY; }
    void GetClipRect(float *x1, float *y1, float *x2, float *y2) const;
    RwRaster *GetCurrentRaster() const { return m_CurrentRaster; }
    const RwIm2DVertex &GetQuadCorner(int corner) const { return *m_Quad[corner & 3]; }
    int GetQuadTotal() const { return m_QuadTotal; }
    int GetText3DTotal() const { return m_Text3DTotal; }
    const RwIm3DVertex *GetText3D() const { return m_Text3D; }
    float GetTextScale() const { return m_TextScale; }

private:
    void Allocate2DQuad();
    void CommitQuad();
    bool QuadOutsideClip() const;
    void ClipQuadWithUVs(float x1, float y1, float x2, float y2);
    void ClampQuad(float x1, float y1, float x2, float y2);
    void ChangeRaster(RwRaster *raster);
    void ReleaseImages();
    void ReleaseFonts();
    void ReadFontTable();
    void ReadPendingFonts() const;
    void DrawGlyph(const COnscreenFont &font, const COnscreenGlyph &glyph, float x, float y, int r, int g, int b, int a);
    int LayOut3DText(RwIm3DVertex *out, int room, float x, float y, float z, float size, const char *text,
                     bool centred);

    float m_ScaleX, m_ScaleY;                     // virtual to real
    float m_ScreenWidth, m_ScreenHeight;          // size of the real raster
    int m_QuadTotal;                              // quads committed to the batch
    int m_VertexTotal;                            // vertices used in the batch
    int m_IndexTotal;                             // indices used in the batch
    RwIm2DVertex m_Vertices[onMAXVERTEX];
    RwImVertexIndex m_Indices[onMAXINDEX];
    RwIm2DVertex *m_Quad[4];                      // open quad: top left, top right, bottom right, bottom left
    RwIm3DVertex m_Text3D[onMAXTEXT3DVERTEX];
    int m_Text3DTotal;
    float m_ClipX1, m_ClipY1, m_ClipX2, m_ClipY2; // real pixels
    float m_QuadMinX, m_QuadMaxX, m_QuadMinY, m_QuadMaxY;
    float m_TextureWidth, m_TextureHeight;        // current texture's size, for pixel coordinates
    int m_QuadTextFont, m_QuadTextAlign;          // DrawQuadText's font and alignment (0 left, 1 centre, 2 right)
    RwCamera *m_Camera;                           // stored only
    // The font table is read on first use, also from the const queries.
    mutable COnscreenFont m_Fonts[onMAXFONTS];
    mutable bool m_FontHoldsTexture[onMAXFONTS];  // the slot's read took a reference (aliases take none)
    mutable bool m_FontsPending;                  // LoadFonts ran; the table is not read yet
    RwTexDictionary *m_FontDictionary;            // current at LoadFonts: the table's reads go there
    char m_FontImagePath[256];                    // the image path at LoadFonts
    COnscreenImage m_Images[onMAXIMAGES];
    float m_TextScale;
    RwRaster *m_CurrentRaster;                    // raster of the batch; null: untextured
    bool m_Clipping;                              // textured quads clipped with texture-coordinate interpolation
};

extern COnscreen gc_Onscreen;

// The virtual-to-real scale of the front end; 1, 1 until the shell sets it.
struct CFrontendScale {
    float x, y;
};
extern CFrontendScale FrontendScale;
// The shell's start-up step: the scale of a window of this size, traced and
// handed to gc_Onscreen.
void SetFrontendScale(int windowWidth, int windowHeight);
