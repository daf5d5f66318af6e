// The engine's file functions on the main archive: what the engine sees when
// it opens, reads, seeks and writes by name, and the restore around writing.
#include "PakEngineFiles.h"

#include "PakFile.h"
#include "PakFixture.h"
#include "TraceCapture.h"
#include "engine_fixture.h"

namespace {

class PakEngineFilesTest : public TraceCapture {
protected:
    void SetUp() override
    {
        TraceCapture::SetUp();
        ASSERT_TRUE(ostelin::test::EngineStartForTest(ostelin::test::kPlainMode));
        ASSERT_TRUE(gc_DataPak.OpenArchive(
            BuildPak(m_Folder, "DATAPC.PAK",
                     {{"MODELS\\BALL.DFF", "0123456789"}, {"WORLD.BSP", "world"}, {"LINES.TXT", "first\nsecond\nend"}})
                .c_str()));
        ASSERT_TRUE(gc_PatchPak.OpenArchive(BuildPak(m_Folder, "PATCH.PAK", {{"WORLD.BSP", "patched"}}).c_str()));
    }
    void TearDown() override
    {
        gc_PatchPak.CloseArchive();
        gc_DataPak.CloseArchive();
        ostelin::test::EngineShutdownForTest();
        TraceCapture::TearDown();
    }
    TempFolder m_Folder;
};

TEST_F(PakEngineFilesTest, EngineReadsNamedFilesFromTheArchive)
{
    RwFileFunctions original = *RwOsGetFileInterface();
    ASSERT_TRUE(PakInstallEngineFileFunctions());
    const RwFileFunctions &files = *RwOsGetFileInterface();

    EXPECT_TRUE(files.rwfexist("models/ball.dff"));
    EXPECT_FALSE(files.rwfexist("models\\none.dff"));
    EXPECT_EQ(files.rwfopen("models\\none.dff", "rb"), nullptr);

    void *ball = files.rwfopen("Models\\Ball.dff", "rb");
    ASSERT_NE(ball, nullptr);
    char buffer[16];
    EXPECT_EQ(files.rwfread(buffer, 1, 4, ball), 4u);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(files.rwftell(ball), 4);
    // Items, as the C library counts them: 6 bytes left make one item of 4.
    EXPECT_EQ(files.rwfread(buffer, 4, 3, ball), 1u);
    EXPECT_EQ(files.rwfeof(ball), 1);
    EXPECT_EQ(files.rwfseek(ball, 2, SEEK_SET), 0);
    EXPECT_EQ(files.rwfeof(ball), 0);
    EXPECT_EQ(files.rwfseek(ball, -5, SEEK_SET), -1);
    EXPECT_EQ(files.rwfread(buffer, 1, 16, ball), 8u);
    EXPECT_EQ(std::string(buffer, 8), "23456789");

    // Writes are refused and logged; the other entries do nothing.
    EXPECT_EQ(files.rwfwrite("x", 1, 1, ball), 0u);
    EXPECT_TRUE(Contains("Error!! Something tried to write to a pak file! addr="));
    EXPECT_EQ(files.rwfputs("x", ball), 0);
    EXPECT_EQ(files.rwfflush(ball), 0);
    EXPECT_EQ(files.rwfclose(ball), 0);
    EXPECT_EQ(gc_DataPak.GetFileLength(1), 0);

    // The patch archive answers first.
    void *world = files.rwfopen("world.bsp", "rb");
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(files.rwfread(buffer, 1, 16, world), 7u);
    EXPECT_EQ(std::string(buffer, 7), "patched");
    files.rwfclose(world);

    ASSERT_TRUE(PakRestoreEngineFileFunctions());
    EXPECT_EQ(RwOsGetFileInterface()->rwfopen, original.rwfopen);
    EXPECT_EQ(RwOsGetFileInterface()->rwfwrite, original.rwfwrite);
    EXPECT_EQ(RwOsGetFileInterface()->rwftell, original.rwftell);
}

TEST_F(PakEngineFilesTest, EngineStreamsOpenedByNameReadTheArchive)
{
    ASSERT_TRUE(PakInstallEngineFileFunctions());
    RwStream *stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, "models\\ball.dff");
    ASSERT_NE(stream, nullptr);
    char buffer[16];
    EXPECT_NE(RwStreamSkip(stream, 3), nullptr);
    EXPECT_EQ(RwStreamRead(stream, buffer, sizeof(buffer)), 7u);
    EXPECT_EQ(std::string(buffer, 7), "3456789");
    EXPECT_TRUE(RwStreamClose(stream, nullptr));
    EXPECT_EQ(gc_DataPak.GetFileLength(1), 0);

    // A name the archive does not hold fails at once.
    EXPECT_EQ(RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, "models\\none.dff"), nullptr);
    PakRestoreEngineFileFunctions();
}

TEST_F(PakEngineFilesTest, LinesAreReadAsFgetsGivesThem)
{
    ASSERT_TRUE(PakInstallEngineFileFunctions());
    const RwFileFunctions &files = *RwOsGetFileInterface();
    void *lines = files.rwfopen("lines.txt", "rb");
    ASSERT_NE(lines, nullptr);
    const struct {
        int maxLen;
        const char *line;  // null: no line
        long after;        // the position after the read
    } reads[] = {
        {64, "first\n", 6}, {4, "sec", 9}, {64, "ond\n", 13}, {1, "", 13}, {64, "end", 16}, {64, nullptr, 16},
    };
    for (const auto &r : reads) {
        char buffer[64];
        memset(buffer, 'X', sizeof(buffer));
        RwChar *got = files.rwfgets(buffer, r.maxLen, lines);
        if (r.line == nullptr) {
            EXPECT_EQ(got, nullptr);
        } else {
            ASSERT_EQ(got, buffer) << r.line;
            EXPECT_STREQ(buffer, r.line);
        }
        EXPECT_EQ(files.rwftell(lines), r.after) << r.maxLen;
    }
    EXPECT_EQ(files.rwfeof(lines), 1);
    files.rwfclose(lines);
    char buffer[8];
    EXPECT_EQ(files.rwfgets(buffer, 8, lines), nullptr) << "a closed handle";

    // RwFgets itself reaches the archive.
    lines = RwFopen("LINES.TXT", "rb");
    ASSERT_NE(lines, nullptr);
    EXPECT_STREQ(RwFgets(buffer, 8, lines), "first\n");
    RwFclose(lines);
    PakRestoreEngineFileFunctions();
}

TEST(PakEngineFilesNoEngine, InstallNeedsAnEngineTable)
{
    // The tables outlive RwEngineTerminate: only a process that never started
    // the engine can check this (CTest runs each test in its own process).
    if (RwOsGetFileInterface() != nullptr)
        GTEST_SKIP() << "an earlier test of this process started the engine";
    EXPECT_FALSE(PakInstallEngineFileFunctions());
    EXPECT_FALSE(PakRestoreEngineFileFunctions());
}

} // namespace
