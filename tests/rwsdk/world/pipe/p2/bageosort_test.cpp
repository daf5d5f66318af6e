// Geometry vertex order: which geometries count as sorted (shared ranges,
// unused materials, native geometries, triangles without a listed material),
// the sorted copy (a vertex shared by two materials, the vertex map, per-vertex
// data, random geometries), plug-in data copied by each plug-in's own rule so
// a pointer-owning block is freed once whichever geometry goes first, and
// allocation failures at every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>

#include "../../geometry_fixture.h"
#include "rpworldpriv.h"

using namespace ostelin::test;

namespace
{

// A geometry plug-in owning a heap block (copied by its copy callback), and one without a
// copy callback whose constructor writes a marker.
constexpr RwUInt32 kOwnerPluginID = 0xFF70;
constexpr RwUInt32 kPlainPluginID = 0xFF71;
constexpr RwUInt32 kMarker = 0x5A5A5A5A;
RwInt32 s_OwnerOffset = -1;
RwInt32 s_PlainOffset = -1;
// Blocks made by the copy callback or by a test's own new, against blocks freed by the destructor
// callback. A test that allocates a block by hand must raise s_BlocksMade itself.
int s_BlocksMade = 0;
int s_BlocksFreed = 0;

RwUInt32 *&OwnedBlock(void *geometry) { return *RWPLUGINOFFSET(RwUInt32 *, geometry, s_OwnerOffset); }
RwUInt32 &PlainWord(void *geometry) { return *RWPLUGINOFFSET(RwUInt32, geometry, s_PlainOffset); }

// Has to run between engine initialisation and opening, since registering a plug-in enlarges the
// geometry object. A negative offset is a failed registration, which makes the attach fail.
bool AttachWithPlugins()
{
    if (!RpWorldPluginAttach())
        return false;
    // The constructor nulls the pointer, so the destructor and copy callbacks can skip geometries
    // that were never given a block.
    s_OwnerOffset = RpGeometryRegisterPlugin(
        sizeof(RwUInt32 *), kOwnerPluginID,
        [](void *object, RwInt32 offset, RwInt32) -> void * {
            *RWPLUGINOFFSET(RwUInt32 *, object, offset) = nullptr;
            return object;
        },
        [](void *object, RwInt32 offset, RwInt32) -> void * {
            RwUInt32 *block = *RWPLUGINOFFSET(RwUInt32 *, object, offset);
            if (block)
            {
                delete block;
                s_BlocksFreed++;
            }
            return object;
        },
        [](void *dst, const void *src, RwInt32 offset, RwInt32) -> void * {
            // Allocates a block for the copy instead of sharing the source's, since each
            // geometry's destructor deletes what its own pointer holds.
            const RwUInt32 *block = *RWPLUGINOFFSET(RwUInt32 *, const_cast<void *>(src), offset);
            if (block)
            {
                *RWPLUGINOFFSET(RwUInt32 *, dst, offset) = new RwUInt32(*block);
                s_BlocksMade++;
            }
            return dst;
        });
    s_PlainOffset = RpGeometryRegisterPlugin(
        sizeof(RwUInt32), kPlainPluginID,
        [](void *object, RwInt32 offset, RwInt32) -> void * {
            *RWPLUGINOFFSET(RwUInt32, object, offset) = kMarker;
            return object;
        },
        nullptr, nullptr);
    return s_OwnerOffset >= 0 && s_PlainOffset >= 0;
}

class SortTest : public GeometryTest
{
  protected:
    void SetUp() override
    {
        s_BlocksMade = 0;
        s_BlocksFreed = 0;
        GeometryTest::SetUp();
    }
    void TearDown() override
    {
        GeometryTest::TearDown();
        EXPECT_EQ(s_BlocksMade, s_BlocksFreed) << "every plug-in block freed once";
    }
    EnginePluginHook BeforeOpen() const override { return AttachWithPlugins; }

    static bool Sorted(const RpGeometry *geometry)
    {
        // Starts at 2, which is neither TRUE nor FALSE, so a call that writes no answer is
        // noticed.
        RwBool result = 2;
        EXPECT_EQ(RpGeometryIsCorrectlySorted(geometry, &result), geometry);
        EXPECT_NE(result, 2);
        return result == TRUE;
    }
};

TEST_P(SortTest, SortedMeansEveryMaterialHasAVertexRangeOfItsOwn)
{
    NewMaterial();
    NewMaterial();
    NewMaterial();   // never used
    struct Case
    {
        const char *what;
        RwInt32 numVerts;
        std::vector<TestTriangle> triangles;
        bool sorted;
    };
    // In the second case material 0 covers vertices 0 to 2 and material 1 covers 1 to 3, so the
    // ranges overlap. In the fourth the triangle (0, 4, 5) reaches into both ranges, but having no
    // material it counts for neither.
    const Case cases[] = {
        {"one material using every vertex", 4, {{0, 1, 2, 0}, {1, 2, 3, 0}}, true},
        {"two materials sharing a range", 4, {{0, 1, 2, 0}, {1, 2, 3, 1}}, false},
        {"two materials in blocks of their own", 6, {{0, 1, 2, 0}, {3, 4, 5, 1}}, true},
        {"a triangle without a material is not drawn", 6, {{0, 1, 2, 0}, {0, 4, 5, -1}, {3, 4, 5, 1}}, true},
        {"no triangles", 3, {}, true},
    };
    for (const Case &c : cases)
    {
        RpGeometry *geometry = Build(c.numVerts, c.triangles);
        EXPECT_EQ(Sorted(geometry), c.sorted) << c.what;
        RpGeometryDestroy(geometry);
    }

    RpGeometry *native = RpGeometryCreate(3, 5, rpGEOMETRYNATIVE);
    EXPECT_TRUE(Sorted(native)) << "a native geometry";
    RpGeometryDestroy(native);
}

TEST_P(SortTest, ASharedVertexBecomesOneVertexPerMaterial)
{
    NewMaterial();
    NewMaterial();
    // Vertex 0 is the shared one. The triangle of material 1 comes first, so triangle order and
    // material order differ and a mix-up would show.
    RpGeometry *source = Build(5, {{3, 4, 0, 1}, {0, 1, 2, 0}}, rpGEOMETRYPRELIT | rpGEOMETRYTEXTURED | rpGEOMETRYNORMALS);
    // Each per-vertex value carries its source index v, so a sorted vertex can be traced back to
    // where it came from.
    for (RwUInt8 v = 0; v < 5; v++)
    {
        source->preLitLum[v] = {v, 0, 0, 255};
        source->texCoords[0][v] = {static_cast<RwReal>(v), 0.5f};
        source->morphTarget[0].normals[v] = {0, 0, static_cast<RwReal>(v)};
    }
    RpGeometryAddMorphTarget(source);
    for (RwInt32 v = 0; v < 5; v++)
        source->morphTarget[1].verts[v] = {0, 0, static_cast<RwReal>(-v)};
    OwnedBlock(source) = new RwUInt32(42);
    s_BlocksMade++;
    // Differs from kMarker, so a raw copy of the plug-in's bytes would be noticed in the sorted
    // geometry.
    PlainWord(source) = 1;
    ASSERT_FALSE(Sorted(source));

    // Static because a lambda passed as a plain function pointer cannot capture; cleared since the
    // test runs once per engine mode.
    static std::vector<RwUInt16> s_Map;
    s_Map.clear();
    RpGeometry *sorted = RpGeometrySortByMaterial(source, [](RpGeometry *, RpGeometry *dest, RwUInt16 *map,
                                                             RwUInt16 count) {
        s_Map.assign(map, map + count);
        EXPECT_EQ(dest->mesh, nullptr) << "called before the unlock";
        return dest;
    });
    ASSERT_NE(sorted, nullptr);
    // Entry i names the source vertex of sorted vertex i. Material 0 takes source vertices 0, 1, 2
    // as 0 to 2, and material 1 takes 0, 3, 4 as 3 to 5, so the source triangle (3, 4, 0) becomes
    // (4, 5, 3).
    EXPECT_EQ(s_Map, (std::vector<RwUInt16>{0, 1, 2, 0, 3, 4}));
    EXPECT_EQ(RpGeometryGetNumVertices(sorted), 6);
    EXPECT_TRUE(Sorted(sorted));
    EXPECT_NE(sorted->mesh, nullptr);
    EXPECT_EQ(sorted->triangles[0].matIndex, 1);
    EXPECT_EQ(sorted->triangles[0].vertIndex[0], 4);
    EXPECT_EQ(sorted->triangles[0].vertIndex[2], 3);
    EXPECT_EQ(sorted->triangles[1].vertIndex[0], 0);
    EXPECT_EQ(RpGeometryGetNumMorphTargets(sorted), 2);
    EXPECT_EQ(sorted->morphTarget[1].verts[5].z, -4.0f);
    EXPECT_EQ(sorted->morphTarget[0].verts[4].x, 3.0f);
    EXPECT_EQ(sorted->morphTarget[0].normals[3].z, 0.0f);
    EXPECT_EQ(sorted->preLitLum[4].red, 3);
    EXPECT_EQ(sorted->texCoords[0][5].u, 4.0f);
    // Source z in this target runs from 0 to -4, so the sphere has its centre halfway, at -2.
    EXPECT_EQ(sorted->morphTarget[1].boundingSphere.center.z, -2.0f);
    EXPECT_EQ(RpGeometryGetNumMaterials(sorted), 2);
    EXPECT_EQ(RpGeometryGetMaterial(sorted, 1), materials[1]);

    // The owning block was copied by its plug-in; the plain one keeps its constructed value.
    ASSERT_NE(OwnedBlock(sorted), nullptr);
    EXPECT_NE(OwnedBlock(sorted), OwnedBlock(source));
    EXPECT_EQ(*OwnedBlock(sorted), 42u);
    EXPECT_EQ(PlainWord(sorted), kMarker);
    EXPECT_EQ(source->numVertices, 5) << "the source is unchanged";
    EXPECT_TRUE(RpGeometryValidatePlugins(sorted));

    // Either order of destruction frees each block once (tear-down counts; ASan sees doubles).
    if (GetParam() == kFreeListMode)
    {
        RpGeometryDestroy(source);
        RpGeometryDestroy(sorted);
    }
    else
    {
        RpGeometryDestroy(sorted);
        RpGeometryDestroy(source);
    }
}

TEST_P(SortTest, RandomGeometriesSortToCorrectlySortedCopiesOfTheSameTriangles)
{
    std::mt19937 random(114);
    for (int m = 0; m < 4; m++)
        NewMaterial();
    for (int round = 0; round < 30; round++)
    {
        // Between 1 and 30 vertices, so the modulo below never divides by zero; the triangle count
        // runs from 0 to 39.
        const RwInt32 numVerts = 1 + static_cast<RwInt32>(random() % 30);
        std::vector<TestTriangle> triangles(random() % 40);
        // Vertex indices may repeat within a triangle and some vertices may be unused. Braced
        // initialisers are evaluated left to right, so the random numbers are taken in a fixed
        // order.
        for (TestTriangle &t : triangles)
            t = {static_cast<RwUInt16>(random() % numVerts), static_cast<RwUInt16>(random() % numVerts),
                 static_cast<RwUInt16>(random() % numVerts), static_cast<int>(random() % 4)};
        RpGeometry *source = Build(numVerts, triangles);
        RpGeometry *sorted = RpGeometrySortByMaterial(source, nullptr);
        ASSERT_NE(sorted, nullptr);
        EXPECT_TRUE(Sorted(sorted)) << "round " << round;
        ASSERT_EQ(sorted->numTriangles, source->numTriangles);
        for (RwInt32 t = 0; t < source->numTriangles; t++)
        {
            EXPECT_EQ(sorted->triangles[t].matIndex, source->triangles[t].matIndex);
            for (int k = 0; k < 3; k++)
            {
                // Build puts vertex i at (i, 2i, 0), so equal positions mean the same source
                // vertex. Triangles are compared index by index because the sort keeps their
                // order.
                const RwV3d a = source->morphTarget[0].verts[source->triangles[t].vertIndex[k]];
                const RwV3d b = sorted->morphTarget[0].verts[sorted->triangles[t].vertIndex[k]];
                EXPECT_EQ(std::tie(a.x, a.y, a.z), std::tie(b.x, b.y, b.z)) << "round " << round;
            }
        }
        RpGeometryDestroy(sorted);
        RpGeometryDestroy(source);
    }
}

TEST_P(SortTest, AVertexOutsideTheGeometryOrANativeSourceIsRefused)
{
    NewMaterial();
    RpGeometry *source = Build(3, {{0, 1, 2, 0}});
    // Valid indices are 0 to 2, so 3 is the first one past the end.
    source->triangles[0].vertIndex[1] = 3;
    EXPECT_EQ(RpGeometrySortByMaterial(source, nullptr), nullptr);
    RpGeometryDestroy(source);

    // A native geometry has no triangles or vertices to gather.
    RpGeometry *native = RpGeometryCreate(3, 1, rpGEOMETRYNATIVE);
    EXPECT_EQ(RpGeometrySortByMaterial(native, nullptr), nullptr);
    RpGeometryDestroy(native);
}

INSTANTIATE_TEST_SUITE_P(Modes, SortTest, OSTELIN_ENGINE_MODES, EngineModeName);

class SortMemoryTest : public SortTest
{
};

TEST_P(SortMemoryTest, EveryFailedAllocationGivesNullAndLeavesNothing)
{
    NewMaterial();
    NewMaterial();
    RpGeometry *source = Build(5, {{0, 1, 2, 0}, {0, 3, 4, 1}}, rpGEOMETRYNORMALS);
    RpGeometryAddMorphTarget(source);
    OwnedBlock(source) = new RwUInt32(7);
    s_BlocksMade++;
    // Counted after the source is complete, so a failed sort must bring the number back to exactly
    // this.
    const size_t live = TestMemory::Get().live.size();
    // Round n fails the n-th allocation. The loop has no bound: it ends once n is past the last
    // allocation the sort makes and the sort succeeds.
    for (int n = 1;; n++)
    {
        TestMemory::Get().FailAllocation(n);
        RpGeometry *sorted = RpGeometrySortByMaterial(source, nullptr);
        TestMemory::Get().FailAllocation(0);
        if (sorted)
        {
            // Success only at an n above 4 shows that at least four different allocations were
            // failed before it.
            EXPECT_GT(n, 4);
            RpGeometryDestroy(sorted);
            break;
        }
        EXPECT_EQ(TestMemory::Get().live.size(), live) << "allocation " << n;
    }
    RwBool result = 2;
    // The sorted check allocates as well; on failure it returns null and must leave the caller's
    // result as it was.
    TestMemory::Get().FailAllocation(1);
    EXPECT_EQ(RpGeometryIsCorrectlySorted(source, &result), nullptr);
    EXPECT_EQ(result, 2) << "nothing written";
    RpGeometryDestroy(source);
}

INSTANTIATE_TEST_SUITE_P(Plain, SortMemoryTest, ::testing::Values(kPlainMode), EngineModeName);

} // namespace
