// The fuzz corpora of the three readers are these fixtures. Every seed must
// read (so the corpus starts on the readers' paths, not their refusals), and
// a disabled case writes them out:
//   OSTELIN_CORPUS=tests/fuzz/corpus test_rwtools --gtest_also_run_disabled_tests
//       --gtest_filter='*WriteFuzzSeeds'
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "rtbmp.h"
#include "rtpng.h"
#include "rttiff.h"
#include "tool_test.h"

using namespace ostelin::test;

namespace
{

struct Format
{
    const char *extension;
    const char *target;  // the fuzz target's corpus folder
    RwImage *(*read)(const RwChar *);
};

const Format kFormats[] = {
    {"bmp", "bmp_file", RtBMPImageRead},
    {"png", "png_file", RtPNGImageRead},
    {"tif", "tiff_file", RtTIFFImageRead},
};

class SeedsTest : public ToolTest
{
};

TEST_F(SeedsTest, EverySeedReads)
{
    for (const Format &format : kFormats)
        for (const auto &[name, bytes] : FixtureSeeds(format.extension))
        {
            SCOPED_TRACE(name);
            Put("seed", bytes);
            RwImage *image = format.read("seed");
            EXPECT_NE(image, nullptr);
            RwImageDestroy(image);
        }
}

TEST(SeedsWriter, DISABLED_WriteFuzzSeeds)
{
    const char *root = std::getenv("OSTELIN_CORPUS");
    ASSERT_NE(root, nullptr) << "set OSTELIN_CORPUS to the corpus folder";
    for (const Format &format : kFormats)
    {
        const std::filesystem::path folder = std::filesystem::path(root) / format.target;
        std::filesystem::create_directories(folder);
        for (const auto &[name, bytes] : FixtureSeeds(format.extension))
        {
            std::ofstream out(folder / name, std::ios::binary);
            out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
    }
}

} // namespace
