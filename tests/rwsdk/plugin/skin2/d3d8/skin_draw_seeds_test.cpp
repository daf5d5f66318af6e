// The fuzz corpus of the skinned drawing: an option byte (bit 0 the minimal
// adapter, bit 1 the first frame without a hierarchy) and a geometry chunk of
// two meshes with colours, two coordinate sets and a skin of two bones. Every
// seed must read with its skin, and a disabled case writes them out:
//   OSTELIN_CORPUS=tests/fuzz/corpus test_rpskin_d3d8 --gtest_also_run_disabled_tests
//       --gtest_filter='*WriteFuzzSeeds'
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "skin_d3d8_fixture.h"

namespace ostelin::test
{
namespace
{

class SkinDrawSeedsTest : public SkinD3D8Test
{
  protected:
    void SetUp() override
    {
        SkinD3D8Test::SetUp();
        ASSERT_TRUE(StartOn(D3D8TEST_PROFILE_FULL));
    }

    // The geometry chunk of the seeds.
    std::vector<RwUInt8> GeometryChunk()
    {
        SkinShape shape;
        // Meshes of disjoint vertex ranges, as a geometry must have to be written.
        shape.numVertices = 7;
        shape.numMaterials = 2;
        shape.triangles = {{0, 1, 2, 0}, {1, 2, 3, 0}, {4, 5, 6, 1}};
        shape.flags = rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS | rpGEOMETRYPRELIT | rpGEOMETRYTEXTURED2 |
                      rpGEOMETRYMODULATEMATERIALCOLOR | rpGEOMETRYLIGHT;
        shape.texCoordSets = 2;
        const RwMatrixWeights weights[7] = {{1, 0, 0, 0}, {1, 0, 0, 0}, {0.5f, 0.5f, 0, 0}, {0.6f, 0.4f, 0, 0},
                                            {1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}};
        const RwUInt32 bones[7] = {0, 0, 0x100, 0x001, 1, 1, 0};
        const RwMatrix inverse[2] = {Translation({0, 0, 0}), Translation({-2, 0, 0})};
        RpGeometry *geometry = MakeGeometry(shape, RpSkinCreate(7, 2, weights, bones, inverse));
        const RwRGBA red{128, 255, 255, 255};
        RpMaterialSetColor(m_Materials[0], &red);
        geometry->preLitLum[4].alpha = 200;
        RwMemory memory{};
        RwStream *out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
        EXPECT_NE(RpGeometryStreamWrite(geometry, out), nullptr);
        RwStreamClose(out, &memory);
        std::vector<RwUInt8> bytes(memory.start, memory.start + memory.length);
        RwFree(memory.start);
        return bytes;
    }
};

TEST_F(SkinDrawSeedsTest, TheSeedGeometryReadsWithItsSkin)
{
    std::vector<RwUInt8> bytes = GeometryChunk();
    RwMemory memory{bytes.data(), static_cast<RwUInt32>(bytes.size())};
    RwStream *in = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    ASSERT_TRUE(RwStreamFindChunk(in, rwID_GEOMETRY, nullptr, nullptr));
    RpGeometry *geometry = RpGeometryStreamRead(in);
    RwStreamClose(in, nullptr);
    ASSERT_NE(geometry, nullptr);
    m_Geometries.push_back(geometry);
    ASSERT_NE(RpSkinGeometryGetSkin(geometry), nullptr);
    EXPECT_EQ(geometry->mesh->numMeshes, 2u);
    RpAtomic *atomic = MakeAtomic(geometry, MakeHierarchy(2));
    EXPECT_TRUE(DrawFrame({atomic}));
}

TEST_F(SkinDrawSeedsTest, DISABLED_WriteFuzzSeeds)
{
    const char *root = std::getenv("OSTELIN_CORPUS");
    ASSERT_NE(root, nullptr) << "set OSTELIN_CORPUS to the corpus folder";
    const std::filesystem::path folder = std::filesystem::path(root) / "skin_draw";
    std::filesystem::create_directories(folder);
    const std::vector<RwUInt8> chunk = GeometryChunk();
    const char *names[4] = {"full", "minimal", "full_bind_pose_first", "minimal_bind_pose_first"};
    for (RwUInt8 options = 0; options < 4; options++)
    {
        std::ofstream file(folder / names[options], std::ios::binary);
        file.put(static_cast<char>(options));
        file.write(reinterpret_cast<const char *>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
    }
}

} // namespace
} // namespace ostelin::test
