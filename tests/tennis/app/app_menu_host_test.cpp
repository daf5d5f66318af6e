// The menus' calls through the application's own hosts, as the running game
// makes them: the screen, loading and quit commands change the
// application's state, the menu camera commands aim and size the camera
// system's views, a recipe's camera swap moves the camera update to another view,
// the frame counter the menu list's scroll arrows blink by runs with the
// application's frames, PAUSESOUND and RESUMESOUND reach the sound manager,
// SKIPTOGAME on a started court brings the first point with the broadcast
// camera, and the model cache's visibility test looks through the current
// view.
#include "AppCourtFixture.h"
#include "AppFixture.h"
#include "Camera.h"
#include "CameraDef.h"
#include "Clumps.h"
#include "MenuHost.h"
#include "MenuOverlay.h"
#include "RecordingSoundBackEnd.h"
#include "SoundManager.h"
#include "win32_message.h"

#include <functional>
#include <string>

namespace {

const RwMatrix &ViewMatrix(int view) { return *RwFrameGetMatrix(gc_Camera.GetViewFrame(view)); }

void ExpectVector(const RwV3d &actual, float x, float y, float z, const char *what)
{
    EXPECT_NEAR(actual.x, x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, z, 1e-5f) << what;
}

class AppMenuHostTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        m_App->Initialize();
    }
    void Run(const char *name, const char *script)
    {
        m_Scripts.AddScript(name, script);
        ASSERT_TRUE(gc_MenuScriptHandler.LoadTextScript(name));
    }
};

TEST_F(AppMenuHostTest, CameraCommandsAimAndSizeTheMenuViews)
{
    // The menu worlds' start aims both menu views from (0, 0, 10) at the origin.
    for (int view : {1, 5}) {
        ExpectVector(ViewMatrix(view).pos, 0.0f, 0.0f, 10.0f, "start position");
        ExpectVector(ViewMatrix(view).at, 0.0f, 0.0f, -1.0f, "start direction");
    }

    Run("aim", "SETCAMERA 1 3 4 10 3 4 0\nSETCAMERA 2 0 0 -5 0 0 0\nSETCAMERAFOV 2 0.5\n"
               "SETCAMERA2SIZE 16 32 128 64\n");
    ExpectVector(ViewMatrix(1).pos, 3.0f, 4.0f, 10.0f, "SETCAMERA 1");
    ExpectVector(ViewMatrix(1).at, 0.0f, 0.0f, -1.0f, "SETCAMERA 1");
    ExpectVector(ViewMatrix(5).pos, 0.0f, 0.0f, -5.0f, "SETCAMERA 2");
    ExpectVector(ViewMatrix(5).at, 0.0f, 0.0f, 1.0f, "SETCAMERA 2");
    EXPECT_FLOAT_EQ(gc_Camera.GetViewFOV(5), 0.5f);
    RwRaster *raster = RwCameraGetRaster(gc_Camera.GetCamera(5));
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(RwRasterGetWidth(raster), 128);
    EXPECT_EQ(RwRasterGetHeight(raster), 64);

    Run("reset", "RESETCAMERA 1\nRESETCAMERA 2\n");
    ExpectVector(ViewMatrix(1).pos, 0.0f, 0.0f, 10.0f, "RESETCAMERA 1");
    ExpectVector(ViewMatrix(5).pos, 0.0f, 0.0f, 10.0f, "RESETCAMERA 2");
    EXPECT_FLOAT_EQ(gc_Camera.GetViewFOV(1), 0.8f);
    EXPECT_FLOAT_EQ(gc_Camera.GetViewFOV(5), 1.0f);
}

// Each script command that reaches the application through the menu host,
// checked in the application's own state.
TEST_F(AppMenuHostTest, ScriptCommandsLandInTheApplication)
{
    Run("variables", "INT GAMMA\nSET GAMMA 7\n");
    struct Case {
        const char *m_Line;
        std::function<bool()> m_Landed;
    };
    const Case cases[] = {
        {"WIDESCREEN 1", [] { return gc_Camera.GetWidescreen(); }},
        {"WIDESCREEN 0", [] { return !gc_Camera.GetWidescreen(); }},
        {"SCREENPOS 12 -3", [] { return gc_Camera.GetScreenX() == 12 && gc_Camera.GetScreenY() == -3; }},
        // Not written back to the menu variable.
        {"GAMMA 40", [] { return gc_Camera.GetGamma() == 40 && Variable("GAMMA") == 7; }},
        {"DISABLEREALTIMELOADING", [this] { return !m_App->GetLoadingQueue().IsEnabled(); }},
        {"ENABLEREALTIMELOADING", [this] { return m_App->GetLoadingQueue().IsEnabled(); }},
        {"INITIALIZEGAME 1", [this] { return !m_App->IsDeferredLoading(); }},
        {"QUIT", [] {
             MSG message;
             return PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) && message.message == WM_QUIT;
         }},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.m_Line);
        const std::string name = "line" + std::to_string(n++);
        Run(name.c_str(), (std::string(c.m_Line) + "\n").c_str());
        EXPECT_TRUE(c.m_Landed());
    }
    // The engine here runs on the test device, not Direct3D 8: no menu movies.
    EXPECT_FALSE(gc_MenuScriptHandler.GetHost()->HasVideoDevice());
}

TEST_F(AppMenuHostTest, TheRecipesCameraSwapMovesTheUpdateToTheOtherView)
{
    IMenuOverlay *overlay = gc_MenuScriptHandler.GetOverlay();
    ASSERT_NE(overlay, nullptr);
    gc_Camera.SetCurrentView(1);
    gc_Camera.BeginUpdate(0);
    overlay->SwapCamera(5);
    EXPECT_EQ(gc_Camera.GetCurrentView(), 5);
    EXPECT_TRUE(gc_Camera.IsBegun(5));
    EXPECT_FALSE(gc_Camera.IsBegun(1));
    overlay->SwapCamera(1);
    EXPECT_EQ(gc_Camera.GetCurrentView(), 1);
    EXPECT_TRUE(gc_Camera.IsBegun(1));
    EXPECT_FALSE(gc_Camera.IsBegun(5));
    gc_Camera.EndUpdate();
}

// The scroll arrows show while the counter modulo 12 is above 4: the counter
// must move with the application's frames.
TEST_F(AppMenuHostTest, TheFrameCounterRunsWithTheApplicationsFrames)
{
    m_App->SetFrontendBuildPending(false);
    IMenuOverlay *overlay = gc_MenuScriptHandler.GetOverlay();
    ASSERT_NE(overlay, nullptr);
    const int before = overlay->GetFrameCounter();
    for (int frame = 0; frame < 12; frame++)
        m_App->Update(1.0f / 60.0f);
    EXPECT_EQ(overlay->GetFrameCounter(), before + 12);
    EXPECT_EQ(gc_MenuScriptHandler.GetHost()->GetFrameCounter(), before + 12);
}

TEST_F(AppMenuHostTest, PauseSoundAndResumeSoundReachTheSoundManager)
{
    RecordingSoundBackEnd backEnd;
    gc_Sound.SetBackEnd(&backEnd);
    Run("pause", "PAUSESOUND\n");
    EXPECT_TRUE(backEnd.m_Paused);
    Run("resume", "RESUMESOUND\n");
    EXPECT_FALSE(backEnd.m_Paused);
    gc_Sound.SetBackEnd(nullptr);
}

class AppCourtMenuHostTest : public AppCourtFixture {};

// On a started court (the arena's intro camera), the scripts' SKIPTOGAME
// plays the first point at once, view 0 takes the broadcast camera and the
// menus' view is current again.
TEST_F(AppCourtMenuHostTest, SkipToGameStartsThePointWithTheDefaultCamera)
{
    gc_Camera.SetCurrentView(0);
    ASSERT_NE(gc_Camera.GetCurrentCameraDef(), nullptr);
    ASSERT_STREQ(gc_Camera.GetCurrentCameraDef()->GetName(), "INTROCAM");
    ASSERT_FALSE(gc_GameState.IsPointInPlay());
    MemoryScriptSource scripts;
    scripts.AddScript("skip", "SKIPTOGAME\n");
    gc_MenuScriptHandler.SetScriptSource(&scripts);
    ASSERT_TRUE(gc_MenuScriptHandler.LoadTextScript("skip"));
    gc_MenuScriptHandler.SetScriptSource(nullptr);
    EXPECT_TRUE(gc_GameState.IsPointInPlay());
    EXPECT_EQ(gc_Camera.GetCurrentView(), 1);
    gc_Camera.SetCurrentView(0);
    ASSERT_NE(gc_Camera.GetCurrentCameraDef(), nullptr);
    EXPECT_EQ(gc_Camera.GetCurrentCameraMode(), CAMERA_MODE_PLAYER);
}

// The model cache's visibility test looks through the camera system's
// current view, also outside a camera update (the engine then has no
// current camera): the ball model in front of view 0's camera is visible,
// behind it it is not.
TEST_F(AppCourtMenuHostTest, TheModelCacheSeesThroughTheCurrentView)
{
    gc_Camera.SetCurrentView(0);
    gc_Camera.Process(1.0f / 60.0f);
    // One update brings the camera's frustum to where it now stands.
    gc_Camera.BeginUpdate(0);
    gc_Camera.EndUpdate();
    ASSERT_EQ(RwCameraGetCurrentCamera(), nullptr);
    RpClump *ball = gc_Clumps.Find("ballm.dff");
    ASSERT_NE(ball, nullptr);
    RpAtomic *atomic = gc_Clumps.GetClumpAtomic(ball);
    ASSERT_NE(atomic, nullptr);
    const RwMatrix &view = *RwFrameGetLTM(gc_Camera.GetViewFrame(0));
    for (float distance : {10.0f, -10.0f}) {
        CClumps::SetClumpPosition(ball, view.pos.x + view.at.x * distance, view.pos.y + view.at.y * distance,
                                  view.pos.z + view.at.z * distance);
        EXPECT_EQ(CClumps::IsAtomicVisible(atomic, true), distance > 0.0f) << distance;
    }
}

} // namespace
