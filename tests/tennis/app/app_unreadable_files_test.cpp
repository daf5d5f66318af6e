// A court started, as the program starts one, from a copy of the built
// DATAPC.PAK in which one game file cannot be found (its name changed in the
// archive's table): the log at the level of a start without trace options
// names the file.
#include "AppCourtFixture.h"
#include "Onscreen.h"
#include "PakFile.h"
#include "PakFixture.h"
#include "TempFolder.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The offset of the name of the file at path ("\"-separated, upper case) in
// the archive's bytes, or 0 when the archive has no such file.
size_t FileNameAt(const std::vector<unsigned char> &pak, const std::string &path)
{
    const int32_t directories = GetLE32(pak, 4);
    const size_t filesAt = PAK_HEADER_SIZE + (size_t)directories * PAK_DIRECTORY_ENTRY_SIZE;
    auto name = [&](size_t at) { return std::string(reinterpret_cast<const char *>(&pak[at])); };
    int32_t directory = 0;
    size_t start = 0;
    for (size_t slash = path.find('\\'); slash != std::string::npos; slash = path.find('\\', start)) {
        const std::string component = path.substr(start, slash - start);
        int32_t child = GetLE32(pak, PAK_HEADER_SIZE + (size_t)directory * PAK_DIRECTORY_ENTRY_SIZE + 36);
        while (child >= 0 && name(PAK_HEADER_SIZE + (size_t)child * PAK_DIRECTORY_ENTRY_SIZE) != component)
            child = GetLE32(pak, PAK_HEADER_SIZE + (size_t)child * PAK_DIRECTORY_ENTRY_SIZE + 32);
        if (child < 0)
            return 0;
        directory = child;
        start = slash + 1;
    }
    const std::string file = path.substr(start);
    for (int32_t f = GetLE32(pak, PAK_HEADER_SIZE + (size_t)directory * PAK_DIRECTORY_ENTRY_SIZE + 40); f >= 0;
         f = GetLE32(pak, filesAt + (size_t)f * PAK_FILE_ENTRY_SIZE + 32))
        if (name(filesAt + (size_t)f * PAK_FILE_ENTRY_SIZE) == file)
            return filesAt + (size_t)f * PAK_FILE_ENTRY_SIZE;
    return 0;
}

class AppUnreadableFilesTest : public AppCourtFixture {
protected:
    void SetUp() override { TraceCapture::SetUp(); }
    void TearDown() override { TraceCapture::TearDown(); }
};

TEST_F(AppUnreadableFilesTest, EachGameFileThatCannotBeReadIsNamedInTheDefaultLog)
{
    struct Case {
        const char *file;                // renamed in the archive
        std::vector<std::string> lines; // in the log, in this order
    };
    const Case cases[] = {
        {"ARENAS\\BRITAIN\\ARENA.BSP",
         {"   Failed to find BSP file: ARENAS\\BRITAIN\\ARENA.BSP\n",
          "INF ERROR: Failed to load court ARENAS\\BRITAIN\\ARENA.BSP\n"}},
        {"ARIAL12B.PNG", {"Failed to load font texture arial12b\n"}},
        {"CHARS\\PLBODYA.DFF", {"Loading clump CHARS\\plbodyA.dff", "  Could not load\n"}},
        {"UMPIRE.CHR", {"Cannot read Umpire.chr\n"}},
        {"ARENAS\\BRITAIN\\CAMPAN.SPL", {"Failed to load spline "}},
    };
    const std::vector<unsigned char> original = ReadBytes(OSTELIN_TEST_DATAPAK);
    ASSERT_FALSE(original.empty());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<unsigned char> bytes = original;
        const size_t at = FileNameAt(bytes, c.file);
        ASSERT_NE(0u, at) << "not in the archive";
        bytes[at] = '_';
        TempFolder folder;
        WriteBytes(folder / "DATAPC.PAK", bytes);
        Lines().clear();
        // A start without trace options.
        gc_TraceSettings.m_Verbosity = -1;
        StartCourt(folder / "DATAPC.PAK");
        gc_Onscreen.GetFont(0); // the fonts are read on their first use
        StopCourt();
        const std::string log = Output();
        size_t from = 0;
        for (const std::string &line : c.lines) {
            const size_t found = log.find(line, from);
            EXPECT_NE(std::string::npos, found) << line << " missing or out of order in:\n" << log;
            from = found == std::string::npos ? from : found + line.size();
        }
    }
}

} // namespace
