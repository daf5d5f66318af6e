// Rendering worlds with recording pipelines: atomics drawn once per camera
// update however many visible sectors they touch, the render flag and the
// frustum test, the sector pipeline's fallbacks and a failing one, sectors
// without polygons, the render callback slot, renders refused outside a
// camera update of the world, and instancing.
#include <gtest/gtest.h>

#include <utility>

#include "world_objects_fixture.h"

using namespace ostelin::test;

namespace
{

// What the recording pipelines were executed on: (the pipeline's node, the data).
std::vector<std::pair<const RxPipelineNode *, void *>> s_Executions;
// Null makes RecordingBody succeed for each pipeline; a test names one node here to make that
// pipeline's execution fail.
const RxPipelineNode *s_FailingNode = nullptr;

// The entry is added before the result is chosen, so an execution that fails is still recorded.
RwBool RecordingBody(RxPipelineNode *self, const RxPipelineNodeParam *params)
{
    s_Executions.emplace_back(self, params->data);
    return self != s_FailingNode;
}

RxNodeDefinition MakeRecorderDef()
{
    RxNodeDefinition def = {};
    def.name = "WorldRenderRecorder.csl";
    def.bodyFn = RecordingBody;
    return def;
}
RxNodeDefinition s_RecorderDef = MakeRecorderDef();

// Builds a pipeline of one recorder node. Fragments can be added only between lock and unlock, and
// the last null ends the argument list of node definitions.
RxPipeline *RecordingPipeline()
{
    RxPipeline *pipeline = RxPipelineCreate();
    RxLockedPipe *locked = RxPipelineLock(pipeline);
    RxLockedPipeAddFragment(locked, nullptr, &s_RecorderDef, nullptr);
    return RxLockedPipeUnlock(locked);
}

// The recorders share one definition, so the address of a pipeline's first node is what tells them
// apart.
const RxPipelineNode *NodeOf(const RxPipeline *pipeline) { return &pipeline->nodes[0]; }

// What the pipeline was executed on, in order.
std::vector<void *> ExecutedBy(const RxPipeline *pipeline)
{
    std::vector<void *> data;
    for (const auto &e : s_Executions)
        if (e.first == NodeOf(pipeline))
            data.push_back(e.second);
    return data;
}

// Three sectors along z (each 1 deep, x and y -0.5..0.5); the first and last hold a triangle.
WorldDesc ThreeSectors()
{
    WorldDesc w = RowWorld(3, 8, 0.5f);
    w.materials = {MaterialDesc{}};
    int leaf = 0;
    for (SectorNodeDesc &node : w.nodes)
    {
        if (node.plane)
            continue;
        // The middle of the sector's depth: leaf 2 covers z 2 to 3, so its triangle lies at 2.5.
        const RwReal z = static_cast<RwReal>(leaf) + 0.5f;
        if (leaf != 1)
        {
            node.vertices = {{0.0f, 0.0f, z}, {0.1f, 0.0f, z}, {0.0f, 0.1f, z}};
            node.polygons = {{0, 0, 1, 2}};
        }
        leaf++;
    }
    return w;
}

class WorldRenderTest : public WorldCameraTest
{
  protected:
    // Four separate recorders let a test see whether the atomic, sector, world or default pipeline
    // was used. The default slot is filled here and AddAtomic uses the atomic one; a test sets the
    // other two itself.
    void SetUp() override
    {
        WorldCameraTest::SetUp();
        s_Executions.clear();
        s_FailingNode = nullptr;
        world = ReadWorld(ThreeSectors());
        ASSERT_NE(world, nullptr);
        leaves = LeavesOf(world);
        ASSERT_EQ(leaves.size(), 3u);
        camera = PlacedCamera({0.0f, 0.0f, -1.0f});
        RpWorldAddCamera(world, camera);
        atomicPipe = RecordingPipeline();
        sectorPipe = RecordingPipeline();
        worldPipe = RecordingPipeline();
        defaultPipe = RecordingPipeline();
        RpWorldSetDefaultSectorPipeline(defaultPipe);
    }
    void TearDown() override
    {
        for (RpAtomic *atomic : atomics)
            DestroyPlaced(atomic);
        RpWorldRemoveCamera(world, camera);
        DestroyPlaced(camera);
        RpWorldDestroy(world);
        // The default slot is global and would outlast the fixture, so it is reset before the
        // recorder it points to is destroyed.
        RpWorldSetDefaultSectorPipeline(nullptr);
        for (RxPipeline *p : {atomicPipe, sectorPipe, worldPipe, defaultPipe})
            RxPipelineDestroy(p);
        WorldCameraTest::TearDown();
    }
    RpAtomic *AddAtomic(RwV3d at, RwReal radius, RwUInt32 flags = rpATOMICRENDER)
    {
        RpAtomic *atomic = PlacedAtomic(at, radius, flags);
        RpAtomicSetPipeline(atomic, atomicPipe);
        RpWorldAddAtomic(world, atomic);
        atomics.push_back(atomic);
        return atomic;
    }
    // RpWorldRender returns the world even when it refuses to draw, so a test has to judge the
    // result by the recorded executions or callbacks.
    void RenderOnce()
    {
        ASSERT_EQ(RwCameraBeginUpdate(camera), camera);
        EXPECT_EQ(RpWorldRender(world), world);
        RwCameraEndUpdate(camera);
    }
    RpWorld *world = nullptr;
    std::vector<RpWorldSector *> leaves;
    RwCamera *camera = nullptr;
    std::vector<RpAtomic *> atomics;
    RxPipeline *atomicPipe = nullptr;
    RxPipeline *sectorPipe = nullptr;
    RxPipeline *worldPipe = nullptr;
    RxPipeline *defaultPipe = nullptr;
};

TEST_P(WorldRenderTest, AtomicsAreDrawnOncePerCameraUpdate)
{
    // The sphere spans z 1.5 to 2.5 and crosses the boundary at 2, so two sectors are touched
    // while one execution is expected.
    RpAtomic *straddling = AddAtomic({0.0f, 0.0f, 2.0f}, 0.5f);   // sectors 1 and 2
    RpAtomic *hidden = AddAtomic({0.0f, 0.0f, 1.5f}, 0.2f, 0);    // not flagged for rendering
    RpAtomic *outside = AddAtomic({30.0f, 0.0f, 1.5f}, 0.2f);     // tied, but out of the frustum
    // An atomic without the render flag must be passed over before it is stamped, so its old stamp
    // is kept for comparison.
    const RwUInt16 hiddenStamp = hidden->renderFrame;

    RenderOnce();
    EXPECT_EQ(ExecutedBy(atomicPipe), std::vector<void *>{straddling});
    EXPECT_EQ(straddling->renderFrame, RWSRCGLOBAL(renderFrame));
    EXPECT_EQ(outside->renderFrame, RWSRCGLOBAL(renderFrame)) << "tested once, not drawn";
    EXPECT_EQ(hidden->renderFrame, hiddenStamp);

    // The next update must make the old stamps stale; otherwise the straddling atomic would be
    // passed over as already drawn.
    s_Executions.clear();
    RenderOnce();
    EXPECT_EQ(ExecutedBy(atomicPipe), std::vector<void *>{straddling}) << "again in the next update";
    EXPECT_EQ(hidden->renderFrame, hiddenStamp);
}

TEST_P(WorldRenderTest, SectorsUseTheirPipelineThenTheWorldsThenTheDefault)
{
    RpAtomic *inEmpty = AddAtomic({0.0f, 0.0f, 1.5f}, 0.2f);   // sector 1 has no polygons
    RpAtomic *inFirst = AddAtomic({0.0f, 0.0f, 0.5f}, 0.2f);
    // Sector 0 has its own pipeline and sector 2 falls back to the world's. Sector 1 has no
    // polygons, so no sector pipeline is executed for it, yet its atomic is still drawn.
    RpWorldSectorSetPipeline(leaves[0], sectorPipe);
    RpWorldSetSectorPipeline(world, worldPipe);
    // inEmpty is added first but expected second: with this order the sector around z 0.5 comes
    // before the one around 1.5.
    RpWorldSetRenderOrder(world, 1);

    RenderOnce();
    EXPECT_EQ(ExecutedBy(sectorPipe), std::vector<void *>{leaves[0]});
    EXPECT_EQ(ExecutedBy(worldPipe), std::vector<void *>{leaves[2]});
    EXPECT_TRUE(ExecutedBy(defaultPipe).empty());
    EXPECT_EQ(ExecutedBy(atomicPipe), (std::vector<void *>{inFirst, inEmpty})) << "in the list's order";

    // Without the world's pipeline, the default; a failing sector pipeline skips its atomics.
    RpWorldSetSectorPipeline(world, nullptr);
    // Sector 0 still has sectorPipe, so only its atomic inFirst is lost; the failure does not stop
    // the sectors after it.
    s_FailingNode = NodeOf(sectorPipe);
    s_Executions.clear();
    RenderOnce();
    EXPECT_EQ(ExecutedBy(defaultPipe), std::vector<void *>{leaves[2]});
    EXPECT_EQ(ExecutedBy(atomicPipe), std::vector<void *>{inEmpty});
    RpWorldSectorSetPipeline(leaves[0], nullptr);
}

TEST_P(WorldRenderTest, TheRenderCallbackSlotAndRefusedRenders)
{
    static std::vector<RpWorldSector *> s_Drawn;
    s_Drawn.clear();
    RpWorldSetSectorRenderCallBack(world, [](RpWorldSector *sector) {
        s_Drawn.push_back(sector);
        return sector;
    });
    RenderOnce();
    // The callback gets the sector without polygons too, and it takes the place of the default
    // one, so no sector pipeline is executed.
    EXPECT_EQ(s_Drawn.size(), 3u);
    EXPECT_TRUE(s_Executions.empty());
    RpWorldSetSectorRenderCallBack(world, nullptr);
    EXPECT_EQ(RpWorldGetSectorRenderCallBack(world), _rpSectorDefaultRenderCallBack);

    // Outside an update, in the update of another world's camera, or with another current world:
    // reported, nothing drawn.
    RwBBox box = {{1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};
    RpWorld *other = RpWorldCreate(&box);
    RwCamera *otherCamera = PlacedCamera({0.0f, 0.0f, -1.0f});
    RpWorldAddCamera(other, otherCamera);
    DebugRecorder::Get().Clear();
    EXPECT_EQ(RpWorldRender(world), world);
    ASSERT_EQ(RwCameraBeginUpdate(otherCamera), otherCamera);
    EXPECT_EQ(RpWorldRender(world), world);
    RwCameraEndUpdate(otherCamera);
    ASSERT_EQ(RwCameraBeginUpdate(camera), camera);
    // The world's own camera is in its update here, so the first two checks pass and only the
    // changed current world stops the render.
    RWSRCGLOBAL(curWorld) = other;
    EXPECT_EQ(RpWorldRender(world), world);
    RwCameraEndUpdate(camera);
    EXPECT_TRUE(s_Executions.empty());
    // One text per attempt, in the order of the attempts: each render stops at its first failed
    // check.
    EXPECT_EQ(DebugRecorder::Get().Texts(rwDEBUGASSERT),
              (std::vector<std::string>{"camera", "cameraExt->world == world", "RWSRCGLOBAL(curWorld) == world"}));

    // A sector render without a current world.
    DebugRecorder::Get().Clear();
    EXPECT_EQ(RpWorldSectorRender(leaves[0]), nullptr);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "RWSRCGLOBAL(curWorld)"));

    RpWorldRemoveCamera(other, otherCamera);
    DestroyPlaced(otherCamera);
    RpWorldDestroy(other);
}

TEST_P(WorldRenderTest, InstancingRunsTheSectorRenderOnceWithTheWorldCurrent)
{
    // Flags and current world are taken inside the callback because both have changed again by the
    // time RpWorldInstance returns.
    struct Seen
    {
        RpWorldSector *sector;
        RwUInt32 flags;
        void *current;
    };
    static std::vector<Seen> s_Seen;
    s_Seen.clear();
    RpWorldSetSectorRenderCallBack(world, [](RpWorldSector *sector) {
        s_Seen.push_back({sector, RpWorldGetFlags(RpWorldSectorGetWorld(sector)), RWSRCGLOBAL(curWorld)});
        return sector;
    });
    // Gives the sector an old resource entry, which instancing must free; the owner's address is
    // passed so that freeing can null repEntry.
    RwResourcesAllocateResEntry(leaves[0], &leaves[0]->repEntry, 16, nullptr);
    ASSERT_NE(leaves[0]->repEntry, nullptr);

    int previous = 0;
    // Only an address to recognise: instancing has to restore whatever was current before, not
    // just write null.
    RWSRCGLOBAL(curWorld) = &previous;
    EXPECT_TRUE(RpWorldInstance(world));
    EXPECT_EQ(RWSRCGLOBAL(curWorld), &previous);
    // Cleared before the next ASSERT, which could leave the test with the global pointing at a
    // dead local.
    RWSRCGLOBAL(curWorld) = nullptr;
    ASSERT_EQ(s_Seen.size(), 3u);
    for (const Seen &seen : s_Seen)
    {
        EXPECT_TRUE(seen.flags & rpWORLDINSTANCING);
        EXPECT_EQ(seen.current, world);
    }
    EXPECT_EQ(leaves[0]->repEntry, nullptr);
    EXPECT_EQ(RpWorldGetFlags(world) & (rpWORLDNATIVE | rpWORLDINSTANCING), static_cast<RwUInt32>(rpWORLDNATIVE));

    // A native world is left alone.
    s_Seen.clear();
    const RwUInt32 flags = RpWorldGetFlags(world);
    EXPECT_TRUE(RpWorldInstance(world));
    EXPECT_TRUE(s_Seen.empty());
    EXPECT_EQ(RpWorldGetFlags(world), flags);
    RpWorldSetFlags(world, flags & ~static_cast<RwUInt32>(rpWORLDNATIVE));
}

INSTANTIATE_TEST_SUITE_P(Modes, WorldRenderTest, OSTELIN_ENGINE_MODES, EngineModeName);

} // namespace
