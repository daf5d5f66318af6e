// The model cache: paths, slots, clones and unloading, a full cache, drawing
// without a slot, and the toolbox's morph, texture-coordinate and pre-light edits.
#include "CharFixture.h"
#include "fake_device.h"
#include "fake_rasters.h"

using namespace chartest;

namespace {

// Exercises the global model cache gc_Clumps from load to unload. The fixture points it at MODELS,
// so a test puts model bytes under that directory, asks LoadDFF for a clump by its bare file name
// and then looks at slots, names, clones or drawing. The cache outlives a single test, so a test
// that loads models unloads them again before it ends. The static CClumps edits work on the clump
// itself and also accept one built in the engine without a slot.
class Clumps : public CharFixture {
protected:
    void SetUp() override
    {
        CharFixture::SetUp();
        // Set again before every test, because the path test leaves the directory empty.
        gc_Clumps.SetDirectory("MODELS");
    }
};

TEST_F(Clumps, PathTakesTheDirectoryAndAnUpperCaseEnding)
{
    // The stored path has the directory and an upper-case ending; the name asked for has neither.
    Put("MODELS\\ball.DFF", ModelBytes());
    RpClump *ball = gc_Clumps.LoadDFF("ball.dff", true);
    ASSERT_NE(ball, nullptr);
    EXPECT_FALSE(gc_Clumps.IsClone(ball));
    // With true, a second load of a cached name gives a new clump marked as a clone, while the
    // name keeps leading to the first one.
    RpClump *again = gc_Clumps.LoadDFF("ball.dff", true);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, ball);
    EXPECT_TRUE(gc_Clumps.IsClone(again));
    EXPECT_EQ(gc_Clumps.Find("ball.dff"), ball);
    EXPECT_EQ(gc_Clumps.Find("BALL.dff"), nullptr) << "names are compared exactly";
    // With false, the caller gets the cached original itself and no clone is made.
    EXPECT_EQ(gc_Clumps.LoadDFF("ball.dff", false), ball);
    gc_Clumps.UnloadClump(again);
    EXPECT_EQ(gc_Clumps.Find("ball.dff"), ball);
    // The clump is already unloaded here, so its pointer serves as a search key and must not be
    // dereferenced.
    EXPECT_EQ(gc_Clumps.FindSlot(again), -1);
    gc_Clumps.UnloadClump(ball);
    EXPECT_EQ(gc_Clumps.Find("ball.dff"), nullptr);

    // With an empty directory the name is looked up on its own, with no separator put in front.
    gc_Clumps.SetDirectory("");
    Put("net.DFF", ModelBytes());
    RpClump *net = gc_Clumps.LoadDFF("net.dff", true);
    EXPECT_NE(net, nullptr);
    gc_Clumps.UnloadClump(net);
}

TEST_F(Clumps, UnreadableOrUnnameableModelsGiveNull)
{
    // A missing file, and names too short to hold a dot and a three-letter ending.
    const char *names[] = {"missing.dff", "ab", ""};
    for (const char *name : names) {
        // Cleared for each name, so the count of 1 below means one trace line per failed load.
        Lines().clear();
        EXPECT_EQ(gc_Clumps.LoadDFF(name, true), nullptr) << name;
        EXPECT_EQ(Count("Failed to load DFF file"), 1) << name;
        EXPECT_EQ(gc_Clumps.FindSlotByName(name), -1);
    }
    // For the 300-character name just the null result is required, not the trace line.
    std::string tooLong(300, 'a');
    EXPECT_EQ(gc_Clumps.LoadDFF(tooLong.c_str(), true), nullptr);
}

TEST_F(Clumps, FullCacheStillHandsOutAClumpWithoutASlot)
{
    Put("MODELS\\ball.DFF", ModelBytes());
    std::vector<RpClump *> clumps;
    // The first load makes the original and the later ones clones. Each takes a slot, so
    // CLUMPS_SLOTS loads fill the cache, provided it was empty at the start.
    for (int i = 0; i < CLUMPS_SLOTS; i++)
        clumps.push_back(gc_Clumps.LoadDFF("ball.dff", true));
    RpClump *extra = gc_Clumps.LoadDFF("ball.dff", true);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(gc_Clumps.FindSlot(extra), -1);
    Lines().clear();
    // Drawing looks the clump up by slot; without one it traces the assertion and returns 0.
    EXPECT_EQ(gc_Clumps.RenderClump(extra), 0);
    EXPECT_TRUE(Contains("ASSERT: i>=0"));
    gc_Clumps.UnloadClump(extra); // no slot: not destroyed
    // A clump without a slot belongs to the caller, who must destroy it through the engine or it
    // leaks.
    RpClumpDestroy(extra);
    // The original is at index 0, so it is unloaded before its clones.
    for (RpClump *clump : clumps)
        gc_Clumps.UnloadClump(clump);
}

// Drawing is decided by the clump's first atomic alone: wholly outside the view nothing is drawn
// (not even the atomics that are in view), partly inside or in view the whole clump is drawn with
// culling off. The camera at the origin looks along +z.
TEST_F(Clumps, RenderClumpFollowsTheFirstAtomicsVisibility)
{
    ostelin::test::FakeRasters::Get().Install();
    RwFrame *eye = RwFrameCreate();
    RwCamera *camera = RwCameraCreate();
    RwRaster *raster = RwRasterCreate(64, 64, 0, rwRASTERTYPECAMERA);
    ASSERT_TRUE(eye && camera && raster);
    RwCameraSetFrame(camera, eye);
    RwCameraSetRaster(camera, raster);
    RwCameraSetFarClipPlane(camera, 100.0f);
    // The last argument asks for two atomics, which is why a drawn clump counts 2 below.
    Put("MODELS\\pair.DFF", ModelBytes(0, nullptr, 2));
    RpClump *pair = gc_Clumps.LoadDFF("pair.dff", true);
    ASSERT_NE(pair, nullptr);
    RpAtomic *first = gc_Clumps.GetClumpAtomic(pair);
    ASSERT_NE(first, nullptr);
    // Static, because a lambda used as an engine callback cannot capture a local variable.
    static int s_Drawn;
    RpClumpForAllAtomics(
        pair,
        [](RpAtomic *atomic, void *) {
            // The callback counts in place of rendering, so s_Drawn is the number of atomics the
            // clump was asked to draw.
            RpAtomicSetRenderCallBack(atomic, [](RpAtomic *a) {
                s_Drawn++;
                return a;
            });
            return atomic;
        },
        nullptr);
    // Puts every atomic but the first at z = 5, in view. A count of 0 then shows that the first
    // atomic alone decided.
    RpClumpForAllAtomics(
        pair,
        [](RpAtomic *atomic, void *data) {
            if (atomic != data) {
                const RwV3d ahead = {0.0f, 0.0f, 5.0f};
                RwFrameTranslate(RpAtomicGetFrame(atomic), &ahead, rwCOMBINEREPLACE);
            }
            return atomic;
        },
        first);
    struct Case {
        const char *where;
        RwV3d at; // the first atomic's position
        int drawn;
    };
    // The far plane is at 100, so z = 150 lies beyond it. At x = 80 and depth 5 the atomic is far
    // outside the side planes, and at the origin its bounds straddle the near plane.
    const Case cases[] = {
        {"behind the camera", {0.0f, 0.0f, -10.0f}, 0},
        {"beyond the far plane", {0.0f, 0.0f, 150.0f}, 0},
        {"off to the side", {80.0f, 0.0f, 5.0f}, 0},
        {"across the near plane", {0.0f, 0.0f, 0.0f}, 2},
        {"in view", {0.0f, 0.0f, 5.0f}, 2},
    };
    // Visibility is tested against the current camera, so the drawing has to happen between begin
    // and end of the update.
    ASSERT_EQ(RwCameraBeginUpdate(camera), camera);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        // Replace sets the position outright; otherwise the cases would add up from row to row.
        RwFrameTranslate(RpAtomicGetFrame(first), &c.at, rwCOMBINEREPLACE);
        s_Drawn = 0;
        auto &device = ostelin::test::FakeDevice::Get();
        device.renderStateSets.clear();
        EXPECT_EQ(gc_Clumps.RenderClump(pair), c.drawn > 0 ? 1 : 0);
        EXPECT_EQ(s_Drawn, c.drawn);
        const bool cullingOff = std::any_of(device.renderStateSets.begin(), device.renderStateSets.end(), [](auto &set) {
            return set.first == rwRENDERSTATECULLMODE && set.second == (void *)(uintptr_t)rwCULLMODECULLNONE;
        });
        EXPECT_EQ(cullingOff, c.drawn > 0);
    }
    RwCameraEndUpdate(camera);
    gc_Clumps.UnloadClump(pair);
    // Raster and frame are detached first, since destroying a camera frees neither and they are
    // destroyed separately below.
    RwCameraSetRaster(camera, nullptr);
    RwCameraSetFrame(camera, nullptr);
    RwCameraDestroy(camera);
    RwRasterDestroy(raster);
    RwFrameDestroy(eye);
}

TEST_F(Clumps, RenameAndNamesOfSlots)
{
    Put("MODELS\\post.DFF", ModelBytes());
    RpClump *post = gc_Clumps.LoadDFF("post.dff", true);
    // The new name takes the place of the old one, while the slot is still reached through the
    // clump pointer.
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
    // A new geometry already has one morph target, so adding one gives targets 0 and 1.
    RpGeometryAddMorphTargets(g, 1);
    RpGeometryUnlock(g);
    RpAtomic *atomic = RpAtomicCreate();
    RpAtomicSetGeometry(atomic, g, 0);
    // The atomic holds its own reference, so this drops the local one and the geometry goes away
    // with the atomic.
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

// The Out fields are the state expected after one step of time * speed from the other fields.
struct MorphCase {
    int start, end;
    float value, time, speed;
    int startOut, endOut;
    float valueOut;
};

TEST_F(Clumps, AnimateMorphTargetsWrapsTargets)
{
    // With scale 1, 0.8 + 0.5 = 1.3 passes the end: 0.3 is left over and the targets go from 0, 1
    // to 1, 0. Backwards, 0.2 - 0.9 = -0.7 comes back as 0.3.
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
        // This clump was never in the cache, so it is destroyed directly.
        RpClumpDestroy(clump);
    }
}

TEST_F(Clumps, SnapTexCoordsAndPrelight)
{
    Put("MODELS\\ball.DFF", ModelBytes());
    RpClump *ball = gc_Clumps.LoadDFF("ball.dff", true);
    ASSERT_NE(ball, nullptr);
    // Fetched once and read after each edit, so the edits have to change this geometry in place.
    RpGeometry *g = RpAtomicGetGeometry(CClumps::GetFirstAtomic(ball));
    EXPECT_TRUE(CClumps::SnapClumpTexCoords(ball, 0.25f, 0.0f));
    // Texture-coordinate sets are numbered from 1, so this is the first set.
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
