// The model cache: paths, slots, clones and unloading, a full cache, drawing
// without a slot, and the toolbox's morph, texture-coordinate and pre-light edits.
#include "CharFixture.h"

using namespace chartest;

namespace {

class Clumps : public CharFixture {
protected:
    void SetUp() override
    {
        CharFixture::SetUp();
        gc_Clumps.SetDirectory("MODELS");
    }
};

TEST_F(Clumps, PathTakesTheDirectoryAndAnUpperCaseEnding)
{
    Put("MODELS\\ball.DFF", ModelBytes());
    RpClump *ball = gc_Clumps.LoadDFF("ball.dff", true);
    ASSERT_NE(ball, nullptr);
    EXPECT_FALSE(gc_Clumps.IsClone(ball));
    RpClump *again = gc_Clumps.LoadDFF("ball.dff", true);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, ball);
    EXPECT_TRUE(gc_Clumps.IsClone(again));
    EXPECT_EQ(gc_Clumps.Find("ball.dff"), ball);
    EXPECT_EQ(gc_Clumps.Find("BALL.dff"), nullptr) << "names are compared exactly";
    EXPECT_EQ(gc_Clumps.LoadDFF("ball.dff", false), ball);
    gc_Clumps.UnloadClump(again);
    EXPECT_EQ(gc_Clumps.Find("ball.dff"), ball);
    EXPECT_EQ(gc_Clumps.FindSlot(again), -1);
    gc_Clumps.UnloadClump(ball);
    EXPECT_EQ(gc_Clumps.Find("ball.dff"), nullptr);

    gc_Clumps.SetDirectory("");
    Put("net.DFF", ModelBytes());
    RpClump *net = gc_Clumps.LoadDFF("net.dff", true);
    EXPECT_NE(net, nullptr);
    gc_Clumps.UnloadClump(net);
}

TEST_F(Clumps, UnreadableOrUnnameableModelsGiveNull)
{
    const char *names[] = {"missing.dff", "ab", ""};
    for (const char *name : names) {
        Lines().clear();
        EXPECT_EQ(gc_Clumps.LoadDFF(name, true), nullptr) << name;
        EXPECT_EQ(Count("Failed to load DFF file"), 1) << name;
        EXPECT_EQ(gc_Clumps.FindSlotByName(name), -1);
    }
    std::string tooLong(300, 'a');
    EXPECT_EQ(gc_Clumps.LoadDFF(tooLong.c_str(), true), nullptr);
}

TEST_F(Clumps, FullCacheStillHandsOutAClumpWithoutASlot)
{
    Put("MODELS\\ball.DFF", ModelBytes());
    std::vector<RpClump *> clumps;
    for (int i = 0; i < CLUMPS_SLOTS; i++)
        clumps.push_back(gc_Clumps.LoadDFF("ball.dff", true));
    RpClump *extra = gc_Clumps.LoadDFF("ball.dff", true);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(gc_Clumps.FindSlot(extra), -1);
    Lines().clear();
    EXPECT_EQ(gc_Clumps.RenderClump(extra), 0);
    EXPECT_TRUE(Contains("ASSERT: i>=0"));
    gc_Clumps.UnloadClump(extra); // no slot: not destroyed
    RpClumpDestroy(extra);
    for (RpClump *clump : clumps)
        gc_Clumps.UnloadClump(clump);
}

TEST_F(Clumps, RenameAndNamesOfSlots)
{
    Put("MODELS\\post.DFF", ModelBytes());
    RpClump *post = gc_Clumps.LoadDFF("post.dff", true);
    gc_Clumps.RenameClump(post, "leftpost");
    EXPECT_STREQ(gc_Clumps.GetClumpName(post), "leftpost");
    EXPECT_EQ(gc_Clumps.Find("post.dff"), nullptr);
    EXPECT_NE(gc_Clumps.GetClumpAtomic(post), nullptr);
    gc_Clumps.UnloadClump(post);
}

// A clump with a two-target geometry, made in the engine.
RpClump *MorphClump(RwReal scale, int start, int end, RwReal value)
{
    RpClump *clump = RpClumpCreate();
    RpClumpSetFrame(clump, RwFrameCreate());
    RpGeometry *g = RpGeometryCreate(3, 1, rpGEOMETRYPOSITIONS);
    RpGeometryAddMorphTargets(g, 1);
    RpGeometryUnlock(g);
    RpAtomic *atomic = RpAtomicCreate();
    RpAtomicSetGeometry(atomic, g, 0);
    RpGeometryDestroy(g);
    RpAtomicSetFrame(atomic, RwFrameCreate());
    RpClumpAddAtomic(clump, atomic);
    RpInterpolator *in = RpAtomicGetInterpolator(atomic);
    RpInterpolatorSetScale(in, scale, atomic);
    RpInterpolatorSetStartMorphTarget(in, start, atomic);
    RpInterpolatorSetEndMorphTarget(in, end, atomic);
    RpInterpolatorSetValue(in, value, atomic);
    return clump;
}

struct MorphCase {
    int start, end;
    float value, time, speed;
    int startOut, endOut;
    float valueOut;
};

TEST_F(Clumps, AnimateMorphTargetsWrapsTargets)
{
    const MorphCase cases[] = {
        {0, 1, 0.8f, 0.5f, 1.0f, 1, 0, 0.3f},
        {1, 0, 0.2f, 0.9f, -1.0f, 0, 1, 0.3f},
        {0, 1, 0.5f, 0.5f, 1.0f, 0, 1, 1.0f}, // exactly the scale stays
        {0, 1, 0.1f, 0.25f, 1.0f, 0, 1, 0.35f},
    };
    for (const MorphCase &c : cases) {
        RpClump *clump = MorphClump(1.0f, c.start, c.end, c.value);
        CClumps::AnimateMorphTargets(clump, c.time, c.speed);
        RpInterpolator *in = RpAtomicGetInterpolator(CClumps::GetFirstAtomic(clump));
        EXPECT_EQ(in->startMorphTarget, c.startOut);
        EXPECT_EQ(in->endMorphTarget, c.endOut);
        EXPECT_NEAR(in->position, c.valueOut, 1e-6f);
        RpClumpDestroy(clump);
    }
}

TEST_F(Clumps, SnapTexCoordsAndPrelight)
{
    Put("MODELS\\ball.DFF", ModelBytes());
    RpClump *ball = gc_Clumps.LoadDFF("ball.dff", true);
    ASSERT_NE(ball, nullptr);
    RpGeometry *g = RpAtomicGetGeometry(CClumps::GetFirstAtomic(ball));
    EXPECT_TRUE(CClumps::SnapClumpTexCoords(ball, 0.25f, 0.0f));
    RwTexCoords *uv = RpGeometryGetVertexTexCoords(g, 1);
    EXPECT_FLOAT_EQ(uv[0].u, 0.25f);
    EXPECT_FLOAT_EQ(uv[1].u, 0.5f);
    EXPECT_FLOAT_EQ(uv[0].v, 0.4f) << "dv 0 leaves v";
    CClumps::SetClumpPrelight(ball, 1, 2, 3);
    RwRGBA c = RpGeometryGetPreLightColors(g)[0];
    EXPECT_EQ(c.red, 1);
    EXPECT_EQ(c.green, 2);
    EXPECT_EQ(c.blue, 3);
    EXPECT_EQ(c.alpha, 10);
    CClumps::SetClumpLit(ball, true);
    EXPECT_NE(RpGeometryGetFlags(g) & rpGEOMETRYLIGHT, 0u);
    EXPECT_EQ(CClumps::CountAtomics(ball), 1);
    EXPECT_FLOAT_EQ(CClumps::GetClumpWidth(ball), 1.0f);
    gc_Clumps.UnloadClump(ball);
}

} // namespace
