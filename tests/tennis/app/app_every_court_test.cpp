// Every name of the court-name table starts a court on the built DATAPC.PAK
// and leaves it with nothing leaked, in singles and in doubles: the cup and
// the exhibition may pick any of them. The application is started as the
// program starts it, on the fake device; the engine's counting memory table
// must hold as many blocks after the last court as before the first.
#include "Court.h"
#include "GameState.h"
#include "MenuScriptHandler.h"
#include "PakEngineFiles.h"
#include "PakFile.h"
#include "TennisApp.h"
#include "TennisAppCourt.h"
#include "TennisAppMatch.h"
#include "TraceCapture.h"
#include "engine_fixture.h"
#include "fake_rasters.h"
#include "rtbmp.h"
#include "rtpng.h"
#include "test_memory.h"

#include <memory>

namespace {

using ostelin::test::TestMemory;

class AppEveryCourtTest : public TraceCapture {
protected:
    static bool AttachPlugins() { return GetTennisApp() != nullptr && GetTennisApp()->PluginAttach() != 0; }

    void SetUp() override
    {
        TraceCapture::SetUp();
        gc_TraceSettings.m_Verbosity = 0;
        gc_MenuScriptHandler.Reset();
        m_App = std::make_unique<CTennisApp>();
        ASSERT_TRUE(ostelin::test::EngineStartForTest(ostelin::test::kPlainMode, 0, AttachPlugins));
        ostelin::test::FakeRasters::Get().Install();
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
    void TearDown() override
    {
        m_App.reset();
        TakeCDBuffer(false);
        gc_MenuScriptHandler.Reset();
        gc_DataPak.CloseArchive();
        ostelin::test::EngineShutdownForTest();
        EXPECT_EQ(TestMemory::Get().live.size(), 0u) << "engine blocks left allocated";
        TraceCapture::TearDown();
    }

    std::unique_ptr<CTennisApp> m_App;
};

class AppEveryCourtOrderTest : public AppEveryCourtTest, public testing::WithParamInterface<bool> {};

// Doubles then singles on each court, and singles then doubles: the players'
// models change from court to court either way.
TEST_P(AppEveryCourtOrderTest, EveryCourtStartsAndIsLeftWithNothingLeaked)
{
    const bool singlesFirst = GetParam();
    CTennisAppMatch &match = static_cast<CTennisAppMatch &>(m_App->Match());
    // What the frontend build queued loaded first, as the menus' frames load
    // it: the players' shadow figure, which the application keeps from then on.
    m_App->ProcessRealtimeLoading(false);
    const size_t before = TestMemory::Get().live.size();
    for (int court = 0; court < COURT_NAME_COUNT; court++) {
        for (bool singles : {singlesFirst, !singlesFirst}) {
            SCOPED_TRACE(std::string(CourtNameOf(court)) + (singles ? " singles" : " doubles"));
            gc_MenuScriptHandler.SetVariableString("COURTNAME", CourtNameOf(court));
            gc_MenuScriptHandler.SetVariableInt("GAMEMODE", 2);
            if (singles)
                m_App->SetGamePlayers(-1, 0, -1, 3, -1, -1, -1, -1);
            else
                m_App->SetGamePlayers(-1, 0, -1, 1, -1, 2, -1, 3);
            for (int slot = 0; slot < 4; slot++)
                m_App->SetPlayerModel(slot, (2 * court + slot) % m_App->GetRosterSize());
            match.StartCourt(*m_App);
            EXPECT_EQ(match.GetCourtIndex(), court);
            EXPECT_NE(gc_Court.GetWorld(), nullptr) << "the arena did not load";
            EXPECT_TRUE(gc_GameState.IsGameOnscreen());
            EXPECT_EQ(match.GetPlayerCount(), singles ? 2 : 4);
            match.DestroyGame(*m_App);
            EXPECT_EQ(gc_Court.GetWorld(), nullptr);
        }
    }
    // Characters nobody uses any more go when the next court asks for its
    // players, so the count is taken once the last court has been left.
    EXPECT_EQ(TestMemory::Get().live.size(), before);
}

INSTANTIATE_TEST_SUITE_P(Orders, AppEveryCourtOrderTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &info) {
                             return info.param ? "SinglesFirst" : "DoublesFirst";
                         });

// One doubles court, then the application ends: every engine block goes back
// (the teardown counts them).
TEST_F(AppEveryCourtTest, OneDoublesCourtThenTheApplicationsEnd)
{
    CTennisAppMatch &match = static_cast<CTennisAppMatch &>(m_App->Match());
    gc_MenuScriptHandler.SetVariableString("COURTNAME", CourtNameOf(5));
    gc_MenuScriptHandler.SetVariableInt("GAMEMODE", 2);
    m_App->SetGamePlayers(-1, 0, -1, 1, -1, 2, -1, 3);
    for (int slot = 0; slot < 4; slot++)
        m_App->SetPlayerModel(slot, 4 + slot);
    match.StartCourt(*m_App);
    EXPECT_EQ(match.GetPlayerCount(), 4);
    match.DestroyGame(*m_App);
}

} // namespace
