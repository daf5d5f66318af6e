// The strip-method registry, the bin stripper's six methods and the trivial
// method: exact strips for small meshes, the joins with and without winding,
// meshes per material, random meshes decoded back to their triangles, failed
// allocations at every step, the trivial method's mesh limit, and tri-strip
// geometries unlocking through the current method.
#include <gtest/gtest.h>

#include <random>

#include "geometry_fixture.h"
#include "rpworldpriv.h"
#include "strip_test_util.h"

using namespace ostelin::test;

namespace
{

// Runs the strip methods directly on build meshes and through the unlocking of tri-strip
// geometries. Small inputs are compared index by index; random ones are decoded and counted,
// because different strips can draw the same triangles. The current method is state shared between
// tests, so the fixture puts the default back after each one. A build mesh stays the test's own
// after a method has read it, and the returned header must be destroyed separately.
class TriStripTest : public GeometryTest
{
  protected:
    void TearDown() override
    {
        // Resetting comes before the base class's teardown, so that a method installed by one test
        // does not decide how the next one's geometries are stripped.
        RpMeshSetTriStripMethod(nullptr, nullptr);
        GeometryTest::TearDown();
    }

    // The meshes a method makes of the triangles (materials from the fixture).
    std::vector<MeshValues> Strip(RpTriStripMeshCallBack method, const std::vector<StripTri> &tris)
    {
        // The build mesh is destroyed before the header is read, so the header must not depend on
        // it. A failed method gives an empty result.
        RpBuildMesh *build = MakeBuildMesh(tris, materials);
        RpMeshHeader *header = method(build, nullptr);
        _rpBuildMeshDestroy(build);
        if (!header)
            return {};
        EXPECT_EQ(header->flags, static_cast<RwUInt32>(rpMESHHEADERTRISTRIP));
        std::vector<MeshValues> meshes = Meshes(header);
        _rpMeshDestroy(header);
        return meshes;
    }
};

// One row of the method table. keepsWinding decides whether decoded triangles are compared with
// their orientation or without it.
struct Method
{
    const char *name;
    RpTriStripMeshCallBack method;
    bool keepsWinding;
};

const Method kMethods[] = {
    {"default", RpBuildMeshGenerateDefaultTriStrip, true},
    {"default ignoring winding", RpBuildMeshGenerateDefaultIgnoreWindingTriStrip, false},
    {"preprocess", RpBuildMeshGeneratePreprocessTriStrip, true},
    {"preprocess ignoring winding", RpBuildMeshGeneratePreprocessIgnoreWindingTriStrip, false},
    {"exhaustive", RpBuildMeshGenerateExhaustiveTriStrip, true},
    {"exhaustive ignoring winding", RpBuildMeshGenerateExhaustiveIgnoreWindingTriStrip, false},
    {"trivial", RpBuildMeshGenerateTrivialTriStrip, true},
};

TEST_P(TriStripTest, SmallMeshesGiveTheirExactStrips)
{
    NewMaterial();
    struct Case
    {
        const char *what;
        RpTriStripMeshCallBack method;
        std::vector<StripTri> tris;
        std::vector<RwUInt16> strip;
    };
    // In a strip each odd-numbered triangle is turned. 3 2 1 0 draws 3 2 1, a rotation of 2 1 3,
    // then 2 1 0 turned, which is 0 1 2. Separate triangles are joined by repeated indices that
    // draw nothing: with winding kept, 3 4 5 begins at position 6, an even one; ignoring winding
    // saves an index and lets it begin at position 5, where it comes out turned.
    const Case cases[] = {
        {"one triangle", RpBuildMeshGenerateDefaultTriStrip, {{0, 1, 2, 0}}, {0, 1, 2}},
        {"neighbours across edge 0 of the second", RpBuildMeshGenerateDefaultTriStrip,
         {{0, 1, 2, 0}, {2, 1, 3, 0}}, {3, 2, 1, 0}},
        {"same winding along the shared edge: no neighbours", RpBuildMeshGenerateDefaultTriStrip,
         {{0, 1, 2, 0}, {1, 2, 3, 0}}, {0, 1, 2, 1, 1, 2, 3}},
        {"separate triangles keep their winding", RpBuildMeshGenerateDefaultTriStrip,
         {{0, 1, 2, 0}, {3, 4, 5, 0}}, {0, 1, 2, 2, 3, 3, 3, 4, 5}},
        {"separate triangles ignoring winding", RpBuildMeshGenerateDefaultIgnoreWindingTriStrip,
         {{0, 1, 2, 0}, {3, 4, 5, 0}}, {0, 1, 2, 2, 3, 3, 4, 5}},
    };
    for (const Case &c : cases)
    {
        const std::vector<MeshValues> meshes = Strip(c.method, c.tris);
        ASSERT_EQ(meshes.size(), 1u) << c.what;
        EXPECT_EQ(meshes[0], (MeshValues{materials[0], c.strip})) << c.what;
    }
}

TEST_P(TriStripTest, MaterialsGiveOneMeshEachInSortOrder)
{
    NewMaterial(200);   // translucent: sorts last
    NewMaterial();
    RpBuildMesh *build = MakeBuildMesh({{0, 1, 2, 0}, {3, 4, 5, 1}}, materials);
    // Asking for a serial number uses it up, so the header made next gets this one plus 1,
    // wrapping at 16 bits.
    const RwUInt16 serial = _rpMeshGetNextSerialNumber();
    RpMeshHeader *header = RpBuildMeshGenerateDefaultTriStrip(build, nullptr);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(Meshes(header), (std::vector<MeshValues>{{materials[1], {3, 4, 5}}, {materials[0], {0, 1, 2}}}));
    EXPECT_EQ(header->serialNumber, static_cast<RwUInt16>(serial + 1));
    EXPECT_EQ(header->totalIndices, 6u);
    _rpMeshDestroy(header);

    // The trivial method keeps build order (m2 then m1) and takes no serial number.
    header = RpBuildMeshGenerateTrivialTriStrip(build, nullptr);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(Meshes(header), (std::vector<MeshValues>{{materials[0], {0, 1, 2}}, {materials[1], {3, 4, 5}}}));
    EXPECT_EQ(header->serialNumber, 0);
    EXPECT_EQ(header->flags, static_cast<RwUInt32>(rpMESHHEADERTRISTRIP));
    _rpMeshDestroy(header);
    _rpBuildMeshDestroy(build);
}

TEST_P(TriStripTest, TheRegistryFallsBackToTheDefaultMethod)
{
    int token = 0;
    RpTriStripMeshCallBack method = nullptr;
    void *data = &token;
    EXPECT_TRUE(RpMeshGetTriStripMethod(&method, &data));
    EXPECT_EQ(method, RpBuildMeshGenerateDefaultTriStrip);
    EXPECT_EQ(data, nullptr);

    EXPECT_TRUE(RpMeshSetTriStripMethod(RpBuildMeshGenerateTrivialTriStrip, &token));
    // Either output may be null when the caller wants just the other value.
    EXPECT_TRUE(RpMeshGetTriStripMethod(&method, nullptr));
    EXPECT_TRUE(RpMeshGetTriStripMethod(nullptr, &data));
    EXPECT_EQ(method, RpBuildMeshGenerateTrivialTriStrip);
    EXPECT_EQ(data, &token);

    // Clearing the method drops the data given with it as well: the 5 does not come back, and the
    // default method is reported with null.
    EXPECT_TRUE(RpMeshSetTriStripMethod(nullptr, reinterpret_cast<void *>(5)));
    EXPECT_TRUE(RpMeshGetTriStripMethod(&method, &data));
    EXPECT_EQ(method, RpBuildMeshGenerateDefaultTriStrip);
    EXPECT_EQ(data, nullptr);
}

// Every method over random meshes: each strip mesh draws exactly the input's non-degenerate
// triangles of its material, oriented as given where the method keeps winding.
TEST_P(TriStripTest, RandomMeshesDecodeToTheirTriangles)
{
    NewMaterial();
    NewMaterial();
    NewMaterial();
    std::mt19937 rng(22);
    for (int round = 0; round < 150; round++)
    {
        const std::vector<StripTri> tris = RandomMesh(rng, 1 + round % 3);
        for (const Method &m : kMethods)
        {
            RpBuildMesh *build = MakeBuildMesh(tris, materials);
            RpMeshHeader *header = m.method(build, nullptr);
            _rpBuildMeshDestroy(build);
            ASSERT_NE(header, nullptr) << m.name;
            RwUInt32 total = 0;
            const auto *mesh = reinterpret_cast<const RpMesh *>(header + 1);
            for (RwUInt32 k = 0; k < header->numMeshes; k++)
                total += mesh[k].numIndices;
            EXPECT_EQ(header->totalIndices, total) << m.name;
            // Both sides are counted by material and triangle, so a lost, doubled or misplaced
            // triangle shows up whatever strips the method chose. The joins are degenerate and
            // must not count.
            EXPECT_EQ(CountHeader(header, m.keepsWinding), CountInput(tris, materials, m.keepsWinding))
                << m.name << " round " << round;
            _rpMeshDestroy(header);
        }
    }
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 0u) << "no invariant may break";
}

TEST_P(TriStripTest, ATriStripGeometryDrawsItsTriangleListTwinsTriangles)
{
    NewMaterial();
    NewMaterial(128);
    std::mt19937 rng(7);
    for (int round = 0; round < 20; round++)
    {
        const std::vector<StripTri> tris = RandomMesh(rng, 2, false);
        RwUInt16 highest = 0;
        std::vector<TestTriangle> table;
        for (const StripTri &t : tris)
        {
            highest = std::max({highest, t.v0, t.v1, t.v2});
            table.push_back({t.v0, t.v1, t.v2, t.material});
        }
        RpGeometry *strips = Build(highest + 1, table, rpGEOMETRYTRISTRIP);
        RpGeometry *list = Build(highest + 1, table);
        ASSERT_EQ(RpGeometryUnlock(strips), strips);
        ASSERT_EQ(RpGeometryUnlock(list), list);
        EXPECT_EQ(RpMeshHeaderGetPrimType(strips->mesh), rwPRIMTYPETRISTRIP);
        TriCounts fromList;
        const auto *mesh = reinterpret_cast<const RpMesh *>(list->mesh + 1);
        // The twin's triangles are counted here under the same keys as CountHeader uses, with
        // orientation kept. No test for degenerate triangles is made, so a degenerate one in the
        // list would count.
        for (RwUInt32 m = 0; m < list->mesh->numMeshes; m++, mesh++)
            for (RwUInt32 i = 0; i + 2 < mesh->numIndices; i += 3)
                fromList[{mesh->material, Canonical({mesh->indices[i], mesh->indices[i + 1], mesh->indices[i + 2]},
                                                    true)}]++;
        EXPECT_EQ(CountHeader(strips->mesh, true), fromList);
        RpGeometryDestroy(strips);
        RpGeometryDestroy(list);
    }
}

TEST_P(TriStripTest, TheInstalledMethodStripsGeometries)
{
    NewMaterial();
    RpMeshSetTriStripMethod(RpBuildMeshGenerateTrivialTriStrip, nullptr);
    RpGeometry *geometry = Build(6, {{0, 1, 2, 0}, {3, 4, 5, 0}}, rpGEOMETRYTRISTRIP);
    ASSERT_EQ(RpGeometryUnlock(geometry), geometry);
    // Two meshes and serial number 0 are the mark of the trivial method; the default would join
    // these two triangles of one material into a single strip.
    EXPECT_EQ(geometry->mesh->numMeshes, 2);
    EXPECT_EQ(geometry->mesh->serialNumber, 0);
    RpGeometryDestroy(geometry);
}

INSTANTIATE_TEST_SUITE_P(Modes, TriStripTest, OSTELIN_ENGINE_MODES, EngineModeName);

// A suite of its own, so that these tests can be instantiated for the plain mode alone.
class TriStripMemoryTest : public TriStripTest
{
};

// Each allocation of each method fails in turn: the call gives null, keeps nothing, and
// succeeds once memory is there.
TEST_P(TriStripMemoryTest, EveryFailedAllocationEndsTheCallCleanly)
{
    NewMaterial();
    NewMaterial();
    // Material 0 has a run of three neighbours, while the two triangles of material 1 share just
    // vertex 7. The methods therefore meet both strips that grow and strips that must be joined.
    const std::vector<StripTri> tris = {{0, 1, 2, 0}, {2, 1, 3, 0}, {2, 3, 4, 0}, {5, 6, 7, 1}, {9, 8, 7, 1}};
    for (const Method &m : kMethods)
    {
        RpBuildMesh *build = MakeBuildMesh(tris, materials);
        // n moves the failure one allocation further on each pass. Once n is greater than the
        // number of allocations the method makes, nothing fails, the header must be there and the
        // loop ends; the limit of 100 stops a method that never gets that far.
        for (int n = 1;; n++)
        {
            const size_t liveBefore = TestMemory::Get().live.size();
            TestMemory::Get().FailAllocation(n);
            RpMeshHeader *header = m.method(build, nullptr);
            const bool failed = TestMemory::Get().failedAllocations > 0;
            TestMemory::Get().FailAllocation(0);
            // The counter is cleared so that the next pass sees just its own failure.
            TestMemory::Get().failedAllocations = 0;
            if (!failed)
            {
                ASSERT_NE(header, nullptr) << m.name;
                _rpMeshDestroy(header);
                break;
            }
            EXPECT_EQ(header, nullptr) << m.name << " allocation " << n;
            EXPECT_EQ(TestMemory::Get().live.size(), liveBefore) << m.name << " allocation " << n;
            ASSERT_LT(n, 100);
        }
        _rpBuildMeshDestroy(build);
    }
}

// One mesh per triangle cannot count past 0xFFFF meshes.
TEST_P(TriStripMemoryTest, TheTrivialMethodRefusesMoreMeshesThanAHeaderCounts)
{
    NewMaterial();
    std::vector<StripTri> tris(0x10000, StripTri{0, 1, 2, 0});
    RpBuildMesh *build = MakeBuildMesh(tris, materials);
    EXPECT_EQ(RpBuildMeshGenerateTrivialTriStrip(build, nullptr), nullptr);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "numTriangles <= 0xFFFF"));
    // Lowering the count on the same build mesh gives the largest number that fits. With 0x10000
    // the 16-bit numMeshes would wrap to 0.
    build->numTriangles = 0xFFFF;
    RpMeshHeader *header = RpBuildMeshGenerateTrivialTriStrip(build, nullptr);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->numMeshes, 0xFFFF);
    _rpMeshDestroy(header);
    _rpBuildMeshDestroy(build);
}

INSTANTIATE_TEST_SUITE_P(Plain, TriStripMemoryTest, ::testing::Values(kPlainMode), EngineModeName);

} // namespace
