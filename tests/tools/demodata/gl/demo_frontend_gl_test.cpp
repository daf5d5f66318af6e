// The frontend's demo data read back from the built DATAPC.PAK by the game's
// own readers on the Direct3D 8 driver: the two menu dictionaries with their
// textures and pixels, the menus' trophy, the menu splines and pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PakEngineFiles.h"
#include "PakFile.h"
#include "d3d8_gl.h"
#include "d3d8_testctl.h"
#include "rpspline.h"
#include "rpworld.h"
#include "rtbmp.h"
#include "rtpng.h"
#include "trace.h"
#include "win32.h"
#include "win32_testctl.h"

namespace {

void DropTrace(const char *) {}
void DropMessage(RwDebugType, const RwChar *) {}

template <typename T> T *Read(const char *name, RwUInt32 chunk, T *(*reader)(RwStream *))
{
    RwStream *stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, name);
    if (!stream)
        return nullptr;
    T *object = RwStreamFindChunk(stream, chunk, nullptr, nullptr) ? reader(stream) : nullptr;
    RwStreamClose(stream, nullptr);
    return object;
}

class DemoFrontendTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        SetTraceDebugOutput(DropTrace);
        D3D8TestReset();
        Win32TestRestore();
        m_Window = Win32WindowCreateVirtual(320, 240, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
        ASSERT_TRUE(RwEngineInit(nullptr, 0, 0));
        RwDebugSetHandler(DropMessage);
        ASSERT_TRUE(RpWorldPluginAttach());
        ASSERT_TRUE(RpSplinePluginAttach());
        ASSERT_TRUE(RwEngineOpen(&m_Window));
        ASSERT_TRUE(RwEngineStart());
        ASSERT_TRUE(RwImageRegisterImageFormat("bmp", RtBMPImageRead, RtBMPImageWrite));
        ASSERT_TRUE(RwImageRegisterImageFormat("png", RtPNGImageRead, RtPNGImageWrite));
        ASSERT_TRUE(gc_DataPak.OpenArchive(OSTELIN_TEST_DATAPAK));
        ASSERT_TRUE(PakInstallEngineFileFunctions());
    }
    void TearDown() override
    {
        PakRestoreEngineFileFunctions();
        gc_DataPak.CloseArchive();
        if (RwEngineInstance) {
            if (RWSRCGLOBAL(engineStatus) == rwENGINESTATUSSTARTED)
                RwEngineStop();
            if (RWSRCGLOBAL(engineStatus) == rwENGINESTATUSOPENED)
                RwEngineClose();
            RwEngineTerminate();
        }
        Win32WindowDestroy(m_Window);
        EXPECT_EQ(D3D8TestLiveObjects(), 0) << "stand-in objects left alive";
        SetTraceDebugOutput(nullptr);
    }
    HWND m_Window = nullptr;
};

// The texel at (x, y) as 0xAARRGGBB, read through a raster lock.
RwUInt32 Texel(RwTexture *texture, int x, int y)
{
    RwRaster *raster = RwTextureGetRaster(texture);
    RwUInt8 *pixels = RwRasterLock(raster, 0, rwRASTERLOCKREAD);
    if (pixels == nullptr)
        return 0xDEADBEEF;
    const RwUInt8 *p = pixels + (size_t)y * (size_t)RwRasterGetStride(raster) + (size_t)x * 4;
    const RwUInt32 value = (RwUInt32)p[3] << 24 | (RwUInt32)p[2] << 16 | (RwUInt32)p[1] << 8 | p[0];
    RwRasterUnlock(raster);
    return value;
}

TEST_F(DemoFrontendTest, MenuDictionariesReadWithTheirTexturesAndPixels)
{
    const struct {
        const char *file;
        std::vector<const char *> textures;
    } dictionaries[] = {
        {"frontend/frontend.txd", {"lettering", "button", "buttonhi", "panel", "flags", "titlecard", "titlecardc"}},
        {"frontend/title.txd", {"titlecard"}},
    };
    for (const auto &d : dictionaries) {
        RwTexDictionary *dictionary = Read(d.file, rwID_TEXDICTIONARY, RwTexDictionaryStreamRead);
        ASSERT_NE(dictionary, nullptr) << d.file;
        for (const char *name : d.textures)
            EXPECT_NE(RwTexDictionaryFindNamedTexture(dictionary, name), nullptr) << d.file << " " << name;
        if (RwTexture *flags = RwTexDictionaryFindNamedTexture(dictionary, "flags")) {
            EXPECT_EQ(RwRasterGetWidth(RwTextureGetRaster(flags)), 256);
            // The first cell is the first cup country's flag, Australia's: the
            // union flag's white and red crosses in its canton over a blue
            // field (the atlas scales 96 x 64 flags to 50 x 52).
            EXPECT_EQ(Texel(flags, 10, 5), 0xFFF5F5F5u);
            EXPECT_EQ(Texel(flags, 12, 8), 0xFFC8102Eu);
            EXPECT_EQ(Texel(flags, 30, 40), 0xFF002878u);
            EXPECT_EQ(Texel(flags, 210, 5), 0xFFC81E28u);    // the first plain flag's top band
            EXPECT_EQ(Texel(flags, 255, 255), 0xFF282828u);  // outside the 20 cells
        }
        if (RwTexture *card = RwTexDictionaryFindNamedTexture(dictionary, "titlecard")) {
            EXPECT_EQ(Texel(card, 1, 1), 0xFFE6C83Cu);  // its gold frame
        }
        RwTexDictionaryDestroy(dictionary);
    }
}

TEST_F(DemoFrontendTest, TrophySplinesAndPicturesRead)
{
    RpClump *trophy = Read("FRONTEND\\MODELS\\TROPHY.DFF", rwID_CLUMP, RpClumpStreamRead);
    ASSERT_NE(trophy, nullptr);
    EXPECT_EQ(RpClumpGetNumAtomics(trophy), 2);  // the stand and the cup
    RpClumpDestroy(trophy);
    for (const char *spline : {"FRONTEND\\SPLINES\\MMENUP.SPL", "FRONTEND\\SPLINES\\MMENUA.SPL"}) {
        RpSpline *read = RpSplineRead(spline);
        ASSERT_NE(read, nullptr) << spline;
        EXPECT_GE(RpSplineGetNumControlPoints(read), 4);
        RpSplineDestroy(read);
    }
    RwImageSetPath("frontend\\");
    for (const char *picture : {"grid.png", "worldmap.png", "cursor.bmp", "cursorm.bmp"}) {
        RwImage *image = RwImageRead(picture);
        EXPECT_NE(image, nullptr) << picture;
        if (image != nullptr)
            RwImageDestroy(image);
    }
    RwImageSetPath("");
}

} // namespace
