// The fuzz corpus of the spline reader is written by the spline writer. Every
// seed must read back (so the corpus starts on the reader's paths, not its
// refusals), and a disabled case writes them out:
//   OSTELIN_CORPUS=tests/fuzz/corpus test_rpspline --gtest_also_run_disabled_tests
//       --gtest_filter='*WriteFuzzSeeds'
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "spline_test.h"

using namespace ostelin::test;

namespace
{

// Builds a few named splines, has the writer turn each into a file in memory, and uses the result
// in two ways. One test reads each file back through the reader and checks its name; the other,
// disabled by default, copies the same bytes to a folder on disk. Both start from WrittenSeeds, so
// what is exported is also what the first test reads.
struct Seed
{
    const char *name;
    RwInt32 type;
    std::vector<RwV3d> points;
};

std::vector<Seed> Seeds()
{
    // Twelve points exceed a ten-point window, so these make the long splines. Point 5, for
    // example, is (5, 2, -1).
    std::vector<RwV3d> twelve;
    for (int i = 0; i < 12; i++)
        twelve.push_back({static_cast<RwReal>(i), static_cast<RwReal>(i % 3), -static_cast<RwReal>(i % 2)});
    return {
        {"open_square", rpSPLINETYPEOPENLOOPBSPLINE, kSquare},
        {"closed_square", rpSPLINETYPECLOSEDLOOPBSPLINE, kSquare},
        {"closed_triangle", rpSPLINETYPECLOSEDLOOPBSPLINE, {{0, 0, 0}, {2, 0, 1}, {0, 3, -1}}},
        {"open_twelve", rpSPLINETYPEOPENLOOPBSPLINE, twelve},
        {"closed_twelve", rpSPLINETYPECLOSEDLOOPBSPLINE, twelve},
    };
}

class SplineSeedsTest : public SplineTest
{
  protected:
    // Each seed's file, as the writer makes it.
    static std::vector<std::pair<std::string, Bytes>> WrittenSeeds()
    {
        std::vector<std::pair<std::string, Bytes>> files;
        for (const Seed &seed : Seeds())
        {
            RpSpline *spline = RpSplineCreate(static_cast<RwInt32>(seed.points.size()), seed.type, seed.points.data());
            EXPECT_NE(spline, nullptr) << seed.name;
            // The check above does not leave the function, so a failed seed has to be skipped
            // before it is dereferenced.
            if (!spline)
                continue;
            // strncpy pads the field with zeros but adds no terminator to a name that fills it,
            // and the read-back compares the name as a C string.
            std::strncpy(spline->splineName, seed.name, rpSPLINENAMELENGTH);
            EXPECT_TRUE(RpSplineWrite(spline, seed.name));
            RpSplineDestroy(spline);
            // The file also stays in MemoryFiles under the seed's name, where EverySeedReadsBack
            // opens it, so seed names must differ.
            files.emplace_back(seed.name, MemoryFiles::Get().files[seed.name]);
        }
        return files;
    }
};

TEST_F(SplineSeedsTest, EverySeedReadsBack)
{
    for (const auto &[name, bytes] : WrittenSeeds())
    {
        SCOPED_TRACE(name);
        RpSpline *spline = RpSplineRead(name.c_str());
        ASSERT_NE(spline, nullptr);
        EXPECT_EQ(std::string(spline->splineName), name);
        RpSplineDestroy(spline);
    }
}

TEST_F(SplineSeedsTest, DISABLED_WriteFuzzSeeds)
{
    const char *root = std::getenv("OSTELIN_CORPUS");
    // The test must end here on null, because a path cannot be built from a null pointer.
    ASSERT_NE(root, nullptr) << "set OSTELIN_CORPUS to the corpus folder";
    const std::filesystem::path folder = std::filesystem::path(root) / "spline_chunk";
    std::filesystem::create_directories(folder);
    for (const auto &[name, bytes] : WrittenSeeds())
    {
        // Binary mode keeps newline bytes in the chunk from being expanded on Windows.
        std::ofstream out(folder / name, std::ios::binary);
        out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
}

} // namespace
