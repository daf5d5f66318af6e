// Writes the seeds of the fuzz target chr_file: files of the current layout
// and of older ones, naming the figure and animations the target provides.
// Run by hand:
//   OSTELIN_CORPUS=tests/fuzz/corpus build/ci/tests/test_tennis_court
//       --gtest_also_run_disabled_tests --gtest_filter='*WriteFuzzSeeds'
#include "CharFileBytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace chartest;

namespace {

// Builds three character files in memory with the byte builders of the tests and writes them to
// the chr_file folder below the corpus root, one per layout: 132, 125 and 110. Write creates
// missing folders and replaces a seed that already exists, so a run can be repeated.
void Write(const std::filesystem::path &path, const std::vector<uint8_t> &bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
}

TEST(CharFileSeeds, DISABLED_WriteFuzzSeeds)
{
    const char *root = std::getenv("OSTELIN_CORPUS");
    ASSERT_NE(root, nullptr) << "set OSTELIN_CORPUS to the corpus folder";
    const std::filesystem::path corpus = std::filesystem::path(root) / "chr_file";

    SeqDesc idle;
    SeqDesc face;
    face.name = "blink";
    face.file = "ANIM0\\M002.ANM";
    face.duration = face.end = 0.5f;
    SeqDesc shot;
    shot.name = "forehand";
    shot.type = 2;
    shot.shot.contact = 0.5f;
    shot.shot.offset[1] = 1.0f;
    shot.spline = 1;
    shot.height = 0.05f;
    SeqDesc clone = idle;
    clone.name = "idle2";
    clone.clone = 1;
    FileDesc current;
    // "Head01" and the clump name "head" lead the reader into its special handling of heads.
    current.clumps = {{"body", "body.dff", "", 2, {1, 2}}, {"Head01", "head.dff", ""}};
    current.characters = {CharDesc{"Jo", {"body", "head"}}};
    current.sequences = {idle, face, shot, clone};
    Write(corpus / "v132", CharFileBytes(current));

    FileDesc v125;
    v125.version = "1.25";
    v125.v = 125;
    // A count without names makes the reader build the registry entry itself.
    v125.characters = {CharDesc{"Jo", {}, 1, "C:\\art\\Jo.dff", "Jo.dff"}};
    v125.sequences = {idle, shot};
    Write(corpus / "v125", CharFileBytes(v125));

    // Text and number change together: the reader goes by the text, the builder by the number.
    FileDesc v110 = v125;
    v110.version = "1.1";
    v110.v = 110;
    Write(corpus / "v110", CharFileBytes(v110));
}

} // namespace
