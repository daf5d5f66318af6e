// The in-game overlay drawn for real on the OpenGL back end: the score panel
// risen with its doors open and a call-out above it, through COnscreen with
// the generated font atlases and a generated panel picture, over a plain
// court-coloured frame. The back buffer is read back and checked: the panel's
// rectangle, the call-out box and ink on the text rows. The picture is
// written to match-overlay-plain.png in the build's test folder (the docs' picture
// over the demo court comes from the end-to-end run).
#include "TestOutput.h"
#include "FontAtlasGLFixture.h"

#include "Hud.h"
#include "HudFakes.h"
#include "Onscreen.h"
#include "OnscreenHudCanvas.h"

#include <memory>
#include <string>

namespace ostelin::test
{
namespace
{

constexpr RwInt32 kWidth = 640, kHeight = 480;
constexpr DWORD kCourt = 0x205a30;

// The panel picture: bar pieces in blue, door pieces in dark red, the serve
// marker in yellow. It is 256 rows high with the rows below the marker clear,
// because the overlay's top screen row of a quad starting at texture row 0
// picks up the texture's last row.
std::vector<png_byte> PanelPicture()
{
    std::vector<png_byte> rgba(128 * 256 * 4, 0);
    auto fill = [&](int x0, int y0, int w, int h, png_byte r, png_byte g, png_byte b) {
        for (int y = y0; y < y0 + h; y++)
            for (int x = x0; x < x0 + w; x++)
            {
                png_byte *p = &rgba[((size_t)y * 128 + x) * 4];
                p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
            }
    };
    fill(0, 0, 52, 68, 40, 60, 140);
    fill(54, 0, 62, 40, 120, 30, 30);
    fill(0, 111, 19, 17, 250, 220, 40);
    return rgba;
}

class MatchOverlayGL : public FontAtlasGLTest
{
  protected:
    void AddArchiveFiles(PakContents &contents) override
    {
        AddPicture(contents, PanelPicture(), 128, 256,
                   {"hudimage0", "hudimage1", "hudimage2", "hudimage3", "dccapt", "hudimage5", "hudimage6", "igscore"});
    }
};

TEST_F(MatchOverlayGL, ScorePanelAndCallOutOverTheCourt)
{
    auto onscreen = std::make_unique<COnscreen>();
    onscreen->LoadFonts();
    int slot = -1;
    for (const char *name : {"hudimage0", "hudimage1", "hudimage2", "hudimage3", "dccapt", "hudimage5",
                             "hudimage6", "igscore"})
        slot = onscreen->AddImage(name, nullptr);
    ASSERT_EQ(slot, 7);

    FakeHudHost host;
    host.names[0][0] = "Ann Abel";
    host.names[1][0] = "Cid Cole";
    host.points[0] = "40";
    host.points[1] = "40";
    host.deuces = 1;
    COnscreenHudCanvas canvas(*onscreen);
    CHud hud(host, canvas);
    CHud::ViewTimer() = 5.0f;
    for (int i = 0; i < 60; i++)
        hud.Update(1.0f / 60.0f);
    ASSERT_EQ(hud.GetPanel().m_Top, 380);
    ASSERT_EQ(hud.GetPanel().m_DoorHalfWidth, 315);
    hud.PostCallout(0, 0, hudDEUCE, 0, 0, 0.0f, 0.0f, 3.0f);
    for (int i = 0; i < 20; i++)
        hud.Update(1.0f / 60.0f);
    ASSERT_FLOAT_EQ(hud.GetCallout(0).m_Alpha, 1.0f);

    TestCamera camera(kWidth, kHeight, false);
    RwRGBA court = {0x20, 0x5a, 0x30, 255};
    ASSERT_NE(nullptr, RwCameraBeginUpdate(camera.camera));
    ASSERT_NE(nullptr, RwCameraClear(camera.camera, &court, rwCAMERACLEARIMAGE | rwCAMERACLEARZ));
    onscreen->Initialise(kWidth, kHeight, camera.camera);
    onscreen->UseScreenScale();
    hud.Render();
    EXPECT_NE(nullptr, RwCameraEndUpdate(camera.camera));
    const Picture picture = ReadSurface(_RwD3D8RenderSurface);
    ASSERT_EQ(picture.width, (UINT)kWidth);
    EXPECT_TRUE(WritePicture(picture, TestOutputPath("match-overlay-plain.png").c_str()));

    const float sx = onscreen->GetScaleX(), sy = onscreen->GetScaleY();
    auto at = [&](float x, float y) { return picture.At((LONG)(x * sx), (LONG)(y * sy)); };
    auto isBar = [](DWORD p) {
        int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
        return b > r + 40 && b > g + 20;
    };
    // Ink: pixels in a rectangle unlike the bar behind them.
    auto ink = [&](float x0, float y0, float x1, float y1) {
        int count = 0;
        for (LONG y = (LONG)(y0 * sy); y < (LONG)(y1 * sy); y++)
            for (LONG x = (LONG)(x0 * sx); x < (LONG)(x1 * sx); x++)
                count += !isBar(picture.At(x, y));
        return count;
    };

    // The panel: bar from 380 to 439 across the screen, the strip below it,
    // the court above.
    for (float x : {8.0f, 150.0f, 480.0f, 632.0f})
    {
        EXPECT_TRUE(isBar(at(x, 436.0f))) << x;
        EXPECT_EQ(at(x, 300.0f), kCourt) << x;
    }
    for (float x : {8.0f, 150.0f, 480.0f})
        EXPECT_EQ(at(x, 379.0f), kCourt) << "nothing above the panel beside the call-out";
    // The call-out box: 180 wide, 29 high, right above the panel.
    EXPECT_TRUE(isBar(at(236.0f, 365.0f)));
    EXPECT_TRUE(isBar(at(404.0f, 365.0f)));
    EXPECT_EQ(at(226.0f, 365.0f), kCourt);
    EXPECT_EQ(at(414.0f, 365.0f), kCourt);

    // Text rows: the call-out, the server's name left, the receiver's right,
    // the score between them; and none in the bar's plain stretch.
    EXPECT_GT(ink(280.0f, 355.0f, 360.0f, 378.0f), 20) << "DEUCE";
    EXPECT_GT(ink(160.0f, 400.0f, 240.0f, 420.0f), 20) << "server's name";
    EXPECT_GT(ink(400.0f, 400.0f, 480.0f, 420.0f), 20) << "receiver's name";
    EXPECT_GT(ink(250.0f, 388.0f, 390.0f, 420.0f), 100) << "score";
    EXPECT_EQ(ink(80.0f, 425.0f, 140.0f, 438.0f), 0);
}

} // namespace
} // namespace ostelin::test
