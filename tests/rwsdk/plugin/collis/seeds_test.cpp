// The fuzz corpus of the collision payload reader comes from the builder and
// the writer. Every seed must read (so the corpus starts on the reader's
// paths, not its refusals), and a disabled case writes them out:
//   OSTELIN_CORPUS=tests/fuzz/corpus test_rpcollis --gtest_also_run_disabled_tests
//       --gtest_filter='*WriteFuzzSeeds'
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "collis_fixtures.h"
#include "engine_fixture.h"

using namespace ostelin::test;

namespace
{

// Named payloads of trees built over small meshes of each kind.
std::vector<std::pair<std::string, std::vector<RwUInt8>>> CollisionSeeds()
{
    Random random(2027);
    const std::pair<std::string, Mesh> meshes[] = {
        {"soup3", Soup(3, random)},   {"soup40", Soup(40, random)}, {"grid6x6", Grid(6, 6, random)},
        {"strip60", Strip(60, random)}, {"slivers", DegenerateMeshes(random)[3].second},
    };
    std::vector<std::pair<std::string, std::vector<RwUInt8>>> seeds;
    for (const auto &[name, mesh] : meshes)
    {
        RpCollisionData *data =
            _rpCollisionDataBuild(mesh.NumVertices(), mesh.vertices.data(), mesh.NumTriangles(), mesh.triangles.data());
        if (!data)
            continue;
        seeds.emplace_back(name, WritePayload(data));
        _rpCollisionDataDestroy(data);
    }
    return seeds;
}

using CollisionSeedsTest = EngineTest;

TEST_F(CollisionSeedsTest, EverySeedReads)
{
    const auto seeds = CollisionSeeds();
    ASSERT_EQ(seeds.size(), 5u);
    for (const auto &[name, bytes] : seeds)
    {
        SCOPED_TRACE(name);
        ASSERT_GE(bytes.size(), 8u);
        const RwInt32 owner = bytes[4] | (bytes[5] << 8);
        RpCollisionData *data = ReadPayload(bytes, owner);
        EXPECT_NE(data, nullptr);
        _rpCollisionDataDestroy(data);
    }
}

TEST_F(CollisionSeedsTest, DISABLED_WriteFuzzSeeds)
{
    const char *root = std::getenv("OSTELIN_CORPUS");
    ASSERT_NE(root, nullptr) << "set OSTELIN_CORPUS to the corpus folder";
    const std::filesystem::path folder = std::filesystem::path(root) / "collision_chunk";
    std::filesystem::create_directories(folder);
    for (const auto &[name, bytes] : CollisionSeeds())
    {
        std::ofstream out(folder / name, std::ios::binary);
        out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
}

} // namespace
