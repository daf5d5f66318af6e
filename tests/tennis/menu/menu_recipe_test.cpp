// COMPONENT recipes against a recording overlay: golden call sequences of a
// label and a button in both states, values taken from the object and their
// limits, the texture choice, the comment rules, the order of the state lists,
// and the parser's failures.
#include "MenuComponent.h"
#include "MenuImage.h"
#include "MenuRenderComponent.h"
#include "MenuTestFixture.h"
#include "RecordingMenuOverlay.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class MenuRecipeTest : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        // The handler only borrows the overlay, which is a member of the fixture. TearDown
        // detaches it before the base class cleans up, so no later drawing can reach it.
        m_Handler.SetOverlay(&m_Overlay);
    }
    void TearDown() override
    {
        m_Handler.SetOverlay(nullptr);
        MenuTest::TearDown();
    }
    // Parses body + ENDCOMPONENT into a fresh recipe; the parse result.
    bool Parse(CMenuRenderComponent &recipe, const std::string &body)
    {
        // The text is kept in a member, so its characters stay in place after the parse, until the
        // next call replaces them.
        m_Text = body + "\nENDCOMPONENT\n";
        int position = 0;
        return recipe.ParseComponent(m_Text.c_str(), position);
    }
    // One run of a recipe of body over the object.
    std::string Run(const std::string &body, CMenuComponent &object)
    {
        // A new recipe for each run keeps command lists of an earlier body out of this one.
        CMenuRenderComponent recipe(&m_Handler);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // be used in a function that returns a string.
        EXPECT_TRUE(Parse(recipe, body));
        // Take hands over the recorded calls and empties the record, so the result below holds
        // this run alone.
        m_Overlay.Take();
        recipe.RunComponent(&object, &m_Overlay);
        return m_Overlay.Take();
    }
    RecordingMenuOverlay m_Overlay;
    std::string m_Text;
};

// An object at (10, 20), 100 x 30, colour (200, 100, 50, 200), texture
// rectangle (4, 8)-(36, 24).
void Place(CMenuComponent &object)
{
    object.SetType(1);
    object.SetPosition(10.0f, 20.0f, 0.0f);
    object.SetWidth(100.0f);
    object.SetHeight(30.0f);
    object.SetColor(200, 100, 50, 200);
    // The last two numbers are a width and a height: 4 + 32 = 36 and 8 + 16 = 24. OBJU2 and OBJV2
    // read one less, 35 and 23, the last texel inside the rectangle.
    object.SetTexCoords(4.0f, 8.0f, 32.0f, 16.0f);
}

// LABEL sets no green or blue, so none appears among the expected calls. BUTTON writes its STATE
// blocks after the coordinates, although they run first. The page's own position, 3 4, is added to
// that of its objects.
const char kLabelScript[] =
    "COMPONENT LABEL\n"
    " SETFONT OBJFONT\n SETFONTSTYLE OBJFONTSTYLE\n"
    " SETX1 OBJX1\n SETY1 OBJY1\n SETW OBJW\n SETH OBJH\n"
    " SETRED OBJRED\n SETALPHA OBJALPHA\n"
    " DRAWTEXT OBJTEXT\n"
    "ENDCOMPONENT\n"
    "COMPONENT BUTTON\n"
    " NOTEXTURE\n SETX1 OBJX1\n SETY1 OBJY1\n SETX2 OBJX2\n SETY2 OBJY2\n"
    " STATE HILIGHTED\n  SETRED 255\n ENDSTATE\n"
    " STATE NOTHILIGHTED\n  SETRED 40\n ENDSTATE\n"
    " DRAWQUAD\n"
    "ENDCOMPONENT\n"
    "MENU P\n"
    " POSITION 3 4 640 448\n"
    " OBJECT LABEL Title\n  TEXT \"Hello\"\n  POSWH 10 20 100 30\n  COLOR 200 100 50 128\n  FONT 2 1\n END\n"
    " OBJECT BUTTON Ok\n  POSWH 50 60 40 10\n END\n"
    "END\n";

TEST_F(MenuRecipeTest, LabelAndButtonDrawTheirGoldenCalls)
{
    ASSERT_TRUE(Load(kLabelScript));
    CMenuPage *page = m_Handler.FindPage("P");
    ASSERT_NE(page, nullptr);
    CMenuComponent *title = page->FindObject("Title");
    CMenuComponent *ok = page->FindObject("Ok");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(ok, nullptr);
    title->Update(0.0f);
    ok->Update(0.0f);
    // Drops whatever the two updates recorded, so that the comparisons start with the drawing.
    m_Overlay.Take();

    title->Render();
    // The page offset moves the corner only: x is 3 + 10 = 13 and y is 4 + 20 = 24, while width
    // and height stay 100 and 30. A colour command without a vertex number writes all four
    // corners.
    EXPECT_EQ(m_Overlay.Take(),
              "SetFont 2; SetFontStyle 1; SetQuadX1 13; SetQuadY1 24; SetQuadWidth 100; SetQuadHeight 30; "
              "SetVertexRed 0 200; SetVertexRed 1 200; SetVertexRed 2 200; SetVertexRed 3 200; "
              "SetVertexAlpha 0 128; SetVertexAlpha 1 128; SetVertexAlpha 2 128; SetVertexAlpha 3 128; "
              "DrawQuadText \"Hello\" -1");

    // The second corner follows from the first: 3 + 50 = 53 and 53 + 40 = 93 across, 4 + 60 = 64
    // and 64 + 10 = 74 down.
    const std::string frame = "ClearTexture; SetQuadX1 53; SetQuadY1 64; SetQuadX2 93; SetQuadY2 74; ";
    const std::string red40 = "SetVertexRed 0 40; SetVertexRed 1 40; SetVertexRed 2 40; SetVertexRed 3 40; ";
    const std::string red255 = "SetVertexRed 0 255; SetVertexRed 1 255; SetVertexRed 2 255; SetVertexRed 3 255; ";
    ok->Render();
    EXPECT_EQ(m_Overlay.Take(), red40 + frame + "DrawQuad");  // state lists before the main list
    // No Update lies between the flag and the next Render, so the recipe has to read the highlight
    // while drawing.
    ok->SetHighlighted(true);
    ok->Render();
    EXPECT_EQ(m_Overlay.Take(), red255 + frame + "DrawQuad");

    // Without an overlay nothing is drawn and nothing breaks.
    m_Handler.SetOverlay(nullptr);
    ok->Render();
    EXPECT_EQ(m_Overlay.Take(), "");
}

// Colour results are held to 0 to 255 after the arithmetic: alpha 200 * 2 = 400 draws as 255,
// while green 100 - 30 = 70 and blue 50 / 2 = 25 pass unchanged. OBJCY is the middle, 20 + 30 / 2
// = 35. OBJTEMP repeats the value worked out before it: 8 + 1 = 9 for V1, then 9 for U1.
TEST_F(MenuRecipeTest, ValuesComeFromTheObjectWithinTheirLimits)
{
    struct Case {
        const char *body;
        const char *calls;
    };
    // Division by zero is allowed: a float argument becomes infinity and an integer one is held at
    // 2147483647. SETZBUFFER turns 3 into 1, and an unknown blend word still sets a state, here 5.
    // Quoted text keeps its case and turns \n into a line feed, while an unquoted word is
    // upper-cased. DRAWTEXT without an argument draws nothing. SETBILINEAR flushes before its
    // state change, SETDITHER after it.
    const Case cases[] = {
        {"SETALPHA 300", "SetVertexAlpha 0 255; SetVertexAlpha 1 255; SetVertexAlpha 2 255; SetVertexAlpha 3 255"},
        {"SETRED -5", "SetVertexRed 0 0; SetVertexRed 1 0; SetVertexRed 2 0; SetVertexRed 3 0"},
        {"SETALPHA OBJALPHA * 2",
         "SetVertexAlpha 0 255; SetVertexAlpha 1 255; SetVertexAlpha 2 255; SetVertexAlpha 3 255"},
        {"SETGREEN OBJGREEN - 30", "SetVertexGreen 0 70; SetVertexGreen 1 70; SetVertexGreen 2 70; SetVertexGreen 3 70"},
        {"SETBLUEVERTEX 2 OBJBLUE / 2", "SetVertexBlue 2 25"},
        {"SETREDVERTEX 7 255", ""},  // no such corner
        {"SETX1 OBJX1 + 5", "SetQuadX1 15"},
        {"SETX1 OBJX1 % 2 SETY1 9\nDRAWQUAD", "SetQuadX1 10; DrawQuad"},  // not an operator: rest of line skipped
        {"SETY2 OBJCY\nSETX2 OBJX2", "SetQuadY2 35; SetQuadX2 110"},
        {"SETU1 OBJU1\nSETU2 OBJU2\nSETV2 OBJV2", "SetQuadU1 4; SetQuadU2 35; SetQuadV2 23"},
        {"SETV1 OBJV1 + 1\nSETU1 OBJTEMP", "SetQuadV1 9; SetQuadU1 9"},
        {"SET3DX OBJ3DX + 4\nSET3DZ 7", "Set3DX 4; Set3DZ 7"},  // no value of its own: the number
        {"SETCLIPX1 OBJX1\nSETCLIPY2 OBJH * 2", "SetClipX1 10; SetClipY2 60"},
        {"SETRED OBJFLASH", "SetVertexRed 0 100; SetVertexRed 1 100; SetVertexRed 2 100; SetVertexRed 3 100"},
        {"SETX1 OBJX1 / 0\nSETFONT OBJW / 0", "SetQuadX1 inf; SetFont 2147483647"},
        {"TEXTURE +3\nTEXTURE -1\nTEXTURE +", "SetImage 3; SetImage -1; SetImage 0"},
        {"SETSRCALPHA INVSRCALPHA\nSETDESTALPHA ONE\nSETSRCALPHA ZERO\nSETDESTALPHA BOGUS",
         "SetRenderState 10 6; SetRenderState 11 2; SetRenderState 10 1; SetRenderState 11 5"},
        {"SETBILINEAR 1\nSETBILINEAR 0\nSETZBUFFER 3\nSETDITHER 1",
         "Flush; SetRenderState 9 2; Flush; SetRenderState 9 1; SetRenderState 8 1; SetRenderState 6 1; Flush"},
        {"SETLIGHTS 1\nSETLIGHTS 0\nSWAPCAMERA1\nSWAPCAMERA2",
         "SetMenuLights 1; SetMenuLights 0; Flush; SwapCamera 1; Flush; SwapCamera 5"},
        {"DRAWTEXT \"Hi There\\nyou\"\nDRAW3DTEXT plain", "DrawQuadText \"Hi There\nyou\" -1; Draw3DText \"PLAIN\""},
        {"DRAWTEXT OBJTEXT\nDRAWTEXT", "DrawQuadText \"Label\" -1"},
        {"DRAWTEXTUREDQUAD\nNOTEXTURE", "DrawTexturedQuad; ClearTexture"},
    };
    for (const Case &c : cases) {
        // A new object for each row, so no value carries over from the row before.
        CMenuComponent object(14);
        Place(object);
        object.SetText("Label");
        EXPECT_EQ(Run(c.body, object), c.calls) << c.body;
    }
}

TEST_F(MenuRecipeTest, CommentsFollowTheSlashFlag)
{
    struct Case {
        const char *body;
        const char *calls;
    };
    const Case cases[] = {
        {"/*/ SETFONT 1\nDRAWQUAD", "SetFont 1; DrawQuad"},               // "/*/" is a whole comment
        {"// SETFONT 1\nSETFONT 2", "SetFont 2"},                          // to the line feed
        {"/* SETFONT 1\n SETFONT 2 */ SETFONT 3", "SetFont 3"},
        {"SETFONT 1 / SETFONT 2\nSETFONT 3 * SETFONT 4 */ SETFONT 5", "SetFont 1; SetFont 2; SetFont 3; SetFont 5"},
        {"SETFONT 1 * SETFONT 2", "SetFont 1; SetFont 2"},                 // a lone "*" is skipped
        {"SETFONT 1 / SETFONT 2 / SETFONT 3\nSETFONT 4", "SetFont 1; SetFont 2; SetFont 4"},
    };
    for (const Case &c : cases) {
        CMenuComponent object(14);
        EXPECT_EQ(Run(c.body, object), c.calls) << c.body;
    }
}

TEST_F(MenuRecipeTest, StateListsRunInTheirOrderByTheObjectsFlags)
{
    // The states are written roughly backwards and numbered by the order in which they run, so
    // text order cannot produce the expected result. A STATE also ends the one before it. After
    // ENDSTATE commands go to the main list again, which is why 11 follows 9 at the very end.
    const std::string body =
        "SETFONT 9\n"
        "STATE UNSELECTED\nSETFONT 8\nSTATE SELECTED\nSETFONT 7\nSTATE ACTIVE\nSETFONT 66\n"
        "STATE INACTIVE\nSETFONT 67\nSTATE NOTHILIGHTED\nSETFONT 4\nSTATE HILIGHTED\nSETFONT 3\n"
        "STATE DISABLED\nSETFONT 2\nSTATE ENABLED\nSETFONT 1\nSTATE INIT\nSETFONT 0\n"
        "STATE NOSUCH\nSETFONT 10\nENDSTATE\nSETFONT 11";
    struct Case {
        bool enabled, highlighted, selected;
        const char *calls;
    };
    // ENABLED runs in both rows and DISABLED follows it when the object is disabled, so its
    // settings win. Highlight and selection each pick one list of a pair. The commands under
    // NOSUCH run right after those of INIT, and those under ACTIVE and INACTIVE in neither row.
    const Case cases[] = {
        {true, false, false, "SetFont 0; SetFont 10; SetFont 1; SetFont 4; SetFont 8; SetFont 9; SetFont 11"},
        {false, true, true,
         "SetFont 0; SetFont 10; SetFont 1; SetFont 2; SetFont 3; SetFont 7; SetFont 9; SetFont 11"},
    };
    for (const Case &c : cases) {
        CMenuComponent object(14);
        object.SetEnabled(c.enabled);
        object.SetHighlighted(c.highlighted);
        object.SetSelected(c.selected);
        EXPECT_EQ(Run(body, object), c.calls);
    }
}

TEST_F(MenuRecipeTest, TextureChoosesAnImageByName)
{
    // The images hang on the owner, and the object finds them through it. The parent is declared
    // first and so outlives the object that points to it.
    CMenuComponent parent(14);
    CMenuImage *flag = new CMenuImage();
    flag->SetName("FLAGc");
    parent.AddImage(flag);
    CMenuImage *panel = new CMenuImage();
    panel->SetName("PANEL");
    parent.AddImage(panel);
    CMenuComponent object(14);
    object.SetOwner(&parent);
    object.SetImage("FLAG");
    // The compressed name is the object's image name with a "c" appended: FLAG looks for FLAGc.
    EXPECT_EQ(Run("TEXTURE OBJCOMPRESSEDIMAGENAME", object), "SetImageTexture FLAGc");
    // The word panel is upper-cased and matches PANEL. The object's plain name FLAG has no image,
    // as only FLAGc exists, and a name without an image clears the texture.
    EXPECT_EQ(Run("TEXTURE panel\nTEXTURE OBJIMAGENAME\nTEXTURE none", object),
              "SetImageTexture PANEL; ClearTexture; ClearTexture");
    object.SetImage("PANEL");
    EXPECT_EQ(Run("TEXTURE OBJIMAGENAME\nTEXTURE OBJCOMPRESSEDIMAGENAME", object),
              "SetImageTexture PANEL; ClearTexture");
    // An object named DUMMY keeps the texture before it when its image is missing.
    object.SetName("dummy");
    // Two names are missing but only one ClearTexture comes out: the object's own image name is
    // passed over, while a name written in the recipe still clears.
    EXPECT_EQ(Run("TEXTURE OBJCOMPRESSEDIMAGENAME\nTEXTURE gone", object), "ClearTexture");
}

TEST_F(MenuRecipeTest, ParserFailuresAreTracedAndContained)
{
    {
        CMenuRenderComponent recipe(&m_Handler);
        m_Text = "SETFONT 1\n/* never ends ENDCOMPONENT";
        int position = 0;
        // The ENDCOMPONENT inside the open comment does not count. The position ends at the end of
        // the text, so a caller that goes on from there has nothing left to read.
        EXPECT_FALSE(recipe.ParseComponent(m_Text.c_str(), position));
        EXPECT_EQ(position, (int)m_Text.size());
    }
    // In a script the recipe is dropped; what came before it stays.
    ASSERT_TRUE(Load("COMPONENT GOOD\nDRAWQUAD\nENDCOMPONENT\nCOMPONENT BAD\n/* open\nMENU Q\nEND\n"));
    EXPECT_NE(m_Handler.FindComponentRecipe("good"), nullptr);
    EXPECT_EQ(m_Handler.FindComponentRecipe("BAD"), nullptr);
    // The open comment swallows the rest of the script, including this page, though Load itself
    // still succeeds.
    EXPECT_EQ(m_Handler.FindPage("Q"), nullptr);
    EXPECT_TRUE(Contains("COMPONENT BAD: a comment never ends"));

    CMenuComponent object(14);
    // An unknown word takes the rest of its line with it, so the SETFONT 1 behind it is lost and
    // the next line runs normally.
    EXPECT_EQ(Run("FROB SETFONT 1\nSETFONT 2", object), "SetFont 2");
    EXPECT_TRUE(Contains("*** COMPONENT COMMAND FROB UNKNOWN ***"));

    // A word of 40 letters is cut to 31 (and is then unknown); an argument of
    // 200 characters is cut to 127.
    const std::string longWord(40, 'Q');
    EXPECT_EQ(Run(longWord + " 1\nDRAWQUAD", object), "DrawQuad");
    EXPECT_TRUE(Contains("COMPONENT word cut to 31 characters: " + std::string(31, 'Q')));
    const std::string longText(200, 'x');
    // The quotes do not count towards the 127 characters, and unlike an overlong word the cut text
    // is still used.
    EXPECT_EQ(Run("DRAWTEXT \"" + longText + "\"", object), "DrawQuadText \"" + std::string(127, 'x') + "\" -1");
    EXPECT_TRUE(Contains("COMPONENT argument cut to 127 characters"));

    // No ENDCOMPONENT: the text's end closes the block with a trace.
    CMenuRenderComponent open(&m_Handler);
    m_Text = "DRAWQUAD";
    int position = 0;
    // Unlike an open comment, a missing ENDCOMPONENT counts as success, and the commands read so
    // far are kept.
    EXPECT_TRUE(open.ParseComponent(m_Text.c_str(), position));
    EXPECT_NE(open.GetList(MRL_MAIN), nullptr);
    EXPECT_TRUE(Contains("has no ENDCOMPONENT"));
}

TEST_F(MenuRecipeTest, SetRenderComponentSwitchesRecipesOfRecipeObjects)
{
    ASSERT_TRUE(Load("COMPONENT A\nSETFONT 1\nENDCOMPONENT\nCOMPONENT B\nSETFONT 2\nENDCOMPONENT\n"
                     "MENU P\n OBJECT A One\n END\n OBJECT TEXT Plain\n END\n"
                     " ONSELECT\n  SETRENDERCOMPONENT One B\n  SETRENDERCOMPONENT Plain B\n"
                     "  SETRENDERCOMPONENT One NOSUCH\n END\nEND\n"));
    CMenuPage *page = m_Handler.FindPage("P");
    ASSERT_NE(page, nullptr);
    CMenuComponent *one = page->FindObject("One");
    CMenuComponent *plain = page->FindObject("Plain");
    // One ends with B after three commands: the first switches it and the last names no recipe and
    // changes nothing. Plain is a TEXT object without a recipe, and the command does not give it
    // one.
    RunCommandList(page->PeekEventList(MENU_EVENT_SELECT));
    EXPECT_EQ(one->GetRenderRecipe(), m_Handler.FindComponentRecipe("B"));
    EXPECT_EQ(plain->GetRenderRecipe(), nullptr);
}

}  // namespace
