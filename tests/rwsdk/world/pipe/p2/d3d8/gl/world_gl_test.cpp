// The court of world_gl_scene.h drawn by RpWorldRender through the default
// pipelines on the OpenGL back end, read back and checked where the
// projection puts each part: the clear colour where nothing is, floor texels
// below the horizon, the cube in front of the floor with its lit side the
// brighter, the point light's pool on the floor and the prelit quad in its
// own colour. A 128 x 128 camera: (x, y, z) lands at (64 - 64 x / z,
// 64 - 64 y / z).
#include "d3d8_gl_driver_fixture.h"

#include "world_gl_scene.h"

namespace ostelin::test
{
namespace
{

constexpr RwInt32 kSize = 128;

int Red(DWORD c) { return static_cast<int>((c >> 16) & 0xFF); }
int Green(DWORD c) { return static_cast<int>((c >> 8) & 0xFF); }
int Blue(DWORD c) { return static_cast<int>(c & 0xFF); }
int Brightness(DWORD c) { return Red(c) + Green(c) + Blue(c); }

// The brightest pixel of a box round (x, y): robust to the checker texture.
int BrightestAround(const Picture &picture, LONG x, LONG y, LONG half)
{
    int best = 0;
    for (LONG j = y - half; j <= y + half; j++)
        for (LONG i = x - half; i <= x + half; i++)
            best = std::max(best, Brightness(picture.At(i, j)));
    return best;
}

class WorldGLTest : public D3D8GLDriverTest
{
  protected:
    void TearDown() override
    {
        m_Scene.Destroy();
        D3D8GLDriverTest::TearDown();
    }

    bool StartWorld() { return Init() && RpWorldPluginAttach() && RwEngineOpen(&m_Window) && RwEngineStart(); }

    WorldGLScene m_Scene;
};

TEST_F(WorldGLTest, CourtAndClumpThroughTheDefaultPipelines)
{
    ASSERT_TRUE(StartWorld());
    ASSERT_TRUE(m_Scene.Build(kSize, kSize));
    ASSERT_TRUE(m_Scene.Render());
    const Picture picture = ReadSurface(_RwD3D8RenderSurface);

    const DWORD clear = 0x0000FF;
    EXPECT_EQ(clear, picture.At(120, 8)) << "nothing up there";
    EXPECT_EQ(clear, picture.At(8, 60)) << "above the floor's left edge";

    // Floor: grey texels (both checker shades within a row) below the horizon.
    const DWORD floorA = picture.At(100, 110);
    EXPECT_NE(clear, floorA);
    EXPECT_EQ(Red(floorA), Blue(floorA)) << "grey, lit by white light";
    bool twoShades = false;
    for (LONG x = 90; x < 120 && !twoShades; x++)
        twoShades = picture.At(x, 110) != floorA;
    EXPECT_TRUE(twoShades) << "the checker shows";

    // The cube (64 +- 9, 62 to 79) stands in front of the floor: its pixels are not the floor's
    // grey-on-dark. Its +x face (left in the picture) faces the light.
    const DWORD cubeLit = picture.At(58, 72);
    const DWORD cubeShaded = picture.At(70, 72);
    EXPECT_GT(Brightness(cubeLit), Brightness(cubeShaded) + 60);
    EXPECT_GT(Brightness(cubeLit), BrightestAround(picture, 100, 110, 3)) << "the cube, not the floor behind";

    // The point light over (-4, -2, 16) lights a pool round pixel (80, 72); the same spot
    // mirrored on the right stays dark.
    EXPECT_GT(BrightestAround(picture, 80, 73, 3), BrightestAround(picture, 48, 73, 3) + 60);

    // The prelit quad over x 3..5, y 2..4 at z 10: pixels 32..45, 38..51.
    const DWORD quad = picture.At(38, 44);
    EXPECT_EQ(static_cast<int>(WorldGLScene::kPrelit.red), Red(quad));
    EXPECT_NEAR(static_cast<int>(WorldGLScene::kPrelit.green), Green(quad), 1);
    EXPECT_EQ(0, Blue(quad));
}

} // namespace
} // namespace ostelin::test
