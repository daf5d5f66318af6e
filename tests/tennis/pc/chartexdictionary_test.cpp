// Character texture dictionaries on the engine's fake device: names that fit
// and do not, reference counts, reading a dictionary the engine wrote from
// memory files, and every failure's line.
#include "CharTexDictionary.h"

#include "engine_fixture.h"
#include "memory_files.h"
#include "trace.h"

#include <string>
#include <vector>

namespace {

// Holds one entry per Record call. It sits at file level because the trace hook is a plain
// function pointer that carries no context, so all the tests share it and SetUp has to empty it.
std::vector<std::string> g_Lines;
void Record(const char *text) { g_Lines.push_back(text); }

class CharDictionary : public ostelin::test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The lines are emptied after the engine's own start-up and before the hook goes in, so a
        // test sees only what it caused itself.
        g_Lines.clear();
        SetTraceDebugOutput(Record);
        gc_TraceSettings.m_Verbosity = 5;
        ostelin::test::MemoryFiles::Get().Install();
    }
    void TearDown() override
    {
        ostelin::test::MemoryFiles::Get().Reset();
        SetTraceDebugOutput(nullptr);
        gc_TraceSettings.m_Verbosity = -1;
        EngineTest::TearDown();
    }
    // Compares whole entries, the closing newline included, so a text that reached Record in two
    // pieces would not be found.
    static bool Has(const std::string &line)
    {
        for (const std::string &l : g_Lines)
            if (l == line)
                return true;
        return false;
    }
    // An engine-written dictionary file.
    static std::vector<uint8_t> DictionaryFile()
    {
        RwTexDictionary *dict = RwTexDictionaryCreate();
        std::vector<uint8_t> bytes(64);
        RwMemory memory{bytes.data(), (RwUInt32)bytes.size()};
        RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &memory);
        RwTexDictionaryStreamWrite(dict, stream);
        // The close has to come before memory is read: it stores the address and length of the
        // finished block there. From then on memory.start is the engine's block and not the
        // vector's storage, which is why it is copied out and given back with RwFree.
        RwStreamClose(stream, &memory);
        RwTexDictionaryDestroy(dict);
        std::vector<uint8_t> file(memory.start, memory.start + memory.length);
        RwFree(memory.start);
        return file;
    }
};

TEST_F(CharDictionary, NamesFitOrStayEmpty)
{
    // "chars\" takes 6 characters and ".txd" 4, so nine letters make 19, the longest name
    // accepted, and ten make 20 and are refused. "DATA\" costs 5 more: "abcd" gives 5 + 6 + 4 + 4
    // = 19, while "abcde" gives 20. A refused name is left empty, not cut.
    const struct {
        const char *name, *directory, *result;
    } cases[] = {
        {"ferro", nullptr, "chars\\ferro.txd"},
        {"abcdefghi", nullptr, "chars\\abcdefghi.txd"}, // 19 characters
        {"abcdefghij", nullptr, ""},
        {"ab", "DATA", "DATA\\chars\\ab.txd"},
        {"abcd", "DATA", "DATA\\chars\\abcd.txd"},
        {"abcde", "DATA", ""},
    };
    for (const auto &c : cases) {
        CCharTexDictionary d;
        g_Lines.clear();
        d.SetName(c.name, c.directory);
        EXPECT_STREQ(c.result, d.GetName()) << c.name;
        // Checked both ways: a name that fits must raise no assert, and an empty result must come
        // with one. This is why the lines are cleared in each pass.
        EXPECT_EQ(*c.result == '\0', Has("Script.cpp(71): ASSERT: strlen(m_Name) < sizeof(m_Name)\n")) << c.name;
    }
    CCharTexDictionary unnamed;
    EXPECT_FALSE(unnamed.Create());
    EXPECT_FALSE(unnamed.Read());
    EXPECT_EQ(nullptr, unnamed.GetDictionary());
    EXPECT_TRUE(Has("Script.cpp(126): ASSERT: *m_Name\n"));
    EXPECT_TRUE(Has("Script.cpp(82): ASSERT: *m_Name\n"));
}

TEST_F(CharDictionary, LastDestroyDestroysAndOneMoreIsReported)
{
    CCharTexDictionary d;
    d.SetName("ferro", nullptr);
    ASSERT_TRUE(d.Create());
    RwTexDictionary *dict = d.GetDictionary();
    ASSERT_NE(nullptr, dict);
    // A second Create only adds a reference: the pointer stays the same and the "Creating" line
    // appears once.
    ASSERT_TRUE(d.Create());
    EXPECT_EQ(dict, d.GetDictionary());
    EXPECT_EQ(1, (int)std::count(g_Lines.begin(), g_Lines.end(), "Creating texture dictionary chars\\ferro.txd\n"));
    // The count goes from 2 to 1 here and the dictionary lives on; the next Destroy brings it to 0
    // and clears the pointer. A third is reported and leaves the count at 0, not -1.
    d.Destroy();
    EXPECT_EQ(dict, d.GetDictionary());
    d.Destroy();
    EXPECT_EQ(nullptr, d.GetDictionary());
    EXPECT_TRUE(Has("Destroying texture dictionary chars\\ferro.txd (refCount = 0)\n"));
    d.Destroy();
    EXPECT_TRUE(Has("Not destroying texture dictionary chars\\ferro.txd (it is unreferenced!)\n"));
    EXPECT_EQ(0, d.GetRefCount());
}

TEST_F(CharDictionary, ReadsTheDictionaryChunkOfItsFile)
{
    ostelin::test::MemoryFiles::Get().Put("chars\\ferro.txd", DictionaryFile());
    CCharTexDictionary d;
    d.SetName("ferro", nullptr);
    ASSERT_TRUE(d.Read());
    EXPECT_NE(nullptr, d.GetDictionary());
    EXPECT_TRUE(d.WasReadFromFile());
    EXPECT_TRUE(Has("Reading texture dictionary chars\\ferro.txd\n"));
    EXPECT_TRUE(Has("  Finished\n"));
    EXPECT_TRUE(d.Read()); // a second reference reads nothing more
    EXPECT_EQ(2, d.GetRefCount());
    g_Lines.clear();
    // After a successful Read, Write answers false without a line, unlike after a failed Read,
    // where it gets as far as trying to open the file.
    EXPECT_FALSE(d.Write());
    EXPECT_TRUE(g_Lines.empty());
    d.Destroy();
    d.Destroy();
    EXPECT_EQ(0, ostelin::test::MemoryFiles::Get().openHandles);
}

TEST_F(CharDictionary, EachReadFailureHasItsLine)
{
    std::vector<uint8_t> good = DictionaryFile();
    std::vector<uint8_t> otherChunk = good;
    // The chunk's type id starts in the first byte, so changing it leaves a well-formed file that
    // holds no dictionary chunk.
    otherChunk[0] = 0x15;
    // A chunk header is 12 bytes long. Fourteen bytes keep it whole with 2 bytes of contents, so
    // the chunk is found and the failure comes from reading the dictionary inside it.
    std::vector<uint8_t> cut(good.begin(), good.begin() + 14);
    const struct {
        const char *what;
        const std::vector<uint8_t> *bytes;
        const char *line;
    } cases[] = {
        {"missing", nullptr, "  Cannot open chars\\ferro.txd\n"},
        {"no dictionary chunk", &otherChunk, "  Cannot find TD chunk\n"},
        {"cut short", &cut, "  Cannot read TD from TD chunk\n"},
    };
    for (const auto &c : cases) {
        // Takes away the file of the case before, as every case uses the same name; the memory
        // files are then installed again.
        ostelin::test::MemoryFiles::Get().Reset();
        ostelin::test::MemoryFiles::Get().Install();
        if (c.bytes != nullptr)
            ostelin::test::MemoryFiles::Get().Put("chars\\ferro.txd", *c.bytes);
        g_Lines.clear();
        CCharTexDictionary d;
        d.SetName("ferro", nullptr);
        EXPECT_FALSE(d.Read()) << c.what;
        // A failed Read leaves no reference behind, so the cases need no Destroy.
        EXPECT_EQ(0, d.GetRefCount()) << c.what;
        EXPECT_EQ(nullptr, d.GetDictionary()) << c.what;
        EXPECT_TRUE(Has(c.line)) << c.what;
        EXPECT_FALSE(d.Write());
        EXPECT_TRUE(Has("  Could not open file chars\\ferro.txd for writing\n")) << c.what;
        EXPECT_EQ(0, ostelin::test::MemoryFiles::Get().openHandles) << c.what;
    }
}

} // namespace
