// Rasters drawn for real on the OpenGL back end: an image written into a
// texture raster and drawn onto the camera raster with the textured-quad
// render lands in the back buffer with its pixels, and a raster clear of the
// camera fills only its rectangle.
//
// The quad maps texel edges onto pixel centres (as the device's own 1:1 draws
// do), so which of two neighbouring texels a pixel samples is left to the
// rasteriser's rounding. The picture is therefore made of 4 x 4 blocks of one
// colour, and every pixel that is not on a block's first row or column must
// show its block's colour exactly.
//
// The quad reaches the device through the device record's 2D primitive. Here
// that is a small submission of the test's own (flush the state caches, draw
// the four pre-transformed vertices as a strip), so that the raster render
// and the states it sets are what is being checked.
#include "d3d8_gl_driver_fixture.h"

#include <vector>

#include "d3d8rendst.h"

namespace ostelin::test
{
namespace
{

RwBool SubmitQuad(RwPrimitiveType type, RwIm2DVertex *vertices, RwInt32 count)
{
    if (type != rwPRIMTYPETRISTRIP || count < 3)
        return FALSE;
    _rwD3D8RenderStateFlushCache();
    _RwD3DDevice->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    return SUCCEEDED(_RwD3DDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, static_cast<UINT>(count - 2), vertices,
                                                   sizeof(RwIm2DVertex)));
}

class D3D8GLRasterTest : public D3D8GLDriverTest
{
};

TEST_F(D3D8GLRasterTest, ImageDrawnWithTheTexturedQuadKeepsItsPixels)
{
    ASSERT_TRUE(Start());
    RwIm2DRenderPrimitiveFunction saved = RWSRCGLOBAL(dOpenDevice).fpIm2DRenderPrimitive;
    RWSRCGLOBAL(dOpenDevice).fpIm2DRenderPrimitive = SubmitQuad;
    {
        constexpr RwInt32 kSize = 16;
        RwImage *image = RwImageCreate(kSize, kSize, 32);
        ASSERT_NE(nullptr, RwImageAllocatePixels(image));
        auto colour = [](RwInt32 x, RwInt32 y) {
            const RwInt32 bx = x / 4, by = y / 4;
            return RwRGBA{static_cast<RwUInt8>(bx * 64 + 16), static_cast<RwUInt8>(255 - by * 64),
                          static_cast<RwUInt8>((bx ^ by) * 40), 255};
        };
        for (RwInt32 y = 0; y < kSize; y++)
            for (RwInt32 x = 0; x < kSize; x++)
                reinterpret_cast<RwRGBA *>(image->cpPixels + y * image->stride)[x] = colour(x, y);
        RwInt32 width, height, depth, format;
        ASSERT_NE(nullptr, RwImageFindRasterFormat(image, rwRASTERTYPETEXTURE, &width, &height, &depth, &format));
        RwRaster *texture = RwRasterCreate(width, height, depth, format);
        ASSERT_NE(nullptr, texture);
        ASSERT_NE(nullptr, RwRasterSetFromImage(texture, image));

        TestCamera cam(640, 480, true);
        RwRGBA black{0, 0, 0, 255};
        ASSERT_NE(nullptr, RwCameraClear(cam.camera, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ));
        ASSERT_NE(nullptr, RwCameraBeginUpdate(cam.camera));
        ASSERT_NE(nullptr, RwCameraEndUpdate(cam.camera));

        RwRaster *target = RwCameraGetRaster(cam.camera);
        ASSERT_NE(nullptr, RwRasterPushContext(target));
        ASSERT_NE(nullptr, RwRasterRender(texture, 100, 50));
        // A clear of a rectangle of the camera raster, beside the picture.
        RwRect rect = {300, 200, 8, 4};
        const RwInt32 red = 0x00FF0000;
        ASSERT_TRUE(RwRasterClearRect(&rect, red));
        RwRasterPopContext();

        const Picture picture = ReadSurface(_RwD3D8RenderSurface);
        const std::vector<DWORD> &pixels = picture.pixels;
        const UINT stride = picture.width;
        for (RwInt32 y = 0; y < kSize; y++)
            for (RwInt32 x = 0; x < kSize; x++)
            {
                if (x % 4 == 0 || y % 4 == 0)
                    continue;
                const RwRGBA c = colour(x, y);
                const DWORD expected = (DWORD(c.red) << 16) | (DWORD(c.green) << 8) | c.blue;
                EXPECT_EQ(expected, pixels[(50 + y) * stride + 100 + x]) << x << "," << y;
            }
        EXPECT_EQ(0u, pixels[49 * stride + 100]);
        EXPECT_EQ(0u, pixels[50 * stride + 99]);
        EXPECT_EQ(0u, pixels[66 * stride + 115]);
        EXPECT_EQ(0u, pixels[65 * stride + 116]);
        EXPECT_EQ(0xFF0000u, pixels[200 * stride + 300]);
        EXPECT_EQ(0xFF0000u, pixels[203 * stride + 307]);
        EXPECT_EQ(0u, pixels[204 * stride + 307]);
        EXPECT_EQ(0u, pixels[203 * stride + 308]);

        EXPECT_NE(nullptr, RwCameraShowRaster(cam.camera, nullptr, 0));
        RwRasterDestroy(texture);
        RwImageDestroy(image);
    }
    RWSRCGLOBAL(dOpenDevice).fpIm2DRenderPrimitive = saved;
    EXPECT_EQ(0u, DebugRecorder::Get().Count(rwDEBUGERROR));
    EXPECT_EQ(0u, DebugRecorder::Get().Count(rwDEBUGASSERT));
}

} // namespace
} // namespace ostelin::test
