// The font atlas generator: draws every glyph of the overlay's glyph tables
// with FreeType from the DejaVu faces, white on black, into the table's
// rectangles, and writes each atlas as a palettised PNG (4 or 8 bits, a grey
// ramp; an atlas that carries its own alpha gets it from the grey). The
// change-ends picture is drawn from lines and text. Each rectangle's art is
// spread over the rows its texture coordinates take in (its height, its
// extra rows and one more), as the overlay samples them.
#pragma once

#include <string>
#include <vector>

#include "FontLayouts.h"

// One atlas in memory: coverage 0 to 255 per pixel, row by row.
struct CFontAtlasPicture {
    const SFontAtlasInfo *info = nullptr;
    std::vector<unsigned char> coverage;  // width x height
};

// Draws the atlas of that name with the faces in fontDir; false (with the
// reason in error) when a face cannot be opened or a glyph not drawn.
bool DrawFontAtlas(const std::string &fontDir, const SFontAtlasInfo &atlas, CFontAtlasPicture *picture,
                   std::string *error);
// Writes the picture as "<name>.png" in outDir; false with the reason in error.
bool WriteFontAtlas(const std::string &outDir, const CFontAtlasPicture &picture, std::string *error);
// Writes the picture as a PNG file at path; false with the reason in error.
bool WriteFontAtlasFile(const std::string &path, const CFontAtlasPicture &picture, std::string *error);
