// The handler's menu worlds, their lights and the menu camera commands on the
// engine's fake device with files in memory, against a recording host; and
// the backdrop's layers against a recording overlay.
#include "FakeMenuServices.h"
#include "MenuBackdrop.h"
#include "MenuImage.h"
#include "MenuTestFixture.h"
#include "RecordingMenuOverlay.h"
#include "engine_fixture.h"
#include "memory_files.h"
#include "rpworld.h"
#include "world/fake_world_platform.h"
#include "world_chunk_builder.h"
#include "world_stream_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using ostelin::test::MemoryFiles;

// Every test runs script lines through Run and then looks in two places: the host's recorded calls
// for aiming and field of view, and the RenderWare cameras, lights and worlds themselves for clip
// planes, colours and membership. The fixture makes both cameras and destroys them, while the
// handler makes the worlds and lights. The engine has to be started before the cameras are
// created, and everything made on it has to be gone before it is shut down.
class MenuWorldsTest : public MenuTest {
protected:
    // RenderWare accepts plugins only between initialising and opening the engine, so this is
    // passed to EngineStartForTest as a callback and not called from SetUp.
    static bool AttachWorld() { return RpWorldPluginAttach() == TRUE; }
    void SetUp() override
    {
        MenuTest::SetUp();
        ostelin::test::FakeWorldPlatform::Get().Reset();
        ASSERT_TRUE(ostelin::test::EngineStartForTest(ostelin::test::kPlainMode, 0, AttachWorld));
        MemoryFiles::Get().Install();
        m_Handler.SetHost(&m_Host);
        m_Camera0 = RwCameraCreate();
        m_Camera1 = RwCameraCreate();
    }
    void TearDown() override
    {
        // The worlds have the cameras and lights added to them, so they go before the cameras, and
        // all of it goes while the engine still runs.
        m_Handler.Reset();
        m_Handler.DestroyMenuWorlds();
        RwCameraDestroy(m_Camera0);
        RwCameraDestroy(m_Camera1);
        ostelin::test::EngineShutdownForTest();
        MenuTest::TearDown();
    }
    // Runs top-level statements in the handler.
    void Run(const std::string &text)
    {
        // Clearing first means Calls() after a Run lists what that text alone caused. A failed
        // ASSERT_TRUE here leaves only Run, not the test that called it.
        m_Host.m_Calls.clear();
        ASSERT_TRUE(Load(text + "\n"));
    }
    std::string Calls() const
    {
        std::string out;
        for (const std::string &call : m_Host.m_Calls)
            out += (out.empty() ? "" : "; ") + call;
        return out;
    }
    static RwRGBAReal Colour(RpLight *light) { return *RpLightGetColor(light); }
    // A RenderWare directional light shines along the at vector of its frame, so this vector is
    // the light's direction.
    static RwV3d At(RpLight *light) { return RwFrameGetMatrix(RpLightGetFrame(light))->at; }

    FakeMenuHost m_Host;
    RwCamera *m_Camera0 = nullptr;
    RwCamera *m_Camera1 = nullptr;
};

TEST_F(MenuWorldsTest, CreatedOnceWithBlackAmbientAndWhiteDirectionalLights)
{
    m_Handler.CreateMenuWorlds(m_Camera0, m_Camera1);
    // The first number of a LookAt is the host's view: 1 for the camera of world 0 and 5 for that
    // of world 1. The eye position and the target follow.
    EXPECT_EQ(Calls(), "LookAt 1 0 0 10 0 0 0; LookAt 5 0 0 10 0 0 0");
    for (int index = 0; index < MENU_WORLDS; ++index) {
        const CMenuWorld *world = m_Handler.GetMenuWorld(index);
        ASSERT_NE(world->m_World, nullptr);
        EXPECT_EQ(RpLightGetWorld(world->m_Ambient), world->m_World);
        EXPECT_EQ(RpLightGetWorld(world->m_Directional), world->m_World);
        EXPECT_EQ(Colour(world->m_Ambient).red, 0.0f);
        EXPECT_EQ(Colour(world->m_Ambient).alpha, 1.0f);
        EXPECT_EQ(Colour(world->m_Directional).green, 1.0f);
        EXPECT_EQ(RwCameraGetWorld(world->m_Camera), world->m_World);
    }
    EXPECT_FLOAT_EQ(RwCameraGetNearClipPlane(m_Camera0), 0.25f);
    EXPECT_FLOAT_EQ(RwCameraGetFarClipPlane(m_Camera1), 200.0f);
    // 150 degrees about x, then 30 about y: the light points down and away.
    RwV3d at = At(m_Handler.GetMenuWorld(0)->m_Directional);
    EXPECT_NEAR(at.x, -0.5f * 0.8660254f, 1e-5f);
    EXPECT_NEAR(at.y, -0.5f, 1e-5f);
    EXPECT_NEAR(at.z, -0.8660254f * 0.8660254f, 1e-5f);

    // A second call only re-aims: the worlds and lights stay.
    RpWorld *first = m_Handler.GetMenuWorld(0)->m_World;
    RpLight *light = m_Handler.GetMenuWorld(0)->m_Ambient;
    m_Handler.CreateMenuWorlds(m_Camera0, m_Camera1);
    EXPECT_EQ(m_Handler.GetMenuWorld(0)->m_World, first);
    EXPECT_EQ(m_Handler.GetMenuWorld(0)->m_Ambient, light);
    // Releasing leaves world 0 in place as well. The fixture's DestroyMenuWorlds is the call that
    // ends it.
    m_Handler.ReleaseMenuWorlds();
    EXPECT_EQ(m_Handler.GetMenuWorld(0)->m_World, first);
}

TEST_F(MenuWorldsTest, LoadWorldAimsFromAboveAndResetCameraFromLevel)
{
    m_Handler.CreateMenuWorlds(m_Camera0, m_Camera1);
    MemoryFiles::Get().Put("FRONTEND\\STAGE.BSP", ostelin::test::WorldChunk(ostelin::test::WorldDesc{}));
    Run("LOADWORLD \"FRONTEND\\STAGE.BSP\"");
    EXPECT_TRUE(Contains("LOADWORLD FRONTEND\\STAGE.BSP"));
    // Loading puts the eye at height 1, where creating the worlds and RESETCAMERA put it at 0.
    EXPECT_EQ(Calls(), "LookAt 1 0 1 10 0 0 0");
    const CMenuWorld *world = m_Handler.GetMenuWorld(0);
    ASSERT_NE(world->m_World, nullptr);
    // The lights and the camera made with the first world have to be moved into the loaded one, or
    // it would be drawn unlit or not at all.
    EXPECT_EQ(RpLightGetWorld(world->m_Directional), world->m_World);
    EXPECT_EQ(RwCameraGetWorld(m_Camera0), world->m_World);

    // An odd near plane is set by hand so that the 0.25 read below can only come from RESETCAMERA.
    RwCameraSetNearClipPlane(m_Camera0, 3.0f);
    Run("RESETCAMERA 1");
    EXPECT_EQ(Calls(), "LookAt 1 0 0 10 0 0 0; SetFOV 0.8 1");
    EXPECT_FLOAT_EQ(RwCameraGetNearClipPlane(m_Camera0), 0.25f);
    // Script cameras 1 and 2 are the host's views 1 and 5, and each has its own default field of
    // view: 0.8 for the first and 1 for the second.
    Run("RESETCAMERA 2");
    EXPECT_EQ(Calls(), "LookAt 5 0 0 10 0 0 0; SetFOV 1 5");

    // A file without a world leaves world 0 without one; nothing is drawn.
    Lines().clear();
    MemoryFiles::Get().Put("FRONTEND\\TEXT.BSP", {'n', 'o', 't', ' ', 'a', ' ', 'w', 'o', 'r', 'l', 'd'});
    Run("LOADWORLD \"FRONTEND\\TEXT.BSP\"");
    EXPECT_EQ(m_Handler.GetMenuWorld(0)->m_World, nullptr);
    EXPECT_TRUE(Contains("holds no readable world"));
    // World 0 is already empty here, so this load also covers having no old world to replace.
    Run("LOADWORLD \"FRONTEND\\MISSING.BSP\"");
    EXPECT_EQ(m_Handler.GetMenuWorld(0)->m_World, nullptr);
    // Light commands on a missing world change nothing and do not crash.
    m_Handler.AddMenuLights(0);
    m_Handler.RemoveMenuLights(0);
    m_Handler.RestoreDirectionalLight(nullptr, 0);
}

TEST_F(MenuWorldsTest, CameraCommandsAddressOnlyMenuCameras)
{
    m_Handler.CreateMenuWorlds(m_Camera0, m_Camera1);
    struct Case {
        const char *line;
        const char *calls;
        bool traced;
    };
    // SETCAMERA, RESETCAMERA and SETCAMERAFOV count the cameras from 1, while SETCAMERANEARFARCLIP
    // counts from 0. So 2 is a good number for the first three and refused by the last. A refused
    // number makes no host call and leaves a trace line. Sizes lose their fraction: 300.9 becomes
    // 300.
    const Case cases[] = {
        {"SETCAMERA 2 1 2 3 4 5 6", "LookAt 5 1 2 3 4 5 6", false},
        {"SETCAMERA 1 0 0 5 0 0 0", "LookAt 1 0 0 5 0 0 0", false},
        {"SETCAMERAFOV 2 1.5", "SetFOV 1.5 5", false},
        {"SETCAMERA2SIZE 10 20 300.9 200", "SubRaster 5 0 10 20 300 200", false},
        {"SETCAMERA 0 1 2 3 4 5 6", "", true},
        {"SETCAMERA 3 1 2 3 4 5 6", "", true},
        {"RESETCAMERA -1", "", true},
        {"SETCAMERAFOV 7 1", "", true},
        {"SETCAMERANEARFARCLIP 2 1 2", "", true},
        {"SETCAMERANEARFARCLIP -1 1 2", "", true},
    };
    for (const Case &c : cases) {
        // Contains searches all the lines traced so far, so a refusal left over from an earlier
        // case would make a good command look refused.
        Lines().clear();
        Run(c.line);
        EXPECT_EQ(Calls(), c.calls) << c.line;
        EXPECT_EQ(Contains("no menu camera"), c.traced) << c.line;
    }
    // The clip planes are set on the RenderWare camera directly, so they are read back from it and
    // not from the host's calls.
    Run("SETCAMERANEARFARCLIP 0 0.5 100");
    EXPECT_FLOAT_EQ(RwCameraGetNearClipPlane(m_Camera0), 0.5f);
    EXPECT_FLOAT_EQ(RwCameraGetFarClipPlane(m_Camera0), 100.0f);
    Run("SETCAMERANEARFARCLIP 1 2 50");
    EXPECT_FLOAT_EQ(RwCameraGetNearClipPlane(m_Camera1), 2.0f);
    EXPECT_FLOAT_EQ(RwCameraGetFarClipPlane(m_Camera1), 50.0f);
    // Several commands in one load reach the host in script order. INITIALIZEGAME drops the
    // fraction of 3.7, and UPDATESCORES makes no host call.
    Run("SETCAMERAFOV 2 0.5\nINITIALIZEGAME 3.7\nENABLEREALTIMELOADING\nDISABLEREALTIMELOADING\n"
        "UPDATESCORES");
    EXPECT_EQ(Calls(), "SetFOV 0.5 5; InitializeGame 3; RealTimeLoading 1; RealTimeLoading 0");
}

TEST_F(MenuWorldsTest, LightCommandsColourAndTurnWorldZeroOnly)
{
    m_Handler.CreateMenuWorlds(m_Camera0, m_Camera1);
    // None of these commands names a world; they change world 0. World 1 is read below to show
    // that it keeps its white light and its old direction.
    Run("AMBIENTLIGHT 0.5 0.25 0 1\nDIRECTLIGHT 0 0 1 1\nDIRECTLIGHTDIRECTION 90 0 45");
    const CMenuWorld *world0 = m_Handler.GetMenuWorld(0);
    const CMenuWorld *world1 = m_Handler.GetMenuWorld(1);
    EXPECT_EQ(Colour(world0->m_Ambient).red, 0.5f);
    EXPECT_EQ(Colour(world0->m_Ambient).green, 0.25f);
    EXPECT_EQ(Colour(world0->m_Directional).red, 0.0f);
    EXPECT_EQ(Colour(world0->m_Directional).blue, 1.0f);
    EXPECT_EQ(Colour(world1->m_Directional).red, 1.0f);
    // 90 about x turns (0, 0, 1) into (0, -1, 0). The third angle, 45, does not change that y.
    RwV3d at = At(world0->m_Directional);  // turned 90 degrees about x: along -y
    EXPECT_NEAR(at.y, -1.0f, 1e-5f);
    EXPECT_NEAR(At(world1->m_Directional).y, -0.5f, 1e-5f);

    // The recipes' SETLIGHTS: out of world 0 and back, once each.
    m_Handler.RemoveMenuLights(0);
    EXPECT_EQ(RpLightGetWorld(world0->m_Ambient), nullptr);
    EXPECT_EQ(RpLightGetWorld(world0->m_Directional), nullptr);
    m_Handler.RemoveMenuLights(0);
    m_Handler.AddMenuLights(0);
    m_Handler.AddMenuLights(0);
    EXPECT_EQ(RpLightGetWorld(world0->m_Directional), world0->m_World);
    EXPECT_EQ(RpLightGetWorld(world1->m_Ambient), world1->m_World);

    // A model's own light takes the directional light's place while it draws.
    RpLight *own = RpLightCreate(rpLIGHTTYPEDIRECTIONAL);
    // Sets up by hand the state that RestoreDirectionalLight expects: the menu's directional light
    // out of the world and the model's own in it.
    RpWorldRemoveLight(world0->m_World, world0->m_Directional);
    RpWorldAddLight(world0->m_World, own);
    m_Handler.RestoreDirectionalLight(own, 0);
    EXPECT_EQ(RpLightGetWorld(own), nullptr);
    EXPECT_EQ(RpLightGetWorld(world0->m_Directional), world0->m_World);
    // The test made this light and has to free it, which it can do now that the restore has taken
    // it out of the world.
    RpLightDestroy(own);
}

// The backdrop's angle is static and therefore outlives each test's handler. It is set to 0 before
// and after every test, so that the tile positions do not depend on which test ran before.
class BackdropTest : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        m_Handler.SetOverlay(&m_Overlay);
        m_Handler.SetHost(&m_Host);
        CMenuBackdrop::SetAngle(0.0f);
    }
    void TearDown() override
    {
        CMenuBackdrop::SetAngle(0.0f);
        MenuTest::TearDown();
    }
    void AddHandlerImage(const char *name)
    {
        // The image gets a name and no picture. That is enough for the backdrop to find it, as the
        // overlay only records the name.
        CMenuImage *image = new CMenuImage(&m_Handler);
        image->SetName(name);
        m_Handler.AddImage(image);
    }
    RecordingMenuOverlay m_Overlay;
    FakeMenuHost m_Host;
};

TEST_F(BackdropTest, GradientAlwaysThenGridAndMapWhenLoaded)
{
    const std::string gradient =
        "ClearTexture; SetQuadRect 0 0 640 448; "
        "SetVertexRed 0 97; SetVertexGreen 0 136; SetVertexBlue 0 145; SetVertexAlpha 0 255; "
        "SetVertexRed 1 97; SetVertexGreen 1 136; SetVertexBlue 1 145; SetVertexAlpha 1 255; "
        "SetVertexRed 2 139; SetVertexGreen 2 173; SetVertexBlue 2 113; SetVertexAlpha 2 255; "
        "SetVertexRed 3 139; SetVertexGreen 3 173; SetVertexBlue 3 113; SetVertexAlpha 3 255; "
        "DrawQuad; Flush";
    // With neither image in the handler only the gradient is drawn, yet the angle still advances
    // by 0.01 for each Render.
    m_Handler.GetBackdrop().Render();
    EXPECT_EQ(m_Overlay.Take(), gradient);
    EXPECT_FLOAT_EQ(CMenuBackdrop::GetAngle(), 0.01f);

    AddHandlerImage("grid");
    AddHandlerImage("worldmap");
    m_Overlay.m_Pulse = 1.0f;
    CMenuBackdrop::SetAngle(0.0f);
    m_Handler.GetBackdrop().SetRenderAlpha(0.5f);
    m_Handler.GetBackdrop().Render();
    std::string calls = m_Overlay.Take();
    // The grid: pulse 1 gives alpha 80, additive; nine tiles from (0, -96).
    std::string grid = "SetImageTexture grid; SetQuadColour 255 255 255 80; SetRenderState 10 5; SetRenderState 11 2; "
                       "SetQuadRect 0 -96 256 256; SetQuadUVs 0 0 1 1; DrawTexturedQuad; "
                       "SetQuadRect 256 -96 256 256";
    // At angle 0 the offsets are cos(0) * 48 - 48 = 0 and sin(0) * 96 - 96 = -96. Tiles of 256
    // then give columns 0, 256, 512 and rows -96, 160, 416, so the last tile is the one at 512
    // 416. The grid keeps alpha 80 although the render alpha is one half.
    EXPECT_NE(calls.find(grid), std::string::npos) << calls;
    EXPECT_NE(calls.find("SetQuadRect 512 416 256 256; SetQuadUVs 0 0 1 1; DrawTexturedQuad; Flush; "
                         "SetRenderState 10 5; SetRenderState 11 6"),
              std::string::npos);
    // Half render alpha: the gradient at 127, the map at 8.
    EXPECT_NE(calls.find("SetVertexAlpha 3 127; DrawQuad"), std::string::npos);
    EXPECT_NE(calls.find("SetRenderState 10 2; SetRenderState 11 2; SetImageTexture worldmap; "
                         "SetVertexRed 0 24; SetVertexGreen 0 34; SetVertexBlue 0 36; SetVertexAlpha 0 8"),
              std::string::npos);
    // States 10 and 11 go back to 5 and 6 after the grid and again after the map, so the blending
    // of one layer does not carry over to what is drawn next.
    EXPECT_NE(calls.find("SetVertexAlpha 3 8; SetQuadRect 0 80 640 368; SetQuadUVs 0 0 1 1; DrawTexturedQuad; "
                         "Flush; SetRenderState 10 5; SetRenderState 11 6"),
              std::string::npos);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), 'T') > 0, true);

    // The drift: cos and sin(2a) offsets at a = 1 after the frame before moved it.
    CMenuBackdrop::SetAngle(0.99f);
    m_Overlay.m_Pulse = 0.0f;
    m_Handler.GetBackdrop().Render();
    calls = m_Overlay.Take();
    char first[160];
    // The expected numbers go through the same float arithmetic and are printed with %g, because
    // the comparison is of text. With pulse 0 the alpha is 16, the low end of the range that
    // reached 80 above.
    snprintf(first, sizeof first, "SetQuadColour 255 255 255 16; SetRenderState 10 5; SetRenderState 11 2; SetQuadRect %g %g",
             (double)(cosf(0.99f) * 48.0f - 48.0f), (double)(sinf(2.0f * 0.99f) * 96.0f - 96.0f));
    EXPECT_NE(calls.find(first), std::string::npos) << calls;
    CMenuBackdrop::SetAngle(6.28f);
    m_Handler.GetBackdrop().Render();
    // 6.28 + 0.01 = 6.29, and 6.29 - 6.283 leaves 0.007: the excess is kept and not reset to 0, so
    // the drift does not jump.
    EXPECT_NEAR(CMenuBackdrop::GetAngle(), 0.007f, 1e-5f);  // wraps at 6.283
}

TEST_F(BackdropTest, HandlerDrawsTheBackdropFirstWhileEnabled)
{
    ASSERT_TRUE(Load("MENU Main\nEND\nGOTOMENU Main\n"));
    m_Handler.Render();
    std::string calls = m_Overlay.Take();
    // rfind with position 0 can match only at the start, so this checks that the backdrop's calls
    // come first.
    EXPECT_EQ(calls.rfind("ClearTexture; SetQuadRect 0 0 640 448;", 0), 0u) << calls;
    EXPECT_EQ(m_Host.m_Overlay, "begin end ");
    EXPECT_EQ(m_Host.m_MenuViews, 1);

    ASSERT_TRUE(Load("DISABLEBACKDROP\n"));
    EXPECT_FALSE(m_Handler.IsBackdropEnabled());
    // Page Main is empty, so with the backdrop off nothing at all reaches the overlay.
    m_Handler.Render();
    EXPECT_EQ(m_Overlay.Take(), "");
    ASSERT_TRUE(Load("DISABLEBACKDROPANIM\nSETBACKDROPTEXTURE grid\n"));
    EXPECT_FALSE(m_Handler.GetBackdrop().IsAnimated());
    ASSERT_TRUE(Load("ENABLEBACKDROPANIM\n"));
    EXPECT_TRUE(m_Handler.GetBackdrop().IsAnimated());
    // The backdrop was still off after DISABLEBACKDROP, so one of the commands in the two loads
    // since then has switched it on again.
    EXPECT_TRUE(m_Handler.IsBackdropEnabled());
}

}  // namespace
