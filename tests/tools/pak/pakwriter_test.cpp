// The packer: a folder packed and read back file by file through the game's
// reader, the exact table layout, and the names it must refuse.
#include "PakFile.h"
#include "PakWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace {

namespace fs = std::filesystem;

// Packs small sets of files into archives and checks them two ways: through CPakFile, opening
// files by name, and byte by byte against the expected tables. The fixture gives each test its own
// temporary directory. Input files go under its data folder and archives beside that folder, so an
// archive cannot become part of its own input. Some tests pack a folder from disk with
// PakPackFolder; others hand PakWriteArchive a list of sources, which lets them choose the order
// and spelling of the names.
class PakWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "ostelin-pak-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so the pattern holds the real directory
        // name only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Root = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        // The error_code overload reports a failure through ec instead of throwing, so a failed
        // cleanup does not fail the test.
        fs::remove_all(m_Root, ec);
    }
    void Write(const std::string &relative, const std::string &bytes)
    {
        fs::path path = m_Root / "data" / relative;
        fs::create_directories(path.parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a packer reads the file.
        std::ofstream(path, std::ios::binary).write(bytes.data(), (std::streamsize)bytes.size());
    }
    std::vector<unsigned char> ReadBytes(const fs::path &path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static int32_t LE32(const std::vector<unsigned char> &b, size_t at)
    {
        // The bytes are joined as unsigned values, so shifting into the top bit is well defined;
        // FF FF FF FF comes back as -1, the value the tables use for no entry.
        return (int32_t)((uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 |
                         (uint32_t)b[at + 3] << 24);
    }

    fs::path m_Root;
};

TEST_F(PakWriterTest, PackedFolderReadsBackFileByFile)
{
    std::map<std::string, std::string> files;
    std::string binary;
    for (int i = 0; i < 70000; i++)
        binary += (char)(i * 7 + i / 256);
    files["Models/ball.dff"] = "ball";
    files["models2/Court/Arena1/Court.inf"] = "SURFACE CLAY\n";
    files["textures/big.txd"] = binary;
    files["readme.txt"] = "root file";
    // A lone zero byte shows that contents go by length and do not end at a terminator.
    files["chars/files.lst"] = std::string(1, '\0');
    // With its terminator, this name exactly fills the 32-byte name field.
    files["a_name_of_exactly_31_characters"] = "31";
    for (const auto &[name, bytes] : files)
        Write(name, bytes);
    // Kept out of the map because the loop below needs a valid handle for every entry.
    Write("empty/zero.bin", "");

    std::string archive = (m_Root / "DATAPC.PAK").string();
    std::string error;
    ASSERT_TRUE(PakPackFolder((m_Root / "data").string(), archive, &error)) << error;

    CPakFile pak;
    ASSERT_TRUE(pak.OpenArchive(archive.c_str()));
    for (const auto &[name, bytes] : files) {
        // The names keep their forward slashes and mixed case, while the archive stores upper-case
        // names, so the lookup has to reconcile the two.
        int handle = pak.OpenFile(name.c_str());
        ASSERT_TRUE(IsValidPakHandle(handle)) << name;
        EXPECT_EQ(pak.GetFileLength(handle), (int)bytes.size()) << name;
        std::string back(bytes.size() + 10, '?');
        int got = 0, step;
        // Reading in steps also tests the position kept between calls: the 70000-byte file needs
        // at least 18 reads of up to 4096 bytes.
        while ((step = pak.ReadFile(back.data() + got, 4096, handle)) > 0)
            got += step;
        // Cutting to the count actually read makes a short or overlong read show up in the
        // comparison.
        back.resize((size_t)got);
        EXPECT_EQ(back, bytes) << name;
        pak.CloseFile(handle);
    }
    // The zero-length file is packed but, as the reader has it, cannot be opened.
    EXPECT_EQ(pak.OpenFile("empty\\zero.bin"), -1);
    EXPECT_EQ(pak.GetFileSize("empty\\zero.bin"), 0);
}

TEST_F(PakWriterTest, TablesAreLaidOutForTheReader)
{
    // The sources are deliberately out of order and mix both separators; the tables must still
    // come out as root, A, B in upper case.
    std::vector<PakSource> sources(3);
    sources[0].name = "b\\two.bin";
    sources[0].data = {2, 2};
    sources[1].name = "a/one.bin";
    sources[1].data = {1};
    sources[2].name = "top.bin";
    sources[2].data = {9, 9, 9};
    std::string archive = (m_Root / "T.PAK").string();
    ASSERT_TRUE(PakWriteArchive(archive, sources, nullptr));

    std::vector<unsigned char> b = ReadBytes(archive);
    // The header is a four-byte tag and six 32-bit values, 28 bytes, and the reads below index it
    // directly.
    ASSERT_GE(b.size(), 28u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "PK02");
    EXPECT_EQ(LE32(b, 4), 3);   // root, A, B
    EXPECT_EQ(LE32(b, 8), 0);
    EXPECT_EQ(LE32(b, 12), 3);
    EXPECT_EQ(LE32(b, 16), 0);
    EXPECT_EQ(LE32(b, 20), 0);
    int32_t dataOffset = LE32(b, 24);
    // 28 + 132 + 144 puts the data at 304; the six data bytes then make the archive 310 bytes
    // long.
    EXPECT_EQ(dataOffset, 28 + 3 * 44 + 3 * 48);
    ASSERT_EQ(b.size(), (size_t)dataOffset + 6);

    struct Dir { const char *name; int32_t next, child, file; };
    // Links are indices into this table, with -1 for none: the root's child is 1 (A), A's next is
    // 2 (B). The last value is the index of the directory's first file.
    const Dir dirs[] = {{"", -1, 1, 0}, {"A", 2, -1, 1}, {"B", -1, -1, 2}};
    for (int i = 0; i < 3; i++) {
        size_t at = 28 + 44 * (size_t)i;
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(&b[at])), dirs[i].name);
        // The rest of the 32-byte field must be zero, including the terminator; for the root that
        // is the whole field.
        for (size_t k = strlen(dirs[i].name); k < 32; k++)
            EXPECT_EQ(b[at + k], 0);
        EXPECT_EQ(LE32(b, at + 32), dirs[i].next);
        EXPECT_EQ(LE32(b, at + 36), dirs[i].child);
        EXPECT_EQ(LE32(b, at + 40), dirs[i].file);
    }
    struct File { const char *name; int32_t offset, length; };
    // Files follow directory order, not source order. Offsets count from the start of the data and
    // add up the lengths before them: 0, then 0 + 3 = 3, then 3 + 1 = 4.
    const File table[] = {{"TOP.BIN", 0, 3}, {"ONE.BIN", 3, 1}, {"TWO.BIN", 4, 2}};
    for (int i = 0; i < 3; i++) {
        size_t at = 28 + 3 * 44 + 48 * (size_t)i;
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(&b[at])), table[i].name);
        EXPECT_EQ(LE32(b, at + 32), -1);
        EXPECT_EQ(LE32(b, at + 36), table[i].offset);
        EXPECT_EQ(LE32(b, at + 40), table[i].length);
        EXPECT_EQ(LE32(b, at + 44), 0);
    }
    EXPECT_EQ(b[(size_t)dataOffset], 9);
    EXPECT_EQ(b[(size_t)dataOffset + 3], 1);
    EXPECT_EQ(b[(size_t)dataOffset + 4], 2);
}

TEST_F(PakWriterTest, RefusesNamesTheReaderCouldNotFind)
{
    // Each row is one archive. The 32-character names leave no room for a terminator, the next
    // four contain an empty part, and the last two rows collide once case and separators are made
    // alike.
    const std::vector<std::vector<std::string>> cases = {
        {"a_name_of_exactly_32_characters_"},
        {"dir_name_of_exactly_32_character\\x"},
        {"a\\\\b"},
        {"\\lead"},
        {"trail\\"},
        {""},
        {"Same.TXT", "same.txt"},
        {"dir/x", "DIR\\X"},
    };
    for (const auto &names : cases) {
        std::vector<PakSource> sources;
        for (const std::string &name : names) {
            PakSource source;
            source.name = name;
            // One valid byte of data leaves the name as the only reason to refuse.
            source.data = {1};
            sources.push_back(source);
        }
        std::string archive = (m_Root / "BAD.PAK").string();
        std::string error;
        EXPECT_FALSE(PakWriteArchive(archive, sources, &error)) << names[0];
        EXPECT_FALSE(error.empty()) << names[0];
        EXPECT_FALSE(fs::exists(archive)) << names[0];
    }
}

TEST_F(PakWriterTest, MissingFolderOrSourceIsAnError)
{
    std::string error;
    EXPECT_FALSE(PakPackFolder((m_Root / "nothing").string(), (m_Root / "X.PAK").string(), &error));
    EXPECT_FALSE(error.empty());
    // No data is given, only a host path that does not exist, so the failure comes from reading
    // the source.
    std::vector<PakSource> sources(1);
    sources[0].name = "gone.bin";
    sources[0].hostPath = (m_Root / "gone.bin").string();
    EXPECT_FALSE(PakWriteArchive((m_Root / "X.PAK").string(), sources, &error));
    // Both calls name this archive, so neither may leave a file behind.
    EXPECT_FALSE(fs::exists(m_Root / "X.PAK"));
}

} // namespace

namespace {

// A copy of a subtree under another name adds only its table entries: the
// copies share the first one's data, and every copy reads back equal. Files
// of one length and one hash but other bytes are still kept apart.
TEST_F(PakWriterTest, IdenticalContentsAreStoredOnce)
{
    std::string big;
    for (int i = 0; i < 5000; i++)
        big += (char)(i * 13);
    const std::map<std::string, std::string> arena = {
        {"ARENA.BSP", big}, {"COURT.INF", "BSP A\n"}, {"PROPS/LINES.DFF", "lines"}, {"PROPS/POST.DFF", "post"}};
    for (const auto &[name, bytes] : arena)
        Write("ARENAS/ONE/" + name, bytes);
    Write("textures/a.bmp", "same");
    Write("textures/b.bmp", "same");
    Write("textures/c.bmp", "sama");
    std::string error;
    const std::string first = (m_Root / "first.pak").string();
    ASSERT_TRUE(PakPackFolder((m_Root / "data").string(), first, &error)) << error;
    // Only this subtree is added between the two packs, so the difference in size is the cost of
    // the copy: 280 bytes of entries, where storing the contents again would add another 5015.
    for (const auto &[name, bytes] : arena)
        Write("ARENAS/TWO.DBL/" + name, bytes);
    const std::string second = (m_Root / "second.pak").string();
    ASSERT_TRUE(PakPackFolder((m_Root / "data").string(), second, &error)) << error;

    // TWO.DBL and PROPS below it are new directories; four files are new.
    EXPECT_EQ(fs::file_size(second) - fs::file_size(first), 2u * 44u + 4u * 48u);
    // b.bmp shares a.bmp's bytes: the first archive holds "same" once, "sama" once.
    const std::vector<unsigned char> bytes = ReadBytes(first);
    const std::string all(bytes.begin(), bytes.end());
    // A second stored copy would put the last match after the first.
    EXPECT_EQ(all.find("same"), all.rfind("same"));
    EXPECT_NE(all.find("sama"), std::string::npos);

    CPakFile pak;
    ASSERT_TRUE(pak.OpenArchive(second.c_str()));
    for (const char *folder : {"ARENAS\\ONE\\", "ARENAS\\TWO.DBL\\"})
        for (const auto &[name, expected] : arena) {
            std::string path = std::string(folder) + name;
            int handle = pak.OpenFile(path.c_str());
            ASSERT_TRUE(IsValidPakHandle(handle)) << path;
            std::string back(expected.size(), '?');
            int got = 0, step;
            // Stops once the expected length is reached; a short read leaves question marks that
            // fail the comparison.
            while (got < (int)back.size() && (step = pak.ReadFile(back.data() + got, 4096, handle)) > 0)
                got += step;
            EXPECT_EQ(back, expected) << path;
            pak.CloseFile(handle);
        }
    for (const auto &[name, expected] : std::map<std::string, std::string>{
             {"textures\\a.bmp", "same"}, {"textures\\b.bmp", "same"}, {"textures\\c.bmp", "sama"}}) {
        int handle = pak.OpenFile(name.c_str());
        ASSERT_TRUE(IsValidPakHandle(handle)) << name;
        std::string back(4, '?');
        EXPECT_EQ(pak.ReadFile(back.data(), 4, handle), 4);
        EXPECT_EQ(back, expected);
        pak.CloseFile(handle);
    }
}

} // namespace
