// Drawing and writing the font atlases. Glyphs are placed on a baseline that
// centres the face's ascent and descent in the rectangle's height and, in
// cells wider than the glyph's advance, centred across; ink outside the
// rectangle is cut off, so no glyph bleeds into another. Codes 128 to 159
// are the Windows Latin-1 signs, the rest Latin-1. The name editor's six
// action keys are no letters: in its font they are our own symbols drawn
// from lines (blank, delete, clear, done, cursor left, cursor right), so each
// key shows what it does.
#include "FontAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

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

// A line of the given thickness from (x1, y1) to (x2, y2), cut to the clip rectangle.
void DrawLine(CFontAtlasPicture *picture, int x1, int y1, int x2, int y2, const SRect &clip, int thick = 2)
{
    const int steps = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
    for (int i = 0; i <= steps; i++) {
        const int x = x1 + (steps > 0 ? (x2 - x1) * i / steps : 0);
        const int y = y1 + (steps > 0 ? (y2 - y1) * i / steps : 0);
        for (int dy = 0; dy < thick; dy++)
            for (int dx = 0; dx < thick; dx++)
                if (x + dx >= clip.x && x + dx < clip.x + clip.w && y + dy >= clip.y && y + dy < clip.y + clip.h)
                    picture->coverage[(size_t)(y + dy) * (size_t)picture->info->width + (size_t)(x + dx)] = 255;
    }
}

// A triangle pointing left or right: its tip at tipX, its upright base at
// baseX, rows y - half to y + half.
void DrawTriangle(CFontAtlasPicture *picture, int tipX, int baseX, int y, int half)
{
    const int length = std::abs(baseX - tipX);
    for (int i = 0; i <= length; i++) {
        const int x = tipX < baseX ? tipX + i : tipX - i;
        const int reach = half * i / std::max(1, length);
        FillRect(picture, x, y - reach, 1, 2 * reach + 1);
    }
}

// The name editor's action keys by their codes: blank, delete, clear, done,
// cursor left, cursor right.
enum class EKeySymbol { None, Blank, Delete, Clear, Done, Left, Right };

EKeySymbol KeySymbol(const SFontGlyphLayout &layout, int code)
{
    if (std::string(layout.name) != "veranda13b")
        return EKeySymbol::None;
    switch (code) {
    case 0xBB: return EKeySymbol::Blank;
    case 0xAB: return EKeySymbol::Delete;
    case 0x95: return EKeySymbol::Clear;
    case 0xB6: return EKeySymbol::Done;
    case 0x93: return EKeySymbol::Left;
    case 0x94: return EKeySymbol::Right;
    default: return EKeySymbol::None;
    }
}

// One symbol in the middle rows of its cell, where the face's capitals stand.
void DrawKeySymbol(CFontAtlasPicture *picture, EKeySymbol symbol, const SFontGlyphRect &cell, int capTop,
                   int baseline)
{
    const SRect clip{cell.x, cell.y, cell.w, cell.h};
    const int left = cell.x + 1, right = cell.x + cell.w - 2, mid = (capTop + baseline) / 2;
    switch (symbol) {
    case EKeySymbol::Blank: // an open box under the line: the space
        FillRect(picture, left, baseline - 1, right - left + 1, 2);
        FillRect(picture, left, baseline - 4, 2, 4);
        FillRect(picture, right - 1, baseline - 4, 2, 4);
        break;
    case EKeySymbol::Delete: // a tag pointing left with a cross in it: rub out the letter before
        DrawTriangle(picture, left, left + 3, mid, 4);
        FillRect(picture, left + 4, mid - 4, right - left - 3, 9);
        for (int i = 0; i < 5; i++) {
            const int x = left + 5 + i * (right - left - 6) / 4;
            picture->coverage[(size_t)(mid - 2 + i) * (size_t)picture->info->width + (size_t)x] = 0;
            picture->coverage[(size_t)(mid + 2 - i) * (size_t)picture->info->width + (size_t)x] = 0;
        }
        break;
    case EKeySymbol::Clear: // a cross in a box: clear the whole name (unlike the letter X)
        FillRect(picture, left, capTop - 1, right - left + 1, 1);
        FillRect(picture, left, baseline, right - left + 1, 1);
        FillRect(picture, left, capTop - 1, 1, baseline - capTop + 2);
        FillRect(picture, right, capTop - 1, 1, baseline - capTop + 2);
        DrawLine(picture, left + 2, capTop + 1, right - 2, baseline - 2, clip, 1);
        DrawLine(picture, right - 2, capTop + 1, left + 2, baseline - 2, clip, 1);
        break;
    case EKeySymbol::Done: // a tick
        DrawLine(picture, left, mid, left + 3, baseline - 2, clip);
        DrawLine(picture, left + 3, baseline - 2, right - 1, capTop, clip);
        break;
    case EKeySymbol::Left:
        DrawTriangle(picture, left + 1, right - 1, mid, 4);
        break;
    case EKeySymbol::Right:
        DrawTriangle(picture, right - 1, left + 1, mid, 4);
        break;
    case EKeySymbol::None: break;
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
        if (const EKeySymbol symbol = KeySymbol(layout, glyph.drawnAs); symbol != EKeySymbol::None) {
            const int baseline = glyph.y + pad + face.Ascent();
            DrawKeySymbol(picture, symbol, glyph, baseline - face.Ascent() * 3 / 4, baseline);
            SpreadOverSampledRows(picture, glyph);
            continue;
        }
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
