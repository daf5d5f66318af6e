// The ball's shadow and trail drawn for real on the OpenGL back end: a ball
// in flight along -z over a plain grey floor, seen from 3 m straight above
// with a view window of 1 x 1, so a point at (x, z) and depth d lands at
// pixel (64 - 64 x / d, 64 - 64 z / d) of the 128 x 128 picture (the
// camera's right is +x, which points to the screen's left). Three places are
// checked: the bare floor, the blob under the ball (dark), and the trail
// behind it (tinted toward the ball's yellow). The picture is written to
// ball.png in the build's test folder (docs/ball.md shows it).
#include "TestOutput.h"
#include "d3d8_gl_driver_fixture.h"

#include "Ball.h"
#include "FakeBallLinks.h"
#include "PicturePng.h"
#include "TestClump.h"

#include "rwim3d.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace ostelin::test
{
namespace
{

constexpr RwInt32 kSize = 128;
constexpr DWORD kFloor = 0x808080;

int Red(DWORD p) { return static_cast<int>((p >> 16) & 0xFF); }
int Blue(DWORD p) { return static_cast<int>(p & 0xFF); }

class BallGL : public D3D8GLDriverTest
{
  protected:
    void SetUp() override
    {
        D3D8GLDriverTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(Start());
        CCourtObject::SetClumpFrameQuery(TestClumpFrame);
        SetBallArena(&m_Arena);
        SetBallHost(&m_Host);
        m_Clump.frame = RwFrameCreate();
        m_Ball = std::make_unique<CBall>(false, false);
        m_Ball->SetClump(AsClump(&m_Clump));
        m_Ball->Init(0.0f, 0.0f, 0.0f);
        // A round black shadow, opaque at its centre; the quads' vertex alpha fades it.
        m_ShadowRaster = RwRasterCreate(16, 16, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
        ASSERT_NE(m_ShadowRaster, nullptr);
        RwUInt8 *texels = RwRasterLock(m_ShadowRaster, 0, rwRASTERLOCKWRITE);
        ASSERT_NE(texels, nullptr);
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++)
            {
                const float dx = (static_cast<float>(x) - 7.5f) / 8.0f, dy = (static_cast<float>(y) - 7.5f) / 8.0f;
                const float alpha = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
                reinterpret_cast<RwUInt32 *>(texels + y * RwRasterGetStride(m_ShadowRaster))[x] =
                    static_cast<RwUInt32>(alpha * 255.0f) << 24;
            }
        RwRasterUnlock(m_ShadowRaster);
        m_Shadow = RwTextureCreate(m_ShadowRaster);
        m_Ball->SetShadowTexture(m_Shadow);
    }
    void TearDown() override
    {
        m_Ball.reset();
        if (m_Shadow != nullptr)
            RwTextureDestroy(m_Shadow);
        if (m_Clump.frame != nullptr)
            RwFrameDestroy(m_Clump.frame);
        SetBallArena(nullptr);
        SetBallHost(nullptr);
        CCourtObject::SetClumpFrameQuery(nullptr);
        D3D8GLDriverTest::TearDown();
    }

    FakeBallArena m_Arena;
    FakeBallNet m_Net;
    FakeBallHost m_Host;
    TestClump m_Clump{};
    std::unique_ptr<CBall> m_Ball;
    RwRaster *m_ShadowRaster = nullptr;
    RwTexture *m_Shadow = nullptr;
};

TEST_F(BallGL, ShadowAndTrailOverAPlainFloor)
{
    // A drive along -z at 24 m/s, five frames into its flight.
    m_Ball->SetPosition(0.6f, 1.0f, 1.0f);
    m_Ball->SetBallDirection(-90.0f);
    m_Ball->Launch(0, 0.0f, 24.0f, 0.0f, 0.0f, ceBOTTOM, -1, 0.9f, bst_NORMAL);
    for (int i = 0; i < 5; i++)
        m_Ball->Process(1.0f / 60.0f);
    float bx, by, bz;
    m_Ball->GetPositionXYZ(&bx, &by, &bz);
    ASSERT_NEAR(bx, 0.6f, 1e-3f);
    ASSERT_LT(bz, -0.5f);

    TestCamera camera(kSize, kSize, false);
    const RwV2d window{1.0f, 1.0f};
    RwCameraSetViewWindow(camera.camera, &window);
    const RwV3d xAxis{1.0f, 0.0f, 0.0f}, above{0.0f, 3.0f, 0.0f};
    RwFrameRotate(camera.frame, &xAxis, 90.0f, rwCOMBINEREPLACE);
    RwFrameTranslate(camera.frame, &above, rwCOMBINEPOSTCONCAT);

    RwRGBA clear{0, 0, 64, 255};
    ASSERT_NE(nullptr, RwCameraBeginUpdate(camera.camera));
    ASSERT_NE(nullptr, RwCameraClear(camera.camera, &clear, rwCAMERACLEARIMAGE));
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, reinterpret_cast<void *>(FALSE));
    RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, reinterpret_cast<void *>(FALSE));
    RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void *>(rwCULLMODECULLNONE));
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, nullptr);
    RwIm3DVertex floor[4]{};
    const float corners[4][2] = {{-5, -5}, {5, -5}, {-5, 5}, {5, 5}};
    for (int i = 0; i < 4; i++)
    {
        RwIm3DVertexSetPos(&floor[i], corners[i][0], 0.0f, corners[i][1]);
        RwIm3DVertexSetRGBA(&floor[i], 128, 128, 128, 255);
    }
    RwImVertexIndex floorIndices[6] = {0, 1, 3, 0, 3, 2};
    ASSERT_NE(nullptr, RwIm3DTransform(floor, 4, nullptr, rwIM3D_OPAQUE));
    ASSERT_TRUE(RwIm3DRenderIndexedPrimitive(rwPRIMTYPETRILIST, floorIndices, 6));
    RwIm3DEnd();
    m_Ball->Render(2); // no model in the slot: the shadow takes its full size
    m_Ball->RenderShadow();
    m_Ball->RenderTrail();
    ASSERT_NE(nullptr, RwCameraEndUpdate(camera.camera));
    // The camera draws into the back buffer's top-left corner.
    const Picture surface = ReadSurface(_RwD3D8RenderSurface);
    ASSERT_GE(surface.width, static_cast<UINT>(kSize));
    ASSERT_GE(surface.pixels.size() / surface.width, static_cast<size_t>(kSize));
    Picture picture;
    picture.width = kSize;
    for (LONG y = 0; y < kSize; y++)
        for (LONG x = 0; x < kSize; x++)
            picture.pixels.push_back(surface.At(x, y));
    EXPECT_TRUE(WritePicture(picture, TestOutputPath("ball.png").c_str()));

    // The bare floor.
    EXPECT_EQ(picture.At(8, 8), kFloor);
    // The blob under the ball, on the floor 3 m below the camera.
    const LONG blobX = static_cast<LONG>(64.0f - 64.0f * bx / 3.0f);
    const LONG blobY = static_cast<LONG>(64.0f - 64.0f * bz / 3.0f);
    EXPECT_LT(Red(picture.At(blobX, blobY)), 64) << blobX << "," << blobY;
    // The trail half a metre behind the ball, about 2 m below the camera:
    // somewhere across its row the floor turns yellow.
    const LONG trailY = static_cast<LONG>(64.0f - 64.0f * (bz + 0.5f) / (3.0f - by));
    const LONG trailX = static_cast<LONG>(64.0f - 64.0f * bx / (3.0f - by));
    int tinted = 0;
    for (LONG x = trailX - 4; x <= trailX + 4; x++)
        tinted += Red(picture.At(x, trailY)) - Blue(picture.At(x, trailY)) > 15;
    EXPECT_GT(tinted, 0) << trailX << "," << trailY;
}

} // namespace
} // namespace ostelin::test
