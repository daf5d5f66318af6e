// The application's start and its frame: Initialize's steps in order up to
// the title page, the transitions between the frontend and a court as one
// table, the pause lock, the quit request, and the replay buffer.
#include "AppFixture.h"
#include "AppTestPlugins.h"
#include "Clumps.h"

#include "win32.h"

#include <functional>

namespace {

void ExpectInOrder(const std::string &output, const std::vector<std::string> &lines)
{
    size_t at = 0;
    for (const std::string &line : lines) {
        const size_t found = output.find(line, at);
        ASSERT_NE(std::string::npos, found) << "\"" << line << "\" missing or out of order in:\n" << output;
        at = found + line.size();
    }
}

TEST_F(AppTest, PluginsAttachInTheirOrderAndStopAtTheFirstFailure)
{
    // The fixture's engine start ran the application's PluginAttach; the
    // program's own table is checked in the same order by the smoke test.
    ExpectInOrder(Output(), {"    RpWorld Plugin Attached\n", "    RpSkin Plugin Attached\n", "    RtAnimInitialized\n",
                             "    RpHAnim Plugin Attached\n", "\tRpRandom Plugin Attached\n",
                             "    RpCrowd Plugin Attached\n", "    RpCollision Plugin Attached\n",
                             "    RpSpline Plugin Attached\n", "    RpMatFX Plugin Attached\n",
                             "    RpPTankPluginAttach Attached\n", "    RpPrtStdPluginAttach Attached\n"});
    // Attached afresh on an engine not yet open, the seventh refusing.
    gc_DataPak.CloseArchive();
    ostelin::test::EngineShutdownForTest();
    ASSERT_TRUE(ostelin::test::EngineInitForTest(ostelin::test::kPlainMode));
    Lines().clear();
    g_FailingPlugin = 6;
    EXPECT_EQ(0, m_App->PluginAttach());
    g_FailingPlugin = -1;
    EXPECT_TRUE(Contains("\tRpRandom Plugin Attached\n"));
    EXPECT_FALSE(Contains("RpCollision"));
    EXPECT_FALSE(Contains("RpSpline"));
    ostelin::test::EngineShutdownForTest();
    ASSERT_TRUE(ostelin::test::EngineStartForTest(ostelin::test::kPlainMode, 0, AttachPlugins));
}

TEST_F(AppTest, InitializeReachesTheTitlePage)
{
    m_App->Initialize();
    ExpectInOrder(Output(), {"CTennisApp::Initialize() - going to create some camera rasters - w 640 h 448\n",
                             "Main Camera Created\n", "CTennisApp::Initialize() - gc_Camera.CreateDOF()...\n",
                             "CTennisApp::Initialize() - Going for gc_Camera.Create()...\n",
                             "Created frontend texture dictionary\n",
                             "ERROR!!! Couldn't find texture 'miscpc' in frontend object.\n"});
    EXPECT_EQ("TITLESCREEN", Page());
    EXPECT_TRUE(m_App->IsFrontendBuildPending());
    EXPECT_NE(nullptr, m_App->GetRasterA());
    EXPECT_NE(nullptr, m_App->GetZRasterA());
    // No roster in this archive: no records, and record 0 is refused.
    EXPECT_EQ(0, m_App->GetRosterSize());
    EXPECT_EQ(nullptr, m_App->GetPlayerInfo(0));
    EXPECT_EQ(nullptr, m_App->GetPlayerInfo(-1));
}

// A roster file announcing three players and holding one: only the one loaded is a record.
TEST_F(AppTest, PlayerInfoPastTheLoadedRosterIsRefused)
{
    gc_DataPak.CloseArchive();
    m_Files.push_back({"SCRIPTS\\PLAYERSPC.INF", "NUMPLAYERS 3\nNEWPLAYER\nNAME \"Only\"\nENDPLAYER\n"});
    ASSERT_TRUE(gc_DataPak.OpenArchive(BuildPak(m_Folder, "DATAPC.PAK", m_Files).c_str()));
    m_App->LoadRoster();
    ASSERT_EQ(1, m_App->GetRosterSize());
    EXPECT_NE(nullptr, m_App->GetPlayerInfo(0));
    for (int past : {1, 2, 3}) {
        SCOPED_TRACE(past);
        Lines().clear();
        EXPECT_EQ(nullptr, m_App->GetPlayerInfo(past));
        EXPECT_EQ(nullptr, m_App->GetPlayerInfoForPlayer(past));
        EXPECT_TRUE(Contains("GetPlayerInfo: no roster record " + std::to_string(past) + " (roster of 1)\n"));
    }
}

TEST_F(AppTest, UpdateWithNoTimeDoesNothing)
{
    m_App->Initialize();
    m_App->SetFrontendBuildPending(false);
    FinishMenu();
    EXPECT_EQ(1, m_App->Update(0.0f));
    EXPECT_EQ("", m_Match.Calls());
    EXPECT_EQ(0.0f, m_App->GetPulse());
}

// One transition step from a state of the row's making.
struct TransitionCase {
    const char *name;
    std::function<void(CTennisApp &, RecordingAppMatch &)> setUp;
    bool ended;                 // ProcessTransitions' result
    const char *calls;          // what the match side was asked, in order
    const char *page;           // the current page afterwards ("" none)
    int arcadeRound;            // ARCADEROUND afterwards
    bool leaving;               // leaving-a-court afterwards
    bool exitRequested;
};

class AppTransitions : public AppTest, public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(AppTransitions, Step)
{
    const TransitionCase &c = GetParam();
    m_App->Initialize();
    m_App->SetFrontendBuildPending(false);
    gc_MenuScriptHandler.GotoMenu("MAINMENU", 0, false, 0);
    c.setUp(*m_App, m_Match);
    m_Match.m_Calls.clear();
    EXPECT_EQ(c.ended, m_App->ProcessTransitions());
    EXPECT_EQ(c.calls, m_Match.Calls());
    EXPECT_EQ(c.page, Page());
    EXPECT_EQ(c.arcadeRound, Variable("ARCADEROUND"));
    EXPECT_EQ(c.leaving, m_App->IsLeavingCourt());
    EXPECT_EQ(c.exitRequested, m_App->IsExitRequested());
}

// A court running in the given mode, its match decided for the given team.
void OnCourt(CTennisApp &app, RecordingAppMatch &match, int mode, int winner = -1)
{
    gc_MenuScriptHandler.SetVariableInt("GAMEMODE", mode);
    match.m_Onscreen = true;
    match.m_MenuPageShown = false;
    if (winner >= 0) {
        match.m_WinningTeam = winner;
        app.SetMatchOver(false);
    }
    app.RequestExitCourt();
}

INSTANTIATE_TEST_SUITE_P(
    Table, AppTransitions,
    ::testing::Values(
        TransitionCase{"nothing_pending", [](CTennisApp &, RecordingAppMatch &) {}, false, "", "MAINMENU", 0, false,
                       false},
        TransitionCase{"frontend_build",
                       [](CTennisApp &app, RecordingAppMatch &) {
                           app.SetFrontendBuildPending(true);
                           FinishMenu();
                       },
                       true, "BuildNet BuildCommon FinishCommon", "LANGUAGESELECTIONMENU", 0, false, false},
        TransitionCase{"court_start",
                       [](CTennisApp &, RecordingAppMatch &) {
                           gc_MenuScriptHandler.SetVariableInt("GAMEMODE", 2);
                           FinishMenu();
                       },
                       true, "StartCourt", "", 0, false, false},
        TransitionCase{"exit_to_main_menu", [](CTennisApp &app, RecordingAppMatch &m) { OnCourt(app, m, 2); }, true,
                       "ClearStarted RemoveCourtCamera DestroyGame", "MAINMENU", 0, true, false},
        TransitionCase{"practice_exit", [](CTennisApp &app, RecordingAppMatch &m) { OnCourt(app, m, 1); }, true,
                       "ClearStarted RemoveCourtCamera DestroyGame", "PRACTICEMENU", 0, true, false},
        TransitionCase{"cup_exit", [](CTennisApp &app, RecordingAppMatch &m) { OnCourt(app, m, 5); }, true,
                       "ClearStarted RemoveCourtCamera DestroyGame", "DAVISCUPCURRENTROUNDRESULTSTABLE", 0, true,
                       false},
        TransitionCase{"exit_ignored_off_court",
                       [](CTennisApp &app, RecordingAppMatch &m) {
                           OnCourt(app, m, 2);
                           m.m_Onscreen = false;
                       },
                       false, "", "MAINMENU", 0, false, true},
        TransitionCase{"exit_ends_replay_and_split",
                       [](CTennisApp &app, RecordingAppMatch &m) {
                           OnCourt(app, m, 2);
                           app.SetReplaying(true);
                           app.SetSplitScreenActive(true);
                       },
                       true, "ExitReplay EndSplitScreen ClearStarted RemoveCourtCamera DestroyGame", "MAINMENU", 0,
                       true, false},
        TransitionCase{"arcade_next_round",
                       [](CTennisApp &app, RecordingAppMatch &m) {
                           gc_MenuScriptHandler.SetVariableInt("ARCADEROUND", 2);
                           OnCourt(app, m, 3, 0);
                       },
                       true, "RemoveCourtCamera DestroyGame StartCourt", "", 3, false, false},
        TransitionCase{"arcade_round_6_to_main_menu",
                       [](CTennisApp &app, RecordingAppMatch &m) {
                           gc_MenuScriptHandler.SetVariableInt("ARCADEROUND", 5);
                           gc_MenuScriptHandler.SetVariableInt("ARCADEMODE", 1);
                           OnCourt(app, m, 3, 0);
                       },
                       true, "ClearStarted RemoveCourtCamera DestroyGame", "MAINMENU", 5, true, false},
        TransitionCase{"arcade_lost_to_main_menu",
                       [](CTennisApp &app, RecordingAppMatch &m) {
                           gc_MenuScriptHandler.SetVariableInt("ARCADEROUND", 2);
                           OnCourt(app, m, 3, 1);
                       },
                       true, "ClearStarted RemoveCourtCamera DestroyGame", "MAINMENU", 2, true, false},
        TransitionCase{"tutorial_first_exit_shows_its_page",
                       [](CTennisApp &app, RecordingAppMatch &m) { OnCourt(app, m, 7); }, false, "",
                       "MENUINTROTUTORIAL", 0, false, false},
        TransitionCase{"tutorial_second_exit_leaves",
                       [](CTennisApp &app, RecordingAppMatch &m) {
                           OnCourt(app, m, 7);
                           gc_MenuScriptHandler.GotoMenu("MENUINTROTUTORIAL", 0, false, 0);
                       },
                       true, "ClearStarted RemoveCourtCamera DestroyGame", "MAINMENU", 0, true, false},
        TransitionCase{"tutorial_quitcourt_requests_exit",
                       [](CTennisApp &, RecordingAppMatch &m) {
                           gc_MenuScriptHandler.SetVariableInt("GAMEMODE", 7);
                           gc_MenuScriptHandler.SetVariableInt("QUITCOURT", 1);
                           gc_MenuScriptHandler.GotoMenu("MENUINTROTUTORIAL", 0, false, 0);
                           m.m_Onscreen = true;
                           m.m_MenuPageShown = false;
                       },
                       true, "ClearStarted RemoveCourtCamera DestroyGame", "MAINMENU", 0, true, false},
        TransitionCase{"requests_do_not_end_the_frame",
                       [](CTennisApp &app, RecordingAppMatch &m) {
                           m.m_Onscreen = true;
                           m.m_MenuPageShown = false;
                           app.RequestReplay();
                           app.RequestExitReplay();
                           app.RequestSplitScreen();
                           app.RequestEndSplitScreen();
                       },
                       false, "BeginReplay ExitReplay InitSplitScreen EndSplitScreen", "MAINMENU", 0, false, false},
        TransitionCase{"split_end_without_split_does_nothing",
                       [](CTennisApp &app, RecordingAppMatch &) { app.RequestEndSplitScreen(); }, false, "",
                       "MAINMENU", 0, false, false}),
    [](const ::testing::TestParamInfo<TransitionCase> &info) { return std::string(info.param.name); });

TEST_F(AppTest, AfterACourtExitTheFirstFinishIsSwallowed)
{
    m_App->Initialize();
    m_App->SetFrontendBuildPending(false);
    OnCourt(*m_App, m_Match, 2);
    ASSERT_TRUE(m_App->ProcessTransitions());
    ASSERT_TRUE(m_App->IsLeavingCourt());
    EXPECT_EQ(0, Variable("ARCADEMODE"));

    m_Match.m_Calls.clear();
    FinishMenu();
    EXPECT_FALSE(m_App->ProcessTransitions());
    EXPECT_FALSE(m_App->IsLeavingCourt());
    EXPECT_EQ("", m_Match.Calls());

    FinishMenu();
    EXPECT_TRUE(m_App->ProcessTransitions());
    EXPECT_EQ("StartCourt", m_Match.Calls());
}

// The frontend build makes the net, then loads the overlay's images (none in
// this archive: each fails with its line), then the rest of the match side.
TEST_F(AppTest, TheFrontendBuildLoadsTheOverlayImagesAfterTheNet)
{
    m_App->Initialize();
    m_App->SetFrontendBuildPending(true);
    FinishMenu();
    Lines().clear();
    ASSERT_TRUE(m_App->ProcessTransitions());
    ExpectInOrder(Output(), {"(match side) BuildNet\n", "(COnscreen) Failed to open texture pows\n",
                             "(COnscreen) Failed to open texture partical24\n", "(match side) BuildCommon\n"});
}

// The loading page's start and end both give back what the engine's
// resource arena holds (instanced geometry of the frontend or the court).
TEST_F(AppTest, TheLoadingPageEmptiesTheResourceArena)
{
    m_App->Initialize();
    ASSERT_TRUE(RwResourcesSetArenaSize(64 * 1024));
    static int s_Owner;
    RwResEntry *entry = nullptr;
    for (bool finish : {false, true}) {
        SCOPED_TRACE(finish ? "loading finished" : "loading page shown");
        ASSERT_NE(RwResourcesAllocateResEntry(&s_Owner, &entry, 256, nullptr), nullptr);
        EXPECT_GT(RwResourcesGetArenaUsage(), 0u);
        if (finish)
            m_App->LoadingFinished(false);
        else
            m_App->ShowLoadingScreen(1000);
        EXPECT_EQ(entry, nullptr) << "the entry's owner is told";
        EXPECT_EQ(RwResourcesGetArenaUsage(), 0u);
    }
}

TEST_F(AppTest, PauseIsRefusedForSixFramesAfterAReplayRequest)
{
    m_App->Initialize();
    m_App->InitPads();
    m_App->SetFrontendBuildPending(false);
    m_Match.m_Onscreen = true;
    m_Match.m_MenuPageShown = false;
    m_App->RequestReplay();
    EXPECT_EQ(6, m_App->GetPauseLock());
    m_App->Pause();
    EXPECT_FALSE(m_App->IsPaused());
    // The replay starts; each frame counts the lock down.
    for (int frame = 0; frame < 6; frame++) {
        EXPECT_EQ(1, m_App->Update(1.0f / 60.0f)) << frame;
        if (frame < 5) {
            m_App->Pause();
            EXPECT_FALSE(m_App->IsPaused()) << frame;
        }
    }
    EXPECT_EQ(0, m_App->GetPauseLock());
    m_App->Pause();
    EXPECT_TRUE(m_App->IsPaused());
    EXPECT_EQ("PAUSEMENU", Page());
    EXPECT_TRUE(m_Match.m_MenuPageShown);
    // QUITCOURT read on resume asks to leave the court.
    gc_MenuScriptHandler.SetVariableInt("QUITCOURT", 1);
    m_App->Resume();
    EXPECT_FALSE(m_App->IsPaused());
    EXPECT_TRUE(m_App->IsExitRequested());
    EXPECT_FALSE(m_Match.m_MenuPageShown);
}

TEST_F(AppTest, GameMode9PostsTheQuitMessage)
{
    m_App->Initialize();
    gc_MenuScriptHandler.SetVariableInt("GAMEMODE", 9);
    EXPECT_EQ(0, m_App->Update(1.0f / 60.0f));
    EXPECT_EQ("", m_Match.Calls());
    MSG message = {};
    bool quit = false;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        quit = quit || message.message == WM_QUIT;
    EXPECT_TRUE(quit);
}

TEST_F(AppTest, AFrameInWhichACourtStartsDrawsNothing)
{
    m_App->Initialize();
    m_App->SetFrontendBuildPending(false);
    gc_MenuScriptHandler.SetVariableInt("GAMEMODE", 2);
    FinishMenu();
    EXPECT_EQ(0, m_App->Update(1.0f / 60.0f));
    EXPECT_EQ("StartCourt", m_Match.Calls());
    // The next frame runs the match and draws the court.
    m_Match.m_Calls.clear();
    EXPECT_EQ(1, m_App->Update(1.0f / 60.0f));
    EXPECT_EQ("FrameUpdate RenderCourt", m_Match.Calls());
    EXPECT_FLOAT_EQ(1.0f / 60.0f, m_App->GetGameTime());
}

TEST_F(AppTest, InitPadsMakesFourPadsOnPortZero)
{
    m_App->InitPads();
    ASSERT_EQ(4, m_App->GetPadCount());
    for (int n = 0; n < 4; n++) {
        ASSERT_NE(nullptr, m_App->GetPad(n));
        EXPECT_EQ(0, m_App->GetPad(n)->GetPort());
        EXPECT_EQ(n, m_App->GetPad(n)->GetSlot());
    }
    EXPECT_EQ(nullptr, m_App->GetPad(4));
}

TEST_F(AppTest, ReplayBufferIsDividedAndRefusedPastItsEnd)
{
    // No buffer: refused with the assertion line.
    TakeCDBuffer(false);
    EXPECT_EQ(nullptr, AllocateFromCDBuffer(16));
    EXPECT_TRUE(Contains("ASSERT: cdbuffer\n"));

    ASSERT_TRUE(TakeCDBuffer(true));
    char *first = static_cast<char *>(AllocateFromCDBuffer(0x50000));
    ASSERT_NE(nullptr, first);
    // The ball's 0x50000 and nineteen pieces of 0x10000 fill the buffer exactly, with no
    // assertion on the way past 1 MiB (every court start goes past it) ...
    for (int i = 0; i < 19; i++)
        ASSERT_EQ(first + 0x50000 + i * 0x10000, AllocateFromCDBuffer(0x10000)) << i;
    EXPECT_FALSE(Contains("cdbufferptr"));
    ASSERT_EQ(CD_BUFFER_SIZE, GetCDBufferTotal());
    // ... and a twentieth gets null: nothing is handed out past the end.
    EXPECT_EQ(nullptr, AllocateFromCDBuffer(0x10000));
    EXPECT_EQ(nullptr, AllocateFromCDBuffer(-1));
    EXPECT_EQ(CD_BUFFER_SIZE, GetCDBufferTotal());
    ResetCDBuffer();
    EXPECT_EQ(first, AllocateFromCDBuffer(8));
    TakeCDBuffer(false);
}

TEST_F(AppTest, CreateTennisAppReturnsTheOneObject)
{
    EXPECT_EQ(m_App.get(), CreateTennisApp());
    EXPECT_EQ(m_App.get(), CreateTennisApp());
    EXPECT_STREQ("QOR PS2", m_App->GetTitle());
}

// A later application in the same process (the program run again) loads its
// common models from the model cache's first folder, not from the menus'.
TEST_F(AppTest, DeletingTheApplicationPutsTheModelFolderBack)
{
    gc_Clumps.SetDirectory("FRONTEND\\MODELS");
    m_App.reset();
    char folder[64];
    gc_Clumps.GetDirectory(folder, sizeof folder);
    EXPECT_STREQ("MODELS", folder);
}

// The program run again in one process starts on its title page with the menus
// on screen, though the last run was closed in the middle of a match.
TEST_F(AppTest, ANewApplicationStartsWithTheMenusOnScreen)
{
    m_App.reset();
    gc_GameState.SetGameOnscreen(true);
    gc_GameState.SetMenuPageShown(false);
    m_App = std::make_unique<CTennisApp>();
    EXPECT_FALSE(gc_GameState.IsGameOnscreen());
    EXPECT_TRUE(gc_GameState.IsMenuPageShown());
}

} // namespace
