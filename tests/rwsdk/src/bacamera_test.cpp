// Cameras on frames: defaults and the depth scale, the golden perspective
// frustum with its planes, closest bytes and sphere results, the view offset,
// parallel projection, the view matrix against the frustum corners, marking,
// clone, and the begin/end update, clear and show paths with their refusals
// (a refused begin, a camera destroyed while current, no frame buffer).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "engine_fixture.h"
#include "fake_rasters.h"

using namespace ostelin::test;

namespace
{

constexpr float kPlaneTolerance = 2e-4f;  // the table-driven inverse square root

// The default tolerance suits corners, which come from simple products. Plane normals go through a
// normalisation and are passed the looser kPlaneTolerance.
void ExpectV3dNear(const RwV3d &actual, float x, float y, float z, float tolerance = 1e-6f)
{
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
    EXPECT_NEAR(actual.z, z, tolerance);
}

// Row vector times matrix, as the device applies the view matrix.
RwV3d ViewTransform(const RwMatrix &m, const RwV3d &v)
{
    return RwV3d{v.x * m.right.x + v.y * m.up.x + v.z * m.at.x + m.pos.x,
                 v.x * m.right.y + v.y * m.up.y + v.z * m.at.y + m.pos.y,
                 v.x * m.right.z + v.y * m.up.z + v.z * m.at.z + m.pos.z};
}

class CameraTest : public EngineModeTest
{
  protected:
    // The engine must be up before the fake rasters can be installed. Messages and errors from
    // that start are then dropped, since several tests expect an assert count of exactly zero.
    void SetUp() override
    {
        EngineModeTest::SetUp();
        FakeRasters::Get().Install();
        DebugRecorder::Get().Clear();
        RwError cleared;
        RwErrorGet(&cleared);
    }

    // A camera on a new identity frame, with the given volume, synchronised.
    RwCamera *CameraOnFrame(RwInt32 projection, RwReal nearClip, RwReal farClip, RwV2d offset = {0.0f, 0.0f})
    {
        RwCamera *camera = RwCameraCreate();
        // One frame is remembered at a time. Calling this again before DestroyCameraAndFrame would
        // lose the pointer to the first frame.
        m_Frame = RwFrameCreate();
        RwCameraSetFrame(camera, m_Frame);
        RwCameraSetProjection(camera, projection);
        // The far plane goes first because each setter checks itself against the other plane's
        // current value. A new camera has near 0.05, so a usual far distance passes, and the near
        // plane is then checked against the final far one.
        RwCameraSetFarClipPlane(camera, farClip);
        RwCameraSetNearClipPlane(camera, nearClip);
        RwCameraSetViewOffset(camera, &offset);
        // The setters just mark the frame. This step rebuilds the frustum and the view matrix and
        // leaves the frame clean.
        _rwFrameSyncDirty();
        return camera;
    }

    void DestroyCameraAndFrame(RwCamera *camera)
    {
        // The camera goes first, while the frame it is attached to still exists.
        RwCameraDestroy(camera);
        RwFrameDestroy(m_Frame);
        m_Frame = nullptr;
    }

    static RwInt32 LastError()
    {
        RwError error;
        RwErrorGet(&error);
        return error.errorCode;
    }

    static size_t SlotCalls(RwInt32 slot)
    {
        size_t count = 0;
        for (RwInt32 called : FakeDevice::Get().StandardSlots())
            count += called == slot;
        return count;
    }

    static bool Asserted(const std::string &text) { return DebugRecorder::Get().Has(rwDEBUGASSERT, text); }

    RwFrame *m_Frame = nullptr;
};

TEST_P(CameraTest, NewCameraDefaults)
{
    RwCamera *camera = RwCameraCreate();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->object.object.type, rwCAMERATYPE);
    EXPECT_EQ(RwCameraGetProjection(camera), rwPERSPECTIVE);
    EXPECT_EQ(RwCameraGetViewWindow(camera)->x, 1.0f);
    EXPECT_EQ(RwCameraGetViewWindow(camera)->y, 1.0f);
    EXPECT_EQ(camera->recipViewWindow.x, 1.0f);
    EXPECT_EQ(camera->recipViewWindow.y, 1.0f);
    EXPECT_EQ(RwCameraGetViewOffset(camera)->x, 0.0f);
    EXPECT_EQ(RwCameraGetViewOffset(camera)->y, 0.0f);
    EXPECT_EQ(RwCameraGetNearClipPlane(camera), 0.05f);
    EXPECT_EQ(RwCameraGetFarClipPlane(camera), 10.0f);
    EXPECT_EQ(RwCameraGetFogDistance(camera), 5.0f);
    EXPECT_EQ(RwCameraGetRaster(camera), nullptr);
    EXPECT_EQ(RwCameraGetZRaster(camera), nullptr);
    EXPECT_EQ(RwCameraGetFrame(camera), nullptr);
    EXPECT_EQ(RwCameraGetCurrentCamera(), nullptr);
    EXPECT_EQ(RwCameraGetViewMatrix(camera)->flags, 0u);

    // The device's depth range is 0 to 1: reciprocal depth 20 maps to 0.0001, 0.1 to 0.9999.
    EXPECT_NEAR(camera->zScale, -0.0502412f, 1e-7f);
    // For a perspective camera depth is linear in 1/z. With near 0.05 and far 10 the reciprocals
    // are 20 and 0.1, so the scale is (0.0001 - 0.9999) / (20 - 0.1) = -0.0502412 and the shift is
    // 0.9999 + 0.1 * 0.0502412 = 1.004924.
    EXPECT_NEAR(camera->zShift, 1.004924f, 1e-6f);
    EXPECT_NEAR(camera->zScale * 20.0f + camera->zShift, 0.0001f, 1e-6f);
    EXPECT_NEAR(camera->zScale * 0.1f + camera->zShift, 0.9999f, 1e-6f);
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 0u);
    EXPECT_TRUE(RwCameraDestroy(camera));
    // Destroying null is accepted and reports success.
    EXPECT_TRUE(RwCameraDestroy(nullptr));
}

TEST_P(CameraTest, ParallelDepthIsLinearAndBadProjectionsAreRefused)
{
    RwCamera *camera = RwCameraCreate();
    EXPECT_EQ(RwCameraSetProjection(camera, rwPARALLEL), camera);
    // Parallel projection maps z itself instead of 1/z, so the clip distances 0.05 and 10 go
    // straight into the formula. Changing the projection must recompute scale and shift.
    EXPECT_NEAR(camera->zScale * 0.05f + camera->zShift, 0.0001f, 1e-6f);
    EXPECT_NEAR(camera->zScale * 10.0f + camera->zShift, 0.9999f, 1e-6f);

    EXPECT_EQ(RwCameraSetProjection(camera, 3), nullptr);
    EXPECT_EQ(LastError(), E_RW_BADPARAM);
    EXPECT_TRUE(
        DebugRecorder::Get().Has(rwDEBUGERROR, "E_RW_BADPARAM : Invalid Parameter passed. Invalid projection type specified"));
    // The refused value must not be stored: the camera keeps the projection set before it.
    EXPECT_EQ(RwCameraGetProjection(camera), rwPARALLEL);
    RwCameraDestroy(camera);
}

TEST_P(CameraTest, ClipPlaneChecksAndADepthRangeOfZero)
{
    RwCamera *camera = RwCameraCreate();
    RwCameraSetNearClipPlane(camera, 0.0f);
    EXPECT_TRUE(Asserted("nearClip > 0.0f"));
    RwCameraSetNearClipPlane(camera, 1.0f);
    RwCameraSetFarClipPlane(camera, 0.5f);
    EXPECT_TRUE(Asserted("farClip > camera->nearPlane"));
    // Puts the camera back into a valid state, near 1 and far 4, so that the scale and shift saved
    // next are meaningful values to compare with.
    RwCameraSetFarClipPlane(camera, 4.0f);
    const RwReal scale = camera->zScale;
    const RwReal shift = camera->zShift;

    // Near equal to far leaves no depth to map: reported, and the last mapping is kept.
    DebugRecorder::Get().Clear();
    // Both reciprocals are now 1/4, so their difference is zero and dividing by it would give no
    // usable scale. The new near distance is stored all the same; what stays behind is the old
    // depth mapping.
    RwCameraSetNearClipPlane(camera, 4.0f);
    EXPECT_TRUE(Asserted("nearClip < camera->farPlane"));
    EXPECT_TRUE(Asserted("0 != zInWid.nInt"));
    EXPECT_EQ(camera->zScale, scale);
    EXPECT_EQ(camera->zShift, shift);
    EXPECT_EQ(RwCameraGetNearClipPlane(camera), 4.0f);
    RwCameraDestroy(camera);
}

TEST_P(CameraTest, PerspectiveFrustumCornersPlanesAndBox)
{
    RwCamera *camera = CameraOnFrame(rwPERSPECTIVE, 1.0f, 2.0f);
    // Corners run +x+y, -x+y, -x-y, +x-y, first on the near plane and then on the far one. With a
    // view window of 1 the half width equals the depth, so they lie at 1 and at 2.
    const float corners[8][3] = {{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1},
                                 {2, 2, 2}, {-2, 2, 2}, {-2, -2, 2}, {2, -2, 2}};
    for (int i = 0; i < 8; i++)
    {
        SCOPED_TRACE(i);
        ExpectV3dNear(camera->frustumCorners[i], corners[i][0], corners[i][1], corners[i][2]);
    }

    const float h = 0.70710678f;
    // The order is far, near, then the four sides. Normals point out of the volume, so a point
    // inside gives a dot product below the plane's distance. The sides slope at 45 degrees, which
    // makes the components 1/sqrt(2), and they pass through the camera position, so their distance
    // is 0.
    const struct
    {
        float normal[3];
        float distance;
    } planes[6] = {
        {{0, 0, 1}, 2}, {{0, 0, -1}, -1}, {{-h, 0, -h}, 0}, {{0, h, -h}, 0}, {{h, 0, -h}, 0}, {{0, -h, -h}, 0},
    };
    for (int i = 0; i < 6; i++)
    {
        SCOPED_TRACE(i);
        const RwPlane &plane = camera->frustumPlanes[i].plane;
        ExpectV3dNear(plane.normal, planes[i].normal[0], planes[i].normal[1], planes[i].normal[2], kPlaneTolerance);
        EXPECT_NEAR(plane.distance, planes[i].distance, kPlaneTolerance);
    }
    // The box is as wide as the far end but starts at the near plane, so its minimum z is 1.
    ExpectV3dNear(camera->frustumBoundBox.inf, -2, -2, 1);
    ExpectV3dNear(camera->frustumBoundBox.sup, 2, 2, 2);

    // The near plane's zero components are negated zeros: their sign bit is set.
    const RwFrustumPlane &farPlane = camera->frustumPlanes[0];
    const RwFrustumPlane &nearPlane = camera->frustumPlanes[1];
    // A closest byte is 1 where the sign bit of the normal's component is clear and 0 where it is
    // set. The far plane's (0, 0, 1) therefore gives three ones, and the near plane's (-0, -0, -1)
    // three zeros. Comparing with 0.0f would not tell the two kinds of zero apart.
    EXPECT_EQ((std::array<int, 3>{farPlane.closestX, farPlane.closestY, farPlane.closestZ}),
              (std::array<int, 3>{1, 1, 1}));
    EXPECT_EQ((std::array<int, 3>{nearPlane.closestX, nearPlane.closestY, nearPlane.closestZ}),
              (std::array<int, 3>{0, 0, 0}));
    // This side's normal is (h, 0, -h): its x sign bit is clear and its z sign bit is set.
    EXPECT_EQ(camera->frustumPlanes[4].closestX, 1);
    EXPECT_EQ(camera->frustumPlanes[4].closestZ, 0);

    // The signed distance to each plane is compared with the radius. The sphere at z = 2.05 is
    // 0.05 beyond the far plane with radius 0.1, so it straddles it. At z = 3 it is 1.0 beyond
    // with radius 0.5, so it is out. The one at x = 2, z = 1.5 is (2 - 1.5) * 0.7071 = 0.354
    // beyond the side, more than its radius of 0.1. The last is 0.5 in front of the near plane,
    // less than 0.6.
    const struct
    {
        RwSphere sphere;
        RwFrustumTestResult expected;
    } spheres[] = {
        {{{0, 0, 1.5f}, 0.1f}, rwSPHEREINSIDE},
        {{{0, 0, 2.05f}, 0.1f}, rwSPHEREBOUNDARY},
        {{{0, 0, 3.0f}, 0.5f}, rwSPHEREOUTSIDE},
        {{{2.0f, 0, 1.5f}, 0.1f}, rwSPHEREOUTSIDE},
        {{{0, 0, 0.5f}, 0.6f}, rwSPHEREBOUNDARY},
    };
    for (const auto &s : spheres)
        EXPECT_EQ(RwCameraFrustumTestSphere(camera, &s.sphere), s.expected)
            << s.sphere.center.x << "," << s.sphere.center.y << "," << s.sphere.center.z;
    DestroyCameraAndFrame(camera);
}

TEST_P(CameraTest, ViewOffsetMovesTheCentreOfProjectionNotTheWindow)
{
    // The window at depth 1 stays put while the lines through its edges meet at x = -0.5, so x(z)
    // = -0.5 + (±1 + 0.5) * z. At z = 0.5 that gives 0.25 and -0.75, and at z = 2 the right-hand
    // value is 2.5. The y offset is zero, so y still equals the depth.
    RwCamera *camera = CameraOnFrame(rwPERSPECTIVE, 0.5f, 2.0f, {0.5f, 0.0f});
    ExpectV3dNear(camera->frustumCorners[0], 0.25f, 0.5f, 0.5f);
    ExpectV3dNear(camera->frustumCorners[1], -0.75f, 0.5f, 0.5f);
    ExpectV3dNear(camera->frustumCorners[4], 2.5f, 2.0f, 2.0f);

    // At depth 1 the offset cancels out of that formula, and the near corners are those of a
    // camera without an offset.
    RwCameraSetNearClipPlane(camera, 1.0f);
    _rwFrameSyncDirty();
    ExpectV3dNear(camera->frustumCorners[0], 1, 1, 1);
    ExpectV3dNear(camera->frustumCorners[1], -1, 1, 1);
    ExpectV3dNear(camera->frustumCorners[2], -1, -1, 1);
    ExpectV3dNear(camera->frustumCorners[3], 1, -1, 1);
    DestroyCameraAndFrame(camera);
}

// Every frustum corner seen through the view matrix lands on its window corner: (0, 0) for
// corner 0, (1, 0), (1, 1), (0, 1) for 1 to 3, at depth near or far; for both projections,
// with and without an offset, on a moved and turned frame.
TEST_P(CameraTest, ViewMatrixAgreesWithTheFrustum)
{
    // Corner 0, at +x and +y, lands on (0, 0): window coordinates grow towards negative x and
    // negative y of the camera.
    const float screen[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const struct
    {
        RwInt32 projection;
        RwV2d offset;
        RwV2d window;
    } cases[] = {
        {rwPERSPECTIVE, {0, 0}, {1, 1}},
        {rwPERSPECTIVE, {0.5f, -0.25f}, {0.8f, 0.6f}},
        {rwPARALLEL, {0, 0}, {2, 1.5f}},
        {rwPARALLEL, {0.3f, 0.2f}, {2, 1.5f}},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.projection << " offset " << c.offset.x << "," << c.offset.y);
        RwCamera *camera = CameraOnFrame(c.projection, 0.5f, 3.0f, c.offset);
        RwCameraSetViewWindow(camera, &c.window);
        const RwV3d axis = {0, 1, 0};
        const RwV3d move = {1, 2, 3};
        // The rotation replaces the frame's matrix and the translation is applied after it, so the
        // camera ends at exactly (1, 2, 3), turned by 30 degrees. The view matrix has to undo both
        // to give plain depths.
        RwFrameRotate(m_Frame, &axis, 30.0f, rwCOMBINEREPLACE);
        RwFrameTranslate(m_Frame, &move, rwCOMBINEPOSTCONCAT);
        // CameraOnFrame synchronised before the window and the frame were changed, so corners and
        // matrix would be stale without a second pass.
        _rwFrameSyncDirty();

        for (int i = 0; i < 8; i++)
        {
            const RwV3d v = ViewTransform(camera->viewMatrix, camera->frustumCorners[i]);
            const float depth = i < 4 ? 0.5f : 3.0f;
            EXPECT_NEAR(v.z, depth, 1e-4f) << "corner " << i;
            // A perspective camera divides by depth, a parallel one does not.
            const float w = c.projection == rwPERSPECTIVE ? v.z : 1.0f;
            EXPECT_NEAR(v.x / w, screen[i % 4][0], 1e-4f) << "corner " << i;
            EXPECT_NEAR(v.y / w, screen[i % 4][1], 1e-4f) << "corner " << i;
        }
        DestroyCameraAndFrame(camera);
    }
}

TEST_P(CameraTest, ParallelFrustum)
{
    RwCamera *camera = CameraOnFrame(rwPARALLEL, 1.0f, 2.0f);
    // The section does not grow with depth: near and far corners share the same x and y.
    const float corners[8][3] = {{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1},
                                 {1, 1, 2}, {-1, 1, 2}, {-1, -1, 2}, {1, -1, 2}};
    for (int i = 0; i < 8; i++)
        ExpectV3dNear(camera->frustumCorners[i], corners[i][0], corners[i][1], corners[i][2]);
    const struct
    {
        float normal[3];
        // The sides are now parallel to the view axis, one unit out, so their distance is 1 where
        // the perspective sides had 0.
        float distance;
    } planes[6] = {{{0, 0, 1}, 2}, {{0, 0, -1}, -1}, {{-1, 0, 0}, 1}, {{0, 1, 0}, 1}, {{1, 0, 0}, 1}, {{0, -1, 0}, 1}};
    for (int i = 0; i < 6; i++)
    {
        SCOPED_TRACE(i);
        const RwPlane &plane = camera->frustumPlanes[i].plane;
        ExpectV3dNear(plane.normal, planes[i].normal[0], planes[i].normal[1], planes[i].normal[2], kPlaneTolerance);
        EXPECT_NEAR(plane.distance, planes[i].distance, kPlaneTolerance);
    }
    const RwSphere inside = {{0, 0, 1.5f}, 0.1f};
    // Its centre is 0.05 inside the side at x = 1 and its radius is 0.1, so it crosses. The next
    // sphere is 0.5 outside with radius 0.2.
    const RwSphere edge = {{0.95f, 0, 1.5f}, 0.1f};
    const RwSphere outside = {{1.5f, 0, 1.5f}, 0.2f};
    EXPECT_EQ(RwCameraFrustumTestSphere(camera, &inside), rwSPHEREINSIDE);
    EXPECT_EQ(RwCameraFrustumTestSphere(camera, &edge), rwSPHEREBOUNDARY);
    EXPECT_EQ(RwCameraFrustumTestSphere(camera, &outside), rwSPHEREOUTSIDE);

    // An offset shears the volume: sx(z) = -o.x (1 - z).
    const RwV2d offset = {0.5f, 0.0f};
    RwCameraSetViewOffset(camera, &offset);
    // At near distance 1 the shear is zero and the near corner would not show the offset. At 0.5
    // the shift is -0.25, giving x = 0.75; at depth 2 it is +0.5, giving 1.5.
    RwCameraSetNearClipPlane(camera, 0.5f);
    _rwFrameSyncDirty();
    ExpectV3dNear(camera->frustumCorners[0], 0.75f, 1.0f, 0.5f);
    ExpectV3dNear(camera->frustumCorners[4], 1.5f, 1.0f, 2.0f);
    DestroyCameraAndFrame(camera);
}

TEST_P(CameraTest, SettersThatChangeTheVolumeMarkTheFrame)
{
    RwCamera *camera = CameraOnFrame(rwPERSPECTIVE, 1.0f, 2.0f);
    const RwV2d window = {2.0f, 2.0f};
    const RwV2d offset = {0.1f, 0.1f};
    // The first five change the shape of the view volume, so the frustum has to be rebuilt at the
    // next synchronisation. Fog distance and rasters have no part in it and should not cause that
    // work.
    const struct
    {
        const char *name;
        std::function<void()> set;
        bool marks;
    } cases[] = {
        {"projection", [&] { RwCameraSetProjection(camera, rwPARALLEL); }, true},
        {"window", [&] { RwCameraSetViewWindow(camera, &window); }, true},
        {"offset", [&] { RwCameraSetViewOffset(camera, &offset); }, true},
        {"near", [&] { RwCameraSetNearClipPlane(camera, 0.5f); }, true},
        {"far", [&] { RwCameraSetFarClipPlane(camera, 5.0f); }, true},
        {"fog", [&] { RwCameraSetFogDistance(camera, 3.0f); }, false},
        {"raster", [&] { RwCameraSetRaster(camera, nullptr); }, false},
        {"z raster", [&] { RwCameraSetZRaster(camera, nullptr); }, false},
    };
    for (const auto &c : cases)
    {
        // Cleans the frame before each setter, so a mark seen afterwards was made by that setter
        // and not by the case before it.
        _rwFrameSyncDirty();
        ASSERT_EQ(RwFrameDirty(m_Frame), 0u);
        c.set();
        EXPECT_EQ(RwFrameDirty(m_Frame) != 0, c.marks) << c.name;
    }
    // The reciprocal follows from the window setter in the table: 1 / 2 = 0.5.
    EXPECT_EQ(camera->recipViewWindow.x, 0.5f);
    DestroyCameraAndFrame(camera);
}

TEST_P(CameraTest, RasterTypesAreChecked)
{
    RwCamera *camera = RwCameraCreate();
    RwRaster *texture = RwRasterCreate(4, 4, 0, rwRASTERTYPETEXTURE);
    RwRaster *cameraTexture = RwRasterCreate(4, 4, 0, rwRASTERTYPECAMERATEXTURE);
    RwCameraSetRaster(camera, cameraTexture);
    RwCameraSetZRaster(camera, nullptr);
    // Silence is checked before the wrong types are tried: a camera texture is a valid frame
    // buffer, and a null z raster means there is none.
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 0u);
    RwCameraSetRaster(camera, texture);
    EXPECT_TRUE(Asserted("(raster->cType == rwRASTERTYPECAMERA) || (raster->cType == rwRASTERTYPECAMERATEXTURE)"));
    RwCameraSetZRaster(camera, texture);
    EXPECT_TRUE(Asserted("zRaster->cType == rwRASTERTYPEZBUFFER"));
    RwCameraDestroy(camera);
    // The rasters belong to the caller. Destroying the camera leaves them alive, so the test
    // releases them itself.
    RwRasterDestroy(texture);
    RwRasterDestroy(cameraTexture);
}

TEST_P(CameraTest, CloneSharesFrameAndRasters)
{
    RwCamera *camera = CameraOnFrame(rwPARALLEL, 0.5f, 20.0f, {0.1f, 0.2f});
    RwRaster *frameBuffer = RwRasterCreate(64, 32, 0, rwRASTERTYPECAMERA);
    RwRaster *zBuffer = RwRasterCreate(64, 32, 0, rwRASTERTYPEZBUFFER);
    const RwV2d window = {0.75f, 0.5f};
    RwCameraSetViewWindow(camera, &window);
    RwCameraSetFogDistance(camera, 7.0f);
    RwCameraSetRaster(camera, frameBuffer);
    RwCameraSetZRaster(camera, zBuffer);

    // The clone copies the settings but holds the same frame and raster pointers, so these must
    // outlive both cameras and be destroyed once.
    RwCamera *clone = RwCameraClone(camera);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(RwCameraGetFrame(clone), m_Frame);
    EXPECT_EQ(RwCameraGetRaster(clone), frameBuffer);
    EXPECT_EQ(RwCameraGetZRaster(clone), zBuffer);
    EXPECT_EQ(RwCameraGetProjection(clone), rwPARALLEL);
    EXPECT_EQ(RwCameraGetViewWindow(clone)->x, 0.75f);
    EXPECT_EQ(clone->recipViewWindow.y, 2.0f);
    EXPECT_EQ(RwCameraGetViewOffset(clone)->y, 0.2f);
    EXPECT_EQ(RwCameraGetNearClipPlane(clone), 0.5f);
    EXPECT_EQ(RwCameraGetFarClipPlane(clone), 20.0f);
    EXPECT_EQ(RwCameraGetFogDistance(clone), 7.0f);
    EXPECT_EQ(clone->zScale, camera->zScale);
    EXPECT_EQ(clone->zShift, camera->zShift);

    // Both hang on the frame: one synchronisation rebuilds both.
    _rwFrameSyncDirty();
    // The corner can match only if the clone was attached to the frame in its own right and not
    // merely given the pointer.
    EXPECT_EQ(clone->frustumCorners[5].x, camera->frustumCorners[5].x);

    RwCameraDestroy(clone);
    // Destroying the clone detaches the clone alone; the original stays on the shared frame.
    EXPECT_EQ(RwCameraGetFrame(camera), m_Frame);
    DestroyCameraAndFrame(camera);
    RwRasterDestroy(frameBuffer);
    RwRasterDestroy(zBuffer);
}

TEST_P(CameraTest, BeginAndEndUpdateBracketTheCurrentCamera)
{
    RwCamera *camera = CameraOnFrame(rwPERSPECTIVE, 1.0f, 2.0f);
    RwRaster *frameBuffer = RwRasterCreate(64, 32, 0, rwRASTERTYPECAMERA);
    RwCameraSetRaster(camera, frameBuffer);
    const RwV3d move = {0, 0, 5};
    // Left unsynchronised on purpose, so that the corner checked below, 1 + 5 = 6 in z, shows that
    // the begin did it.
    RwFrameTranslate(m_Frame, &move, rwCOMBINEREPLACE);
    // Creating the raster may already have reached the device, so the log is emptied to make the
    // counts below belong to the update.
    FakeDevice::Get().standardCalls.clear();

    EXPECT_EQ(RwCameraBeginUpdate(camera), camera);
    EXPECT_EQ(RwCameraGetCurrentCamera(), camera);
    // The begin update synchronised the moved frame.
    EXPECT_NEAR(camera->frustumCorners[0].z, 6.0f, 1e-6f);
    ASSERT_EQ(SlotCalls(rwSTANDARDCAMERABEGINUPDATE), 1u);
    // A reference into the call log: read it before the next device call, which may move the
    // entries.
    const StandardCall &begin = FakeDevice::Get().standardCalls.back();
    EXPECT_EQ(begin.first, nullptr);
    EXPECT_EQ(begin.second, camera);

    EXPECT_EQ(RwCameraEndUpdate(camera), camera);
    EXPECT_EQ(RwCameraGetCurrentCamera(), nullptr);
    EXPECT_EQ(SlotCalls(rwSTANDARDCAMERAENDUPDATE), 1u);
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 0u);

    // A refused begin leaves the camera current; a refused end keeps it.
    FakeDevice::Get().standardResult = FALSE;
    EXPECT_EQ(RwCameraBeginUpdate(camera), nullptr);
    EXPECT_EQ(RwCameraGetCurrentCamera(), camera);
    EXPECT_EQ(RwCameraEndUpdate(camera), nullptr);
    EXPECT_EQ(RwCameraGetCurrentCamera(), camera);
    // The camera is still current after the refusals, so an end that succeeds is needed to clear
    // it.
    FakeDevice::Get().standardResult = TRUE;
    EXPECT_EQ(RwCameraEndUpdate(camera), camera);

    // A second begin without an end replaces the current camera.
    RwCamera *other = RwCameraClone(camera);
    RwCameraBeginUpdate(camera);
    RwCameraBeginUpdate(other);
    // The current camera is now the clone, so ending the first one no longer matches and is
    // reported.
    RwCameraEndUpdate(camera);
    EXPECT_TRUE(Asserted("camera == RWSRCGLOBAL(curCamera)"));
    RwCameraDestroy(other);

    DestroyCameraAndFrame(camera);
    RwRasterDestroy(frameBuffer);
}

TEST_P(CameraTest, DestroyingTheCurrentCameraClearsIt)
{
    RwCamera *camera = CameraOnFrame(rwPERSPECTIVE, 1.0f, 2.0f);
    RwRaster *frameBuffer = RwRasterCreate(64, 32, 0, rwRASTERTYPECAMERA);
    RwCameraSetRaster(camera, frameBuffer);

    FakeDevice::Get().standardResult = FALSE;  // the device is lost
    EXPECT_EQ(RwCameraBeginUpdate(camera), nullptr);
    FakeDevice::Get().standardResult = TRUE;
    ASSERT_EQ(RwCameraGetCurrentCamera(), camera);
    // The camera became current although its begin was refused, and no end followed. Without
    // clearing it on destruction the engine would go on holding a pointer to freed memory.
    DestroyCameraAndFrame(camera);
    EXPECT_EQ(RwCameraGetCurrentCamera(), nullptr);

    // Destroying another camera leaves the current one alone.
    RwCamera *current = CameraOnFrame(rwPERSPECTIVE, 1.0f, 2.0f);
    RwCameraSetRaster(current, frameBuffer);
    // Clearing must depend on which camera is destroyed: this one is not current, so the running
    // update has to survive it.
    RwCamera *bystander = RwCameraCreate();
    RwCameraBeginUpdate(current);
    RwCameraDestroy(bystander);
    EXPECT_EQ(RwCameraGetCurrentCamera(), current);
    RwCameraEndUpdate(current);
    DestroyCameraAndFrame(current);
    RwRasterDestroy(frameBuffer);
}

TEST_P(CameraTest, WithoutFrameBufferOrFrameNothingIsDrawn)
{
    RwCamera *camera = CameraOnFrame(rwPERSPECTIVE, 1.0f, 2.0f);
    FakeDevice::Get().standardCalls.clear();
    RwRGBA colour = {1, 2, 3, 4};

    // The check comes before the camera is made current and before the device is called. That
    // differs from a refusal by the device, which leaves the camera current.
    EXPECT_EQ(RwCameraBeginUpdate(camera), nullptr);
    EXPECT_TRUE(Asserted("camera->frameBuffer"));
    EXPECT_EQ(RwCameraGetCurrentCamera(), nullptr);
    EXPECT_EQ(RwCameraClear(camera, &colour, rwCAMERACLEARIMAGE), nullptr);
    EXPECT_EQ(RwCameraShowRaster(camera, nullptr, 0), nullptr);
    EXPECT_EQ(FakeDevice::Get().standardCalls.size(), 0u);

    RwRaster *frameBuffer = RwRasterCreate(64, 32, 0, rwRASTERTYPECAMERA);
    RwCameraSetRaster(camera, frameBuffer);
    // With the frame buffer in place, the missing frame is the one reason left for the begin to
    // fail.
    RwCameraSetFrame(camera, nullptr);
    DebugRecorder::Get().Clear();
    FakeDevice::Get().standardCalls.clear();
    EXPECT_EQ(RwCameraBeginUpdate(camera), nullptr);
    EXPECT_TRUE(Asserted("RwCameraGetFrame(camera)"));
    EXPECT_EQ(RwCameraGetCurrentCamera(), nullptr);
    EXPECT_EQ(FakeDevice::Get().standardCalls.size(), 0u);

    // The camera was detached, but the fixture still remembers the frame, so the usual pair of
    // calls releases both.
    DestroyCameraAndFrame(camera);
    RwRasterDestroy(frameBuffer);
}

TEST_P(CameraTest, BeginUpdateChecksRastersAndTheFrame)
{
    RwCamera *camera = CameraOnFrame(rwPERSPECTIVE, 1.0f, 2.0f);
    RwRaster *frameBuffer = RwRasterCreate(64, 32, 0, rwRASTERTYPECAMERA);
    // Same width as the frame buffer but half the height, so the height check alone should report.
    RwRaster *zBuffer = RwRasterCreate(64, 16, 0, rwRASTERTYPEZBUFFER);
    RwCameraSetRaster(camera, frameBuffer);
    RwCameraSetZRaster(camera, zBuffer);
    // Stretching x by 2 makes a row longer than unit length, so the frame's world matrix loses its
    // orthonormal flag.
    const RwV3d stretch = {2, 1, 1};
    RwFrameScale(m_Frame, &stretch, rwCOMBINEREPLACE);
    DebugRecorder::Get().Clear();

    // These findings are reported but do not stop the update: the begin still returns the camera,
    // and so it needs its end.
    EXPECT_EQ(RwCameraBeginUpdate(camera), camera);
    EXPECT_FALSE(Asserted("camera->frameBuffer->parent->width == camera->zBuffer->parent->width"));
    EXPECT_TRUE(Asserted("camera->frameBuffer->parent->height == camera->zBuffer->parent->height"));
    EXPECT_TRUE(Asserted("rwMATRIXTYPEORTHONORMAL & (RwFrameGetLTM(RwCameraGetFrame(camera)))->flags"));
    RwCameraEndUpdate(camera);

    DestroyCameraAndFrame(camera);
    RwRasterDestroy(frameBuffer);
    RwRasterDestroy(zBuffer);
}

TEST_P(CameraTest, ClearAndShow)
{
    RwCamera *camera = RwCameraCreate();
    RwRaster *frameBuffer = RwRasterCreate(64, 32, 0, rwRASTERTYPECAMERA);
    // No frame is attached in this test: clearing and showing need the frame buffer alone.
    RwCameraSetRaster(camera, frameBuffer);
    RwRGBA colour = {10, 20, 30, 40};
    FakeDevice::Get().standardCalls.clear();

    // A null colour is allowed as long as the image itself is not being cleared.
    EXPECT_EQ(RwCameraClear(camera, nullptr, rwCAMERACLEARZ), camera);
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 0u);
    ASSERT_EQ(SlotCalls(rwSTANDARDCAMERACLEAR), 1u);
    const StandardCall clear = FakeDevice::Get().standardCalls.back();
    EXPECT_EQ(clear.first, camera);
    EXPECT_EQ(clear.second, nullptr);
    EXPECT_EQ(clear.value, rwCAMERACLEARZ);

    RwCameraClear(camera, &colour, 0);
    EXPECT_TRUE(Asserted("(rwCAMERACLEARIMAGE | rwCAMERACLEARZ | rwCAMERACLEARSTENCIL) & clearMode"));
    // Adding the image bit makes the colour necessary, so the same null is now reported.
    RwCameraClear(camera, nullptr, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    EXPECT_TRUE(Asserted("color || ((~clearMode) & rwCAMERACLEARIMAGE)"));

    EXPECT_EQ(RwCameraShowRaster(camera, nullptr, 0), camera);
    EXPECT_EQ(FakeDevice::Get().standardCalls.back().slot, rwSTANDARDRASTERSHOWRASTER);
    // Showing is a raster operation: the device receives the camera's frame buffer and not the
    // camera.
    EXPECT_EQ(FakeDevice::Get().standardCalls.back().first, frameBuffer);

    // When the device fails, both calls pass this on as null, although their arguments are valid.
    FakeDevice::Get().standardResult = FALSE;
    EXPECT_EQ(RwCameraClear(camera, &colour, rwCAMERACLEARIMAGE), nullptr);
    EXPECT_EQ(RwCameraShowRaster(camera, nullptr, 0), nullptr);
    FakeDevice::Get().standardResult = TRUE;
    RwCameraDestroy(camera);
    RwRasterDestroy(frameBuffer);
}

// Runs each CameraTest case once per engine mode, so a camera must behave alike in all of them.
INSTANTIATE_TEST_SUITE_P(Modes, CameraTest, OSTELIN_ENGINE_MODES, EngineModeName);

// Plug-ins find the defaults in place when their constructor runs and can chain to them;
// clones get the copy callback; destruction runs the destructor.
struct ChainData
{
    // The function that was in the camera before the plug-in replaced it. It is stored per camera,
    // because the constructor runs for one object at a time and another plug-in could have been
    // there first.
    RwCameraBeginUpdateFunc savedBegin;
    RwInt32 begins;
};
// Global because ChainedBegin has a fixed signature and the callbacks are plain functions without
// captures. The value -1 is also what a lookup gives for an unknown plug-in.
RwInt32 g_ChainOffset = -1;
int g_Copies = 0;
int g_Destroys = 0;

RwCamera *ChainedBegin(RwCamera *camera)
{
    ChainData *data = RWPLUGINOFFSET(ChainData, camera, g_ChainOffset);
    data->begins++;
    // Passing the call on is what makes the update happen; without it the camera would not become
    // current and the device would not be told.
    return data->savedBegin(camera);
}

TEST(CameraPlugins, ConstructorsChainToTheDefaults)
{
    g_Copies = 0;
    g_Destroys = 0;
    // The engine is initialised here but not yet opened: plug-ins must be registered in between,
    // since their data enlarges the objects created later.
    ASSERT_TRUE(EngineInitForTest(kFreeListMode));
    g_ChainOffset = RwCameraRegisterPlugin(
        sizeof(ChainData), 0xFF20,
        [](void *object, RwInt32 offset, RwInt32) -> void * {
            auto *camera = static_cast<RwCamera *>(object);
            ChainData *data = RWPLUGINOFFSET(ChainData, camera, offset);
            data->savedBegin = camera->beginUpdate;
            data->begins = 0;
            camera->beginUpdate = ChainedBegin;
            // Returning null makes the creation fail. The depth scale is already non-zero only if
            // the defaults were set before plug-in constructors ran, so a wrong order shows up as
            // a null camera below.
            return camera->zScale != 0.0f ? object : nullptr;
        },
        [](void *object, RwInt32, RwInt32) -> void * {
            g_Destroys++;
            return object;
        },
        [](void *dst, const void *, RwInt32, RwInt32) -> void * {
            g_Copies++;
            return dst;
        });
    // Plug-in data lies behind the camera structure, so a smaller offset would overlap its own
    // fields.
    ASSERT_GE(g_ChainOffset, static_cast<RwInt32>(sizeof(RwCamera)));
    static int openParams;
    ASSERT_TRUE(RwEngineOpen(&openParams));
    ASSERT_TRUE(RwEngineStart());
    FakeRasters::Get().Install();
    EXPECT_EQ(RwCameraGetPluginOffset(0xFF20), g_ChainOffset);
    EXPECT_EQ(RwCameraGetPluginOffset(0xFF21), -1);

    RwCamera *camera = RwCameraCreate();
    ASSERT_NE(camera, nullptr);
    RwFrame *frame = RwFrameCreate();
    RwRaster *frameBuffer = RwRasterCreate(8, 8, 0, rwRASTERTYPECAMERA);
    RwCameraSetFrame(camera, frame);
    RwCameraSetRaster(camera, frameBuffer);
    // Getting the camera back shows that the call went through ChainedBegin and on to the saved
    // default.
    EXPECT_EQ(RwCameraBeginUpdate(camera), camera);
    EXPECT_EQ(RWPLUGINOFFSET(ChainData, camera, g_ChainOffset)->begins, 1);
    RwCameraEndUpdate(camera);

    RwCamera *clone = RwCameraClone(camera);
    EXPECT_EQ(g_Copies, 1);
    EXPECT_TRUE(RwCameraValidatePlugins(clone));
    RwCameraDestroy(clone);
    RwCameraDestroy(camera);
    // One for the clone and one for the original.
    EXPECT_EQ(g_Destroys, 2);
    RwFrameDestroy(frame);
    RwRasterDestroy(frameBuffer);
    EngineShutdownForTest();
    // Checked after shutdown, when the engine has given back its own blocks too and anything left
    // would be a leak.
    EXPECT_TRUE(TestMemory::Get().live.empty());
}

TEST(CameraMemory, CreateAndCloneFailWithoutMemory)
{
    // Plain mode makes a new camera ask the allocator directly; a free list could serve it from a
    // block it already holds, and the failure would go unnoticed.
    ASSERT_TRUE(EngineStartForTest(kPlainMode));
    TestMemory::Get().FailAllocation(1);
    EXPECT_EQ(RwCameraCreate(), nullptr);
    // Succeeds without a reset, because the arranged failure hits a single allocation and is then
    // used up. It has to be set again for the clone.
    RwCamera *camera = RwCameraCreate();
    ASSERT_NE(camera, nullptr);
    TestMemory::Get().FailAllocation(1);
    EXPECT_EQ(RwCameraClone(camera), nullptr);
    RwCameraDestroy(camera);
    EngineShutdownForTest();
    EXPECT_TRUE(TestMemory::Get().live.empty());
}

} // namespace
