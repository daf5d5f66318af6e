// The satellite court view (crosshair and its sequence, the flight to the
// court, static and reveal) and the pad settings component.
#include "CustomSettingsSetup.h"
#include "FakeGameScreenHost.h"
#include "MenuContainer.h"
#include "MenuSatellitePic.h"
#include "MenuTestFixture.h"
#include "RecordingMenuOverlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

const char *kScript = "INT COURTSELECTED\nINT CONTROLCONFIG\nINT CONTROLVIBRATE\n"
                      "SDEFINE VIRMAPVIEW \"Map\"\nSDEFINE SATMAPVIEW \"Satellite\"\nSDEFINE COURTINFO1 \"Court one\"\n"
                      "SDEFINE PAD1 \"Pad one\"\n"
                      "MENU SAT\n OBJECT SATELLITEPIC PIC\n  VISIBLE\n  POSWH 0 0 400 300\n END\n"
                      " OBJECT TEXT WORLDMAP\n END\n OBJECT TEXT CROSSHAIR\n END\n OBJECT TEXT VIEWTYPETEXT\n END\n"
                      " OBJECT TEXT COURTINFOTEXT\n END\n"
                      " OBJECT CUSTOMSETTINGSSETUP PADS\n END\n OBJECT TEXT CONTNAME\n END\nEND\n";

// Records where the map is put.
class SatelliteTest : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        SetGameScreenHost(&m_Host);
        ASSERT_TRUE(Load(kScript));
        m_Handler.SetOverlay(&m_Overlay);
        m_Pic = dynamic_cast<CMenuSatellitePic *>(Find("PIC"));
        m_Pads = dynamic_cast<CCustomSettingsSetup *>(Find("PADS"));
        ASSERT_NE(m_Pic, nullptr);
        ASSERT_NE(m_Pads, nullptr);
    }
    void TearDown() override
    {
        m_Handler.SetOverlay(nullptr);
        SetGameScreenHost(nullptr);
        MenuTest::TearDown();
    }
    CMenuComponent *Find(const char *name) { return m_Handler.FindPage("SAT")->FindObject(name); }
    std::string Text(const char *name)
    {
        const char *text = Find(name)->GetText();
        return text != nullptr ? text : "";
    }
    // Updates until the timer reaches value; the number of updates taken.
    int UpdateUntil(int value, int limit = 1000)
    {
        int n = 0;
        while (m_Pic->GetTimer() != value && n < limit) {
            m_Pic->Update(MENU_STEP);
            ++n;
        }
        return n;
    }

    FakeGameScreenHost m_Host;
    RecordingMenuOverlay m_Overlay;
    CMenuSatellitePic *m_Pic = nullptr;
    CCustomSettingsSetup *m_Pads = nullptr;
};

TEST_F(SatelliteTest, StartShowsTheMapAndCourtInfo)
{
    m_Pic->OnCall(0);
    EXPECT_TRUE(Find("WORLDMAP")->IsVisible());
    EXPECT_EQ(Text("VIEWTYPETEXT"), "Map");
    EXPECT_EQ(Text("COURTINFOTEXT"), "Court one");
    EXPECT_TRUE(Find("COURTINFOTEXT")->IsVisible());
    EXPECT_EQ(m_Pic->GetMapPosition()[2], 2.5f);
}

TEST_F(SatelliteTest, CrosshairMovesKeepOrRestartTheSequence)
{
    m_Pic->OnCall(0);
    // Moving more than 2 pixels every update: the sequence never starts.
    for (int i = 0; i < 200; ++i) {
        m_Pic->OnCall(1000 + 3 * (i % 100));
        m_Pic->Update(MENU_STEP);
        ASSERT_LE(m_Pic->GetTimer(), 1);
    }
    EXPECT_TRUE(Find("CROSSHAIR")->IsVisible());
    // Moves of 1 or 2 pixels after the first 5 updates keep it running.
    UpdateUntil(10);
    m_Pic->OnCall(2000 + 2);
    m_Pic->OnCall(1000 + 298);
    EXPECT_EQ(m_Pic->GetTimer(), 10);
    EXPECT_EQ(m_Pic->GetCrosshairY(), 2);
    EXPECT_EQ(m_Pic->GetCrosshairX(), 298);
    // Pad steps restart it.
    m_Pic->OnCall(-4);
    EXPECT_EQ(m_Pic->GetTimer(), 0);
    EXPECT_EQ(m_Pic->GetCrosshairX(), 299);
    m_Pic->OnCall(-1);
    EXPECT_EQ(m_Pic->GetCrosshairY(), 1);
}

TEST_F(SatelliteTest, FlightStaticAndReveal)
{
    m_Handler.SetVariableInt("COURTSELECTED", 0);  // 6 units from the start at most
    m_Pic->OnCall(0);
    UpdateUntil(45);
    EXPECT_STREQ(m_Pic->GetImageName(), "mapaus");
    // 0.2 of the way per update: within 0.01 of (-5.6, 3.2, 8.5) after 29 updates.
    EXPECT_EQ(UpdateUntil(300), 29);
    EXPECT_NEAR(m_Pic->GetMapPosition()[2], 8.5f, 0.01f);
    EXPECT_GT(std::fabs(8.5f - 2.5f) * std::pow(0.8f, 28.0f), 0.01f);
    EXPECT_FALSE(Find("WORLDMAP")->IsVisible());
    EXPECT_FALSE(Find("CROSSHAIR")->IsVisible());
    EXPECT_EQ(Text("VIEWTYPETEXT"), "Satellite");
    // The static runs timer 300 to 309: 10 frames, then the reveal.
    EXPECT_EQ(UpdateUntil(310), 10);
    // Moves are ignored from then on.
    m_Pic->OnCall(1000 + 50);
    EXPECT_EQ(m_Pic->GetTimer(), 310);
    // Zoom grows by 4, 6 above 127, 8 above 192, to 255.
    float zoom = 16.0f;
    for (int frame = 0; frame < 80; ++frame) {
        m_Pic->Render();
        zoom += zoom > 192.0f ? 8.0f : zoom > 127.0f ? 6.0f : 4.0f;
        zoom = zoom > 255.0f ? 255.0f : zoom;
        ASSERT_EQ(m_Pic->GetZoom(), zoom) << frame;
    }
    // At 255 the court's marker pulses at its place.
    m_Overlay.Take();
    m_Pic->Render();
    EXPECT_NE(m_Overlay.Take().find("SetQuadColour 0 255 0 127; SetQuadRect 209 198 4 4; DrawQuad"),
              std::string::npos);
    // Stopped: no update or drawing of its own.
    m_Pic->OnCall(1);
    const int timer = m_Pic->GetTimer();
    m_Pic->Update(MENU_STEP);
    m_Pic->Render();
    EXPECT_EQ(m_Pic->GetTimer(), timer);
    EXPECT_EQ(m_Overlay.Take(), "");
}

TEST_F(SatelliteTest, CourtEightUnitsAwayArrivesInThirtyUpdates)
{
    m_Handler.SetVariableInt("COURTSELECTED", 14);  // (0, -0.6, 8.5)
    m_Pic->OnCall(0);
    UpdateUntil(45);
    m_Pic->SetMapPosition(0.0f, -0.6f, 0.5f);
    EXPECT_EQ(UpdateUntil(300), 30);
    EXPECT_NEAR(m_Pic->GetMapPosition()[2], 8.5f, 0.01f);
    EXPECT_EQ(Text("VIEWTYPETEXT"), "Satellite");
}

TEST_F(SatelliteTest, BracketsCloseInOnTheCrosshair)
{
    m_Pic->OnCall(0);
    m_Pic->OnCall(1000 + 100);
    m_Pic->OnCall(2000 + 80);
    UpdateUntil(20);  // p = 1: the brackets sit round the crosshair
    m_Overlay.Take();
    m_Pic->Render();
    const std::string calls = m_Overlay.Take();
    EXPECT_LT(calls.find("UseScreenScale"), calls.find("SetQuadRect 75 78 25 1")) << "the brackets at the screen scale";
    EXPECT_NE(calls.find("SetQuadRect 75 78 25 1"), std::string::npos);
    EXPECT_NE(calls.find("SetQuadRect 100 78 25 1"), std::string::npos);
    EXPECT_NE(calls.find("SetQuadRect 125 79 1 25"), std::string::npos);
}

TEST_F(SatelliteTest, CourtOutsideTheTableShowsCourtZero)
{
    m_Handler.SetVariableInt("COURTSELECTED", 40);
    m_Pic->OnCall(0);
    UpdateUntil(45);
    EXPECT_STREQ(m_Pic->GetImageName(), "mapaus");
    EXPECT_TRUE(Contains("COURTSELECTED 40 names no court"));
}

TEST_F(SatelliteTest, PadSettingsPerPad)
{
    m_Pads->OnCall(12);  // the menus read pad 0
    EXPECT_EQ(m_Pads->GetCurrentPad(), 0);
    EXPECT_EQ(Int("CONTROLCONFIG"), 1);
    EXPECT_EQ(Int("CONTROLVIBRATE"), 0);
    EXPECT_EQ(Text("CONTNAME"), "Pad one");

    m_Pads->OnCall(10);  // backup
    m_Handler.SetVariableInt("CONTROLVIBRATE", 1);
    m_Handler.SetVariableInt("CONTROLCONFIG", 3);
    m_Pads->OnCall(14);
    EXPECT_TRUE(m_Host.m_Pads[0]->IsVibrationEnabled());
    for (int p = 1; p < 4; ++p)
        EXPECT_FALSE(m_Host.m_Pads[p]->IsVibrationEnabled()) << p;
    EXPECT_EQ(m_Host.m_Calls.back(), "config 0 2");
    // No pad reports ready here: previous and next keep the current pad.
    m_Pads->OnCall(16);
    EXPECT_EQ(m_Pads->GetCurrentPad(), 0);
    m_Host.m_Ready[2] = true;
    m_Pads->OnCall(16);
    EXPECT_EQ(m_Pads->GetCurrentPad(), 2);
    EXPECT_EQ(Int("CONTROLVIBRATE"), 0);
    // CALL 13 names every pad "PAD1".
    Find("CONTNAME")->SetText("");
    m_Pads->OnCall(13);
    EXPECT_EQ(Text("CONTNAME"), "Pad one");
    m_Pads->OnCall(15);
    EXPECT_EQ(m_Pads->GetCurrentPad(), 2);
    // Restore puts every pad back.
    m_Pads->OnCall(11);
    EXPECT_FALSE(m_Host.m_Pads[0]->IsVibrationEnabled());
    EXPECT_EQ(m_Host.m_Calls.back(), "config 3 0");
}

} // namespace
