// Cameras in worlds: the sector list built at synchronisation (empty until
// then, in either render order, the eye on a plane, a corner exactly on a
// frustum plane, growth in steps that never shrink, a tree deeper than the
// stack), the device hint, render frame numbers, the current world and when
// it is cleared, clumps in view, clones and destruction in a world.
#include <gtest/gtest.h>

#include <cmath>

#include "test_memory.h"
#include "world_objects_fixture.h"

using namespace ostelin::test;

namespace
{

using WorldCameraListTest = WorldCameraTest;

// The hint values the sync gave to standard slot 22, in order.
std::vector<RwInt32> Hints()
{
    std::vector<RwInt32> values;
    for (const StandardCall &call : FakeDevice::Get().standardCalls)
        if (call.slot == rwSTANDARDHINTRENDERF2B)
            values.push_back(call.value);
    return values;
}

TEST_P(WorldCameraListTest, TheListIsBuiltAtTheNextUpdateInRenderOrder)
{
    // Eleven sectors along z, each 1 deep and 1 wide; the eye at z = -1 looking along +z with
    // its far plane at z = 9.5 sees 0-9.
    RpWorld *world = ReadWorld(RowWorld(11, 8, 0.5f));
    ASSERT_NE(world, nullptr);
    const std::vector<RpWorldSector *> leaves = LeavesOf(world);
    RwCamera *camera = PlacedCamera({0.0f, 0.0f, -1.0f}, 10.5f);
    RwCamera *frameless = RwCameraCreate();
    RwCameraSetRaster(frameless, raster);

    ASSERT_EQ(RpWorldAddCamera(world, camera), world);
    ASSERT_EQ(RpWorldAddCamera(world, frameless), world);
    EXPECT_EQ(RwCameraGetWorld(camera), world);
    EXPECT_TRUE(SectorsInView(camera).empty()) << "no list before an update";

    RpWorldSetRenderOrder(world, 1);
    FakeDevice::Get().standardCalls.clear();
    ASSERT_TRUE(Update(camera));
    const std::vector<RpWorldSector *> frontToBack(leaves.begin(), leaves.begin() + 10);
    EXPECT_EQ(SectorsInView(camera), frontToBack);
    EXPECT_EQ(Hints(), std::vector<RwInt32>{TRUE});

    // The list follows a change at the next update only.
    RpWorldSetRenderOrder(world, 2);
    EXPECT_EQ(SectorsInView(camera), frontToBack);
    RwFrameUpdateObjects(RwCameraGetFrame(camera));
    FakeDevice::Get().standardCalls.clear();
    ASSERT_TRUE(Update(camera));
    EXPECT_EQ(SectorsInView(camera), std::vector<RpWorldSector *>(frontToBack.rbegin(), frontToBack.rend()));
    EXPECT_EQ(Hints(), std::vector<RwInt32>{FALSE});

    // Any other order draws like front to back; a walk stops at a null result.
    RpWorldSetRenderOrder(world, 7);
    RwFrameUpdateObjects(RwCameraGetFrame(camera));
    ASSERT_TRUE(Update(camera));
    EXPECT_EQ(SectorsInView(camera), frontToBack);
    int calls = 0;
    RwCameraForAllSectorsInFrustum(
        camera, [](RpWorldSector *, void *d) -> RpWorldSector * { ++*static_cast<int *>(d); return nullptr; },
        &calls);
    EXPECT_EQ(calls, 1);

    // A sector whose nearest corner lies exactly on the far plane stays; a hair beyond, it goes.
    leaves[9]->boundingBox.inf.z = 9.5f;
    RwFrameUpdateObjects(RwCameraGetFrame(camera));
    ASSERT_TRUE(Update(camera));
    EXPECT_EQ(SectorsInView(camera).size(), 10u);
    leaves[9]->boundingBox.inf.z = std::nextafter(9.5f, 10.0f);
    RwFrameUpdateObjects(RwCameraGetFrame(camera));
    ASSERT_TRUE(Update(camera));
    EXPECT_EQ(SectorsInView(camera).size(), 9u);

    // A camera without a frame is refused its update and never gets a list.
    EXPECT_FALSE(Update(frameless));
    EXPECT_TRUE(SectorsInView(frameless).empty());
    EXPECT_EQ(RWSRCGLOBAL(curWorld), nullptr);

    RpWorldRemoveCamera(world, frameless);
    RwCameraDestroy(frameless);
    RpWorldRemoveCamera(world, camera);
    DestroyPlaced(camera);
    RpWorldDestroy(world);
}

TEST_P(WorldCameraListTest, WithTheEyeOnASplittingPlaneTheLeftSideIsNear)
{
    // Ten sectors along z split at 5 at the root; the camera looks along x from z = eye.
    RpWorld *world = ReadWorld(RowWorld(10, 8, 20.0f));
    ASSERT_NE(world, nullptr);
    const std::vector<RpWorldSector *> leaves = LeavesOf(world);
    RpWorldSetRenderOrder(world, 1);
    for (RwReal eyeZ : {5.0f, 5.001f})
    {
        RwCamera *camera = PlacedCamera({-10.0f, 0.0f, eyeZ}, 40.0f, 90.0f);
        ASSERT_GT(RwFrameGetLTM(RwCameraGetFrame(camera))->at.x, 0.99f);
        RpWorldAddCamera(world, camera);
        ASSERT_TRUE(Update(camera));
        const std::vector<RpWorldSector *> list = SectorsInView(camera);
        ASSERT_EQ(list.size(), 10u) << eyeZ;
        EXPECT_EQ(list[0], eyeZ == 5.0f ? leaves[4] : leaves[5]) << eyeZ;
        RpWorldRemoveCamera(world, camera);
        DestroyPlaced(camera);
    }
    RpWorldDestroy(world);
}

TEST_P(WorldCameraListTest, TheListGrowsInStepsOfFiftyAndNeverShrinks)
{
    RpWorld *world = ReadWorld(RowWorld(120, 8, 0.5f));
    ASSERT_NE(world, nullptr);
    RwCamera *camera = PlacedCamera({0.0f, 0.0f, -1.0f}, 30.5f);
    RpWorldAddCamera(world, camera);
    const WorldCameraExt *ext = WORLDCAMERAEXT(camera);
    EXPECT_EQ(ext->frustumSectorSpace, 0);
    struct Step
    {
        RwReal far;
        RwInt32 inView;
        RwInt32 space;
    };
    for (const Step &step : {Step{30.5f, 30, 50}, Step{70.5f, 70, 100}, Step{10.5f, 10, 100}})
    {
        RwCameraSetFarClipPlane(camera, step.far);
        ASSERT_TRUE(Update(camera));
        EXPECT_EQ(ext->numFrustumSectors, step.inView) << step.far;
        EXPECT_EQ(ext->frustumSectorSpace, step.space) << step.far;
    }
    RpWorldRemoveCamera(world, camera);
    EXPECT_EQ(ext->frustumSectors, nullptr);
    EXPECT_EQ(ext->frustumSectorSpace, 0);
    EXPECT_EQ(RpWorldRemoveCamera(world, camera), nullptr) << "in no world";

    // Growth that fails keeps what was found and the update goes on.
    if (GetParam() == kPlainMode)
    {
        RpWorldAddCamera(world, camera);
        RwCameraSetFarClipPlane(camera, 70.5f);
        ASSERT_TRUE(Update(camera));
        RwCameraSetFarClipPlane(camera, 110.5f);
        TakeError();
        TestMemory::Get().FailAllocation(1);
        EXPECT_TRUE(Update(camera));
        TestMemory::Get().FailAllocation(0);
        EXPECT_EQ(TakeError().errorCode, static_cast<RwInt32>(E_RW_NOMEM));
        EXPECT_EQ(ext->numFrustumSectors, 100);
        EXPECT_EQ(ext->frustumSectorSpace, 100);
        RpWorldRemoveCamera(world, camera);
    }
    DestroyPlaced(camera);
    RpWorldDestroy(world);
}

TEST_P(WorldCameraListTest, ATreeDeeperThanTheStackStopsTheBuild)
{
    RpWorld *world = ReadWorld(RowWorld(1, 8, 0.5f));
    ASSERT_NE(world, nullptr);
    std::vector<RpPlaneSector> planes(64);
    RpSector *leaf = world->rootSector;
    for (size_t i = 0; i < planes.size(); i++)
        planes[i] = {8, 0.5f, i + 1 < planes.size() ? reinterpret_cast<RpSector *>(&planes[i + 1]) : leaf, leaf,
                     0.75f, 0.25f};
    world->rootSector = reinterpret_cast<RpSector *>(&planes[0]);
    RpWorldSetRenderOrder(world, 1);   // the far sides wait on the stack
    RwCamera *camera = PlacedCamera({0.0f, 0.0f, -1.0f});
    RpWorldAddCamera(world, camera);
    DebugRecorder::Get().Clear();
    EXPECT_TRUE(Update(camera));
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGMESSAGE, "The world's sector tree is deeper than 63 planes: the walk stops"));
    world->rootSector = leaf;
    RpWorldRemoveCamera(world, camera);
    DestroyPlaced(camera);
    RpWorldDestroy(world);
}

TEST_P(WorldCameraListTest, UpdatesSetTheCurrentWorldAndAdvanceTheRenderFrame)
{
    RpWorld *world = ReadWorld(RowWorld(4, 8, 0.5f));
    ASSERT_NE(world, nullptr);
    RwCamera *camera = PlacedCamera({0.0f, 0.0f, -1.0f});
    RwCamera *outside = PlacedCamera({0.0f, 0.0f, -1.0f});
    RpWorldAddCamera(world, camera);

    // Every update advances the frame number, in a world or not.
    const RwUInt16 start = RWSRCGLOBAL(renderFrame);
    ASSERT_EQ(RwCameraBeginUpdate(camera), camera);
    EXPECT_EQ(RWSRCGLOBAL(curWorld), world);
    RwCameraEndUpdate(camera);
    EXPECT_EQ(RWSRCGLOBAL(curWorld), nullptr);
    ASSERT_EQ(RwCameraBeginUpdate(outside), outside);
    EXPECT_EQ(RWSRCGLOBAL(curWorld), nullptr);
    RwCameraEndUpdate(outside);
    EXPECT_EQ(RWSRCGLOBAL(renderFrame), static_cast<RwUInt16>(start + 2));

    // A refused begin update leaves no current world.
    RwCameraSetRaster(camera, nullptr);
    EXPECT_EQ(RwCameraBeginUpdate(camera), nullptr);
    EXPECT_EQ(RWSRCGLOBAL(curWorld), nullptr);
    RwCameraSetRaster(camera, raster);

    // Neither does a world destroyed during an update.
    ASSERT_EQ(RwCameraBeginUpdate(camera), camera);
    RpWorldRemoveCamera(world, camera);
    RpWorldDestroy(world);
    EXPECT_EQ(RWSRCGLOBAL(curWorld), nullptr);
    RwCameraEndUpdate(camera);

    // Nor a current camera destroyed in its update, in a world (which it leaves, reported).
    world = ReadWorld(RowWorld(4, 8, 0.5f));
    RpWorldAddCamera(world, camera);
    ASSERT_EQ(RwCameraBeginUpdate(camera), camera);
    DebugRecorder::Get().Clear();
    DestroyPlaced(camera);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGMESSAGE, "Camera destroyed whilst still in a world"));
    EXPECT_EQ(RWSRCGLOBAL(curWorld), nullptr);
    EXPECT_EQ(RWSRCGLOBAL(curCamera), nullptr);

    DestroyPlaced(outside);
    RpWorldDestroy(world);
}

TEST_P(WorldCameraListTest, ClonesJoinTheWorldWithAListOfTheirOwn)
{
    RpWorld *world = ReadWorld(RowWorld(4, 8, 0.5f));
    ASSERT_NE(world, nullptr);
    RwCamera *camera = PlacedCamera({0.0f, 0.0f, -1.0f});
    RpWorldAddCamera(world, camera);
    ASSERT_TRUE(Update(camera));
    RwCamera *clone = RwCameraClone(camera);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(RwCameraGetWorld(clone), world);
    EXPECT_EQ(WORLDCAMERAEXT(clone)->frustumSectors, nullptr);
    ASSERT_TRUE(Update(clone));
    EXPECT_EQ(SectorsInView(clone), SectorsInView(camera));
    RpWorldRemoveCamera(world, clone);
    RwCameraDestroy(clone);
    RpWorldRemoveCamera(world, camera);
    DestroyPlaced(camera);
    RpWorldDestroy(world);
}

TEST_P(WorldCameraListTest, ClumpsInViewAreReportedOncePerWalk)
{
    RpWorld *world = ReadWorld(RowWorld(4, 8, 0.5f));
    ASSERT_NE(world, nullptr);
    RwCamera *camera = PlacedCamera({0.0f, 0.0f, -1.0f});
    RpWorldAddCamera(world, camera);

    // Two clumps in view, each with two atomics in two sectors; one out of view; a lone atomic.
    std::vector<RpClump *> clumps;
    for (RwReal x : {0.0f, 0.1f, 50.0f})
    {
        RpClump *clump = RpClumpCreate();
        RpClumpSetFrame(clump, RwFrameCreate());
        for (RwReal z : {0.5f, 2.5f})
        {
            RpAtomic *atomic = RpAtomicCreate();
            atomic->boundingSphere = {{x, 0.0f, z}, 0.75f};
            RpAtomicSetFrame(atomic, RpClumpGetFrame(clump));
            RpClumpAddAtomic(clump, atomic);
        }
        RpClumpSetCallBack(clump, [](RpClump *c, void *d) {
            static_cast<std::vector<RpClump *> *>(d)->push_back(c);
            return c;
        });
        RpWorldAddClump(world, clump);
        clumps.push_back(clump);
    }
    RpAtomic *lone = PlacedAtomic({0.0f, 0.0f, 1.5f}, 0.5f);
    RpWorldAddAtomic(world, lone);
    ASSERT_TRUE(Update(camera));

    for (int walk = 0; walk < 2; walk++)
    {
        std::vector<RpClump *> reported;
        EXPECT_EQ(RwCameraForAllClumpsInFrustum(camera, &reported), camera);
        EXPECT_EQ(reported.size(), 2u) << walk;
        EXPECT_TRUE(Contains(reported, clumps[0]) && Contains(reported, clumps[1])) << walk;
    }
    std::vector<RpClump *> reported;
    RpClumpSetCallBack(clumps[0], [](RpClump *c, void *d) -> RpClump * {
        static_cast<std::vector<RpClump *> *>(d)->push_back(c);
        return nullptr;
    });
    RpClumpSetCallBack(clumps[1], RpClumpGetCallBack(clumps[0]));
    RwCameraForAllClumpsInFrustum(camera, &reported);
    EXPECT_EQ(reported.size(), 1u) << "a null result ends the walk";

    for (RpClump *clump : clumps)
    {
        RpWorldRemoveClump(world, clump);
        RpClumpDestroy(clump);
    }
    RpWorldRemoveAtomic(world, lone);
    DestroyPlaced(lone);
    RpWorldRemoveCamera(world, camera);
    DestroyPlaced(camera);
    RpWorldDestroy(world);
}

TEST_P(WorldCameraListTest, ObjectsLeftInADestroyedWorldForgetIt)
{
    // The world cannot take out a camera or an untied atomic of its own; a tied atomic leaves
    // with its ties. Destroying them afterwards reads nothing of the world.
    RpWorld *world = ReadWorld(RowWorld(4, 8, 0.5f));
    ASSERT_NE(world, nullptr);
    RwCamera *camera = PlacedCamera({0.0f, 0.0f, -1.0f});
    RpAtomic *tied = PlacedAtomic({0.0f, 0.0f, 1.5f}, 0.5f);
    RpAtomic *untied = PlacedAtomic({0.0f, 0.0f, 1.5f}, 0.5f);
    RpWorldAddCamera(world, camera);
    RpWorldAddAtomic(world, tied);
    ASSERT_TRUE(Update(camera));
    RpWorldAddAtomic(world, untied);
    RpWorldDestroy(world);
    EXPECT_EQ(RpAtomicGetWorld(tied), nullptr);
    EXPECT_TRUE(SectorsOf(tied).empty());
    DebugRecorder::Get().Clear();
    DestroyPlaced(untied);
    DestroyPlaced(tied);
    DestroyPlaced(camera);
    EXPECT_TRUE(DebugRecorder::Get().Texts(rwDEBUGMESSAGE).empty());
    EXPECT_TRUE(DebugRecorder::Get().Texts(rwDEBUGASSERT).empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, WorldCameraListTest, OSTELIN_ENGINE_MODES, EngineModeName);

} // namespace
