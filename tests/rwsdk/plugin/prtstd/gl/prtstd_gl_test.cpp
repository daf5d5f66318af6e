// The dust emitter drawn for real through the stand-in's OpenGL back end
// after 30 steps: particles are seen, and every pixel that is not the
// background lies where a particle can reach.
#include "d3d8_gl_driver_fixture.h"

#include "prtstd_gl_scene.h"

namespace ostelin::test
{
namespace
{

// Draws the dust scene into a virtual window, reads the render surface back and sorts each pixel
// that differs from the background into inside or outside the reach rectangle. Tear-down releases
// the scene before the base fixture's own clean-up, even when an ASSERT has ended the test early.
class PrtStdGLTest : public D3D8GLDriverTest
{
  protected:
    void TearDown() override
    {
        if (m_Scene.camera)
            DustSceneDestroy(&m_Scene);
        D3D8GLDriverTest::TearDown();
    }

    DustScene m_Scene;
};

constexpr DWORD kBackground = 0x283040;

TEST_F(PrtStdGLTest, DustStaysInsideItsReach)
{
    // The fixture's window is replaced because the pixel formulas below hold only for a 256 x 128
    // picture.
    Win32WindowDestroy(m_Window);
    m_Window = Win32WindowCreateVirtual(kDustSceneWidth, kDustSceneHeight, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
    ASSERT_TRUE(Init() && RpWorldPluginAttach() && RpPTankPluginAttach() && RpPrtStdPluginAttach() &&
                RwEngineOpen(&m_Window) && RwEngineStart());
    ASSERT_TRUE(DustSceneCreate(&m_Scene));
    ASSERT_GT(RpPrtStdAtomicGetEmitter(m_Scene.emitter)->prtCount, 0);
    ASSERT_TRUE(DustSceneRender(&m_Scene));
    const Picture p = ReadSurface(_RwD3D8RenderSurface);
    ASSERT_EQ(static_cast<UINT>(kDustSceneWidth), p.width);
    // With reaches of 2.4, 0.2 and -4.6 the bounds 97.28, 158.72, 61.44 and 122.88 truncate to x
    // 97 to 158 and y 61 to 122.
    const int left = static_cast<int>(128.0f - 12.8f * kDustReachX);
    const int right = static_cast<int>(128.0f + 12.8f * kDustReachX);
    const int top = static_cast<int>(64.0f - 12.8f * kDustReachTop);
    const int bottom = static_cast<int>(64.0f - 12.8f * kDustReachBottom);
    int inside = 0, outside = 0;
    for (int y = 0; y < kDustSceneHeight; y++)
        for (int x = 0; x < kDustSceneWidth; x++)
        {
            if (p.At(x, y) == kBackground)
                continue;
            if (x >= left && x <= right && y >= top && y <= bottom)
                inside++;
            else
                outside++;
        }
    EXPECT_GT(inside, 20);
    EXPECT_EQ(0, outside);
}

} // namespace
} // namespace ostelin::test
