// File and string function tables: the engine's own string routines, the
// absolute-path test, the file-existence test leaving nothing open, the time
// text, and the tables' life across open, close and terminate.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine_fixture.h"
#include "TempFolder.h"

using namespace ostelin::test;

namespace
{

// Runs the string helpers on literal inputs, where case folding, null arguments and characters
// above 127 matter, and then the file and string tables inside an engine instance. The FileTable
// fixture saves the default open and close functions and installs counting wrappers that forward
// to them, so a test can see how many files a call opened and closed. The last test starts and
// shuts down the engine itself, since it reads the tables after shutdown.
TEST(StringRoutines, CaseInsensitiveCompare)
{
    struct Case
    {
        const char *a;
        const char *b;
        int expected;
    };
    // The result is the difference of the first pair that differs after folding: "abc" against
    // "ab" compares 'c' with the terminator and gives 99. '[' and '{' differ by 32 just like a
    // letter's two cases, so they catch folding done by flipping that bit.
    const Case cases[] = {
        {"Textures\\Court.TXD", "textures\\court.txd", 0},
        {"a", "B", -1},
        {"B", "a", 1},
        {"abc", "ab", 'c'},
        {"", "", 0},
        {"\xC4", "\xE4", static_cast<RwInt8>('\xC4') - static_cast<RwInt8>('\xE4')},  // no folding above 127
        {"[", "{", '[' - '{'},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StrICmp(c.a, c.b), c.expected) << c.a << " / " << c.b;
    // Null on either side gives 0, the same value as equal strings.
    EXPECT_EQ(StrICmp(nullptr, "x"), 0);
    EXPECT_EQ(StrICmp("x", nullptr), 0);
}

TEST(StringRoutines, CaseChangeTouchesOnlyAsciiLetters)
{
    char text[] = "aZ09_!\xE4\xC4~";
    EXPECT_EQ(StrUpr(text), text);
    EXPECT_STREQ(text, "AZ09_!\xE4\xC4~");
    EXPECT_EQ(StrLwr(text), text);
    EXPECT_STREQ(text, "az09_!\xE4\xC4~");
    EXPECT_EQ(StrUpr(nullptr), nullptr);
    EXPECT_EQ(StrLwr(nullptr), nullptr);
}

TEST(StringRoutines, CharacterSearch)
{
    const char *path = "a/b/c";
    EXPECT_EQ(StrRChr(path, '/'), path + 3);
    EXPECT_EQ(StrChr(path, '/'), path + 1);
    EXPECT_EQ(StrChr(path, 0), path + 5);
    EXPECT_EQ(StrRChr(path, 0), path + 5);
    EXPECT_EQ(StrChr(path, 'x'), nullptr);
    EXPECT_EQ(StrRChr(path, 'x'), nullptr);
    const char *high = "x\xE9y";
    EXPECT_EQ(StrChr(high, 0xE9), high + 1) << "compared as 8 bits";
}

TEST(StringRoutines, AbsolutePaths)
{
    struct Case
    {
        const char *path;
        RwBool absolute;
    };
    // A letter and a colon are enough, as in "Z:x", and so is a leading backslash; a digit before
    // the colon or a leading forward slash is not.
    const Case cases[] = {{"c:\\data", TRUE}, {"Z:x", TRUE}, {"\\textures", TRUE}, {"/usr/share", FALSE},
                          {"1:\\data", FALSE}, {"data\\a.bmp", FALSE}, {"", FALSE}, {":x", FALSE}};
    for (const Case &c : cases)
        EXPECT_EQ(_rwPathIsAbsolute(c.path), c.absolute) << c.path;
}

TEST(StringRoutines, TimeText)
{
    char buffer[64];
    ASSERT_EQ(OsTimeText(buffer, sizeof(buffer)), buffer);
    EXPECT_EQ(std::strlen(buffer), 25u);
    EXPECT_EQ(buffer[24], '\n');
    char tooSmall[26];  // the 25 characters need a buffer of at least 27
    EXPECT_EQ(OsTimeText(tooSmall, sizeof(tooSmall)), nullptr);
}

// Counts opens and closes around the default file functions.
int g_Opens = 0;
int g_Closes = 0;
rwFnFopen g_DefaultOpen;
rwFnFclose g_DefaultClose;

void *CountingOpen(const RwChar *name, const RwChar *mode)
{
    void *file = g_DefaultOpen(name, mode);
    g_Opens += file ? 1 : 0;
    return file;
}
int CountingClose(void *file)
{
    ++g_Closes;
    return g_DefaultClose(file);
}

class FileTable : public EngineTest
{
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        RwFileFunctions *files = RwOsGetFileInterface();
        // The entries must still be the defaults here; saving CountingOpen would make the wrapper
        // call itself without end.
        g_DefaultOpen = files->rwfopen;
        g_DefaultClose = files->rwfclose;
        files->rwfopen = CountingOpen;
        files->rwfclose = CountingClose;
        g_Opens = g_Closes = 0;
    }
};

TEST_F(FileTable, ExistenceTestLeavesNothingOpen)
{
    TempFolder folder;
    const std::string name = folder / "rwosintf_exists.bin";
    EXPECT_FALSE(RwFexist(name.c_str()));
    EXPECT_EQ(g_Opens, 0);
    EXPECT_EQ(g_Closes, 0);

    // Created with the C library directly, so the counts of 1 below come from RwFexist alone.
    FILE *file = std::fopen(name.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_TRUE(RwFexist(name.c_str()));
    EXPECT_EQ(g_Opens, 1);
    EXPECT_EQ(g_Closes, 1);
    std::remove(name.c_str());
}

TEST_F(FileTable, TextModesDropTheTFlag)
{
    TempFolder folder;
    const std::string name = folder / "rwosintf_append.txt";
    for (const char *line : {"one\n", "two\n"})
    {
        void *file = RwFopen(name.c_str(), "at");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(RwFwrite(line, 4, 1, file), 1u);
        EXPECT_EQ(RwFclose(file), 0);
    }
    void *file = RwFopen(name.c_str(), "rt");
    ASSERT_NE(file, nullptr);
    char text[16] = {};
    // Asks for 15 bytes where the two appended lines hold 8, so the read meets the end of the file
    // and RwFeof reports it; the zeroed rest of the buffer ends the string.
    EXPECT_EQ(RwFread(text, 1, sizeof(text) - 1, file), 8u);
    EXPECT_STREQ(text, "one\ntwo\n");
    EXPECT_NE(RwFeof(file), 0);
    RwFclose(file);
}

TEST_F(FileTable, StringTableRoutesThroughTheInstance)
{
    char buffer[8];
    // Returns the untruncated length, 14, while the 8-byte buffer takes 7 characters and the
    // terminator.
    EXPECT_EQ(rwsnprintf(buffer, sizeof(buffer), "%s", "truncated text"), 14);
    EXPECT_STREQ(buffer, "truncat");
    EXPECT_EQ(rwstricmp("ABC", "abc"), 0);
    EXPECT_EQ(rwstrrchr, StrRChr);
    EXPECT_EQ(RWSRCGLOBAL(stringFuncs).vecStrupr, StrUpr);
}

TEST(FileTableLife, TablesStayInstalledAfterTerminate)
{
    ASSERT_TRUE(EngineInitForTest(kFreeListMode));
    // A non-default entry shows that shutdown neither clears the table nor puts the defaults back.
    RwOsGetFileInterface()->rwfopen = CountingOpen;
    EngineShutdownForTest();
    EXPECT_EQ(RWSRCGLOBAL(engineStatus), rwENGINESTATUSIDLE);
    EXPECT_EQ(RWSRCGLOBAL(fileFuncs).rwfopen, CountingOpen);
    EXPECT_EQ(RWSRCGLOBAL(stringFuncs).vecStricmp, StrICmp);
}

} // namespace
