// The engine's file functions on the main archive: what the engine sees when
// it opens, reads, seeks and writes by name, and the restore around writing;
// the read-ahead checked against the archive's own unbuffered handle.
#include "PakEngineFiles.h"

#include "PakFile.h"
#include "PakFixture.h"
#include "TraceCapture.h"
#include "engine_fixture.h"

#include <cstring>
#include <vector>

namespace {

constexpr long kBuffer = (long)PAK_ENGINE_READ_BUFFER_SIZE;

// Two and a half buffers of bytes with a newline every 37, so lines straddle the windows.
std::string BigFile(char salt)
{
    std::string bytes((size_t)(kBuffer * 5 / 2), '\0');
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = i % 37 == 36 ? '\n' : (char)('A' + (i * 7 + (size_t)salt) % 26);
    return bytes;
}

class PakEngineFilesTest : public TraceCapture {
protected:
    void SetUp() override
    {
        TraceCapture::SetUp();
        ASSERT_TRUE(ostelin::test::EngineStartForTest(ostelin::test::kPlainMode));
        ASSERT_TRUE(gc_DataPak.OpenArchive(
            BuildPak(m_Folder, "DATAPC.PAK",
                     {{"MODELS\\BALL.DFF", "0123456789"}, {"WORLD.BSP", "world"}, {"LINES.TXT", "first\nsecond\nend"},
                      {"BIG.BIN", BigFile('m')}, {"PATCHED.BIN", BigFile('m')}})
                .c_str()));
        ASSERT_TRUE(gc_PatchPak.OpenArchive(BuildPak(m_Folder, "PATCH.PAK", {{"WORLD.BSP", "patched"}, {"PATCHED.BIN", BigFile('p')}}).c_str()));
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

// One step on a file: what the engine asks and what it gets back.
enum class Op { Read, Seek, Tell, Eof, Gets };
struct Step {
    Op op;
    long a;  // Read: item size; Seek: offset; Gets: maxLen
    long b;  // Read: item count; Seek: origin
};

// What the archive's own handle gives for a step (the engine's file functions
// before read-ahead), and the bytes it read.
long Reference(int handle, const Step &step, std::vector<char> &bytes)
{
    switch (step.op) {
    case Op::Read: {
        bytes.assign((size_t)(step.a * step.b), 'X');
        int got = gc_DataPak.ReadFile(bytes.data(), bytes.size(), handle);
        bytes.resize(got > 0 ? (size_t)got : 0);
        return got > 0 ? got / step.a : 0;
    }
    case Op::Seek: return gc_DataPak.SeekFile(handle, step.a, (int)step.b);
    case Op::Tell: return gc_DataPak.TellFile(handle);
    case Op::Eof: return gc_DataPak.IsEndOfFile(handle) ? 1 : 0;
    case Op::Gets: {
        bytes.assign((size_t)step.a, 'X');
        int start = gc_DataPak.TellFile(handle);
        int got = gc_DataPak.ReadFile(bytes.data(), (size_t)(step.a - 1), handle);
        if (got <= 0) {
            bytes.clear();
            return 0;
        }
        const void *newline = memchr(bytes.data(), '\n', (size_t)got);
        int kept = newline ? (int)(static_cast<const char *>(newline) - bytes.data()) + 1 : got;
        gc_DataPak.SeekFile(handle, start + kept, SEEK_SET);
        bytes.resize((size_t)kept);
        return 1;
    }
    }
    return -2;
}

long Engine(void *file, const Step &step, std::vector<char> &bytes)
{
    const RwFileFunctions &files = *RwOsGetFileInterface();
    switch (step.op) {
    case Op::Read: {
        bytes.assign((size_t)(step.a * step.b), 'X');
        return (long)files.rwfread(bytes.data(), (size_t)step.a, (size_t)step.b, file);
    }
    case Op::Seek: return files.rwfseek(file, step.a, (int)step.b);
    case Op::Tell: return files.rwftell(file);
    case Op::Eof: return files.rwfeof(file);
    case Op::Gets: {
        bytes.assign((size_t)step.a, 'X');
        if (files.rwfgets(bytes.data(), (int)step.a, file) == nullptr) {
            bytes.clear();
            return 0;
        }
        bytes.resize(strlen(bytes.data()));
        return 1;
    }
    }
    return -2;
}

// Runs the steps on the engine's handle and on a second, plain handle of the same file;
// results, positions and bytes must agree after every step.
void ExpectSameAsArchive(const char *name, const std::vector<Step> &steps)
{
    void *file = RwOsGetFileInterface()->rwfopen(name, "rb");
    ASSERT_NE(file, nullptr) << name;
    int plain = gc_DataPak.OpenFile(name);
    ASSERT_NE(plain, -1) << name;
    for (size_t i = 0; i < steps.size(); i++) {
        std::vector<char> expected, got;
        long want = Reference(plain, steps[i], expected);
        long have = Engine(file, steps[i], got);
        ASSERT_EQ(have, want) << name << " step " << i;
        if (steps[i].op == Op::Read)
            got.resize(expected.size());  // a partial last item's bytes are read too
        ASSERT_EQ(got, expected) << name << " step " << i;
        ASSERT_EQ(RwOsGetFileInterface()->rwftell(file), gc_DataPak.TellFile(plain)) << name << " step " << i;
        ASSERT_EQ(RwOsGetFileInterface()->rwfeof(file), gc_DataPak.IsEndOfFile(plain) ? 1 : 0)
            << name << " step " << i;
    }
    RwOsGetFileInterface()->rwfclose(file);
    gc_DataPak.CloseFile(plain);
}

TEST_F(PakEngineFilesTest, ReadAheadAgreesWithTheArchiveAtItsEdges)
{
    ASSERT_TRUE(PakInstallEngineFileFunctions());
    const long length = kBuffer * 5 / 2;
    const std::vector<Step> steps = {
        {Op::Read, 1, 1},                    // fills the first window
        {Op::Read, 1, 300},
        {Op::Seek, -100, SEEK_CUR},          // back, inside the window
        {Op::Read, 1, 200},
        {Op::Read, 4, kBuffer / 4},          // crosses into the second window
        {Op::Seek, -100, SEEK_CUR},          // back before the window: through the archive
        {Op::Read, 1, 200},
        {Op::Seek, 10, SEEK_SET},
        {Op::Gets, 64, 0},
        {Op::Seek, kBuffer - 20, SEEK_SET},  // a line across the window's end
        {Op::Gets, 64, 0},
        {Op::Gets, 3, 0},
        {Op::Read, 1, 3},
        {Op::Seek, -1, SEEK_SET},            // refused; the position stays
        {Op::Tell, 0, 0},
        {Op::Seek, 5, 7},                    // no such origin
        {Op::Read, 1, kBuffer + 5},          // large: the window's rest, then straight on
        {Op::Read, 8, 3},
        {Op::Seek, -3, SEEK_END},
        {Op::Read, 2, 4},                    // one whole item of three bytes left
        {Op::Eof, 0, 0},
        {Op::Read, 1, 1},                    // at the end
        {Op::Seek, length + 50, SEEK_SET},   // past the end is allowed
        {Op::Eof, 0, 0},
        {Op::Read, 1, 4},
        {Op::Gets, 64, 0},
        {Op::Seek, -(length + 60), SEEK_CUR},
        {Op::Seek, -kBuffer, SEEK_END},
        {Op::Read, 1, kBuffer},              // exactly the rest
        {Op::Eof, 0, 0},
        {Op::Seek, 0, SEEK_SET},
        {Op::Read, 1, kBuffer},              // exactly one buffer from the start
        {Op::Read, 1, 1},
        {Op::Seek, -2, SEEK_CUR},            // just before the window's start
        {Op::Read, 1, 2},
    };
    ExpectSameAsArchive("BIG.BIN", steps);
    ExpectSameAsArchive("patched.bin", steps);  // the patch's handle, its own bytes
    PakRestoreEngineFileFunctions();
}

TEST_F(PakEngineFilesTest, ReadAheadAgreesWithTheArchiveOnRandomSteps)
{
    ASSERT_TRUE(PakInstallEngineFileFunctions());
    const long length = kBuffer * 5 / 2;
    uint32_t state = 12345;
    auto next = [&](uint32_t range) {
        state = state * 1664525u + 1013904223u;
        return (long)((state >> 8) % range);
    };
    std::vector<Step> steps;
    for (int i = 0; i < 3000; i++) {
        switch (next(6)) {
        case 0: steps.push_back({Op::Read, 1 + next(8), 1 + next(64)}); break;
        case 1: steps.push_back({Op::Read, 1, 1 + next((uint32_t)kBuffer * 2)}); break;
        case 2: steps.push_back({Op::Seek, next((uint32_t)length + 20) - 10, SEEK_SET}); break;
        case 3: steps.push_back({Op::Seek, next(4000) - 2000, SEEK_CUR}); break;
        case 4: steps.push_back({Op::Seek, -next(600), SEEK_END}); break;
        default: steps.push_back({Op::Gets, 2 + next(80), 0}); break;
        }
    }
    ExpectSameAsArchive("BIG.BIN", steps);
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
