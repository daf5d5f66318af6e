// The generated font atlases as the game reads them: packed into an archive,
// read through the engine's PNG reader when LoadFonts's table is first used, each atlas must carry ink
// inside every glyph rectangle of its table and none outside the rows their
// texture coordinates take in, and a missing atlas frees its font's slot.
#include "OnscreenFontFixture.h"
#include "PakEngineFiles.h"
#include "PakFile.h"
#include "PakFixture.h"
#include "rtpng.h"

#include <functional>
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
    // Opens an archive of every generated atlas except the one named, which
    // is left out or, when given, replaced by what damage makes of its file.
    void OpenAtlasArchive(const char *except = nullptr,
                          const std::function<std::string(const std::string &)> &damage = nullptr)
    {
        PakContents contents;
        for (const SFontAtlasInfo &atlas : FontAtlases()) {
            const std::vector<unsigned char> bytes =
                ReadBytes(std::string(OSTELIN_FONT_ATLAS_DIR) + "/" + atlas.name + ".png");
            ASSERT_FALSE(bytes.empty()) << atlas.name;
            std::string file(bytes.begin(), bytes.end());
            if (except != nullptr && std::strcmp(atlas.name, except) == 0) {
                if (damage == nullptr)
                    continue;
                file = damage(file);
            }
            contents.emplace_back(std::string(atlas.name) + ".png", file);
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
    EXPECT_EQ(m_Onscreen->GetFont(8)->m_Name[0], '\0');
    EXPECT_TRUE(Contains("Failed to load font texture courier\n"));
    EXPECT_STREQ(m_Onscreen->GetFont(9)->m_Name, "USASCOREs");
    EXPECT_NE(m_Onscreen->GetFont(9)->m_Texture, nullptr);
}

// A damaged atlas file is refused by its reader like a missing one: a trace
// line, the font's slot freed and every other font in its own slot.
TEST_F(OnscreenAtlases, ADamagedAtlasFreesItsFontsSlot)
{
    struct Damage {
        const char *what;
        std::function<std::string(const std::string &)> make;
    };
    const Damage damages[] = {
        {"empty", [](const std::string &) { return std::string(); }},
        {"signature only", [](const std::string &f) { return f.substr(0, 8); }},
        {"cut in its header", [](const std::string &f) { return f.substr(0, 20); }},
        {"cut in half", [](const std::string &f) { return f.substr(0, f.size() / 2); }},
        {"pixels overwritten", [](const std::string &f) {
             std::string d = f;
             for (size_t i = 64; i < d.size() - 16; i++)
                 d[i] = (char)(i * 37);
             return d;
         }},
        {"header changed", [](const std::string &f) {
             std::string d = f;
             d.replace(16, 4, std::string("\x7f\xff\xff\xff", 4));  // a huge width; the checksum no longer fits
             return d;
         }},
    };
    for (const Damage &damage : damages) {
        SCOPED_TRACE(damage.what);
        Lines().clear();
        m_Onscreen = std::make_unique<COnscreen>();
        gc_DataPak.CloseArchive();
        OpenAtlasArchive("tahmoa34", damage.make);
        m_Onscreen->LoadFonts();
        EXPECT_EQ(m_Onscreen->GetFont(1)->m_Name[0], '\0');
        EXPECT_TRUE(Contains("Failed to load font texture tahmoa34\n"));
        EXPECT_EQ(m_Onscreen->GetFont(1)->m_Texture, nullptr);
        EXPECT_STREQ(m_Onscreen->GetFont(2)->m_Name, "veranda13b");
        EXPECT_NE(m_Onscreen->GetFont(2)->m_Texture, nullptr);
        m_Onscreen->Shutdown();
    }
}

} // namespace
