// The players' kit dictionaries in the built DATAPC.PAK read by the Direct3D 8
// driver (over the null device) as the game reads texture dictionaries: every
// roster kit's full and low-detail dictionary holds its nine body-part
// textures, texel for texel the kit pictures of TEXTURES\PHIGH.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "PakEngineFiles.h"
#include "PakFile.h"
#include "d3d8_testctl.h"
#include "rtbmp.h"
#include "trace.h"
#include "win32.h"
#include "win32_testctl.h"

namespace {

// Reads each kit's dictionaries back through the engine and compares them with their source
// pictures. The fixture brings up a virtual window, then the engine, then the archive with the
// engine's file functions redirected to it, so ReadDictionary and RwImageRead both take plain
// archive names. The test walks kit by kit and part by part, turning each texture's raster back
// into an image to compare with the bitmap.
void DropKitTrace(const char *) {}
void DropKitMessage(RwDebugType, const RwChar *) {}

class DemoKitsTest : public ::testing::Test {
  protected:
    // A failed ASSERT leaves this early and skips the test body, but gtest still runs TearDown,
    // which therefore has to cope with a half-built engine.
    void SetUp() override
    {
        SetTraceDebugOutput(DropKitTrace);
        D3D8TestReset();
        Win32TestRestore();
        D3D8TestUseProfile(D3D8TEST_PROFILE_FULL);
        m_Window = Win32WindowCreateVirtual(640, 480, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
        ASSERT_TRUE(RwEngineInit(nullptr, 0, 0));
        RwDebugSetHandler(DropKitMessage);
        ASSERT_TRUE(RwEngineOpen(&m_Window));
        ASSERT_TRUE(RwEngineStart());
        // No writer is registered because the test only reads bitmaps.
        ASSERT_TRUE(RwImageRegisterImageFormat("bmp", RtBMPImageRead, nullptr));
        ASSERT_TRUE(gc_DataPak.OpenArchive(OSTELIN_TEST_DATAPAK));
        ASSERT_TRUE(PakInstallEngineFileFunctions());
    }
    void TearDown() override
    {
        PakRestoreEngineFileFunctions();
        gc_DataPak.CloseArchive();
        // Unwinds from whatever state SetUp reached: stopping a started engine puts it back to
        // opened, so the second check then closes it as well.
        if (RwEngineInstance) {
            if (RWSRCGLOBAL(engineStatus) == rwENGINESTATUSSTARTED)
                RwEngineStop();
            if (RWSRCGLOBAL(engineStatus) == rwENGINESTATUSOPENED)
                RwEngineClose();
            RwEngineTerminate();
        }
        Win32WindowDestroy(m_Window);
        // Counted only after the engine is gone, so a texture or dictionary the test forgot to
        // destroy shows up here.
        EXPECT_EQ(D3D8TestLiveObjects(), 0) << "stand-in objects left alive";
        SetTraceDebugOutput(nullptr);
    }
    HWND m_Window = nullptr;
};

// Gives null both when the stream cannot be opened and when it holds no dictionary chunk;
// otherwise the caller owns the result and must destroy it.
RwTexDictionary *ReadDictionary(const std::string &name)
{
    RwStream *stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, name.c_str());
    if (!stream)
        return nullptr;
    RwTexDictionary *dict =
        RwStreamFindChunk(stream, rwID_TEXDICTIONARY, nullptr, nullptr) ? RwTexDictionaryStreamRead(stream) : nullptr;
    RwStreamClose(stream, nullptr);
    return dict;
}

TEST_F(DemoKitsTest, EveryKitDictionaryHoldsItsPicturesTexelForTexel)
{
    const char *parts[9] = {"FSHIRT", "BSHIRT", "FSHORTS", "BSHORTS", "ARM", "LEG", "HAND", "SHOE", "NECK"};
    for (int kit = 1; kit <= 4; kit++)
        for (const char *suffix : {"", "l"}) {
            const std::string file = "chars\\kit" + std::to_string(kit) + suffix + ".txd";
            SCOPED_TRACE(file);
            RwTexDictionary *dict = ReadDictionary(file);
            ASSERT_NE(dict, nullptr);
            int count = 0;
            // The comma expression bumps the count and then returns the texture, as a null return
            // would end the walk early.
            RwTexDictionaryForAllTextures(
                dict, [](RwTexture *t, void *n) { return ++*static_cast<int *>(n), t; }, &count);
            // Together with the nine lookups by name below, this rules out extra textures.
            EXPECT_EQ(count, 9);
            for (const char *part : parts) {
                const std::string name = part + std::to_string(kit);
                SCOPED_TRACE(name);
                RwTexture *texture = RwTexDictionaryFindNamedTexture(dict, name.c_str());
                ASSERT_NE(texture, nullptr);
                RwRaster *raster = RwTextureGetRaster(texture);
                ASSERT_NE(raster, nullptr);
                RwImage *picture = RwImageRead(("TEXTURES\\PHIGH\\" + name + ".bmp").c_str());
                ASSERT_NE(picture, nullptr);
                RwImage *texels = RwImageCreate(RwRasterGetWidth(raster), RwRasterGetHeight(raster), 32);
                ASSERT_TRUE(RwImageAllocatePixels(texels));
                ASSERT_NE(RwImageSetFromRaster(texels, raster), nullptr);
                // Equal sizes must hold before the rows are compared, or memcmp could run past the
                // smaller image.
                ASSERT_EQ(texels->width, picture->width);
                ASSERT_EQ(texels->height, picture->height);
                // Each image steps by its own stride, and row padding beyond 4 * width bytes is
                // left out.
                for (RwInt32 y = 0; y < picture->height; y++)
                    EXPECT_EQ(0, std::memcmp(texels->cpPixels + y * texels->stride,
                                             picture->cpPixels + y * picture->stride, 4 * (size_t)picture->width))
                        << "row " << y;
                RwImageDestroy(texels);
                RwImageDestroy(picture);
            }
            RwTexDictionaryDestroy(dict);
        }
}

} // namespace
