// The ball striking a player: the player's body as the ball sees it, from the
// bones of its skeleton where it stands. A ball flying at a standing player's
// chest is struck back; one flying past, one over the head, a player in the
// middle of its shot and a player without a skeleton are not struck.
#include "../court/AnimCharFigure.h"
#include "Ball.h"
#include "FakeBallLinks.h"
#include "FakeGameStateHost.h"
#include "GameState.h"
#include "Player.h"
#include "PlayerBallBody.h"
#include "PlayerInfo.h"

#include <memory>

namespace {

class StatePlayer : public CPlayer {
public:
    using CPlayer::CPlayer;
    using CPlayer::m_State;
};

class PlayerBallBodyTest : public figtest::FigureFixture {
protected:
    void SetUp() override
    {
        FigureFixture::SetUp();
        ASSERT_TRUE(ReadFile(m_File, Desc()));
        for (char *name : {m_Info.m_ModelLow, m_Info.m_ModelMed, m_Info.m_ModelHigh})
            snprintf(name, PLAYER_MODEL_SIZE, "Fig");
        m_Match.SetHost(&m_MatchHost);
        CPlayer::SetGameState(&m_Match);
        SetBallHost(&m_Host);
        m_Player = std::make_unique<StatePlayer>(&m_File, 0, &m_Ball, &m_Info);
        m_Player->Init(2, seqSWAY);
        // Standing at the near baseline, facing the net.
        m_Player->SetPosition(0.0f, 0.0f, 11.0f);
        m_Body.SetPlayer(m_Player.get());
        m_Host.m_Bodies[0][0] = &m_Body;
    }
    void TearDown() override
    {
        m_Player.reset();
        m_File.Destroy();
        SetBallHost(nullptr);
        CPlayer::SetGameState(nullptr);
        FigureFixture::TearDown();
    }
    // The ball flies along z toward the baseline at height y, x to the side
    // of the player, 5 cm a step; the first collision result and the
    // velocity it left.
    int Fly(float x, float y, RwV3d *velocity)
    {
        *velocity = RwV3d{0.0f, 0.0f, 20.0f};
        for (float z = 8.0f; z < 14.0f; z += 0.05f) {
            RwV3d at = {x, y, z};
            if (int hit = m_Ball.TestCollisions(&at, velocity, 1))
                return hit;
        }
        return BALL_HIT_NOTHING;
    }

    CCharFile m_File;
    CPlayerInfo m_Info;
    FakeGameStateHost m_MatchHost;
    CGameState m_Match;
    CBall m_Ball{false, false};
    FakeBallHost m_Host;
    CPlayerBallBody m_Body;
    std::unique_ptr<StatePlayer> m_Player;
};

TEST_F(PlayerBallBodyTest, TheBodyIsTheSkeletonWhereThePlayerStands)
{
    ASSERT_TRUE(m_Player->HasAtomics());
    const struct {
        int bone;
        float y;
    } bones[] = {{BALL_BONE_HEAD, 1.7f}, {BALL_BONE_BODY, 1.0f}, {BALL_BONE_LEG_A, 0.5f}, {BALL_BONE_LEG_B, 0.2f}};
    for (const auto &b : bones) {
        const RwV3d at = m_Body.GetBonePosition(b.bone);
        EXPECT_NEAR(at.x, 0.0f, 1e-4f) << b.bone;
        EXPECT_NEAR(at.y, b.y, 1e-4f) << b.bone;
        EXPECT_NEAR(at.z, 11.0f, 1e-4f) << b.bone;
    }
    EXPECT_FLOAT_EQ(m_Body.GetPosition().z, 11.0f);
    EXPECT_FALSE(m_Body.IsHitting());
}

TEST_F(PlayerBallBodyTest, ABallFlyingAtTheChestIsStruckBack)
{
    struct Case {
        const char *name;
        float x, y;
        bool hitting;
        int expect;
    };
    const Case cases[] = {
        {"at the chest", 0.0f, 1.1f, false, BALL_HIT_TEAM0},
        {"past the player", 1.0f, 1.1f, false, BALL_HIT_NOTHING},
        {"over the head", 0.0f, 2.2f, false, BALL_HIT_NOTHING},
        {"at a player in the middle of a shot", 0.0f, 1.1f, true, BALL_HIT_NOTHING},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_Player->m_State = c.hitting ? psHITTING : psWAITING;
        RwV3d velocity;
        EXPECT_EQ(Fly(c.x, c.y, &velocity), c.expect);
        if (c.expect != BALL_HIT_NOTHING) {
            // The upper body sends the ball back, slowed.
            EXPECT_FLOAT_EQ(velocity.z, 20.0f * -0.1f);
        } else {
            EXPECT_FLOAT_EQ(velocity.z, 20.0f);
        }
    }
}

TEST_F(PlayerBallBodyTest, APlayerWithoutASkeletonIsNotStruck)
{
    m_Player->Destroy();
    ASSERT_FALSE(m_Player->HasAtomics());
    RwV3d velocity;
    EXPECT_EQ(Fly(0.0f, 1.1f, &velocity), BALL_HIT_NOTHING);
    m_Body.SetPlayer(nullptr);
    EXPECT_EQ(Fly(0.0f, 1.1f, &velocity), BALL_HIT_NOTHING);
}

} // namespace
