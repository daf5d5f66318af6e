// Objects in worlds: ties made at synchronisation with strict plane extents,
// collision ties, walks whose callbacks remove what they are given, local
// and global lights, clump membership (cursor, members elsewhere, clones,
// destruction while in a world), misuse refused without corrupting lists,
// running out of ties, a tree deeper than the walks' stack, and random
// worlds checked against a sector-by-sector brute force.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>

#include "test_memory.h"
#include "world_objects_fixture.h"

using namespace ostelin::test;

namespace
{

// Checks that a world keeps atomics and lights tied to the sectors they touch, against a
// hand-built line of four sectors and, at the end, random trees. The usual path is to place an
// object on its own frame, add it to the world, call _rwFrameSyncDirty, and only then read the
// ties from both ends, object to sectors and sector to objects. Adding or moving alone ties
// nothing, so a test that leaves out the sync sees the old lists. The fixture owns the world, and
// tests put back or take out what they changed before TearDown destroys it.
class WorldTieTest : public WorldTest
{
  protected:
    // A fatal assertion here makes gtest skip the test body but still run TearDown.
    void SetUp() override
    {
        // The base goes up first because the world is read with what it sets up; TearDown runs the
        // other way round.
        WorldTest::SetUp();
        world = ReadWorld(LineWorld());
        ASSERT_NE(world, nullptr);
        leaves = LeavesOf(world);
        // The tests index leaves 0 to 3 directly, so a world of another shape must stop here.
        ASSERT_EQ(leaves.size(), 4u);
    }
    void TearDown() override
    {
        // Null when the world could not be read in SetUp.
        if (world)
            RpWorldDestroy(world);
        WorldTest::TearDown();
    }
    RpWorld *world = nullptr;
    // A lies left of x = -10 and B right of it, the root's overlap from -0.5 to 0.5 separates B
    // from C, and D is at the far right.
    std::vector<RpWorldSector *> leaves;   // A, B, C, D
};

// The sphere spans x -11 to -9 and so crosses the plane at -10 into A and B. The atomic without a
// frame joins the world too, but with no frame to synchronise it gets no ties.
TEST_P(WorldTieTest, AtomicsAreTiedAtSynchronisationOnly)
{
    RpAtomic *atomic = PlacedAtomic({-10.0f, 0.0f, 0.0f}, 1.0f);
    RpAtomic *frameless = RpAtomicCreate();
    ASSERT_EQ(RpWorldAddAtomic(world, atomic), world);
    ASSERT_EQ(RpWorldAddAtomic(world, frameless), world);
    EXPECT_EQ(RpAtomicGetWorld(atomic), world);
    for (RpWorldSector *s : leaves)
        EXPECT_TRUE(AtomicsIn(s).empty()) << "not tied before the sync";

    _rwFrameSyncDirty();
    // Visited A then B; the atomic's list runs from the last tied.
    EXPECT_EQ(SectorsOf(atomic), (std::vector<RpWorldSector *>{leaves[1], leaves[0]}));
    EXPECT_EQ(AtomicsIn(leaves[0]), std::vector<RpAtomic *>{atomic});
    EXPECT_TRUE(AtomicsIn(leaves[2]).empty());
    EXPECT_TRUE(SectorsOf(frameless).empty());

    // Moving re-ties at the next sync only.
    MoveTo(RpAtomicGetFrame(atomic), {15.0f, 0.0f, 0.0f});
    // Still the two old ties to A and B, although the frame already stands at x = 15.
    EXPECT_EQ(SectorsOf(atomic).size(), 2u);
    _rwFrameSyncDirty();
    EXPECT_EQ(SectorsOf(atomic), std::vector<RpWorldSector *>{leaves[3]});
    EXPECT_TRUE(AtomicsIn(leaves[0]).empty());

    // Removal drops the ties at once, with no sync in between.
    ASSERT_EQ(RpWorldRemoveAtomic(world, atomic), world);
    EXPECT_TRUE(SectorsOf(atomic).empty());
    EXPECT_TRUE(AtomicsIn(leaves[3]).empty());
    EXPECT_EQ(RpAtomicGetWorld(atomic), nullptr);
    RpWorldRemoveAtomic(world, frameless);
    RpAtomicDestroy(frameless);
    DestroyPlaced(atomic);
}

// A new geometry's sphere re-places an atomic in a world at the next sync;
// with flag 0x01 (keep the sphere) or outside a world nothing is marked.
TEST_P(WorldTieTest, ANewGeometryRetiesTheAtomicAtTheNextSync)
{
    // This sphere reaches only A and B; the one of the wide geometry, radius 25 about x = -10,
    // spans -35 to 15 and reaches all four.
    RpAtomic *atomic = PlacedAtomic({-10.0f, 0.0f, 0.0f}, 1.0f);
    RpGeometry *wide = RpGeometryCreate(3, 0, rpGEOMETRYPOSITIONS);
    const RwSphere sphere = {{0.0f, 0.0f, 0.0f}, 25.0f};
    RpMorphTargetSetBoundingSphere(RpGeometryGetMorphTarget(wide, 0), &sphere);
    ASSERT_EQ(RpWorldAddAtomic(world, atomic), world);
    // The sync also cleans the frame, so a dirty frame further down can only come from the
    // geometry call.
    _rwFrameSyncDirty();
    ASSERT_EQ(SectorsOf(atomic).size(), 2u);

    RwFrame *frame = RpAtomicGetFrame(atomic);
    RpAtomicSetGeometry(atomic, wide, 1);
    EXPECT_FALSE(RwFrameDirty(frame)) << "the old sphere kept, nothing marked";

    // Clearing the geometry first makes the next call a real change from null to wide, this time
    // without the flag that keeps the sphere.
    RpAtomicSetGeometry(atomic, nullptr, 1);
    RpAtomicSetGeometry(atomic, wide, 0);
    EXPECT_TRUE(RwFrameDirty(frame));
    _rwFrameSyncDirty();
    EXPECT_EQ(SectorsOf(atomic).size(), 4u) << "the new sphere reaches every sector";

    // The atomic leaves the world before its geometry changes, so the same flag 0 that marked the
    // frame above must now leave it clean.
    RpWorldRemoveAtomic(world, atomic);
    RpAtomicSetGeometry(atomic, nullptr, 0);
    EXPECT_FALSE(RwFrameDirty(frame)) << "outside a world nothing is marked";
    RpGeometryDestroy(wide);
    DestroyPlaced(atomic);
}

// An object goes left when its minimum is below the plane's left extent and right when its maximum
// is above the right extent, so touching an extent does not count. Both tests can pass, or
// neither.
TEST_P(WorldTieTest, PlaneExtentsAreStrict)
{
    struct Case
    {
        const char *name;
        RwReal x;
        RwReal radius;
        std::vector<int> sectors;   // indices into A, B, C, D
    };
    // Worked for the first row: x = 1.5 with radius 1 has its minimum at 0.5, which is not below
    // the root's left extent of 0.5, so only the right side is taken and C is reached. The point
    // at -10 fails both tests on the plane whose extents are both -10.
    const Case cases[] = {
        {"minimum on the root's left extent stays right", 1.5f, 1.0f, {2}},
        {"maximum on the root's right extent stays left", -1.5f, 1.0f, {1}},
        {"inside the overlap reaches both", 0.0f, 0.25f, {1, 2}},
        {"maximum on a plane with equal extents", -11.0f, 1.0f, {0}},
        {"minimum on it", -9.0f, 1.0f, {1}},
        {"a point on that plane reaches neither side", -10.0f, 0.0f, {}},
        {"the whole world", 0.0f, 30.0f, {0, 1, 2, 3}},
    };
    for (const Case &c : cases)
    {
        RpAtomic *atomic = PlacedAtomic({c.x, 0.0f, 0.0f}, c.radius);
        RpWorldAddAtomic(world, atomic);
        _rwFrameSyncDirty();
        // The sets compare sectors without regard to tying order.
        std::set<RpWorldSector *> expected;
        for (int i : c.sectors)
            expected.insert(leaves[static_cast<size_t>(i)]);
        const std::vector<RpWorldSector *> tied = SectorsOf(atomic);
        EXPECT_EQ(std::set<RpWorldSector *>(tied.begin(), tied.end()), expected) << c.name;
        // A set hides repeats, so the count is compared as well to catch a sector tied twice.
        EXPECT_EQ(tied.size(), expected.size()) << c.name;
        RpWorldRemoveAtomic(world, atomic);
        DestroyPlaced(atomic);
    }
}

// Each sector holds collision ties apart from the others. The flag is read when a tie is made, so
// changing it later moves nothing until the atomic is tied again.
TEST_P(WorldTieTest, TheCollisionFlagChoosesTheListAtTyingTime)
{
    RpAtomic *atomic = PlacedAtomic({5.0f, 0.0f, 0.0f}, 1.0f, rpATOMICRENDER | rpATOMICCOLLISIONTEST);
    RpAtomic *other = PlacedAtomic({5.0f, 0.0f, 0.0f}, 1.0f);
    RpWorldAddAtomic(world, other);
    RpWorldAddAtomic(world, atomic);
    _rwFrameSyncDirty();
    EXPECT_EQ(AtomicsIn(leaves[2], true), std::vector<RpAtomic *>{atomic});
    EXPECT_EQ(AtomicsIn(leaves[2]), (std::vector<RpAtomic *>{atomic, other})) << "collision ties first";

    RpAtomicSetFlags(atomic, rpATOMICRENDER);
    EXPECT_EQ(AtomicsIn(leaves[2], true), std::vector<RpAtomic *>{atomic}) << "until it is tied again";
    // Marks the frame dirty without moving it, which is enough to have the ties made anew.
    RwFrameUpdateObjects(RpAtomicGetFrame(atomic));
    _rwFrameSyncDirty();
    EXPECT_TRUE(AtomicsIn(leaves[2], true).empty());
    EXPECT_EQ(AtomicsIn(leaves[2]).size(), 2u);

    // Both atomics are still in the world here; destroying them takes them out along with their
    // ties.
    DestroyPlaced(atomic);
    DestroyPlaced(other);
}

// A walk has to hold its next link before it calls back, since the callback may free the tie it
// was reached through. The first pass ties each atomic again, the second removes it from the
// world.
TEST_P(WorldTieTest, WalkCallbacksMayRemoveOrRetieWhatTheyAreGiven)
{
    std::vector<RpAtomic *> atomics;
    for (int i = 0; i < 3; i++)
    {
        atomics.push_back(PlacedAtomic({5.0f, 0.0f, 0.0f}, 1.0f));
        RpWorldAddAtomic(world, atomics.back());
    }
    _rwFrameSyncDirty();

    // The callback captures nothing, so everything it needs travels through the data pointer.
    struct Walk
    {
        RpWorld *world;
        std::vector<RpAtomic *> seen;
        bool retie;
    } walk = {world, {}, false};
    auto leave = [](RpAtomic *atomic, void *data) {
        auto *w = static_cast<Walk *>(data);
        w->seen.push_back(atomic);
        if (w->retie)
        {
            // Moved within the same sector and tied again: its new tie goes to the list's head.
            RwFrameUpdateObjects(RpAtomicGetFrame(atomic));
            _rwFrameSyncDirty();
        }
        else
            RpWorldRemoveAtomic(w->world, atomic);
        return atomic;
    };
    walk.retie = true;
    // The order is recorded before the walk because tying again rearranges the list while it is
    // being walked.
    const std::vector<RpAtomic *> before = AtomicsIn(leaves[2]);
    ASSERT_EQ(before.size(), 3u);
    RpWorldSectorForAllAtomics(leaves[2], leave, &walk);
    // New ties go to the head, behind the walk, so no atomic comes round a second time.
    EXPECT_EQ(walk.seen, before) << "each once, in the list's order";
    walk.seen.clear();
    walk.retie = false;
    RpWorldSectorForAllAtomics(leaves[2], leave, &walk);
    EXPECT_EQ(walk.seen.size(), 3u);
    EXPECT_TRUE(AtomicsIn(leaves[2]).empty());
    for (RpAtomic *a : atomics)
        DestroyPlaced(a);
}

// Point and spot lights get ties like atomics, by position and radius. Directional and ambient
// lights get none: a sector's walk first visits its tied lights and then goes on to the global
// lights of its world.
TEST_P(WorldTieTest, LocalLightsAreTiedAndGlobalLightsReachEverySector)
{
    // Spans x -12 to -8 and so crosses the plane at -10 into A and B; the spot light spans 14 to
    // 16, inside D.
    RpLight *point = PlacedLight(rpLIGHTTYPEPOINT, {-10.0f, 0.0f, 0.0f}, 2.0f);
    RpLight *spot = PlacedLight(rpLIGHTTYPESPOT, {15.0f, 0.0f, 0.0f}, 1.0f);
    RpLight *directional = RpLightCreate(rpLIGHTTYPEDIRECTIONAL);
    RpLight *ambient = RpLightCreate(rpLIGHTTYPEAMBIENT);
    RpLight *frameless = RpLightCreate(rpLIGHTTYPEPOINT);
    for (RpLight *l : {point, spot, directional, ambient, frameless})
        ASSERT_EQ(RpWorldAddLight(world, l), world);
    EXPECT_TRUE(SectorsOf(point).empty()) << "not tied before the sync";
    _rwFrameSyncDirty();

    EXPECT_EQ(SectorsOf(point), (std::vector<RpWorldSector *>{leaves[1], leaves[0]})) << "the last tied first";
    EXPECT_EQ(SectorsOf(spot), std::vector<RpWorldSector *>{leaves[3]});
    EXPECT_TRUE(SectorsOf(frameless).empty());
    // All four sectors are reported although, as the next check shows, the light holds no tie to
    // any of them.
    EXPECT_EQ(SectorsOf(directional), leaves);
    EXPECT_TRUE(rwLinkListEmpty(&directional->sectorTies));

    // The tied light comes first, then the global ones with the last added in front: ambient was
    // added after directional.
    EXPECT_EQ(LightsIn(leaves[0]), (std::vector<RpLight *>{point, ambient, directional}));
    EXPECT_EQ(LightsIn(leaves[2]), (std::vector<RpLight *>{ambient, directional}));
    EXPECT_EQ(LightsIn(leaves[3]), (std::vector<RpLight *>{spot, ambient, directional}));

    // Stopping in the tied phase skips the global one.
    int calls = 0;
    RpWorldSectorForAllLights(
        leaves[0], [](RpLight *, void *d) -> RpLight * { ++*static_cast<int *>(d); return nullptr; }, &calls);
    EXPECT_EQ(calls, 1);

    // A callback may walk the world's lights itself: the global phase links nothing into them.
    struct Nested
    {
        RpWorld *world;
        int inner;
    } nested = {world, 0};
    // C has no tied light, so the outer walk sees just the two global ones, and each of them
    // starts a full walk over the world's five lights.
    RpWorldSectorForAllLights(
        leaves[2],
        [](RpLight *l, void *d) {
            auto *n = static_cast<Nested *>(d);
            RpWorldForAllLights(
                n->world, [](RpLight *inner, void *c) { ++*static_cast<int *>(c); return inner; }, &n->inner);
            return l;
        },
        &nested);
    EXPECT_EQ(nested.inner, 2 * 5) << "five lights seen from each of the sector's two";

    // The engine-side walks: the tied lights of a sector; the global lights of the current world.
    std::vector<RpLight *> seen;
    auto record = [](RpLight *l, void *d) {
        static_cast<std::vector<RpLight *> *>(d)->push_back(l);
        return l;
    };
    // Leaves out the global phase: D reports only the spot light, where the full walk also gave
    // ambient and directional.
    EXPECT_EQ(_rpWorldSectorForAllLocalLights(leaves[3], record, &seen), leaves[3]);
    EXPECT_EQ(seen, std::vector<RpLight *>{spot});
    seen.clear();
    // The global walk takes its world from this global and not from an argument. No camera update
    // is running to set it, so the test does, and clears it again so that nothing later sees a
    // stale world.
    RWSRCGLOBAL(curWorld) = world;
    EXPECT_TRUE(_rpWorldForAllGlobalLights(record, &seen));
    RWSRCGLOBAL(curWorld) = nullptr;
    EXPECT_EQ(seen, (std::vector<RpLight *>{ambient, directional}));

    // Removal frees the ties; a global light outside a world reaches no sector.
    ASSERT_EQ(RpWorldRemoveLight(world, point), world);
    EXPECT_TRUE(SectorsOf(point).empty());
    EXPECT_EQ(LightsIn(leaves[0]), (std::vector<RpLight *>{ambient, directional}));
    RpWorldRemoveLight(world, directional);
    EXPECT_TRUE(SectorsOf(directional).empty());

    // Destroying a light in a world takes it out with its ties.
    DebugRecorder::Get().Clear();
    DestroyPlaced(spot);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGMESSAGE, "Light destroyed whilst still in a world"));
    EXPECT_EQ(LightsIn(leaves[3]), std::vector<RpLight *>{ambient});
    // B has lost the point light's tie and the directional light by now, which leaves ambient
    // alone.
    EXPECT_EQ(LightsIn(leaves[1]), std::vector<RpLight *>{ambient});

    RpWorldRemoveLight(world, ambient);
    RpWorldRemoveLight(world, frameless);
    DestroyPlaced(point);
    for (RpLight *l : {directional, ambient, frameless})
        RpLightDestroy(l);
}

// Adding or removing a clump carries its atomics and lights with it, except for members that have
// since gone to another world.
TEST_P(WorldTieTest, ClumpMembershipFollowsTheClump)
{
    // Two clumps; the world's clump cursor on the first added.
    auto makeClump = [](RwV3d at) {
        RpClump *clump = RpClumpCreate();
        RpClumpSetFrame(clump, RwFrameCreate());
        RwFrameTranslate(RpClumpGetFrame(clump), &at, rwCOMBINEREPLACE);
        for (int i = 0; i < 2; i++)
        {
            RpAtomic *atomic = RpAtomicCreate();
            atomic->boundingSphere = {{0.0f, 0.0f, 0.0f}, 1.0f};
            RpAtomicSetFrame(atomic, RpClumpGetFrame(clump));
            RpClumpAddAtomic(clump, atomic);
        }
        return clump;
    };
    RpClump *first = makeClump({-15.0f, 0.0f, 0.0f});
    RpClump *second = makeClump({15.0f, 0.0f, 0.0f});
    RpLight *light = RpLightCreate(rpLIGHTTYPEAMBIENT);
    RpClumpAddLight(first, light);
    ASSERT_EQ(RpWorldAddClump(world, first), world);
    ASSERT_EQ(RpWorldAddClump(world, second), world);
    EXPECT_EQ(RpWorldGetNumClumps(world), 2);
    EXPECT_EQ(RpLightGetWorld(light), world);
    _rwFrameSyncDirty();
    EXPECT_EQ(AtomicsIn(leaves[0]).size(), 2u);

    // A clone of a clump in a world is in that world; a clone of an atomic is in none.
    RpClump *clone = RpClumpClone(second);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(RpClumpGetWorld(clone), world);
    RpAtomic *atomicClone = RpAtomicClone(rwLLLinkGetData(rwLinkListGetFirstLLLink(&first->atomicList), RpAtomic,
                                                          inClumpLink));
    EXPECT_EQ(RpAtomicGetWorld(atomicClone), nullptr);
    RpAtomicDestroy(atomicClone);
    // The clone joined the world by being cloned, so it has to be taken out before it is
    // destroyed, or the destruction would be reported.
    ASSERT_EQ(RpWorldRemoveClump(world, clone), world);
    RpClumpDestroy(clone);

    // Removing the clump under the cursor moves the cursor on.
    world->currentClumpLink = &first->inWorldLink;
    // Read before the removal, because the link no longer leads to its old neighbour once it is
    // unlinked.
    RwLLLink *after = rwLLLinkGetNext(&first->inWorldLink);
    // An atomic of the clump moved into another world stays there.
    RpAtomic *moved = rwLLLinkGetData(rwLinkListGetFirstLLLink(&first->atomicList), RpAtomic, inClumpLink);
    // The upper corner comes first in RwBBox, then the lower one.
    RwBBox box = {{1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};
    RpWorld *elsewhere = RpWorldCreate(&box);
    // An atomic must leave its world before it can join another; a direct add is refused.
    RpWorldRemoveAtomic(world, moved);
    RpWorldAddAtomic(elsewhere, moved);
    ASSERT_EQ(RpWorldRemoveClump(world, first), world);
    EXPECT_EQ(world->currentClumpLink, after);
    EXPECT_EQ(RpAtomicGetWorld(moved), elsewhere);
    EXPECT_EQ(RpLightGetWorld(light), nullptr);
    EXPECT_TRUE(AtomicsIn(leaves[0]).empty());
    EXPECT_EQ(RpWorldGetNumClumps(world), 1);

    // A clump in no world.
    TakeError();
    // The first clump has already left, so this second removal must return null and set the world
    // plugin's error.
    EXPECT_EQ(RpWorldRemoveClump(world, first), nullptr);
    const RwError error = TakeError();
    EXPECT_EQ(error.pluginID, rwID_WORLDPLUGIN);
    EXPECT_EQ(error.errorCode, static_cast<RwInt32>(E_RP_WORLD_CLUMPNOTINWORLD));
    // Taken out by hand, since the clump's own removal left this atomic alone and its world is
    // destroyed next.
    RpWorldRemoveAtomic(elsewhere, moved);
    RpWorldDestroy(elsewhere);
    RpClumpDestroy(first);

    // A clump destroyed while in a world leaves it, members and all.
    DebugRecorder::Get().Clear();
    // Destroying a clump that is still in a world raises both a message and an assertion, yet the
    // count, the clump list and the sectors must all end up without it.
    RpClumpDestroy(second);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGMESSAGE, "Clump destroyed whilst still in a world"));
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "!(CLUMPEXTFROMCLUMP(object)->world)"));
    EXPECT_EQ(RpWorldGetNumClumps(world), 0);
    EXPECT_TRUE(rwLinkListEmpty(&world->clumpList));
    EXPECT_TRUE(AtomicsIn(leaves[3]).empty());
}

// An object already in a world may not be added to any, and may only be removed from the world it
// is in. Each refused call returns null, raises its assertion and leaves the lists of both worlds
// as they were.
TEST_P(WorldTieTest, MisuseIsRefusedWithTheListsWhole)
{
    RwBBox box = {{1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};
    RpWorld *other = RpWorldCreate(&box);
    RpAtomic *atomic = PlacedAtomic({5.0f, 0.0f, 0.0f}, 1.0f);
    RpLight *light = PlacedLight(rpLIGHTTYPEPOINT, {5.0f, 0.0f, 0.0f}, 1.0f);
    RpClump *clump = RpClumpCreate();
    RpWorldAddAtomic(world, atomic);
    RpWorldAddLight(world, light);
    RpWorldAddClump(world, clump);
    _rwFrameSyncDirty();

    struct Case
    {
        const char *name;
        // The calls are stored and run one by one in the loop, so that the recorder can be cleared
        // before each and an assertion is credited to the right case.
        std::function<RpWorld *()> call;
        const char *assertion;
    };
    const Case cases[] = {
        {"atomic added twice", [&] { return RpWorldAddAtomic(world, atomic); }, "!atomicExt->world"},
        {"atomic into a second world", [&] { return RpWorldAddAtomic(other, atomic); }, "!atomicExt->world"},
        {"atomic from the wrong world", [&] { return RpWorldRemoveAtomic(other, atomic); },
         "atomicExt->world == world"},
        {"light added twice", [&] { return RpWorldAddLight(world, light); }, "!lightExt->world"},
        {"light from the wrong world", [&] { return RpWorldRemoveLight(other, light); }, "world == lightExt->world"},
        {"clump added twice", [&] { return RpWorldAddClump(other, clump); }, "!clumpExt->world"},
        {"clump from the wrong world", [&] { return RpWorldRemoveClump(other, clump); }, "clumpExt->world == world"},
    };
    for (const Case &c : cases)
    {
        DebugRecorder::Get().Clear();
        EXPECT_EQ(c.call(), nullptr) << c.name;
        EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, c.assertion)) << c.name;
    }
    // One entry each shows that the repeated adds linked nothing twice and the removals through
    // the wrong world unlinked nothing.
    EXPECT_EQ(AtomicsIn(leaves[2]), std::vector<RpAtomic *>{atomic});
    EXPECT_EQ(LightsIn(leaves[2]), std::vector<RpLight *>{light});
    EXPECT_EQ(RpWorldGetNumClumps(world), 1);
    EXPECT_EQ(RpWorldGetNumClumps(other), 0);
    EXPECT_TRUE(rwLinkListEmpty(&other->lightList));

    RpWorldRemoveClump(world, clump);
    RpClumpDestroy(clump);
    DebugRecorder::Get().Clear();
    DestroyPlaced(atomic);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGMESSAGE, "Atomic destroyed whilst still in a world"));
    EXPECT_TRUE(AtomicsIn(leaves[2]).empty());
    RpWorldRemoveLight(world, light);
    DestroyPlaced(light);
    RpWorldDestroy(other);
}

// Each tie costs one allocation in the plain mode. When one fails, that object keeps the ties made
// so far and the other object is still tied in full.
TEST_P(WorldTieTest, RunningOutOfTiesKeepsTheListsWholeAndTheNextSyncRetries)
{
    if (GetParam() != kPlainMode)
        GTEST_SKIP() << "allocation failures are injected in the plain mode";
    RpAtomic *atomic = PlacedAtomic({0.0f, 0.0f, 0.0f}, 30.0f);
    RpLight *light = PlacedLight(rpLIGHTTYPEPOINT, {0.0f, 0.0f, 0.0f}, 30.0f);
    RpWorldAddAtomic(world, atomic);
    RpWorldAddLight(world, light);
    // Each object needs four ties, so failing allocation 1 to 4 falls within the object tied
    // first.
    for (int n = 1; n <= 4; n++)
    {
        // Both frames are marked again in every round, or the sync would find nothing to tie and
        // the failure would not be reached.
        RwFrameUpdateObjects(RpAtomicGetFrame(atomic));
        RwFrameUpdateObjects(RpLightGetFrame(light));
        // Clears any earlier error, so the one read after the sync belongs to this round.
        TakeError();
        TestMemory::Get().FailAllocation(n);
        _rwFrameSyncDirty();
        // Zero switches the injected failure off before the checks run.
        TestMemory::Get().FailAllocation(0);
        EXPECT_EQ(TakeError().errorCode, static_cast<RwInt32>(E_RW_NOMEM)) << n;
        // The atomic's ties are made first; one of the two objects is cut short.
        const size_t atomicTies = SectorsOf(atomic).size();
        const size_t lightTies = SectorsOf(light).size();
        // The object cut short has n - 1 ties and the other all four. For n = 3 that is 2 + 4 = 6.
        EXPECT_EQ(atomicTies + lightTies, 4u + static_cast<size_t>(n) - 1) << n;
        size_t inSectors = 0;
        for (RpWorldSector *s : leaves)
            inSectors += AtomicsIn(s).size() + LightsIn(s).size();
        // Counting from the sectors must give the same total; a tie linked at one end only would
        // make the two differ.
        EXPECT_EQ(inSectors, atomicTies + lightTies) << n;
    }
    RwFrameUpdateObjects(RpAtomicGetFrame(atomic));
    RwFrameUpdateObjects(RpLightGetFrame(light));
    _rwFrameSyncDirty();
    EXPECT_EQ(SectorsOf(atomic).size(), 4u);
    EXPECT_EQ(SectorsOf(light).size(), 4u);
    RpWorldRemoveLight(world, light);
    DestroyPlaced(light);
    DestroyPlaced(atomic);
}

TEST_P(WorldTieTest, ATreeDeeperThanTheStackStopsTheWalk)
{
    // 64 planes on one path, each reached on both sides: the 64th pending subtree has no room.
    std::vector<RpPlaneSector> planes(64);
    // One leaf serves as every right subtree and as the end of the path, so the chain needs no
    // further sectors.
    RpSector *leaf = reinterpret_cast<RpSector *>(leaves[0]);
    for (size_t i = 0; i < planes.size(); i++)
        planes[i] = {0, 0.0f, i + 1 < planes.size() ? reinterpret_cast<RpSector *>(&planes[i + 1]) : leaf, leaf,
                     1.0f, -1.0f};
    RpSector *root = world->rootSector;
    world->rootSector = reinterpret_cast<RpSector *>(&planes[0]);
    // Spans -0.5 to 0.5, below each left extent of 1 and above each right extent of -1, so every
    // plane sends the walk both ways.
    RpAtomic *atomic = PlacedAtomic({0.0f, 0.0f, 0.0f}, 0.5f);
    RpWorldAddAtomic(world, atomic);
    DebugRecorder::Get().Clear();
    _rwFrameSyncDirty();
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGMESSAGE, "The world's sector tree is deeper than 63 planes: the walk stops"));
    RpWorldRemoveAtomic(world, atomic);
    // The planes live in a local vector, so the real root has to be back before TearDown destroys
    // the world.
    world->rootSector = root;
    DestroyPlaced(atomic);
}

// gtest also runs the tests of this suite that are defined further down, so the random worlds are
// covered in these modes too.
INSTANTIATE_TEST_SUITE_P(Modes, WorldTieTest, OSTELIN_ENGINE_MODES, EngineModeName);

// --- Random worlds against a brute force ---

// A random tree of planes over a box: each plane splits on a random axis at a random point with
// random overlapping extents.
struct RandomTree
{
    // Shared by reference with the test, so one seed drives the trees, the placements and the
    // moves in a single sequence.
    std::mt19937 &rng;
    WorldDesc w;
    // Appends the subtree for a box and returns its index in the node list; the first call on an
    // empty list makes the root, index 0.
    int Node(const RwBBox &box, int depth)
    {
        const int index = static_cast<int>(w.nodes.size());
        // Reserves the slot with a leaf before the children are added, so a parent always comes
        // before its subtrees. The leaf stays if no plane is made.
        w.nodes.push_back(EmptyLeaf());
        std::uniform_real_distribution<RwReal> unit(0.0f, 1.0f);
        // Ends at the depth limit, or earlier about one time in five, which gives trees of uneven
        // depth.
        if (depth == 0 || unit(rng) < 0.2f)
            return index;
        const int axis = static_cast<int>(rng() % 3);
        const RwReal lo = (&box.inf.x)[axis];
        const RwReal hi = (&box.sup.x)[axis];
        // The split falls in the middle half of the box, and each extent reaches up to a tenth of
        // its width past the split. For a side from -10 to 10 and a draw of 0.5, the value is -10
        // + 20 * 0.75 * 0 + 20 * 0.5 = 0, with extents within 2 either side.
        const RwReal value = lo + (hi - lo) * (0.25f + 0.5f * unit(rng));
        const RwReal leftValue = value + (hi - lo) * 0.1f * unit(rng);
        const RwReal rightValue = value - (hi - lo) * 0.1f * unit(rng);
        RwBBox left = box;
        (&left.sup.x)[axis] = leftValue;
        RwBBox right = box;
        (&right.inf.x)[axis] = rightValue;
        const int l = Node(left, depth - 1);
        const int r = Node(right, depth - 1);
        // Written through the index because the recursive calls grow the vector, and a reference
        // taken earlier could dangle. The plane type is the axis times 4: 0, 4 or 8.
        w.nodes[static_cast<size_t>(index)] = PlaneDesc(axis * 4, value, l, r, leftValue, rightValue);
        return index;
    }
};

// The leaves a box reaches: every plane on the path from the root passed strictly.
void BruteForce(RpSector *node, const RwBBox &box, std::set<RpWorldSector *> &out)
{
    // A negative type marks a leaf; planes have 0, 4 or 8.
    if (node->type < 0)
    {
        out.insert(reinterpret_cast<RpWorldSector *>(node));
        return;
    }
    const auto *plane = reinterpret_cast<const RpPlaneSector *>(node);
    const size_t axis = static_cast<size_t>(plane->type) / 4;
    // The two tests are independent, as in the walk being checked: a box may go down both sides or
    // neither. The leaf's own bounding box is not consulted.
    if ((&box.inf.x)[axis] < plane->leftValue)
        BruteForce(plane->leftSubTree, box, out);
    if ((&box.sup.x)[axis] > plane->rightValue)
        BruteForce(plane->rightSubTree, box, out);
}

// After every random step the ties of all objects are compared with a plain recursive search,
// including the objects that were not touched in that step.
TEST_P(WorldTieTest, RandomWorldsTieAsTheBruteForceSays)
{
    // A fixed seed repeats the same generator sequence on each run.
    std::mt19937 rng(1234);
    // Wider than the world's box of -10 to 10, so some objects lie partly or wholly outside it.
    // They can still be tied, since only the planes decide.
    std::uniform_real_distribution<RwReal> coord(-12.0f, 12.0f);
    std::uniform_real_distribution<RwReal> size(0.0f, 4.0f);
    for (int round = 0; round < 8; round++)
    {
        RandomTree tree{rng, {}};
        tree.w.box = {{10.0f, 10.0f, 10.0f}, {-10.0f, -10.0f, -10.0f}};
        // The tree is built into an empty list so that its root gets index 0.
        tree.w.nodes.clear();
        tree.Node(tree.w.box, 6);
        // A world apart from the fixture's own, which stays empty throughout this test.
        RpWorld *random = ReadWorld(tree.w);
        ASSERT_NE(random, nullptr) << round;

        std::vector<RpAtomic *> atomics;
        std::vector<RpLight *> lights;
        for (int i = 0; i < 12; i++)
        {
            atomics.push_back(PlacedAtomic({coord(rng), coord(rng), coord(rng)}, size(rng)));
            lights.push_back(PlacedLight(rpLIGHTTYPEPOINT, {coord(rng), coord(rng), coord(rng)}, size(rng)));
        }
        for (int step = 0; step < 40; step++)
        {
            // The same index picks one atomic and one light, and both get the same kind of step.
            const size_t i = rng() % atomics.size();
            switch (rng() % 3)
            {
            // One step in three toggles membership, the other two move. All objects start outside
            // the world, so early moves often touch objects that are in none.
            case 0:   // in or out of the world
                if (RpAtomicGetWorld(atomics[i]))
                    RpWorldRemoveAtomic(random, atomics[i]);
                else
                    RpWorldAddAtomic(random, atomics[i]);
                if (RpLightGetWorld(lights[i]))
                    RpWorldRemoveLight(random, lights[i]);
                else
                    RpWorldAddLight(random, lights[i]);
                break;
            default:   // moved
                MoveTo(RpAtomicGetFrame(atomics[i]), {coord(rng), coord(rng), coord(rng)});
                MoveTo(RpLightGetFrame(lights[i]), {coord(rng), coord(rng), coord(rng)});
                break;
            }
            _rwFrameSyncDirty();
            for (size_t k = 0; k < atomics.size(); k++)
            {
                std::set<RpWorldSector *> expectAtomic;
                std::set<RpWorldSector *> expectLight;
                // An object outside the world keeps its empty set, so a tie left over after
                // removal fails the comparison.
                if (RpAtomicGetWorld(atomics[k]))
                {
                    const RwSphere *s = RpAtomicGetWorldBoundingSphere(atomics[k]);
                    const RwBBox box = {{s->center.x + s->radius, s->center.y + s->radius, s->center.z + s->radius},
                                        {s->center.x - s->radius, s->center.y - s->radius, s->center.z - s->radius}};
                    BruteForce(random->rootSector, box, expectAtomic);
                }
                if (RpLightGetWorld(lights[k]))
                {
                    // A light has no stored world sphere to read, so its box is built from the
                    // frame's position and the radius.
                    const RwV3d p = RwFrameGetLTM(RpLightGetFrame(lights[k]))->pos;
                    const RwReal r = RpLightGetRadius(lights[k]);
                    const RwBBox box = {{p.x + r, p.y + r, p.z + r}, {p.x - r, p.y - r, p.z - r}};
                    BruteForce(random->rootSector, box, expectLight);
                }
                const std::vector<RpWorldSector *> a = SectorsOf(atomics[k]);
                const std::vector<RpWorldSector *> l = RpLightGetWorld(lights[k]) ? SectorsOf(lights[k])
                                                                                   : std::vector<RpWorldSector *>{};
                ASSERT_EQ(std::set<RpWorldSector *>(a.begin(), a.end()), expectAtomic) << round << " " << step;
                // The set comparison would miss a sector tied twice; the count does not.
                ASSERT_EQ(a.size(), expectAtomic.size());
                ASSERT_EQ(std::set<RpWorldSector *>(l.begin(), l.end()), expectLight) << round << " " << step;
                ASSERT_EQ(l.size(), expectLight.size());
                // Checks the other end of each tie: the sector must list the atomic as well.
                for (RpWorldSector *s : a)
                    ASSERT_TRUE(Contains(AtomicsIn(s), atomics[k]));
            }
        }
        // The objects go before the world does. Lights are taken out first, while atomics may
        // still be in the world and leave it as they are destroyed.
        for (size_t k = 0; k < atomics.size(); k++)
        {
            if (RpLightGetWorld(lights[k]))
                RpWorldRemoveLight(random, lights[k]);
            DestroyPlaced(lights[k]);
            DestroyPlaced(atomics[k]);
        }
        RpWorldDestroy(random);
    }
}

} // namespace
