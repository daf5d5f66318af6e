// A menu page drawn for real on the OpenGL back end: the backdrop's gradient,
// a recipe button in both highlight states and a teletype's letters, through
// the game's 2D overlay into the back buffer, checked by pixels.
#include "FontAtlasGLFixture.h"

#include "MemoryScriptSource.h"
#include "MenuOnscreenOverlay.h"
#include "MenuPage.h"
#include "MenuScriptHandler.h"
#include "MenuTeletype.h"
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

const char kScript[] =
    "COMPONENT BUTTON\n"
    " NOTEXTURE\n SETX1 OBJX1\n SETY1 OBJY1\n SETW OBJW\n SETH OBJH\n SETALPHA 255\n"
    " STATE HILIGHTED\n  SETRED 255\n  SETGREEN 0\n  SETBLUE 0\n ENDSTATE\n"
    " STATE NOTHILIGHTED\n  SETRED 0\n  SETGREEN 0\n  SETBLUE 255\n ENDSTATE\n"
    " DRAWQUAD\n"
    "ENDCOMPONENT\n"
    "MENU P\n"
    " OBJECT BUTTON B\n  POSWH 100 100 200 60\n END\n"
    " OBJECT TELETYPE T\n  POSWH 100 300 400 40\n  FONT 0 0\n  COLOR 255 255 0 255\n"
    "  TTINITIALDELAY 0\n  TTLETTERDELAY 1\n  TEXT \"HELLO\"\n END\n"
    "END\n"
    "GOTOMENU P\n";

class MenuGL : public FontAtlasGLTest
{
  protected:
    void TearDown() override
    {
        gc_MenuScriptHandler.Reset();
        FontAtlasGLTest::TearDown();
    }
};

bool Near(DWORD pixel, int r, int g, int b, int tolerance)
{
    return std::abs((int)(pixel >> 16 & 0xFF) - r) <= tolerance &&
           std::abs((int)(pixel >> 8 & 0xFF) - g) <= tolerance && std::abs((int)(pixel & 0xFF) - b) <= tolerance;
}

TEST_F(MenuGL, BackdropButtonAndTeletypeDrawByPixels)
{
    auto onscreen = std::make_unique<COnscreen>();
    onscreen->LoadFonts();
    ASSERT_NE(onscreen->GetFont(0)->m_Texture, nullptr);
    CMenuScriptHandler &handler = gc_MenuScriptHandler;
    handler.Reset();
    MemoryScriptSource source;
    source.AddScript("T", kScript);
    OnscreenMenuHost host(*onscreen);
    CMenuOnscreenOverlay overlay(*onscreen, handler);
    handler.SetScriptSource(&source);
    handler.SetHost(&host);
    handler.SetOverlay(&overlay);
    ASSERT_TRUE(handler.LoadTextScript("T"));
    for (int update = 0; update < 120; update++)
        handler.Update(MENU_STEP);
    CMenuComponent *button = handler.FindPage("P")->FindObject("B");
    ASSERT_NE(button, nullptr);

    TestCamera camera(kWidth, kHeight, false);
    const RwRGBA black = {0, 0, 0, 255};
    for (bool highlighted : {false, true})
    {
        button->SetHighlighted(highlighted);
        ASSERT_NE(nullptr, RwCameraBeginUpdate(camera.camera));
        ASSERT_NE(nullptr, RwCameraClear(camera.camera, const_cast<RwRGBA *>(&black), rwCAMERACLEARIMAGE | rwCAMERACLEARZ));
        onscreen->Initialise(kWidth, kHeight, camera.camera);
        onscreen->ResetScale();
        handler.Render();
        EXPECT_NE(nullptr, RwCameraEndUpdate(camera.camera));
        const Picture picture = ReadSurface(_RwD3D8RenderSurface);
        ASSERT_EQ(picture.width, (UINT)kWidth);

        // The gradient's end rows, away from everything else (the overlay's
        // 448 rows map to the top 448 of the picture).
        EXPECT_TRUE(Near(picture.At(5, 0), 97, 136, 145, 3)) << std::hex << picture.At(5, 0);
        EXPECT_TRUE(Near(picture.At(5, 447), 139, 173, 113, 3)) << std::hex << picture.At(5, 447);
        EXPECT_EQ(0u, picture.At(5, 448)) << "below the overlay";
        // The button: 100..300 across, 100..160 down.
        const DWORD inside = picture.At(200, 130);
        if (highlighted)
            EXPECT_EQ(0xFF0000u, inside) << std::hex << inside;
        else
            EXPECT_EQ(0x0000FFu, inside) << std::hex << inside;
        EXPECT_EQ(picture.At(98, 130), picture.At(5, 130)) << "left of the button: the gradient";
        EXPECT_EQ(picture.At(302, 130), picture.At(5, 130)) << "right of the button: the gradient";
        // The teletype's letters: ink in its box where the five letters are,
        // the gradient to their right.
        int ink = 0, stray = 0;
        for (int y = 300; y < 340; y++)
            for (int x = 100; x < 500; x++)
            {
                // The gradient's two triangles may round a unit apart.
                const DWORD g = picture.At(5, y);
                const bool lit = !Near(picture.At(x, y), (int)(g >> 16 & 0xFF), (int)(g >> 8 & 0xFF), (int)(g & 0xFF), 2);
                if (x < 100 + 5 * 12)
                    ink += lit;
                else if (x > 100 + 5 * 14)
                    stray += lit;
            }
        EXPECT_GT(ink, 40) << "the teletype's letters";
        EXPECT_EQ(stray, 0);
    }
    // The cursor after the last letter, once it blinks on: a block in the
    // teletype's own yellow, not the overlay's white.
    auto *teletype = dynamic_cast<CMenuTeletype *>(handler.FindPage("P")->FindObject("T"));
    ASSERT_NE(teletype, nullptr);
    for (int update = 0; update < 20 && !teletype->IsCursorShown(); update++)
        handler.Update(MENU_STEP);
    ASSERT_TRUE(teletype->IsCursorShown());
    ASSERT_NE(nullptr, RwCameraBeginUpdate(camera.camera));
    ASSERT_NE(nullptr, RwCameraClear(camera.camera, const_cast<RwRGBA *>(&black), rwCAMERACLEARIMAGE | rwCAMERACLEARZ));
    handler.Render();
    EXPECT_NE(nullptr, RwCameraEndUpdate(camera.camera));
    const Picture picture = ReadSurface(_RwD3D8RenderSurface);
    const DWORD cursor = picture.At(100 + teletype->GetCursorX() + 4, 300 + teletype->GetCursorY() + 8);
    EXPECT_TRUE(Near(cursor, 255, 255, 0, 8)) << std::hex << cursor;
    handler.SetOverlay(nullptr);
    handler.SetHost(nullptr);
}

} // namespace
} // namespace ostelin::test
