// Menu pictures and the handler's texture-dictionary slots on the engine's
// fake device: a picture is found by name across the slots, the slot that
// holds it becoming current; a destroyed dictionary leaves nothing to find;
// a damaged dictionary file leaves its slot empty with a trace line.
#include "MenuImage.h"
#include "MenuSpline.h"
#include "MenuTestFixture.h"
#include "TempFolder.h"
#include "engine_fixture.h"
#include "fake_rasters.h"
#include "rwcore.h"
#include "test_memory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

class MenuImagesTest : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        ASSERT_TRUE(ostelin::test::EngineStartForTest(ostelin::test::kPlainMode));
        ostelin::test::FakeRasters::Get().Install();
    }
    void TearDown() override
    {
        for (int slot = 0; slot < MENU_TEXDICT_SLOTS; ++slot)
            m_Handler.DestroyTexDictionarySlot(slot);
        ostelin::test::EngineShutdownForTest();
        MenuTest::TearDown();
    }
    // A dictionary holding one 8 x 4 texture of that name.
    static RwTexDictionary *DictionaryWith(const char *name)
    {
        RwTexDictionary *dictionary = RwTexDictionaryCreate();
        RwRaster *raster = RwRasterCreate(8, 4, 32, rwRASTERTYPETEXTURE);
        RwTexture *texture = RwTextureCreate(raster);
        RwTextureSetName(texture, name);
        RwTexDictionaryAddTexture(dictionary, texture);
        return dictionary;
    }
};

TEST_F(MenuImagesTest, PictureIsFoundByNameAcrossSlots)
{
    m_Handler.SetTexDictionary(1, RwTexDictionaryCreate());
    RwTexDictionary *holder = DictionaryWith("PANEL");
    m_Handler.SetTexDictionary(3, holder);
    CMenuImage image(&m_Handler);
    image.SetName("panel");
    image.SetSlot(1);
    m_Handler.UseTexDictionary(1, false);

    RwTexture *texture = image.GetTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture, RwTexDictionaryFindNamedTexture(holder, "PANEL"));
    EXPECT_EQ(m_Handler.GetCurrentTexDictionarySlot(), 3);  // the slot that held it
    EXPECT_EQ(RwTexDictionaryGetCurrent(), holder);
    image.SetBilinear();
    EXPECT_EQ(RwTextureGetFilterMode(texture), rwFILTERLINEAR);

    CMenuImage missing(&m_Handler);
    missing.SetName("NOSUCH");
    EXPECT_EQ(missing.GetTexture(), nullptr);

    m_Handler.DestroyTexDictionarySlot(3);
    EXPECT_EQ(m_Handler.GetTexDictionary(3), nullptr);
    EXPECT_EQ(image.GetTexture(), nullptr);

    // Slots outside 0 to 7 are ignored.
    m_Handler.UseTexDictionary(9, false);
    EXPECT_EQ(m_Handler.GetCurrentTexDictionarySlot(), 3);
    EXPECT_EQ(m_Handler.GetTexDictionary(8), nullptr);
    m_Handler.WriteTexDictionary(2);
    EXPECT_TRUE(Contains("Write Texture Dictionary 2 requested. QUAD DENIED."));
}

// A plain picture loaded into a slot's dictionary is named at once and read
// later: when it is found, or when the handler updates, draws or changes a
// slot, into the dictionary current at its LOADIMAGE.
TEST_F(MenuImagesTest, PicturesInASlotAreReadWhenFirstUsed)
{
    RwTexDictionary *holder = DictionaryWith("PANEL");
    RwTexture *panel = RwTexDictionaryFindNamedTexture(holder, "PANEL");
    m_Handler.SetTexDictionary(3, holder);
    m_Handler.SetTexDictionary(5, RwTexDictionaryCreate());
    ASSERT_TRUE(Load("LOADIMAGE 3 PANEL\nLOADIMAGE 3 GHOST\n"));
    EXPECT_TRUE(Contains("  Loading Menu Texture PANEL\n"));
    EXPECT_TRUE(Contains("  Loading Menu Texture GHOST\n"));
    EXPECT_EQ(panel->refCount, 1) << "not read yet";
    EXPECT_FALSE(Contains("FAILED to load menu texture"));

    // Found: read into the dictionary of its LOADIMAGE, whatever is current now.
    m_Handler.UseTexDictionary(5, false);
    CMenuImage *image = m_Handler.FindImage("panel");
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->IsPending());
    EXPECT_EQ(panel->refCount, 1) << "the dictionary stays its one owner";
    EXPECT_EQ(image->GetWidth(), 8.0f);
    EXPECT_EQ(image->GetHeight(), 4.0f);
    EXPECT_EQ(RwTexDictionaryGetCurrent(), m_Handler.GetTexDictionary(5));
    EXPECT_FALSE(Contains("FAILED to load menu texture GHOST")) << "only the picture found";
    m_Handler.Update(1.0f / 60.0f);
    EXPECT_TRUE(Contains("FAILED to load menu texture GHOST"));
    EXPECT_EQ(RwTexDictionaryGetCurrent(), m_Handler.GetTexDictionary(5));
}

TEST_F(MenuImagesTest, WaitingPicturesAreReadBeforeTheHandlerGoesOn)
{
    struct Case {
        const char *what;
        void (*step)(CMenuScriptHandler &);
        bool dropsSlot;  // the step leaves the case's dictionary out of the slot, not destroyed
    };
    const Case cases[] = {
        {"update", [](CMenuScriptHandler &h) { h.Update(1.0f / 60.0f); }, false},
        {"render", [](CMenuScriptHandler &h) { h.Render(); }, false},
        {"slot destroyed", [](CMenuScriptHandler &h) { h.DestroyTexDictionarySlot(3); }, false},
        {"slot replaced", [](CMenuScriptHandler &h) { h.LoadTexDictionarySlot(3, false); }, false},
        {"slot set", [](CMenuScriptHandler &h) { h.SetTexDictionary(3, nullptr); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RwTexDictionary *dictionary = RwTexDictionaryCreate();
        m_Handler.SetTexDictionary(3, dictionary);
        m_Handler.UseTexDictionary(3, false);
        Lines().clear();
        ASSERT_TRUE(Load("LOADIMAGE 3 GHOST\n"));
        EXPECT_FALSE(Contains("FAILED to load menu texture GHOST"));
        c.step(m_Handler);
        EXPECT_TRUE(Contains("FAILED to load menu texture GHOST"));
        Lines().clear();
        m_Handler.Update(1.0f / 60.0f);
        EXPECT_FALSE(Contains("FAILED to load menu texture GHOST")) << "read once";
        if (c.dropsSlot)
            RwTexDictionaryDestroy(dictionary);
        m_Handler.DestroyTexDictionarySlot(3);
    }
}

// The listing of a slot's dictionary: the count (at most 101 counted), then
// every texture with its size, bytes, references, filter and mip levels.
TEST_F(MenuImagesTest, ListingADictionaryTracesItsTextures)
{
    RwTexDictionary *dictionary = DictionaryWith("PANEL");
    RwTextureSetFilterMode(RwTexDictionaryFindNamedTexture(dictionary, "PANEL"), rwFILTERLINEAR);
    m_Handler.SetTexDictionary(2, dictionary);
    Lines().clear();
    m_Handler.UseTexDictionary(2, true);
    EXPECT_TRUE(Contains("Files in Tex Dictionary = 1\n"));
    EXPECT_TRUE(Contains("Texture: PANEL; 8 x 4 x 32 (=128), refs=1 filter mode=rwFILTERLINEAR mipmaps=1\n"));
    Lines().clear();
    m_Handler.UseTexDictionary(2, false);
    EXPECT_FALSE(Contains("Files in Tex Dictionary"));

    for (int i = 0; i < 149; i++) {
        RwTexture *texture = RwTextureCreate(RwRasterCreate(2, 2, 32, rwRASTERTYPETEXTURE));
        RwTextureSetFilterMode(texture, (RwTextureFilterMode)(i % 8));
        RwTexDictionaryAddTexture(dictionary, texture);
    }
    Lines().clear();
    DumpTexDictionary(dictionary);
    DumpTexDictionary(nullptr);
    EXPECT_TRUE(Contains("Files in Tex Dictionary = 101\n"));
    EXPECT_TRUE(Contains(" filter mode=unknown mipmaps=1\n"));
    EXPECT_TRUE(Contains(" filter mode=rwFILTERLINEARMIPLINEAR mipmaps=1\n"));
    int listed = 0;
    for (const std::string &line : Lines())
        listed += line.rfind("Texture: ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(listed, 150) << "every texture is listed, the count stops at 101";
}

// The two halves of a compressed picture are read from a dictionary that
// already holds them: the pictures keep no reference of their own, so the
// dictionary's destruction takes the textures along and the pictures find
// nothing any more. An empty dictionary made in a slot lets the slot's
// earlier one go.
TEST_F(MenuImagesTest, CompressedPictureOfASlotsDictionaryGoesWithIt)
{
    RwTexDictionary *dictionary = DictionaryWith("CARD");
    RwTexture *right = RwTextureCreate(RwRasterCreate(8, 4, 32, rwRASTERTYPETEXTURE));
    RwTextureSetName(right, "CARDc");
    RwTexDictionaryAddTexture(dictionary, right);
    m_Handler.SetTexDictionary(4, dictionary);
    ASSERT_TRUE(Load("MENU P\n OBJECT TEXT A\n  LOADCOMPRESSEDIMAGE 4 CARD\n END\nEND\n"));
    CMenuImage *left = m_Handler.FindImage("CARD");
    CMenuImage *other = m_Handler.FindImage("CARDc");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(left->GetWidth(), 8.0f);
    EXPECT_EQ(other->GetWidth(), 8.0f);
    EXPECT_EQ(left->GetTexture(), RwTexDictionaryFindNamedTexture(dictionary, "CARD"));
    EXPECT_EQ(other->GetTexture(), right);
    EXPECT_EQ(RwTexDictionaryFindNamedTexture(dictionary, "CARD")->refCount, 1);
    EXPECT_EQ(right->refCount, 1);

    const size_t held = ostelin::test::TestMemory::Get().live.size();
    ASSERT_TRUE(Load("DESTROYTEXDICTIONARY 4\n"));
    EXPECT_EQ(m_Handler.GetTexDictionary(4), nullptr);
    EXPECT_LT(ostelin::test::TestMemory::Get().live.size(), held) << "the textures went with their dictionary";
    EXPECT_EQ(left->GetTexture(), nullptr);
    EXPECT_EQ(other->GetTexture(), nullptr);

    m_Handler.SetTexDictionary(0, DictionaryWith("OLD"));
    const size_t before = ostelin::test::TestMemory::Get().live.size();
    m_Handler.LoadTexDictionarySlot(0, false);
    EXPECT_LT(ostelin::test::TestMemory::Get().live.size(), before) << "the earlier dictionary and its texture went";
    EXPECT_EQ(RwTexDictionaryFindNamedTexture(m_Handler.GetTexDictionary(0), "OLD"), nullptr);
}

TEST_F(MenuImagesTest, DamagedDictionaryFileLeavesTheSlotEmpty)
{
    TempFolder folder;
    std::filesystem::create_directories(folder / "frontend");
    {
        // A dictionary chunk whose body is rubbish.
        std::ofstream out(folder / "frontend/title.txd", std::ios::binary);
        const unsigned char bytes[] = {0x16, 0, 0, 0, 12, 0, 0, 0, 0xff, 0xff, 0x03, 0x18,
                                       0xee, 0xee, 0xee, 0xee, 0xee, 0xee, 0xee, 0xee, 0xee, 0xee, 0xee, 0xee};
        out.write((const char *)bytes, sizeof bytes);
    }
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    ASSERT_TRUE(Load("MENU P\n OBJECT TEXT A\n  LOADTEXDICTIONARY 2\n  LOADTEXDICTIONARY 5\n"
                     "  LOADTEXDICTIONARY 12\n END\nEND\n"));
    std::filesystem::current_path(before);
    EXPECT_EQ(m_Handler.GetTexDictionary(2), nullptr);
    EXPECT_TRUE(Contains("LOADTEXDICTIONARY 2: \"frontend/title.txd\" holds no readable texture dictionary"));
    EXPECT_TRUE(Contains("LOADTEXDICTIONARY 5: \"\" holds no readable texture dictionary"));

    // The frontend start-up makes an empty one instead.
    m_Handler.LoadTexDictionarySlot(0, false);
    EXPECT_NE(m_Handler.GetTexDictionary(0), nullptr);
    EXPECT_EQ(RwTexDictionaryGetCurrent(), m_Handler.GetTexDictionary(0));
    EXPECT_TRUE(Contains("Created frontend texture dictionary"));
}

}  // namespace

namespace {

// Splines whose files are missing: nodes without a spline, found and deleted
// by name, the first of two namesakes going alone.
TEST_F(MenuImagesTest, SplinesAreKeptByNameEvenWhenUnreadable)
{
    ASSERT_TRUE(Load("SPLINELOAD MMENUP.SPL\nSPLINELOAD OTHER\nSPLINELOAD mmenup.spl\n"));
    EXPECT_TRUE(Contains("Spline MMENUP.SPL"));
    CMenuSpline *first = m_Handler.FindSpline("mmenup.spl");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetSpline(), nullptr);
    ASSERT_TRUE(Load("SPLINEDELETE MMENUP.SPL\nSPLINEDELETE NOSUCH\n"));
    EXPECT_NE(m_Handler.FindSpline("MMENUP.SPL"), nullptr);  // its namesake stays
    EXPECT_NE(m_Handler.FindSpline("OTHER"), nullptr);
    m_Handler.DeleteSpline("MMENUP.SPL");
    EXPECT_EQ(m_Handler.FindSpline("MMENUP.SPL"), nullptr);
    EXPECT_NE(m_Handler.FindSpline("OTHER"), nullptr);
    m_Handler.DeleteSpline(nullptr);
}

}  // namespace
