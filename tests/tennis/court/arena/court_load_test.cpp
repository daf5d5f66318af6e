// Loading and unloading arenas: Load's defaults and paths, what carries over
// from one arena to the next and what does not, the serve-speed boards, the
// court lines, the ball lights and lighting modes, and repeated cycles that
// must leave the model cache and the engine's memory where they started.
#include "CourtFixture.h"

#include <cmath>

namespace {

// These tests drive the court through whole arena lifetimes: COURT.INF text goes in through the
// fixture, Load builds the arena, and the checks read the court's getters and the calls noted by
// m_Host and m_Models. Several tests load a second arena into the same court, because what
// survives Destroy is as much the subject as what Load sets. Where textures were swapped,
// RestoreReplacedTextures comes before Destroy. The ball lights are made before the arena is
// loaded, apart from it, and the lighting tests then move them in and out of its world.
TEST_F(CourtTest, LoadSetsDefaultsAndReadsTheArenaFiles)
{
    // The first arena moves settings off their defaults, so a value left over from it can be told
    // from one set by the second load. COURTWIDTH, for example, is 1 here and must read 21.973
    // further down.
    ASSERT_TRUE(LoadArena("COURTWIDTH 1\nCOURTLENGTH 2\nREPLAYCAMERAHEIGHT 3\nPLAYERCHAIRSOFFSET 4\nARENASIZE 1\n"
                          "CAMFLASH 1 1 1\nCOLCYL 1 1 1 1 1\nDFF LINES 0 0 0 0\nBALLCOLOR 0 0 0\n"));
    m_Court->Destroy();
    // Emptied so that the Called checks below can be met only by the second load.
    m_Host.m_Calls.clear();
    // A blank COURT.INF gives no keyword, so what is read afterwards comes from Load itself. The
    // false argument loads the arena for doubles, which is why the paths below carry .DBL.
    ASSERT_TRUE(LoadArena("\n", false));
    EXPECT_EQ(m_Court->GetCourtWidth(), 21.973f);
    EXPECT_EQ(m_Court->GetCourtLength(), 42.34f);
    EXPECT_EQ(m_Court->GetReplayCameraHeight(), 3.0f);
    EXPECT_EQ(m_Court->GetPlayerChairsOffset(), 2.8f);
    EXPECT_EQ(m_Court->GetPlayerChairsXOffset(), -7.8f);
    EXPECT_EQ(m_Court->GetPlayerChairsYOffset(), 0.1f);
    EXPECT_EQ(m_Court->GetArenaSize(), 2);
    EXPECT_EQ(m_Court->GetCameraFlashCount(), 0);
    EXPECT_EQ(m_Court->GetColCylinderCount(), 0);
    EXPECT_EQ(m_Court->GetCourtLineClump(), nullptr);
    EXPECT_EQ(m_Court->GetBallColour()->blue, 1.0f);
    EXPECT_EQ(m_Court->GetBallScale(), 1.0f);
    EXPECT_TRUE(m_Court->ArePlayersVisible());
    EXPECT_FALSE(m_Court->IsSingles());
    // The two strings differ in the trailing backslash: the arena directory is a prefix for file
    // names such as CAMERA.INF, the texture one is not.
    EXPECT_STREQ(m_Court->GetArenaDirectory(), "ARENAS\\TEST.DBL\\");
    EXPECT_STREQ(m_Court->GetTexDirectory(), "ARENAS\\TEST.DBL");
    EXPECT_TRUE(m_Host.Called("LoadCameraInf ARENAS\\TEST.DBL\\CAMERA.INF"));
    EXPECT_TRUE(m_Host.Called("WriteTexDictionary ARENAS\\TEST.DBL\\COURT.TXD"));
    // 64 goes with the default arena size 2; a size 1 arena gets 16, as SmallArenaAndCourtLines
    // checks.
    EXPECT_TRUE(m_Host.Called("SetScreenCellSize 1 64"));
    EXPECT_TRUE(m_Host.Called("DumpTexDictionary"));
    // The host's menu slot and RenderWare's current dictionary both point at the court's
    // dictionary. Destroy has to clear both, or they would be left pointing at a dictionary that
    // is gone.
    EXPECT_EQ(m_Host.m_MenuSlot3, m_Court->GetTexDictionary());
    EXPECT_EQ(RwTexDictionaryGetCurrent(), m_Court->GetTexDictionary());
    EXPECT_EQ(m_Models.m_Directory, "MODELS");
    // Particles draw through the driver, which these tests do not run: the
    // emitter is asked for and its absence logged.
    EXPECT_FALSE(m_Court->IsClayDustMade());
    EXPECT_TRUE(Contains("Clay dust emitter not made"));
    EXPECT_EQ(m_Court->GetCloudPosition(), 21.5f);
    EXPECT_TRUE(Contains("Times Entered Court is"));

    m_Court->Destroy();
    EXPECT_EQ(m_Host.m_MenuSlot3, nullptr);
    EXPECT_EQ(RwTexDictionaryGetCurrent(), nullptr);
    EXPECT_TRUE(m_Host.Called("DestroyCameraDefs"));
    EXPECT_FALSE(m_Court->IsClayDustMade());
}

TEST_F(CourtTest, MissingCourtInfFailsBeforeTheCameraFile)
{
    // The archive holds a COURT.INF for another arena only, so Load finds none for TEST.
    LoadPak({{"ARENAS\\OTHER\\COURT.INF", "UMPIRE YES\n"}});
    EXPECT_FALSE(m_Court->Load("TEST", true));
    EXPECT_FALSE(m_Host.Called("LoadCameraInf ARENAS\\TEST\\CAMERA.INF"));
    // The dictionary exists although the load failed, so it is made before COURT.INF is read and a
    // failed Load still leaves something to release.
    EXPECT_NE(m_Court->GetTexDictionary(), nullptr);
    // A second failed load replaces the dictionary rather than losing it.
    EXPECT_FALSE(m_Court->Load("TEST", true));
}

TEST_F(CourtTest, SmallArenaAndCourtLines)
{
    // LINES and CLOUDSV are picked out by model name: the lines get their own alpha and offset,
    // and the clouds land at height 21.5 although their line in the file says 0.
    ASSERT_TRUE(LoadArena("ARENASIZE 1\nDFF LINES 0 0 0 0\nDFF CLOUDSV 0 0 0 0\n"));
    EXPECT_TRUE(m_Host.Called("SetScreenCellSize 1 16"));
    EXPECT_TRUE(m_Models.Called("LINES.DFF vertex alpha 180"));
    EXPECT_TRUE(m_Models.Called("LINES.DFF offset z -7 -6 -0.095"));
    EXPECT_TRUE(m_Models.Called("CLOUDSV.DFF at 0 0 21.5"));
}

TEST_F(CourtTest, ServeSpeedBoards)
{
    // Worked digits: 123 is shown as it is, and with METRIC 123 x 1.609 = 197.9 is cut to 197, not
    // rounded to 198. A speed over three digits shows 999 and a negative one 000.
    const struct {
        const char *file;
        int speed;
        int digits[3];
    } table[] = {
        {"SERVESPEED YES\n", 123, {1, 2, 3}},
        {"SERVESPEED YES\nMETRIC YES\n", 123, {1, 9, 7}},
        {"SERVESPEED YES\n", 1234, {9, 9, 9}},
        {"SERVESPEED YES\n", -5, {0, 0, 0}},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.speed);
        // The boards come with the arena's textures, so Load saves their rasters.
        ASSERT_TRUE(LoadArena(std::string(row.file) + "DUSTTEXTURE SPEEDBA X\nDUSTTEXTURE SPEEDBB X\n"
                                                      "DUSTTEXTURE SPEEDBC X\n"));
        RwTexture *boards[3];
        const char *names[3] = {"SPEEDBA", "SPEEDBB", "SPEEDBC"};
        for (int i = 0; i < 3; i++)
            boards[i] = RwTexDictionaryFindNamedTexture(m_Court->GetTexDictionary(), names[i]);
        // Showing a speed swaps the raster inside each board's texture and leaves the texture
        // object in place, so the pointers found above stay good and the rasters are what is
        // compared.
        m_Court->ShowServeSpeed(row.speed);
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(RwTextureGetRaster(boards[i]), RwTextureGetRaster(m_Court->GetSpeedDigit(row.digits[i]))) << i;
        // While a digit is shown, the board and the digit texture share one raster, and RenderWare
        // frees a raster together with its texture. The boards therefore get their own rasters
        // back before Destroy.
        m_Court->RestoreReplacedTextures();
        m_Court->Destroy();
        // METRIC carries over between arenas; the next row's file sets what it needs.
        ASSERT_TRUE(LoadArena("METRIC NO\n"));
        m_Court->Destroy();
    }
}

TEST_F(CourtTest, NothingShownWithoutServeSpeed)
{
    ASSERT_TRUE(LoadArena("SCOREBOARD NO\n"));
    // A board texture is present, so an unchanged raster shows that the missing SERVESPEED stopped
    // the call, not a missing board.
    RwTexture *board = ReadCourtTexture("SPEEDBA", nullptr);
    RwRaster *before = RwTextureGetRaster(board);
    m_Court->ShowServeSpeed(123);
    EXPECT_EQ(RwTextureGetRaster(board), before);
}

// A second arena's world, lights, props and render list come from its own
// file only; the keyword settings that neither Load nor Destroy resets carry.
TEST_F(CourtTest, ReloadCarriesOnlyTheFileSettings)
{
    // This file sets both kinds of value: those that must go with the arena, such as lights,
    // models, render list and doors, and those that must carry over, such as METRIC and the
    // surface.
    ASSERT_TRUE(LoadLitArena("AMBIENT 1 1 1 1\nDIRECT A 1 1 1 1 0 0 0\nDFF P 0 0 0 0\nRENDERBSP\nMETRIC YES\n"
                             "SERVESPEED YES\nSCOREBOARD YES\nSCUFFMARKS YES\nCOURTSURFACE GRASS\n"
                             "LINEJUDGEMODEL LJ\nADJUSTLINEJUDGE 2\nBACKDROP 1 2 3 4\nUMPIRE YES\nDOOR P 0 90\n"));
    m_Court->RestoreReplacedTextures();
    m_Court->Destroy();
    EXPECT_TRUE(m_Models.m_Held.empty());
    EXPECT_EQ(m_Models.m_pWorld, nullptr);
    // Only COURTWIDTH is given, so any other setting seen below was either reset or carried from
    // the first arena.
    ASSERT_TRUE(LoadArena("COURTWIDTH 9\n", false));
    EXPECT_EQ(m_Court->GetWorld(), nullptr);
    EXPECT_EQ(m_Court->GetAmbientLight(), nullptr);
    EXPECT_EQ(m_Court->GetNumLights(), 0);
    EXPECT_EQ(m_Court->GetDffCount(), 0);
    EXPECT_EQ(m_Court->GetRenderOpCount(), 0);
    EXPECT_EQ(m_Court->GetDoorCount(), 0);
    // UMPIRE is reset, unlike the other yes/no keywords checked below.
    EXPECT_FALSE(m_Court->IsUmpireWanted());
    EXPECT_TRUE(m_Court->IsMetric());
    EXPECT_TRUE(m_Court->IsServeSpeedWanted());
    EXPECT_TRUE(m_Court->IsScoreboardWanted());
    EXPECT_TRUE(m_Court->AreScuffMarksWanted());
    EXPECT_EQ(m_Court->GetSurface(), csGRASS);
    EXPECT_STREQ(m_Court->GetLineJudgeModel(0), "LJ");
    EXPECT_EQ(m_Court->GetLineJudgeAdjustment(), 2.0f);
    // Blue is the third of BACKDROP's numbers 1 2 3 4.
    EXPECT_EQ(m_Court->GetBackdrop()->blue, 3);
}

TEST_F(CourtTest, RepeatedCyclesLeaveNothingBehind)
{
    // The arena mixes features that take memory or model references: a clone, a crowd, a flag,
    // lights and a door. The repeated DUSTTEXTURE line must count as two entries, which the loop
    // checks.
    const std::string arena = "AMBIENT 1 1 1 1\nDIRECT A 1 1 1 1 0 0 0\nSPOT S 1 2 3 1 1 1 1 5 0.3\nDFF LINES 0 0 0 0\n"
                              "CLONEDFF L2 LINES 1 0 0\nCROWDDFF 0 CROWD 1 1 1 1 1\nSCOREBOARD YES\nSCUFFMARKS YES\n"
                              "FLAG 0 0 0 0 1 1 1\nWIMBLEBOARD 0 0 0 1 0 0 0 1 0 1\nDUSTTEXTURE D D\nDUSTTEXTURE D D\n"
                              "DOOR LINES 0 90\nRENDERFLAGS\n";
    LoadPak({{"ARENAS\\TEST\\COURT.INF", "BSPDIRECTORY WORLD\nBSP A\n" + arena}});
    m_Court->CreateBallLights();
    ASSERT_TRUE(m_Court->Load("TEST", true));
    m_Court->BeginBallLighting();
    m_Court->RestoreReplacedTextures();
    m_Court->Destroy();
    // The baseline is taken after one full cycle, so what is allocated once and kept, such as the
    // ball lights, is already in it. Twenty more cycles must come back to exactly this count.
    const size_t liveAfterOne = ostelin::test::TestMemory::Get().live.size();
    for (int i = 0; i < 20; i++) {
        ASSERT_TRUE(m_Court->Load("TEST", true));
        ASSERT_NE(m_Court->GetWorld(), nullptr);
        EXPECT_EQ(m_Court->GetDustTextureCount(), 2);
        // Odd cycles are torn down in ball lighting and even ones in normal lighting, so Destroy
        // is tried from both modes.
        if (i % 2)
            m_Court->BeginBallLighting();
        m_Court->RestoreReplacedTextures();
        m_Court->Destroy();
        EXPECT_TRUE(m_Models.m_Held.empty());
        EXPECT_EQ(m_Court->GetReplacedTextureCount(), 0);
    }
    EXPECT_EQ(ostelin::test::TestMemory::Get().live.size(), liveAfterOne);
}

TEST_F(CourtTest, LightingModes)
{
    m_Court->CreateBallLights();
    ASSERT_TRUE(LoadLitArena("AMBIENT 1 1 1 1\nDIRECT A 1 1 1 1 0 0 0\nSPOT S 0 5 5 1 1 1 1 5 0.3\n"));
    RpWorld *world = m_Court->GetWorld();
    RpLight *ambient = m_Court->GetAmbientLight();
    RpLight *direct = m_Court->GetLight(0, nullptr);
    RpLight *key = m_Court->GetBallKeyLight();
    // A light counts as lit when its world is this arena's; taking it out of the world leaves the
    // light itself alive.
    auto in = [world](RpLight *light) { return RpLightGetWorld(light) == world; };

    m_Court->RemoveLights();
    EXPECT_EQ(m_Court->GetLightingMode(), clREMOVED);
    EXPECT_FALSE(in(ambient));
    EXPECT_FALSE(in(direct));
    // A second removal must be harmless and leave the mode as it is.
    m_Court->RemoveLights();
    EXPECT_EQ(m_Court->GetLightingMode(), clREMOVED);
    m_Court->RestoreLights();
    EXPECT_EQ(m_Court->GetLightingMode(), clNORMAL);
    EXPECT_TRUE(in(ambient));
    EXPECT_TRUE(in(direct));
    // Light 1 is the spot, which normal lighting leaves out of the world.
    EXPECT_FALSE(in(m_Court->GetLight(1, nullptr)));

    // The key light sits up and to the right of the camera's line to the ball.
    RwFrame *view = RwFrameCreate();
    // rwCOMBINEREPLACE leaves a pure translation, so the view looks along +z from 10 units behind
    // the ball, with up (0,1,0) and right (1,0,0).
    RwFrameTranslate(view, &(const RwV3d &)RwV3d{0.0f, 0.0f, -10.0f}, rwCOMBINEREPLACE);
    m_Host.m_pView = view;
    m_Host.m_HasBall = true;
    m_Host.m_Ball = {0.0f, 0.0f, 0.0f};
    m_Court->BeginBallLighting();
    EXPECT_EQ(m_Court->GetLightingMode(), clBALL);
    EXPECT_TRUE(in(key));
    EXPECT_TRUE(in(m_Court->GetBallAmbientLight()));
    EXPECT_FALSE(in(ambient));
    // L = (0,0,0) + up (0,1,0) + right (1,0,0) - 2 (0,0,1) = (1, 1, -2); at = normalise(-L).
    const RwMatrix *m = RwFrameGetLTM(RpLightGetFrame(key));
    // The length of (1, 1, -2) is sqrt(1 + 1 + 4), so the expected direction is about (-0.408,
    // -0.408, 0.816).
    const float n = std::sqrt(6.0f);
    EXPECT_NEAR(m->at.x, -1.0f / n, 1e-5f);
    EXPECT_NEAR(m->at.y, -1.0f / n, 1e-5f);
    EXPECT_NEAR(m->at.z, 2.0f / n, 1e-5f);
    // A level right axis means that the light is aimed without roll.
    EXPECT_NEAR(m->right.y, 0.0f, 1e-5f);
    m_Court->RemoveLights();
    EXPECT_FALSE(in(key));
    // Removing the lights during ball lighting keeps the mode at clBALL, where from normal
    // lighting it becomes clREMOVED. RestoreLights then goes straight back to the arena's own
    // lights.
    EXPECT_EQ(m_Court->GetLightingMode(), clBALL);
    m_Court->RestoreLights();
    EXPECT_EQ(m_Court->GetLightingMode(), clNORMAL);
    EXPECT_TRUE(in(ambient));
    EXPECT_FALSE(in(key));

    // Colours come in as 0 to 255: blue 51 / 255 = 0.2 on the direct light, while the ambient
    // light gets a sixth, so red 255 gives 1/6.
    m_Court->SetLightColours(255, 0, 51);
    EXPECT_NEAR(RpLightGetColor(direct)->blue, 0.2f, 1e-6f);
    EXPECT_NEAR(RpLightGetColor(ambient)->red, 1.0f / 6.0f, 1e-6f);
    // A red of -1 is not taken as a colour: blue returns to the 1 given in the file, not to the 0
    // passed here.
    m_Court->SetLightColours(-1, 0, 0);
    EXPECT_EQ(RpLightGetColor(direct)->blue, 1.0f);
    RwFrameDestroy(view);
}

TEST_F(CourtTest, CameraJoinsTheWorld)
{
    ASSERT_TRUE(LoadLitArena("\n"));
    RwCamera *camera = RwCameraCreate();
    RwFrame *frame = RwFrameCreate();
    RwCameraSetFrame(camera, frame);
    m_Court->SetCamera(camera);
    EXPECT_EQ(RwCameraGetWorld(camera), m_Court->GetWorld());
    // Setting the same camera again must not upset its place in the world.
    m_Court->SetCamera(camera);
    m_Court->Destroy();
    // Destroy takes the camera out of the world and forgets it but does not free it, so the test
    // releases camera and frame itself.
    EXPECT_EQ(RwCameraGetWorld(camera), nullptr);
    EXPECT_EQ(m_Court->GetCamera(), nullptr);
    RwCameraSetFrame(camera, nullptr);
    RwFrameDestroy(frame);
    RwCameraDestroy(camera);
}

TEST_F(CourtTest, DoorsOpenAndClose)
{
    ASSERT_TRUE(LoadArena("DFF GATE 10 0 0 0\nDOOR GATE 0 90\n"));
    ASSERT_EQ(m_Court->GetDoorCount(), 1);
    const CCourtDoor &door = m_Court->GetDoor(0);
    // The gate stands at x = 10, so the first point is about 2.2 from it and the second 4. The
    // opening range lies between the two.
    RwV3d near = {11.0f, 0.0f, 2.0f}, far = {14.0f, 0.0f, 0.0f};
    const RwV3d *nobody[4] = {nullptr, nullptr, nullptr, nullptr};
    const RwV3d *close[4] = {nullptr, nullptr, &near, nullptr};
    const RwV3d *away[4] = {&far, nullptr, nullptr, nullptr};
    m_Court->UpdateDoors(0.25f, nobody);
    EXPECT_EQ(door.GetState(), CCourtDoor::dsCLOSED);
    // Each 0.25 s update turns the door by 11.25 degrees, which is 45 degrees a second, so 90
    // degrees take eight updates.
    const float expected[] = {11.25f, 22.5f, 33.75f, 45.0f, 56.25f, 67.5f, 78.75f, 90.0f};
    for (float angle : expected) {
        m_Court->UpdateDoors(0.25f, close);
        EXPECT_FLOAT_EQ(door.GetAngle(), angle);
    }
    EXPECT_EQ(door.GetState(), CCourtDoor::dsOPEN);
    m_Court->UpdateDoors(0.25f, away);
    EXPECT_EQ(door.GetState(), CCourtDoor::dsCLOSING);
    EXPECT_FLOAT_EQ(door.GetAngle(), 78.75f);
    EXPECT_TRUE(m_Models.Called("GATE.DFF roty= 78.75"));
    // 78.75 / 11.25 = 7 updates bring the angle back to 0; the eighth leaves room for the state to
    // follow.
    for (int i = 0; i < 8; i++)
        m_Court->UpdateDoors(0.25f, away);
    EXPECT_EQ(door.GetState(), CCourtDoor::dsCLOSED);
    EXPECT_EQ(door.GetAngle(), 0.0f);
}

} // namespace
