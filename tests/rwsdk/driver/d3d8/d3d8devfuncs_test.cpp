// Device functions for plug-ins, Im2D and the reset on the stand-in device:
// the caches send a value once, the light cache never hands out or replays a
// light that was not set, the streaming slots place locks where the next
// vertices go, Im2D wraps its own buffer and refuses what would read beyond
// the caller's arrays, and a lost device is recovered with every default-pool
// object released (the stand-in refuses Reset otherwise).
#include "d3d8_driver_fixture.h"

#include <cstring>

#include "d3d8devfuncs.h"
#include "d3d8im2d.h"
#include "d3d8reset.h"
#include "d3d8standards.h"

namespace ostelin::test
{
namespace
{

class D3D8DevFuncsTest : public D3D8DriverTest
{
  protected:
    void Record()
    {
        D3D8TestRecord(true);
        D3D8TestClearCalls();
    }
};

D3DMATRIX Scale(float s)
{
    D3DMATRIX m{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = s;
    m.m[3][3] = 1.0f;
    return m;
}

TEST_F(D3D8DevFuncsTest, RepeatedTransformsAndIdentityWorldAreSentOnce)
{
    ASSERT_TRUE(Start());
    Record();
    const D3DMATRIX view = Scale(2.0f);
    EXPECT_TRUE(RwD3D8SetTransform(D3DTS_VIEW, &view));
    EXPECT_TRUE(RwD3D8SetTransform(D3DTS_VIEW, &view));
    EXPECT_EQ(1u, D3D8TestCountCalls(D3D8CALL_SETTRANSFORM));

    // After a cache clear the world entry holds the identity but the device was not told: the
    // first identity world is sent, the second is not.
    D3D8ClearCacheMatrix();
    D3D8TestClearCalls();
    RwMatrix identity;
    RwMatrixSetIdentity(&identity);
    identity.flags |= rwMATRIXINTERNALIDENTITY;
    EXPECT_TRUE(RwD3D8SetTransformWorld(&identity));
    EXPECT_TRUE(RwD3D8SetTransformWorld(&identity));
    EXPECT_EQ(1u, D3D8TestCountCalls(D3D8CALL_SETTRANSFORM));

    // States beyond the cache are refused after the report.
    EXPECT_FALSE(RwD3D8SetTransform(rwD3D8TRANSFORMSTATECOUNT, &view));
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "state < rwD3D8TRANSFORMSTATECOUNT"));
}

TEST_F(D3D8DevFuncsTest, LightCacheSkipsUnsetEntriesAndComparesWithoutAttenuation)
{
    ASSERT_TRUE(Start());
    Record();
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_POINT;
    light.Diffuse = {1.0f, 0.5f, 0.25f, 1.0f};
    light.Range = 10.0f;
    light.Attenuation0 = 1.0f;
    ASSERT_TRUE(RwD3D8SetLight(3, &light));
    EXPECT_EQ(4, D3D8LightCacheSize());

    // Entries 0-2 were never set: zeros, no enable call, and not replayed by a reset.
    D3DLIGHT8 out;
    std::memset(&out, 0xAB, sizeof(out));
    RwD3D8GetLight(1, &out);
    const D3DLIGHT8 zero{};
    EXPECT_EQ(0, std::memcmp(&zero, &out, sizeof(out)));
    EXPECT_TRUE(RwD3D8EnableLight(1, TRUE));
    EXPECT_TRUE(RwD3D8EnableLight(5, TRUE));
    EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_LIGHTENABLE));

    D3DLIGHT8 other = light;
    other.Attenuation1 = 7.0f;
    EXPECT_TRUE(RwD3D8SetLight(3, &other));
    EXPECT_EQ(1u, D3D8TestCountCalls(D3D8CALL_SETLIGHT));

    EXPECT_FALSE(RwD3D8SetLight(-1, &light));
    EXPECT_TRUE(RwD3D8EnableLight(3, TRUE));

    D3D8TestClearCalls();
    ASSERT_TRUE(D3D8DeviceReset());
    const auto lights = D3D8TestCallsOf(D3D8CALL_SETLIGHT);
    ASSERT_EQ(1u, lights.size());
    EXPECT_EQ(3u, lights[0].a[0]);
    const auto enables = D3D8TestCallsOf(D3D8CALL_LIGHTENABLE);
    ASSERT_EQ(1u, enables.size());
    EXPECT_EQ(1u, enables[0].a[1]);
}

TEST_F(D3D8DevFuncsTest, StreamingLocksAppendRoundedToTheVertexSize)
{
    ASSERT_TRUE(Start());
    void *buffer = nullptr;
    void *first = nullptr;
    RwUInt32 base = 99;
    // The slot is fresh only after a reset put its offset back to 0.
    ASSERT_TRUE(D3D8DeviceReset());
    ASSERT_TRUE(RwD3D8DynamicVertexBufferLock(36, 100, &buffer, &first, &base));
    EXPECT_EQ(0u, base);
    RwD3D8DynamicVertexBufferUnlock(buffer);
    void *second = nullptr;
    void *buffer2 = nullptr;
    ASSERT_TRUE(RwD3D8DynamicVertexBufferLock(28, 10, &buffer2, &second, &base));
    EXPECT_EQ(buffer, buffer2);
    EXPECT_EQ(129u, base);
    EXPECT_EQ(3612, static_cast<RwUInt8 *>(second) - static_cast<RwUInt8 *>(first));
    RwD3D8DynamicVertexBufferUnlock(buffer2);

    // More than a slot holds: the slot's buffer is replaced by a larger one.
    void *big = nullptr;
    void *data = nullptr;
    ASSERT_TRUE(RwD3D8DynamicVertexBufferLock(4, 0x40000 / 4 + 16, &big, &data, &base));
    EXPECT_EQ(0u, base);
    D3DVERTEXBUFFER_DESC desc{};
    static_cast<IDirect3DVertexBuffer8 *>(big)->GetDesc(&desc);
    EXPECT_EQ(0x40000u + 64u, desc.Size);
    RwD3D8DynamicVertexBufferUnlock(big);

    // A replacement that cannot be made fails the lock and leaves nothing locked.
    D3D8TestFailNext(D3D8TEST_FAIL_CREATE_RESOURCE, D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_FALSE(RwD3D8DynamicVertexBufferLock(4, 0x80000 / 4, &big, &data, &base));
    EXPECT_EQ(nullptr, data);
    // The slot is made again by the next lock that reaches it.
    EXPECT_TRUE(RwD3D8DynamicVertexBufferLock(4, 16, &big, &data, &base));
    RwD3D8DynamicVertexBufferUnlock(big);
}

TEST_F(D3D8DevFuncsTest, DrawsRefuseCountsTooSmallForTheirType)
{
    ASSERT_TRUE(Start());
    TestCamera scene(64, 64, false);
    ASSERT_NE(nullptr, RwCameraBeginUpdate(scene.camera));
    Record();
    ASSERT_TRUE(RwD3D8SetVertexShader(D3DFVF_XYZ));
    const float vertices[12] = {};
    EXPECT_FALSE(RwD3D8DrawPrimitiveUP(D3DPT_POINTLIST, 3, vertices, 12));
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "FALSE"));
    EXPECT_FALSE(RwD3D8DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 1, vertices, 12));
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "numVertices > 2"));
    EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_DRAWPRIMITIVEUP));
    EXPECT_TRUE(RwD3D8DrawPrimitiveUP(D3DPT_TRIANGLELIST, 3, vertices, 12));
    const auto draws = D3D8TestCallsOf(D3D8CALL_DRAWPRIMITIVEUP);
    ASSERT_EQ(1u, draws.size());
    EXPECT_EQ(1u, draws[0].a[1]);
    RwCameraEndUpdate(scene.camera);
}

TEST_F(D3D8DevFuncsTest, FrustumTestsCountTouchingAsInside)
{
    ASSERT_TRUE(Start());
    RwCamera *camera = RwCameraCreate();
    for (RwFrustumPlane &plane : camera->frustumPlanes)
        plane = RwFrustumPlane{{{0.0f, 0.0f, 1.0f}, 10.0f}, 0, 0, 1, 0};
    const RwSphere touching{{0.0f, 0.0f, 8.0f}, 2.0f};
    const RwSphere crossing{{0.0f, 0.0f, 8.5f}, 2.0f};
    EXPECT_TRUE(RwD3D8CameraIsSphereFullyInsideFrustum(camera, &touching));
    EXPECT_FALSE(RwD3D8CameraIsSphereFullyInsideFrustum(camera, &crossing));
    const RwBBox inside{{1.0f, 1.0f, 10.0f}, {-1.0f, -1.0f, -5.0f}};
    const RwBBox outside{{1.0f, 1.0f, 10.5f}, {-1.0f, -1.0f, 9.0f}};
    EXPECT_TRUE(RwD3D8CameraIsBBoxFullyInsideFrustum(camera, &inside));
    EXPECT_FALSE(RwD3D8CameraIsBBoxFullyInsideFrustum(camera, &outside));
    RwCameraDestroy(camera);
}

RwIm2DVertex Vertex(float x, float y)
{
    return RwIm2DVertex{x, y, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f};
}

// The own Im2D buffer (no hardware transform and lighting): a 4-vertex strip wraps to 0 when
// 9,360 vertices are in use and is appended when 9,358 are.
TEST_F(D3D8DevFuncsTest, Im2DOwnBufferWrapsWhenTheDrawDoesNotFit)
{
    D3D8TestUseProfile(D3D8TEST_PROFILE_MINIMAL);
    ASSERT_TRUE(Start());
    TestCamera scene(320, 240, true);
    std::vector<RwIm2DVertex> many(9360, Vertex(1.0f, 1.0f));
    const struct
    {
        RwInt32 before;
        RwUInt32 expectedStart;
    } cases[] = {{9360, 0}, {9358, 9358}};
    for (const auto &c : cases)
    {
        ASSERT_TRUE(D3D8DeviceReset()); // base index back to 0
        ASSERT_NE(nullptr, RwCameraBeginUpdate(scene.camera));
        ASSERT_TRUE(RwIm2DRenderPrimitive(rwPRIMTYPEPOLYLINE, many.data(), c.before));
        Record();
        ASSERT_TRUE(RwIm2DRenderPrimitive(rwPRIMTYPETRISTRIP, many.data(), 4));
        const auto draws = D3D8TestCallsOf(D3D8CALL_DRAWPRIMITIVE);
        ASSERT_EQ(1u, draws.size());
        EXPECT_EQ(c.expectedStart, draws[0].a[1]) << c.before;
        EXPECT_EQ(2u, draws[0].a[2]);
        RwCameraEndUpdate(scene.camera);
        RwCameraShowRaster(scene.camera, nullptr, 0);
    }
}

TEST_F(D3D8DevFuncsTest, Im2DIndexesOnlyWhenThatSavesVerticesAndRefusesWhatWouldOverrun)
{
    ASSERT_TRUE(Start());
    TestCamera scene(320, 240, true);
    RwIm2DVertex vertices[6] = {Vertex(0, 0), Vertex(10, 0), Vertex(10, 10),
                                Vertex(0, 10), Vertex(5, 5), Vertex(6, 6)};
    RwImVertexIndex indices[6] = {0, 1, 2, 0, 2, 3};

    // No camera being drawn: refused.
    EXPECT_FALSE(_rwD3D8Im2DRenderLine(vertices, 6, 0, 1));
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "dgGGlobals.curCamera"));

    ASSERT_NE(nullptr, RwCameraBeginUpdate(scene.camera));
    Record();
    EXPECT_TRUE(RwIm2DRenderIndexedPrimitive(rwPRIMTYPETRILIST, vertices, 4, indices, 6));
    EXPECT_EQ(1u, D3D8TestCountCalls(D3D8CALL_DRAWINDEXEDPRIMITIVE));
    EXPECT_TRUE(RwIm2DRenderIndexedPrimitive(rwPRIMTYPETRILIST, vertices, 6, indices, 6));
    EXPECT_EQ(1u, D3D8TestCountCalls(D3D8CALL_DRAWINDEXEDPRIMITIVE));
    EXPECT_EQ(1u, D3D8TestCountCalls(D3D8CALL_DRAWPRIMITIVE));

    std::vector<RwImVertexIndex> tooMany(10002, 0);
    EXPECT_FALSE(RwIm2DRenderIndexedPrimitive(rwPRIMTYPETRILIST, vertices, 3, tooMany.data(), 10002));
    // Numbers outside the caller's arrays, at the core and at the driver.
    EXPECT_FALSE(RwIm2DRenderLine(vertices, 6, 0, 6));
    EXPECT_FALSE(_rwD3D8Im2DRenderTriangle(vertices, 6, 0, 1, 7));
    RwImVertexIndex bad[3] = {0, 1, 9};
    EXPECT_FALSE(_rwD3D8Im2DRenderIndexedPrimitive(rwPRIMTYPETRILIST, vertices, 6, bad, 3));
    EXPECT_FALSE(RwIm2DRenderIndexedPrimitive(rwPRIMTYPETRILIST, vertices, 6, bad, 3));
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "validIndex"));
    EXPECT_EQ(1u, D3D8TestCountCalls(D3D8CALL_DRAWINDEXEDPRIMITIVE));
    EXPECT_EQ(1u, D3D8TestCountCalls(D3D8CALL_DRAWPRIMITIVE));
    RwCameraEndUpdate(scene.camera);

    EXPECT_FLOAT_EQ(0.0f, RwIm2DGetNearScreenZ());
    EXPECT_FLOAT_EQ(1.0f, RwIm2DGetFarScreenZ());
}

// A scene left open when the engine stops does not keep the next device from beginning one.
TEST_F(D3D8DevFuncsTest, SceneLeftOpenAtStopDoesNotOutliveTheDevice)
{
    ASSERT_TRUE(Start());
    {
        TestCamera scene(64, 64, false);
        ASSERT_NE(nullptr, RwCameraBeginUpdate(scene.camera));
        RwCameraEndUpdate(scene.camera);
    }
    Shutdown();
    ASSERT_TRUE(Start());
    TestCamera scene(64, 64, false);
    Record();
    ASSERT_NE(nullptr, RwCameraBeginUpdate(scene.camera));
    EXPECT_EQ(1u, D3D8TestCountCalls(D3D8CALL_BEGINSCENE));
    RwCameraEndUpdate(scene.camera);
}

TEST_F(D3D8DevFuncsTest, DestroyedCameraIsForgottenByTheDriver)
{
    ASSERT_TRUE(Start());
    {
        TestCamera scene(64, 64, false);
        ASSERT_NE(nullptr, RwCameraBeginUpdate(scene.camera));
        EXPECT_EQ(scene.camera, dgGGlobals.curCamera);
    }
    EXPECT_EQ(nullptr, dgGGlobals.curCamera);
}

// Alt-tab: the next present loses the device; the scene start after it reports "DEVICE LOST"
// once, releases everything (shaders, buffers, Im2D and Im3D), resets and restores; a pixel
// shader is re-created into its handle.
TEST_F(D3D8DevFuncsTest, LostDeviceIsRecoveredWithShadersAndBuffersRestored)
{
    ASSERT_TRUE(Start());
    const DWORD shader[] = {D3DPS_VERSION(1, 1),
                            D3DSIO_MOV, D3D8PsDst(D3DSPR_TEMP, 0), D3D8PsSrc(D3DSPR_INPUT, 0), D3DPS_END()};
    RwUInt32 handle = 0;
    ASSERT_TRUE(RwD3D8CreatePixelShader(shader, &handle));
    ASSERT_NE(0u, handle);
    void *vb = nullptr;
    ASSERT_TRUE(RwD3D8DynamicVertexBufferCreate(D3DFVF_XYZ, 1200, &vb));

    TestCamera scene(640, 480, true);
    const RwRGBA black{0, 0, 0, 255};
    ASSERT_NE(nullptr, RwCameraBeginUpdate(scene.camera));
    RwCameraClear(scene.camera, const_cast<RwRGBA *>(&black), rwCAMERACLEARIMAGE);
    RwCameraEndUpdate(scene.camera);
    D3D8TestLoseDeviceOnNextPresent(1);
    RwCameraShowRaster(scene.camera, nullptr, 0);

    Record();
    ASSERT_NE(nullptr, RwCameraBeginUpdate(scene.camera));
    RwIm2DVertex line[2] = {Vertex(0, 0), Vertex(10, 0)};
    EXPECT_TRUE(RwIm2DRenderLine(line, 2, 0, 1));
    RwCameraEndUpdate(scene.camera);
    EXPECT_NE(nullptr, RwCameraShowRaster(scene.camera, nullptr, 0));

    int lost = 0;
    for (const DebugMessage &m : DebugRecorder::Get().messages)
        lost += m.text == "DEVICE LOST";
    EXPECT_EQ(1, lost);
    const auto resets = D3D8TestCallsOf(D3D8CALL_RESET);
    ASSERT_EQ(1u, resets.size());
    EXPECT_EQ(D3D_OK, resets[0].result);
    EXPECT_NE(0u, handle);
    EXPECT_NE(nullptr, vb);
    RwD3D8DynamicVertexBufferDestroy(vb);
    RwD3D8DeletePixelShader(handle);
}

TEST_F(D3D8DevFuncsTest, MultisamplingTakesTheLargestSupportedCount)
{
    D3D8TestAdapter0().multiSampleCounts = {2, 4};
    ASSERT_TRUE(Open());
    RwD3D8EngineSetMultiSamplingLevels(8);
    EXPECT_EQ(4u, SelectedMultisamplingLevels);
    RwD3D8EngineSetMultiSamplingLevels(1);
    EXPECT_EQ(1u, SelectedMultisamplingLevels);
}

} // namespace
} // namespace ostelin::test
