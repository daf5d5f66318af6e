// The crowd over a recording plug-in: sections by slot, drawing by mask with
// its states, the animations' time scales, the stored parameters, failures,
// and sections released when rebuilt, destroyed or replaced.
#include "Crowd.h"
#include "FakeCrowdPlugin.h"
#include "PropsFixture.h"

#include <gtest/gtest.h>

namespace {

// Runs CCrowd against a plug-in that records what it is asked to do, so the tests compare lists of
// calls instead of pictures. SetUp installs the plug-in, puts the three animation textures in the
// current dictionary and makes an empty model; AddCrowd then builds a section in a slot from a
// clone of that model. The plug-in numbers its crowds in the order they are made, not by slot.
// TearDown destroys the sections while the plug-in is still installed and then expects no live
// crowd.
class CrowdTest : public PropsTest {
protected:
    void SetUp() override
    {
        PropsTest::SetUp();
        // The plug-in pointer is static and shared by all crowds, so TearDown has to clear it
        // before m_Plugin goes away.
        CCrowd::SetPlugin(&m_Plugin);
        // The order matches the animation numbers: 0 fidget, 1 clap, 2 cheer.
        for (const char *name : {"crowd_fidget", "crowd_clap", "crowd_cheer"})
            ASSERT_NE(AddTexture(name), nullptr);
        RwTexDictionarySetCurrent(m_Dictionary);
        m_Model = RpClumpCreate();
        RpClumpSetFrame(m_Model, RwFrameCreate());
    }
    void TearDown() override
    {
        // m_Crowd outlives TearDown as a member, so its sections are released here, before the
        // plug-in, dictionary and engine go.
        m_Crowd.DestroyAll();
        RpClumpDestroy(m_Model);
        EXPECT_EQ(m_Plugin.m_Live, 0);
        CCrowd::SetPlugin(nullptr);
        PropsTest::TearDown();
    }
    bool Add(int slot, int densityU = 4, int densityV = 8, int cols = 8, int rows = 8, float height = 2.0f)
    {
        return m_Crowd.AddCrowd(slot, m_Model, densityU, densityV, cols, rows, height);
    }

    // Declared before m_Crowd, so it is destroyed after it.
    FakeCrowdPlugin m_Plugin;
    CCrowd m_Crowd;
    RpClump *m_Model = nullptr;
};

TEST_F(CrowdTest, RenderDrawsTheSectionsOfTheMaskWithFrontFacesCulled)
{
    for (int slot = 0; slot < 3; slot++)
        ASSERT_TRUE(Add(slot));
    // Bit n of the mask selects slot n: 5 is binary 101 and draws slots 0 and 2, while 8 has just
    // bit 3, which belongs to no slot.
    const struct {
        int mask;
        std::vector<int> drawn;
    } rows[] = {{5, {0, 2}}, {6, {1, 2}}, {0, {}}, {7, {0, 1, 2}}, {8, {}}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.mask);
        m_Plugin.m_Rendered.clear();
        ClearRecord();
        m_Crowd.Render(row.mask);
        EXPECT_EQ(m_Plugin.m_Rendered, row.drawn);
        using S = std::pair<RwRenderState, std::uintptr_t>;
        // The whole sequence is compared in order. It is the same for masks that draw nothing, and
        // it ends with culling off.
        EXPECT_EQ(States(), (std::vector<S>{{rwRENDERSTATEZTESTENABLE, 1},
                                            {rwRENDERSTATEZWRITEENABLE, 1},
                                            {rwRENDERSTATECULLMODE, rwCULLMODECULLFRONT},
                                            {rwRENDERSTATECULLMODE, rwCULLMODECULLNONE}}));
    }
}

TEST_F(CrowdTest, AnimationsSwitchEverySectionAndSetTheirTimeScales)
{
    ASSERT_TRUE(Add(0));
    // Slot 1 stays empty, so the section in slot 2 is the plug-in's crowd 1 in the pairs below.
    ASSERT_TRUE(Add(2));
    // A new crowd starts with the values that Fidget sets.
    EXPECT_FLOAT_EQ(m_Crowd.GetAnimTimeScale(), 9.0f);
    EXPECT_FLOAT_EQ(m_Crowd.GetAnimRate(), 12.0f);
    const struct {
        void (CCrowd::*call)();
        int anim;
        float rate, scale;
        float steps;  // per second of frame time
    } rows[] = {{&CCrowd::Clap, 1, 8, 5, 8}, {&CCrowd::Cheer, 2, 12, 3, 12}, {&CCrowd::Fidget, 0, 12, 9, 12}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.anim);
        m_Plugin.m_Anim.clear();
        m_Plugin.m_Texture.clear();
        m_Plugin.m_Time.clear();
        (m_Crowd.*row.call)();
        // Pairs of crowd number and animation; the texture number has to follow the animation
        // number.
        EXPECT_EQ(m_Plugin.m_Anim, (std::vector<std::pair<int, int>>{{0, row.anim}, {1, row.anim}}));
        EXPECT_EQ(m_Plugin.m_Texture, m_Plugin.m_Anim);
        EXPECT_FLOAT_EQ(m_Crowd.GetAnimRate(), row.rate);
        EXPECT_FLOAT_EQ(m_Crowd.GetAnimTimeScale(), row.scale);
        EXPECT_TRUE(m_Crowd.Update(1.0f));
        ASSERT_EQ(m_Plugin.m_Time.size(), 2u);
        // One second of frame time in plug-in time, counted in the animation's steps.
        const RpCrowdAnimation *a = CCrowd::GetAnimation(row.anim);
        // For Clap the recorded time times numSteps / duration must be 8, the same number as its
        // rate.
        EXPECT_FLOAT_EQ(m_Plugin.m_Time[0].second * a->numSteps / a->duration, row.steps);
    }
}

TEST_F(CrowdTest, TheFirstSectionsParametersAreStoredAndKept)
{
    // The values before any section exists.
    EXPECT_EQ(m_Crowd.GetDensityU(), 0u);
    EXPECT_EQ(m_Crowd.GetDensityV(), 8u);
    // Slot 1 is filled before slot 0, so the first section means the first one built, not the
    // lowest slot.
    ASSERT_TRUE(Add(1, 5, 6, 4, 2, 1.5f));
    ASSERT_TRUE(Add(0, 9, 9, 9, 9, 3.0f));
    EXPECT_EQ(m_Crowd.GetDensityU(), 5u);
    EXPECT_EQ(m_Crowd.GetDensityV(), 6u);
    EXPECT_EQ(m_Crowd.GetTexCols(), 4);
    EXPECT_EQ(m_Crowd.GetTexRows(), 2);
    EXPECT_FLOAT_EQ(m_Crowd.GetBillboardHeight(), 1.5f);
    // The plug-in got each call's own parameters and the three textures in order.
    ASSERT_EQ(m_Plugin.m_Made.size(), 2u);
    // The second call's own 9s reach the plug-in, although the crowd keeps the stored 5 and 6.
    const auto &made = m_Plugin.m_Made[1];
    EXPECT_EQ(made.densityU, 9u);
    EXPECT_EQ(made.numTexCols, 9u);
    EXPECT_EQ(made.numTextures, 3u);
    EXPECT_EQ(made.numAnims, 3u);
    EXPECT_EQ(made.textures[1], RwTexDictionaryFindNamedTexture(m_Dictionary, "crowd_clap"));
    // A new section starts on texture 0 and animation 0.
    EXPECT_EQ(m_Plugin.m_Texture.back(), std::make_pair(1, 0));
    EXPECT_EQ(m_Plugin.m_Anim.back(), std::make_pair(1, 0));
}

TEST_F(CrowdTest, FailuresLeaveNoCrowdInTheSlot)
{
    // Valid slots are 0 to 2, so these are the nearest numbers outside on either side.
    EXPECT_FALSE(Add(3));
    EXPECT_FALSE(Add(-1));
    EXPECT_FALSE(m_Crowd.AddCrowd(0, nullptr, 4, 8, 8, 8, 2.0f));
    // Bad slots and a null model are turned down before the plug-in is asked for anything.
    EXPECT_TRUE(m_Plugin.m_Made.empty());
    EXPECT_EQ(m_Crowd.GetSection(0).pClump, nullptr);

    m_Plugin.m_Refuse = true;
    EXPECT_FALSE(Add(1));
    EXPECT_EQ(m_Crowd.GetSection(1).pCrowd, nullptr);
    EXPECT_EQ(m_Crowd.GetDensityU(), 0u) << "nothing stored without a crowd";
    // Update and Render have to pass over slots that hold no crowd.
    m_Crowd.Update(1.0f);
    m_Crowd.Render(7);
    EXPECT_TRUE(m_Plugin.m_Time.empty());
    EXPECT_TRUE(m_Plugin.m_Rendered.empty());

    m_Plugin.m_Refuse = false;
    // Removing a texture from the dictionary hands it back to the caller, who then destroys it.
    RwTextureDestroy(RwTexDictionaryRemoveTexture(RwTexDictionaryFindNamedTexture(m_Dictionary, "crowd_cheer")));
    EXPECT_FALSE(Add(2));
    EXPECT_TRUE(m_Plugin.m_Made.empty());
    // Textures found before the missing one stay in the slot, although no crowd was made.
    EXPECT_NE(m_Crowd.GetSection(2).pTextures[1], nullptr);
    EXPECT_EQ(m_Crowd.GetSection(2).pTextures[2], nullptr);
}

TEST_F(CrowdTest, SectionsAreReleasedWhenReplacedDestroyedOrRebuilt)
{
    ASSERT_TRUE(Add(0));
    ASSERT_TRUE(Add(1));
    // Kept for comparing addresses; the crowd behind it is destroyed by the first new Add(0).
    RpCrowd *first = m_Crowd.GetSection(0).pCrowd;
    // Counts live engine allocations. Five replacements of slot 0 must leave it unchanged, or the
    // old clone or crowd has leaked.
    const int live = (int)ostelin::test::TestMemory::Get().live.size();
    // A slot built again gives back its clone and crowd first.
    for (int i = 0; i < 5; i++)
        ASSERT_TRUE(Add(0));
    EXPECT_EQ((int)ostelin::test::TestMemory::Get().live.size(), live);
    EXPECT_EQ(m_Plugin.m_Destroyed.front(), first);
    EXPECT_EQ(m_Plugin.m_Live, 2);

    // Rebuild: every section again from its own clone, with the stored parameters.
    ASSERT_TRUE(m_Crowd.AddCrowd(2, m_Model, 7, 7, 7, 7, 7.0f));
    const size_t made = m_Plugin.m_Made.size();
    // Taken again because the third section added allocations of its own.
    const int liveThree = (int)ostelin::test::TestMemory::Get().live.size();
    m_Crowd.Rebuild();
    EXPECT_EQ(m_Plugin.m_Live, 3);
    ASSERT_EQ(m_Plugin.m_Made.size(), made + 3);
    // Slot 2 was made with density 7, but a rebuild uses the stored 4 from the first section.
    EXPECT_EQ(m_Plugin.m_Made.back().densityU, 4u);
    EXPECT_EQ((int)ostelin::test::TestMemory::Get().live.size(), liveThree);

    m_Crowd.DestroyAll();
    EXPECT_EQ(m_Plugin.m_Live, 0);
    for (int slot = 0; slot < 3; slot++)
        EXPECT_EQ(m_Crowd.GetSection(slot).pClump, nullptr);
}

} // namespace
