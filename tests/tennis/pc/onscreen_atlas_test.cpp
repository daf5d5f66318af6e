// The generated font atlases as the game reads them: packed into an archive,
// read through the engine's PNG reader by LoadFonts, each atlas must carry ink
// inside every glyph rectangle of its table and none outside the rows their
// texture coordinates take in, and a missing atlas frees its font's slot.
#include "OnscreenFontFixture.h"
#include "PakEngineFiles.h"
#include "PakFile.h"
#include "PakFixture.h"
#include "rtpng.h"

#include <string>

namespace {

class OnscreenAtlases : public OnscreenFonts {
protected:
    void SetUp() override
    {
        OnscreenFonts::SetUp();
        ASSERT_TRUE(RwImageRegisterImageFormat("png", RtPNGImageRead, nullptr));
    }
    void TearDown() override
    {
        gc_DataPak.CloseArchive();
        PakRestoreEngineFileFunctions();
        OnscreenFonts::TearDown();
    }
    // Opens an archive of every generated atlas except the one named.
    void OpenAtlasArchive(const char *except = nullptr)
    {
        PakContents contents;
        for (const SFontAtlasInfo &atlas : FontAtlases()) {
            if (except != nullptr && std::strcmp(atlas.name, except) == 0)
                continue;
            const std::vector<unsigned char> bytes =
                ReadBytes(std::string(OSTELIN_FONT_ATLAS_DIR) + "/" + atlas.name + ".png");
            ASSERT_FALSE(bytes.empty()) << atlas.name;
            contents.emplace_back(std::string(atlas.name) + ".png",
                                  std::string(bytes.begin(), bytes.end()));
        }
        ASSERT_TRUE(gc_DataPak.OpenArchive(BuildPak(m_Folder, "DATAPC.PAK", contents).c_str()));
        ASSERT_TRUE(PakInstallEngineFileFunctions());
    }
    TempFolder m_Folder;
};

// The alpha of the raster's pixel (read as 32-bit RGBA after the mask).
int AlphaAt(RwRaster *raster, int x, int y)
{
    return raster->cpPixels[y * raster->stride + 4 * x + 3];
}

TEST_F(OnscreenAtlases, GeneratedAtlasesHoldEveryGlyphInsideItsRectangle)
{
    OpenAtlasArchive();
    m_Onscreen->LoadFonts();
    EXPECT_FALSE(Contains("Failed to load font texture"));
    // The glyph table of each slot; aliases have none.
    const char *glyphTables[13] = {"ocrb14",  "tahmoa34", "veranda13b", nullptr,    nullptr,
                                   "scrfntm", nullptr,    "arial12b",   "courier",  "SC_FONT1",
                                   "SC_FONT1 large",      "tahoma22b",  "changeends"};
    for (int slot = 0; slot < 13; slot++) {
        const COnscreenFont &font = *m_Onscreen->GetFont(slot);
        ASSERT_NE(font.m_Texture, nullptr) << slot;
        if (glyphTables[slot] == nullptr)
            continue;
        const SFontGlyphLayout &layout = *FindFontGlyphLayout(glyphTables[slot]);
        const SFontAtlasInfo &atlas = *FindFontAtlas(layout.atlasName);
        RwRaster *raster = RwTextureGetRaster(font.m_Texture);
        ASSERT_EQ(RwRasterGetWidth(raster), atlas.width) << slot;
        ASSERT_EQ(RwRasterGetHeight(raster), atlas.height) << slot;
        ASSERT_EQ(RwRasterGetDepth(raster), 32) << "the mask makes the atlas 32-bit";
        ASSERT_NE(RwRasterLock(raster, 0, rwRASTERLOCKREAD), nullptr);
        // Every rectangle has ink; every pixel outside all rectangles of the atlas is clear.
        std::vector<bool> covered((size_t)atlas.width * (size_t)atlas.height, false);
        for (const SFontGlyphLayout &other : FontGlyphLayouts())
            if (std::strcmp(other.atlasName, layout.atlasName) == 0)
                for (const SFontGlyphRect &g : other.glyphs)
                    for (int y = g.y; y < g.y + g.h + g.extraRows + 1; y++)
                        for (int x = g.x; x < g.x + g.w; x++)
                            covered[(size_t)y * (size_t)atlas.width + (size_t)x] = true;
        for (const SFontGlyphRect &g : layout.glyphs) {
            int ink = 0;  // clearly covered pixels
            for (int y = g.y; y < g.y + g.h + g.extraRows + 1; y++)
                for (int x = g.x; x < g.x + g.w; x++)
                    ink += AlphaAt(raster, x, y) > 128;
            if (g.code != 160) {  // the no-break space is blank by nature
                EXPECT_GT(ink, 0) << layout.name << " code " << g.code;
            }
        }
        int stray = 0;
        for (int y = 0; y < atlas.height; y++)
            for (int x = 0; x < atlas.width; x++)
                stray += !covered[(size_t)y * (size_t)atlas.width + (size_t)x] && AlphaAt(raster, x, y) != 0;
        EXPECT_EQ(stray, 0) << layout.name;
        RwRasterUnlock(raster);
    }
    EXPECT_EQ(m_Onscreen->GetFont(13)->m_Name[0], '\0');
    EXPECT_EQ(m_Onscreen->GetFont(14)->m_Name[0], '\0');
}

TEST_F(OnscreenAtlases, AMissingAtlasFreesItsFontsSlot)
{
    OpenAtlasArchive("courier");
    m_Onscreen->LoadFonts();
    EXPECT_TRUE(Contains("Failed to load font texture courier\n"));
    EXPECT_EQ(m_Onscreen->GetFont(8)->m_Name[0], '\0');
    EXPECT_STREQ(m_Onscreen->GetFont(9)->m_Name, "USASCOREs");
    EXPECT_NE(m_Onscreen->GetFont(9)->m_Texture, nullptr);
}

} // namespace
