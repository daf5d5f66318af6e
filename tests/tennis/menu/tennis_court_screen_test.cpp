// The tennis court screen on a page with its player list, picture and
// statistics texts, over spline files in memory: match layouts and the
// choosing order with its markers, the camera's presets, ease and nudges,
// markers on the overlay, statistics texts and the roster checks.
#include "FakeGameScreenHost.h"
#include "FakeMenuServices.h"
#include "MenuList.h"
#include "MenuTennisCourt.h"
#include "MenuTestFixture.h"
#include "RecordingMenuOverlay.h"
#include "engine_fixture.h"
#include "memory_files.h"
#include "rpspline.h"
#include "rpworld.h"
#include "world/fake_world_platform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using ostelin::test::MemoryFiles;

// Builds the script for a page with a court, a list of 32 players and its texts, then drives the
// court through numbered OnCall codes and Update and Render steps. The codes do different jobs by
// range: small ones move the camera, 10 to 16 set a layout, 50 starts the choosing, 51 + i shows
// player i, 100 + i chooses player i, and those past 1000 nudge the preset. Results are read back
// from the call logs of the two fake hosts and the overlay, from the page's components and from
// the handler's current page. The fixture must have the engine running before spline files can be
// written and loaded.
std::string CourtScript()
{
    std::string script = "INT GAMEMODE\n"
                         "SDEFINE SCOUNTRY1 \"Aroland\"\nSDEFINE CSURFACE20 \"Grass\"\nSDEFINE CSURFACE21 \"Clay\"\n"
                         "SDEFINE CSURFACE22 \"Hard\"\n"
                         "MENU COURTPAGE\n OBJECT TENNISCOURT COURT\n  VISIBLE\n END\n OBJECT MENULIST PLAYERSUBMENU\n";
    // More items than the roster of 20 used in one test, so that item 25 can exist in the list and
    // still have no roster record.
    for (int i = 0; i < 32; ++i)
        script += "  MENULISTADDITEM P" + std::to_string(i) + "\n";
    script += " END\n";
    // Text() and the tests use what Find returns without a null check, so a name they ask for has
    // to be declared here.
    for (const char *name : {"PLAYERPICY", "PLAYERSELECTED", "STATNAME", "STATCOUNTRY", "STATHEIGHT", "STATDOB",
                             "STATSPEED", "STATSTRENGTH", "STATSURFACE"})
        script += std::string(" OBJECT TEXT ") + name + "\n END\n";
    script += "END\nMENU DONE\nEND\n";
    return script;
}

// Gives all four control points the same value. A B-spline's weights add up to one, so the curve
// stays on that point and the tests can work out camera positions exactly. The return type is void
// because the ASSERT macros return without a value.
void WriteSpline(const char *name, RwV3d point)
{
    const RwV3d points[4] = {point, point, point, point};
    RpSpline *spline = RpSplineCreate(4, rpSPLINETYPEOPENLOOPBSPLINE, points);
    ASSERT_NE(spline, nullptr);
    ASSERT_TRUE(RpSplineWrite(spline, (std::string("FRONTEND\\SPLINES\\") + name).c_str()));
    RpSplineDestroy(spline);
}

class TennisCourtScreenTest : public MenuTest {
protected:
    // Handed to the engine start as a callback, because RenderWare takes plugins only between its
    // initialisation and the opening of the engine.
    static bool AttachPlugins() { return RpWorldPluginAttach() && RpSplinePluginAttach(); }
    void SetUp() override
    {
        MenuTest::SetUp();
        ostelin::test::FakeWorldPlatform::Get().Reset();
        ASSERT_TRUE(ostelin::test::EngineStartForTest(ostelin::test::kPlainMode, 0, AttachPlugins));
        MemoryFiles::Get().Install();
        SetGameScreenHost(&m_Host);
        m_Handler.SetHost(&m_MenuHost);
        m_Handler.SetOverlay(&m_Overlay);
        ASSERT_TRUE(Load(CourtScript()));
        ASSERT_TRUE(m_Handler.GotoMenu("COURTPAGE", 0, false, 0));
        // Tests detect the end of the choosing by the current page having become DONE.
        m_Handler.FindPage("COURTPAGE")->SetNextPageName("DONE");
        // A missing object and one of another class both come out of the cast as null, so the two
        // asserts below catch either.
        m_Court = dynamic_cast<CMenuTennisCourt *>(Find("COURT"));
        m_List = dynamic_cast<CMenuList *>(Find("PLAYERSUBMENU"));
        ASSERT_NE(m_Court, nullptr);
        ASSERT_NE(m_List, nullptr);
    }
    // The overlay and both hosts are members of this class and are destroyed before the base
    // fixture, so the handler and the global host pointer must let go of them here. The handler is
    // reset first, while the engine and the hosts are still up.
    void TearDown() override
    {
        m_Handler.Reset();
        m_Handler.SetOverlay(nullptr);
        m_Handler.SetHost(nullptr);
        SetGameScreenHost(nullptr);
        ostelin::test::EngineShutdownForTest();
        MenuTest::TearDown();
    }
    // The first file holds the camera's place and the second the point it looks at. They are
    // written under the FRONTEND\SPLINES folder, yet the script names them without it.
    void LoadSplines(RwV3d position, RwV3d aim)
    {
        WriteSpline("MMENUP.SPL", position);
        WriteSpline("MMENUA.SPL", aim);
        ASSERT_TRUE(Load("SPLINELOAD MMENUP.SPL\nSPLINELOAD MMENUA.SPL\n"));
    }
    CMenuComponent *Find(const char *name) { return m_Handler.FindPage("COURTPAGE")->FindObject(name); }
    std::string Text(const char *name)
    {
        const char *text = Find(name)->GetText();
        return text != nullptr ? text : "";
    }
    // Joins the log with "; " and empties it, so a result covers just the calls since the last
    // time. With no calls it is an empty string.
    std::string Calls()
    {
        std::string out;
        for (const std::string &call : m_Host.m_Calls)
            out += (out.empty() ? "" : "; ") + call;
        m_Host.m_Calls.clear();
        return out;
    }
    std::string Draw()
    {
        // Drops what was recorded earlier, so that the returned text belongs to this one Render.
        m_Overlay.Take();
        m_Court->Render();
        return m_Overlay.Take();
    }
    int LookAts()
    {
        int n = 0;
        // rfind with position 0 matches only at the start of the line, and the comparison adds 1
        // or 0. The log isn't cleared, so the count runs over the whole test.
        for (const std::string &call : m_MenuHost.m_Calls)
            n += call.rfind("LookAt", 0) == 0;
        return n;
    }

    FakeGameScreenHost m_Host;
    // Receives the camera's LookAt lines; the players, assign and model lines go to m_Host.
    FakeMenuHost m_MenuHost;
    RecordingMenuOverlay m_Overlay;
    CMenuTennisCourt *m_Court = nullptr;
    CMenuList *m_List = nullptr;
};

TEST_F(TennisCourtScreenTest, LayoutsHandPlayersAndChooseInOrder)
{
    // In a players string the second number of a pair is the place, and -1,-1 is an unused pair. A
    // first number of -2 goes with a positive marker and an assign line, -1 with a negative marker
    // and none. In layout 5 the third pair is -2,3: place 3 has marker 2, and the line is "assign
    // 2 1", the choice and the marker less one.
    struct Case {
        int layout;
        const char *players;
        // Positive and negative markers are counted separately in filling order, and 0 means the
        // place is unused. Layout 3 fills 0, 1, 3, 2, so place 3 gets -2 and place 2 gets -3.
        int markers[4];  // places 0, 1, 2, 3
        const char *choices;
        int finishesAfter;
    } cases[] = {
        {1, "players 0,0 -1,3 -1,-1 -1,-1", {1, 0, 0, -1}, "assign 0 0; model 0 0; model 1 1", 2},
        {2, "players 0,0 -2,3 -1,-1 -1,-1", {1, 0, 0, 2}, "assign 0 0; model 0 0; assign 1 1; model 1 1", 2},
        {3, "players 0,0 -1,1 -1,3 -1,2", {1, -1, -3, -2}, "model 0 0; model 1 1; model 2 2; model 3 3", 4},
        {4, "players 0,0 -2,1 -1,3 -1,2", {1, 2, -2, -1}, "model 0 0; assign 1 1; model 1 1; model 2 2; model 3 3",
         4},
        {5, "players 0,0 -1,1 -2,3 -1,2", {1, -1, -2, 2}, "model 0 0; model 1 1; assign 2 1; model 2 2; model 3 3",
         4},
        {6, "players 0,0 -2,1 -2,3 -1,2", {1, 2, -1, 3},
         "model 0 0; assign 1 1; model 1 1; assign 2 2; model 2 2; model 3 3", 4},
        {7, "players 0,0 -2,1 -2,3 -2,2", {1, 2, 4, 3},
         "model 0 0; assign 1 1; model 1 1; assign 2 2; model 2 2; assign 3 3; model 3 3", 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.layout);
        // The row before ended on DONE and left its chosen items disabled, so the page and the
        // list are put back first.
        ASSERT_TRUE(m_Handler.GotoMenu("COURTPAGE", 0, false, 0));
        for (int i = 0; i < 32; ++i)
            m_List->EnableItem(i, true);
        m_Court->OnCall(9 + c.layout);
        // Reading the log also empties it, which leaves just the choices for the comparison after
        // the loop.
        EXPECT_EQ(Calls(), c.players);
        for (int place = 0; place < 4; ++place)
            EXPECT_EQ(CMenuTennisCourt::PlaceMarker(c.layout, place), c.markers[place]) << place;
        m_Court->OnCall(50);
        EXPECT_EQ(m_Court->GetNextPlace(), 0);
        EXPECT_EQ(m_Court->GetProgress(), 1.0f);
        // Places are filled 0, 1, 3, 2 (0, 3 in singles); the page moves on after the last.
        const int order[4] = {0, 1, 3, 2};
        for (int choice = 0; choice < c.finishesAfter; ++choice) {
            // Checked before every choice, so a page that moves on too early fails as well as one
            // that never does.
            EXPECT_EQ(m_Handler.GetCurrentPage(), m_Handler.FindPage("COURTPAGE")) << choice;
            // Singles go from place 0 straight to 3, which the four-place order doesn't describe.
            if (c.finishesAfter == 4) {
                EXPECT_EQ(m_Court->GetNextPlace(), order[choice]);
            }
            m_Court->OnCall(100 + choice);
            EXPECT_FALSE(m_List->IsItemEnabled(choice));
        }
        EXPECT_EQ(Calls(), c.choices);
        EXPECT_EQ(m_Handler.GetCurrentPage(), m_Handler.FindPage("DONE"));
        // The last chosen item carries the marker of its place.
        const int lastPlace = c.finishesAfter == 2 ? 3 : 2;
        const int marker = c.markers[lastPlace];
        const CMenuListItem &item = m_List->GetItem(c.finishesAfter - 1);
        EXPECT_EQ(item.m_Icon, &m_Host.m_MarkerRaster);
        EXPECT_EQ(item.m_IconHeight, marker > 0 ? 19 : 15);
        // Icons are 16 apart, positive markers in the row at 140 and negative ones at 160. Layout
        // 7 ends on marker 4, so left is 48; layout 4 ends on -2, so left is 16 in the lower row.
        EXPECT_EQ(item.m_IconLeft, marker > 0 ? (marker - 1) * 16 : (-marker - 1) * 16);
        EXPECT_EQ(item.m_IconTop, marker > 0 ? 140 : 160);
    }
}

TEST_F(TennisCourtScreenTest, ArcadeModeFinishesEarly)
{
    m_Handler.SetVariableInt("GAMEMODE", 3);
    struct Case {
        // The choosing ends once the places with positive markers are filled: place 0 in layout 1,
        // places 0 and 1 in layout 4. Without the arcade these layouts take 2 and 4 choices.
        int layout, choices;
    } cases[] = {{1, 1}, {4, 2}};
    for (const Case &c : cases) {
        ASSERT_TRUE(m_Handler.GotoMenu("COURTPAGE", 0, false, 0));
        for (int i = 0; i < 32; ++i)
            m_List->EnableItem(i, true);
        m_Court->OnCall(9 + c.layout);
        m_Court->OnCall(50);
        // Stops one choice short, which for layout 1 means no pass at all, so that the page can be
        // seen still waiting.
        for (int choice = 0; choice < c.choices - 1; ++choice)
            m_Court->OnCall(100 + choice);
        EXPECT_EQ(m_Handler.GetCurrentPage(), m_Handler.FindPage("COURTPAGE")) << c.layout;
        m_Court->OnCall(100 + c.choices - 1);
        EXPECT_EQ(m_Handler.GetCurrentPage(), m_Handler.FindPage("DONE")) << c.layout;
    }
}

TEST_F(TennisCourtScreenTest, TakenOrUnknownPlayerChoosesNothing)
{
    m_Court->OnCall(12);  // layout 3
    m_Court->OnCall(50);
    m_Court->OnCall(105);
    // Throws away the lines of the layout and the first choice, so that the empty log below speaks
    // for the second choice alone.
    Calls();
    m_Court->OnCall(105);  // taken
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(m_Court->GetNextPlace(), 1);
    // The picture of a taken player is greyed with the taken marker.
    m_Court->OnCall(56);
    // Code 56 is player 5, and the picture's number is 13 higher than the player's, hence 18.
    EXPECT_STREQ(Find("PLAYERPICY")->GetImageName(), "player18");
    EXPECT_EQ(Find("PLAYERPICY")->GetRed(0), 128);
    EXPECT_TRUE(Find("PLAYERSELECTED")->IsVisible());
    // Player 6 is free, so the grey and the taken marker left by player 5 have to be undone.
    m_Court->OnCall(57);
    EXPECT_EQ(Find("PLAYERPICY")->GetRed(0), 255);
    EXPECT_FALSE(Find("PLAYERSELECTED")->IsVisible());

    // Past a roster of 20: skipped with a trace line.
    FakeGameScreenHost small(20);
    SetGameScreenHost(&small);
    m_Court->OnCall(125);
    m_Court->OnCall(51 + 25);
    // The item stays enabled, so a choice without a roster record must not take the player out of
    // the list.
    EXPECT_TRUE(m_List->IsItemEnabled(25));
    EXPECT_TRUE(small.m_Calls.empty());
    EXPECT_TRUE(Contains("CMenuTennisCourt choice: no roster record 25 (roster of 20)"));
    EXPECT_TRUE(Contains("CMenuTennisCourt statistics: no roster record 25 (roster of 20)"));
    // The small host ends with this function, before TearDown runs, so the global pointer must not
    // be left on it.
    SetGameScreenHost(&m_Host);
}

TEST_F(TennisCourtScreenTest, StatisticsTexts)
{
    struct Case {
        bool metric;
        // The order of the names is fixed, with Hard before Grass, and the carpet and indoor flags
        // add no text. The last row follows one that showed Clay, so it also proves that an empty
        // result clears the old text.
        int surfaces;
        const char *height, *speed, *surface;
    } cases[] = {
        {true, PLAYER_GRASS | PLAYER_HARD, "1.85m", "192 KPH", "Hard, Grass"},
        {false, PLAYER_GRASS | PLAYER_HARD, "6' 1\"", "120 MPH", "Hard, Grass"},
        {true, PLAYER_CLAY | PLAYER_CARPET | PLAYER_INDOOR, "1.85m", "192 KPH", "Clay"},
        {true, 0, "1.85m", "192 KPH", ""},
    };
    for (const Case &c : cases) {
        m_Host.m_Metric = c.metric;
        m_Host.m_Roster[4].m_Surfaces = c.surfaces;
        m_Court->OnCall(55);
        EXPECT_EQ(Text("STATNAME"), "Name 4");
        EXPECT_EQ(Text("STATCOUNTRY"), "Town 4\n  Aroland");
        EXPECT_EQ(Text("STATHEIGHT"), c.height);
        EXPECT_EQ(Text("STATDOB"), "1974");
        EXPECT_EQ(Text("STATSPEED"), c.speed);
        EXPECT_EQ(Text("STATSTRENGTH"), "");
        EXPECT_EQ(Text("STATSURFACE"), c.surface);
        EXPECT_STREQ(Find("PLAYERPICY")->GetImageName(), "player17");
        EXPECT_TRUE(Find("PLAYERPICY")->IsVisible());
    }
    // A COUNTRY naming no define shows the define engine's placeholder.
    m_Court->OnCall(52);
    EXPECT_EQ(Text("STATCOUNTRY"), "Town 1\n  MISSING");
}

TEST_F(TennisCourtScreenTest, PresetsJumpOrEase)
{
    LoadSplines({0, 5, 20}, {0, 0, 0});
    m_Court->Update(MENU_STEP);
    // Code 6 arrives at once: the preset pulled 1.1 and 0.85 of the way from the splines.
    m_Court->OnCall(6);
    m_Court->Update(MENU_STEP);
    EXPECT_NEAR(m_Court->GetCameraPosition().x, 14.85f, 1e-4f);
    // The pull starts from the spline's point and passes the preset: 20 + 9.25 x 1.1 = 30.175. The
    // aim's factor is below 1, so it stops short at -45.05.
    EXPECT_NEAR(m_Court->GetCameraPosition().z, 20.0f + (29.25f - 20.0f) * 1.1f, 1e-4f);
    EXPECT_NEAR(m_Court->GetCameraAim().z, -53.0f * 0.85f, 1e-4f);
    EXPECT_EQ(m_Court->GetNextPlace(), 0);

    // Code 7 eases 3 % of the remaining way per update: about 95 % after 99.
    const CMenuTennisCourt::Vector start = m_Court->GetCameraPosition();
    m_Court->OnCall(7);
    EXPECT_EQ(m_Court->GetNextPlace(), 1);
    // The spline's x is 0 and the preset's -11.5, which puts the target at -12.65. The camera
    // starts at 14.85 and so has 27.5 to cover.
    const float targetX = 0.0f + (-11.5f - 0.0f) * 1.1f;
    for (int i = 0; i < 99; ++i)
        m_Court->Update(MENU_STEP);
    const float covered = (m_Court->GetCameraPosition().x - start.x) / (targetX - start.x);
    // Each update leaves 0.97 of the distance, and 0.97 to the power 99 is about 0.049, so about
    // 0.951 is covered.
    EXPECT_NEAR(covered, 1.0f - std::pow(0.97f, 99.0f), 1e-3f);
    EXPECT_NEAR(covered, 0.95f, 0.005f);

    // A nudge moves the target without restarting the ease.
    const float progress = m_Court->GetProgress();
    m_Court->OnCall(1101);
    m_Court->OnCall(1004);
    EXPECT_EQ(m_Court->GetProgress(), progress);
    // Code 1101 moves the preset's position from -11.5 to -11.0 in x, while 1004 works on its aim.
    EXPECT_FLOAT_EQ(m_Court->GetPresetPosition().x, -11.0f);
    EXPECT_FLOAT_EQ(m_Court->GetPresetAim().y, 7.5f);
    m_Court->Update(MENU_STEP);
    EXPECT_GT(m_Court->GetProgress(), progress);

    // Code 0 lets the splines have the camera again.
    m_Court->OnCall(0);
    EXPECT_FALSE(m_Court->IsPresetActive());
    EXPECT_EQ(m_Court->GetMatchLayout(), 0);
    EXPECT_EQ(m_Court->GetProgress(), 0.0f);
}

TEST_F(TennisCourtScreenTest, NoLookAtWithoutAPlaceOrADirection)
{
    // No splines: the update stops at once and the camera is never aimed.
    EXPECT_FALSE(m_Court->Update(MENU_STEP));
    m_Court->Render();
    EXPECT_EQ(LookAts(), 0);
    // Position and aim on one point: no direction either.
    LoadSplines({1, 2, 3}, {1, 2, 3});
    for (int i = 0; i < 3; ++i)
        m_Court->Update(MENU_STEP);
    m_Court->Render();
    // With both on one point the direction has length zero and can't be normalised, so Render must
    // leave the camera alone.
    EXPECT_EQ(LookAts(), 0);
    // Apart, the camera is aimed with finite numbers.
    m_Court->OnCall(2);
    m_Court->Update(MENU_STEP);
    m_Court->Render();
    // The count includes the two renders above, so exactly 1 also confirms that they added
    // nothing.
    ASSERT_EQ(LookAts(), 1);
    EXPECT_EQ(m_MenuHost.m_Calls.back().find("nan"), std::string::npos);
    EXPECT_EQ(m_MenuHost.m_Calls.back().rfind("LookAt 1 ", 0), 0u);
}

TEST_F(TennisCourtScreenTest, PlaceMarkersOnTheOverlay)
{
    m_Host.m_ViewOffset[2] = 7.0f;  // place 0 at depth 20, place 3 at depth -7
    m_Court->OnCall(10);            // layout 1: places 0 and 3
    m_Court->OnCall(50);            // next place 0
    m_Overlay.m_Pulse = 0.5f;
    std::string calls = Draw();
    // Place 0, highlighted: (2.5 / 20 x 640, 1 / 20 x 448) = (80, 22).
    EXPECT_NE(calls.find("SetImage 4; SetQuadUVPixels 0 0 59 74; SetQuadColour 255 255 255 143; "
                         "SetQuadRect 50 -15 59 74; DrawTexturedQuad"),
              std::string::npos);
    // Place 3 lies behind the camera.
    EXPECT_EQ(calls.find("SetQuadUVPixels 0 74"), std::string::npos);

    // The offset grows by 17, which takes place 3 from depth -7 to 10, in front of the camera.
    m_Host.m_ViewOffset[2] = 24.0f;  // place 3 at depth 10
    calls = Draw();
    // The quad is centred on the projected point: -2.5 / 10 x 640 = -160 and 1 / 10 x 448 = 44
    // after truncation, less 30 and 28, gives -190 and 16. Its alpha is 255 because place 0, not
    // this one, is next.
    EXPECT_NE(calls.find("SetQuadUVPixels 0 74 59 56; SetQuadColour 255 255 255 255; SetQuadRect -190 16 59 56"),
              std::string::npos);
    // Computer markers are hidden where nobody chooses the computer's
    // player: the arcade (mode 3) and both practices (1 and 6); a match
    // against the computer (exhibition 2, tournament 4, cup 5) shows them.
    const struct {
        int mode;
        bool computerShown;
    } kModes[] = {{1, false}, {2, true}, {3, false}, {4, true}, {5, true}, {6, false}};
    for (const auto &mode : kModes) {
        // The layout isn't sent again, so the mode has to be read while drawing.
        m_Handler.SetVariableInt("GAMEMODE", mode.mode);
        calls = Draw();
        EXPECT_EQ(calls.find("SetQuadUVPixels 0 74") != std::string::npos, mode.computerShown) << "mode " << mode.mode;
        EXPECT_NE(calls.find("SetQuadUVPixels 0 0 59 74"), std::string::npos) << "mode " << mode.mode;
    }
}

TEST_F(TennisCourtScreenTest, PageWithoutSplinesStillComesAndGoes)
{
    // This page has a court but no splines, so neither showing nor leaving it may wait for a
    // camera flight to end.
    ASSERT_TRUE(Load("MENU SHOWN\n OBJECT TENNISCOURT C\n  VISIBLE\n END\n ONMENUVISIBLE\n  PRINTF visible\n END\nEND\n"
                     "GOTOMENU SHOWN\n"));
    for (int i = 0; i < 5; ++i)
        m_Handler.Update(MENU_STEP);
    EXPECT_EQ(Prints(), "VISIBLE");
    ASSERT_TRUE(m_Handler.GotoMenu("DONE", 0, false, 0));
    for (int i = 0; i < 5; ++i)
        m_Handler.Update(MENU_STEP);
    // A null leaving page means that the change to DONE was completed within the five updates.
    EXPECT_EQ(m_Handler.GetLeavingPage(), nullptr);
}

} // namespace
