// Where each glyph of the overlay's fonts lies in its atlas. One table per
// font, kept in code and read both by the game, which defines its glyphs
// from it, and by the atlas generator, which draws the art into exactly those
// rectangles. Grid fonts follow their cell size and pitch; proportional fonts
// are packed from the advances measured on the DejaVu face the generator
// draws them with. Plain C++: the generator uses it without the engine.
#pragma once

#include <vector>

// One glyph's rectangle in the atlas.
struct SFontGlyphRect {
    int code;        // character code, 33 to 255
    int x, y, w, h;  // atlas pixels
    int offset;      // pixels added to the line's y when drawn
    int extraRows;   // rows below the rectangle the texture coordinates take in
    int drawnAs;     // the code whose shape the atlas holds there (letters may share capitals' cells)
};

// One atlas picture.
struct SFontAtlasInfo {
    const char *name;  // data name, as the game reads it
    int width, height; // pixels
    int depth;         // 4 or 8 bits per pixel, palettised
    bool ownAlpha;     // written with its alpha in the palette; the game adds none
};

// One glyph table: the glyphs of one font in one atlas.
struct SFontGlyphLayout {
    const char *name;       // "ocrb14", ..., "SC_FONT1", "SC_FONT1 large", "changeends"
    const char *atlasName;  // the atlas it lies in
    const char *faceFile;   // DejaVu face it is drawn with; null for a picture
    int pixelSize;          // size the face is drawn at
    std::vector<SFontGlyphRect> glyphs;
};

// The atlases, in the order the game loads them.
const std::vector<SFontAtlasInfo> &FontAtlases();
// The atlas of that name; null when there is none.
const SFontAtlasInfo *FindFontAtlas(const char *name);
// Every glyph table.
const std::vector<SFontGlyphLayout> &FontGlyphLayouts();
// The glyph table of that name; null when there is none.
const SFontGlyphLayout *FindFontGlyphLayout(const char *name);
