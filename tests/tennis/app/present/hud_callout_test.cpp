// Call-outs: their texts, fading, replacement and boxes.
#include "Hud.h"
#include "HudFakes.h"
#include "TraceCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Follows call-outs from code to drawing: codes become texts, posted slots are stepped through
// delay, fade and hold by Update, and the result lands in a recording canvas whose quads and texts
// are compared. SetUp pins the state the numbers hang on, the shared view timer at 5 s and the
// panel's top at 380, which the boxes stand on. The trace base class lets a cut text be noticed by
// its message.
class HudCallout : public TraceCapture {
protected:
    void SetUp() override
    {
        TraceCapture::SetUp();
        gc_TraceSettings.m_Verbosity = 0;
        CHud::ViewTimer() = 5.0f;
        hud.GetPanel().m_Top = 380;
    }
    // Composes from a local slot that is never posted, so wording is checked apart from timing;
    // counts and names still come from hud and host.
    std::string Text(int code, int pointCode = 0, int team = 0)
    {
        CHudCallout slot;
        slot.m_Code = code;
        slot.m_PointCode = pointCode;
        slot.m_Team = team;
        return hud.ComposeCalloutText(slot);
    }
    FakeHudHost host;
    RecordingHudCanvas canvas;
    CHud hud{host, canvas};
};

TEST_F(HudCallout, TextsOfEveryCode)
{
    // Counts of one stay out of the text: one deuce reads DEUCE, not DEUCE 1. For hudSETPOINT the
    // point code decides the wording, so paired with hudMATCHPOINT it reads MATCH POINT. The
    // unlisted code -30 gives an empty string.
    hud.SetCalloutCounts(1, 1, 1);
    host.deuces = 1;
    struct Case {
        int code, pointCode, team;
        const char *text;
    } cases[] = {
        {hudDOUBLEFAULT, 0, 0, "DOUBLE FAULT"},
        {hudFAULT, 0, 0, "FAULT"},
        {hudGAMEOVER, 0, 0, "GAME OVER"},
        {hudTIEBREAK, 0, 0, "TIE BREAK"},
        {hudCHANGEENDS, 0, 0, "CHANGE ENDS"},
        {hudNET, 0, 0, "NET"},
        {hudOUT, 0, 0, "OUT"},
        {hudDEUCE, 0, 0, "DEUCE"},
        {hudWINNER, 0, 1, "WINNER CPU - Cid"},
        {hudGAME, 0, 0, "GAME P1 - Ann"},
        {hudGAMESET, 0, 1, "GAME AND SET CPU - Cid"},
        {hudGAMESETMATCH, 0, 0, "GAME SET AND MATCH P1 - Ann"},
        {hudADVANTAGE, 0, 0, "ADVANTAGE P1 - Ann"},
        {hudSETPOINT, hudSETPOINT, 0, "SET POINT P1 - Ann"},
        {hudSETPOINT, hudMATCHPOINT, 0, "MATCH POINT P1 - Ann"},
        {hudMATCHPOINT, hudMATCHPOINT, 1, "MATCH POINT CPU - Cid"},
        {-30, 0, 0, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Text(c.code, c.pointCode, c.team), c.text) << c.code;
}

TEST_F(HudCallout, CountsFromTheSecondOn)
{
    host.deuces = 2;
    // The counts go to advantage, set point and match point in that order; the deuce number comes
    // from the host instead.
    hud.SetCalloutCounts(3, 2, 4);
    EXPECT_EQ(Text(hudDEUCE), "DEUCE 2");
    EXPECT_EQ(Text(hudADVANTAGE), "ADVANTAGE 3 P1 - Ann");
    EXPECT_EQ(Text(hudSETPOINT, hudSETPOINT), "SET POINT 2 P1 - Ann");
    EXPECT_EQ(Text(hudMATCHPOINT, hudMATCHPOINT), "MATCH POINT 4 P1 - Ann");

    host.singles = false;
    host.doubles = true;
    EXPECT_EQ(Text(hudADVANTAGE), "ADVANTAGE 3 P1 - Ann & Bea");
    EXPECT_EQ(Text(hudGAME, 0, 1), "GAME CPU - Cid & Dot");
}

TEST_F(HudCallout, OverlongTextIsCutWithATrace)
{
    host.defines["sOUT"] = std::string(300, 'O');
    EXPECT_EQ(Text(hudOUT).size(), (size_t)hudCALLOUTTEXTSIZE);
    EXPECT_TRUE(Contains("cut"));
}

TEST_F(HudCallout, FadesInHoldsFadesOutAfterItsDelay)
{
    // Delay 0.15 s and hold 1.05 s both fall between the 0.1 s steps, so float rounding cannot
    // shift the frame on which either runs out. Alpha then moves 0.5 a step: 0.05, 0.55, and 1.05
    // clamped to 1.
    hud.PostCallout(0, 0, hudOUT, 0, 0, 0.15f, 0.0f, 1.05f);
    CHudCallout &slot = hud.GetCallout(0);
    EXPECT_FLOAT_EQ(slot.m_Alpha, 0.05f);
    hud.Update(0.1f);
    hud.RenderCallouts();
    EXPECT_TRUE(canvas.texts.empty()) << "not drawn during its delay";
    hud.Update(0.1f);
    EXPECT_FLOAT_EQ(slot.m_Alpha, 0.05f) << "the frame the delay runs out";
    hud.Update(0.1f);
    EXPECT_NEAR(slot.m_Alpha, 0.55f, 1e-6f);
    hud.Update(0.1f);
    EXPECT_FLOAT_EQ(slot.m_Alpha, 1.0f);
    EXPECT_FLOAT_EQ(slot.m_ShownTime, 0.1f);
    for (int i = 0; i < 9; ++i)
        hud.Update(0.1f);
    EXPECT_FLOAT_EQ(slot.m_Alpha, 1.0f) << "held up to its hold time";
    hud.Update(0.1f);
    EXPECT_NEAR(slot.m_Alpha, 0.5f, 1e-5f);
    hud.Update(0.1f);
    // Alpha is down to about zero here, yet the slot stays active until the following update.
    EXPECT_TRUE(slot.m_Active);
    hud.Update(0.1f);
    EXPECT_FALSE(slot.m_Active);
    EXPECT_EQ(slot.m_Alpha, 0.0f);
}

// After the point that posts a call, a cut scene or a replay runs: the cut
// scene's close-up hides the overlays, for all of the scene's time or a part
// of it (the scene skipped, or paused and cut short); a scene or replay that
// keeps the panel up is as often skipped a moment in. Whichever, the call is
// drawn fully shown through the scene once faded in, and then over the score
// panel for its hold; the panel only while the overlays are up.
TEST_F(HudCallout, ShownOverThePanelForItsHoldAfterTheScene)
{
    enum EScene { eCloseUp, eKeepsPanel, eReplay };
    struct Case {
        const char *name;
        EScene scene;
        float sceneFor;  // seconds from the post
    } cases[] = {
        {"close-up left to run", eCloseUp, 10.0f},
        {"close-up skipped", eCloseUp, 0.4f},
        {"scene with the panel skipped", eKeepsPanel, 1.0f},
        {"scene with the panel left to run", eKeepsPanel, 3.5f},
        {"replay skipped", eReplay, 1.0f},
        {"no scene", eCloseUp, 0.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        hud.ClearCallouts();
        hud.PostCallout(0, 0, hudMATCHPOINT, 0, hudMATCHPOINT, 0.0f, 0.0f, 1.5f);
        float fullyShown = 0.0f, overThePanelAfter = 0.0f, panelHidden = 0.0f;
        const float dt = 1.0f / 60.0f;
        for (float t = 0.0f; t < 14.0f; t += dt) {
            const bool inScene = t < c.sceneFor;
            // A close-up and a scene that keeps the panel both count as split screen and differ in
            // the overlays flag; a replay has its own host flag.
            host.splitScreen = inScene && c.scene != eReplay;
            host.replaying = inScene && c.scene == eReplay;
            hud.ShowOverlays(!inScene || c.scene != eCloseUp);
            hud.Update(dt);
            // Without clearing, a call or panel piece from an earlier frame would be found again
            // and counted as drawn now.
            canvas.Clear();
            hud.Render();
            const HudText *call = canvas.FindText("MATCH POINT P1 - Ann");
            bool panel = false;
            // The call-out box uses image 7 too, but stands 29 above the panel at 351, so y 380
            // picks out the panel.
            for (const HudQuad &q : canvas.quads)
                panel = panel || (q.image == 7 && q.y == 380.0f);
            const bool shown = call != nullptr && call->a == 255;
            fullyShown += shown ? dt : 0.0f;
            overThePanelAfter += shown && panel && !inScene ? dt : 0.0f;
            panelHidden += panel ? 0.0f : dt;
        }
        host.splitScreen = host.replaying = false;
        EXPECT_FALSE(hud.GetCallout(0).m_Active);
        // Time shown during a scene must not use up the hold: whatever the scene's length, about
        // 1.4 s remains afterwards, give or take a little over two frames.
        EXPECT_NEAR(overThePanelAfter, 1.5f - 0.1f, 0.04f) << "the shown time counts from 0.1";
        // Faded in within a fifth of a second, then shown through the scene.
        EXPECT_NEAR(fullyShown - overThePanelAfter, std::max(0.0f, c.sceneFor - 0.2f), 0.04f);
        EXPECT_NEAR(panelHidden, c.scene == eCloseUp ? c.sceneFor : 0.0f, 0.04f);
    }
}

TEST_F(HudCallout, ANewCallOutReplacesTheShownOneFromTheStart)
{
    hud.PostCallout(0, 0, hudFAULT, 0, 0, 0.0f, 0.0f, 2.0f);
    for (int i = 0; i < 5; ++i)
        hud.Update(0.1f);
    // Five steps have brought the first call to full alpha; posting into the same slot must drop
    // back to the starting 0.05, drawn as 0.05 * 255 = 12 after truncation.
    hud.PostCallout(0, 0, hudDOUBLEFAULT, 0, 0, 0.0f, 0.0f, 2.0f);
    EXPECT_FLOAT_EQ(hud.GetCallout(0).m_Alpha, 0.05f);
    EXPECT_EQ(hud.GetCallout(0).m_ShownTime, 0.0f);
    hud.RenderCallouts();
    ASSERT_EQ(canvas.texts.size(), 1u);
    EXPECT_EQ(canvas.texts[0].text, "DOUBLE FAULT");
    EXPECT_EQ(canvas.texts[0].a, 12);
}

TEST_F(HudCallout, BoxesFitTheTextAboveThePanel)
{
    struct Case {
        const char *define;
        int width;
    } cases[] = {{"NET", 180}, {"A LONG CALL OUT", 210}};
    for (const Case &c : cases) {
        canvas.Clear();
        host.defines["sNET"] = c.define;
        hud.GetPanel().m_Top = 420;
        hud.PostCallout(0, 0, hudNET, 0, 0, 0.0f, 0.0f, 2.0f);
        // Setting alpha directly skips the fade. At 10 px a character NET needs 30 px and its box
        // stays at 180, while 15 characters take 150 plus 60 of margin, 210. With the panel at
        // 420, the 29 high box starts at 391.
        hud.GetCallout(0).m_Alpha = 1.0f;
        hud.RenderCallouts();
        ASSERT_EQ(canvas.quads.size(), 3u);
        int x0 = 320 - c.width / 2;
        EXPECT_EQ((std::vector<float>{canvas.quads[0].x, canvas.quads[0].y, canvas.quads[0].w, canvas.quads[0].h}),
                  (std::vector<float>{(float)x0, 391, 16, 29}));
        EXPECT_EQ(canvas.quads[1].w, c.width - 16);
        EXPECT_EQ(canvas.quads[2].x, x0 + c.width - 16);
        EXPECT_EQ(canvas.quads[0].a, 224);
        EXPECT_EQ(canvas.texts[0].x, 320);
        EXPECT_EQ(canvas.texts[0].y, 395);
        EXPECT_TRUE(canvas.texts[0].centred);
    }
}

TEST_F(HudCallout, ChangeEndsNoticeInSlotOne)
{
    // The notice takes its y from the posted 100, not from the panel's top. Its box is 260 wide
    // and centred on 320, so it runs from 190 to 450.
    hud.PostCallout(1, 0, hudCHANGEENDS, 0, 0, 0.0f, 100.0f, 2.0f);
    hud.GetCallout(1).m_Alpha = 1.0f;
    hud.RenderCallouts();
    ASSERT_EQ(canvas.quads.size(), 3u);
    EXPECT_EQ((std::vector<float>{canvas.quads[0].x, canvas.quads[0].y, canvas.quads[0].h}),
              (std::vector<float>{190, 100, 150}));
    EXPECT_EQ(canvas.quads[2].x, 190 + 260 - 16);
    const HudText *picture = canvas.FindText("I");
    ASSERT_TRUE(picture);
    EXPECT_EQ((std::vector<float>{(float)picture->font, picture->x, picture->y}), (std::vector<float>{12, 262, 130}));
    EXPECT_FALSE(picture->centred);
}

} // namespace
