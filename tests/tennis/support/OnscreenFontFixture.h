// Test fixture for the overlay's fonts: the overlay fixture with a current
// texture dictionary, atlases added to it by name (at the sizes of the glyph
// tables) and the references the font reads take given back after the test.
#pragma once

#include "FontLayouts.h"
#include "OnscreenFixture.h"

#include <algorithm>
#include <cstring>
#include <vector>

class OnscreenFonts : public OnscreenTest {
protected:
    void SetUp() override
    {
        OnscreenTest::SetUp();
        m_Dictionary = RwTexDictionaryCreate();
        RwTexDictionarySetCurrent(m_Dictionary);
    }
    void TearDown() override
    {
        ReleaseFontTextures(*m_Onscreen);
        m_Onscreen.reset();
        RwTexDictionarySetCurrent(nullptr);
        RwTexDictionaryDestroy(m_Dictionary);
        OnscreenTest::TearDown();
    }
    // Gives back the reference each font's read took (aliases take none); the
    // game keeps its fonts for the whole run.
    static void ReleaseFontTextures(COnscreen &onscreen)
    {
        std::vector<RwTexture *> released;
        for (int slot = 0; slot < onMAXFONTS; slot++) {
            RwTexture *texture = onscreen.GetFont(slot)->m_Texture;
            if (texture != nullptr && std::find(released.begin(), released.end(), texture) == released.end()) {
                released.push_back(texture);
                RwTextureDestroy(texture);
            }
        }
    }
    // A named texture in the dictionary, which owns it.
    RwTexture *AddAtlas(const char *name, int width, int height, int depth = 32, RwInt32 format = 0)
    {
        RwRaster *raster = RwRasterCreate(width, height, depth, rwRASTERTYPETEXTURE | format);
        RwTexture *texture = RwTextureCreate(raster);
        RwTextureSetName(texture, name);
        RwTexDictionaryAddTexture(m_Dictionary, texture);
        return texture;
    }
    // Every atlas of the table except the one named.
    void AddAtlases(const char *except = nullptr)
    {
        for (const SFontAtlasInfo &atlas : FontAtlases())
            if (except == nullptr || std::strcmp(atlas.name, except) != 0)
                AddAtlas(atlas.name, atlas.width, atlas.height);
    }
    static int GlyphCount(const COnscreenFont &font)
    {
        int count = 0;
        for (const COnscreenGlyph &glyph : font.m_Glyphs)
            count += glyph.m_Width != 0.0f;
        return count;
    }
    // Everything drawn so far, one batch after another.
    std::vector<RwIm2DVertex> Drawn()
    {
        m_Onscreen->Flush();
        std::vector<RwIm2DVertex> all;
        for (const auto &draw : Draws())
            all.insert(all.end(), draw.vertices.begin(), draw.vertices.end());
        return all;
    }
    static RwUInt32 Colour(int r, int g, int b, int a)
    {
        return (RwUInt32)a << 24 | (RwUInt32)r << 16 | (RwUInt32)g << 8 | (RwUInt32)b;
    }

    RwTexDictionary *m_Dictionary = nullptr;
};
