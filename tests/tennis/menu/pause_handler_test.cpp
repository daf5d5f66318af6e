// The pause panel on a small page: titles by game mode and difficulty, the
// score box's frame, games and points, computer icons, and the controller
// check with its missing player, pad take-over and pulsing caption.
#include "CustomPauseHandler.h"
#include "FakeGameScreenHost.h"
#include "MenuContainer.h"
#include "MenuTestFixture.h"
#include "RecordingMenuOverlay.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string PauseScript()
{
    std::string script = "INT COURTID\nINT ARCADEROUND\n"
                         "SDEFINE SCOUNTRY3 \"Venue three\"\nSDEFINE SINGLEM \"Singles\"\nSDEFINE DIFFICULTY \"Level\"\n"
                         "SDEFINE MEDIUM \"Medium\"\nSDEFINE CROUND1 \"Round two \"\nSDEFINE ARCRND2 \"of six\"\n"
                         "SDEFINE TOURN \"Arcade\"\nSDEFINE COUNTRY3 \"Cupland\"\nSDEFINE CHAMPIONSHIP \"Cup\"\n"
                         "SDEFINE PAD1 \"Pad one\"\nSDEFINE PADNAME2 \"nobody\"\n"
                         "MENU PAUSE\n OBJECT CUSTOMPAUSEHANDLER PH\n  VISIBLE\n END\n";
    for (const char *name : {"COUNTRYFLAG", "MATCHTYPE", "MatchType", "BOTTOMTITLETEXT", "BOTTOMTITLETEXT2",
                             "PADERROR", "CONTINUE"})
        script += std::string(" OBJECT TEXT ") + name + "\n END\n";
    for (int n = 1; n <= 4; ++n)
        for (const char *format : {"CAPTION%dP", "CONTROLLER%dP", "MISSING%dP", "PADNAME%d", "STARTICON%dP",
                                   "STARTTEXT%dP"}) {
            char name[32];
            snprintf(name, sizeof name, format, n);
            script += std::string(" OBJECT TEXT ") + name + "\n END\n";
        }
    script += "END\nDIALOG CONFIRMGAMEQUIT\nEND\n";
    return script;
}

class PauseHandlerTest : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        SetGameScreenHost(&m_Host);
        ASSERT_TRUE(Load(PauseScript()));
        m_Handler.SetOverlay(&m_Overlay);
        ASSERT_TRUE(m_Handler.GotoMenu("PAUSE", 0, false, 0));
        m_Pause = dynamic_cast<CCustomPauseHandler *>(Find("PH"));
        ASSERT_NE(m_Pause, nullptr);
        m_Handler.SetVariableInt("COURTID", 2);
        m_Host.m_HasPlayer[0] = m_Host.m_HasPlayer[2] = true;
        m_Host.m_Players[0].m_Pad = 0;
        m_Host.m_Players[2].m_Label = 1;
        m_Host.m_Players[2].m_Controller = -1;
    }
    void TearDown() override
    {
        m_Handler.SetOverlay(nullptr);
        SetGameScreenHost(nullptr);
        MenuTest::TearDown();
    }
    CMenuComponent *Find(const char *name) { return m_Handler.FindPage("PAUSE")->FindObject(name); }
    std::string Text(const char *name)
    {
        const char *text = Find(name)->GetText();
        return text != nullptr ? text : "";
    }
    bool Shown(const char *name) { return Find(name)->IsVisible(); }
    std::string Draw()
    {
        m_Overlay.Take();
        m_Pause->Render();
        return m_Overlay.Take();
    }
    static int Count(const std::string &text, const std::string &part)
    {
        int n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }

    FakeGameScreenHost m_Host;
    RecordingMenuOverlay m_Overlay;
    CCustomPauseHandler *m_Pause = nullptr;
};

TEST_F(PauseHandlerTest, PanelTitlesByModeAndDifficulty)
{
    struct Case {
        int mode, difficulty;
        const char *bottom, *matchType, *bottom2;
    } cases[] = {
        {0, 2, "Venue three", "Singles", "Level: Medium"},
        {3, 2, "Round two of six", "Arcade", "Level: Medium"},
        {5, 2, "Cupland", "Cup", "Level: Medium"},
        {0, 7, "Venue three", "Singles", "kept"},
    };
    m_Handler.SetVariableInt("ARCADEROUND", 2);
    for (const Case &c : cases) {
        Find("BOTTOMTITLETEXT2")->SetText("kept");
        m_Host.m_GameMode = c.mode;
        m_Host.m_Difficulty = c.difficulty;
        m_Pause->OnCall(0);
        EXPECT_EQ(Text("BOTTOMTITLETEXT"), c.bottom) << c.mode;
        EXPECT_EQ(Text("MatchType"), c.matchType) << c.mode;
        EXPECT_EQ(Text("BOTTOMTITLETEXT2"), c.bottom2) << c.mode;
        EXPECT_STREQ(Find("COUNTRYFLAG")->GetImageName(), "2");
        EXPECT_TRUE(Shown("COUNTRYFLAG") && Shown("MATCHTYPE") && Shown("BOTTOMTITLETEXT"));
        EXPECT_FALSE(Shown("PADERROR") || Shown("MISSING1P") || Shown("PADNAME1") || Shown("CONTROLLER1P"));
        EXPECT_FALSE(m_Pause->IsCheckMode());
    }
}

TEST_F(PauseHandlerTest, ScoreBoxOfBestOfThree)
{
    m_Pause->OnCall(0);
    m_Host.m_CurrentSet = 1;
    m_Host.m_SetGames[0][0] = 6;
    m_Host.m_SetGames[0][1] = 4;
    m_Host.m_Games[0] = 2;
    m_Host.m_Games[1] = 3;
    const std::string calls = Draw();
    // 30 x 3 + 295 wide, with four column lines at 245 + 30 i.
    EXPECT_EQ(Count(calls, "SetQuadRect 120 70 385 1"), 1);
    EXPECT_EQ(Count(calls, "SetQuadRect 120 139 385 1"), 1);
    for (int x : {365, 395, 425, 455})
        EXPECT_EQ(Count(calls, "SetQuadRect " + std::to_string(x) + " 71 1 68"), 1) << x;
    EXPECT_EQ(Count(calls, " 71 1 68"), 6);
    // Finished set: the winner orange; set in play white; points yellow.
    EXPECT_NE(calls.find("SetQuadRect 374 78 0 16; SetQuadColour 255 128 32 255; DrawQuadText \"6\""),
              std::string::npos);
    EXPECT_NE(calls.find("SetQuadRect 374 113 0 16; SetQuadColour 192 192 192 255; DrawQuadText \"4\""),
              std::string::npos);
    EXPECT_NE(calls.find("SetQuadRect 404 78 0 16; SetQuadColour 255 255 255 255; DrawQuadText \"2\""),
              std::string::npos);
    EXPECT_NE(calls.find("SetQuadRect 468 78 0 16; SetQuadColour 255 255 0 255; DrawQuadText \"15\""),
              std::string::npos);
    // The person's icon from the top row, the computer's from the lower one.
    EXPECT_NE(calls.find("SetQuadUVPixels 0 0 60 74; SetQuadRect 150 68 30 37; DrawTexturedQuad"),
              std::string::npos);
    EXPECT_NE(calls.find("SetQuadUVPixels 0 74 60 56; SetQuadRect 150 111 30 28; DrawTexturedQuad"),
              std::string::npos);
    // Team 0 serves: the marker on its row.
    EXPECT_NE(calls.find("SetQuadUVPixels 107 37 20 20; SetQuadRect 125 82 11 12"), std::string::npos);

    // Once the match is over the set in play and the points go.
    m_Host.m_MatchOver = 1;
    const std::string over = Draw();
    EXPECT_NE(over.find("DrawQuadText \"6\""), std::string::npos);
    EXPECT_EQ(over.find("SetQuadRect 404 78"), std::string::npos);
    EXPECT_EQ(over.find("DrawQuadText \"15\""), std::string::npos);
    EXPECT_EQ(over.find("DrawQuadText \"40\""), std::string::npos);

    // Nothing of the box in controller-check mode.
    m_Pause->OnCall(1);
    EXPECT_EQ(Draw().find("385"), std::string::npos);
}

// The practice: the person plays alone, so the other side has no row at all
// (no blank name, no games or points of its own) and the box ends below the
// person's row.
TEST_F(PauseHandlerTest, ScoreBoxLeavesOutASideWithNoPlayer)
{
    m_Host.m_HasPlayer[2] = false;
    m_Host.m_Sets = 1;
    m_Host.m_Games[0] = 1;
    m_Pause->OnCall(0);
    const std::string calls = Draw();
    // 30 + 295 wide, one row of 35: the frame's foot where the rows' line was.
    EXPECT_EQ(Count(calls, "SetQuadRect 120 70 325 1"), 1);
    EXPECT_EQ(Count(calls, "SetQuadRect 120 105 325 1"), 1);
    EXPECT_EQ(Count(calls, "SetQuadRect 121 105 "), 0) << "no line between rows";
    EXPECT_EQ(Count(calls, " 71 1 34"), 4) << "the sides and the two column lines, one row high";
    EXPECT_EQ(calls.find("139"), std::string::npos);
    // The person's games and points; nothing on the row below.
    EXPECT_NE(calls.find("SetQuadRect 374 78 0 16; SetQuadColour 255 255 255 255; DrawQuadText \"1\""),
              std::string::npos);
    EXPECT_NE(calls.find("DrawQuadText \"15\""), std::string::npos);
    for (const char *row : {"SetQuadRect 190 110 ", "SetQuadRect 374 113 ", "SetQuadRect 408 113 ",
                            "DrawQuadText \"40\""})
        EXPECT_EQ(calls.find(row), std::string::npos) << row << " in\n" << calls;
}

TEST_F(PauseHandlerTest, ComputerIconRows)
{
    m_Pause->OnCall(0);
    for (int c : {-1, -2, -3}) {
        m_Host.m_Players[2].m_Controller = c;
        const std::string calls = Draw();
        EXPECT_NE(calls.find("SetQuadUVPixels " + std::to_string(60 * (-c - 1)) + " 74 60 56; SetQuadRect 150 111"),
                  std::string::npos)
            << c;
    }
}

TEST_F(PauseHandlerTest, ControllerCheckMarksTheMissingPlayer)
{
    m_Pause->OnCall(-1);
    EXPECT_FALSE(Contains("SHOW DIALOG CONFIRMGAMEQUIT"));

    // On this platform no pad is ready: the first listed human player is missing.
    m_Pause->OnCall(1);
    EXPECT_TRUE(m_Pause->IsCheckMode());
    EXPECT_EQ(m_Pause->GetMissingPosition(), 0);
    EXPECT_EQ(m_Pause->GetMissingPad(), 0);
    EXPECT_TRUE(Shown("PADERROR") && Shown("CAPTION1P") && Shown("CONTROLLER1P") && Shown("MISSING1P"));
    EXPECT_FALSE(Shown("PADNAME1") || Shown("CAPTION2P") || Shown("COUNTRYFLAG"));
    EXPECT_EQ(Text("PADNAME1"), "Pad one");
    EXPECT_EQ(Text("PADNAME2"), "nobody");
    m_Pause->OnCall(-1);
    EXPECT_TRUE(Contains("SHOW DIALOG CONFIRMGAMEQUIT"));

    // The caption pulses and the start prompt shows.
    m_Host.m_Pulse = m_Overlay.m_Pulse = 0.5f;
    m_Pause->Update(MENU_STEP);
    EXPECT_EQ(Find("CAPTION1P")->GetAlpha(0), 191);
    EXPECT_TRUE(Shown("STARTICON1P") && Shown("STARTTEXT1P"));

    // A pad another player uses is refused; a free one is taken.
    m_Host.m_Players[2].m_Pad = 3;
    m_Host.m_Ready[3] = true;
    // The menus read pad 0 here, which the missing player had: it is free.
    m_Pause->OnExtra4();
    EXPECT_EQ(m_Host.m_Players[0].m_Pad, 0);

    // Once its pad reports ready the check passes and the panel comes back.
    m_Host.m_Ready[0] = true;
    m_Pause->Update(MENU_STEP);
    EXPECT_EQ(m_Pause->GetMissingPosition(), -1);
    EXPECT_FALSE(m_Pause->IsCheckMode());
    EXPECT_TRUE(Shown("COUNTRYFLAG"));
    EXPECT_EQ(m_Handler.FindPage("PAUSE")->GetActiveChild(), Find("CONTINUE"));
}

TEST_F(PauseHandlerTest, PadTakenByAnotherPlayerIsRefused)
{
    m_Host.m_Players[0].m_Pad = 2;
    m_Host.m_Players[2].m_Pad = 0;  // the pad the menus read
    m_Pause->OnCall(1);
    ASSERT_EQ(m_Pause->GetMissingPosition(), 0);
    m_Pause->OnExtra4();
    EXPECT_EQ(m_Host.m_Players[0].m_Pad, 2);
    m_Host.m_Players[2].m_Pad = 1;
    m_Pause->OnExtra4();
    EXPECT_EQ(m_Host.m_Players[0].m_Pad, 0);
}

TEST_F(PauseHandlerTest, LabelOutsideTheFourPlacesIsSkipped)
{
    m_Host.m_Players[0].m_Label = 7;
    m_Host.m_Players[2].m_Pad = 1;
    m_Pause->OnCall(1);
    EXPECT_TRUE(Contains("player label 7 outside 0..3"));
    EXPECT_EQ(m_Pause->GetMissingPosition(), 0);
    EXPECT_EQ(m_Pause->GetMissingPad(), -1);
}

} // namespace
