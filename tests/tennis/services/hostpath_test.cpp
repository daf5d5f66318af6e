// Host paths: separators turned, letter case resolved against what exists, an
// exact spelling kept, missing components left as the game wrote them.
#include "HostPath.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>

namespace {

// Checks how game paths with backslashes and free letter case become host paths, using real
// folders made in a TempFolder. The first test compares MakeHostPath's output with the spelling on
// disk and opens one file through HostFileOpen. The second moves into the folder to try relative
// paths, a 32-byte buffer, null and the empty string.
TEST(HostPath, ResolvesLetterCaseComponentByComponent)
{
    TempFolder folder;
    std::filesystem::create_directories(folder / "avpc/Crowds");
    std::filesystem::create_directories(folder / "both/Data");
    // Two folders that differ only in case need a case-sensitive file system. The file f exists
    // only in the lower-case one.
    std::filesystem::create_directories(folder / "both/data");
    for (const char *file : {"avpc/Crowds/ambient.WAV", "avpc/filelistpc.txt", "both/data/f"})
        std::ofstream(folder / file) << "x";
    struct Case {
        const char *game, *host;
    } cases[] = {
        {"\\AVPC\\CROWDS\\AMBIENT.wav", "/avpc/Crowds/ambient.WAV"},
        {"/AVPC/filelistpc.txt", "/avpc/filelistpc.txt"},
        {"\\avpc\\Crowds\\ambient.WAV", "/avpc/Crowds/ambient.WAV"},
        {"\\both\\data\\f", "/both/data/f"},          // an exact spelling wins over another case
        {"\\BOTH\\Data", "/both/Data"},
        {"\\AVPC\\new.log", "/avpc/new.log"},         // a file about to be written keeps its name
        {"\\Avpc\\NotThere\\Crowds", "/avpc/NotThere/Crowds"},
    };
    for (const Case &c : cases) {
        char out[PATH_MAX];
        std::string game = folder.Path() + c.game;
        ASSERT_NE(MakeHostPath(game.c_str(), out, sizeof(out)), nullptr) << c.game;
        EXPECT_EQ(std::string(out), folder.Path() + c.host) << c.game;
    }
    FILE *file = HostFileOpen((folder.Path() + "\\AVPC\\FILELISTPC.TXT").c_str(), "r");
    EXPECT_NE(file, nullptr);
    if (file != nullptr)
        fclose(file);
}

TEST(HostPath, RelativePathsAndBounds)
{
    TempFolder folder;
    std::filesystem::create_directories(folder / "Saves");
    std::filesystem::path old = std::filesystem::current_path();
    // The working directory belongs to the whole process, so it is saved above and put back at the
    // end for later tests.
    std::filesystem::current_path(folder.Path());
    char out[32];
    EXPECT_STREQ(MakeHostPath("SAVES\\valdrix1.sav", out, sizeof(out)), "Saves/valdrix1.sav");
    // 32 characters plus the terminating zero need 33 bytes, one more than out holds.
    EXPECT_EQ(MakeHostPath("a\\path\\that\\is\\far\\too\\long\\here", out, sizeof(out)), nullptr);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(MakeHostPath(nullptr, out, sizeof(out)), nullptr);
    EXPECT_STREQ(MakeHostPath("", out, sizeof(out)), "");
    std::filesystem::current_path(old);
}

} // namespace
