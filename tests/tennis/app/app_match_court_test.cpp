// Court start and teardown on the built DATAPC.PAK: the application started
// as the program starts it (Initialize, then the frontend build with the
// match side's net, officials, player animation file and ball), then courts
// entered and left through the built-in match side. The engine's counting
// memory table shows that leaving a court gives back everything the court
// start took, and that the application leaves nothing behind.
#include "Ball.h"
#include "Camera.h"
#include "CameraDef.h"
#include "CharFile.h"
#include "CharFileLoading.h"
#include "Court.h"
#include "CourtMatch.h"
#include "GameState.h"
#include "MenuScriptHandler.h"
#include "Onscreen.h"
#include "PakEngineFiles.h"
#include "PakFile.h"
#include "Player.h"
#include "TennisApp.h"
#include "TennisAppCommentary.h"
#include "TennisAppCourt.h"
#include "TennisAppMatch.h"
#include "TraceCapture.h"
#include "engine_fixture.h"
#include "fake_conversions.h"
#include "fake_rasters.h"
#include "rtbmp.h"
#include "rtpng.h"
#include "test_memory.h"

#include <cstdio>
#include <memory>
#include <set>
#include <string>

namespace {

using ostelin::test::TestMemory;

class AppMatchCourtTest : public TraceCapture {
protected:
    static bool AttachPlugins() { return GetTennisApp() != nullptr && GetTennisApp()->PluginAttach() != 0; }

    void SetUp() override
    {
        TraceCapture::SetUp();
        gc_TraceSettings.m_Verbosity = 0;
        StartApplication();
    }
    void TearDown() override
    {
        CloseApplication();
        TraceCapture::TearDown();
    }

    // The application started as the program starts it, up to the frontend build.
    void StartApplication()
    {
        gc_MenuScriptHandler.Reset();
        m_App = std::make_unique<CTennisApp>();
        ASSERT_TRUE(ostelin::test::EngineStartForTest(ostelin::test::kPlainMode, 0, AttachPlugins));
        ostelin::test::FakeRasters::Get().Install();
        // Textures are read from pictures through the device's conversions.
        ostelin::test::FakeConversions::Get().Install();
        ASSERT_TRUE(PakInstallEngineFileFunctions());
        ASSERT_TRUE(RwImageRegisterImageFormat("bmp", RtBMPImageRead, nullptr));
        ASSERT_TRUE(RwImageRegisterImageFormat("png", RtPNGImageRead, nullptr));
        gc_DataPak.CloseArchive();
        ASSERT_TRUE(gc_DataPak.OpenArchive(OSTELIN_TEST_DATAPAK)) << OSTELIN_TEST_DATAPAK;
        ASSERT_TRUE(TakeCDBuffer(true));
        m_App->SetMatch(nullptr);
        gc_GameState.SetGameOnscreen(false);
        gc_GameState.SetMenuPageShown(true);
        m_App->Initialize();
        m_App->InitializeAllFrontendAndCommonStuff();
        m_App->InitializeGame(1);
        ASSERT_GE(m_App->GetRosterSize(), 4);
    }
    // Deletes the application and stops the engine; nothing of it may stay allocated.
    void CloseApplication()
    {
        m_App.reset();
        TakeCDBuffer(false);
        gc_MenuScriptHandler.Reset();
        gc_DataPak.CloseArchive();
        ostelin::test::EngineShutdownForTest();
        EXPECT_EQ(TestMemory::Get().live.size(), 0u) << "engine blocks left allocated";
    }

    CTennisAppMatch &Match() { return static_cast<CTennisAppMatch &>(m_App->Match()); }

    // What the frontend build queued loaded, as the menus' frames load it
    // before any court starts: the players' shadow figure, which the
    // application keeps from then on.
    void LoadQueuedModels() { m_App->ProcessRealtimeLoading(false); }

    // The menus' choices for a court: its name, the game mode and who plays.
    void Choose(const char *court, int mode, bool singles, const int pads[4], const int models[4])
    {
        gc_MenuScriptHandler.SetVariableString("COURTNAME", court);
        gc_MenuScriptHandler.SetVariableInt("GAMEMODE", mode);
        if (singles)
            m_App->SetGamePlayers(pads[0], 0, pads[1], 3, -1, -1, -1, -1);
        else
            m_App->SetGamePlayers(pads[0], 0, pads[1], 1, pads[2], 2, pads[3], 3);
        for (int i = 0; i < 4; i++)
            m_App->SetPlayerModel(i, models[i]);
    }

    static std::string Variable(const char *name)
    {
        return gc_MenuScriptHandler.GetVariableStringBuffer(name);
    }

    std::unique_ptr<CTennisApp> m_App;
};

const int kComputers[4] = {-1, -1, -1, -1};
const int kModels[4] = {0, 1, 2, 3};

TEST_F(AppMatchCourtTest, FrontendBuildMakesTheMatchSidesLastingObjects)
{
    EXPECT_NE(Match().GetNet(), nullptr);
    ASSERT_NE(Match().GetBall(), nullptr);
    EXPECT_EQ(gc_GameState.GetBall(), Match().GetBall());
    ASSERT_NE(Match().GetPlayerFile(), nullptr);
    EXPECT_GT(Match().GetPlayerFile()->GetSequenceCount(), 0);
    // Every sequence streamed in through the loading queue.
    EXPECT_EQ(m_App->GetLoadingQueue().GetLoadedSequenceCount(), Match().GetPlayerFile()->GetSequenceCount());
    EXPECT_TRUE(Contains("Net Loaded\n")) << Output();
    EXPECT_TRUE(Contains("Balls Created\n"));
}

TEST_F(AppMatchCourtTest, SinglesCourtStartMakesPlayersTeamsAndRecorders)
{
    const int pads[4] = {0, -1, -1, -1};
    Choose("BRITAIN", 2, true, pads, kModels);
    LoadQueuedModels();
    const size_t before = TestMemory::Get().live.size();
    m_App->Match().StartCourt(*m_App);

    EXPECT_EQ(Match().GetCourtIndex(), 7);
    EXPECT_NE(gc_Court.GetWorld(), nullptr);
    EXPECT_TRUE(gc_GameState.IsGameOnscreen());
    ASSERT_EQ(Match().GetPlayerCount(), 2);
    CPlayer *human = Match().GetPlayer(0);
    CPlayer *computer = Match().GetPlayer(1);
    EXPECT_FALSE(human->IsComputerControlled());
    EXPECT_EQ(human->GetPadSlot(), 0);
    EXPECT_TRUE(computer->IsComputerControlled());
    // Humans and computers are numbered apart.
    EXPECT_EQ(human->GetLabelNumber(), 1);
    EXPECT_EQ(computer->GetLabelNumber(), 1);
    EXPECT_TRUE(human->HasAtomics()) << "the player's model was loaded through the queue";
    EXPECT_EQ(gc_GameState.GetPlayer(0, 0), human);
    EXPECT_EQ(gc_GameState.GetPlayer(1, 0), computer);
    EXPECT_EQ(gc_MenuScriptHandler.GetVariableIntValue("COURTID"), 7);
    EXPECT_EQ(Variable("ARCADEPLAYERNAME1"), m_App->GetPlayerInfo(0)->m_Name);
    // Recorders: the ball 0x50000, two players and BRITAIN's 11 officials 0x10000 each.
    EXPECT_EQ(GetCDBufferTotal(), 0x50000 + 13 * 0x10000);
    ASSERT_NE(gc_Camera.FindCameraDef("Replay Cam"), nullptr);
    EXPECT_NE(Match().GetReplayBall(), nullptr);
    EXPECT_TRUE(m_App->IsFadingIn());

    m_App->Match().DestroyGame(*m_App);
    EXPECT_EQ(Match().GetPlayerCount(), 0);
    EXPECT_EQ(Match().GetReplayBall(), nullptr);
    EXPECT_EQ(gc_Court.GetWorld(), nullptr);
    EXPECT_EQ(gc_GameState.GetPlayer(0, 0), nullptr);
    EXPECT_EQ(Variable("ARCADEPLAYERNAME1"), " ");
    EXPECT_EQ(TestMemory::Get().live.size(), before) << "engine blocks the court start took and kept";
}

// Frames counted before the frontend build, so its frame count is not 0.
class AppMatchCourtAfterFramesTest : public AppMatchCourtTest {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 3; i++)
            CommentaryFrame(0.0f, false, false);
        AppMatchCourtTest::SetUp();
    }
};

// The character-file line gives the bytes the archive reader handed over for
// the records and the frame count of the moment.
TEST_F(AppMatchCourtAfterFramesTest, CharacterFileLineGivesBytesReadAndFrameCount)
{
    const std::string out = Output();
    const size_t at = out.find("Read character file (");
    ASSERT_NE(at, std::string::npos) << out;
    int bytes = -1, frames = -1;
    ASSERT_EQ(sscanf(out.c_str() + at, "Read character file (%d bytes) (VBC=%d)", &bytes, &frames), 2);
    EXPECT_GT(bytes, 0);
    EXPECT_LE(bytes, gc_DataPak.GetFileSize("Newmoves.chr"));
    EXPECT_GE(frames, 3);
    EXPECT_EQ(frames, static_cast<int>(GetCommentaryFrameCount()));
}

// Every archive read counts towards the loading page's progress; the page's
// position follows only while it has a total.
TEST_F(AppMatchCourtTest, ArchiveReadsFeedTheLoadingPage)
{
    m_App->ResetLoadedBytes();
    m_App->SetLoadingTotal(1000);
    const int handle = gc_DataPak.OpenFile("Newmoves.chr");
    ASSERT_GT(handle, 0);
    char buffer[100];
    ASSERT_EQ(gc_DataPak.ReadFile(buffer, 60, handle), 60);
    ASSERT_EQ(gc_DataPak.ReadFile(buffer, 40, handle), 40);
    EXPECT_EQ(m_App->GetLoadedBytes(), 100);
    EXPECT_EQ(gc_MenuScriptHandler.GetVariableIntValue("TOTALBYTES"), 1000);
    EXPECT_EQ(gc_MenuScriptHandler.GetVariableIntValue("CURRENTBYTEPOSITION"), 100);

    m_App->SetLoadingTotal(0);
    ASSERT_EQ(gc_DataPak.ReadFile(buffer, 25, handle), 25);
    EXPECT_EQ(m_App->GetLoadedBytes(), 125);
    EXPECT_EQ(gc_MenuScriptHandler.GetVariableIntValue("CURRENTBYTEPOSITION"), 100);
    gc_DataPak.CloseFile(handle);
}

// A court start counts its own loading from 0 against its estimate (BRITAIN
// singles, roster models 0 and 1).
TEST_F(AppMatchCourtTest, CourtStartCountsItsLoadingAgainstTheEstimate)
{
    m_App->SetLoadingTotal(0);
    m_App->AddLoadedBytes(50000000); // what the menus read before
    Choose("BRITAIN", 2, true, kComputers, kModels);
    m_App->Match().StartCourt(*m_App);
    EXPECT_EQ(gc_MenuScriptHandler.GetVariableIntValue("TOTALBYTES"), 1346000 + 4121623 + 2 * 311000);
    const int shown = gc_MenuScriptHandler.GetVariableIntValue("CURRENTBYTEPOSITION");
    EXPECT_GT(shown, 0) << "the court's reads reached the loading page";
    EXPECT_LE(shown, m_App->GetLoadedBytes());
    EXPECT_LT(m_App->GetLoadedBytes(), 50000000) << "the count started again at the court start";
    m_App->Match().DestroyGame(*m_App);
}

struct TeamCase {
    const char *name;
    int mode;
    bool singles;
    int pads[4];
    int firstPosition; // slot 0's court position in singles
    int players;
    int team1Players;
};

TEST_F(AppMatchCourtTest, TeamsFollowTheModeAndPositions)
{
    const TeamCase cases[] = {
        {"practice makes one player", 7, true, {0, -1, -1, -1}, 0, 1, 0},
        {"tutorial makes one player", 1, true, {0, -1, -1, -1}, 0, 1, 0},
        {"doubles puts positions 2 and 3 on team 1", 2, false, {-1, -1, -1, -1}, 0, 4, 2},
        {"singles", 2, true, {0, 1, -1, -1}, 0, 2, 1},
    };
    for (const TeamCase &c : cases) {
        SCOPED_TRACE(c.name);
        Choose("FRANCE", c.mode, c.singles, c.pads, kModels);
        m_App->Match().StartCourt(*m_App);
        EXPECT_EQ(Match().GetPlayerCount(), c.players);
        int team1 = 0;
        for (int i = 0; i < 2; i++)
            team1 += gc_GameState.GetPlayer(1, i) != nullptr ? 1 : 0;
        EXPECT_EQ(team1, c.team1Players);
        EXPECT_EQ(gc_GameState.GetPlayer(0, 0), Match().GetPlayer(0));
        m_App->Match().DestroyGame(*m_App);
    }
}

TEST_F(AppMatchCourtTest, TwoHumansInSinglesAreLabelledOneAndTwo)
{
    const int pads[4] = {0, 1, -1, -1};
    Choose("SPAIN", 2, true, pads, kModels);
    m_App->Match().StartCourt(*m_App);
    EXPECT_EQ(Match().GetPlayer(0)->GetLabelNumber(), 1);
    EXPECT_EQ(Match().GetPlayer(1)->GetLabelNumber(), 2);
    m_App->Match().DestroyGame(*m_App);
}

TEST_F(AppMatchCourtTest, AllComputerPlayersDisableNoPad)
{
    m_App->InitPads();
    for (int pad = 0; pad < 4; pad++)
        m_App->GetPad(pad)->Enable();
    Choose("ITALY", 2, false, kComputers, kModels);
    m_App->Match().StartCourt(*m_App);
    for (int pad = 0; pad < 4; pad++)
        EXPECT_TRUE(m_App->GetPad(pad)->IsEnabled()) << pad;
    m_App->Match().DestroyGame(*m_App);

    // One human: the other enabled pads are switched off.
    const int pads[4] = {2, -1, -1, -1};
    Choose("ITALY", 2, true, pads, kModels);
    m_App->Match().StartCourt(*m_App);
    for (int pad = 0; pad < 4; pad++)
        EXPECT_EQ(m_App->GetPad(pad)->IsEnabled(), pad == 2) << pad;
    m_App->Match().DestroyGame(*m_App);
}

// A court runs its frames (the match's update, the players' shadows, the
// court pass) and is left, and the application then goes cleanly.
TEST_F(AppMatchCourtTest, MatchFramesRunAndTheCourtIsLeft)
{
    Choose("AUSTRALI", 2, true, kComputers, kModels);
    m_App->Match().StartCourt(*m_App);
    for (int frame = 0; frame < 60; frame++) {
        m_App->Match().FrameUpdate(*m_App, 1.0f / 60.0f);
        m_App->Match().RenderCourt(*m_App);
    }
    EXPECT_EQ(Match().GetPlayerCount(), 2);
    m_App->Match().DestroyGame(*m_App);
}

// The program may end on court: the application leaves the court itself.
TEST_F(AppMatchCourtTest, TheApplicationEndingOnCourtLeavesIt)
{
    Choose("AUSTRALI", 2, true, kComputers, kModels);
    m_App->Match().StartCourt(*m_App);
    m_App->Update(1.0f / 60.0f);
    EXPECT_EQ(Match().GetPlayerCount(), 2);
}

// A model the queue is loading one step at a time may be loaded by its own
// file between two steps (a court placing its officials); the queue's step
// then leaves it as it is instead of loading it a second time.
TEST_F(AppMatchCourtTest, AModelLoadedBetweenTwoQueueStepsIsNotLoadedAgain)
{
    CCharFile *file = Match().GetPlayerFile();
    int index = -1;
    for (int i = 0; i < file->GetCharacterCount() && index < 0; i++)
        if (!file->GetCharacter(i)->IsLoaded() && file->GetCharacter(i)->m_nClumpNames > 0)
            index = i;
    ASSERT_GE(index, 0);
    CCharacterData *data = file->GetCharacter(index);
    CLoadingQueue &queue = m_App->GetLoadingQueue();
    ASSERT_TRUE(queue.Queue(GetAppCharFileServices().ViewOf(file), nullptr, index, true));
    if (!data->TexDictLoaded())
        queue.Process(true); // its textures; the clumps are the next job
    ASSERT_EQ(queue.GetLength(), 1);
    data->Load("");
    ASSERT_TRUE(data->IsLoaded());
    RpAtomic **atomics = data->m_ppAtomics;
    CClumpData *shared = file->FindClumpData(data->m_ppClumpNames[0]);
    ASSERT_NE(shared, nullptr);
    const int refs = shared->m_nRefs;
    queue.Process(true);
    EXPECT_EQ(queue.GetLength(), 0);
    EXPECT_EQ(data->m_ppAtomics, atomics);
    EXPECT_EQ(shared->m_nRefs, refs);
    EXPECT_TRUE(Contains("was loaded meanwhile")) << Output();
}

// The court's view of the match: the officials watch the match ball, the
// replay ball while a replay plays, and nothing off court; the flight table
// is read only inside its samples.
TEST_F(AppMatchCourtTest, OfficialsWatchTheBallOfTheMoment)
{
    Choose("FRANCE", 2, false, kComputers, kModels);
    m_App->Match().StartCourt(*m_App);
    ICourtMatch *view = GetCourtMatch();
    EXPECT_FALSE(view->IsSinglesMatch());
    EXPECT_EQ(view->GetCourtIndex(), 5);
    ICourtBall *ball = view->GetWatchedBall();
    ASSERT_NE(ball, nullptr);
    float x = 0, z = 0;
    EXPECT_FALSE(ball->GetFlightPathSample(ball->GetFlightPathSize(), &x, &z));
    EXPECT_FALSE(ball->GetFlightPathSample(-1, &x, &z));
    float bx = 0, by = 0, bz = 0;
    Match().GetBall()->GetPositionXYZ(&bx, &by, &bz);
    EXPECT_EQ(ball->GetPosition().z, bz);

    m_App->SetReplaying(true);
    Match().GetReplayBall()->SetPosition(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(view->GetWatchedBall()->GetPosition().z, 3.0f) << "the replay ball";
    m_App->SetReplaying(false);
    gc_GameState.SetGameOnscreen(false);
    EXPECT_EQ(view->GetWatchedBall(), nullptr);
    m_App->Match().DestroyGame(*m_App);
}

// After a point the match sends the ball boy nearest the ball to fetch it,
// and the ball keeps its flight for him until the reset before the next
// point takes it from him; a ball no ball boy can fetch (on the net line,
// neither half's) is stopped and hidden at once. Each point is lost on a
// second serve: a first serve's fault resets the officials straight away.
TEST_F(AppMatchCourtTest, ABallBoyIsSentForTheBallAfterAPoint)
{
    Choose("FRANCE", 2, true, kComputers, kModels);
    m_App->Match().StartCourt(*m_App);
    ASSERT_GT(gc_Court.GetNumBallBoys(), 0);
    CBall *ball = gc_GameState.GetBall();
    ASSERT_NE(ball, nullptr);
    const struct {
        const char *where;
        float z;
        bool fetched;
    } cases[] = {{"behind the far baseline", -15.0f, true}, {"near the net", 5.0f, true}, {"on the net line", 0.0f, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        ball->SetPosition(1.0f, 0.1f, c.z);
        ball->SetVisible(true);
        gc_GameState.GetScore().SetSecondServe(true);
        gc_GameState.PointFinishedNow();
        EXPECT_EQ(ball->IsVisible(), c.fetched);
        EXPECT_EQ(gc_Court.AreBallBoysHome(), !c.fetched) << "a ball boy runs for it";
        gc_Court.ResetBallBoys();
        EXPECT_FALSE(ball->IsVisible()) << "gone with the reset";
        EXPECT_TRUE(gc_Court.AreBallBoysHome());
    }
    m_App->Match().DestroyGame(*m_App);
}

// The players' sticks turn with the view: the match reads each frame whether
// the current view looks toward negative z.
TEST_F(AppMatchCourtTest, TheViewsFacingReachesThePlayers)
{
    Choose("FRANCE", 2, true, kComputers, kModels);
    m_App->Match().StartCourt(*m_App);
    RwFrame *view = gc_Camera.GetViewFrame(gc_Camera.GetCurrentView());
    ASSERT_NE(view, nullptr);
    RwMatrix *matrix = RwFrameGetMatrix(view);
    for (float atZ : {1.0f, -1.0f}) {
        SCOPED_TRACE(atZ);
        matrix->at = RwV3d{0.0f, 0.0f, atZ};
        RwFrameUpdateObjects(view);
        gc_GameState.Process(0.0f);
        EXPECT_EQ(gc_GameState.GetCameraFacing(), atZ > 0.0f) << "facing +z unless the view looks toward -z";
    }
    m_App->Match().DestroyGame(*m_App);
}

// Detail by distance: with a field-of-view factor of 0.4 a player 5 m from
// the camera (25 x 0.16 = 4) is drawn in high detail and one 8 m away
// (64 x 0.16 = 10.24) in low detail; an end-of-match scene keeps high.
TEST_F(AppMatchCourtTest, PlayerDetailFollowsTheCameraDistance)
{
    Choose("BRITAIN", 2, true, kComputers, kModels);
    m_App->Match().StartCourt(*m_App);
    CPlayer *player = Match().GetPlayer(0);
    const RwV3d at = static_cast<const CPlayer &>(*player).GetPosition();
    const CPlayerInfo *info = m_App->GetPlayerInfo(0);
    CCharFile *file = Match().GetPlayerFile();
    struct Case {
        float distance;
        int endScene;
        const char *line;
        const char *model;
    };
    const Case cases[] = {
        {5.0f, 0, " High Detail Level\n", info->m_ModelHigh},
        {8.0f, 0, " Low Detail Level\n", info->m_ModelLow},
        {8.0f, 1, " High Detail Level\n", info->m_ModelHigh},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.distance);
        gc_GameState.SetEndOfMatchScene(c.endScene);
        Lines().clear();
        const RwV3d camera = {at.x + c.distance, at.y, at.z};
        m_App->Match().SetupPlayerDetailLevels(camera, 0.4f);
        // Player 1 stands elsewhere: only the first line is player 0's.
        ASSERT_GE(Lines().size(), 2u);
        EXPECT_EQ(Lines()[1], c.line);
        if (file->FindCharacter(c.model) >= 0) {
            EXPECT_EQ(player->GetCharacterIndex(), file->FindCharacter(c.model));
        }
    }
    gc_GameState.SetEndOfMatchScene(0);
    m_App->Match().DestroyGame(*m_App);
}

// The arcade ladder: each round's court, and computer opponents the ladder
// has not met (nor the person's own character) drawn for the computer sides.
TEST_F(AppMatchCourtTest, ArcadeRoundsDrawNewOpponentsOnTheirCourts)
{
    const char *const courts[] = {"MOROCCO", "ITALY", "GERMANY", "USA", "BRITAIN"};
    m_App->SetGamePlayers(0, 0, -1, 3, -1, -1, -1, -1);
    m_App->SetPlayerModel(0, 5);
    gc_MenuScriptHandler.SetVariableInt("GAMEMODE", 3);
    gc_MenuScriptHandler.SetVariableInt("ARCADEMODE", 0);
    std::set<int> met = {5};
    for (int round = 1; round <= 5; round++) {
        SCOPED_TRACE(round);
        gc_MenuScriptHandler.SetVariableInt("ARCADEROUND", round);
        m_App->ShowLoadingScreen(0);
        EXPECT_TRUE(m_App->IsLoadingPageUp());
        EXPECT_EQ(Variable("COURTNAME"), courts[round - 1]);
        EXPECT_EQ(m_App->GetPlayerModel(0), 5) << "the person's own character stays";
        const int opponent = m_App->GetPlayerModel(1);
        EXPECT_TRUE(met.insert(opponent).second) << opponent << " met twice";
        m_App->LoadingFinished(false);
    }

    // Doubles: the far side is drawn; the person's partner stays as chosen.
    m_App->SetGamePlayers(0, 0, -1, 1, -1, 2, -1, 3);
    for (int i = 0; i < 4; i++)
        m_App->SetPlayerModel(i, i);
    gc_MenuScriptHandler.SetVariableInt("ARCADEMODE", 1);
    gc_MenuScriptHandler.SetVariableInt("ARCADEROUND", 1);
    m_App->ShowLoadingScreen(0);
    EXPECT_EQ(m_App->GetPlayerModel(1), 1);
    EXPECT_EQ(gc_MenuScriptHandler.GetVariableIntValue("ARCADEHUMANPARTNER"), 0);
    for (int slot : {2, 3}) {
        EXPECT_NE(m_App->GetPlayerModel(slot), 0) << slot;
        EXPECT_NE(m_App->GetPlayerModel(slot), 1) << slot;
    }
    EXPECT_NE(m_App->GetPlayerModel(2), m_App->GetPlayerModel(3));
}

// An unknown court name is court -1: the court loader reports its own
// failure and the teardown still gives everything back.
TEST_F(AppMatchCourtTest, UnknownCourtLoadsNothingAndLeavesCleanly)
{
    LoadQueuedModels();
    const size_t before = TestMemory::Get().live.size();
    Choose("NOWHERE", 2, true, kComputers, kModels);
    m_App->Match().StartCourt(*m_App);
    EXPECT_EQ(Match().GetCourtIndex(), -1);
    EXPECT_EQ(gc_Court.GetWorld(), nullptr);
    m_App->Match().DestroyGame(*m_App);
    EXPECT_EQ(TestMemory::Get().live.size(), before);
}

// Court start then teardown gives back every engine block it took, three
// times in a row and in both forms. Characters nobody uses any more are
// dropped when the next court asks for its players, so the count is taken
// once the last court has been left.
TEST_F(AppMatchCourtTest, ThreeCourtStartsAndExitsLeakNothing)
{
    struct Visit {
        const char *court;
        bool singles;
    };
    const Visit visits[] = {{"BRITAIN", true}, {"USA", false}, {"GERMANY", true}};
    LoadQueuedModels();
    const size_t before = TestMemory::Get().live.size();
    for (const Visit &visit : visits) {
        SCOPED_TRACE(visit.court);
        Choose(visit.court, 2, visit.singles, kComputers, kModels);
        m_App->Match().StartCourt(*m_App);
        EXPECT_NE(gc_Court.GetWorld(), nullptr);
        EXPECT_EQ(Match().GetPlayerCount(), visit.singles ? 2 : 4);
        m_App->Match().DestroyGame(*m_App);
    }
    EXPECT_EQ(TestMemory::Get().live.size(), before);
}


// The overlay's images and fonts belong to the application that read them:
// its end gives them back, and each later application in the process reads
// its own into the same slots (the game draws images by slot number).
TEST_F(AppMatchCourtTest, EachApplicationInAProcessReadsTheOverlaysImagesAndFontsIntoTheirSlots)
{
    const char *const images[] = {"pows", "ighud1", "ighud2", "footprin", "dccapt",
                                  "star", "netshad", "igscore", "replay", "partical24"};
    for (int cycle = 0; cycle < 3; cycle++) {
        SCOPED_TRACE("application " + std::to_string(cycle + 1));
        if (cycle > 0) {
            CloseApplication();
            Lines().clear();
            StartApplication();
            ASSERT_FALSE(HasFatalFailure());
        }
        EXPECT_FALSE(Contains("(COnscreen)")) << Output();
        EXPECT_FALSE(Contains("Failed to load font texture")) << Output();
        for (int slot = 0; slot < 10; slot++) {
            RwTexture *texture = gc_Onscreen.GetImageTexture(slot);
            ASSERT_NE(texture, nullptr) << images[slot];
            EXPECT_STREQ(RwTextureGetName(texture), images[slot]);
        }
        EXPECT_EQ(gc_Onscreen.GetImageTexture(10), nullptr);
        for (int slot = 0; slot < 13; slot++)
            EXPECT_NE(gc_Onscreen.GetFont(slot)->m_Texture, nullptr) << "font " << slot;
        EXPECT_STREQ(gc_Onscreen.GetFont(1)->m_Name, "TAHOMA 34");
        EXPECT_STREQ(gc_Onscreen.GetFont(12)->m_Name, "ChgEnds");
        EXPECT_EQ(gc_Onscreen.GetFont(13)->m_Name[0], '\0');
    }
}

} // namespace
