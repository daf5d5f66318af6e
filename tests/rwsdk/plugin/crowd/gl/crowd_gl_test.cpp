// A crowd drawn for real through the stand-in's OpenGL back end: the scene of
// crowd_gl_scene.h read back and checked: a strip shows cells of one atlas
// row, that row moves on after an animation step, and the transparent texels
// let the background through.
#include "d3d8_gl_driver_fixture.h"

#include <set>

#include "crowd_gl_scene.h"
#include "rprandom.h"

namespace ostelin::test
{
namespace
{

class CrowdGLTest : public D3D8GLDriverTest
{
  protected:
    void TearDown() override
    {
        if (m_Scene.camera)
            CrowdSceneDestroy(&m_Scene);
        D3D8GLDriverTest::TearDown();
    }

    bool Start()
    {
        // The back buffer takes the window's size: the scene's.
        Win32WindowDestroy(m_Window);
        m_Window = Win32WindowCreateVirtual(kCrowdSceneWidth, kCrowdSceneHeight, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
        return Init() && RpWorldPluginAttach() && RpRandomPluginAttach() && RpCrowdPluginAttach() &&
               RwEngineOpen(&m_Window) && RwEngineStart() && CrowdSceneCreate(&m_Scene);
    }

    Picture Draw()
    {
        EXPECT_TRUE(CrowdSceneRender(&m_Scene));
        return ReadSurface(_RwD3D8RenderSurface);
    }

    // The atlas row whose cell colour the pixel shows, or -1.
    static int RowOf(DWORD pixel)
    {
        for (int r = 0; r < 4; r++)
            for (int c = 0; c < 4; c++)
                if (pixel == CrowdSceneCellColour(c, r))
                    return r;
        return -1;
    }

    // Rows shown along the middle of the back strips (y 1.8 to 2.4 at z 8 is opaque), over the
    // middle quad.
    static std::vector<int> BackStripRows(const Picture &p)
    {
        std::vector<int> rows;
        int x0 = 0, x1 = 0, y = 0;
        CrowdScenePixel(1.1f, 2.0f, 8.0f, &x0, &y);
        CrowdScenePixel(-1.1f, 2.0f, 8.0f, &x1, &y);
        for (int x = x0; x <= x1; x++)
            rows.push_back(RowOf(p.At(x, y)));
        return rows;
    }

    CrowdScene m_Scene;
};

TEST_F(CrowdGLTest, AStripShowsOneAtlasRowAndMovesOnWithTime)
{
    ASSERT_TRUE(Start());
    const Picture before = Draw();
    ASSERT_EQ(static_cast<UINT>(kCrowdSceneWidth), before.width);
    const std::vector<int> rows = BackStripRows(before);
    ASSERT_FALSE(rows.empty());
    const std::set<int> seen(rows.begin(), rows.end());
    EXPECT_EQ(1u, seen.size()) << "the middle back strip shows cells of several rows";
    EXPECT_EQ(0u, seen.count(-1)) << "a pixel of the strip is not an atlas colour";
    // A sixteenth of the duration is one step: every set shows the next row.
    RpCrowdAddAnimTime(m_Scene.crowd, 1.0f);
    const Picture after = Draw();
    const std::vector<int> next = BackStripRows(after);
    ASSERT_EQ(rows.size(), next.size());
    for (size_t i = 0; i < rows.size(); i++)
        EXPECT_EQ((rows[i] + 1) % 4, next[i]) << "pixel " << i;
    // The same people: a pixel keeps its column's colour within the new row.
    int x = 0, y = 0;
    CrowdScenePixel(0.0f, 2.0f, 8.0f, &x, &y);
    for (int c = 0; c < 4; c++)
    {
        if (before.At(x, y) == CrowdSceneCellColour(c, rows[0]))
        {
            EXPECT_EQ(CrowdSceneCellColour(c, next[0]), after.At(x, y));
        }
    }
}

TEST_F(CrowdGLTest, TransparentTexelsShowTheBackground)
{
    ASSERT_TRUE(Start());
    const Picture p = Draw();
    // The top quarter of the back strips (y 2.4 to 2.7 at z 8) is the cells' clear lines.
    int x = 0, y = 0;
    for (RwReal wx : {-2.4f, 0.0f, 2.4f})
    {
        CrowdScenePixel(wx, 2.58f, 8.0f, &x, &y);
        EXPECT_EQ(0x283040u, p.At(x, y)) << "at x " << wx;
        CrowdScenePixel(wx, 2.2f, 8.0f, &x, &y);
        EXPECT_NE(-1, RowOf(p.At(x, y))) << "at x " << wx;
    }
    // Above the strips, the background; below the front strips, the grey stands.
    CrowdScenePixel(0.0f, 3.2f, 8.0f, &x, &y);
    EXPECT_EQ(0x283040u, p.At(x, y));
    CrowdScenePixel(0.0f, -1.0f, 6.33f, &x, &y);
    EXPECT_EQ(0x5A5A60u, p.At(x, y));
}

} // namespace
} // namespace ostelin::test
