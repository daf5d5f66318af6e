// Pixel rays from known frustum corners: the centre, the corners, outside
// pixels, and cameras without a usable raster.
#include <gtest/gtest.h>

#include "debug_recorder.h"
#include "engine_fixture.h"
#include "rtpick.h"

using namespace ostelin::test;

namespace
{

// Checks how RwCameraCalcPixelRay turns a pixel into a line from the near to the far frustum
// rectangle. The fixture attaches a 640 by 480 raster to a camera and writes the eight corners by
// hand, so the expected points follow from plain arithmetic. One test compares rays with worked
// points, the other swaps in a missing or zero-sized raster and expects a refusal. The engine has
// to be up before camera and raster are made, and goes down after they are destroyed.
class PixelRayTest : public EngineTest
{
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        camera = RwCameraCreate();
        raster = RwRasterCreate(640, 480, 0, rwRASTERTYPECAMERA);
        RwCameraSetRaster(camera, raster);
        // Near rectangle at z = 1, far at z = 10, as the raster sees them: top-left, top-right,
        // bottom-right, bottom-left.
        const RwV3d corners[8] = {{-1, 1, 1},   {1, 1, 1},   {1, -1, 1},   {-1, -1, 1},
                                  {-8, 6, 10},  {8, 6, 10},  {8, -6, 10},  {-8, -6, 10}};
        for (int i = 0; i < 8; i++)
            camera->frustumCorners[i] = corners[i];
    }
    void TearDown() override
    {
        RwCameraSetRaster(camera, nullptr);
        RwRasterDestroy(raster);
        RwCameraDestroy(camera);
        EngineTest::TearDown();
    }
    RwCamera *camera = nullptr;
    RwRaster *raster = nullptr;
};

void ExpectV3d(const RwV3d &got, const RwV3d &expected)
{
    EXPECT_FLOAT_EQ(got.x, expected.x);
    EXPECT_FLOAT_EQ(got.y, expected.y);
    EXPECT_FLOAT_EQ(got.z, expected.z);
}

TEST_F(PixelRayTest, PixelsInterpolateTheNearAndFarRectangles)
{
    // Pixel (160, 360) lies 0.25 across and 0.75 down, so near x = -1 + 0.25 * 2 = -0.5 and near y
    // = 1 - 0.75 * 2 = -0.5.
    const struct
    {
        RwV2d pixel;
        RwV3d start, end;
    } cases[] = {
        {{320, 240}, {0, 0, 1}, {0, 0, 10}},        // the centres
        {{0, 0}, {-1, 1, 1}, {-8, 6, 10}},          // corner 0 to corner 4
        {{640, 480}, {1, -1, 1}, {8, -6, 10}},      // corner 2 to corner 6
        {{640, 0}, {1, 1, 1}, {8, 6, 10}},          // corner 1 to corner 5
        {{160, 360}, {-0.5f, -0.5f, 1}, {-4, -3, 10}},
        {{960, -240}, {2, 2, 1}, {16, 12, 10}},     // outside: extrapolated
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(std::to_string(c.pixel.x) + ", " + std::to_string(c.pixel.y));
        RwLine line{};
        ASSERT_EQ(RwCameraCalcPixelRay(camera, &line, &c.pixel), camera);
        ExpectV3d(line.start, c.start);
        ExpectV3d(line.end, c.end);
    }
}

TEST_F(PixelRayTest, ACameraWithoutPixelsIsRefusedWithoutDividing)
{
    RwRaster *empty = RwRasterCreate(0, 0, 0, rwRASTERTYPECAMERA);
    ASSERT_NE(empty, nullptr);
    ASSERT_EQ(RwRasterGetWidth(empty), 0);
    // The cast gives both list elements one type, which the braced list needs to compile.
    for (RwRaster *r : {static_cast<RwRaster *>(nullptr), empty})
    {
        RwCameraSetRaster(camera, r);
        RwLine line{{7, 7, 7}, {7, 7, 7}};
        const RwV2d pixel{1, 1};
        // Cleared after the raster change, so the count of one covers the ray call alone.
        DebugRecorder::Get().Clear();
        EXPECT_EQ(RwCameraCalcPixelRay(camera, &line, &pixel), nullptr);
        EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 1u);
        EXPECT_FLOAT_EQ(line.start.x, 7.0f) << "the line is left alone";
    }
    // Puts the fixture's raster back first, so the camera no longer refers to the empty one when
    // it is destroyed.
    RwCameraSetRaster(camera, raster);
    RwRasterDestroy(empty);
}

} // namespace
