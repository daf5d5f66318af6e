// One bitmap font of the overlay: an atlas texture and the rectangles of its
// glyphs, character codes 32 to 255 (text is read as unsigned bytes). The
// atlas art is white on black; its brightness becomes coverage and the text's
// colour comes from the quad colour.
#pragma once

#include "rwcore.h"

constexpr int onFIRSTGLYPHCODE = 32;
constexpr int onNUMGLYPHS = 224;         // codes 32 to 255
constexpr int onFONTNAMESIZE = 32;       // name field, terminating zero included

// One glyph; a width of 0 marks it undefined.
struct COnscreenGlyph {
    float m_U[4], m_V[4];                // corners in quad order: top left, top right, bottom right, bottom left
    float m_Width, m_Height;             // pixels
    int m_Advance;                       // pixels, equal to the width
    int m_Offset;                        // pixels added to the line's y
};

class COnscreenFont {
public:
    // -1 for a newline, -2 for other codes below 32, the space width for a
    // space, else the glyph's advance plus the spacing.
    int GetCharAdvance(int code) const;
    // The glyph of a code of 32 to 255; null outside.
    const COnscreenGlyph *GetGlyph(int code) const;

    char m_Name[onFONTNAMESIZE];         // empty: free slot
    COnscreenGlyph m_Glyphs[onNUMGLYPHS];
    int m_SpaceWidth;                    // advance of a space, pixels
    int m_Spacing;                       // added to every glyph's advance; may be negative
    RwTexture *m_Texture;                // the atlas; null without one
    int m_AtlasWidth, m_AtlasHeight;     // size of the atlas raster
    int m_LineHeight;                    // advance from one line to the next
    bool m_Gradient;                     // lower corners at two thirds of the colour
    bool m_Shadow;                       // a black copy 2 pixels right and down first
    int m_WidestGlyph;                   // largest glyph width defined so far
};
