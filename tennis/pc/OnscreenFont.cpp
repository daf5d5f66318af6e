// The overlay's font slots: the font table LoadFonts builds, AddFont and its
// aliases, glyph definitions, and alpha for palettised atlases.
//
// Callers address fonts by slot number, so the table keeps every font in the
// table's slot even when an earlier atlas fails to load (that slot is left
// free afterwards).
//
// The table is read when a font is first asked for, not by LoadFonts: its ten
// atlases (each read with itself as mask, made 32-bit and handed to the
// driver) would take a tenth of the time from the program's start to its
// first frame, and nothing draws text before the intro movies end. The read then
// goes into the texture dictionary and image path that were current at
// LoadFonts, so it finds and places the atlases as a read there would have.
#include "Onscreen.h"

#include "FontLayouts.h"
#include "trace.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// One row of the font table.
struct SFontTableEntry {
    const char *name;
    const char *texture;   // atlas data name; null for an alias
    int spacing, spaceWidth, lineHeight;
    bool gradient, shadow;
    int aliasOf;           // source slot of an alias, -1 otherwise
    bool addAlpha;
    const char *glyphs;    // glyph table; null for none
};

const SFontTableEntry kFontTable[] = {
    {"OCRB 14", "ocrb14", 0, 10, 19, false, false, -1, true, "ocrb14"},
    {"TAHOMA 34", "tahmoa34", 0, 18, 50, false, false, -1, true, "tahmoa34"},
    {"veranda13b", "veranda13b", -1, 6, 20, true, false, -1, true, "veranda13b"},
    {"unused", nullptr, 0, 10, 29, true, true, 2, false, nullptr},
    {"unused ", nullptr, 0, 10, 19, true, true, 2, false, nullptr},
    {"Digital", "scrfntm", 0, 10, 26, true, false, -1, true, "scrfntm"},
    {"unused", nullptr, 0, 11, 16, true, true, 2, false, nullptr},
    {"arial12b", "arial12b", 1, 4, 16, false, false, -1, true, "arial12b"},
    {"COURIER10", "courier", 0, 10, 16, true, false, -1, true, "courier"},
    {"USASCOREs", "SC_FONT1", 3, 6, 18, false, false, -1, false, "SC_FONT1"},
    {"USASCOREl", nullptr, 2, 24, 38, false, false, 9, false, "SC_FONT1 large"},
    {"tahoma22b", "tahoma22b", 0, 9, 35, false, false, -1, true, "tahoma22b"},
    {"ChgEnds", "changeends", 0, 0, 100, false, false, -1, true, "changeends"},
};

// Stands in a failed slot's name while LoadFonts runs, so later fonts keep their slots.
const char kHeldSlot[] = "\x01held";

} // namespace

int COnscreenFont::GetCharAdvance(int code) const
{
    if (code == '\n')
        return -1;
    if (code < onFIRSTGLYPHCODE)
        return -2;
    if (code == ' ')
        return m_SpaceWidth;
    const COnscreenGlyph *glyph = GetGlyph(code);
    return (glyph != nullptr ? glyph->m_Advance : 0) + m_Spacing;
}

const COnscreenGlyph *COnscreenFont::GetGlyph(int code) const
{
    if (code < onFIRSTGLYPHCODE || code >= onFIRSTGLYPHCODE + onNUMGLYPHS)
        return nullptr;
    return &m_Glyphs[code - onFIRSTGLYPHCODE];
}

COnscreenFont *COnscreen::GetFont(int font)
{
    ReadPendingFonts();
    return font >= 0 && font < onMAXFONTS ? &m_Fonts[font] : nullptr;
}

int COnscreen::GetFontMaxGlyphWidth(int font) const
{
    ReadPendingFonts();
    return font >= 0 && font < onMAXFONTS ? m_Fonts[font].m_WidestGlyph : 0;
}

namespace {

// The first free slot, emptied and named; -1 when none is free.
int TakeFontSlot(COnscreenFont *fonts, const char *name, int spacing, int spaceWidth, int lineHeight, bool gradient,
                 bool shadow)
{
    for (int slot = 0; slot < onMAXFONTS; slot++) {
        COnscreenFont &font = fonts[slot];
        if (font.m_Name[0] != '\0')
            continue;
        std::memset(&font, 0, sizeof(font));
        std::snprintf(font.m_Name, sizeof(font.m_Name), "%s", name != nullptr ? name : "");
        font.m_Spacing = spacing;
        font.m_SpaceWidth = spaceWidth;
        font.m_LineHeight = lineHeight;
        font.m_Gradient = gradient;
        font.m_Shadow = shadow;
        return slot;
    }
    return -1;
}

} // namespace

int COnscreen::AddFont(const char *name, int spacing, int spaceWidth, int lineHeight, bool gradient,
                       const char *textureName, bool addAlpha)
{
    ReadPendingFonts();
    if (name == nullptr || name[0] == '\0')
        return -1;
    const int slot = TakeFontSlot(m_Fonts, name, spacing, spaceWidth, lineHeight, gradient, false);
    if (slot < 0)
        return slot;
    m_FontHoldsTexture[slot] = false;
    if (textureName == nullptr)
        return slot;
    COnscreenFont &font = m_Fonts[slot];
    font.m_Texture = RwTextureRead(textureName, textureName);
    RwRaster *raster = font.m_Texture != nullptr ? RwTextureGetRaster(font.m_Texture) : nullptr;
    if (raster == nullptr) {
        Trace(-1, TRACE_ONSCREEN, "Failed to load font texture %s\n", textureName);
        std::memset(&font, 0, sizeof(font));
        return -1;
    }
    m_FontHoldsTexture[slot] = true;
    font.m_AtlasWidth = RwRasterGetWidth(raster);
    font.m_AtlasHeight = RwRasterGetHeight(raster);
    if (addAlpha)
        AddAlphaToFont(slot);
    return slot;
}

int COnscreen::AddFontAlias(const char *name, int spacing, int spaceWidth, int lineHeight, bool gradient, bool shadow,
                            int sourceSlot)
{
    ReadPendingFonts();
    TRACE_ASSERT(sourceSlot >= 0 && sourceSlot < onMAXFONTS);
    if (sourceSlot < 0 || sourceSlot >= onMAXFONTS || name == nullptr || name[0] == '\0')
        return -1;
    const int slot = TakeFontSlot(m_Fonts, name, spacing, spaceWidth, lineHeight, gradient, shadow);
    if (slot < 0)
        return -1;
    m_FontHoldsTexture[slot] = false;
    m_Fonts[slot].m_Texture = m_Fonts[sourceSlot].m_Texture;
    m_Fonts[slot].m_AtlasWidth = m_Fonts[sourceSlot].m_AtlasWidth;
    m_Fonts[slot].m_AtlasHeight = m_Fonts[sourceSlot].m_AtlasHeight;
    return slot;
}

void COnscreen::DefineGlyph(int font, int code, int x, int y, int w, int h, int offset, int extraRows)
{
    ReadPendingFonts();
    if (font < 0 || font >= onMAXFONTS || code < onFIRSTGLYPHCODE || code >= onFIRSTGLYPHCODE + onNUMGLYPHS)
        return;
    COnscreenFont &target = m_Fonts[font];
    // A font without an atlas keeps its sizes; its coordinates stay 0.
    const float aw = target.m_AtlasWidth > 0 ? (float)target.m_AtlasWidth : 0.0f;
    const float ah = target.m_AtlasHeight > 0 ? (float)target.m_AtlasHeight : 0.0f;
    const float left = aw > 0.0f ? (float)x / aw : 0.0f, right = aw > 0.0f ? (float)(x + w) / aw : 0.0f;
    const float top = ah > 0.0f ? (float)y / ah : 0.0f, bottom = ah > 0.0f ? (float)(y + h + extraRows + 1) / ah : 0.0f;
    COnscreenGlyph &glyph = target.m_Glyphs[code - onFIRSTGLYPHCODE];
    const float us[4] = {left, right, right, left}, vs[4] = {top, top, bottom, bottom};
    std::copy(us, us + 4, glyph.m_U);
    std::copy(vs, vs + 4, glyph.m_V);
    glyph.m_Width = (float)w;
    glyph.m_Height = (float)h;
    glyph.m_Advance = w;
    glyph.m_Offset = offset;
    target.m_WidestGlyph = std::max(target.m_WidestGlyph, w);
}

void COnscreen::AddAlphaToFont(int font)
{
    ReadPendingFonts();
    if (font < 0 || font >= onMAXFONTS || m_Fonts[font].m_Texture == nullptr)
        return;
    RwRaster *raster = RwTextureGetRaster(m_Fonts[font].m_Texture);
    if (raster == nullptr)
        return;
    const int depth = RwRasterGetDepth(raster);
    if (depth != 8 && depth != 4)
        return;
    if (depth == 8)
        Trace(0, TRACE_ONSCREEN, "Font %s is in 8 BIT, adding alpha\n", m_Fonts[font].m_Name);
    else
        Trace(0, TRACE_ONSCREEN, "Font %s is in 4 BIT, adding alpha\n", m_Fonts[font].m_Name);
    const int entries = depth == 8 ? 256 : 16;
    RwImage *image = RwImageCreate(RwRasterGetWidth(raster), RwRasterGetHeight(raster), depth);
    if (image != nullptr && RwImageAllocatePixels(image) != nullptr && RwImageSetFromRaster(image, raster) != nullptr) {
        RwRGBA *palette = RwImageGetPalette(image);
        for (int i = 0; palette != nullptr && i < entries; i++)
            palette[i].alpha = (RwUInt8)((palette[i].red + palette[i].green + palette[i].blue) / 3);
        RwRasterSetFromImage(raster, image);
    }
    if (image != nullptr)
        RwImageDestroy(image);
    Trace(0, TRACE_ONSCREEN, "New Font Depth = %d\n", RwRasterGetDepth(raster));
}

void COnscreen::ReleaseFonts()
{
    m_FontsPending = false;
    for (int slot = 0; slot < onMAXFONTS; slot++) {
        if (m_FontHoldsTexture[slot] && m_Fonts[slot].m_Texture != nullptr)
            RwTextureDestroy(m_Fonts[slot].m_Texture);
        m_FontHoldsTexture[slot] = false;
        std::memset(&m_Fonts[slot], 0, sizeof(m_Fonts[slot]));
    }
    m_QuadTextFont = 0;
    m_QuadTextAlign = 0;
}

void COnscreen::LoadFonts()
{
    // A second call adds the table again after the first, as reading at once would.
    ReadPendingFonts();
    m_FontsPending = true;
    m_FontDictionary = RwTexDictionaryGetCurrent();
    const RwChar *path = RwImageGetPath();
    std::snprintf(m_FontImagePath, sizeof(m_FontImagePath), "%s", path != nullptr ? path : "");
}

void COnscreen::ReadPendingFonts() const
{
    if (!m_FontsPending)
        return;
    m_FontsPending = false;
    RwTexDictionary *dictionary = RwTexDictionaryGetCurrent();
    const RwChar *current = RwImageGetPath();
    char path[sizeof(m_FontImagePath)];
    std::snprintf(path, sizeof(path), "%s", current != nullptr ? current : "");
    RwTexDictionarySetCurrent(m_FontDictionary);
    RwImageSetPath(m_FontImagePath);
    // The fonts are mutable for this read; the object itself never is const.
    const_cast<COnscreen *>(this)->ReadFontTable();
    RwImageSetPath(path);
    RwTexDictionarySetCurrent(dictionary);
}

void COnscreen::ReadFontTable()
{
    for (const SFontTableEntry &entry : kFontTable) {
        const int slot = entry.aliasOf >= 0
                             ? AddFontAlias(entry.name, entry.spacing, entry.spaceWidth, entry.lineHeight,
                                            entry.gradient, entry.shadow, entry.aliasOf)
                             : AddFont(entry.name, entry.spacing, entry.spaceWidth, entry.lineHeight, entry.gradient,
                                       entry.texture, entry.addAlpha);
        if (slot < 0) {
            // Hold the slot the font should have had until the table is done.
            for (COnscreenFont &font : m_Fonts)
                if (font.m_Name[0] == '\0') {
                    std::snprintf(font.m_Name, sizeof(font.m_Name), "%s", kHeldSlot);
                    break;
                }
            continue;
        }
        const SFontGlyphLayout *layout = entry.glyphs != nullptr ? FindFontGlyphLayout(entry.glyphs) : nullptr;
        if (layout == nullptr)
            continue;
        for (const SFontGlyphRect &glyph : layout->glyphs)
            DefineGlyph(slot, glyph.code, glyph.x, glyph.y, glyph.w, glyph.h, glyph.offset, glyph.extraRows);
    }
    for (COnscreenFont &font : m_Fonts)
        if (std::strcmp(font.m_Name, kHeldSlot) == 0)
            font.m_Name[0] = '\0';
}
