// The overlay's fonts and text: the font table, failed atlases, alpha from
// palette brightness, strings laid out as glyph quads (lines, centring,
// missing glyphs, scale, gradient, shadow, codes above 127), text widths,
// text in the open quad, and the scoreboards' 3D text queue.
//
// Atlases are textures of the atlas sizes found by name in the current
// dictionary; their glyph rectangles come from the shared glyph tables.
#include "OnscreenFontFixture.h"

#include <string>

namespace {

// Checks the table row by row against literal values and reports a mismatch with its slot number.
// Slots 13 and 14 must come back as unnamed fonts and 15 as null, which sets the range GetFont
// accepts at 0 to 14.
TEST_F(OnscreenFonts, LoadFontsFillsTheTable)
{
    // The atlases have to be in the dictionary before the first GetFont below, because the read
    // looks them up by name.
    AddAtlases();
    m_Onscreen->LoadFonts();
    struct Slot {
        const char *name;
        int glyphs, spacing, space, line;
        bool gradient, shadow;
        int textureOf;  // the slot whose texture it shows
    };
    // Slots 3, 4 and 6 have no glyphs of their own and show slot 2's texture; slot 10 shows slot
    // 9's texture but has its own 11 glyphs. The name in slot 4 ends in a blank, and the string
    // comparison counts it.
    const Slot slots[] = {
        {"OCRB 14", 118, 0, 10, 19, false, false, 0},   {"TAHOMA 34", 19, 0, 18, 50, false, false, 1},
        {"veranda13b", 214, -1, 6, 20, true, false, 2}, {"unused", 0, 0, 10, 29, true, true, 2},
        {"unused ", 0, 0, 10, 19, true, true, 2},       {"Digital", 64, 0, 10, 26, true, false, 5},
        {"unused", 0, 0, 11, 16, true, true, 2},        {"arial12b", 217, 1, 4, 16, false, false, 7},
        {"COURIER10", 94, 0, 10, 16, true, false, 8},   {"USASCOREs", 64, 3, 6, 18, false, false, 9},
        {"USASCOREl", 11, 2, 24, 38, false, false, 9},  {"tahoma22b", 168, 0, 9, 35, false, false, 11},
        {"ChgEnds", 1, 0, 0, 100, false, false, 12},
    };
    for (int i = 0; i < 13; i++) {
        const COnscreenFont &font = *m_Onscreen->GetFont(i);
        const Slot &want = slots[i];
        EXPECT_STREQ(font.m_Name, want.name) << i;
        EXPECT_EQ(GlyphCount(font), want.glyphs) << i;
        // Compared as one vector, so a failure prints all three metrics together.
        EXPECT_EQ(std::vector<int>({font.m_Spacing, font.m_SpaceWidth, font.m_LineHeight}),
                  std::vector<int>({want.spacing, want.space, want.line}))
            << i;
        EXPECT_EQ(font.m_Gradient, want.gradient) << i;
        EXPECT_EQ(font.m_Shadow, want.shadow) << i;
        // Needed beside the next check, where two null textures would compare equal.
        EXPECT_NE(font.m_Texture, nullptr) << i;
        EXPECT_EQ(font.m_Texture, m_Onscreen->GetFont(want.textureOf)->m_Texture) << i;
    }
    EXPECT_EQ(m_Onscreen->GetFont(13)->m_Name[0], '\0');
    EXPECT_EQ(m_Onscreen->GetFont(14)->m_Name[0], '\0');
    EXPECT_EQ(m_Onscreen->GetFont(15), nullptr);

    // A few rectangles: OCR "!" at (14, 1); Digital "A" at (0, 117) and "0" in the "O" cell;
    // the large score "0" at (33, 53) with one extra row; the change-ends picture.
    const COnscreenGlyph *ocr = m_Onscreen->GetFont(0)->GetGlyph('!');
    // With its left edge at 14 and its right edge at 25 the cell is 11 texels wide, and its bottom
    // edge at 18 lies 17 rows below its top at 1. Dividing by the atlas size of 256 x 128 gives
    // the coordinates.
    EXPECT_EQ(ocr->m_U[0], 14.0f / 256.0f);
    EXPECT_EQ(ocr->m_U[1], 25.0f / 256.0f);
    EXPECT_EQ(ocr->m_V[2], 18.0f / 128.0f);
    const COnscreenFont &digital = *m_Onscreen->GetFont(5);
    EXPECT_EQ(digital.GetGlyph('A')->m_V[0], 117.0f / 256.0f);
    EXPECT_EQ(digital.GetGlyph('0')->m_U[0], digital.GetGlyph('O')->m_U[0]);
    // Lower-case letters share the upper-case cells in this font.
    EXPECT_EQ(digital.GetGlyph('a')->m_U[0], digital.GetGlyph('A')->m_U[0]);
    const COnscreenGlyph *large = m_Onscreen->GetFont(10)->GetGlyph('0');
    EXPECT_EQ(large->m_U[0], 33.0f / 512.0f);
    // The bottom edge is row 53 + 36 + 2 = 91 of 128.
    EXPECT_EQ(large->m_V[3], (53.0f + 36.0f + 2.0f) / 128.0f);
    const COnscreenGlyph *picture = m_Onscreen->GetFont(12)->GetGlyph('I');
    EXPECT_EQ(picture->m_Width, 116.0f);
    EXPECT_EQ(picture->m_Height, 98.0f);
    // The font has this one glyph, so its width is also the maximum. An index of -1 gives 0.
    EXPECT_EQ(m_Onscreen->GetFontMaxGlyphWidth(12), 116);
    EXPECT_EQ(m_Onscreen->GetFontMaxGlyphWidth(-1), 0);
    // A negative offset lifts the glyph above the line's top; the gradient test sees the same 3
    // pixels in the drawn vertices.
    EXPECT_EQ(m_Onscreen->GetFont(7)->GetGlyph('A')->m_Offset, -3);
}

// LoadFonts reads nothing; the first font asked for reads the whole table,
// in the dictionary and with the image path current at LoadFonts, and leaves
// the caller's current.
TEST_F(OnscreenFonts, TheTableIsReadOnFirstUseWhereLoadFontsRan)
{
    AddAtlases();
    RwTexture *courier = RwTexDictionaryFindNamedTexture(m_Dictionary, "courier");
    ASSERT_NE(courier, nullptr);
    RwImageSetPath("fonts\\");
    m_Onscreen->LoadFonts();
    EXPECT_EQ(courier->refCount, 1) << "no atlas read yet";

    // A decoy: a second dictionary, current at first use, with a texture of the same name. A read
    // that searched whichever dictionary was current at that moment would pick up the impostor.
    RwTexDictionary *other = RwTexDictionaryCreate();
    RwTexDictionarySetCurrent(other);
    RwTexture *impostor = RwTextureCreate(RwRasterCreate(8, 8, 32, rwRASTERTYPETEXTURE));
    RwTextureSetName(impostor, "courier");
    RwTexDictionaryAddTexture(other, impostor);
    RwImageSetPath("elsewhere\\");
    // Copied into a string, so the comparison after the read is with the earlier text and not with
    // whatever the path holds by then.
    const std::string path = RwImageGetPath();

    // This is the first request for a font, so it triggers the read. Two advances of 10 with no
    // spacing make 20.
    EXPECT_EQ(m_Onscreen->GetTextWidth(8, "AB"), 20) << "courier cells are 10 wide";
    EXPECT_EQ(m_Onscreen->GetFont(8)->m_Texture, courier);
    // One reference is the dictionary's and one the font's; the impostor's count stays at 1
    // because it was never taken.
    EXPECT_EQ(courier->refCount, 2);
    EXPECT_EQ(impostor->refCount, 1);
    EXPECT_EQ(RwTexDictionaryGetCurrent(), other);
    EXPECT_EQ(path, RwImageGetPath());
    EXPECT_STREQ(m_Onscreen->GetFont(12)->m_Name, "ChgEnds");
    // The first dictionary is made current again before the other is destroyed, so that no
    // destroyed dictionary stays current.
    RwTexDictionarySetCurrent(m_Dictionary);
    RwTexDictionaryDestroy(other);
}

// A missing atlas frees its slot, when the table is read; every other font keeps its own slot.
TEST_F(OnscreenFonts, AMissingAtlasFreesItsSlot)
{
    // Names the atlas to leave out. It must be spelt as the font table spells it, since the log
    // line expected below repeats it letter for letter.
    AddAtlases("tahmoa34");
    m_Onscreen->LoadFonts();
    // Has to come before the first GetFont: LoadFonts has not looked for any atlas yet, so nothing
    // can have failed.
    EXPECT_FALSE(Contains("Failed to load font texture"));
    EXPECT_EQ(m_Onscreen->GetFont(1)->m_Name[0], '\0');
    EXPECT_TRUE(Contains("Failed to load font texture tahmoa34\n"));
    EXPECT_EQ(m_Onscreen->GetFont(1)->m_Texture, nullptr);
    EXPECT_EQ(GlyphCount(*m_Onscreen->GetFont(1)), 0);
    // The later fonts do not move up into the gap, so code that addresses fonts by number still
    // gets the right one.
    EXPECT_STREQ(m_Onscreen->GetFont(2)->m_Name, "veranda13b");
    EXPECT_STREQ(m_Onscreen->GetFont(12)->m_Name, "ChgEnds");
    EXPECT_EQ(m_Onscreen->GetFont(13)->m_Name[0], '\0');

    // A font without texture name keeps its slot; with no slot free AddFont gives -1.
    EXPECT_EQ(m_Onscreen->AddFont("plain", 0, 4, 10, false, nullptr, false), 1);
    // AddFont takes the lowest free slot: first 1, which the failed atlas left empty, then 13 and
    // 14, the two beyond the table. After that all 15 are taken, and an alias is refused like any
    // other font.
    EXPECT_EQ(m_Onscreen->AddFont("more", 0, 4, 10, false, nullptr, false), 13);
    EXPECT_EQ(m_Onscreen->AddFont("last", 0, 4, 10, false, nullptr, false), 14);
    EXPECT_EQ(m_Onscreen->AddFont("none", 0, 4, 10, false, nullptr, false), -1);
    EXPECT_EQ(m_Onscreen->AddFontAlias("none", 0, 4, 10, false, false, 2), -1);
}

// Shutdown gives back exactly the references the reads took (the dictionary
// keeps its own; aliases took none) and frees every slot, so the table and
// the images are read into the same slots again.
TEST_F(OnscreenFonts, ShutdownGivesBackEveryReadAndFreesTheSlots)
{
    AddAtlases();
    RwTexture *logo = AddAtlas("logo", 32, 16);
    m_Onscreen->LoadFonts();
    // Asking for a font makes the read happen; without it there would be no references for
    // Shutdown to give back.
    RwTexture *veranda = m_Onscreen->GetFont(2)->m_Texture;
    ASSERT_NE(veranda, nullptr);
    EXPECT_EQ(veranda->refCount, 2) << "its own read; slots 3, 4 and 6 show it without one";
    EXPECT_EQ(m_Onscreen->AddImage("logo", nullptr), 0);
    // The same name twice fills two slots, and each takes its own reference: 1 from the dictionary
    // + 2 = 3. The failed name adds none.
    EXPECT_EQ(m_Onscreen->AddImage("logo", nullptr), 1);
    EXPECT_EQ(m_Onscreen->AddImage("missing", nullptr), -1);
    EXPECT_EQ(logo->refCount, 3);
    // Makes a raster current, so the null check after Shutdown shows that it was cleared.
    m_Onscreen->SetImage(0);

    m_Onscreen->Shutdown();
    EXPECT_EQ(veranda->refCount, 1);
    EXPECT_EQ(logo->refCount, 1);
    EXPECT_EQ(m_Onscreen->GetCurrentRaster(), nullptr);
    // GetFont after Shutdown must not start another read; the slots stay blank until LoadFonts is
    // called again.
    for (int slot = 0; slot < onMAXFONTS; slot++) {
        EXPECT_EQ(m_Onscreen->GetFont(slot)->m_Name[0], '\0') << slot;
        EXPECT_EQ(m_Onscreen->GetFont(slot)->m_Texture, nullptr) << slot;
        EXPECT_EQ(GlyphCount(*m_Onscreen->GetFont(slot)), 0) << slot;
    }
    for (int slot = 0; slot < onMAXIMAGES; slot++)
        EXPECT_EQ(m_Onscreen->GetImageTexture(slot), nullptr) << slot;

    m_Onscreen->LoadFonts();
    EXPECT_STREQ(m_Onscreen->GetFont(1)->m_Name, "TAHOMA 34");
    EXPECT_EQ(m_Onscreen->GetFont(2)->m_Texture, veranda);
    EXPECT_EQ(m_Onscreen->GetFont(13)->m_Name[0], '\0');
    // The failing name comes first this time and takes slot 0, so the good image lands in slot 1.
    EXPECT_EQ(m_Onscreen->AddImage("missing", nullptr), -1);
    EXPECT_EQ(m_Onscreen->AddImage("logo", nullptr), 1) << "slot 0 keeps the failed name";
    // The second round took new references, and the counts must fall back to the dictionary's one
    // again.
    m_Onscreen->Shutdown();
    EXPECT_EQ(veranda->refCount, 1);
    EXPECT_EQ(logo->refCount, 1);
}

// Palettised atlases get alpha from each palette entry's brightness; other depths are left alone.
TEST_F(OnscreenFonts, AlphaComesFromPaletteBrightness)
{
    // A case with no palette has 0 entries and a null line, meaning that nothing about alpha may
    // be logged.
    struct Case {
        int depth;
        RwInt32 format;
        int entries;
        const char *line;
    };
    const Case cases[] = {
        {8, rwRASTERFORMATPAL8 | rwRASTERFORMAT8888, 256, "Font pal is in 8 BIT, adding alpha\n"},
        {4, rwRASTERFORMATPAL4 | rwRASTERFORMAT8888, 16, "Font pal is in 4 BIT, adding alpha\n"},
        {32, rwRASTERFORMAT8888, 0, nullptr},
    };
    for (const Case &c : cases) {
        // Cleared for each case, so a line logged for the previous depth cannot satisfy this one.
        // The fresh COnscreen likewise makes the font land in slot 0 each time.
        Lines().clear();
        COnscreen onscreen;
        const std::string name = "atlas" + std::to_string(c.depth);
        RwTexture *texture = AddAtlas(name.c_str(), 16, 8, c.depth, c.format);
        RwRaster *raster = RwTextureGetRaster(texture);
        if (c.entries > 0) {
            RwUInt8 *palette = RwRasterLockPalette(raster, rwRASTERLOCKWRITE);
            ASSERT_NE(palette, nullptr);
            for (int i = 0; i < c.entries; i++) {
                // Red rises while green falls, so they add up to 255 and blue alone varies the
                // brightness. The expected alpha therefore lies between 85 and 170, and the 9
                // written here can never pass for a computed value.
                palette[4 * i + 0] = (RwUInt8)i;
                palette[4 * i + 1] = (RwUInt8)(255 - i);
                palette[4 * i + 2] = (RwUInt8)(i * 7);
                palette[4 * i + 3] = 9;
            }
            // The lock is released before AddFont, which needs the palette itself.
            RwRasterUnlockPalette(raster);
        }
        ASSERT_EQ(onscreen.AddFont("pal", 0, 4, 10, false, name.c_str(), true), 0);
        ReleaseFontTextures(onscreen);
        if (c.line == nullptr) {
            EXPECT_FALSE(Contains("adding alpha")) << c.depth;
            EXPECT_FALSE(Contains("New Font Depth")) << c.depth;
            continue;
        }
        EXPECT_TRUE(Contains(c.line)) << c.depth;
        EXPECT_TRUE(Contains("New Font Depth = " + std::to_string(c.depth) + "\n")) << c.depth;
        const RwUInt8 *palette = RwRasterLockPalette(raster, rwRASTERLOCKREAD);
        ASSERT_NE(palette, nullptr);
        // The mean of the three channels in whole numbers, with blue wrapped to a byte as it was
        // written. Entry 100 gives (100 + 155 + 188) / 3 = 147, since 700 wraps to 188.
        for (int i = 0; i < c.entries; i++)
            ASSERT_EQ(palette[4 * i + 3], (i + (255 - i) + (RwUInt8)(i * 7)) / 3) << c.depth << " entry " << i;
        RwRasterUnlockPalette(raster);
    }
}

// Gives each text test the full set of atlases and a requested font table. The table is still
// unread when the test body starts, so the first font a test uses triggers the read.
class OnscreenText : public OnscreenFonts {
protected:
    void SetUp() override
    {
        // Runs first, because the lines after it work on the base fixture's members.
        OnscreenFonts::SetUp();
        AddAtlases();
        m_Onscreen->LoadFonts();
        // Drops what the setup logged, so tests that look for a message see their own.
        Lines().clear();
    }
};

TEST_F(OnscreenText, LinesStartAtTheSnappedXOneLineHeightApart)
{
    // 100.7 loses its fraction and then half a pixel, which gives 99.5; 50.2 gives 49.5 the same
    // way.
    m_Onscreen->PrintText(8, 100.7f, 50.2f, "A\nB", 255, 255, 255, 255, false);
    const std::vector<RwIm2DVertex> v = Drawn();
    // Four vertices for each of the two glyphs; the line break draws nothing.
    ASSERT_EQ(v.size(), 8u);
    EXPECT_EQ(v[0].x, 99.5f);
    EXPECT_EQ(v[0].y, 49.5f);
    EXPECT_EQ(v[1].x, 109.5f) << "courier cells are 10 wide";
    EXPECT_EQ(v[4].x, 99.5f);
    EXPECT_EQ(v[4].y, 49.5f + 16.0f);
    const COnscreenGlyph *b = m_Onscreen->GetFont(8)->GetGlyph('B');
    // The second quad must show B, so the line break has not used up a character.
    EXPECT_EQ(v[4].u, b->m_U[0]);
    EXPECT_EQ(v[6].v, b->m_V[2]);
}

// Ten glyphs of 10 make 100 pixels, so the text starts at 320 - 50 = 270, less the half pixel:
// 269.5.
TEST_F(OnscreenText, CentredTextStartsHalfItsWidthLeft)
{
    m_Onscreen->PrintText(8, 320.0f, 100.0f, "AAAAAAAAAA", 255, 255, 255, 255, true);
    EXPECT_EQ(m_Onscreen->GetTextWidth(8, "AAAAAAAAAA"), 100);
    const std::vector<RwIm2DVertex> v = Drawn();
    ASSERT_EQ(v.size(), 40u);
    EXPECT_EQ(v[0].x, 269.5f);
}

TEST_F(OnscreenText, UndefinedCharactersDrawTheStarAndHighCodesTheirOwnGlyph)
{
    // Courier has no glyph for code 200; veranda has one.
    m_Onscreen->PrintText(8, 10.0f, 10.0f, "\xC8", 255, 255, 255, 255, false);
    // Where char is signed this byte reads as -56. The font's own glyph appears only if the byte
    // is taken as code 200.
    m_Onscreen->PrintText(2, 10.0f, 40.0f, "\xC8", 255, 255, 255, 255, false);
    const std::vector<RwIm2DVertex> v = Drawn();
    ASSERT_EQ(v.size(), 8u);
    const COnscreenGlyph *star = m_Onscreen->GetFont(8)->GetGlyph('*');
    const COnscreenGlyph *egrave = m_Onscreen->GetFont(2)->GetGlyph(200);
    // Guards the comparisons below, which would prove nothing if this font had no such glyph.
    ASSERT_NE(egrave->m_Width, 0.0f);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(v[i].u, star->m_U[i]) << i;
        EXPECT_EQ(v[i].v, star->m_V[i]) << i;
        EXPECT_EQ(v[4 + i].u, egrave->m_U[i]) << i;
        EXPECT_EQ(v[4 + i].v, egrave->m_V[i]) << i;
    }
    EXPECT_EQ(v[5].x - v[4].x, egrave->m_Width);
}

// The space keeps its 10 pixels while a glyph's advance grows from 10 to 20, so B starts at 99.5 +
// 20 + 10 = 129.5. The line height goes from 16 to 32.
TEST_F(OnscreenText, ScaleDoublesGlyphsAdvancesAndLinesButNotSpaces)
{
    m_Onscreen->SetTextScale(2.0f);
    m_Onscreen->PrintText(8, 100.0f, 50.0f, "A B\nA", 255, 255, 255, 255, false);
    const std::vector<RwIm2DVertex> v = Drawn();
    // Three glyphs; neither the space nor the line break makes a quad.
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[1].x - v[0].x, 20.0f);
    EXPECT_EQ(v[2].y - v[1].y, 32.0f);
    EXPECT_EQ(v[4].x, 99.5f + 20.0f + 10.0f) << "A's advance doubled, the space not";
    EXPECT_EQ(v[8].y, 49.5f + 32.0f);
}

TEST_F(OnscreenText, GradientFontsDarkenTheLowerCorners)
{
    m_Onscreen->PrintText(8, 10.0f, 10.0f, "A", 255, 120, 0, 255, false);
    m_Onscreen->PrintText(7, 10.0f, 40.0f, "A", 255, 120, 0, 255, false);
    const std::vector<RwIm2DVertex> v = Drawn();
    ASSERT_EQ(v.size(), 8u);
    // The lower corners get two thirds of each colour channel, 255 to 170 and 120 to 80, while
    // alpha stays at 255.
    const RwUInt32 full = Colour(255, 120, 0, 255), lower = Colour(170, 80, 0, 255);
    // Corners run clockwise from the top left, so 2 and 3 are the lower pair.
    EXPECT_EQ(std::vector<RwUInt32>({v[0].emissiveColor, v[1].emissiveColor, v[2].emissiveColor, v[3].emissiveColor}),
              std::vector<RwUInt32>({full, full, lower, lower}));
    for (int i = 4; i < 8; i++)
        EXPECT_EQ(v[i].emissiveColor, full) << "arial is flat";
    EXPECT_EQ(v[4].y, 39.5f - 3.0f) << "arial's glyphs sit 3 pixels up";
}

// The shadow comes first so that the text covers it. It takes the text's alpha but no colour, and
// sits 2 pixels right and down: 11.5 against 9.5.
TEST_F(OnscreenText, ShadowFontsDrawABlackCopyFirst)
{
    // The alias shares veranda's atlas but none of its glyphs.
    m_Onscreen->PrintText(3, 10.0f, 10.0f, "A", 200, 100, 50, 128, false);
    // With no glyphs at all there is no star to fall back on either, so nothing is queued, not
    // even a shadow.
    EXPECT_EQ(m_Onscreen->GetQuadTotal(), 0);
    m_Onscreen->DefineGlyph(3, 'A', 1, 1, 10, 20, 0, 0);
    m_Onscreen->PrintText(3, 10.0f, 10.0f, "A", 200, 100, 50, 128, false);
    const std::vector<RwIm2DVertex> v = Drawn();
    ASSERT_EQ(v.size(), 8u);
    EXPECT_EQ(v[0].emissiveColor, Colour(0, 0, 0, 128));
    EXPECT_EQ(v[0].x, 11.5f);
    EXPECT_EQ(v[0].y, 11.5f);
    // A top corner, so this font's gradient does not darken it.
    EXPECT_EQ(v[4].emissiveColor, Colour(200, 100, 50, 128));
    EXPECT_EQ(v[4].x, 9.5f);
}

// Each glyph adds 9 + 1 = 10, so "AB" is 20 and beats the 10 of the second line. The space adds
// its own 4, which makes "A B" 24.
TEST_F(OnscreenText, WidthsTakeTheWidestLine)
{
    // arial: spacing 1, "A" and "B" 9 wide, "C" 9.
    EXPECT_EQ(m_Onscreen->GetTextWidth(7, "AB\nC"), 20);
    // The count stops the measuring after the first character.
    EXPECT_EQ(m_Onscreen->GetTextWidthN(7, "AB\nC", 1), 10);
    EXPECT_EQ(m_Onscreen->GetTextWidth(7, "A B"), 24);
    // Codes without a width add nothing, and an unknown font or a null text measures 0.
    EXPECT_EQ(m_Onscreen->GetTextWidth(7, "\t\x01"), 0);
    EXPECT_EQ(m_Onscreen->GetTextWidth(15, "AB"), 0);
    EXPECT_EQ(m_Onscreen->GetTextWidth(7, nullptr), 0);
    // UseScreenScale takes the values over, so the global can be put back at once and later tests
    // do not see it. The width of 20 then becomes 20 * 1.5 = 30.
    FrontendScale = {1.5f, 1.0f};
    m_Onscreen->UseScreenScale();
    FrontendScale = {1.0f, 1.0f};
    EXPECT_EQ(m_Onscreen->GetTextWidth(7, "AB\nC"), 30);
    const COnscreenFont &arial = *m_Onscreen->GetFont(7);
    // The negative results are markers, not widths; code that adds up advances has to sort them
    // out first. The advances below are unscaled although the screen scale is in use.
    EXPECT_EQ(arial.GetCharAdvance('\n'), -1);
    EXPECT_EQ(arial.GetCharAdvance('\t'), -2);
    EXPECT_EQ(arial.GetCharAdvance(' '), 4);
    EXPECT_EQ(arial.GetCharAdvance('A'), 10);
}

TEST_F(OnscreenText, QuadTextIsAlignedInTheOpenQuadAndCutAtTheBuffer)
{
    // Alignment 0 is left, 1 centred and 2 right. For 20 pixels of text in a 100 pixel quad the
    // start moves by 0, 40 or 80, less the half pixel.
    struct Case {
        int align;
        float x;
    };
    // Courier "AB" is 20 wide inside a quad from 100 to 200.
    const Case cases[] = {{0, 99.5f}, {1, 139.5f}, {2, 179.5f}};
    for (const Case &c : cases) {
        Draws().clear();
        m_Onscreen->SetQuadFont(8);
        m_Onscreen->SetQuadAlign(c.align);
        m_Onscreen->SetQuadRect(100.0f, 50.0f, 100.0f, 20.0f);
        m_Onscreen->SetQuadColour(10, 20, 30, 40);
        // The length cuts the string to "AB"; all four letters would be 40 wide and shift the
        // centred and right-aligned starts.
        m_Onscreen->DrawQuadText("ABCD", 2);
        const std::vector<RwIm2DVertex> v = Drawn();
        ASSERT_EQ(v.size(), 8u) << c.align;
        EXPECT_EQ(v[0].x, c.x) << c.align;
        EXPECT_EQ(v[0].y, 49.5f) << c.align;
        EXPECT_EQ(v[0].emissiveColor & 0xFF000000u, Colour(10, 20, 30, 40) & 0xFF000000u) << c.align;
        EXPECT_EQ(v[0].emissiveColor, Colour(10, 20, 30, 40)) << c.align;
    }

    // A length beyond the buffer draws its first 1,023 characters.
    Draws().clear();
    // The last case left the alignment at right.
    m_Onscreen->SetQuadAlign(0);
    // The text is 1,023 * 10 = 10,230 pixels long, so the clip rectangle has to be wide enough
    // that no glyph is rejected and missing from the count.
    m_Onscreen->SetClipRect(0.0f, 0.0f, 100000.0f, 448.0f);
    m_Onscreen->SetQuadRect(0.0f, 0.0f, 10.0f, 10.0f);
    const std::string longText(3000, 'A');
    m_Onscreen->DrawQuadText(longText.c_str(), 3000);
    EXPECT_EQ(Drawn().size(), 1023u * 4u);
    // Nothing is compared here: the call passes if it returns.
    m_Onscreen->DrawQuadText(nullptr, 3);
}

class OnscreenText3D : public OnscreenText {};

TEST_F(OnscreenText3D, GlyphsAreQueuedAsTwoTrianglesAndRendered)
{
    const COnscreenFont &digital = *m_Onscreen->GetFont(5);
    const COnscreenGlyph &a = *digital.GetGlyph('A');
    // The result is the queue's running total in vertices: two glyphs of six, and none for the
    // space.
    EXPECT_EQ(m_Onscreen->Add3DText(1.0f, 2.0f, 3.0f, 100.0f, "A A", false), 12);
    const RwIm3DVertex *q = m_Onscreen->GetText3D();
    // s = 1 world unit per pixel: (x, top) (right, top) (right, bottom), (right, bottom) (x, bottom) (x, top).
    const float xs[6] = {1.0f, 17.0f, 17.0f, 17.0f, 1.0f, 1.0f}, ys[6] = {2.0f, 2.0f, -20.0f, -20.0f, -20.0f, 2.0f};
    // Maps the six vertices of the two triangles to the glyph's four corners; 0 and 2 occur twice
    // because they lie on the shared diagonal.
    const int corners[6] = {0, 1, 2, 2, 3, 0};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(q[i].x, xs[i]) << i;
        EXPECT_EQ(q[i].y, ys[i]) << i;
        EXPECT_EQ(q[i].z, 3.0f) << i;
        EXPECT_EQ(q[i].color, 0xFFFFFF00u) << i;
        EXPECT_EQ(q[i].u, a.m_U[corners[i]]) << i;
        EXPECT_EQ(q[i].v, a.m_V[corners[i]]) << i;
    }
    EXPECT_EQ(q[6].x, 1.0f + 16.0f + 10.0f) << "advance, then the space";

    // Centred: half the width to the left; codes above 159 are skipped.
    EXPECT_EQ(m_Onscreen->Add3DText(0.0f, 0.0f, 0.0f, 100.0f, "\xC9" "AA", true), 24);
    // Vertex 12 is the first of the second call. Two glyphs of 16 are 32 wide, so they start at
    // -16, and the skipped code adds no width. The literal above is split because A is a hex digit
    // and would otherwise join the escape.
    EXPECT_EQ(m_Onscreen->GetText3D()[12].x, -16.0f);

    // Both records are emptied, so what follows comes from Render3DText alone.
    ostelin::test::FakeIm3D::Get().draws.clear();
    Device().renderStateSets.clear();
    m_Onscreen->Render3DText(nullptr);
    EXPECT_EQ(m_Onscreen->GetText3DTotal(), 0);
    ASSERT_EQ(ostelin::test::FakeIm3D::Get().draws.size(), 1u);
    const auto &draw = ostelin::test::FakeIm3D::Get().draws[0];
    EXPECT_EQ(draw.primitiveType, 4u);
    // Both calls end up in one draw, 12 + 12 vertices.
    ASSERT_EQ(draw.vertices.size(), 24u);
    EXPECT_EQ(draw.vertices[1].x, 17.0f);
    using States = std::vector<std::pair<RwRenderState, void *>>;
    // The whole list is compared, so an additional state or another order fails too. Filtering is
    // nearest for the draw and is set to linear afterwards.
    EXPECT_EQ(Device().renderStateSets,
              (States{{rwRENDERSTATETEXTURERASTER, RwTextureGetRaster(digital.m_Texture)},
                      {rwRENDERSTATEVERTEXALPHAENABLE, (void *)1},
                      {rwRENDERSTATETEXTUREFILTER, (void *)(std::uintptr_t)rwFILTERNEAREST},
                      {rwRENDERSTATETEXTUREFILTER, (void *)(std::uintptr_t)rwFILTERLINEAR}}));
}

// The queue takes 510 vertices, which is 85 glyphs of six, so 100 - 85 = 15 are left over. A
// further call returns the same total, and rendering still draws what was queued.
TEST_F(OnscreenText3D, AFullQueueStopsAndReportsTheRest)
{
    const std::string text(100, 'A');
    EXPECT_EQ(m_Onscreen->Add3DText(0.0f, 0.0f, 0.0f, 10.0f, text.c_str(), false), 510);
    EXPECT_TRUE(Contains("COnscreen::Add3DText() - 3D text queue full, 15 characters not queued\n"));
    EXPECT_EQ(m_Onscreen->Add3DText(0.0f, 0.0f, 0.0f, 10.0f, "A", false), 510);
    m_Onscreen->Render3DText(nullptr);
    ASSERT_EQ(ostelin::test::FakeIm3D::Get().draws.size(), 1u);
    EXPECT_EQ(ostelin::test::FakeIm3D::Get().draws[0].vertices.size(), 510u);
}

} // namespace
