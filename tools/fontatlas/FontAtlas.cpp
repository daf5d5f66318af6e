// Drawing and writing the font atlases. Glyphs are placed on a baseline that
// centres the face's ascent and descent in the rectangle's height and, in
// cells wider than the glyph's advance, centred across; ink outside the
// rectangle is cut off, so no glyph bleeds into another. Codes 128 to 159
// are the Windows Latin-1 signs, the rest Latin-1.
#include "FontAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// Windows Latin-1 codes 128 to 159; 0 where the code page has no sign.
const unsigned short kWindowsSigns[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

unsigned CodePoint(int code) { return code >= 128 && code < 160 ? kWindowsSigns[code - 128] : (unsigned)code; }

struct SRect {
    int x, y, w, h;
};

class CFace {
public:
    ~CFace()
    {
        if (m_Face != nullptr)
            FT_Done_Face(m_Face);
        if (m_Library != nullptr)
            FT_Done_FreeType(m_Library);
    }
    bool Open(const std::string &path, int pixelSize)
    {
        return FT_Init_FreeType(&m_Library) == 0 && FT_New_Face(m_Library, path.c_str(), 0, &m_Face) == 0 &&
               FT_Set_Pixel_Sizes(m_Face, 0, (FT_UInt)pixelSize) == 0;
    }
    int Ascent() const { return (int)(m_Face->size->metrics.ascender >> 6); }
    int Descent() const { return (int)(-(m_Face->size->metrics.descender >> 6)); }
    // Draws one code with its pen at (penX, baseline), cut to the clip rectangle.
    bool Draw(CFontAtlasPicture *picture, unsigned codePoint, int penX, int baseline, const SRect &clip)
    {
        if (FT_Load_Char(m_Face, codePoint, FT_LOAD_RENDER) != 0)
            return false;
        const FT_Bitmap &bitmap = m_Face->glyph->bitmap;
        const int left = penX + m_Face->glyph->bitmap_left, top = baseline - m_Face->glyph->bitmap_top;
        const int width = picture->info->width;
        for (int row = 0; row < (int)bitmap.rows; row++)
            for (int col = 0; col < (int)bitmap.width; col++) {
                const int x = left + col, y = top + row;
                if (x < clip.x || x >= clip.x + clip.w || y < clip.y || y >= clip.y + clip.h)
                    continue;
                unsigned char &pixel = picture->coverage[(size_t)y * (size_t)width + (size_t)x];
                pixel = std::max(pixel, bitmap.buffer[row * bitmap.pitch + col]);
            }
        return true;
    }
    // Advance of a code in whole pixels.
    int Advance(unsigned codePoint)
    {
        if (FT_Load_Char(m_Face, codePoint, FT_LOAD_DEFAULT) != 0)
            return 0;
        return (int)((m_Face->glyph->advance.x + 32) >> 6);
    }
    // Draws a line of text centred on centreX.
    void DrawCentred(CFontAtlasPicture *picture, const char *text, int centreX, int baseline, const SRect &clip)
    {
        int width = 0;
        for (const char *p = text; *p != '\0'; p++)
            width += Advance((unsigned char)*p);
        int x = centreX - width / 2;
        for (const char *p = text; *p != '\0'; p++) {
            Draw(picture, (unsigned char)*p, x, baseline, clip);
            x += Advance((unsigned char)*p);
        }
    }

private:
    FT_Library m_Library = nullptr;
    FT_Face m_Face = nullptr;
};

void FillRect(CFontAtlasPicture *picture, int x, int y, int w, int h)
{
    for (int row = y; row < y + h; row++)
        for (int col = x; col < x + w; col++)
            picture->coverage[(size_t)row * (size_t)picture->info->width + (size_t)col] = 255;
}

// The overlay samples a glyph's h rows of screen from h + extraRows + 1 rows of
// texture, nearest texel at each pixel's centre. Spreading the rectangle's
// art over those rows the same way makes every screen row pick the art row
// drawn for it, so no row of a glyph is skipped.
void SpreadOverSampledRows(CFontAtlasPicture *picture, const SFontGlyphRect &glyph)
{
    const int width = picture->info->width;
    const int rows = glyph.h + glyph.extraRows + 1;
    if (glyph.h <= 0 || rows <= glyph.h || glyph.y + rows > picture->info->height)
        return;
    std::vector<unsigned char> art((size_t)glyph.w * (size_t)glyph.h);
    for (int r = 0; r < glyph.h; r++)
        for (int c = 0; c < glyph.w; c++)
            art[(size_t)r * (size_t)glyph.w + (size_t)c] =
                picture->coverage[(size_t)(glyph.y + r) * (size_t)width + (size_t)(glyph.x + c)];
    for (int r = 0; r < rows; r++) {
        const double centre = (r + 0.5) * glyph.h / rows - 0.5;
        const int source = std::clamp((int)std::lround(centre), 0, glyph.h - 1);
        for (int c = 0; c < glyph.w; c++)
            picture->coverage[(size_t)(glyph.y + r) * (size_t)width + (size_t)(glyph.x + c)] =
                art[(size_t)source * (size_t)glyph.w + (size_t)c];
    }
}

// An arrow along a row, pointing left or right, with its shaft from x1 to x2.
void DrawArrow(CFontAtlasPicture *picture, int x1, int x2, int y, bool right)
{
    FillRect(picture, x1, y - 1, x2 - x1, 3);
    // The head narrows to a point at the tip.
    for (int i = 0; i < 7; i++) {
        const int x = right ? x2 - i : x1 + i;
        FillRect(picture, x, y - i, 1, 2 * i + 1);
    }
}

// The change-ends sign: a frame, two words and two arrows.
bool DrawChangeEnds(const std::string &fontDir, const SFontGlyphRect &rect, CFontAtlasPicture *picture,
                    std::string *error)
{
    CFace face;
    if (!face.Open(fontDir + "/DejaVuSans-Bold.ttf", 20)) {
        *error = "cannot open " + fontDir + "/DejaVuSans-Bold.ttf";
        return false;
    }
    const SRect clip{rect.x, rect.y, rect.w, rect.h};
    FillRect(picture, rect.x, rect.y, rect.w, 2);
    FillRect(picture, rect.x, rect.y + rect.h - 2, rect.w, 2);
    FillRect(picture, rect.x, rect.y, 2, rect.h);
    FillRect(picture, rect.x + rect.w - 2, rect.y, 2, rect.h);
    face.DrawCentred(picture, "CHANGE", rect.x + rect.w / 2, rect.y + 28, clip);
    face.DrawCentred(picture, "ENDS", rect.x + rect.w / 2, rect.y + 54, clip);
    DrawArrow(picture, rect.x + 10, rect.x + 52, rect.y + 70, false);
    DrawArrow(picture, rect.x + 64, rect.x + 106, rect.y + 84, true);
    return true;
}

bool DrawLayout(const std::string &fontDir, const SFontGlyphLayout &layout, CFontAtlasPicture *picture,
                std::string *error)
{
    if (layout.faceFile == nullptr) {
        if (!DrawChangeEnds(fontDir, layout.glyphs.at(0), picture, error))
            return false;
        SpreadOverSampledRows(picture, layout.glyphs.at(0));
        return true;
    }
    CFace face;
    const std::string path = fontDir + "/" + layout.faceFile;
    if (!face.Open(path, layout.pixelSize)) {
        *error = "cannot open " + path;
        return false;
    }
    std::vector<std::pair<int, int>> drawn;  // cells already holding their shape
    for (const SFontGlyphRect &glyph : layout.glyphs) {
        if (std::find(drawn.begin(), drawn.end(), std::make_pair(glyph.x, glyph.y)) != drawn.end())
            continue;
        drawn.emplace_back(glyph.x, glyph.y);
        const unsigned codePoint = CodePoint(glyph.drawnAs);
        const int advance = face.Advance(codePoint);
        const int pad = std::max(0, (glyph.h - face.Ascent() - face.Descent()) / 2);
        const int penX = glyph.x + std::max(0, (glyph.w - advance) / 2);
        if (!face.Draw(picture, codePoint, penX, glyph.y + pad + face.Ascent(), {glyph.x, glyph.y, glyph.w, glyph.h})) {
            *error = std::string(layout.name) + ": cannot draw code " + std::to_string(glyph.drawnAs);
            return false;
        }
        SpreadOverSampledRows(picture, glyph);
    }
    return true;
}

} // namespace

bool DrawFontAtlas(const std::string &fontDir, const SFontAtlasInfo &atlas, CFontAtlasPicture *picture,
                   std::string *error)
{
    picture->info = &atlas;
    picture->coverage.assign((size_t)atlas.width * (size_t)atlas.height, 0);
    for (const SFontGlyphLayout &layout : FontGlyphLayouts())
        if (std::string(layout.atlasName) == atlas.name && !DrawLayout(fontDir, layout, picture, error))
            return false;
    return true;
}

namespace {

// libpng's part of the write. It returns through longjmp on failure, so it
// holds no object with a destructor: the caller owns every buffer.
bool EncodePng(FILE *file, const SFontAtlasInfo &atlas, const unsigned char *coverage, png_color *palette,
               png_byte *alpha, png_byte *row)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    const int entries = 1 << atlas.depth;
    png_set_IHDR(png, info, (png_uint_32)atlas.width, (png_uint_32)atlas.height, atlas.depth, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    for (int i = 0; i < entries; i++) {
        const png_byte grey = (png_byte)(i * 255 / (entries - 1));
        palette[i] = {grey, grey, grey};
        alpha[i] = grey;
    }
    png_set_PLTE(png, info, palette, entries);
    if (atlas.ownAlpha)
        png_set_tRNS(png, info, alpha, entries, nullptr);
    png_write_info(png, info);
    const size_t rowBytes = (size_t)(atlas.width * atlas.depth + 7) / 8;
    for (int y = 0; y < atlas.height; y++) {
        std::fill(row, row + rowBytes, 0);
        for (int x = 0; x < atlas.width; x++) {
            // Nearest entry of the grey ramp.
            const int level = coverage[(size_t)y * (size_t)atlas.width + (size_t)x];
            const int index = (level * (entries - 1) + 127) / 255;
            if (atlas.depth == 8)
                row[x] = (png_byte)index;
            else
                row[x / 2] |= (png_byte)(index << ((x & 1) ? 0 : 4));
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool WriteFontAtlas(const std::string &outDir, const CFontAtlasPicture &picture, std::string *error)
{
    return WriteFontAtlasFile(outDir + "/" + picture.info->name + ".png", picture, error);
}

bool WriteFontAtlasFile(const std::string &path, const CFontAtlasPicture &picture, std::string *error)
{
    const SFontAtlasInfo &atlas = *picture.info;
    std::unique_ptr<FILE, int (*)(FILE *)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) {
        *error = "cannot write " + path;
        return false;
    }
    std::vector<png_color> palette(256);
    std::vector<png_byte> alpha(256);
    std::vector<png_byte> row((size_t)atlas.width);
    if (!EncodePng(file.get(), atlas, picture.coverage.data(), palette.data(), alpha.data(), row.data())) {
        *error = "cannot encode " + path;
        return false;
    }
    return true;
}
