// Drawing the arena on the fake device: the render list in file order, the
// state words, the passes handed to the court's other parts, the officials'
// enabled flags, the sector filter, clouds, lens flares and glows, the crowd
// reaction, camera flashes and the clock. After every pass the scene's
// defaults (depth test and write on, no culling) must hold again.
#include "CourtFixture.h"
#include "FakeCourtView.h"
#include "FakeOnscreenHost.h"
#include "GameRand.h"
#include "Onscreen.h"
#include "fake_im3d.h"
#include "ScreenCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using ostelin::test::FakeDevice;
using ostelin::test::FakeIm3D;

namespace {

// What the passes were asked to draw, in order.
std::vector<std::string> g_Passes;

// All recorders below append to the one g_Passes list, so the order across different hooks can be
// checked as a single sequence. SetUp empties it, and a test that renders more than once either
// clears it itself or counts on the lines adding up.
void LogPass(const std::string &line) { g_Passes.push_back(line); }

// Every kind other than line judge and ball boy reads as "umpire", so an unexpected kind would
// show up in the log under that name.
const char *KindName(int kind) { return kind == okLINEJUDGE ? "judge" : kind == okBALLBOY ? "boy" : "umpire"; }

// Swaps the court's hooks for ones that only write a line. None of them touches a render state, so
// whatever StateValue finds after a frame was left by the court's own code. The exact strings
// matter, because the tests compare them whole or by prefix. addCrowdSection is not replaced here;
// the crowd section test installs its own.
void InstallRecordingPasses(CourtPasses &p)
{
    p.renderFlag = [](CCourt &, int i) { LogPass("flag " + std::to_string(i)); };
    p.renderScoreboards = [](CCourt &) { LogPass("scoreboards"); };
    p.renderCrowd = [](CCourt &, int mask) { LogPass("crowd " + std::to_string(mask)); };
    p.crowdClap = [](CCourt &) { LogPass("clap"); };
    p.crowdFidget = [](CCourt &) { LogPass("fidget"); };
    p.renderBallMark = [](CCourt &) { LogPass("ball mark"); };
    p.renderScuffs = [](CCourt &) { LogPass("scuffs"); };
    p.updateBounceDust = [](CCourt &) { LogPass("dust update"); };
    p.renderBounceDust = [](CCourt &) { LogPass("dust"); };
    p.renderClayDust = [](CCourt &) { LogPass("clay dust"); };
    p.renderSplats = [](CCourt &) { LogPass("splats"); };
    p.renderOfficial = [](CCourt &, int kind, int i) { LogPass(std::string(KindName(kind)) + " " + std::to_string(i)); };
    p.renderOfficialShadow = [](CCourt &, int kind, int i) {
        LogPass(std::string(KindName(kind)) + " shadow " + std::to_string(i));
    };
}

// Reads back the value the fake device last stored for a state. A state that was never set gives
// UINTPTR_MAX instead of 0, so that an expected 0, such as vertex alpha off, cannot pass just
// because nobody set it.
uintptr_t StateValue(RwRenderState state)
{
    auto &states = FakeDevice::Get().renderStates;
    auto found = states.find(state);
    return found == states.end() ? UINTPTR_MAX : reinterpret_cast<uintptr_t>(found->second);
}

void SetState(RwRenderState state, uintptr_t value) { RwRenderStateSet(state, reinterpret_cast<void *>(value)); }

// Puts the device in the state a pass may expect to find. Called before a pass, it makes
// ExpectSceneDefaults measure what that pass alone left behind, not what an earlier one leaked.
void SetSceneDefaults()
{
    SetState(rwRENDERSTATEZTESTENABLE, 1);
    SetState(rwRENDERSTATEZWRITEENABLE, 1);
    SetState(rwRENDERSTATECULLMODE, rwCULLMODECULLNONE);
    SetState(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA);
    SetState(rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA);
}

// The scene's defaults hold (blending too, where the pass touched it).
void ExpectSceneDefaults(const std::string &pass)
{
    // The pass name goes into every message, since the same five checks run for many passes and a
    // bare line number would not tell which one failed.
    EXPECT_EQ(StateValue(rwRENDERSTATEZTESTENABLE), 1u) << pass;
    EXPECT_EQ(StateValue(rwRENDERSTATEZWRITEENABLE), 1u) << pass;
    EXPECT_EQ(StateValue(rwRENDERSTATECULLMODE), (uintptr_t)rwCULLMODECULLNONE) << pass;
    EXPECT_EQ(StateValue(rwRENDERSTATESRCBLEND), (uintptr_t)rwBLENDSRCALPHA) << pass;
    EXPECT_EQ(StateValue(rwRENDERSTATEDESTBLEND), (uintptr_t)rwBLENDINVSRCALPHA) << pass;
}

} // namespace

// Fixture for a court wired to fakes: the view supplies camera data, the draw host supplies game
// state and records its calls, and the passes write to g_Passes. Tests change the fakes' public
// fields, run a court method and look at what was recorded.
class CourtRenderTest : public CourtTest {
protected:
    // The order counts: the on-screen object needs the camera, and the court needs both the view
    // and the on-screen object before a test renders. TearDown undoes the steps in reverse.
    void SetUp() override
    {
        FakeIm3D::Get().Install();
        CourtTest::SetUp();
        BeginScreenCamera(m_Frame, m_Camera, m_CameraRaster);
        // A failed ASSERT in a helper returns only from that helper. Without this check the setup
        // would go on and hand a null camera to the objects below.
        if (HasFatalFailure())
            return;
        m_Onscreen = std::make_unique<COnscreen>();
        m_Onscreen->Initialise(640, 448, m_Camera);
        m_View.m_pCamera = m_Camera;
        m_Court->SetView(&m_View);
        m_Court->SetDrawHost(&m_DrawHost);
        m_Court->SetOnscreen(m_Onscreen.get());
        InstallRecordingPasses(m_Court->Passes());
        g_Passes.clear();
        // A fixed seed makes the random camera flashes the same on each run, so their count can be
        // checked against bounds.
        GameSrand(1);
    }
    void TearDown() override
    {
        // Released while the camera it was initialised with still exists; EndScreenCamera takes
        // that camera down next.
        m_Onscreen.reset();
        EndScreenCamera(m_Frame, m_Camera, m_CameraRaster);
        CourtTest::TearDown();
        FakeIm3D::Get().Remove();
    }
    static FakeDevice &Device() { return FakeDevice::Get(); }
    // Returned by reference so that a test can clear the recorded draws before the step it wants
    // to look at.
    std::vector<ostelin::test::Im3DDraw> &Im3DDraws() { return FakeIm3D::Get().draws; }

    FakeOnscreenHost m_OnscreenHost;
    std::unique_ptr<COnscreen> m_Onscreen;
    FakeCourtView m_View;
    FakeCourtDrawHost m_DrawHost;
    // Filled in by BeginScreenCamera and handed back to EndScreenCamera; they start as null so
    // that a setup that stops early leaves known values.
    RwFrame *m_Frame = nullptr;
    RwCamera *m_Camera = nullptr;
    RwRaster *m_CameraRaster = nullptr;
};

TEST_F(CourtRenderTest, StateWordsSetTheirStates)
{
    ASSERT_TRUE(LoadLitArena("AMBIENT 0.5 0.5 0.5 1\nDIRECT SUN 1 1 1 1 -45 30 0\n"));
    // Words that set one state repeat it in the second pair, so the loop can make the same two
    // checks for each row; only 12 and 13 set both blend factors. The row order helps too: word 2
    // expects depth test 1 after word 0 left it at 0, so a word that did nothing would fail. The
    // same holds for 3, 5, 7, 13 and 15.
    const struct {
        int word;
        RwRenderState state;
        uintptr_t value;
        RwRenderState second;  // a second state the word sets, or the first again
        uintptr_t secondValue;
    } cases[] = {
        {0, rwRENDERSTATEZTESTENABLE, 0, rwRENDERSTATEZTESTENABLE, 0},
        {1, rwRENDERSTATEZWRITEENABLE, 0, rwRENDERSTATEZWRITEENABLE, 0},
        {2, rwRENDERSTATEZTESTENABLE, 1, rwRENDERSTATEZTESTENABLE, 1},
        {3, rwRENDERSTATEZWRITEENABLE, 1, rwRENDERSTATEZWRITEENABLE, 1},
        {4, rwRENDERSTATESHADEMODE, rwSHADEMODEFLAT, rwRENDERSTATESHADEMODE, rwSHADEMODEFLAT},
        {5, rwRENDERSTATESHADEMODE, rwSHADEMODEGOURAUD, rwRENDERSTATESHADEMODE, rwSHADEMODEGOURAUD},
        {6, rwRENDERSTATEVERTEXALPHAENABLE, 1, rwRENDERSTATEVERTEXALPHAENABLE, 1},
        {7, rwRENDERSTATEVERTEXALPHAENABLE, 0, rwRENDERSTATEVERTEXALPHAENABLE, 0},
        {12, rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA, rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA},
        {13, rwRENDERSTATESRCBLEND, rwBLENDONE, rwRENDERSTATEDESTBLEND, rwBLENDONE},
        {14, rwRENDERSTATECULLMODE, rwCULLMODECULLBACK, rwRENDERSTATECULLMODE, rwCULLMODECULLBACK},
        {15, rwRENDERSTATECULLMODE, rwCULLMODECULLNONE, rwRENDERSTATECULLMODE, rwCULLMODECULLNONE},
    };
    for (const auto &c : cases) {
        Device().renderStateSets.clear();
        // The cast is needed because braces do not allow an int variable to narrow to int16_t.
        m_Court->ExecuteRenderOp({roSTATE, (int16_t)c.word, 0.0f});
        EXPECT_EQ(StateValue(c.state), c.value) << "word " << c.word;
        EXPECT_EQ(StateValue(c.second), c.secondValue) << "word " << c.word;
    }
    // Dithering words and -1 touch no state.
    for (int word : {8, 9, -1}) {
        // Clearing the record matters here: the check is that no state was set at all, which the
        // stored values could not show if a word set a state to the value it already had.
        Device().renderStateSets.clear();
        m_Court->ExecuteRenderOp({roSTATE, (int16_t)word, 0.0f});
        EXPECT_TRUE(Device().renderStateSets.empty()) << "word " << word;
    }
    // LIGHTSOFF and LIGHTSON take the court's lights out and put them back.
    m_Court->ExecuteRenderOp({roSTATE, 11, 0.0f});
    // Both the mode and the light itself are checked: a light outside any world reports a null
    // world. Word 10 below starts from this removed state, so it has to add the light to the
    // court's world again.
    EXPECT_EQ(m_Court->GetLightingMode(), clREMOVED);
    EXPECT_EQ(RpLightGetWorld(m_Court->GetAmbientLight()), nullptr);
    m_Court->ExecuteRenderOp({roSTATE, 10, 0.0f});
    EXPECT_EQ(m_Court->GetLightingMode(), clNORMAL);
    EXPECT_EQ(RpLightGetWorld(m_Court->GetAmbientLight()), m_Court->GetWorld());
}

TEST_F(CourtRenderTest, RenderListRunsInFileOrderAndLeavesTheSceneDefaults)
{
    ASSERT_TRUE(LoadLitArena("LINEJUDGES 4\nBALLBOYS 2\nUMPIRE 1\n"
                             "RENDERBSP\nRENDERSHADOWS\nRENDERPLAYERS\nRENDEROFFICIALS\nRENDERSCUFFS\n"
                             "INVERTCAMERA\nSTATE ADDALPHA\nSTATE NORMALALPHA\n"));
    // Definition type 21 counts as a default game camera and type 3, further down, does not.
    // Together with the sign of the camera's z this picks the crowd mask: 5 (4 + 1) at z -20, 6 (4
    // + 2) at z 20, and 7 with all three bits for type 3.
    m_View.m_DefType = 21;
    m_View.m_Position = {0.0f, 5.0f, -20.0f};
    SetSceneDefaults();
    m_Court->Render(false);
    // The passes from the list come in its order, and officials are drawn from the highest index
    // down. Crowd, dust and splats have no command in the list, yet run after it. The umpire gets
    // a body but no shadow line.
    const std::vector<std::string> expected = {
        "ball mark", "judge shadow 3", "judge shadow 2", "judge shadow 1", "judge shadow 0", "boy shadow 1",
        "boy shadow 0", "judge 3", "judge 2", "judge 1", "judge 0", "boy 1", "boy 0", "umpire 0", "scuffs",
        "crowd 5", "dust update", "dust", "clay dust", "splats",
    };
    EXPECT_EQ(g_Passes, expected);
    // The host's calls and the view's calls go to their own lists, so this fixes the order within
    // each list but not against the entries in g_Passes.
    EXPECT_EQ(m_DrawHost.m_Calls,
              (std::vector<std::string>{"RenderPlayerShadows", "RenderBalls", "RenderPlayerShotDebug"}));
    EXPECT_EQ(m_View.m_Calls, (std::vector<std::string>{"SetClipPlanes 1 300", "ToggleReflection"}));
    // The list switches to ADDALPHA and then back to NORMALALPHA, so the blend part of this check
    // holds only if the second command undoes the first.
    ExpectSceneDefaults("whole frame");

    // Behind the other baseline the near stand is the other one; without a
    // default game camera every section is drawn.
    g_Passes.clear();
    m_View.m_Position.z = 20.0f;
    // The argument true turns the effects off, which is why the splats seen in the first frame
    // must be absent now.
    m_Court->Render(true);
    EXPECT_NE(std::find(g_Passes.begin(), g_Passes.end(), "crowd 6"), g_Passes.end());
    EXPECT_EQ(std::find(g_Passes.begin(), g_Passes.end(), "splats"), g_Passes.end()) << "effects off";
    g_Passes.clear();
    m_View.m_DefType = 3;
    m_Court->Render(true);
    EXPECT_NE(std::find(g_Passes.begin(), g_Passes.end(), "crowd 7"), g_Passes.end());
}

TEST_F(CourtRenderTest, EveryPassLeavesTheSceneDefaults)
{
    ASSERT_TRUE(LoadLitArena("DFF LINES 0 0 0 0\nDFF CLOUDSV 0 0 0 0\nLINEJUDGES 4\nUMPIRE 1\n"
                             "LENSFLARE 0 0 10\nLIGHTGLOW 1 2 3 0\nCAMFLASH 1 2 3\n"));
    // With the debug switch on, flash points are drawn outside a crowd reaction too; otherwise the
    // flash pass would have nothing to do here.
    m_DrawHost.m_FlashDebug = true;
    // With this offset the flare source at (0, 0, 10) comes to (0.5, 0.5, 10) in view space, a
    // screen fraction of 0.05 both ways. It is on screen, so the flare has something to draw.
    m_View.m_ViewMatrix.pos = {0.5f, 0.5f, 0.0f};
    // Walks the op codes by number up to and including roRENDERTARGETS. A new op placed before
    // that one is covered without touching the test; one added after it is not. State words and
    // the camera inversion are skipped, as changing state that later ops see is their purpose.
    for (int op = 0; op <= roRENDERTARGETS; op++) {
        if (op == roSTATE || op == roINVERTCAMERA)
            continue;
        SetSceneDefaults();
        m_Court->ExecuteRenderOp({op, 0, 1.0f});
        ExpectSceneDefaults("op " + std::to_string(op));
    }
    // These passes are called directly as well as through ops. The pointer type fits only
    // non-const methods without arguments or result, so a pass with another signature needs its
    // own check.
    const struct {
        const char *name;
        void (CCourt::*pass)();
    } passes[] = {
        {"lens flare", &CCourt::RenderLensFlare},
        {"camera flashes", &CCourt::RenderCameraFlashes},
        {"court quad", &CCourt::RenderCourtQuad},
        {"collision cylinders", &CCourt::RenderColCylinders},
    };
    for (const auto &p : passes) {
        SetSceneDefaults();
        (m_Court.get()->*p.pass)();
        ExpectSceneDefaults(p.name);
    }
    // A pass that returns early would keep the defaults without proving anything. These two checks
    // make sure real drawing took place.
    EXPECT_FALSE(Device().im2DDraws.empty()) << "the flare was drawn";
    EXPECT_GE(Im3DDraws().size(), 3u) << "glow, flashes and court quad were drawn";
}

TEST_F(CourtRenderTest, CourtLinesTurnOnlyWhileTheCameraIsBehindTheOtherEnd)
{
    ASSERT_TRUE(LoadLitArena("COURTCENTRE 1 0 2\nDFF LINES 0 0 0 0\nRENDERDFF LINES\n"));
    // Only a negative z turns the lines. The row with z 0 shows that the camera is compared with
    // world zero and not with the court centre: the centre lies at z 2, so a comparison with it
    // would turn the lines there as well.
    const struct {
        float cameraZ;
        bool turned;
    } cases[] = {{5.0f, false}, {-5.0f, true}, {0.0f, false}};
    for (const auto &c : cases) {
        // Cleared for each camera position, since a half turn logged for an earlier row would
        // otherwise satisfy or break the check for a later one.
        m_Models.m_Calls.clear();
        m_View.m_Position.z = c.cameraZ;
        m_Court->Render(true);
        // The model is placed at the court centre whether it is turned or not; only the rotation
        // depends on the camera.
        EXPECT_TRUE(m_Models.Called("LINES.DFF at 1 0 2")) << c.cameraZ;
        EXPECT_EQ(m_Models.Called("LINES.DFF roty= 180"), c.turned) << c.cameraZ;
        EXPECT_TRUE(m_Models.Called("render LINES.DFF")) << c.cameraZ;
    }
}

TEST_F(CourtRenderTest, DisabledLineJudgesStayHiddenForOneFrame)
{
    // Officials come before shadows in this list on purpose. The disabled flags must last through
    // both passes, so they may be set back only after the whole list has run; doing it in the
    // officials pass would bring the shadows of judges 0 and 1 back.
    ASSERT_TRUE(LoadLitArena("LINEJUDGES 4\nRENDEROFFICIALS\nRENDERSHADOWS\n"));
    // What the camera scripts do: judges 0 and 1 (the near end) off before the list runs.
    m_Court->SetLineJudgeEnabled(0, false);
    m_Court->SetLineJudgeEnabled(1, false);
    m_Court->Render(true);
    // Looks at g_Passes at the time of the call, so the same lambda serves the second frame after
    // the list is cleared.
    auto drawn = [](const std::string &what) { return std::find(g_Passes.begin(), g_Passes.end(), what) != g_Passes.end(); };
    for (const char *hidden : {"judge 0", "judge 1", "judge shadow 0", "judge shadow 1"})
        EXPECT_FALSE(drawn(hidden)) << hidden;
    for (const char *shown : {"judge 2", "judge 3", "judge shadow 2", "judge shadow 3"})
        EXPECT_TRUE(drawn(shown)) << shown;
    // Render itself switches the judges on again. A caller that wants them hidden for longer has
    // to disable them before each frame.
    EXPECT_TRUE(m_Court->IsLineJudgeEnabled(0) && m_Court->IsLineJudgeEnabled(1));
    g_Passes.clear();
    m_Court->Render(true);
    for (const char *shown : {"judge 0", "judge 1", "judge shadow 0", "judge shadow 1"})
        EXPECT_TRUE(drawn(shown)) << shown;
}

TEST_F(CourtRenderTest, ShadowAndOfficialSwitches)
{
    // Three lights: the judges cast no shadows; the ball boys still do.
    ASSERT_TRUE(LoadLitArena("LINEJUDGES 4\nBALLBOYS 1\nDIRECT A 1 1 1 1 0 0 0\nDIRECT B 1 1 1 1 0 0 0\n"
                             "DIRECT C 1 1 1 1 0 0 0\nRENDERSHADOWS\nRENDEROFFICIALS\nRENDERPLAYERS\n"));
    // Hiding the players takes away their shadows and the shot debug drawing but not the balls, as
    // the host's call list at the end shows when compared with the whole frame test.
    m_Court->SetPlayersVisible(false);
    m_DrawHost.m_BallBoys = false;
    m_DrawHost.m_Umpire = false;
    m_Court->Render(true);
    std::vector<std::string> officials;
    // rfind with position 0 is a starts-with test. It catches shadow lines too, because "judge
    // shadow 3" also begins with "judge", so the exact list below proves that no shadow was drawn
    // as well as which bodies were.
    for (const std::string &line : g_Passes)
        if (line.rfind("judge", 0) == 0 || line.rfind("boy", 0) == 0 || line.rfind("umpire", 0) == 0)
            officials.push_back(line);
    EXPECT_EQ(officials, (std::vector<std::string>{"judge 3", "judge 2", "judge 1", "judge 0"}));
    EXPECT_EQ(m_DrawHost.m_Calls, std::vector<std::string>{"RenderBalls"}) << "players hidden";
}

TEST_F(CourtRenderTest, ScuffsAreNotDrawnDuringReplay)
{
    ASSERT_TRUE(LoadLitArena("RENDERSCUFFS\n"));
    m_DrawHost.m_Replaying = true;
    m_Court->Render(true);
    // g_Passes is not cleared between the two frames, so the count of 1 further down means that
    // only the second frame drew scuffs.
    EXPECT_EQ(std::count(g_Passes.begin(), g_Passes.end(), "scuffs"), 0);
    m_DrawHost.m_Replaying = false;
    m_Court->Render(true);
    EXPECT_EQ(std::count(g_Passes.begin(), g_Passes.end(), "scuffs"), 1);
}

TEST_F(CourtRenderTest, DffTurnsAndMovesActEveryFrame)
{
    // ROTATEDFFX names a model that was never loaded. The arena must still load and render, with
    // that command having no effect on POST.
    ASSERT_TRUE(LoadLitArena("DFF POST 0 0 0 0\nROTATEDFFY POST 45\nMOVEDFFZ POST -2\nROTATEDFFX NONE 5\n"));
    // Drops the calls made while loading, so that the counts of 2 below come from the two frames
    // alone.
    m_Models.m_Calls.clear();
    m_Court->Render(true);
    m_Court->Render(true);
    EXPECT_EQ(std::count(m_Models.m_Calls.begin(), m_Models.m_Calls.end(), "POST.DFF roty 45"), 2);
    EXPECT_EQ(std::count(m_Models.m_Calls.begin(), m_Models.m_Calls.end(), "POST.DFF move 0 0 -2"), 2);
}

TEST(CourtSectorFilter, SectorsKeptByPlaneSideAndBox)
{
    // The corners are given as sup, then inf: this box spans z -10 to -2 and farBox z 4 to 12, so
    // they lie wholly on opposite sides of a plane at z 0.
    const RwBBox nearBox = {{5.0f, 3.0f, -2.0f}, {-5.0f, 0.0f, -10.0f}};  // sup, inf
    const RwBBox farBox = {{5.0f, 3.0f, 12.0f}, {-5.0f, 0.0f, 4.0f}};
    // Stays on the near side like nearBox but reaches x -30 to 30, so only the box test can reject
    // it. tallBox does the same with its height, starting at y 9.
    const RwBBox wideBox = {{30.0f, 3.0f, -2.0f}, {-30.0f, 0.0f, -10.0f}};
    const RwBBox tallBox = {{5.0f, 12.0f, -2.0f}, {-5.0f, 9.0f, -10.0f}};
    CourtSectorFilter none;
    CourtSectorFilter kept;  // plane at z 0, the far side kept
    kept.clipPlane = true;
    kept.side = true;
    // Each filter is a copy of an earlier one with one setting changed, so a differing result
    // between two rows points at that setting.
    CourtSectorFilter nearSide = kept;
    nearSide.side = false;
    CourtSectorFilter boxed = nearSide;
    boxed.clipBox = true;
    // The rows also fix the order of the tests. No polygons means not drawn, even in replay.
    // Replay then draws a sector the plane would drop: kept rejects nearBox normally but takes it
    // when replaying. The box comes on top of the plane, as wideBox passes the side test of
    // nearSide and is still dropped by boxed.
    const struct {
        const char *name;
        const CourtSectorFilter &filter;
        const RwBBox &box;
        int polygons;
        bool replaying;
        bool drawn;
    } cases[] = {
        {"empty sector", none, nearBox, 0, false, false},
        {"empty sector in replay", kept, nearBox, 0, true, false},
        {"no plane", none, nearBox, 4, false, true},
        {"replay draws all", kept, nearBox, 4, true, true},
        {"side set keeps beyond", kept, farBox, 4, false, true},
        {"side set drops near", kept, nearBox, 4, false, false},
        {"side clear keeps near", nearSide, nearBox, 4, false, true},
        {"side clear drops far", nearSide, farBox, 4, false, false},
        {"box keeps near", boxed, nearBox, 4, false, true},
        {"box drops wide", boxed, wideBox, 4, false, false},
        {"box drops tall", boxed, tallBox, 4, false, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CourtSectorDrawn(c.filter, c.box, c.polygons, c.replaying), c.drawn) << c.name;
}

TEST_F(CourtRenderTest, WorldPassTakesTheCameraDefinitionsClipSettings)
{
    ASSERT_TRUE(LoadLitArena("RENDERBSP\n"));
    // The filter is hooked to the world when the arena loads, before any frame. As it is a plain
    // callback, it works from the settings that the frame stores on the court.
    EXPECT_EQ(RpWorldGetSectorRenderCallBack(m_Court->GetWorld()), &CCourt::SectorFilter);
    m_Court->Render(true);
    EXPECT_FALSE(m_Court->GetSectorFilter().clipPlane);
    EXPECT_EQ(m_Court->GetSectorFilter().xMin, -15.0f) << "before any camera gives a box";
    // The view's values are copied to the filter by the next Render, not when they are set here,
    // so the second frame is needed before the checks.
    m_View.m_ClipBsp = true;
    m_View.m_ClipZ = 3.5f;
    m_View.m_ClipSide = true;
    m_View.m_ClipBox = true;
    m_View.m_Box[0] = -7.0f;
    m_Court->Render(true);
    const CourtSectorFilter &f = m_Court->GetSectorFilter();
    EXPECT_TRUE(f.clipPlane && f.side && f.clipBox);
    EXPECT_EQ(f.planeZ, 3.5f);
    EXPECT_EQ(f.xMin, -7.0f);
    EXPECT_FALSE(Contains("Unable to render Court!"));
}

TEST_F(CourtRenderTest, CloudsCrossTheCourtAndStartAgain)
{
    ASSERT_TRUE(LoadLitArena("DFF CLOUDSV 0 0 0 0\nANIMATECOURTCLOUDS\n"));
    EXPECT_EQ(m_Court->GetCloudPosition(), 21.5f);
    int frames = 0;
    float highest = 0.0f;
    // The position rises from 21.5 to 93.5, a way of 72, in 2880 steps, which makes 0.025 a frame.
    // The limit of 5000 ends the loop if the clouds never start again.
    while (frames < 5000) {
        m_Court->ExecuteRenderOp({roANIMATECOURTCLOUDS, 0, 0.0f});
        frames++;
        // Exact comparison works because the restart assigns the start value instead of computing
        // it. Leaving before highest is updated keeps the last position before the restart, about
        // 93.5 - 0.025 = 93.475, which the bounds below allow.
        if (m_Court->GetCloudPosition() == 21.5f)
            break;
        highest = m_Court->GetCloudPosition();
    }
    EXPECT_EQ(frames, 2880);
    EXPECT_LE(highest, 93.5f);
    EXPECT_GT(highest, 93.4f);
    EXPECT_TRUE(m_Models.Called("CLOUDSV.DFF at 0 0 21.5"));
}

TEST_F(CourtRenderTest, CloudShadeAcrossTheLayerAndLightDimming)
{
    ASSERT_TRUE(LoadLitArena("AMBIENT 0.5 0.5 0.5 1\nDIRECT SUN 1 1 1 1 -45 30 0\n"));
    // e is the leading edge of the shade, 44 behind the cloud position. From there towards lower z
    // the shade climbs over c3, stays at 1 over c2 and falls over c1.
    const float e = m_Court->GetCloudPosition() - 44.0f;
    const float c1 = m_Court->GetCloudConstant(0), c2 = m_Court->GetCloudConstant(1), c3 = m_Court->GetCloudConstant(2);
    // The four corner points of the profile come first, then the middle of each ramp: 0.5 at 2.5
    // past the edge fits a straight ramp 5 wide. The last two rows lie in front of and behind the
    // layer, where there is no shade.
    const struct {
        float z, shade;
    } cases[] = {
        {e - c3 - c2, 1.0f}, {e - c3, 1.0f}, {e, 0.0f}, {e - c3 - c2 - c1, 0.0f},
        {e - 2.5f, 0.5f},    {e - c3 - c2 - 2.5f, 0.5f}, {e + 10.0f, 0.0f}, {e - 40.0f, 0.0f},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(m_Court->UpdateCloudShade(c.z, false), c.shade, 1e-5f) << c.z - e;
    EXPECT_EQ(m_Court->GetCloudShade(), 0.0f) << "nothing stored without apply";

    // Full shade dims every light to 70 %.
    EXPECT_EQ(m_Court->UpdateCloudShade(e - c3, true), 1.0f);
    // With full shade each colour is multiplied by 0.7: the ambient light goes from 0.5 to 0.35
    // and the sun from 1 to 0.7.
    EXPECT_NEAR(RpLightGetColor(m_Court->GetAmbientLight())->red, 0.35f, 1e-6f);
    EXPECT_NEAR(RpLightGetColor(m_Court->GetLight(0, nullptr))->green, 0.7f, 1e-6f);
    EXPECT_EQ(m_Court->GetCloudShade(), 1.0f);

    // A court whose clouds stand still casts no shade.
    m_Court->Destroy();
    // Destroy sets the cloud speed to 0. The same z gave a shade of 1 just before, so the 0 that
    // follows comes from the speed and not from the place.
    EXPECT_EQ(m_Court->GetCloudSpeed(), 0.0f);
    EXPECT_EQ(m_Court->UpdateCloudShade(e - c3, false), 0.0f);
}

TEST_F(CourtRenderTest, LensFlareFadesOverFiveFramesAndSitsOnItsSource)
{
    ASSERT_TRUE(LoadLitArena("LENSFLARE 0 0 10\n"));
    // Identity view: the source (0.3 z, 0.6 z, z) lies at screen fraction (0.3, 0.6).
    const RwV3d onScreen = {0.3f, 0.6f, 0.0f}, offScreen = {5.0f, 0.6f, 0.0f};
    // The translation undoes the division by depth: the source at (0, 0, 10) moves to (3, 6, 10),
    // and 3 / 10 and 6 / 10 give the wanted fractions.
    m_View.m_ViewMatrix.pos = {onScreen.x * 10.0f, onScreen.y * 10.0f, 0.0f};
    // The intensity gains 0.2 a frame, reaching 1 on the fifth; the sixth frame checks that it
    // stops there instead of going on to 1.2.
    for (int frame = 1; frame <= 6; frame++) {
        m_Court->RenderLensFlare();
        EXPECT_NEAR(m_Court->GetLensFlareIntensity(0), std::fmin(0.2f * frame, 1.0f), 1e-5f) << frame;
    }
    // Element 0 (192 x 192, at the source) is the first quad of the batch.
    Device().im2DDraws.clear();
    m_Court->RenderLensFlare();
    ASSERT_FALSE(Device().im2DDraws.empty());
    const auto &v = Device().im2DDraws[0].vertices;
    ASSERT_GE(v.size(), 4u);
    float cx = 0.0f, cy = 0.0f;
    for (int i = 0; i < 4; i++)
        cx += v[i].x / 4.0f, cy += v[i].y / 4.0f;
    // The mean of the four corners is the quad's centre: 0.3 x 640 = 192 across and 0.6 x 448 =
    // 268.8 down.
    EXPECT_NEAR(cx, 0.3f * 640.0f, 1.0f);
    EXPECT_NEAR(cy, 0.6f * 448.0f, 1.0f);
    // Of two neighbouring edges one runs across and the other down, so one of the two x
    // differences is 0. The sum is the width whichever corner the quad begins with.
    EXPECT_NEAR(std::fabs(v[1].x - v[0].x) + std::fabs(v[2].x - v[1].x), 192.0f, 1.0f);
    EXPECT_EQ(v.size(), 4u * COURT_NUM_FLARE_ELEMENTS);

    // Off screen it fades over five frames and draws nothing at 0, then returns.
    m_View.m_ViewMatrix.pos = {offScreen.x * 10.0f, offScreen.y * 10.0f, 0.0f};
    // The fade runs on the same step of 0.2 downwards, from 0.8 on the first frame to 0 on the
    // fifth. The source now lies at fraction 5, far outside the screen.
    for (int frame = 1; frame <= 5; frame++) {
        m_Court->RenderLensFlare();
        EXPECT_NEAR(m_Court->GetLensFlareIntensity(0), 1.0f - 0.2f * frame, 1e-5f) << frame;
    }
    Device().im2DDraws.clear();
    m_Court->RenderLensFlare();
    EXPECT_TRUE(Device().im2DDraws.empty());
    m_View.m_ViewMatrix.pos = {onScreen.x * 10.0f, onScreen.y * 10.0f, 0.0f};
    for (int frame = 1; frame <= 5; frame++)
        m_Court->RenderLensFlare();
    EXPECT_NEAR(m_Court->GetLensFlareIntensity(0), 1.0f, 1e-5f);

    // Nothing at all behind the default game cameras.
    m_View.m_DefaultGameCamera = true;
    // The intensity is back at 1 here, so an empty draw list can only come from the camera flag
    // and not from a flare that has faded out.
    Device().im2DDraws.clear();
    m_Court->RenderLensFlare();
    EXPECT_TRUE(Device().im2DDraws.empty());
}

TEST_F(CourtRenderTest, GlowsFaceTheCamera)
{
    ASSERT_TRUE(LoadLitArena("LIGHTGLOW 10 20 30 1\nLIGHTGLOW 0 0 0 2\n"));
    m_View.m_At = {1.0f, 0.0f, 0.0f};  // looking along +x: the quads lie in the y-z plane
    m_Court->RenderLensFlare();
    // Both glows share a single draw. Each quad is drawn as two triangles, so two glows make 2 x 6
    // = 12 vertices.
    ASSERT_EQ(Im3DDraws().size(), 1u);
    const auto &v = Im3DDraws()[0].vertices;
    // The draw holds the vertices in index order: triangles (0, 1, 2) and (0, 2, 3) per glow.
    ASSERT_EQ(v.size(), 12u);
    // The corners lie 4.5 either side of the glow: y 20 + 4.5 = 24.5 and 20 - 4.5 = 15.5, z 34.5
    // and 25.5. x stays at 10, because the quad is at right angles to the view direction.
    const float expected[4][3] = {{10, 24.5f, 34.5f}, {10, 24.5f, 25.5f}, {10, 15.5f, 25.5f}, {10, 15.5f, 34.5f}};
    // Places of the four separate corners among the six drawn vertices: 3 and 4 repeat corners 0
    // and 2, and the fourth corner comes last, at 5. The second glow therefore begins at 6.
    const int slot[4] = {0, 1, 2, 5};
    for (int c = 0; c < 4; c++) {
        const RwIm3DVertex &p = v[slot[c]];
        EXPECT_FLOAT_EQ(p.x, expected[c][0]);
        EXPECT_FLOAT_EQ(p.y, expected[c][1]);
        EXPECT_FLOAT_EQ(p.z, expected[c][2]);
        EXPECT_EQ(p.color, 0xFFC0C0C0u);
    }
    EXPECT_EQ(v[0].u, 0.5f);
    EXPECT_EQ(v[2].v, 0.5f);
    EXPECT_FLOAT_EQ(v[6].y, 4.5f) << "the second glow";
}

TEST_F(CourtRenderTest, CrowdReactionQuietensAndEnds)
{
    ASSERT_TRUE(LoadLitArena(""));
    // The quieten points fit half the length, capped at 20: 10 gives 5, 300 gives 20 instead of
    // 150, and 1 gives 0 by integer division.
    const struct {
        int frames, quietenAt;
    } cases[] = {{10, 5}, {300, 20}, {1, 0}};
    for (const auto &c : cases) {
        m_DrawHost.m_Calls.clear();
        g_Passes.clear();
        m_Court->StartCrowdReaction(c.frames);
        EXPECT_EQ(m_Court->GetQuietenPoint(), c.quietenAt);
        // quietenedWith keeps the frames left at the first host call. It stays at -1 if the host
        // is never called, which is what a reaction of one frame, with its quieten point at 0,
        // must show.
        int quietenedWith = -1, updates = 0;
        while (m_Court->GetReactionMode() == crREACTING && updates < 1000) {
            m_Court->UpdateCrowdReaction();
            updates++;
            if (quietenedWith < 0 && !m_DrawHost.m_Calls.empty())
                quietenedWith = m_Court->GetReactionFrames();
        }
        EXPECT_EQ(quietenedWith, c.quietenAt > 0 ? c.quietenAt : -1) << c.frames;
        // No flipbooks: the reaction ends on the update that reaches 0.
        EXPECT_EQ(updates, c.frames);
        EXPECT_EQ(g_Passes.front(), "clap");
        EXPECT_EQ(g_Passes.back(), "fidget");
    }
    // Shortened: straight to one frame before the quieten point.
    m_Court->StartCrowdReaction(300);
    m_Court->ShortenCrowdReaction();
    // The quieten point for 300 frames is 20, and one frame before it leaves 19.
    EXPECT_EQ(m_Court->GetReactionFrames(), 19);
}

TEST_F(CourtRenderTest, FlipbooksAnimateAndComeToRest)
{
    ASSERT_TRUE(LoadLitArena(""));
    RwTexDictionary *dict = m_Court->GetTexDictionary();
    ASSERT_NE(dict, nullptr);
    // The court dictionary holds every name the arena asked for; add these.
    for (const char *name : {"BOOK", "REST", "F0", "F1", "F2"}) {
        RwRaster *raster = RwRasterCreate(2, 2, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
        RwTexture *texture = RwTextureCreate(raster);
        RwTextureSetName(texture, name);
        RwTexDictionaryAddTexture(dict, texture);
        m_Court->SaveReplacedTexture(name);
    }
    // No texture is called SPARE. The flipbook is accepted all the same, with a null spare, while
    // the target, the rest picture and the frames are found.
    ASSERT_TRUE(m_Court->AddFlipbook("BOOK", "REST", "SPARE", "F0", "F1", "F2"));
    const CourtFlipbook &book = m_Court->GetFlipbook(0);
    ASSERT_TRUE(book.target && book.rest && book.frames[2]);
    EXPECT_EQ(book.spare, nullptr);
    m_Court->StartCrowdReaction(120);
    std::vector<int> shown;
    RwRaster *last = RwTextureGetRaster(book.target);
    int updates = 0;
    while (m_Court->GetReactionMode() == crREACTING && updates < 1000) {
        m_Court->UpdateCrowdReaction();
        updates++;
        RwRaster *now = RwTextureGetRaster(book.target);
        // Only changes are noted, so a frame shown over many updates counts once. A change to the
        // rest picture matches none of the three frames and is not noted.
        if (now != last)
            for (int f = 0; f < 3; f++)
                if (now == RwTextureGetRaster(book.frames[f]))
                    shown.push_back(f);
        last = now;
    }
    // Five entries are the least that show the pattern of four beginning again.
    ASSERT_GE(shown.size(), 5u);
    // The book runs forwards and back without repeating the ends: 0, 1, 2, 1, then 0 again. Entry
    // 5, for example, is compared with pattern[1], which is 1.
    const int pattern[4] = {0, 1, 2, 1};
    for (size_t i = 0; i < shown.size(); i++)
        EXPECT_EQ(shown[i], pattern[i % 4]) << i;
    EXPECT_EQ(RwTextureGetRaster(book.target), RwTextureGetRaster(book.rest)) << "at rest when it ends";
    // Unlike a reaction without flipbooks, which ends exactly on its last frame, this one may run
    // on until the book is back at its rest picture.
    EXPECT_GE(updates, 120);
}

TEST_F(CourtRenderTest, CameraFlashPointsAreDrawnWhereTheFileSays)
{
    ASSERT_TRUE(LoadLitArena("COURTCENTRE 5 0 5\nCAMFLASH 10.5 2.25 -30\n"));
    ASSERT_EQ(m_Court->GetCameraFlashCount(), 1);
    // Points are kept as whole hundredths: 10.5 becomes 1050 and -30 becomes -3000. The court
    // centre at (5, 0, 5) is not added, neither here nor when the point is drawn below.
    EXPECT_EQ(m_Court->GetCameraFlash(0).x, 1050);
    EXPECT_EQ(m_Court->GetCameraFlash(0).y, 225);
    EXPECT_EQ(m_Court->GetCameraFlash(0).z, -3000);
    // Outside a reaction, and without the debug switch, nothing pops.
    m_Court->RenderCameraFlashes();
    EXPECT_TRUE(Im3DDraws().empty());
    m_DrawHost.m_FlashDebug = true;
    m_Court->RenderCameraFlashes();
    ASSERT_EQ(Im3DDraws().size(), 1u);
    const auto &v = Im3DDraws()[0].vertices;
    ASSERT_EQ(v.size(), 6u);  // in index order: (0, 1, 2), (0, 2, 3)
    float cx = 0, cy = 0, cz = 0;
    for (int i : {0, 1, 2, 5})
        cx += v[i].x / 4, cy += v[i].y / 4, cz += v[i].z / 4;
    EXPECT_NEAR(cx, 10.5f, 1e-4f);
    EXPECT_NEAR(cy, 2.25f, 1e-4f);
    EXPECT_NEAR(cz, -30.0f, 1e-4f);
    // Half transparent and slightly yellow: alpha 128, red and green 240, blue 230.
    EXPECT_EQ(v[0].color, (128u << 24) | (240u << 16) | (240u << 8) | 230u);
    EXPECT_EQ(StateValue(rwRENDERSTATEZWRITEENABLE), 1u);

    // During a reaction two random points pop on about one frame in 13.
    m_DrawHost.m_FlashDebug = false;
    Im3DDraws().clear();
    m_Court->StartCrowdReaction(1000);
    // At one in 13, 260 frames give about 20 draws. The bounds of 5 and 60 are wide, so the check
    // is on the rough rate and not on an exact random sequence.
    for (int i = 0; i < 260; i++)
        m_Court->RenderCameraFlashes();
    EXPECT_GT(Im3DDraws().size(), 5u);
    EXPECT_LT(Im3DDraws().size(), 60u);
    for (const auto &draw : Im3DDraws())
        EXPECT_EQ(draw.vertices.size(), 12u);
}

TEST_F(CourtRenderTest, RecordedCameraFlashesAreRelativeToTheCentre)
{
    ASSERT_TRUE(LoadLitArena("COURTCENTRE 1 0 -2\n"));
    RwFrame *frame = RwFrameCreate();
    RwV3d at = {4.5f, 3.0f, -10.25f};
    RwFrameTranslate(frame, &at, rwCOMBINEREPLACE);
    // The recorded point is taken from the view's frame, so that frame must be in place before
    // RecordCameraFlash runs.
    m_View.m_pViewFrame = frame;
    m_DrawHost.m_Onscreen = false;
    m_Court->RecordCameraFlash();
    EXPECT_EQ(m_Court->GetCameraFlashCount(), 0) << "only while the game is on screen";
    m_DrawHost.m_Onscreen = true;
    m_Court->RecordCameraFlash();
    ASSERT_EQ(m_Court->GetCameraFlashCount(), 1);
    // The centre is taken off before scaling: 4.5 - 1 = 3.5 gives 350, and -10.25 + 2 = -8.25
    // gives -825. Height stays at 3, as the centre's y is 0.
    EXPECT_EQ(m_Court->GetCameraFlash(0).x, 350);
    EXPECT_EQ(m_Court->GetCameraFlash(0).y, 300);
    EXPECT_EQ(m_Court->GetCameraFlash(0).z, -825);
    // The dump divides by 100 again and writes the point as a CAMFLASH line, relative to the
    // centre.
    m_Court->DumpCameraFlashes();
    EXPECT_TRUE(Contains("CAMFLASH\t\t3.500000, 3.000000, -8.250000\n"));
    RwFrameDestroy(frame);
}

namespace {

// Any texture but the digit 4.
RwTexture *ReadAllButFour(const RwChar *name, const RwChar *)
{
    // Returning null stands for a texture that cannot be read, so the court is left without that
    // one digit.
    if (std::string(name) == "speed4")
        return nullptr;
    RwRaster *raster = RwRasterCreate(2, 2, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    RwTexture *texture = RwTextureCreate(raster);
    if (texture)
        RwTextureSetName(texture, name);
    return texture;
}

} // namespace

TEST_F(CourtRenderTest, ClockShowsTheLocalTimeOnItsBoards)
{
    // SCOREBOARD switches the clock on; the digit pictures it shows are the ones for the serve
    // speed.
    ASSERT_TRUE(LoadLitArena("SCOREBOARD 1\nSERVESPEED 1\n"));
    RwTexDictionary *dict = m_Court->GetTexDictionary();
    RwTexture *boards[4];
    for (int i = 0; i < 4; i++) {
        RwRaster *raster = RwRasterCreate(2, 2, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
        boards[i] = RwTextureCreate(raster);
        RwTextureSetName(boards[i], ("OT_" + std::to_string(i + 1)).c_str());
        RwTexDictionaryAddTexture(dict, boards[i]);
        m_Court->SaveReplacedTexture(RwTextureGetName(boards[i]));
    }
    m_Court->UpdateClock();
    // The fake host's time is 09:47, one digit for each board from OT_1 to OT_4. A board shows a
    // digit by taking over its raster, so comparing rasters is enough.
    const int digits[4] = {0, 9, 4, 7};
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(RwTextureGetRaster(boards[i]), RwTextureGetRaster(m_Court->GetSpeedDigit(digits[i]))) << i;

    // Busy commentary, stream loads, replays and split screen leave the boards.
    RwRaster *shown = RwTextureGetRaster(boards[3]);
    // At 48 minutes the last board would change from 7 to 8, so an update that should have been
    // held back is visible there.
    m_DrawHost.m_Minutes = 48;
    // One flag at a time is raised and lowered again, so each has to stop the clock on its own.
    // The update after the loop, with all of them down, shows the 8.
    for (bool *flag : {&m_DrawHost.m_CommentaryBusy, &m_DrawHost.m_StreamLoading, &m_DrawHost.m_Replaying,
                       &m_DrawHost.m_SplitScreen}) {
        *flag = true;
        m_Court->UpdateClock();
        EXPECT_EQ(RwTextureGetRaster(boards[3]), shown);
        *flag = false;
    }
    m_Court->UpdateClock();
    EXPECT_EQ(RwTextureGetRaster(boards[3]), RwTextureGetRaster(m_Court->GetSpeedDigit(8)));
}

// The boards are found once per arena: an arena loaded after another shows
// the time on its own boards, never on the gone arena's.
TEST_F(CourtRenderTest, ClockFindsTheBoardsOfEachArena)
{
    // Adds four fresh boards to the dictionary of the arena that is loaded at the time of the
    // call, so it has to follow LoadLitArena.
    auto addBoards = [this](RwTexture **boards) {
        for (int i = 0; i < 4; i++) {
            RwRaster *raster = RwRasterCreate(2, 2, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
            boards[i] = RwTextureCreate(raster);
            RwTextureSetName(boards[i], ("OT_" + std::to_string(i + 1)).c_str());
            RwTexDictionaryAddTexture(m_Court->GetTexDictionary(), boards[i]);
            m_Court->SaveReplacedTexture(RwTextureGetName(boards[i]));  // its own raster back at the unload
        }
    };
    RwTexture *first[4];
    ASSERT_TRUE(LoadLitArena("SCOREBOARD 1\nSERVESPEED 1\n"));
    addBoards(first);
    m_Court->UpdateClock();
    ASSERT_EQ(RwTextureGetRaster(first[3]), RwTextureGetRaster(m_Court->GetSpeedDigit(7)));

    m_Court->Destroy();
    ASSERT_TRUE(LoadLitArena("SCOREBOARD 1\nSERVESPEED 1\n"));
    RwTexture *boards[4];
    addBoards(boards);
    // 21:58 differs from 09:47 on all four boards, so a board that was not updated cannot pass by
    // chance.
    m_DrawHost.m_Hours = 21;
    m_DrawHost.m_Minutes = 58;
    m_Court->UpdateClock();
    const int digits[4] = {2, 1, 5, 8};
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(RwTextureGetRaster(boards[i]), RwTextureGetRaster(m_Court->GetSpeedDigit(digits[i]))) << i;
}

TEST_F(CourtRenderTest, BoardsKeepTheirPictureWhenADigitIsMissing)
{
    // Must come before the load, which is when the digit textures are read.
    RwTextureSetReadCallBack(ReadAllButFour);
    ASSERT_TRUE(LoadLitArena("SCOREBOARD 1\nSERVESPEED 1\n"));
    ASSERT_EQ(m_Court->GetSpeedDigit(4), nullptr);
    RwTexDictionary *dict = m_Court->GetTexDictionary();
    std::vector<RwTexture *> boards;
    // Indices 0 to 3 are the clock's boards and 4 to 6 those of the serve speed, for the index
    // checks below.
    for (const char *name : {"OT_1", "OT_2", "OT_3", "OT_4", "SPEEDBA", "SPEEDBB", "SPEEDBC"}) {
        RwRaster *raster = RwRasterCreate(2, 2, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
        boards.push_back(RwTextureCreate(raster));
        RwTextureSetName(boards.back(), name);
        RwTexDictionaryAddTexture(dict, boards.back());
        m_Court->SaveReplacedTexture(name);
    }
    // Each board's own raster is kept, because a board whose digit is missing has to go on showing
    // exactly that one.
    std::vector<RwRaster *> before;
    for (RwTexture *board : boards)
        before.push_back(RwTextureGetRaster(board));
    m_Court->UpdateClock();  // 09:47: the third board would show 4
    m_Court->ShowServeSpeed(145);  // 1, 4, 5
    // Both boards that would show a 4 keep their picture, while the boards after them, with 7 and
    // 5, are still updated: a missing digit skips one board and does not end the update.
    EXPECT_EQ(RwTextureGetRaster(boards[2]), before[2]);
    EXPECT_EQ(RwTextureGetRaster(boards[5]), before[5]);
    EXPECT_EQ(RwTextureGetRaster(boards[3]), RwTextureGetRaster(m_Court->GetSpeedDigit(7)));
    EXPECT_EQ(RwTextureGetRaster(boards[6]), RwTextureGetRaster(m_Court->GetSpeedDigit(5)));
    for (RwTexture *board : boards)
        EXPECT_NE(RwTextureGetRaster(board), nullptr);
}

TEST_F(CourtRenderTest, WithoutScoreboardTheClockNeverChanges)
{
    ASSERT_TRUE(LoadLitArena("SERVESPEED 1\n"));
    RwTexDictionary *dict = m_Court->GetTexDictionary();
    RwRaster *raster = RwRasterCreate(2, 2, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    RwTexture *board = RwTextureCreate(raster);
    RwTextureSetName(board, "OT_2");
    RwTexDictionaryAddTexture(dict, board);
    // With a working clock OT_2 would take the raster of the 9; without SCOREBOARD in the arena it
    // keeps its own.
    m_Court->UpdateClock();
    EXPECT_EQ(RwTextureGetRaster(board), raster);
}

TEST(CourtSeats, SeatOffsetsTurnAboutTheVertical)
{
    // The turn changes x and z and leaves y alone. At 180 degrees both change sign, so seat 4,
    // expected at (0.57, 0.22, 1.1), lies at (-0.57, 0.22, -1.1) before the turn.
    const struct {
        int index;
        float angle;
        RwV3d expected;
    } cases[] = {
        {0, 0.0f, {0.73f, -0.28f, -1.1f}},
        {5, 0.0f, {-0.57f, 0.22f, -0.37f}},
        {3, 90.0f, {1.1f, -0.28f, -0.73f}},
        {4, 180.0f, {0.57f, 0.22f, 1.1f}},
    };
    for (const auto &c : cases) {
        RwV3d out = {};
        GetSeatOffset(c.index, c.angle, &out);
        EXPECT_NEAR(out.x, c.expected.x, 1e-5f) << c.index;
        EXPECT_NEAR(out.y, c.expected.y, 1e-5f) << c.index;
        EXPECT_NEAR(out.z, c.expected.z, 1e-5f) << c.index;
    }
    // An index beyond the seats writes nothing, so the caller's vector keeps its old value.
    // Callers must not count on it being zeroed.
    RwV3d untouched = {9.0f, 9.0f, 9.0f};
    GetSeatOffset(8, 0.0f, &untouched);
    EXPECT_EQ(untouched.x, 9.0f);
}

TEST_F(CourtRenderTest, CrowdSectionsOverlayTexturesAndTheCrowdTest)
{
    ASSERT_TRUE(LoadLitArena("DFFDIRECTORY STANDS\n"));
    // Static so that the lambda can use it without a capture. It outlives the test, so it is
    // cleared in case the test runs again in the same process.
    static std::vector<std::string> s_Sections;
    s_Sections.clear();
    m_Court->Passes().addCrowdSection = [](CCourt &, int slot, void *clump) {
        s_Sections.push_back(std::to_string(slot) + (clump ? " clump" : " null"));
    };
    m_Models.m_Calls.clear();
    m_Court->LoadCrowds();
    // The three stand models arrive in slots 0, 1 and 2, each with a loaded clump. The loop below
    // also expects each model to be unloaded again, so a clump is only there for the hook to use
    // during the call.
    EXPECT_EQ(s_Sections, (std::vector<std::string>{"0 clump", "1 clump", "2 clump"}));
    for (const char *file : {"CROBOT.DFF", "CROTOP.DFF", "CROSIDES.DFF"}) {
        EXPECT_TRUE(m_Models.Called(std::string("LoadDFF ") + m_Court->GetDFFDirectory() + "\\" + file)) << file;
        EXPECT_TRUE(m_Models.Called(std::string(file) + " snap 0.25 0.25")) << file;
        EXPECT_TRUE(m_Models.Called(std::string("UnloadClump ") + file)) << file;
    }

    // Overlay textures: read with linear filtering, at most 80.
    for (int i = 0; i < COURT_MAX_OVERLAY_TEXTURES; i++)
        ASSERT_TRUE(m_Court->AddOverlayTexture(("over" + std::to_string(i)).c_str(), nullptr)) << i;
    // The table is full, so one more is refused and the count stays as it was.
    EXPECT_FALSE(m_Court->AddOverlayTexture("one too many", nullptr));
    EXPECT_EQ(m_Court->GetOverlayTextureCount(), COURT_MAX_OVERLAY_TEXTURES);
    RwTexture *first = RwTexDictionaryFindNamedTexture(m_Court->GetTexDictionary(), "over0");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(RwTextureGetFilterMode(first), rwFILTERLINEAR);

    // The crowd test: a long reaction on, then quietened and ended.
    m_Court->SetCrowdTest(true);
    // Long enough to look endless to someone watching the crowd, yet it counts down like any other
    // reaction.
    EXPECT_EQ(m_Court->GetReactionFrames(), 180000);
    EXPECT_EQ(m_Court->GetReactionMode(), crREACTING);
    m_Court->SetCrowdTest(false);
    // Switching off sets the frames to 0 and quietens the crowd at once, but the mode changes only
    // on the next UpdateCrowdReaction, which is why one more update follows.
    EXPECT_EQ(m_Court->GetReactionFrames(), 0);
    EXPECT_EQ(m_DrawHost.m_Calls, std::vector<std::string>{"QuietenCrowd"});
    m_Court->UpdateCrowdReaction();
    EXPECT_EQ(m_Court->GetReactionMode(), crNONE);
}
