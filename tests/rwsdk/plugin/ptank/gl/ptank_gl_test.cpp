// Particle tanks drawn for real through the stand-in's OpenGL back end: the
// scene of ptank_gl_scene.h, checked at quad centres, rotated corners, vertex
// colours, the flat constant colour, sprite edges and blends.
#include "d3d8_gl_driver_fixture.h"

#include <cstdlib>

#include "ptank_gl_scene.h"

namespace ostelin::test
{
namespace
{

class PTankGLTest : public D3D8GLDriverTest
{
  protected:
    void TearDown() override
    {
        if (m_Scene.camera)
            ParticleSceneDestroy(&m_Scene);
        D3D8GLDriverTest::TearDown();
    }

    Picture Draw()
    {
        Picture picture;
        EXPECT_TRUE(Init() && RpWorldPluginAttach() && RpPTankPluginAttach() && RwEngineOpen(&m_Window) &&
                    RwEngineStart());
        EXPECT_TRUE(ParticleSceneCreate(&m_Scene));
        EXPECT_TRUE(ParticleSceneRender(&m_Scene));
        return ReadSurface(_RwD3D8RenderSurface);
    }

    // The pixel at world (x, y) on the distance-10 plane, moved by (dx, dy) pixels.
    static ::testing::AssertionResult Near(const Picture &picture, RwReal x, RwReal y, int dx, int dy,
                                           DWORD want, int tolerance)
    {
        int px = 0, py = 0;
        ParticleScenePixel(x, y, &px, &py);
        px += dx;
        py += dy;
        const DWORD got = picture.At(px, py);
        for (int shift : {16, 8, 0})
        {
            const int g = static_cast<int>((got >> shift) & 0xFF);
            const int w = static_cast<int>((want >> shift) & 0xFF);
            if (std::abs(g - w) > tolerance)
                return ::testing::AssertionFailure() << "pixel (" << px << ", " << py << ") is " << std::hex << got
                                                     << ", want " << want;
        }
        return ::testing::AssertionSuccess();
    }

    ParticleScene m_Scene;
};

constexpr DWORD kBackground = 0x283040;

TEST_F(PTankGLTest, ScenePixels)
{
    // The back buffer takes the window's size: one of the scene's.
    Win32WindowDestroy(m_Window);
    m_Window = Win32WindowCreateVirtual(kParticleSceneWidth, kParticleSceneHeight, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
    const Picture p = Draw();
    ASSERT_EQ(static_cast<UINT>(kParticleSceneWidth), p.width);
    // A: quads textured from one atlas texel each, modulated by their colour.
    EXPECT_TRUE(Near(p, 8, 3, 0, 0, 0xFF0000, 2));
    EXPECT_TRUE(Near(p, 8, 0, 0, 0, 0x00FF00, 2));
    EXPECT_TRUE(Near(p, 8, -3, 0, 0, 0x0080FF, 3));
    // The red one is turned 45 degrees: its tips reach 1.41 units along x and y, its unturned
    // corners (0.9, 0.9) lie outside.
    EXPECT_TRUE(Near(p, 8 + 1.2f, 3, 0, 0, 0xFF0000, 2));
    EXPECT_TRUE(Near(p, 8, 3 + 1.2f, 0, 0, 0xFF0000, 2));
    EXPECT_TRUE(Near(p, 8 + 0.9f, 3 + 0.9f, 0, 0, kBackground, 0));
    EXPECT_TRUE(Near(p, 8 - 0.9f, 3 - 0.9f, 0, 0, kBackground, 0));
    // The green one is 2.5 wide and 1.5 high.
    EXPECT_TRUE(Near(p, 8 + 1.1f, 0, 0, 0, 0x00FF00, 2));
    EXPECT_TRUE(Near(p, 8, 0.95f, 0, 0, kBackground, 0));
    // B: vertex colours, near each corner (the camera's right is the quad's left).
    EXPECT_TRUE(Near(p, 4 + 1.4f, -1.4f, 0, 0, 0xFF0000, 40));
    EXPECT_TRUE(Near(p, 4 - 1.4f, -1.4f, 0, 0, 0x00FF00, 40));
    EXPECT_TRUE(Near(p, 4 - 1.4f, 1.4f, 0, 0, 0x0000FF, 40));
    EXPECT_TRUE(Near(p, 4 + 1.4f, 1.4f, 0, 0, 0xFFFFFF, 40));
    // C: flat constant colour.
    EXPECT_TRUE(Near(p, 0, 0, 0, 0, 0xFF8000, 1));
    EXPECT_TRUE(Near(p, 1.4f, 1.4f, 0, 0, 0xFF8000, 1));
    // D: sprites of the whole atlas, 18.1 and 36.2 pixels wide.
    EXPECT_TRUE(Near(p, -4, 2.5f, -5, -5, 0xFF0000, 2));
    EXPECT_TRUE(Near(p, -4, 2.5f, 5, 5, 0xFFFFFF, 2));
    EXPECT_TRUE(Near(p, -4, 2.5f, 12, 0, kBackground, 0));
    EXPECT_TRUE(Near(p, -4, -2, -15, -15, 0xFF0000, 2));
    EXPECT_TRUE(Near(p, -4, -2, 15, -15, 0x00FF00, 2));
    EXPECT_TRUE(Near(p, -4, -2, -15, 15, 0x0000FF, 2));
    EXPECT_TRUE(Near(p, -4, -2, 0, 21, kBackground, 0));
    // E: half-transparent blue over red and over the background; additive green over red.
    EXPECT_TRUE(Near(p, -8, 1.5f, 0, 0, 0x7F0080, 3));
    EXPECT_TRUE(Near(p, -8, 3, 0, 0, 0x1418A0, 3));
    EXPECT_TRUE(Near(p, -8, -2.5f, 0, 0, 0xFFFF00, 2));
    EXPECT_TRUE(Near(p, -8, -4, 0, 0, 0x28FF40, 2));
}

} // namespace
} // namespace ostelin::test
