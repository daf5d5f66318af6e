// Skinned arms drawn for real on the OpenGL back end: a lit tube of two bones
// (100 vertices) seen by a 64 x 64 camera, straight and bent by 90 degrees at
// the elbow, and two atomics of one geometry in different poses in one camera
// update on the adapter without hardware transform and lighting, whose one
// managed range is rewritten between the two draws.
//
// The camera looks along +z with a view window of 1 x 1, so a point (x, y) at
// distance 8 lands at pixel (32 - 4x, 32 - 4y). An arm's atomic stands with its
// shoulder at x -2, so its elbow is at x 0: the straight forearm covers x 0 to
// 2, the bent one rises from the elbow by 2.
#include "d3d8_gl_driver_fixture.h"

#include <memory>
#include <string>

#include "skin_d3d8_fixture.h"
#include "skin_gl_scene.h"

namespace ostelin::test
{
namespace
{

constexpr DWORD kClear = 0x0000FF;

POINT PixelOf(RwReal x, RwReal y)
{
    return POINT{static_cast<LONG>(32.0f - 4.0f * x), static_cast<LONG>(32.0f - 4.0f * y)};
}

class SkinGLTest : public SkinD3D8Test, public ::testing::WithParamInterface<D3D8TestProfile>
{
  protected:
    void SetUp() override
    {
        SkinD3D8Test::SetUp();
        ASSERT_TRUE(D3D8UseOpenGL(TRUE));
        m_Errors = D3D8GLErrorCount();
        ASSERT_TRUE(StartOn(GetParam()));
        const RwV2d window{1.0f, 1.0f};
        RwCameraSetViewWindow(m_Camera->camera, &window);
        RwBBox box{{50, 50, 50}, {-50, -50, -50}};
        m_World = RpWorldCreate(&box);
        ASSERT_NE(m_World, nullptr);
        RpWorldAddCamera(m_World, m_Camera->camera);
        m_Ambient = RpLightCreate(rpLIGHTTYPEAMBIENT);
        m_Directional = RpLightCreate(rpLIGHTTYPEDIRECTIONAL);
        m_LightFrame = RwFrameCreate();
        const RwRGBAReal dim{0.3f, 0.3f, 0.3f, 1.0f};
        const RwRGBAReal bright{0.7f, 0.7f, 0.7f, 1.0f};
        RpLightSetColor(m_Ambient, &dim);
        RpLightSetColor(m_Directional, &bright);
        RpLightSetFrame(m_Directional, m_LightFrame);
        RpWorldAddLight(m_World, m_Ambient);
        RpWorldAddLight(m_World, m_Directional);
        m_Geometry = SkinTubeCreate(m_Shape, RwRGBA{255, 160, 64, 255});
        ASSERT_NE(m_Geometry, nullptr);
        m_Geometries.push_back(m_Geometry);
    }

    void BeforeStop() override
    {
        if (m_World)
        {
            RpWorldRemoveCamera(m_World, m_Camera->camera);
            RpWorldRemoveLight(m_World, m_Ambient);
            RpWorldRemoveLight(m_World, m_Directional);
            RpLightSetFrame(m_Directional, nullptr);
            RpLightDestroy(m_Ambient);
            RpLightDestroy(m_Directional);
            RwFrameDestroy(m_LightFrame);
            RpWorldDestroy(m_World);
            m_World = nullptr;
        }
        SkinD3D8Test::BeforeStop();
    }

    void TearDown() override
    {
        SkinD3D8Test::TearDown();
        D3D8UseOpenGL(FALSE);
        EXPECT_EQ(m_Errors, D3D8GLErrorCount()) << "OpenGL errors met";
    }

    // An arm of the shared geometry with its shoulder at (-2, y, 8) and its elbow bent by degrees.
    RpAtomic *Arm(RwReal y, RwReal degrees)
    {
        RpHAnimHierarchy *hierarchy = SkinTubeHierarchyCreate(m_Shape.numBones);
        m_Hierarchies.push_back(hierarchy);
        SkinTubePose(hierarchy, m_Shape, {0, degrees});
        RpAtomic *atomic = MakeAtomic(m_Geometry, hierarchy);
        RwFrame *frame = RpAtomicGetFrame(atomic);
        const RwV3d pos{-2, y, 8};
        RwFrameTranslate(frame, &pos, rwCOMBINEREPLACE);
        return atomic;
    }

    Picture Draw(const std::vector<RpAtomic *> &atomics)
    {
        RwRGBA clear{0, 0, 255, 255};
        EXPECT_NE(nullptr, RwCameraBeginUpdate(m_Camera->camera));
        EXPECT_NE(nullptr, RwCameraClear(m_Camera->camera, &clear, rwCAMERACLEARIMAGE | rwCAMERACLEARZ));
        for (RpAtomic *atomic : atomics)
            EXPECT_NE(nullptr, RpAtomicRender(atomic));
        EXPECT_NE(nullptr, RwCameraEndUpdate(m_Camera->camera));
        return ReadSurface(_RwD3D8RenderSurface);
    }

    static bool Covered(const Picture &picture, RwReal x, RwReal y)
    {
        const POINT p = PixelOf(x, y);
        return picture.At(p.x, p.y) != kClear;
    }

    SkinTubeShape m_Shape;
    RpGeometry *m_Geometry = nullptr;
    RpWorld *m_World = nullptr;
    RpLight *m_Ambient = nullptr;
    RpLight *m_Directional = nullptr;
    RwFrame *m_LightFrame = nullptr;
    int m_Errors = 0;
};

TEST_P(SkinGLTest, TheForearmCoversItsPixelsOnlyWhereItIsBent)
{
    ASSERT_EQ(m_Geometry->numVertices, 100);
    RpAtomic *arm = Arm(-1, 0);
    struct Case
    {
        RwReal degrees;
        bool straightCovered, bentCovered;
    };
    for (const Case &c : {Case{0, true, false}, Case{90, false, true}})
    {
        SCOPED_TRACE(c.degrees);
        SkinTubePose(RpSkinAtomicGetHAnimHierarchy(arm), m_Shape, {0, c.degrees});
        const Picture picture = Draw({arm});
        EXPECT_TRUE(Covered(picture, -1.0f, -1.0f)) << "upper arm";
        EXPECT_EQ(Covered(picture, 1.5f, -1.0f), c.straightCovered) << "straight forearm";
        EXPECT_EQ(Covered(picture, 0.0f, 0.5f), c.bentCovered) << "bent forearm";
        // Lit: the middle of the upper arm faces the light and is brighter than its ambient part.
        const POINT mid = PixelOf(-1.0f, -1.0f);
        EXPECT_GT(picture.At(mid.x, mid.y) >> 16, 0xB0u);
    }
}

TEST_P(SkinGLTest, TwoAtomicsOfOneGeometryShowTheirOwnPoses)
{
    RpAtomic *straight = Arm(2, 0);
    RpAtomic *bent = Arm(-2, 90);
    const Picture picture = Draw({straight, bent});
    EXPECT_TRUE(Covered(picture, 1.5f, 2.0f));
    EXPECT_FALSE(Covered(picture, 0.0f, 3.5f));
    EXPECT_TRUE(Covered(picture, 0.0f, -0.5f));
    EXPECT_FALSE(Covered(picture, 1.5f, -2.0f));
}

INSTANTIATE_TEST_SUITE_P(Profiles, SkinGLTest, ::testing::Values(D3D8TEST_PROFILE_FULL, D3D8TEST_PROFILE_MINIMAL),
                         [](const ::testing::TestParamInfo<D3D8TestProfile> &info) {
                             return std::string(info.param == D3D8TEST_PROFILE_FULL ? "Full" : "Minimal");
                         });

} // namespace
} // namespace ostelin::test
