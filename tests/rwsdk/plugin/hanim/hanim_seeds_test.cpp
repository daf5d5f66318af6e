// The fuzz corpus of the frame-list reader with bone hierarchies is written by
// the frame-list writer. Every seed must read back with its hierarchy, and a
// disabled case writes them out:
//   OSTELIN_CORPUS=tests/fuzz/corpus test_rphanim --gtest_also_run_disabled_tests
//       --gtest_filter='*WriteFuzzSeeds'
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "hanim_test.h"

using namespace ostelin::test;

namespace
{

// Builds four small frame lists from the same four-bone tree, differing only in the hierarchy
// flags, and uses them twice. The enabled test reads each one back in memory and looks for a
// hierarchy on its root. The disabled one stores the same bytes as files, so the seeds on disk are
// made by the same calls as those the enabled test checks.
class HAnimSeedsTest : public HAnimTest
{
  protected:
    static std::vector<std::pair<std::string, Bytes>> Seeds()
    {
        const std::pair<const char *, RwInt32> kinds[] = {
            {"four_bones", 0},
            {"four_bones_frames", rpHANIMHIERARCHYUPDATEMODELLINGMATRICES | rpHANIMHIERARCHYUPDATELTMS},
            {"four_bones_frames_only", rpHANIMHIERARCHYNOMATRICES | rpHANIMHIERARCHYUPDATELTMS},
            {"four_bones_local", rpHANIMHIERARCHYLOCALSPACEMATRICES | rpHANIMHIERARCHYUPDATELTMS},
        };
        std::vector<std::pair<std::string, Bytes>> seeds;
        for (const auto &[name, flags] : kinds)
        {
            FourBones bones = MakeFourBones(flags);
            seeds.emplace_back(name, WriteFrameList(bones.root));
            // The bytes were returned by value, so the tree can go before the next case. A tree
            // left here would show up as live blocks in the fixture's TearDown.
            RwFrameDestroyHierarchy(bones.root);
        }
        return seeds;
    }
};

TEST_F(HAnimSeedsTest, EverySeedReadsWithItsHierarchy)
{
    for (const auto &[name, bytes] : Seeds())
    {
        SCOPED_TRACE(name);
        ASSERT_FALSE(bytes.empty());
        const std::vector<RwFrame *> roots = ReadFrameList(bytes);
        ASSERT_EQ(roots.size(), 1u);
        EXPECT_NE(RpHAnimFrameGetHierarchy(roots[0]), nullptr);
        RwFrameDestroyHierarchy(roots[0]);
    }
}

TEST_F(HAnimSeedsTest, DISABLED_WriteFuzzSeeds)
{
    const char *root = std::getenv("OSTELIN_CORPUS");
    ASSERT_NE(root, nullptr) << "set OSTELIN_CORPUS to the corpus folder";
    const std::filesystem::path folder = std::filesystem::path(root) / "hanim_frames";
    std::filesystem::create_directories(folder);
    for (const auto &[name, bytes] : Seeds())
    {
        // Opening for output truncates, so a seed already there under this name is replaced.
        std::ofstream out(folder / name, std::ios::binary);
        out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
}

} // namespace
