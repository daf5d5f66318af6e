// The skin plug-in as a module and as extensions: what the first open makes,
// close counting, skin types and pipelines of atomics made by code and read
// from streams, hierarchy links, skin ownership between geometries, and
// creation with its weight sort.
#include <cstdint>
#include <cstring>

#include "skin_test.h"

using namespace ostelin::test;

namespace
{

// Adds nothing to SkinTest; it only gives these tests a suite of their own. Tests that never call
// Start work on the plug-in as the fixture has opened it.
class SkinPluginTest : public SkinTest
{
};

// The requested types form a bit mask: 1 is there in each case, the first plug-in flag adds 2 and
// the second adds 4, so both together give 1 + 2 + 4 = 7.
TEST_F(SkinPluginTest, FirstOpenAsksForThePipelinesOfAttachedPluginsAndMakesAZeroedAlignedCache)
{
    struct Case
    {
        SkinPlugins plugins;
        RwUInt32 types;
    };
    const Case cases[] = {{{false, false}, 1}, {{true, false}, 3}, {{false, true}, 5}, {{true, true}, 7}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.types);
        // The mask is worked out when the skin plug-in opens, so each case needs a fresh start
        // with its own set of plug-ins.
        Start(c.plugins);
        EXPECT_EQ(_rpSkinGlobals.pipelineTypes, c.types);
        ASSERT_NE(_rpSkinGlobals.pipelines[0], nullptr);
        EXPECT_EQ(_rpSkinGlobals.pipelines[0]->pluginId, 0x116u);
        EXPECT_EQ(_rpSkinGlobals.pipelines[0]->pluginValue, 1u);
        EXPECT_EQ(_rpSkinGlobals.lastHierarchy, nullptr);
        const RwMatrix *cache = _rpSkinGetAlignedMatrixCache();
        ASSERT_NE(cache, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(cache) % 16, 0u);
        const auto *bytes = reinterpret_cast<const RwUInt8 *>(cache);
        // Counting the non-zero bytes over the whole cache gives one failure with a total, where a
        // check on each byte could give thousands.
        size_t nonZero = 0;
        for (size_t i = 0; i < sizeof(RwMatrix) * rpSKINMAXNUMBEROFMATRICES; i++)
            nonZero += bytes[i] != 0;
        EXPECT_EQ(nonZero, 0u);
    }
}

// The offsets the plug-in keeps for itself must equal the ones in the registries, or its accessors
// would read another plug-in's data. The atomic extension also has the always and rights
// callbacks; the geometry extension has no always callback.
TEST_F(SkinPluginTest, RegistersItsExtensionsAndStreamCallbacks)
{
    EXPECT_GT(_rpSkinGlobals.engineOffset, 0);
    EXPECT_EQ(RpAtomicGetPluginOffset(0x116), _rpSkinGlobals.atomicOffset);
    const RwPluginRegEntry *atomicEntry = _rwPluginRegistryFindEntry(&atomicTKList, 0x116);
    ASSERT_NE(atomicEntry, nullptr);
    EXPECT_TRUE(atomicEntry->readCB && atomicEntry->writeCB && atomicEntry->getSizeCB && atomicEntry->alwaysCB &&
                atomicEntry->rightsCB);
    const RwPluginRegEntry *geometryEntry = _rwPluginRegistryFindEntry(&geometryTKList, 0x116);
    ASSERT_NE(geometryEntry, nullptr);
    EXPECT_EQ(geometryEntry->offset, _rpSkinGlobals.geometryOffset);
    EXPECT_TRUE(geometryEntry->readCB && geometryEntry->writeCB && geometryEntry->getSizeCB);
    EXPECT_EQ(geometryEntry->alwaysCB, nullptr);
}

// The count starts at 1 from the engine's open. The first close takes it to 0 and drops the cache
// and pipelines; the second must assert and leave it at 0 instead of going to -1.
TEST_F(SkinPluginTest, ClosingMoreOftenThanOpenedIsRefused)
{
    // Only the address matters: open and close hand the instance pointer back as their sign of
    // success.
    static int instance = 0;
    EXPECT_EQ(_rpSkinClose(&instance, 0, 0), &instance);
    EXPECT_EQ(_rpSkinGlobals.module.numInstances, 0);
    EXPECT_EQ(_rpSkinGlobals.matrixCache.matrices, nullptr);
    EXPECT_EQ(_rpSkinGlobals.pipelines[0], nullptr);
    // Clearing here makes sure that the assertion found below comes from the second close and not
    // from the first.
    DebugRecorder::Get().Clear();
    _rpSkinClose(&instance, 0, 0);
    EXPECT_TRUE(Asserted("0 < _rpSkinGlobals.module.numInstances"));
    EXPECT_EQ(_rpSkinGlobals.module.numInstances, 0);
    // Opened again, the engine's own close balances it.
    EXPECT_EQ(_rpSkinOpen(&instance, 0, 0), &instance);
    EXPECT_EQ(_rpSkinGlobals.module.numInstances, 1);
}

TEST_F(SkinPluginTest, SkinsStillAliveAtTheLastCloseAreReleasedAndTheirGeometriesForgetThem)
{
    static int instance = 0;
    // Two skins are left alive on purpose, one held by a geometry and one that no geometry points
    // to. After the last close neither skin may be used again, so the test keeps no pointer to
    // them.
    RpGeometry *geometry = MakeGeometry(1);
    RpSkinGeometrySetSkin(geometry, MakeSkin({{1, 0, 0, 0}}, {{0, 0, 0, 0}}, 1));
    MakeSkin({{1, 0, 0, 0}}, {{0, 0, 0, 0}}, 1);  // on no geometry
    _rpSkinClose(&instance, 0, 0);
    // The extension slot is read directly because the module is closed at this point. A pointer
    // left there would dangle, and destroying the geometry later would follow it.
    EXPECT_EQ(*RPSKINGEOMETRYGETDATA(geometry), nullptr);
    // Opening again restores the count of 1 that the engine's own close expects, and has the
    // plug-in running when the geometry is destroyed.
    _rpSkinOpen(&instance, 0, 0);
    RpGeometryDestroy(geometry);
}

// Each round makes the open fail one allocation later, until it succeeds. If the open needs three
// allocations, rounds 1 to 3 fail and round 4 gets through. A failed open must leave the instance
// count at 0 and as many live blocks as before.
TEST_F(SkinPluginTest, AFailedAllocationFailsTheOpenWithNothingLeft)
{
    static int instance = 0;
    _rpSkinClose(&instance, 0, 0);
    for (int n = 1;; n++)
    {
        // Bounds the loop, so an open that never succeeds fails the test instead of hanging it.
        ASSERT_LT(n, 10);
        const size_t live = TestMemory::Get().live.size();
        TestMemory::Get().FailFrom(n);
        void *opened = _rpSkinOpen(&instance, 0, 0);
        // Failures are switched off right after the open, so that they touch nothing but the call
        // under test.
        TestMemory::Get().FailFrom(0);
        if (opened)
            break;
        EXPECT_EQ(_rpSkinGlobals.module.numInstances, 0);
        EXPECT_EQ(TestMemory::Get().live.size(), live) << "allocation " << n;
    }
    // The round that succeeded is not closed here: its open replaces the one closed at the top.
    EXPECT_EQ(_rpSkinGlobals.module.numInstances, 1);
}

// A skinned atomic of two vertices on bones 0 and 1.
struct SkinnedAtomic
{
    RpAtomic *atomic = nullptr;
    RpGeometry *geometry = nullptr;
    // The atomic goes first, giving up its own reference to the geometry; the second call then
    // drops the reference kept from creation.
    void Destroy()
    {
        RpAtomicDestroy(atomic);
        RpGeometryDestroy(geometry);
    }
};

// No skin type is set, so the atomic has a skinned geometry but no skin pipeline yet. The caller
// must call Destroy.
SkinnedAtomic MakeSkinnedAtomic()
{
    SkinnedAtomic s;
    s.geometry = MakeGeometry(2);
    RpSkinGeometrySetSkin(s.geometry, MakeSkin({{1, 0, 0, 0}, {1, 0, 0, 0}}, {{0, 0, 0, 0}, {1, 0, 0, 0}}, 2));
    s.atomic = RpAtomicCreate();
    RpAtomicSetGeometry(s.atomic, s.geometry, 0);
    return s;
}

// The type is read from the atomic's pipeline, not stored on the atomic. With no pipeline the
// query asserts and gives rpNASKINTYPE; with a pipeline the skin plug-in did not make, it gives
// rpNASKINTYPE too.
TEST_F(SkinPluginTest, AtomicTypeIsTheSkinPipelinesDataAndZeroElsewhere)
{
    SkinnedAtomic s = MakeSkinnedAtomic();
    DebugRecorder::Get().Clear();
    EXPECT_EQ(RpSkinAtomicGetType(s.atomic), rpNASKINTYPE);
    EXPECT_TRUE(Asserted("NULL != pipeline"));

    RxPipeline *other = RxPipelineCreate();
    RpAtomicSetPipeline(s.atomic, other);
    EXPECT_EQ(RpSkinAtomicGetType(s.atomic), rpNASKINTYPE);

    // Every type lands on the one generic skin pipeline; the missing plug-ins demote it aloud.
    struct Case
    {
        RpSkinType type;
        const char *message;
    };
    const Case cases[] = {
        {rpSKINTYPEGENERIC, nullptr},
        {rpSKINTYPEMATFX, "Attempting to load a SKINMATFX object without the RpMatFX plugin attached. Object "
                          "demoted to SKINGENERIC."},
        {rpSKINTYPETOON, "Attempting to load a SKINTOON object without the RpToon plugin attached. Object demoted "
                         "to SKINGENERIC."},
    };
    for (const Case &c : cases)
    {
        DebugRecorder::Get().Clear();
        EXPECT_EQ(RpSkinAtomicSetType(s.atomic, c.type), s.atomic);
        // Whatever type was asked for, the generic one is read back, because all three requests
        // end on the same pipeline.
        EXPECT_EQ(RpSkinAtomicGetType(s.atomic), rpSKINTYPEGENERIC);
        // The count also proves that the generic request stays silent and that a demotion is
        // reported exactly once.
        EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGMESSAGE), c.message ? 1u : 0u);
        if (c.message)
        {
            EXPECT_TRUE(Messaged(c.message));
        }
    }
    s.Destroy();
    RxPipelineDestroy(other);
}

// Each case streams in a two-vertex atomic, with or without a skin and with an optional rights
// sub-chunk whose extra data carries the skin type. A skinned atomic ends on the generic pipeline
// even without rights data. An atomic without a skin gets no pipeline, even when rights data asks
// for one.
TEST_F(SkinPluginTest, AtomicsReadFromStreamsTakeTheirTypeAndPipeline)
{
    const char *matfxDemoted = "Attempting to load a SKINMATFX object without the RpMatFX plugin attached. Object "
                               "demoted to SKINGENERIC.";
    struct Case
    {
        const char *name;
        SkinPlugins plugins;
        bool skinned;
        std::vector<RwUInt8> extension;
        RpSkinType type;          // of the pipeline the atomic ends on
        const char *message;
    };
    // With RpMatFX attached the type still reads back as generic; what changes against the case
    // before it is that no demotion message appears.
    const Case cases[] = {
        {"plain skinned atomic", {}, true, {}, rpSKINTYPEGENERIC, nullptr},
        {"matfx rights without matfx", {}, true, RightsSubChunk(0x116, 2), rpSKINTYPEGENERIC, matfxDemoted},
        {"matfx rights with matfx", {true, false}, true, RightsSubChunk(0x116, 2), rpSKINTYPEGENERIC, nullptr},
        {"toon rights without toon", {}, true, RightsSubChunk(0x116, 3), rpSKINTYPEGENERIC,
         "Attempting to load a SKINTOON object without the RpToon plugin attached. Object demoted to SKINGENERIC."},
        {"no skin", {}, false, RightsSubChunk(0x116, 2), rpNASKINTYPE, nullptr},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        Start(c.plugins);
        RpAtomic *atomic = ReadAtomicChunk(SkinnedAtomicChunk(c.skinned, c.extension));
        ASSERT_NE(atomic, nullptr);
        RxPipeline *pipeline = nullptr;
        RpAtomicGetPipeline(atomic, &pipeline);
        EXPECT_EQ(pipeline != nullptr, c.type != rpNASKINTYPE);
        // Asking for the type without a pipeline would assert, so the unskinned case stops at the
        // null check above.
        if (pipeline)
        {
            EXPECT_EQ(RpSkinAtomicGetType(atomic), c.type);
        }
        EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGMESSAGE), c.message ? 1u : 0u);
        if (c.message)
        {
            EXPECT_TRUE(Messaged(c.message));
        }
        // The geometry is borrowed from the atomic without a new reference, so it has to be looked
        // at before the atomic is destroyed.
        RpGeometry *geometry = RpAtomicGetGeometry(atomic);
        EXPECT_EQ(RpSkinGeometryGetSkin(geometry) != nullptr, c.skinned);
        RpAtomicDestroy(atomic);
    }
}

TEST_F(SkinPluginTest, HierarchyLinksAreSharedByClonesAndLimitedTo256Nodes)
{
    // The two node counts lie on either side of the limit: 256 is the largest accepted and 257 the
    // smallest refused. No node flags or IDs are passed, since only the count matters here.
    RpHAnimHierarchy *small = RpHAnimHierarchyCreate(256, nullptr, nullptr, 0, sizeof(RpHAnimStdInterpFrame));
    RpHAnimHierarchy *large = RpHAnimHierarchyCreate(257, nullptr, nullptr, 0, sizeof(RpHAnimStdInterpFrame));
    ASSERT_TRUE(small && large);
    RpAtomic *atomic = RpAtomicCreate();
    EXPECT_EQ(RpSkinAtomicGetHAnimHierarchy(atomic), nullptr);
    EXPECT_EQ(RpSkinAtomicSetHAnimHierarchy(atomic, small), atomic);

    DebugRecorder::Get().Clear();
    // A refused hierarchy returns null and leaves the earlier link in place.
    EXPECT_EQ(RpSkinAtomicSetHAnimHierarchy(atomic, large), nullptr);
    EXPECT_TRUE(Asserted("(!hierarchy) || (hierarchy->numNodes <= rpSKINMAXNUMBEROFMATRICES)"));
    EXPECT_EQ(RpSkinAtomicGetHAnimHierarchy(atomic), small);

    RpAtomic *clone = RpAtomicClone(atomic);
    ASSERT_NE(clone, nullptr);
    // The clone points to the very same hierarchy, not to a copy of it.
    EXPECT_EQ(RpSkinAtomicGetHAnimHierarchy(clone), small);
    EXPECT_EQ(RpSkinAtomicSetHAnimHierarchy(atomic, nullptr), atomic);
    EXPECT_EQ(RpSkinAtomicGetHAnimHierarchy(atomic), nullptr);
    RpAtomicDestroy(clone);
    RpAtomicDestroy(atomic);
    // Atomics only link to hierarchies and do not own them, so the hierarchies are destroyed by
    // hand, after both atomics are gone.
    RpHAnimHierarchyDestroy(small);
    RpHAnimHierarchyDestroy(large);
}

// If the copy kept the source's skin pointer, two geometries would claim one skin, and destroying
// the first would leave the other with a dangling pointer. Running both orders of destruction
// covers each side of that.
TEST_F(SkinPluginTest, ASortedCopyHasNoSkinAndEitherMayBeDestroyedFirst)
{
    RpMaterial *material = RpMaterialCreate();
    for (bool sourceFirst : {true, false})
    {
        SCOPED_TRACE(sourceFirst ? "source first" : "copy first");
        RpGeometry *source = RpGeometryCreate(3, 1, rpGEOMETRYPOSITIONS);
        ASSERT_NE(source, nullptr);
        RpGeometryTriangleSetVertexIndices(source, &source->triangles[0], 2, 1, 0);
        RpGeometryTriangleSetMaterial(source, &source->triangles[0], material);
        // A new geometry starts out locked. Unlocking it after the triangle is filled in builds
        // the meshes that the sort by material works from.
        ASSERT_NE(RpGeometryUnlock(source), nullptr);
        RpSkin *skin = MakeSkin({{1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}}, {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}}, 2);
        ASSERT_EQ(RpSkinGeometrySetSkin(source, skin), source);
        DebugRecorder::Get().Clear();
        RpGeometry *copy = RpGeometrySortByMaterial(source, nullptr);
        ASSERT_NE(copy, nullptr);
        // Copying a skinned geometry raises an assertion whose text is just 0, yet the copy is
        // still returned and usable.
        EXPECT_TRUE(Asserted("0"));
        EXPECT_EQ(RpSkinGeometryGetSkin(copy), nullptr);
        EXPECT_EQ(RpSkinGeometryGetSkin(source), skin);
        RpGeometryDestroy(sourceFirst ? source : copy);
        RpGeometryDestroy(sourceFirst ? copy : source);
    }
    RpMaterialDestroy(material);
}

TEST_F(SkinPluginTest, ASkinHasOneGeometryAndTheRightVertexCount)
{
    RpGeometry *g1 = MakeGeometry(2);
    RpGeometry *g2 = MakeGeometry(2);
    RpGeometry *g3 = MakeGeometry(3);
    RpSkin *a = MakeSkin({{1, 0, 0, 0}, {1, 0, 0, 0}}, {{0, 0, 0, 0}, {1, 0, 0, 0}}, 2);
    RpSkin *b = MakeSkin({{1, 0, 0, 0}, {1, 0, 0, 0}}, {{1, 0, 0, 0}, {0, 0, 0, 0}}, 2);
    ASSERT_EQ(RpSkinGeometrySetSkin(g1, a), g1);
    // Setting the same skin on the same geometry again is accepted; only a different geometry is
    // refused while the skin is in use.
    EXPECT_EQ(RpSkinGeometrySetSkin(g1, a), g1);

    DebugRecorder::Get().Clear();
    // The skin has two vertices and the geometry three. The refusal must leave the skin
    // unattached, because it is set on the first geometry further down.
    EXPECT_EQ(RpSkinGeometrySetSkin(g3, b), nullptr);
    EXPECT_TRUE(Asserted("skin->numVertices == geometry->numVertices"));
    EXPECT_EQ(RpSkinGeometryGetSkin(g3), nullptr);
    DebugRecorder::Get().Clear();
    EXPECT_EQ(RpSkinGeometrySetSkin(g2, a), nullptr);
    EXPECT_TRUE(Asserted("NULL == skin->geometry || skin->geometry == geometry"));
    EXPECT_EQ(RpSkinGeometryGetSkin(g2), nullptr);

    // Another skin replaces the first, which stays alive and unchanged, and free to be set elsewhere.
    ASSERT_EQ(RpSkinGeometrySetSkin(g1, b), g1);
    // Vertex 1 of this skin uses bones {1, 0, 0, 0}, and the first bone sits in the lowest byte of
    // the packed word, so the word is 1.
    EXPECT_EQ(RpSkinGetVertexBoneIndices(a)[1], 1u);
    EXPECT_EQ(RpSkinGeometrySetSkin(g2, a), g2);

    // Destroying a skin still set on a geometry leaves the geometry without it.
    RpSkinDestroy(b);
    // The link works both ways: the skin knows its geometry and clears the slot there when it is
    // destroyed.
    EXPECT_EQ(RpSkinGeometryGetSkin(g1), nullptr);
    RpGeometryDestroy(g1);
    RpGeometryDestroy(g2);
    RpGeometryDestroy(g3);
}

// Setting a skin reorders its own data in place. Weights go from large to small and each bone
// index moves with its weight: 0.2, 0.5, 0.3 on bones 7, 3, 5 become 0.5, 0.3, 0.2 on bones 3, 5,
// 7.
TEST_F(SkinPluginTest, SettingASkinSortsEachVertexsWeightsAndTheUsedBones)
{
    struct Vertex
    {
        std::array<RwReal, 4> weights;
        std::array<RwUInt8, 4> bones;
        std::array<RwReal, 4> sortedWeights;
        std::array<RwUInt8, 4> sortedBones;
    };
    // The second vertex adds up to 1.3 and keeps its values, so sorting does not normalise. The
    // last has two equal weights and must keep bone 8 before bone 1, so ties are not swapped.
    const Vertex vertices[] = {
        {{0.2f, 0.5f, 0.3f, 0}, {7, 3, 5, 9}, {0.5f, 0.3f, 0.2f, 0}, {3, 5, 7, 9}},
        {{1.0f, 0.3f, 0, 0}, {6, 2, 0, 0}, {1.0f, 0.3f, 0, 0}, {6, 2, 0, 0}},
        {{0.1f, 0.2f, 0.3f, 0.4f}, {1, 2, 3, 4}, {0.4f, 0.3f, 0.2f, 0.1f}, {4, 3, 2, 1}},
        {{0.5f, 0.5f, 0, 0}, {8, 1, 0, 0}, {0.5f, 0.5f, 0, 0}, {8, 1, 0, 0}},
    };
    std::vector<std::array<RwReal, 4>> weights;
    std::vector<std::array<RwUInt8, 4>> bones;
    for (const Vertex &v : vertices)
    {
        weights.push_back(v.weights);
        bones.push_back(v.bones);
    }
    RpSkin *skin = MakeSkin(weights, bones, 10);
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->maxWeightCount, 4);
    // Found in order of first use; sorted once the skin is set.
    const std::vector<RwUInt8> found(skin->boneData.usedBoneList, skin->boneData.usedBoneList + skin->numUsedBones);
    // Vertex 0 gives 7, 3, 5, and its bone 9 is left out for having weight 0. Vertex 1 adds 6 and
    // 2, vertex 2 adds 1 and 4, as 2 and 3 are known, and vertex 3 adds 8.
    EXPECT_EQ(found, (std::vector<RwUInt8>{7, 3, 5, 6, 2, 1, 4, 8}));

    RpGeometry *geometry = MakeGeometry(4);
    ASSERT_EQ(RpSkinGeometrySetSkin(geometry, skin), geometry);
    for (size_t i = 0; i < std::size(vertices); i++)
    {
        SCOPED_TRACE(i);
        const RwMatrixWeights &w = RpSkinGetVertexBoneWeights(skin)[i];
        // Exact comparison of floats works here because the sort only moves the weights and does
        // no arithmetic on them.
        EXPECT_EQ((std::array<RwReal, 4>{w.w0, w.w1, w.w2, w.w3}), vertices[i].sortedWeights);
        EXPECT_EQ(RpSkinGetVertexBoneIndices(skin)[i], PackBones(vertices[i].sortedBones));
    }
    const std::vector<RwUInt8> sorted(skin->boneData.usedBoneList, skin->boneData.usedBoneList + skin->numUsedBones);
    EXPECT_EQ(sorted, (std::vector<RwUInt8>{1, 2, 3, 4, 5, 6, 7, 8}));
    // This is the bone count passed at creation, not the eight bones the vertices really use.
    EXPECT_EQ(RpSkinGetNumBones(skin), 10);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(RpSkinGetSkinToBoneMatrices(skin)) % 16, 0u);
    EXPECT_FALSE(RpSkinIsSplit(skin));
    RpGeometryDestroy(geometry);
}

// The weight count of a skin is the largest number of non-zero weights on one vertex. In the third
// case the vertices have two and three, so the skin's count is 3.
TEST_F(SkinPluginTest, WeightCountsAndCreationRefusals)
{
    struct Case
    {
        std::vector<std::array<RwReal, 4>> weights;
        RwInt32 maxWeights;
    };
    const Case cases[] = {
        {{{1, 0, 0, 0}, {1, 0, 0, 0}}, 1},
        {{{1, 0, 0, 0}, {0.5f, 0.5f, 0, 0}}, 2},
        {{{0.5f, 0.5f, 0, 0}, {0.4f, 0.3f, 0.3f, 0}}, 3},
        {{{0.25f, 0.25f, 0.25f, 0.25f}, {1, 0, 0, 0}}, 4},
    };
    for (const Case &c : cases)
    {
        RpSkin *skin = MakeSkin(c.weights, {{0, 1, 2, 3}, {0, 1, 2, 3}}, 4);
        ASSERT_NE(skin, nullptr);
        EXPECT_EQ(skin->maxWeightCount, c.maxWeights);
        // Both vertices name bones 0 to 3 in order, so with n weights in use exactly the bones 0
        // to n - 1 count as used, and the two numbers agree.
        EXPECT_EQ(skin->numUsedBones, c.maxWeights);
        RpSkinDestroy(skin);
    }

    DebugRecorder::Get().Clear();
    // The check looks at the first weight alone, as raw bits, so a vertex whose first weight is
    // zero raises the assertion.
    RpSkin *zero = MakeSkin({{0, 0, 0, 0}}, {{0, 0, 0, 0}}, 1);
    EXPECT_TRUE(Asserted("0 != *((RwUInt32 *)(&matrixWeights[i].w0))"));
    RpSkinDestroy(zero);
    // One valid set of arguments serves all the calls below. Each refusal changes a single
    // argument, so that argument must be what causes the null result.
    const RwMatrixWeights w = {1, 0, 0, 0};
    const RwUInt32 index = 0;
    RwMatrix identity;
    RwMatrixSetIdentity(&identity);
    EXPECT_EQ(RpSkinCreate(0, 1, &w, &index, &identity), nullptr);
    EXPECT_EQ(RpSkinCreate(1, 0, &w, &index, &identity), nullptr);
    EXPECT_EQ(RpSkinCreate(1, 1, nullptr, &index, &identity), nullptr);
    EXPECT_TRUE(Asserted("NULL != vertexWeights"));

    // Every allocation of a creation fails in turn; nothing is left.
    for (int n = 1;; n++)
    {
        ASSERT_LT(n, 10);
        // Taken anew in each round, so a leak is charged to the allocation count that caused it.
        const size_t live = TestMemory::Get().live.size();
        TestMemory::Get().FailFrom(n);
        RpSkin *skin = RpSkinCreate(1, 1, &w, &index, &identity);
        TestMemory::Get().FailFrom(0);
        if (skin)
        {
            // The first creation that succeeds ends the loop; its skin is destroyed here because
            // no geometry ever takes it.
            RpSkinDestroy(skin);
            break;
        }
        EXPECT_EQ(TestMemory::Get().live.size(), live);
    }
}

} // namespace
