// The cup's screens on small pages: the country chooser's facts, court text
// and gliding map; the draw's entry, its bracket drawing and its way on; the
// current tie's buttons, court, results table and match start.
#include "FakeWorldGroupHost.h"
#include "GameRand.h"
#include "MenuContainer.h"
#include "MenuDialog.h"
#include "MenuTestFixture.h"
#include "RecordingMenuOverlay.h"
#include "WorldGroupScreens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Drives the cup's controls through a small menu script and checks what they leave behind. A test
// loads the script into the menu handler, puts the shared cup record into a known state, then
// sends numbered calls, updates or renders to a control object found by page and name. Results are
// read back from object texts, script variables, the cup record and the calls noted by the fake
// host and the recording overlay. The cup and the host pointer are global, so the fixture sets
// them up before each test and clears them after it.
const char *kScript =
    "INT DCGAMEOVER\nINT DCHUMANWINNER\nINT DCSAVETOURNAMENT\nINT CHOSENCOURT\nINT DCCOUNTRY\nINT GAMEMODE\n"
    "INT DIALOGMODE\nINT ENDCRMENU\nSTRING COURTNAME\nSTRING COURTNAMES 16\nSET COURTNAMES[3] \"Arena3\"\n"
    "SDEFINE SCOUNTRY1 \"Aro\"\nSDEFINE SCOUNTRY2 \"Bel\"\nSDEFINE SCOUNTRY3 \"Cor\"\nSDEFINE SCOUNTRY4 \"Dun\"\n"
    "SDEFINE SCOUNTRY5 \"Eta\"\nSDEFINE SCOUNTRY6 \"Fal\"\nSDEFINE COUNTRY2 \"Belmark\"\nSDEFINE COUNTRY5 \"Etavia\"\n"
    "SDEFINE COURTINFO4 \"Clay\\nin the hills\"\nSDEFINE COURTINFO5 \"Grass\"\nSDEFINE DCUPR \"Rubber\"\n"
    "SDEFINE NAME \"Name\"\nSDEFINE BORN \"Born\"\nSDEFINE HEIGHT \"Height\"\nSDEFINE SERVESPEED \"Serve\"\n"
    "SDEFINE CUPNEXT \"Next\"\nSDEFINE CUPOUT \"Out.\"\nSDEFINE CUPWON \"Won!\"\nSDEFINE CUPWINNER \"Winner:\"\n"
    "MENU MAINMENU\nEND\n"
    "MENU CHOOSER\n OBJECT CUSTOMCHAMPCOUNTRY CC\n END\n OBJECT TEXT PLAYERINFOTEXT1\n END\n"
    " OBJECT TEXT PLAYERINFOTEXT2\n END\nEND\n"
    "MENU DRAW\n OBJECT CUSTOMWORLDGROUPCONTROL WG\n END\n OBJECT TEXT MATCH1\n END\n OBJECT TEXT MATCH9\n END\n"
    " OBJECT TEXT CUPSTATUS\n END\nEND\n"
    "MENU DAVISCUPCURRENTROUNDRESULTSTABLE\n OBJECT CUSTOMCURRENTROUNDCONTROL CR\n END\n OBJECT TEXT RESULTS\n END\n"
    " OBJECT TEXT MATCH\n END\n OBJECT TEXT Cross\n END\n OBJECT TEXT PLAYMATCH\n END\n OBJECT TEXT Circle\n END\n"
    " OBJECT TEXT SkipMatch\n END\nEND\n"
    "DIALOG DCChooseSurface\nEND\n";

// Counts the texts set on it.
class CountingText : public CMenuComponent {
public:
    CountingText() : CMenuComponent(0) {}
    // Counts before passing the text on, so the component still holds the text for GetText while
    // m_Sets shows how often it was written, even when the same text is written twice.
    void SetText(const char *text) override
    {
        m_Sets++;
        CMenuComponent::SetText(text);
    }
    int m_Sets = 0;
};

// Records where the map is put.
class MapObject : public CMenuComponent {
public:
    MapObject() : CMenuComponent(0) {}
    // Keeps the values only here and does not pass them to the base. The vectors stay empty until
    // the first call, so a test must check their size before indexing them.
    void SetPosition(float x, float y, float z) override { m_Position = {x, y, z}; }
    void SetRotation(float x, float y, float z) override { m_Rotation = {x, y, z}; }
    std::vector<float> m_Position, m_Rotation;
};

// Country numbers start at 0 while the script's names start at 1, so country 4 is SCOUNTRY5 "Eta"
// and COUNTRY5 "Etavia". Country c fields players 2c and 2c + 1, so country 4 has P8 and P9. Tie
// numbers work the same way on the draw page: MATCH1 is tie 0 and MATCH9 is tie 8.
class WorldGroupScreensTest : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        ClearWorldGroupTournament();
        SetWorldGroupHost(&m_Host);
        ASSERT_TRUE(Load(kScript));
        m_Handler.SetOverlay(&m_Overlay);
        // All names are stored before the next loop takes their c_str pointers. Merging the loops
        // would let a growing vector move the strings and leave earlier pointers dangling.
        for (int i = 0; i < 32; i++)
            m_Names.push_back("P" + std::to_string(i));
        for (int i = 0; i < 32; i++)
            m_Host.m_Players.push_back({m_Names[i].c_str(), "Town", 1970 + i, 74, 120});
    }
    // The overlay and host are members of this fixture, so the handler and the global host pointer
    // must let go of them before the fixture is destroyed.
    void TearDown() override
    {
        m_Handler.SetOverlay(nullptr);
        SetWorldGroupHost(nullptr);
        ClearWorldGroupTournament();
        MenuTest::TearDown();
    }
    CMenuComponent *Find(const char *page, const char *name) { return m_Handler.FindPage(page)->FindObject(name); }
    SWorldGroupTournament &Cup() { return *GetWorldGroupTournament(); }
    // The person's country on the given side of current tie t against other.
    SWorldGroupTie &Place(int person, int t, int side, int other)
    {
        // The cup is marked as started so that a later CALL 0 on the draw keeps this record
        // instead of drawing a new cup.
        SetWorldGroupStarted(true);
        StartWorldGroupTournament(0);
        // Wipes the drawn cup, so a test sees only the countries it places. Fields not set
        // afterwards are zero, which makes side 0 the home side and rubber 0 the next one.
        Cup() = SWorldGroupTournament{};
        Cup().m_Country = (int8_t)person;
        Cup().m_CurrentTie = (int8_t)t;
        Cup().m_Round = (int8_t)WorldGroupRound(t);
        // Zero is a real country, so the blank record's zeros must become -1, the mark for a
        // country not yet known.
        for (SWorldGroupTie &tie : Cup().m_Ties)
            tie.m_Country[0] = tie.m_Country[1] = -1;
        // The reference points into the shared record, so a test can change the tie through it
        // after Place returns and the controls see the change.
        SWorldGroupTie &tie = Cup().m_Ties[t];
        tie.m_Country[side] = (int8_t)person;
        tie.m_Country[1 - side] = (int8_t)other;
        return tie;
    }
    // The texts drawn, in order.
    std::vector<std::string> Texts()
    {
        std::vector<std::string> texts;
        for (const std::string &call : m_Overlay.m_Calls) {
            // The prefix is 14 characters long, including the opening quote. The substr call drops
            // it and the last four characters of the recorded call, leaving the bare text.
            if (call.rfind("DrawQuadText \"", 0) == 0)
                texts.push_back(call.substr(14, call.size() - 14 - 4));
        }
        return texts;
    }
    static bool Has(const std::vector<std::string> &calls, const std::string &call)
    {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    FakeWorldGroupHost m_Host;
    RecordingMenuOverlay m_Overlay;
    std::vector<std::string> m_Names;
};

TEST_F(WorldGroupScreensTest, ChooserShowsThePlayersAndTheCourtOnce)
{
    CMenuContainer *page = m_Handler.FindPage("CHOOSER");
    // The script leaves this object out of the page so that the test can add one that counts its
    // writes.
    CountingText *court = new CountingText;
    ASSERT_TRUE(court->SetName("COURTINFOTEXT"));
    page->AddChild(court);
    CMenuComponent *chooser = Find("CHOOSER", "CC");
    chooser->OnCall(3);
    // Player 6 is the first of country 3. The host's 74 inches become 1.88 m (74 * 2.54 = 187.96
    // cm) and 120 MPH becomes 192 KPH (120 * 1.6). The trailing blanks are part of the comparison,
    // and the first text has one more than the second.
    EXPECT_STREQ(Find("CHOOSER", "PLAYERINFOTEXT1")->GetText(),
                 "Name P6\nBorn 1976, Town\nHeight 1.88m\nServe 192 KPH       ");
    EXPECT_STREQ(Find("CHOOSER", "PLAYERINFOTEXT2")->GetText(),
                 "Name P7\nBorn 1977, Town\nHeight 1.88m\nServe 192 KPH      ");
    EXPECT_STREQ(court->GetText(), "Clay\nin the hills");
    chooser->OnCall(3);
    // The second call for the same country must not write the court text again.
    EXPECT_EQ(court->m_Sets, 1);
    m_Host.m_Metric = false;
    chooser->OnCall(4);
    // With metric off the host's figures are shown without conversion: 74 inches is 6 * 12 + 2,
    // and the serve stays 120.
    EXPECT_STREQ(Find("CHOOSER", "PLAYERINFOTEXT1")->GetText(), "Name P8\nBorn 1978, Town\nHeight 6' 2\"\nServe 120 MPH       ");
    EXPECT_STREQ(court->GetText(), "Grass");
    // Without the second info text nothing changes; numbers outside the countries do nothing.
    Find("CHOOSER", "PLAYERINFOTEXT2")->SetName("GONE");
    chooser->OnCall(5);
    // There are sixteen countries, 0 to 15, so 16 is the first number past the end and -1 the last
    // one before the start.
    chooser->OnCall(16);
    chooser->OnCall(-1);
    EXPECT_STREQ(court->GetText(), "Grass");
}

TEST_F(WorldGroupScreensTest, MapGlidesNinePerCentOfTheWayPerUpdate)
{
    CMenuContainer *page = m_Handler.FindPage("CHOOSER");
    MapObject *map = new MapObject;
    ASSERT_TRUE(map->SetName("WORLDMAP"));
    page->AddChild(map);
    CMenuComponent *chooser = Find("CHOOSER", "CC");
    chooser->OnCall(0);
    chooser->Update(0.5f);
    ASSERT_EQ(map->m_Position.size(), 3u);
    // From 0 towards -5.1 the first step is 0.459. The elapsed time of 0.5 does not enter into it;
    // the updates below pass 0 and still move the map.
    EXPECT_FLOAT_EQ(map->m_Position[0], -5.1f * 0.09f);
    // The tilt has its full value after one update; only the position glides.
    EXPECT_EQ(map->m_Rotation, (std::vector<float>{-25.0f, 0.0f, 0.0f}));
    for (int i = 0; i < 99; i++)
        chooser->Update(0.0f);
    // After 100 updates in all, 0.91 to the power 100, about 0.00008, of the way is left. That is
    // about 0.0005 of 6.5, more than the tolerance, so the check can tell a map still gliding from
    // one that has arrived.
    EXPECT_NEAR(map->m_Position[2], 6.5f * (1.0f - std::pow(0.91f, 100.0f)), 1e-4f);
    EXPECT_NE(map->m_Position[2], 6.5f);
}

TEST_F(WorldGroupScreensTest, DrawEntryStartsTheCupAndMarksThePersonsTie)
{
    m_Handler.SetVariableInt("DCCOUNTRY", 4);
    // A fixed seed makes the draw repeatable. The checks below still read the person's tie and
    // side from the record, so they do not depend on where the draw puts country 4.
    GameSrand(17);
    CMenuComponent *draw = Find("DRAW", "WG");
    draw->OnCall(0);
    ASSERT_TRUE(IsWorldGroupStarted());
    EXPECT_EQ(Cup().m_Country, 4);
    const SWorldGroupTie &tie = Cup().m_Ties[Cup().m_CurrentTie];
    EXPECT_TRUE(tie.m_Country[0] == 4 || tie.m_Country[1] == 4);
    int current = Cup().m_CurrentTie;
    EXPECT_EQ((Find("DRAW", "MATCH1")->GetFlags() & MENU_FLAG_HIGHLIGHTED) != 0, current == 0);
    EXPECT_EQ((Find("DRAW", "MATCH9")->GetFlags() & MENU_FLAG_HIGHLIGHTED) != 0, current == 8);
    // CALL 1: the surface dialog for the home side's first rubber, else the results page.
    for (bool home : {true, false}) {
        // Picks the side index that makes the person's country home or away. With country 4 on
        // side 1, home gives 1 and away gives 0.
        Cup().m_Ties[current].m_HomeSide = (int8_t)(tie.m_Country[0] == 4 ? (home ? 0 : 1) : (home ? 1 : 0));
        // The away pass ends on the results page, so each pass has to begin on the draw again.
        m_Handler.GotoMenu("DRAW", 0, false, -1);
        draw->OnCall(1);
        // Home runs first, so the away pass also shows that the flag is taken back and not left
        // over.
        EXPECT_EQ(IsWorldGroupPersonChoosingCourt(), home);
        EXPECT_EQ(Int("DIALOGMODE"), home ? 1 : 0);
        CMenuPage *page = m_Handler.GetCurrentPage();
        ASSERT_NE(page, nullptr);
        if (home)
            EXPECT_NE(page->GetShownDialog(), nullptr);
        else
            EXPECT_STREQ(m_Handler.GetCurrentPageName(), "DAVISCUPCURRENTROUNDRESULTSTABLE");
        // Clears the mode left by the dialog, so the next pass checks its own value.
        m_Handler.SetVariableInt("DIALOGMODE", 0);
    }
}

TEST_F(WorldGroupScreensTest, BracketDrawsUnknownTiesFaintAndTheHomeSideMarked)
{
    SWorldGroupTie &tie = Place(1, 0, 1, 4);
    tie.m_HomeSide = 1;
    Find("DRAW", "MATCH1")->SetPosition(100.0f, 50.0f, 0.0f);
    Find("DRAW", "MATCH1")->SetRenderAlpha(1.0f);
    Find("DRAW", "MATCH9")->SetRenderAlpha(1.0f);
    Find("DRAW", "WG")->Render();
    const std::vector<std::string> &calls = m_Overlay.m_Calls;
    // The box starts 2 to the right of and 2 below the position given to MATCH1.
    EXPECT_TRUE(Has(calls, "SetQuadRect 102 52 130 16"));
    EXPECT_TRUE(Has(calls, "SetQuadColour 255 170 41 255"));
    EXPECT_TRUE(Has(calls, "SetQuadColour 255 170 41 64")); // tie 8: neither country known
    std::vector<std::string> texts = Texts();
    // The whole list is compared, so this also shows that tie 8 writes no text while its countries
    // are unknown. The "(c)" follows the home side, here side 1.
    EXPECT_EQ(texts, (std::vector<std::string>{"Eta", "Bel (c)"}));
    // Results are shown once a tie is behind the current one.
    Cup().m_CurrentTie = 1;
    tie.m_Rubbers[1] = 3;
    tie.m_Rubbers[0] = 2;
    // Drops the first drawing's calls, so the texts and the colour below can only come from the
    // second one.
    m_Overlay.m_Calls.clear();
    Find("DRAW", "WG")->Render();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Eta", "Bel (c)", "2", "3"}));
    EXPECT_TRUE(Has(m_Overlay.m_Calls, "SetQuadColour 255 138 16 255"));
}

TEST_F(WorldGroupScreensTest, ButtonsFollowTheRubberAndTheCourtIsChosenFirst)
{
    CMenuComponent *round = Find("DAVISCUPCURRENTROUNDRESULTSTABLE", "CR");
    SWorldGroupTie &tie = Place(1, 0, 0, 4);
    SetWorldGroupPersonChoosingCourt(false);
    round->OnCall(0);
    EXPECT_EQ(tie.m_Court, 4);
    EXPECT_EQ(Find("DAVISCUPCURRENTROUNDRESULTSTABLE", "Cross")->GetY(), 170.0f);
    EXPECT_EQ(Find("DAVISCUPCURRENTROUNDRESULTSTABLE", "PLAYMATCH")->GetY(), 169.0f);
    EXPECT_EQ(Find("DAVISCUPCURRENTROUNDRESULTSTABLE", "Circle")->GetY(), 186.0f);
    EXPECT_EQ(Find("DAVISCUPCURRENTROUNDRESULTSTABLE", "SkipMatch")->GetX(), 382.0f);
    // The person's country is on side 0, and each of these two skips gives the rubber to side 1.
    round->OnCall(1); // skip rubber 0
    round->OnCall(1); // skip rubber 1
    EXPECT_EQ(Int("DCSAVETOURNAMENT"), 1);
    EXPECT_EQ(tie.m_Rubbers[1], 2);
    // With two rubbers gone the buttons have moved from the first row to the third, 80 lower for
    // Cross.
    EXPECT_EQ(Find("DAVISCUPCURRENTROUNDRESULTSTABLE", "Cross")->GetY(), 250.0f);
    EXPECT_EQ(Find("DAVISCUPCURRENTROUNDRESULTSTABLE", "SkipMatch")->GetY(), 264.0f);
    // A played match is recorded on the CALL 0 after it; the fifth rubber ends the page.
    round->OnCall(2);
    // The host reports these sets as the match's result, three sets to one side, which CALL 0
    // turns into a rubber for side 0.
    m_Host.m_Sets = {{6, 1}, {6, 1}, {6, 1}};
    round->OnCall(0);
    EXPECT_EQ(tie.m_Rubbers[0], 1);
    round->OnCall(1);
    // Four rubbers are done at this point, so the page stays open. The fifth closes it and moves
    // the cup on to tie 1.
    EXPECT_EQ(Int("ENDCRMENU"), 0);
    round->OnCall(1);
    EXPECT_EQ(Int("ENDCRMENU"), 1);
    EXPECT_EQ(Cup().m_CurrentTie, 1);
}

TEST_F(WorldGroupScreensTest, RubberThreeWithThePersonOnSideOne)
{
    SWorldGroupTie &tie = Place(1, 4, 1, 4);
    tie.m_NextRubber = 3;
    tie.m_Court = 3;
    CMenuComponent *round = Find("DAVISCUPCURRENTROUNDRESULTSTABLE", "CR");
    round->SetVisible(true);
    Find("DAVISCUPCURRENTROUNDRESULTSTABLE", "RESULTS")->SetRenderAlpha(1.0f);
    Find("DAVISCUPCURRENTROUNDRESULTSTABLE", "MATCH")->SetRenderAlpha(1.0f);
    round->Render();
    std::vector<std::string> texts = Texts();
    // Side 0 is Eta (country 4, players 8 and 9), side 1 the person's Bel (players 2 and 3).
    ASSERT_GE(texts.size(), 10u);
    EXPECT_EQ(texts[0], "Rubber");
    EXPECT_EQ(texts[1], "Eta");
    EXPECT_EQ(texts[3], "Bel");
    EXPECT_EQ(texts[5], "Clay in the hills");
    std::vector<std::string> rubber3;
    for (size_t i = 0; i < texts.size(); i++) {
        // The match at i is followed by side 1's pair and ten more texts, 5 * 2, so the next row's
        // two names are at i + 12 and i + 13.
        if (texts[i] == "P8 / P9") // the doubles row, side 0
            rubber3 = {texts[i + 2 + 5 * 2], texts[i + 2 + 5 * 2 + 1]};
    }
    ASSERT_EQ(rubber3.size(), 2u);
    // Rubber 3 sets side 0's first player, 2 * 4 = 8, against side 1's second, 2 * 1 + 1 = 3.
    EXPECT_EQ(rubber3, (std::vector<std::string>{"P8", "P3"}));

    GameSrand(2);
    round->OnCall(2);
    EXPECT_EQ(Int("GAMEMODE"), 5);
    char court[64] = "";
    m_Handler.GetVariableString("COURTNAME", court, sizeof court);
    EXPECT_STREQ(court, "Arena3");
    // The page's row takes the court: the person's P3 (slot 0) against P8.
    EXPECT_EQ(m_Host.m_Calls, (std::vector<std::string>{"team 0 Belmark / Bel", "team 1 Etavia / Eta", "sets 3",
                                                        "games 6", "players 0,0 -1,3 -1,-1 -1,-1", "model 0 3",
                                                        "model 1 8"}));
    EXPECT_TRUE(IsWorldGroupMatchInProgress());
    EXPECT_TRUE(m_Handler.IsMenuFinished(true));
}

TEST_F(WorldGroupScreensTest, DoublesStartFieldsBothPlayersBesideTheComputer)
{
    SWorldGroupTie &tie = Place(1, 4, 0, 4);
    tie.m_NextRubber = 2;
    GameSrand(9);
    // Draws the number the match start will draw, then the same seed is set again so that the
    // start repeats it. Another GameRand call placed ahead of that draw in the start would break
    // the match between them.
    int k = GameRand() % 2;
    GameSrand(9);
    Find("DAVISCUPCURRENTROUNDRESULTSTABLE", "CR")->OnCall(2);
    // The person plays player 2 + k and the partner is the other one: k = 0 gives 2 and 3, k = 1
    // gives 3 and 2. The sets and games come last here, while the singles start sends them before
    // the players.
    EXPECT_EQ(m_Host.m_Calls,
              (std::vector<std::string>{"team 0 Belmark / Bel", "team 1 Etavia / Eta", "players 0,0 -1,1 -1,2 -1,3",
                                        "model 0 " + std::to_string(2 + k), "model 1 " + std::to_string(3 - k),
                                        "model 2 8", "model 3 9", "sets 5", "games 6"}));
}

// Only a tie that holds the person's country is played: once the cup is
// over, or with another current tie (a record whose person's tie was decided
// and not moved on from), the tie's calls change nothing, start no match and
// send the page back to the draw (ENDCRMENU), each with a trace line; Play
// on the draw goes to the main menu.
TEST_F(WorldGroupScreensTest, NoTieWithoutThePersonIsPlayedOrSkipped)
{
    struct SCase {
        const char *m_Name;
        int m_CurrentTie;
    } cases[] = {{"cup over", 15}, {"a tie of two other countries", 9}};
    // The final is tie 14, so 15 means the cup is over. In both cases the person's country stands
    // in tie 14, which is not the current tie.
    for (const SCase &c : cases) {
        SCOPED_TRACE(c.m_Name);
        Place(1, 14, 0, 4);
        Cup().m_Ties[9].m_Country[0] = 2;
        Cup().m_Ties[9].m_Country[1] = 3;
        Cup().m_CurrentTie = (int8_t)c.m_CurrentTie;
        Cup().m_Round = (int8_t)WorldGroupRound(c.m_CurrentTie);
        std::vector<unsigned char> before(WORLD_GROUP_RECORD_SIZE), after(WORLD_GROUP_RECORD_SIZE);
        // The record is compared as written bytes before and after, so a change to any saved field
        // shows up, not just to the fields a test would think of naming.
        WriteWorldGroupRecord(Cup(), before.data());
        CMenuComponent *round = Find("DAVISCUPCURRENTROUNDRESULTSTABLE", "CR");
        // A match's result with no tie of the person's to go to is not recorded.
        SetWorldGroupMatchInProgress(true);
        m_Host.m_Sets = {{6, 1}, {6, 1}, {6, 1}};
        for (int call : {0, 1, 2}) {
            // Reset for each call, as are the trace lines, so that every call has to set the
            // variable and write its line itself.
            m_Handler.SetVariableInt("ENDCRMENU", 0);
            Lines().clear();
            round->OnCall(call);
            EXPECT_EQ(Int("ENDCRMENU"), 1) << "CALL " << call;
            EXPECT_TRUE(Contains("CCustomCurrentRoundControl: tie " + std::to_string(c.m_CurrentTie) +
                                 " does not hold country 1"))
                << "CALL " << call << "\n" << Output();
        }
        m_Handler.GotoMenu("DRAW", 0, false, -1);
        Lines().clear();
        Find("DRAW", "WG")->OnCall(1);
        EXPECT_STREQ(m_Handler.GetCurrentPageName(), "MAINMENU");
        EXPECT_TRUE(Contains("CCustomWorldGroupControl: tie " + std::to_string(c.m_CurrentTie) + " is not the person's"))
            << Output();
        WriteWorldGroupRecord(Cup(), after.data());
        EXPECT_EQ(before, after);
        EXPECT_TRUE(m_Host.m_Calls.empty());
        EXPECT_EQ(Int("GAMEMODE"), 0);
        // The flag was set before the calls, so the pending match is dropped as well as left
        // unrecorded.
        EXPECT_FALSE(IsWorldGroupMatchInProgress());
        EXPECT_FALSE(m_Handler.IsMenuFinished(true)) << "no match started";
        EXPECT_FALSE(IsWorldGroupPersonChoosingCourt() && Int("DIALOGMODE") == 1) << "no surface dialog";
    }
    // The finished cup's tie page draws nothing.
    Cup().m_CurrentTie = 15;
    // The control is made visible so that the empty drawing comes from the finished cup and not
    // from a hidden object. Nothing earlier in this test renders, so the overlay's list needs no
    // clearing.
    Find("DAVISCUPCURRENTROUNDRESULTSTABLE", "CR")->SetVisible(true);
    Find("DAVISCUPCURRENTROUNDRESULTSTABLE", "CR")->Render();
    EXPECT_TRUE(m_Overlay.m_Calls.empty());
}

// The draw's entry says how the cup stands for the person's country: its tie
// to play, out with the cup's winner named, or the winner itself.
TEST_F(WorldGroupScreensTest, DrawSaysWhereThePersonsCountryStands)
{
    struct SCase {
        const char *m_Name;
        int m_CurrentTie;
        int m_FinalWinner; // country on side 0 of the final, which wins it 3-2
        const char *m_Status;
    } cases[] = {
        {"the person's tie to play", 14, 1, "Next"},
        {"won the cup", 15, 1, "Won!"},
        {"out, another country won", 15, 4, "Out.  Winner: Etavia"},
    };
    for (const SCase &c : cases) {
        SCOPED_TRACE(c.m_Name);
        SWorldGroupTie &final = Place(1, 14, 0, 4);
        // When another country wins, the final is between countries 4 and 2, so the person's
        // country is not in it at all.
        if (c.m_FinalWinner != 1) {
            final.m_Country[0] = (int8_t)c.m_FinalWinner;
            final.m_Country[1] = 2;
        }
        // A finished final has all five rubbers behind it at 3-2; one still to play starts from
        // zero.
        final.m_NextRubber = c.m_CurrentTie == 15 ? 5 : 0;
        final.m_Rubbers[0] = c.m_CurrentTie == 15 ? 3 : 0;
        final.m_Rubbers[1] = c.m_CurrentTie == 15 ? 2 : 0;
        Cup().m_CurrentTie = (int8_t)c.m_CurrentTie;
        Find("DRAW", "WG")->OnCall(0);
        EXPECT_STREQ(Find("DRAW", "CUPSTATUS")->GetText(), c.m_Status);
        // The variable is not reset between cases, so the last case also shows that the 1 left by
        // the won cup goes back to 0.
        EXPECT_EQ(Int("DCHUMANWINNER"), c.m_CurrentTie == 15 && c.m_FinalWinner == 1 ? 1 : 0);
    }
}

} // namespace
