// The game screens drawn for real on the OpenGL back end: the tennis court
// screen's place markers after two players were chosen, and the name editor
// with its key grid, edit cursor and magnified key, through the game's 2D
// overlay with the generated font atlases and a generated marker picture.
// Checked by pixels; the pictures are written to court-screen-markers.png and
// name-editor-grid.png in the build's test folder (docs/ shows these pages
// as the running game draws them).
#include "TestOutput.h"
#include "FontAtlasGLFixture.h"

#include "CustomNameEditor.h"
#include "FakeGameScreenHost.h"
#include "MemoryScriptSource.h"
#include "MenuOnscreenOverlay.h"
#include "MenuPage.h"
#include "MenuScriptHandler.h"
#include "MenuTennisCourt.h"
#include "Onscreen.h"
#include "OnscreenMenuHost.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace ostelin::test
{
namespace
{

constexpr RwInt32 kWidth = 640, kHeight = 480;
const RwRGBA kGround = {20, 60, 30, 255};
constexpr DWORD kGroundPixel = 0x143c1e;
// Marker cells: a person's pad 1 red, pad 2 blue; computers green.
constexpr DWORD kPad1 = 0xe03c3c, kPad2 = 0x3c78e6;

// A camera that puts a court point (x, z) at screen (320 + 40 x, 224 - 8 z).
class CourtViewHost : public FakeGameScreenHost
{
  public:
    bool TransformToView(const float in[3], float out[3]) override
    {
        out[0] = (320.0f + 40.0f * in[0]) / 640.0f;
        out[1] = (224.0f - 8.0f * in[2]) / 448.0f;
        out[2] = 1.0f;
        return true;
    }
};

// 256 x 256: person cells 60 x 74 from the top, computer cells 60 x 56 below.
std::vector<png_byte> MarkerPicture()
{
    std::vector<png_byte> rgba(256 * 256 * 4, 0);
    auto fill = [&](int x0, int y0, int w, int h, DWORD colour) {
        for (int y = y0; y < y0 + h; y++)
            for (int x = x0; x < x0 + w; x++)
            {
                png_byte *p = &rgba[((size_t)y * 256 + x) * 4];
                p[0] = (png_byte)(colour >> 16), p[1] = (png_byte)(colour >> 8), p[2] = (png_byte)colour, p[3] = 255;
            }
    };
    fill(0, 0, 60, 74, kPad1);
    fill(60, 0, 60, 74, kPad2);
    fill(0, 74, 60, 56, 0x30c040);
    return rgba;
}

bool Near(DWORD pixel, DWORD want, int tolerance)
{
    for (int shift : {16, 8, 0})
        if (std::abs((int)(pixel >> shift & 0xFF) - (int)(want >> shift & 0xFF)) > tolerance)
            return false;
    return true;
}

class GameScreensGL : public FontAtlasGLTest
{
  protected:
    void AddArchiveFiles(PakContents &contents) override
    {
        AddPicture(contents, MarkerPicture(), 256, 256, {"i0", "i1", "i2", "i3", "dccapt"});
    }
    void SetUp() override
    {
        FontAtlasGLTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Onscreen = std::make_unique<COnscreen>();
        m_Onscreen->LoadFonts();
        int slot = -1;
        for (const char *name : {"i0", "i1", "i2", "i3", "dccapt"})
            slot = m_Onscreen->AddImage(name, nullptr);
        ASSERT_EQ(slot, 4);
        m_Host = std::make_unique<OnscreenMenuHost>(*m_Onscreen, 1.0f);
        m_Overlay = std::make_unique<CMenuOnscreenOverlay>(*m_Onscreen, gc_MenuScriptHandler);
        gc_MenuScriptHandler.Reset();
        gc_MenuScriptHandler.SetScriptSource(&m_Source);
        gc_MenuScriptHandler.SetHost(m_Host.get());
        gc_MenuScriptHandler.SetOverlay(m_Overlay.get());
        SetGameScreenHost(&m_Screens);
    }
    void TearDown() override
    {
        SetGameScreenHost(nullptr);
        gc_MenuScriptHandler.Reset();
        gc_MenuScriptHandler.SetOverlay(nullptr);
        gc_MenuScriptHandler.SetHost(nullptr);
        gc_MenuScriptHandler.SetScriptSource(nullptr);
        m_Overlay.reset();
        m_Host.reset();
        m_Onscreen.reset();
        FontAtlasGLTest::TearDown();
    }
    // Draws draw() over the ground colour in one overlay batch and reads the frame back.
    template <class F>
    Picture Frame(F draw)
    {
        TestCamera camera(kWidth, kHeight, false);
        RwRGBA ground = kGround;
        EXPECT_NE(nullptr, RwCameraBeginUpdate(camera.camera));
        EXPECT_NE(nullptr, RwCameraClear(camera.camera, &ground, rwCAMERACLEARIMAGE | rwCAMERACLEARZ));
        m_Onscreen->Initialise(kWidth, kHeight, camera.camera);
        m_Onscreen->ResetScale();
        m_Onscreen->Begin();
        draw();
        m_Onscreen->End();
        EXPECT_NE(nullptr, RwCameraEndUpdate(camera.camera));
        return ReadSurface(_RwD3D8RenderSurface);
    }

    std::unique_ptr<COnscreen> m_Onscreen;
    std::unique_ptr<OnscreenMenuHost> m_Host;
    std::unique_ptr<CMenuOnscreenOverlay> m_Overlay;
    MemoryScriptSource m_Source;
    CourtViewHost m_Screens;
};

TEST_F(GameScreensGL, CourtScreenMarksTheTwoChosenPlayers)
{
    std::string script = "INT GAMEMODE\nMENU COURTPAGE\n OBJECT TENNISCOURT COURT\n  VISIBLE\n END\n"
                         " OBJECT MENULIST PLAYERSUBMENU\n";
    for (int i = 0; i < 4; i++)
        script += "  MENULISTADDITEM P" + std::to_string(i) + "\n";
    script += " END\n OBJECT IMAGE PLAYERPICY\n END\nEND\nMENU NEXT\nEND\nGOTOMENU COURTPAGE\n";
    m_Source.AddScript("T", script);
    ASSERT_TRUE(gc_MenuScriptHandler.LoadTextScript("T"));
    CMenuPage *page = gc_MenuScriptHandler.FindPage("COURTPAGE");
    page->SetNextPageName("NEXT");
    auto *court = dynamic_cast<CMenuTennisCourt *>(page->FindObject("COURT"));
    ASSERT_NE(court, nullptr);
    // Two people: the first chooses player 0 for place 0, the second player 3 for place 3.
    court->OnCall(11);
    court->OnCall(50);
    court->OnCall(100);
    court->OnCall(103);
    EXPECT_EQ(gc_MenuScriptHandler.GetCurrentPage(), gc_MenuScriptHandler.FindPage("NEXT"));
    EXPECT_EQ(court->GetNextPlace(), 3);

    const Picture picture = Frame([&] { court->Render(); });
    ASSERT_EQ(picture.width, (UINT)kWidth);
    EXPECT_TRUE(WritePicture(picture, TestOutputPath("court-screen-markers.png").c_str()));
    // Place 0 (2.5, 13) at (420, 120): pad 1's cell, 59 x 74 round it.
    EXPECT_TRUE(Near(picture.At(420, 120), kPad1, 2)) << std::hex << picture.At(420, 120);
    EXPECT_TRUE(Near(picture.At(392, 85), kPad1, 2)) << std::hex << picture.At(392, 85);
    EXPECT_EQ(picture.At(388, 120), kGroundPixel);
    EXPECT_EQ(picture.At(452, 120), kGroundPixel);
    // Place 3 (-2.5, -14) at (220, 336): pad 2's cell, highlighted at full pulse.
    EXPECT_TRUE(Near(picture.At(220, 336), kPad2, 2)) << std::hex << picture.At(220, 336);
    EXPECT_EQ(picture.At(220, 296), kGroundPixel);
    // Nothing where no place is.
    EXPECT_EQ(picture.At(320, 224), kGroundPixel);
}

TEST_F(GameScreensGL, NameEditorKeysCursorAndMagnifiedKey)
{
    m_Source.AddScript("T", "INT ALTEREDSETTINGS\nMENU NAMES\n OBJECT CUSTOMNAMEEDITOR EDITOR\n"
                            "  POSWH 100 40 440 300\n  FONT 0 0\n  COLOR 255 255 255 255\n END\nEND\n"
                            "GOTOMENU NAMES\n");
    ASSERT_TRUE(gc_MenuScriptHandler.LoadTextScript("T"));
    for (int i = 0; i < 60; i++)
        gc_MenuScriptHandler.Update(MENU_STEP);
    auto *editor = dynamic_cast<CCustomNameEditor *>(gc_MenuScriptHandler.FindPage("NAMES")->FindObject("EDITOR"));
    ASSERT_NE(editor, nullptr);
    editor->OnCall(3);
    EXPECT_STREQ(editor->GetText(), "Name 3");
    editor->SetEditCursor(0);
    editor->SetKeyCursor(20);

    const Picture picture = Frame([&] { editor->Render(); });
    ASSERT_EQ(picture.width, (UINT)kWidth);
    EXPECT_TRUE(WritePicture(picture, TestOutputPath("name-editor-grid.png").c_str()));

    const int w = m_Onscreen->GetFontMaxGlyphWidth(0), h = m_Onscreen->GetFont(0)->m_LineHeight;
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    const DWORD key = 0x5c5028, magnified = 0xf2e450;
    // Key 0's background: its top-left corner, above the glyph.
    EXPECT_TRUE(Near(picture.At(101, 39), key, 2)) << std::hex << picture.At(101, 39);
    // The gap between keys 0 and 1 is the ground.
    EXPECT_EQ(picture.At(100 + w + 1, 39), kGroundPixel);
    // Key 20 sits in row 20 / n, column 20 % n of a grid n keys wide.
    int x = 0, y = 0;
    for (int i = 0; i < 20; i++)
    {
        x += w + 2;
        if (x + w > 440)
            x = 0, y += h + 6;
    }
    const int qx = 100 + w / 2 + x - w, qy = 40 + y - 2 - h / 2;
    EXPECT_TRUE(Near(picture.At(qx + 1, qy + 1), magnified, 2)) << std::hex << picture.At(qx + 1, qy + 1);
    EXPECT_TRUE(Near(picture.At(qx + 2 * w - 2, qy + 2 * h + 2), magnified, 2));
    // The edit cursor under the name's first letter, blended at alpha 160.
    const int nameWidth = m_Onscreen->GetTextWidth(0, "Name 3");
    const int nameX = 100 - 20 + ((440 - nameWidth) >> 1), nameY = 40 + 300 - h;
    const DWORD cursor = picture.At(nameX + 1, nameY - 1);
    EXPECT_NE(cursor, kGroundPixel);
    EXPECT_EQ(picture.At(nameX - 2, nameY - 1), kGroundPixel);
    // Ink of the name's letters on its row.
    int ink = 0;
    for (int yy = nameY; yy < nameY + h; yy++)
        for (int xx = nameX; xx < nameX + nameWidth; xx++)
            ink += picture.At(xx, yy) != kGroundPixel;
    EXPECT_GT(ink, 30);
}

} // namespace
} // namespace ostelin::test
