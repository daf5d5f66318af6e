// A recipe drawn through the game's 2D overlay on the fake device: the button
// of a recipe lands in one Im2D draw with the rectangle and colours of its
// state, and a corner outside 0 to 3 touches nothing.
#include "MenuComponent.h"
#include "MenuOnscreenOverlay.h"
#include "MenuRenderComponent.h"
#include "MenuScriptHandler.h"
#include "OnscreenFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class MenuOnscreenOverlayTest : public OnscreenTest {};

TEST_F(MenuOnscreenOverlayTest, RecipeButtonReachesTheOverlayInItsStateColours)
{
    CMenuScriptHandler handler;
    CMenuOnscreenOverlay overlay(*m_Onscreen, handler);
    handler.SetOverlay(&overlay);
    CMenuRenderComponent recipe(&handler);
    const std::string body = "NOTEXTURE\nSETX1 OBJX1\nSETY1 OBJY1\nSETW OBJW\nSETH OBJH\nSETALPHA 255\n"
                             "STATE HILIGHTED\nSETRED 255\nSETGREEN 0\nSETBLUE 0\nENDSTATE\n"
                             "STATE NOTHILIGHTED\nSETRED 0\nSETGREEN 0\nSETBLUE 255\nENDSTATE\n"
                             "SETREDVERTEX 9 128\nDRAWQUAD\nENDCOMPONENT\n";
    int position = 0;
    ASSERT_TRUE(recipe.ParseComponent(body.c_str(), position));
    CMenuComponent button(14);
    button.SetType(1);
    button.SetPosition(100.0f, 50.0f, 0.0f);
    button.SetWidth(40.0f);
    button.SetHeight(20.0f);
    button.SetRenderRecipe(&recipe);
    struct Case {
        bool highlighted;
        RwUInt32 colour;
    };
    for (const Case &c : {Case{false, 0xff0000ffu}, Case{true, 0xffff0000u}}) {
        Draws().clear();
        button.SetHighlighted(c.highlighted);
        recipe.RunComponent(&button, &overlay);
        m_Onscreen->Flush();
        ASSERT_EQ(Draws().size(), 1u);
        const std::vector<RwIm2DVertex> &v = Draws()[0].vertices;
        ASSERT_EQ(v.size(), 4u);
        EXPECT_EQ(v[0].x, 100.0f);
        EXPECT_EQ(v[0].y, 50.0f);
        EXPECT_EQ(v[2].x, 140.0f);
        EXPECT_EQ(v[2].y, 70.0f);
        for (const RwIm2DVertex &corner : v)
            EXPECT_EQ(corner.emissiveColor, c.colour) << c.highlighted;
    }
    handler.SetOverlay(nullptr);
}

}  // namespace
