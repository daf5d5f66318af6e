// Players of the demo roster on Newmoves.chr from the built DATAPC.PAK: four
// of them placed for a doubles point at either end, then walking back to their
// places after the point on the character's own root motion and arriving; no
// position or rotation goes non-finite over 600 frames. A person's player
// pushed sideways before the serve side-steps along its depth.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Angles.h"
#include "CharFile.h"
#include "DemoPakFixture.h"
#include "GameRand.h"
#include "GameState.h"
#include "Pad.h"
#include "Player.h"
#include "PlayerHost.h"
#include "PlayerInfo.h"
#include "rpskin.h"
#include "Team.h"
#include "rpspline.h"
#include "trace.h"

namespace {

using namespace ostelin::test;

void Quiet(const char *) {}
// The players' head models are skinned: the skin plug-in is the game's.
bool AttachPlugins()
{
    return RpWorldPluginAttach() && RtAnimInitialize() && RpHAnimPluginAttach() && RpSkinPluginAttach() &&
           RpSplinePluginAttach();
}

bool Finite(CPlayer &p)
{
    const RwV3d *at = p.GetPosition();
    return std::isfinite(at->x) && std::isfinite(at->y) && std::isfinite(at->z) && std::isfinite(p.GetRotation()) &&
           std::isfinite(p.GetTargetRotation());
}

// One frame of the walk back: on the way, walk facing the destination; within
// a step of it, arrive (sliding the rest).
void WalkFrame(CPlayer &p, float dt)
{
    if (p.GetMode() == pmCHANGINGENDS) {
        const RwV3d &d = p.GetAIDestination();
        const RwV3d *at = p.GetPosition();
        float dx = d.x - at->x, dz = d.z - at->z;
        if (dx * dx + dz * dz < 0.3f * 0.3f) {
            p.ReachedTarget(true);
        } else {
            if (p.GetState() != psWALKING)
                p.SetState(psWALKING);
            float heading = ATan2Deg(dx, dz);
            p.SetDirection(heading);
            p.SetTargetRotation(heading);
        }
    }
    p.CAnimChar::Process(dt);
}

// A match with no pads, menus, replays or markers: the person's pad is given
// to the player's input directly.
class QuietPlayerHost : public IPlayerHost {
public:
    float GetDifficultyFactor() override { return 0.5f; }
    bool IsSplitScreen() override { return false; }
    void EndSplitScreen() override {}
    int GetMenuVariable(const char *, int fallback) override { return fallback; }
    float GetAutoServeTime() override { return 12.0f; }
    CPad *GetPad(int) override { return nullptr; }
    bool IsFreeCamera() override { return false; }
    void RecordMatchEvent(int, int, int, int, int, int, float) override {}
    void CommentatorEvent(int, int) override {}
    bool IsReplayPlaying() override { return false; }
    unsigned int GetFrameCount() override { return 0; }
    bool HasIndicatorClump(int) override { return false; }
    void PlaceMarkerClump(int, const RwV3d &, float) override {}
    void SetAimingShot(bool) override {}
};

class DemoPlayerMoveTest : public DemoPakTest {
protected:
    void SetUp() override
    {
        DemoPakTest::SetUp();
        if (HasFatalFailure())
            return;
        SetTraceDebugOutput(Quiet);
        ResetPlayerTables();
        CPlayer::FreeAnimLists();
        CPlayer::SetGameState(&m_Match);
        m_Match.SetSingles(false);
        m_Match.SetDifficultyLevel(2, false);
    }
    void TearDown() override
    {
        // The file and then the roster go while the engine is still open.
        m_File.reset();
        m_Roster.clear();
        SetPlayerHost(nullptr);
        m_Match.ClearBalls();
        CPlayer::SetGameState(nullptr);
        CPlayer::FreeAnimLists();
        ResetPlayerTables();
        SetTraceDebugOutput(nullptr);
        DemoPakTest::TearDown();
    }
    EnginePluginHook BeforeOpen() const override { return AttachPlugins; }
    // The game's moves and the roster, read as a match reads them. The
    // characters hold the roster's dictionaries: the roster outlives the file.
    void LoadMovesAndRoster(int players)
    {
        CPlayer::LoadSequenceInfo();
        m_File = std::make_unique<CCharFile>();
        ASSERT_TRUE(m_File->Read("Newmoves.chr", true, true, true, "TEXTURES\\PHIGH\\"));
        CPlayer::BuildAnimLists(m_File.get());
        ASSERT_GE(LoadPlayerInfo("SCRIPTS\\PLAYERSPC.INF", &m_Roster, &m_Walk, &m_Run, &m_Max), players);
    }
    CGameState m_Match;
    QuietPlayerHost m_Host;
    std::vector<CPlayerInfo> m_Roster;
    std::unique_ptr<CCharFile> m_File;
    float m_Walk = 0, m_Run = 0, m_Max = 0;
};

TEST_F(DemoPlayerMoveTest, FourRosterPlayersWalkToTheirPlacesAndArriveAtBothEnds)
{
    LoadMovesAndRoster(4);
    if (HasFatalFailure())
        return;

    GameSrand(11);
    std::vector<std::unique_ptr<CPlayer>> players;
    for (int i = 0; i < 4; i++) {
        players.push_back(std::make_unique<CPlayer>(m_File.get(), i, nullptr, &m_Roster[(size_t)i]));
        players.back()->Init(2, seqSWAY);
        players.back()->SetMoveSpeeds(m_Walk, m_Run, m_Max);
        players.back()->SetComputerControlled(i != 0);
    }
    // The same four change ends between the rounds.
    for (int bottomTeam : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "team " << bottomTeam << " at the bottom");
        {
            CTeam teams[2];
            for (int i = 0; i < 4; i++)
                teams[i / 2].AddPlayer(players[(size_t)i].get());
            for (int i = 0; i < 4; i++)
                players[(size_t)i]->SetCourtEndNow(i / 2 == bottomTeam ? ceBOTTOM : ceTOP);

            // Team 0 serves: player 0 at the baseline, its partner at the net;
            // player 2 receives and its partner waits at the net.
            players[1]->GetReadyToReceiveAtNet(0);
            players[0]->GetReadyToServe(0);
            players[2]->GetReadyToReceive(0);
            players[3]->GetReadyToReceiveAtNet(0);
            for (auto &p : players) {
                EXPECT_TRUE(Finite(*p));
                const RwV3d *at = p->GetPosition();
                EXPECT_EQ(at->z > 0.0f, p->GetCourtEnd() == ceBOTTOM);
            }
            EXPECT_FLOAT_EQ(std::fabs(players[0]->GetPosition()->z), 12.45f);
            EXPECT_FLOAT_EQ(std::fabs(players[1]->GetPosition()->z), 5.5f);
            EXPECT_FLOAT_EQ(std::fabs(players[2]->GetPosition()->z), 13.0f);

            // The point is over: everyone walks to the places after it.
            for (auto &p : players) {
                p->EnterRally();
                p->BallIsOutOfPlay();
                EXPECT_EQ(p->GetMode(), pmCHANGINGENDS);
            }
            // Partners stand 2.4 m apart.
            EXPECT_FLOAT_EQ(std::fabs(players[0]->GetAIDestination().x - players[1]->GetAIDestination().x), 2.4f);
            bool finite = true;
            int arrived[4] = {-1, -1, -1, -1};
            for (int frame = 0; frame < 600; frame++) {
                for (int i = 0; i < 4; i++) {
                    WalkFrame(*players[(size_t)i], 1.0f / 60.0f);
                    finite = finite && Finite(*players[(size_t)i]);
                    if (arrived[i] < 0 && players[(size_t)i]->GetMode() == pmREADY)
                        arrived[i] = frame;
                }
            }
            EXPECT_TRUE(finite);
            for (int i = 0; i < 4; i++) {
                SCOPED_TRACE(i);
                CPlayer &p = *players[(size_t)i];
                EXPECT_GE(arrived[i], 0);
                EXPECT_GT(arrived[i], 10) << "arrived without walking";
                EXPECT_EQ(p.GetMode(), pmREADY);
                EXPECT_EQ(p.GetState(), psWAITING);
                const RwV3d &d = p.GetAIDestination();
                EXPECT_NEAR(p.GetPosition()->x, d.x, 0.3f);
                EXPECT_NEAR(p.GetPosition()->z, d.z, 0.3f);
                EXPECT_EQ(p.GetForwardAngle(), p.GetCourtEnd() == ceBOTTOM ? 180.0f : 0.0f);
            }
            for (auto &p : players)
                p->SetTeam(nullptr);
        }
    }
}

// A person who holds only Left or Right before the serve moves its player
// across the court and keeps its depth, at either end: waiting for a
// person's serve (receiving), once the computer's serve has begun (the
// receiver is then in the rally, the ball not yet struck), and as the server
// side-stepping along its baseline. The step sequences are the ones the
// game plays for it; the run's clones once walked it toward the net.
TEST_F(DemoPlayerMoveTest, APersonPushingSidewaysBeforeTheServeMovesAlongItsDepth)
{
    LoadMovesAndRoster(1);
    if (HasFatalFailure())
        return;
    SetPlayerHost(&m_Host);
    CBall ball(false, false);
    m_Match.SetSingles(true);
    m_Match.AddBall(&ball);

    enum { kReceiving, kComputerServing, kServing };
    struct Case {
        int end;
        int phase;
        bool left;
    };
    std::vector<Case> cases;
    for (int end : {ceBOTTOM, ceTOP})
        for (int phase : {kReceiving, kComputerServing, kServing})
            for (bool left : {true, false})
                cases.push_back({end, phase, left});
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.end == ceBOTTOM ? "near end" : "far end") << ", "
                                        << (c.phase == kReceiving         ? "receiving"
                                            : c.phase == kComputerServing ? "the computer serving"
                                                                          : "serving")
                                        << ", " << (c.left ? "Left" : "Right"));
        CPlayer p(m_File.get(), 0, &ball, &m_Roster[0]);
        p.Init(2, seqSWAY);
        p.SetMoveSpeeds(m_Walk, m_Run, m_Max);
        p.SetComputerControlled(false);
        p.SetCourtEndNow(c.end);
        if (c.phase == kServing) {
            p.GetReadyToServe(0);
        } else {
            p.GetReadyToReceive(0);
            if (c.phase == kComputerServing)
                p.EnterRally();
        }
        const RwV3d start = *p.GetPosition();
        CPad pad;
        pad.SetPressure(c.left ? CPad::PRESSURE_LEFT : CPad::PRESSURE_RIGHT, 255);
        for (int frame = 0; frame < 60; frame++) {
            p.ProcessInput(1.0f / 60.0f, &pad);
            p.Process(1.0f / 60.0f);
        }
        const RwV3d at = *p.GetPosition();
        EXPECT_NEAR(at.z, start.z, 0.5f) << "from x " << start.x << " to " << at.x;
        // The server's ground along the baseline ends 0.4 m from the middle.
        const float across = (at.x - start.x) * (c.left ? -1.0f : 1.0f);
        EXPECT_GT(across, c.phase == kServing && c.left ? 1.0f : 1.5f) << "at z " << at.z;
        p.SetTeam(nullptr);
    }
}

} // namespace
