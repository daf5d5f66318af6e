// The fuzz corpus of the skin readers is written from the chunk builder: a
// geometry chunk per form of the skin extension and atomic chunks with the
// older atomic form. Every seed must read with its skin, and a disabled case
// writes them out:
//   OSTELIN_CORPUS=tests/fuzz/corpus test_rpskin --gtest_also_run_disabled_tests
//       --gtest_filter='*WriteFuzzSeeds'
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "skin_test.h"

using namespace ostelin::test;

namespace
{

// Builds named byte buffers with the chunk writer and hands the same list to both tests: one reads
// the buffers back through the engine, the other saves them as files under their names. A seed
// added to Seeds() is therefore checked and written without further edits. The name also picks the
// reader, so a seed holding an atomic chunk needs "atomic" in its name and a geometry seed must
// not have it.
class SkinSeedsTest : public SkinTest
{
  protected:
    static SkinDesc Base()
    {
        SkinDesc skin;
        skin.numBones = 3;
        skin.used = {0, 1, 2};
        skin.maxWeights = 4;
        skin.bones = {{0, 0, 0, 0}, {1, 2, 0, 0}, {2, 0, 1, 0}, {0, 1, 2, 0}};
        skin.weights = {{1, 0, 0, 0}, {0.5f, 0.5f, 0, 0}, {0.5f, 0.3f, 0.2f, 0}, {0.4f, 0.3f, 0.2f, 0.1f}};
        return skin;
    }

    // The default of four vertices matches the four rows of bones and weights in Base().
    static std::vector<RwUInt8> Geometry(const std::vector<RwUInt8> &extension, size_t vertices = 4)
    {
        ChunkWriter out;
        WriteGeometry(out, SkinnedGeometryDesc(vertices, extension));
        return out.bytes;
    }

    static std::vector<RwUInt8> Atomic(const std::vector<RwUInt8> &geometryExtension,
                                       const std::vector<RwUInt8> &atomicExtension)
    {
        AtomicDesc atomic;
        atomic.withGeometry = true;
        atomic.geometry = SkinnedGeometryDesc(4, geometryExtension);
        atomic.extension = atomicExtension;
        ChunkWriter out;
        WriteAtomic(out, atomic);
        return out.bytes;
    }

    static std::vector<std::pair<std::string, std::vector<RwUInt8>>> Seeds()
    {
        SkinDesc split = Base();
        split.splitBoneLimit = 2;
        split.splitMeshes = 2;
        split.splitRuns = 1;
        // 3 remap bytes {2, 1, 0}, 2 * 2 mesh bytes {0, 1, 1, 1} and 2 * 1 run bytes {0, 2}: the 9
        // bytes that 3 bones, 2 meshes and 1 run call for.
        split.splitBlock = {2, 1, 0, 0, 1, 1, 1, 0, 2};
        SkinDesc single = Base();
        single.maxWeights = 1;
        single.used = {0, 1, 2};
        single.bones = {{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}, {1, 0, 0, 0}};
        single.weights = std::vector<std::array<RwReal, 4>>(4, {1, 0, 0, 0});
        SkinDesc oneBone = single;
        // The vertices still weight bones 0, 1 and 2, so the stored used list disagrees with them;
        // the seed is expected to read with its skin all the same.
        oneBone.used = {1};
        SkinDesc older = Base();
        older.form = SkinForm::OlderGeometry;
        SkinDesc olderAtomic = Base();
        olderAtomic.form = SkinForm::OlderAtomic;
        GeometryDesc native = SkinnedGeometryDesc(0, NativeSkinSubChunk(8, 3));
        native.format = 0x01000002;
        native.morphTargets[0].positionsPresent = 0;
        native.morphTargets[0].normalsPresent = 0;
        // The count is set after the description was made for 0 vertices, so the struct announces
        // 4 vertices while its morph target carries neither positions nor normals.
        native.numVertices = 4;
        ChunkWriter nativeChunk;
        WriteGeometry(nativeChunk, native);
        return {
            {"current", Geometry(SkinSubChunk(Base()))},
            {"current_split", Geometry(SkinSubChunk(split))},
            {"single_weights", Geometry(SkinSubChunk(single))},
            {"one_used_bone", Geometry(SkinSubChunk(oneBone))},
            {"older_geometry", Geometry(SkinSubChunk(older))},
            {"older_atomic", Atomic({}, SkinSubChunk(olderAtomic))},
            {"atomic_skinned_rights", Atomic(SkinSubChunk(Base()), RightsSubChunk(0x116, 2))},
            {"native", nativeChunk.bytes},
        };
    }
};

// Every seed reads; all but the native one (whose skin data is dropped) with a skin.
TEST_F(SkinSeedsTest, EverySeedReadsWithItsSkin)
{
    for (const auto &[name, bytes] : Seeds())
    {
        SCOPED_TRACE(name);
        // Searching back from npos finds "atomic" anywhere in the name, so "older_atomic" and
        // "atomic_skinned_rights" both go to the atomic reader.
        RpAtomic *atomic = name.rfind("atomic", std::string::npos) != std::string::npos ? ReadAtomicChunk(bytes)
                                                                                         : nullptr;
        RpGeometry *geometry = atomic ? nullptr : ReadGeometryChunk(bytes);
        RpGeometry *skinned = atomic ? RpAtomicGetGeometry(atomic) : geometry;
        ASSERT_NE(skinned, nullptr);
        EXPECT_EQ(RpSkinGeometryGetSkin(skinned) != nullptr, name != "native");
        if (atomic)
            RpAtomicDestroy(atomic);
        // Set only when the geometry was read on its own; one reached through an atomic goes with
        // that atomic.
        if (geometry)
            RpGeometryDestroy(geometry);
    }
}

TEST_F(SkinSeedsTest, DISABLED_WriteFuzzSeeds)
{
    const char *root = std::getenv("OSTELIN_CORPUS");
    ASSERT_NE(root, nullptr) << "set OSTELIN_CORPUS to the corpus folder";
    const std::filesystem::path folder = std::filesystem::path(root) / "skin_geometry";
    std::filesystem::create_directories(folder);
    for (const auto &[name, bytes] : Seeds())
    {
        // Opening truncates a file of the same name, but files of seeds since renamed or removed
        // stay in the folder.
        std::ofstream file(folder / name, std::ios::binary);
        file.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(file.good());
    }
}

} // namespace
