// Worlds made in memory: creation (one empty sector, registration, defaults),
// failures at every allocation and in plug-in constructors, destruction of a
// world still holding clumps and lights, lock and unlock with missing
// materials, the tree walks (order, stopping, a tree deeper than the walks'
// stack), the sector boxes from plane extents, the world box from sectors,
// sector lookup and the pipeline slots.
#include <gtest/gtest.h>

#include <vector>

#include "rpworldpriv.h"
#include "test_memory.h"
#include "world_fixture.h"

using namespace ostelin::test;

namespace
{

// One ID serves both the world and the sector registration, and the last test asks both for their
// plug-in offsets by it.
constexpr RwUInt32 kPluginID = 0xFF91;
// The plug-in constructors are lambdas without captures, as plain function pointers need, so a
// test steers them through these file-level switches, which are read at the time of each
// construction.
bool s_FailWorldConstructor = false;
bool s_FailSectorConstructor = false;
// Constructors add one and destructors take one away. A leaked object leaves the count above zero,
// and a destructor run on something never constructed takes it below zero.
int s_WorldLive = 0;
int s_SectorLive = 0;

// Runs as the engine's hook before opening, because registration is refused once the engine is
// open, as the last test shows. Registration gives an offset of zero or more on success and a
// negative number on failure.
bool AttachWorldAndPlugins()
{
    if (!AttachWorld())
        return FALSE;
    const RwInt32 world = RpWorldRegisterPlugin(
        sizeof(RwUInt32), kPluginID,
        [](void *object, RwInt32, RwInt32) -> void * {
            // Fails before the count goes up, so a destructor call for this object would show as
            // -1.
            if (s_FailWorldConstructor)
                return nullptr;
            s_WorldLive++;
            return object;
        },
        [](void *object, RwInt32, RwInt32) -> void * {
            s_WorldLive--;
            return object;
        },
        nullptr);
    const RwInt32 sector = RpWorldSectorRegisterPlugin(
        sizeof(RwUInt32), kPluginID,
        [](void *object, RwInt32, RwInt32) -> void * {
            if (s_FailSectorConstructor)
                return nullptr;
            s_SectorLive++;
            return object;
        },
        [](void *object, RwInt32, RwInt32) -> void * {
            s_SectorLive--;
            return object;
        },
        nullptr);
    return world >= 0 && sector >= 0;
}

// RwBBox holds the upper corner (sup) first and the lower one (inf) second, so Box(0, 1) is {{1,
// 1, 1}, {0, 0, 0}}. The argument order is the opposite: low, then high.
RwBBox Box(RwReal lo, RwReal hi) { return {{hi, hi, hi}, {lo, lo, lo}}; }

RwError TakeError()
{
    RwError error{};
    RwErrorGet(&error);
    return error;
}

class WorldObjectTest : public WorldTest
{
  protected:
    // The counts are reset here as well as checked at the end, so one test that miscounts does not
    // make the following ones fail too.
    void SetUp() override
    {
        s_FailWorldConstructor = s_FailSectorConstructor = false;
        s_WorldLive = s_SectorLive = 0;
        WorldTest::SetUp();
    }
    // The counts are read after the base class has finished, so a destructor that runs during its
    // teardown is still included.
    void TearDown() override
    {
        WorldTest::TearDown();
        EXPECT_EQ(s_WorldLive, 0);
        EXPECT_EQ(s_SectorLive, 0);
    }
    EnginePluginHook BeforeOpen() const override { return AttachWorldAndPlugins; }

    // A world sector made as the world's own (plug-in data constructed), with numPolygons
    // polygons naming material matIndex on vertices 0, 1, 2 of three vertices.
    static RpWorldSector *Leaf(RwUInt16 numPolygons = 0, RwUInt16 matIndex = 0)
    {
        // The size comes from the registry, not from sizeof(RpWorldSector): plug-in data lies
        // behind the structure, and a block of the plain size would be overrun by its
        // constructors. The assignment below fills the structure itself and leaves the plug-in
        // part to the registry call at the end.
        auto *sector = static_cast<RpWorldSector *>(RwMalloc(static_cast<size_t>(sectorTKList.sizeOfStruct)));
        *sector = RpWorldSector{};
        sector->type = rpWORLDSECTOR;
        // An empty list head points to itself. Left at zero, these three heads would not read as
        // empty, and a walk over them would follow a null link.
        rwLinkListInitialize(&sector->collAtomicsInWorldSector);
        rwLinkListInitialize(&sector->noCollAtomicsInWorldSector);
        rwLinkListInitialize(&sector->lightsInWorldSector);
        // With no polygons, vertices and polygons stay null and both counts stay zero from the
        // initialisation above.
        if (numPolygons)
        {
            sector->numVertices = 3;
            sector->vertices = static_cast<RwV3d *>(RwMalloc(3 * sizeof(RwV3d)));
            // The points are (0,0,0), (1,0,0) and (2,0,0), all on one line. That is enough, since
            // the tests look at materials and index counts and not at the triangles' shape.
            for (int v = 0; v < 3; v++)
                sector->vertices[v] = {static_cast<RwReal>(v), 0.0f, 0.0f};
            sector->numPolygons = numPolygons;
            sector->polygons = static_cast<RpPolygon *>(RwMalloc(numPolygons * sizeof(RpPolygon)));
            for (RwUInt16 p = 0; p < numPolygons; p++)
                sector->polygons[p] = {matIndex, {0, 1, 2}};
        }
        // Comes after the sector's own fields are set, and raises s_SectorLive. A sector from Leaf
        // must therefore end up in a world that is destroyed, or the check in TearDown fails.
        _rwPluginRegistryInitObject(&sectorTKList, sector);
        return sector;
    }

    // The type is the byte offset of the split axis in RwV3d: 0 for x, 4 for y, 8 for z. The value
    // is where the plane lies; leftValue is how far the left side reaches and rightValue where the
    // right side starts, so the two sides may overlap. Plane sectors carry no plug-in data here,
    // so their plain size is enough.
    static RpSector *Plane(RwInt32 type, RwReal value, RpSector *left, RpSector *right, RwReal leftValue,
                           RwReal rightValue)
    {
        auto *plane = static_cast<RpPlaneSector *>(RwMalloc(sizeof(RpPlaneSector)));
        *plane = {type, value, left, right, leftValue, rightValue};
        return reinterpret_cast<RpSector *>(plane);
    }

    // Replaces a new world's sector by the tree given (the world locked meanwhile).
    static void Graft(RpWorld *world, RpSector *root)
    {
        // The lock comes first because a locked sector has no meshes, and the old sector is then
        // freed as a bare record. The root must still be the single world sector of a new world: a
        // plane there would be misread and its children lost. The world stays locked on return, so
        // the caller unlocks it if the test needs meshes.
        RpWorldLock(world);
        auto *old = reinterpret_cast<RpWorldSector *>(world->rootSector);
        _rwPluginRegistryDeInitObject(&sectorTKList, old);
        RwFree(old);
        world->rootSector = root;
    }

    // Collects the sectors in the order the walk reaches them. The callback stores a sector before
    // it decides to stop, so stopAfter 2 gives two sectors and even 0 would give one. The default
    // is far above the number of leaves in the trees built here.
    static std::vector<RpWorldSector *> Leaves(RpWorld *world, size_t stopAfter = 1000)
    {
        struct Walk
        {
            std::vector<RpWorldSector *> seen;
            size_t stopAfter;
        } walk{{}, stopAfter};
        RpWorldForAllWorldSectors(
            world,
            [](RpWorldSector *sector, void *data) -> RpWorldSector * {
                auto *w = static_cast<Walk *>(data);
                w->seen.push_back(sector);
                return w->seen.size() >= w->stopAfter ? nullptr : sector;
            },
            &walk);
        return walk.seen;
    }
};

TEST_P(WorldObjectTest, CreatedWorldHasOneUnlockedRegisteredSector)
{
    RwBBox box = {{1.0f, 2.0f, 3.0f}, {-1.0f, -2.0f, -3.0f}};
    RpWorld *world = RpWorldCreate(&box);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(rwObjectGetType(world), rwWORLDTYPE);
    EXPECT_EQ(world->renderOrder, 2);
    EXPECT_EQ(RpWorldGetFlags(world), 0u);
    EXPECT_EQ(RpWorldGetNumMaterials(world), 0);
    EXPECT_EQ(RpWorldGetNumClumps(world), 0);
    EXPECT_EQ(world->renderCallBack, _rpSectorDefaultRenderCallBack);
    const RwV3d *origin = _rpWorldGetOrigin(world);
    EXPECT_EQ(origin->x, 0.0f);
    // The comparison is of raw bytes, which works because the box is six floats without padding.
    // The box must be copied unchanged, not recomputed.
    EXPECT_EQ(std::memcmp(RpWorldGetBBox(world), &box, sizeof(box)), 0);
    EXPECT_EQ(s_WorldLive, 1);
    EXPECT_EQ(s_SectorLive, 1);
    EXPECT_TRUE(RpWorldValidatePlugins(world));

    const std::vector<RpWorldSector *> leaves = Leaves(world);
    ASSERT_EQ(leaves.size(), 1u);
    RpWorldSector *sector = leaves[0];
    EXPECT_EQ(sector->type, rpWORLDSECTOR);
    EXPECT_NE(sector->mesh, nullptr) << "created unlocked";
    EXPECT_EQ(RpWorldSectorGetNumVertices(sector), 0);
    EXPECT_EQ(RpWorldSectorGetNumPolygons(sector), 0);
    EXPECT_EQ(std::memcmp(RpWorldSectorGetBBox(sector), &box, sizeof(box)), 0);
    // The sector has no vertices to draw the tight box in, so it equals the full box.
    EXPECT_EQ(std::memcmp(RpWorldSectorGetTightBBox(sector), &box, sizeof(box)), 0);
    EXPECT_TRUE(RpWorldSectorValidatePlugins(sector));
    EXPECT_EQ(RpWorldSectorGetWorld(sector), world);

    RwBBox other = Box(0.0f, 1.0f);
    RpWorld *second = RpWorldCreate(&other);
    EXPECT_EQ(RpWorldSectorGetWorld(sector), world) << "found behind a newer world";
    // This sector is in no registered world's tree, so the lookup ends without a match and gives
    // null.
    RpWorldSector stray{};
    stray.type = rpWORLDSECTOR;
    EXPECT_EQ(RpWorldSectorGetWorld(&stray), nullptr);

    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 0u);
    EXPECT_TRUE(RpWorldDestroy(second));
    EXPECT_TRUE(RpWorldDestroy(world));
    // The head of an empty circular list links to itself, so this holds when both worlds have left
    // the list.
    EXPECT_EQ(RPWORLDGLOBAL(worldRegList).link.next, &RPWORLDGLOBAL(worldRegList).link) << "unregistered";
}

TEST_P(WorldObjectTest, FailuresInCreationLeaveNothing)
{
    RwBBox box = Box(0.0f, 1.0f);
    // Plug-in constructors failing: the world is not made, nothing is destroyed twice.
    s_FailSectorConstructor = true;
    EXPECT_EQ(RpWorldCreate(&box), nullptr);
    s_FailSectorConstructor = false;
    s_FailWorldConstructor = true;
    EXPECT_EQ(RpWorldCreate(&box), nullptr);
    s_FailWorldConstructor = false;
    EXPECT_EQ(s_WorldLive, 0);
    EXPECT_EQ(s_SectorLive, 0);
    EXPECT_TRUE(rwLinkListEmpty(&RPWORLDGLOBAL(worldRegList)));

    // Every allocation failing in turn (the record, the sector, the registry entry, the mesh).
    if (GetParam() != kPlainMode)
        return;
    // Round n makes the n-th allocation fail. If creation makes k allocations, rounds 1 to k fail
    // and round k + 1 succeeds, which ends the loop. Being past 2 then proves that at least two
    // separate allocations were tried.
    for (int n = 1;; n++)
    {
        TestMemory::Get().FailAllocation(n);
        RpWorld *world = RpWorldCreate(&box);
        // Switched off before anything else runs, so the failure cannot hit the clean-up or the
        // checks.
        TestMemory::Get().FailAllocation(0);
        if (world)
        {
            RpWorldDestroy(world);
            EXPECT_GT(n, 2);
            break;
        }
        EXPECT_EQ(TakeError().errorCode, E_RW_NOMEM) << n;
        EXPECT_EQ(s_WorldLive, 0) << n;
        EXPECT_EQ(s_SectorLive, 0) << n;
        EXPECT_TRUE(rwLinkListEmpty(&RPWORLDGLOBAL(worldRegList))) << n;
    }
}

TEST_P(WorldObjectTest, WalksGoLeftToRightStopOnNullAndBoxesFollowThePlanes)
{
    RwBBox box = Box(-10.0f, 10.0f);
    RpWorld *world = RpWorldCreate(&box);
    RpWorldSector *a = Leaf();
    RpWorldSector *b = Leaf();
    RpWorldSector *c = Leaf();
    // x splits at 0 (left side reaches 1, right starts at -1); the right half splits on z at 5.
    Graft(world, Plane(0, 0.0f, reinterpret_cast<RpSector *>(a),
                       Plane(8, 5.0f, reinterpret_cast<RpSector *>(b), reinterpret_cast<RpSector *>(c), 6.0f, 4.0f),
                       1.0f, -1.0f));
    ASSERT_EQ(RpWorldUnlock(world), world);
    EXPECT_EQ(Leaves(world), (std::vector<RpWorldSector *>{a, b, c}));
    // The callback returns null at b, the second sector, so c is not reached.
    EXPECT_EQ(Leaves(world, 2), (std::vector<RpWorldSector *>{a, b}));
    for (RpWorldSector *s : {a, b, c})
        EXPECT_EQ(RpWorldSectorGetWorld(s), world);

    EXPECT_EQ(_rpWorldSetupSectorBoundingBoxes(world), world);
    struct Case
    {
        RpWorldSector *sector;
        RwBBox box;
    };
    // Each plane cuts one side of the box it is given, using the side's extent and not the plane's
    // value. Sector a gets sup.x = 1, and the right half gets inf.x = -1. Within that half b gets
    // sup.z = 6 and c gets inf.z = 4. The split values 0 and 5 appear in no box.
    const Case cases[] = {
        {a, {{1.0f, 10.0f, 10.0f}, {-10.0f, -10.0f, -10.0f}}},
        {b, {{10.0f, 10.0f, 6.0f}, {-1.0f, -10.0f, -10.0f}}},
        {c, {{10.0f, 10.0f, 10.0f}, {-1.0f, -10.0f, 4.0f}}},
    };
    for (const Case &k : cases)
        EXPECT_EQ(std::memcmp(RpWorldSectorGetBBox(k.sector), &k.box, sizeof(RwBBox)), 0)
            << RpWorldSectorGetBBox(k.sector)->inf.x << " " << RpWorldSectorGetBBox(k.sector)->sup.z;

    // The world box from the sectors' tight boxes.
    a->tightBoundingBox = {{0.0f, 1.0f, 2.0f}, {-3.0f, 0.5f, 1.0f}};
    b->tightBoundingBox = {{7.0f, 1.0f, 1.5f}, {1.0f, -2.0f, 1.0f}};
    c->tightBoundingBox = {{2.0f, 3.0f, 9.0f}, {1.0f, 1.0f, 8.0f}};
    RwBBox found{};
    EXPECT_TRUE(_rpWorldFindBBox(world, &found));
    // Taken axis by axis: sup is 7 from b, 3 and 9 from c; inf is -3 from a, -2 from b, and 1 from
    // a and b. As found starts at zero, an inf.z of 1 also shows that the zeros passed in do not
    // enter the minimum.
    const RwBBox expected = {{7.0f, 3.0f, 9.0f}, {-3.0f, -2.0f, 1.0f}};
    EXPECT_EQ(std::memcmp(&found, &expected, sizeof(RwBBox)), 0);
    // The world's first sector was destroyed by Graft, so 1 + 3 - 1 = 3 are left.
    EXPECT_EQ(s_SectorLive, 3);
    RpWorldDestroy(world);
}

TEST_P(WorldObjectTest, AWalkRefusesATreeDeeperThanItsStack)
{
    RwBBox box = Box(-10.0f, 10.0f);
    RpWorld *world = RpWorldCreate(&box);
    // 64 planes on the leftmost path; each right side a leaf.
    RpSector *root = reinterpret_cast<RpSector *>(Leaf());
    // Builds from the bottom up: the tree so far becomes the left child of the next plane. A walk
    // that goes left first must pass all these planes before its first leaf, one more than the
    // depth limit.
    for (int depth = 0; depth < rpWORLDMAXBSPDEPTH + 1; depth++)
        root = Plane(0, 0.0f, root, reinterpret_cast<RpSector *>(Leaf()), 0.0f, 0.0f);
    Graft(world, root);
    DebugRecorder::Get().Clear();
    EXPECT_TRUE(Leaves(world).empty()) << "the walk stops before the first leaf";
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGMESSAGE), 1u);
    // Unlocking fails on this tree as well, whereas the box setup below accepts it.
    EXPECT_EQ(RpWorldUnlock(world), nullptr);
    EXPECT_EQ(_rpWorldSetupSectorBoundingBoxes(world), world);
    // The world is destroyed while locked and too deep for the walk, yet TearDown still expects
    // all its leaves to be destructed.
    RpWorldDestroy(world);
}

TEST_P(WorldObjectTest, UnlockReportsMissingMaterialsAndBuildsWhatItCan)
{
    RwBBox box = Box(-10.0f, 10.0f);
    RpWorld *world = RpWorldCreate(&box);
    Graft(world, Plane(4, 0.0f, reinterpret_cast<RpSector *>(Leaf(2)), reinterpret_cast<RpSector *>(Leaf(1)), 0.0f,
                       0.0f));
    const std::string noMaterials = "Must have materials assigned to polygons to unlock the world";
    DebugRecorder::Get().Clear();
    ASSERT_EQ(RpWorldUnlock(world), world);
    // The message comes once for each sector, not for each polygon: the sectors hold 2 + 1 = 3
    // polygons, but there are two messages. The unlock itself succeeds, and the sectors get mesh
    // headers with no meshes.
    EXPECT_EQ(DebugRecorder::Get().Texts(rwDEBUGMESSAGE), (std::vector<std::string>{noMaterials, noMaterials}));
    for (RpWorldSector *s : Leaves(world))
        EXPECT_EQ(s->mesh->numMeshes, 0u);

    // A list with one material and one empty slot: polygons on the empty slot are skipped.
    RpWorldLock(world);
    RpMaterial *material = RpMaterialCreate();
    _rpMaterialListAppendMaterial(&world->matList, material);
    // Gives up the creator's reference; the list holds its own and keeps the material alive.
    RpMaterialDestroy(material);
    // Makes room for a second slot, which is then filled by hand with null and counted by hand,
    // since no material is appended for it.
    _rpMaterialListSetSize(&world->matList, 2);
    world->matList.materials[1] = nullptr;
    world->matList.numMaterials = 2;
    std::vector<RpWorldSector *> leaves = Leaves(world);
    // Of the left leaf's two polygons, the first stays on material 0 and the second moves to the
    // empty slot. The right leaf's one polygon stays on material 0.
    leaves[0]->polygons[1].matIndex = 1;
    DebugRecorder::Get().Clear();
    ASSERT_EQ(RpWorldUnlock(world), world);
    EXPECT_EQ(DebugRecorder::Get().Texts(rwDEBUGMESSAGE),
              (std::vector<std::string>{"All polygons in a world must have materials assigned to unlock the world"}));
    // One triangle of three indices is left in each sector; the left one would have more if the
    // polygon on the empty slot were kept.
    EXPECT_EQ(leaves[0]->mesh->totalIndices, 3u);
    EXPECT_EQ(leaves[1]->mesh->totalIndices, 3u);
    int meshes = 0;
    EXPECT_EQ(RpWorldSectorForAllMeshes(
                  leaves[0],
                  [](RpMesh *mesh, RpMeshHeader *, void *data) -> RpMesh * {
                      ++*static_cast<int *>(data);
                      return mesh;
                  },
                  &meshes),
              leaves[0]);
    EXPECT_EQ(meshes, 1);

    // Out of memory in the unlock's scratch tables or meshes fails it with E_RW_NOMEM.
    if (GetParam() == kPlainMode)
    {
        // A failed unlock must leave the world fit to be locked and unlocked again, since the next
        // round does just that with the failure one allocation later. The loop ends when an unlock
        // gets through.
        for (int n = 1;; n++)
        {
            RpWorldLock(world);
            TestMemory::Get().FailAllocation(n);
            RpWorld *unlocked = RpWorldUnlock(world);
            TestMemory::Get().FailAllocation(0);
            if (unlocked)
                break;
            EXPECT_EQ(TakeError().errorCode, E_RW_NOMEM) << n;
        }
    }
    RpWorldLock(world);
    EXPECT_EQ(RpWorldSectorForAllMeshes(leaves[0], [](RpMesh *m, RpMeshHeader *, void *) { return m; }, nullptr),
              nullptr)
        << "a locked sector has no meshes";
    world->matList.numMaterials = 1;   // the empty slot is not a material to release
    RpWorldDestroy(world);
}

TEST_P(WorldObjectTest, DestroyTakesClumpsAndLightsOutFirst)
{
    RwBBox box = Box(0.0f, 1.0f);
    RpWorld *world = RpWorldCreate(&box);
    RpClump *clump = RpClumpCreate();
    RpClumpSetFrame(clump, RwFrameCreate());
    RpAtomic *atomic = RpAtomicCreate();
    // The atomic uses the clump's own frame, so there is a single frame for both, and it goes with
    // the clump.
    RpAtomicSetFrame(atomic, RpClumpGetFrame(clump));
    RpClumpAddAtomic(clump, atomic);
    RpLight *point = RpLightCreate(rpLIGHTTYPEPOINT);
    RpLightSetFrame(point, RwFrameCreate());
    RpLight *ambient = RpLightCreate(rpLIGHTTYPEAMBIENT);
    ASSERT_EQ(RpWorldAddClump(world, clump), world);
    ASSERT_EQ(RpWorldAddLight(world, point), world);
    ASSERT_EQ(RpWorldAddLight(world, ambient), world);
    // The sector ties depend on the objects' placement, so the frames are synchronised before the
    // ties are checked. The two assertions below make sure there is something for the world's
    // destruction to undo.
    _rwFrameSyncDirty();
    ASSERT_FALSE(rwLinkListEmpty(&atomic->sectorTies));
    ASSERT_FALSE(rwLinkListEmpty(&point->sectorTies));

    std::vector<RpLight *> lights;
    RpWorldForAllLights(
        world,
        [](RpLight *light, void *data) {
            static_cast<std::vector<RpLight *> *>(data)->push_back(light);
            return light;
        },
        &lights);
    // The point light was added before the ambient one, so this is not the order of adding.
    EXPECT_EQ(lights, (std::vector<RpLight *>{ambient, point})) << "global lights first";

    DebugRecorder::Get().Clear();
    EXPECT_TRUE(RpWorldDestroy(world));
    // Two lights were in the world but give one message, and lights are reported before clumps.
    EXPECT_EQ(DebugRecorder::Get().Texts(rwDEBUGMESSAGE),
              (std::vector<std::string>{"Lights still exist in the world when world was destroyed",
                                        "Clumps still exist in the world when world was destroyed"}));
    // The clump and the lights outlive the world: they are taken out of it, not destroyed, and the
    // test still owns them.
    EXPECT_FALSE(rwLLLinkAttached(&clump->inWorldLink));
    EXPECT_FALSE(rwLLLinkAttached(&point->inWorldLink));
    EXPECT_FALSE(rwLLLinkAttached(&ambient->inWorldLink));
    EXPECT_EQ(RpClumpGetWorld(clump), nullptr);
    EXPECT_EQ(RpAtomicGetWorld(atomic), nullptr);
    EXPECT_EQ(RpLightGetWorld(point), nullptr);
    EXPECT_TRUE(rwLinkListEmpty(&atomic->sectorTies));
    EXPECT_TRUE(rwLinkListEmpty(&point->sectorTies));
    DebugRecorder::Get().Clear();
    RpClumpDestroy(clump);
    // Destroying a light does not destroy its frame, so the frame is fetched while the light still
    // exists. The ambient light was given none.
    RwFrame *lightFrame = RpLightGetFrame(point);
    RpLightDestroy(point);
    RwFrameDestroy(lightFrame);
    RpLightDestroy(ambient);
    EXPECT_TRUE(DebugRecorder::Get().Texts(rwDEBUGMESSAGE).empty());
}

TEST_P(WorldObjectTest, PipelineSlotsAndPluginRegistrationAfterOpen)
{
    RwBBox box = Box(0.0f, 1.0f);
    RpWorld *world = RpWorldCreate(&box);
    RpWorldSector *sector = Leaves(world)[0];
    // A made-up address that is stored and compared but not followed; nothing is rendered in this
    // test.
    auto *pipe = reinterpret_cast<RxPipeline *>(static_cast<uintptr_t>(0x2000));
    // Starts out non-null, so a getter that writes nothing would fail the check for an empty slot.
    // It is set to null before the sector's getter below for the same reason.
    RxPipeline *got = pipe;
    EXPECT_EQ(RpWorldGetSectorPipeline(world, &got), world);
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(RpWorldSetSectorPipeline(world, pipe), world);
    EXPECT_EQ(RpWorldGetSectorPipeline(world, &got), world);
    EXPECT_EQ(got, pipe);
    EXPECT_EQ(RpWorldSectorSetPipeline(sector, pipe), sector);
    got = nullptr;
    EXPECT_EQ(RpWorldSectorGetPipeline(sector, &got), sector);
    EXPECT_EQ(got, pipe);
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 0u) << "a world sector passes the sector type check";

    // Plug-in data lies behind the structure, so its offset cannot be less than the structure's
    // size.
    EXPECT_GE(RpWorldGetPluginOffset(kPluginID), static_cast<RwInt32>(sizeof(RpWorld)));
    EXPECT_GE(RpWorldSectorGetPluginOffset(kPluginID), static_cast<RwInt32>(sizeof(RpWorldSector)));
    // The ID is a new one, so the refusal is due to the module already being in use and not to a
    // duplicate. The assertion text confirms which check fired.
    EXPECT_LT(RpWorldRegisterPlugin(4, 0xFF92, nullptr, nullptr, nullptr), 0);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "!worldModule.numInstances"));
    EXPECT_LT(RpWorldSectorRegisterPlugin(4, 0xFF92, nullptr, nullptr, nullptr), 0);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "!sectorModule.numInstances"));
    RpWorldDestroy(world);
}

// Runs the whole set once for each engine mode. The tests read the mode with GetParam and make
// allocations fail in turn in plain mode alone.
INSTANTIATE_TEST_SUITE_P(Modes, WorldObjectTest, OSTELIN_ENGINE_MODES, EngineModeName);

} // namespace
