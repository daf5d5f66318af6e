// Image files: search-path expansion against a fake file interface, extension
// rules, the format registry, type finding, writing, masked reading, and the
// refusal of names from data that would leave the search path.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine_fixture.h"

using namespace ostelin::test;

namespace
{

// The files that "exist", every name asked about, and every name a reader was given.
std::set<std::string> g_Files;
// The order is kept because the tests compare the whole walk through the path, and names that turn
// out not to exist are logged too.
std::vector<std::string> g_Asked;
std::vector<std::string> g_Read;
std::vector<std::string> g_Written;
// Makes the readers return null for a file that FakeExist reports as present, which separates
// "found" from "read".
bool g_ReaderFails = false;

RwBool FakeExist(const RwChar *name)
{
    g_Asked.emplace_back(name);
    // The match is exact, so "x.bmp" and "x.BMP" are different files here and each test controls
    // the case it offers.
    return g_Files.count(name) ? TRUE : FALSE;
}

// Reads a 2 x 2 32-bit image whose pixels say which reader made it.
RwImage *ReadWith(const RwChar *path, RwUInt8 tag)
{
    // Logged before the failure check, so a failed attempt still shows up in g_Read.
    g_Read.emplace_back(path);
    if (g_ReaderFails)
        return nullptr;
    RwImage *image = RwImageCreate(2, 2, 32);
    RwImageAllocatePixels(image);
    // Four pixels of four bytes: byte i holds tag + i, so a PNG image starts 0x40, 0x41, 0x42,
    // 0x43.
    for (int i = 0; i < 16; i++)
        image->cpPixels[i] = static_cast<RwUInt8>(tag + i);
    return image;
}
// The tags lie at least 0x30 apart and an image spans 16 values, so no byte can come from two
// readers.
RwImage *ReadBmp(const RwChar *path) { return ReadWith(path, 0x10); }
RwImage *ReadPng(const RwChar *path) { return ReadWith(path, 0x40); }
RwImage *ReadTif(const RwChar *path) { return ReadWith(path, 0x80); }
RwImage *WriteBmp(RwImage *image, const RwChar *name)
{
    g_Written.emplace_back(name);
    return image;
}

class ImageFileTest : public EngineTest
{
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // These globals outlive the fixture object, which gtest makes anew for each test, so
        // leftovers from the previous test are dropped here.
        g_Files.clear();
        g_Asked.clear();
        g_Read.clear();
        g_Written.clear();
        g_ReaderFails = false;
        RwOsGetFileInterface()->rwfexist = FakeExist;
        // The order of these three calls matters: tif is registered last, and
        // FileTypeIsTheNewestFormatPresentInTheCaseFound expects it to be asked for first. Only
        // bmp gets a writer.
        ASSERT_TRUE(RwImageRegisterImageFormat("bmp", ReadBmp, WriteBmp));
        ASSERT_TRUE(RwImageRegisterImageFormat("png", ReadPng, nullptr));
        ASSERT_TRUE(RwImageRegisterImageFormat("tif", ReadTif, nullptr));
    }

    // The tag of the reader that made the image read by name, 0 when none was read.
    static int ReadTag(const RwChar *name)
    {
        RwImage *image = RwImageRead(name);
        const int tag = image ? image->cpPixels[0] : 0;
        RwImageDestroy(image);
        return tag;
    }

    static RwInt32 TakeErrorCode()
    {
        RwError error{};
        RwErrorGet(&error);
        return error.errorCode;
    }
};

TEST_F(ImageFileTest, EveryPrefixIsTriedInOrderAndTheBareNameNever)
{
    ASSERT_NE(RwImageSetPath("A\\;B\\"), nullptr);
    // The bare "x.bmp" is bait: a fallback to the plain name would find it and add a third entry
    // to g_Asked.
    g_Files = {"B\\x.bmp", "x.bmp"};
    EXPECT_EQ(ReadTag("x.bmp"), 0x10);
    EXPECT_EQ(g_Asked, (std::vector<std::string>{"A\\x.bmp", "B\\x.bmp"}));
    EXPECT_EQ(g_Read, std::vector<std::string>{"B\\x.bmp"});

    // A file that exists but does not read lets the walk go on.
    g_Asked.clear();
    g_Read.clear();
    g_Files = {"A\\x.bmp", "B\\x.bmp"};
    g_ReaderFails = true;
    EXPECT_EQ(ReadTag("x.bmp"), 0);
    EXPECT_EQ(g_Read, (std::vector<std::string>{"A\\x.bmp", "B\\x.bmp"}));

    // A trailing ';' ends the walk; nothing is tried twice.
    ASSERT_NE(RwImageSetPath("A\\;"), nullptr);
    g_Asked.clear();
    // The empty piece after ';' would have asked for plain "y.bmp" if it counted as a prefix.
    EXPECT_EQ(ReadTag("y.bmp"), 0);
    EXPECT_EQ(g_Asked, std::vector<std::string>{"A\\y.bmp"});
}

TEST_F(ImageFileTest, AbsoluteNamesAndAnEmptyPathUseTheNameAsItIs)
{
    struct Case
    {
        const char *path, *name;
    };
    // An empty path, a drive letter and a leading backslash each lead to exactly one lookup.
    // Prefixing the second case would have asked for "A\C:\x.bmp".
    for (const Case &c : {Case{"", "x.bmp"}, Case{"A\\;B\\", "C:\\x.bmp"}, Case{"A\\", "\\x.bmp"}})
    {
        ASSERT_NE(RwImageSetPath(c.path), nullptr);
        g_Asked.clear();
        g_Files = {c.name};
        EXPECT_EQ(ReadTag(c.name), 0x10) << c.name;
        EXPECT_EQ(g_Asked, std::vector<std::string>{c.name});
    }
}

TEST_F(ImageFileTest, ExtensionsAreFoundOnTheLastComponentAndMatchedByCase)
{
    // With an empty path the name itself is looked up, and the loop lists every name as existing,
    // so a tag of 0 means that the extension picked no reader.
    ASSERT_NE(RwImageSetPath(""), nullptr);
    struct Case
    {
        const char *name;
        int tag;
    };
    // All lower and all upper case match, mixed case does not. Only the text after the last dot
    // counts, and a dot before a slash belongs to the directory: "dir.tif\name" has no extension.
    const Case cases[] = {
        {"x.bmp", 0x10},          {"X.BMP", 0x10},        {"x.Bmp", 0},
        {"x.Png", 0},             {"x.tar.png", 0x40},    {"dir.tif\\name", 0},
        {"dir.tif/name", 0},      {"c:name.tif", 0x80},   {"noext", 0},
    };
    for (const Case &c : cases)
    {
        g_Files = {c.name};
        EXPECT_EQ(ReadTag(c.name), c.tag) << c.name;
    }
}

TEST_F(ImageFileTest, RegistrationUpdatesAnEntryAndCutsLongExtensions)
{
    // "BMP" is the same entry: a null reader keeps the old one, a writer replaces.
    ASSERT_TRUE(RwImageRegisterImageFormat("BMP", nullptr, nullptr));
    // This test sets no path and lists the file under its bare name, so it relies on the starting
    // path leaving names unprefixed.
    g_Files = {"x.bmp"};
    EXPECT_EQ(ReadTag("x.bmp"), 0x10);
    ASSERT_TRUE(RwImageRegisterImageFormat("BMP", ReadTif, nullptr));
    EXPECT_EQ(ReadTag("x.bmp"), 0x80);

    const std::string longExtension = "abcdefghijklmnopqrstuvwxy";  // 25 characters
    ASSERT_TRUE(RwImageRegisterImageFormat(longExtension.c_str(), ReadPng, nullptr));
    // Of the 25 letters the registry keeps the first 18, 'a' to 'r'.
    const std::string kept = "x." + longExtension.substr(0, 18);
    // Both files exist, so the longer name fails below because of its extension, not because it is
    // missing.
    g_Files = {kept, "x." + longExtension};
    EXPECT_EQ(ReadTag(kept.c_str()), 0x40);
    EXPECT_EQ(ReadTag(("x." + longExtension).c_str()), 0);
}

TEST_F(ImageFileTest, FileTypeIsTheNewestFormatPresentInTheCaseFound)
{
    ASSERT_NE(RwImageSetPath("A\\;B\\"), nullptr);
    // Both types sit in the same directory; png wins because it was registered after bmp.
    g_Files = {"B\\x.png", "B\\x.bmp"};
    EXPECT_STREQ(RwImageFindFileType("x"), ".png");
    EXPECT_EQ(g_Asked.front(), "A\\x.tif");
    g_Files = {"A\\x.BMP"};
    // The result carries the spelling of the file that was found, not the "bmp" that was
    // registered.
    EXPECT_STREQ(RwImageFindFileType("x"), ".BMP");
    g_Files.clear();
    EXPECT_EQ(RwImageFindFileType("x"), nullptr);
}

TEST_F(ImageFileTest, WritingGoesByTheWholeNamesExtensionToAWriter)
{
    RwImage *image = RwImageCreate(1, 1, 32);
    // The path is set to show that writing ignores it: the writer receives "shot.BMP" without
    // "A\".
    ASSERT_NE(RwImageSetPath("A\\"), nullptr);
    EXPECT_EQ(RwImageWrite(image, "shot.BMP"), image);
    EXPECT_EQ(g_Written, std::vector<std::string>{"shot.BMP"});
    EXPECT_EQ(RwImageWrite(image, "shot.png"), nullptr);  // no writer
    EXPECT_EQ(RwImageWrite(image, "shot"), nullptr);
    RwImageDestroy(image);
}

TEST_F(ImageFileTest, LongPathsAndNamesGrowTheBuffers)
{
    // The prefix is 301 characters and the name below 404, so the joined file name is 705 long.
    const std::string prefix = std::string(300, 'p') + "\\";
    ASSERT_NE(RwImageSetPath((prefix + ";B\\").c_str()), nullptr);
    EXPECT_EQ(std::string(RwImageGetPath()), prefix + ";B\\");
    const std::string name = std::string(400, 'n') + ".bmp";
    g_Files = {prefix + name};
    EXPECT_EQ(ReadTag(name.c_str()), 0x10);

    // A path that cannot be stored leaves the old one.
    TestMemory::Get().FailAllocation(1);
    // 1000 characters do not fit where 304 were stored, so the call has to allocate and meets the
    // failure.
    EXPECT_EQ(RwImageSetPath(std::string(1000, 'q').c_str()), nullptr);
    EXPECT_EQ(TakeErrorCode(), E_RW_NOMEM);
    EXPECT_EQ(std::string(RwImageGetPath()), prefix + ";B\\");

    RwChar *path = nullptr;
    RwInt32 size = 0;
    // Passing null and 0 only fetches the current buffer and its size; RwImageGetPath still gives
    // the same pointer afterwards.
    _rwImageSwapPath(&path, &size);
    EXPECT_EQ(path, RwImageGetPath());
    // 301 for the prefix, 3 for ";B\" and 1 for the terminator: at least 305.
    EXPECT_GE(size, static_cast<RwInt32>(prefix.size() + 4));
}

TEST_F(ImageFileTest, MaskedReadingAppliesTheMaskAndReleasesEverythingOnFailure)
{
    ASSERT_NE(RwImageSetPath(""), nullptr);
    g_Files = {"a.bmp", "m.png"};
    // The mask pixel's own alpha is 0x43, so the expected 0x42 also shows that only red, green and
    // blue are compared.
    RwImage *image = RwImageReadMaskedImage("a.bmp", "m.png");
    ASSERT_NE(image, nullptr);
    // Mask pixel 0 is (0x40, 0x41, 0x42, ...): its brightest channel becomes the alpha.
    EXPECT_EQ(image->cpPixels[3], 0x42);
    EXPECT_EQ(image->cpPixels[0], 0x10);
    RwImageDestroy(image);

    // An empty mask name means no mask: the alpha stays as ReadBmp made it, 0x10 + 3.
    image = RwImageReadMaskedImage("a.bmp", "");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->cpPixels[3], 0x13);
    RwImageDestroy(image);
    EXPECT_EQ(RwImageReadMaskedImage("a.bmp", "missing.png"), nullptr);
}

TEST_F(ImageFileTest, NamesFromDataStayInsideTheSearchPath)
{
    ASSERT_NE(RwImageSetPath("textures\\"), nullptr);
    // The call returns the previous setting, so FALSE here says that checking is off by default;
    // the matching call at the end gets TRUE.
    EXPECT_FALSE(_rwImageSetNamesFromData(TRUE));
    struct Case
    {
        const char *name;
        bool confined;
    };
    // ".." is refused only as a whole component, between slashes of either kind or at the end, so
    // "a..b.bmp" and "..x.bmp" pass.
    const Case cases[] = {
        {"ball.bmp", true},         {"sub\\ball.bmp", true},   {"a..b.bmp", true},
        {"..x.bmp", true},          {"..\\ball.bmp", false},   {"sub/../../ball.bmp", false},
        {"sub\\..", false},         {"/etc/ball.bmp", false},  {"C:\\ball.bmp", false},
        {"\\ball.bmp", false},
    };
    for (const Case &c : cases)
    {
        EXPECT_EQ(_rwImageNameIsConfined(c.name), c.confined ? TRUE : FALSE) << c.name;
        g_Asked.clear();
        // The file exists both with and without the prefix, so a refused name fails by the rule
        // and not for want of a file.
        g_Files = {std::string("textures\\") + c.name, c.name};
        RwImage *image = RwImageRead(c.name);
        EXPECT_EQ(image != nullptr, c.confined) << c.name;
        RwImageDestroy(image);
        EXPECT_EQ(RwImageFindFileType(c.name) == nullptr, true) << c.name;  // no "name.ext" exists
        if (!c.confined)
        {
            // g_Asked was cleared before both calls, so neither RwImageRead nor
            // RwImageFindFileType may touch the file interface for a refused name.
            EXPECT_TRUE(g_Asked.empty()) << c.name;
            EXPECT_EQ(TakeErrorCode(), E_RW_BADPARAM) << c.name;
        }
    }
    // Names the program gives are used as they are.
    EXPECT_TRUE(_rwImageSetNamesFromData(FALSE));
    g_Files = {"C:\\ball.bmp"};
    // The loop saw this same name refused; with the setting off it is read again, although the
    // path is still "textures\".
    EXPECT_EQ(ReadTag("C:\\ball.bmp"), 0x10);
}

} // namespace
