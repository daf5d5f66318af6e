// Menu labels drawn for real on the OpenGL back end through a text recipe
// like the game's, checked by the ink inside each label's measured width and
// none beside it. Font 1 ("TAHOMA 34") holds only ( ) + - . / 0-9 : ; and A:
// its numbers draw like any other font's text, and of a text with letters it
// has no glyph for (and no "*" to stand in) only its own glyphs show.
#include "FontAtlasGLFixture.h"

#include "MemoryScriptSource.h"
#include "MenuOnscreenOverlay.h"
#include "MenuScriptHandler.h"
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

// One label: its font, its text and the top of its 60-unit row.
struct SLabel
{
    int font;
    const char *text;
    int y;
};

const SLabel kLabels[] = {
    {0, "12:34", 10},
    {1, "12:34", 80},
    {1, "(+3.5)", 150},
    {1, "SET 2", 220},  // a space and the "2"
    {2, "SET 2", 290},
};

std::string Script()
{
    std::string script = "COMPONENT LABEL\n SETFONT OBJFONT\n SETFONTSTYLE OBJFONTSTYLE\n SETX1 OBJX1\n SETY1 OBJY1\n"
                         " SETW OBJW\n SETH OBJH\n SETRED OBJRED\n SETGREEN OBJGREEN\n SETBLUE OBJBLUE\n"
                         " SETALPHA OBJALPHA\n DRAWTEXT OBJTEXT\n SETFONTSTYLE 0\nENDCOMPONENT\nMENU P\n";
    int n = 0;
    for (const SLabel &label : kLabels)
        script += " OBJECT LABEL L" + std::to_string(n++) + "\n  TEXT \"" + label.text + "\"\n  POSWH 20 " +
                  std::to_string(label.y) + " 600 60\n  COLOR 255 255 255 255\n  FONT " +
                  std::to_string(label.font) + " 0\n END\n";
    return script + "END\nGOTOMENU P\n";
}

class MenuFontsGL : public FontAtlasGLTest
{
  protected:
    void TearDown() override
    {
        gc_MenuScriptHandler.Reset();
        FontAtlasGLTest::TearDown();
    }
};

TEST_F(MenuFontsGL, EveryLabelDrawsItsTextInsideItsRow)
{
    auto onscreen = std::make_unique<COnscreen>();
    onscreen->LoadFonts();
    CMenuScriptHandler &handler = gc_MenuScriptHandler;
    handler.Reset();
    MemoryScriptSource source;
    const std::string script = Script();
    source.AddScript("T", script.c_str());
    OnscreenMenuHost host(*onscreen);
    CMenuOnscreenOverlay overlay(*onscreen, handler);
    handler.SetScriptSource(&source);
    handler.SetHost(&host);
    handler.SetOverlay(&overlay);
    ASSERT_TRUE(handler.LoadTextScript("T"));
    handler.Update(MENU_STEP);

    TestCamera camera(kWidth, kHeight, false);
    const RwRGBA black = {0, 0, 0, 255};
    ASSERT_NE(nullptr, RwCameraBeginUpdate(camera.camera));
    ASSERT_NE(nullptr, RwCameraClear(camera.camera, const_cast<RwRGBA *>(&black), rwCAMERACLEARIMAGE | rwCAMERACLEARZ));
    onscreen->Initialise(kWidth, kHeight, camera.camera);
    onscreen->ResetScale();
    handler.Render();
    EXPECT_NE(nullptr, RwCameraEndUpdate(camera.camera));
    const Picture picture = ReadSurface(_RwD3D8RenderSurface);
    ASSERT_EQ(picture.width, (UINT)kWidth);
    EXPECT_EQ(onscreen->GetTextWidth(1, "SET 2"), 18 + 22) << "only the space and the 2 advance";

    for (const SLabel &label : kLabels)
    {
        const int width = onscreen->GetTextWidth(label.font, label.text);
        int ink = 0, stray = 0;
        for (int y = label.y; y < label.y + 60; y++)
            for (int x = 0; x < kWidth; x++)
            {
                // The page's backdrop is a gradient by rows: ink is what differs from the row's edge.
                const DWORD g = picture.At(5, y), p = picture.At(x, y);
                bool lit = false;
                for (int shift : {16, 8, 0})
                    lit = lit || std::abs((int)(p >> shift & 0xFF) - (int)(g >> shift & 0xFF)) > 2;
                if (x >= 19 && x < 20 + width + 2)
                    ink += lit;
                else
                    stray += lit;
            }
        EXPECT_GT(ink, 100) << "font " << label.font << " \"" << label.text << "\"";
        EXPECT_EQ(stray, 0) << "font " << label.font << " \"" << label.text << "\"";
    }
    handler.SetOverlay(nullptr);
    handler.SetHost(nullptr);
}

} // namespace
} // namespace ostelin::test
