// Computer strategy: serve targets, the skill factor, return targets with
// their quick choices, lobs, passing shots and angle limit, and move goals in
// singles and doubles. Every answer is random, so each case seeds GameRand
// and checks the ranges and shares of 10,000 draws.
#include "StrategyMap.h"

#include "Angles.h"
#include "FakeTeamPlayer.h"
#include "GameRand.h"
#include "PlayerFixture.h"
#include "ShotStrategy.h"
#include "Team.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

constexpr int kDraws = 10000;
constexpr float kEps = 1e-4f;

struct Range {
    float lo = std::numeric_limits<float>::max();
    float hi = -std::numeric_limits<float>::max();
    void Add(float v)
    {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
};

float Share(const std::vector<float> &values, const std::function<bool(float)> &test)
{
    return static_cast<float>(std::count_if(values.begin(), values.end(), test)) / static_cast<float>(values.size());
}

struct ServeCase {
    const char *name;
    int difficulty;
    float serve;
    float receiverX;
    float xLo, xHi, zLo, zHi; // the drawn ranges (upper ends 1/100 short)
    float cut;                // the narrowed across range starts or ends here
    bool below;               // the share counts x <= cut (else x >= cut)
    float share;
};

TEST(StrategyServe, TargetsFallInTheDifficultysRanges)
{
    const ServeCase cases[] = {
        // SERVE 0 at difficulty 0: wrong box or long serves are possible.
        {"easy weak server", 0, 0.0f, 0.0f, -1.15f, 2.905f, 2.25f, 6.45f, 2.905f, true, 1.0f},
        // SERVE 1 at difficulty 3: half the serves narrowed toward the receiver's side.
        {"hard, receiver wide", 3, 1.0f, 3.0f, -0.2f, 3.2f, 3.2f, 5.5f, 2.56f, false, 0.59f},
        {"hard, receiver near centre", 3, 1.0f, 0.0f, -0.2f, 3.2f, 3.2f, 5.5f, 0.64f, true, 0.62f},
        {"difficulty 1, 4 in 5 narrowed", 1, 0.5f, 0.0f, -0.7f, 3.7f, 2.7f, 6.0f, 1.85f, true, 0.91f},
        // Beyond 3 the ranges are those of 3 and nothing is narrowed.
        {"difficulty 5", 5, 0.0f, 0.0f, -1.0f, 4.0f, 2.4f, 6.3f, 1.5f, true, 0.5f},
    };
    for (const ServeCase &c : cases) {
        SCOPED_TRACE(c.name);
        GameSrand(7);
        Range x, z;
        std::vector<float> xs;
        for (int i = 0; i < kDraws; ++i) {
            RwV2d t;
            ASSERT_EQ(CStrategyMap::GetServeTarget(&t, CStrategyServe{c.serve, c.difficulty, c.receiverX}), &t);
            x.Add(t.x);
            z.Add(t.y);
            xs.push_back(t.x);
        }
        float xStep = (c.xHi - c.xLo) / 100.0f;
        EXPECT_NEAR(x.lo, c.xLo, kEps);
        EXPECT_GE(x.hi, c.xHi - 0.05f * (c.xHi - c.xLo));
        EXPECT_LE(x.hi, c.xHi + kEps);
        EXPECT_NEAR(z.lo, c.zLo, kEps);
        EXPECT_NEAR(z.hi, c.zHi - (c.zHi - c.zLo) / 100.0f, kEps);
        float share = Share(xs, [&](float v) { return c.below ? v <= c.cut + kEps : v >= c.cut - kEps; });
        EXPECT_NEAR(share, c.share, 0.03f) << "step " << xStep;
    }
}

TEST(StrategySkill, GrowsWithTheRallyAndStopsAtThree)
{
    struct Case {
        int shots, level;
        float factor, skill;
    } const cases[] = {
        {0, 1, 0.0f, 1.0f},   // after a serve at level 1
        {20, 3, 0.0f, 3.0f},  // 3.5 limited
        {15, 1, 0.5f, 1.75f}, // a rally grows the skill before a hit
        {10, 2, 0.0f, 1.75f},
        {0, 3, 1.0f, 2.0f},
        {40, 0, 1.0f, 3.0f},
    };
    for (const Case &c : cases) {
        CStrategyMap map;
        EXPECT_EQ(map.GetSkill(), 0.0f);
        map.UpdateSkill(c.shots, c.level, c.factor);
        EXPECT_FLOAT_EQ(map.GetSkill(), c.skill) << c.shots << " shots at level " << c.level;
    }
}

// A singles return from the hitter's baseline at court end 0 (he plays
// toward -z) with angle limits that let everything through.
CStrategyReturn SinglesReturn(int difficulty, float opponentZ)
{
    CStrategyReturn in;
    in.m_Difficulty = difficulty;
    in.m_CourtEnd = 0;
    in.m_Hitter = RwV3d{0.0f, 0.0f, 11.0f};
    in.m_Ball = RwV3d{0.0f, 1.0f, 11.0f};
    in.m_Opponent[0] = RwV3d{0.0f, 0.0f, opponentZ};
    in.m_MinAngle = -2.0f;
    in.m_MaxAngle = 2.0f;
    return in;
}

TEST(StrategyReturn, QuickChoicesAimAtTheOpponentWhenHeIsDeep)
{
    struct Case {
        const char *name;
        int difficulty;
        float opponentZ, quickZ, share;
    } const cases[] = {
        // Aim-at-him threshold 2 in 15 and no second choice at difficulty 3.
        {"hard, 6 m back: depth raised", 3, -6.0f, -6.495f, 2.0f / 15.0f},
        // 6 in 15, then 1 in 3 of the rest with the 1.75 m move.
        {"medium", 2, -6.0f, -6.495f, 0.6f},
        {"easy, 9 in 15", 1, -6.0f, -6.495f, 9.0f / 15.0f + 2.0f / 15.0f},
        {"behind the baseline: depth brought in", 3, -13.0f, -11.23f, 2.0f / 15.0f},
        {"inside the service line: never", 1, -5.0f, -6.495f, 0.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GameSrand(11);
        CStrategyMap map;
        map.SetSkill(1.0f);
        CStrategyReturn in = SinglesReturn(c.difficulty, c.opponentZ);
        int quick = 0;
        for (int i = 0; i < kDraws; ++i) {
            bool lob = true;
            const RwV3d t = *map.GetReturnTarget(in, &lob);
            float dx = std::fabs(t.x);
            if (t.z == c.quickZ && (dx == 1.0f || dx == 1.75f)) {
                ++quick;
                EXPECT_FALSE(lob);
            }
        }
        EXPECT_NEAR(quick / static_cast<float>(kDraws), c.share, 0.02f);
    }
}

TEST(StrategyReturn, NetPlayerGetsALobOrAPassingShot)
{
    struct Case {
        const char *name;
        int end;
        float skill, lobShare;
    } const cases[] = {
        {"skill 1: almost always passed", 0, 1.0f, 0.001f},
        {"skill 1 from the other end", 1, 1.0f, 0.001f},
        {"skill 2: always lobbed", 0, 2.0f, 1.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GameSrand(3);
        CStrategyMap map;
        map.SetSkill(c.skill);
        // The opponent 3 m from the net; the quick choices fail their depth test.
        CStrategyReturn in = SinglesReturn(3, -3.0f);
        float side = 1.0f;
        if (c.end == 1) {
            in.m_CourtEnd = 1;
            in.m_Hitter.z = in.m_Ball.z = -11.0f;
            in.m_Opponent[0].z = 3.0f;
            side = -1.0f;
        }
        float m = (3.0f - c.skill) * 0.15f;
        int lobs = 0, limited = 0;
        for (int i = 0; i < kDraws; ++i) {
            bool lob = false;
            const RwV3d t = *map.GetReturnTarget(in, &lob);
            float z = t.z * side; // as seen from end 0
            EXPECT_LE(std::fabs(t.x), 3.942f + kEps);
            if (lob) {
                // Lob depths -11.83 to -11.731 all pass the depth limit.
                ++lobs;
                EXPECT_NEAR(z, -11.73f - m, kEps);
                continue;
            }
            // Passing depths -10.5 to -16.5; beyond -11.73 put at -11.73 - m.
            EXPECT_LE(z, -10.5f + kEps);
            if (z < -11.73f) {
                EXPECT_NEAR(z, -11.73f - m, kEps);
                ++limited;
            }
        }
        EXPECT_NEAR(lobs / static_cast<float>(kDraws), c.lobShare, 0.005f);
        if (c.skill == 1.0f) {
            EXPECT_NEAR(m, 0.3f, kEps); // so -12.03
            EXPECT_NEAR(limited / static_cast<float>(kDraws), 0.795f, 0.02f);
        }
    }
}

TEST(StrategyReturn, TargetOutsideTheAngleLimitsTurnsAndKeepsItsDistance)
{
    struct Case {
        const char *name;
        int end, difficulty;
        float minA, maxA;
    } const cases[] = {
        {"straight only", 0, 3, 0.0f, 0.0f},
        {"a narrow band to one side", 0, 3, 0.2f, 0.3f},
        {"easy narrows the band", 0, 1, -0.1f, 0.1f},
        {"other end", 1, 2, -0.15f, 0.05f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CStrategyMap map;
        map.SetSkill(1.5f);
        CStrategyReturn in = SinglesReturn(c.difficulty, -10.0f);
        in.m_Hitter.x = 2.0f;
        in.m_Opponent[0].x = -6.0f; // out wide: the quick choices (never limited) fail
        if (c.end == 1) {
            in.m_CourtEnd = 1;
            in.m_Hitter.z = in.m_Ball.z = -11.0f;
            in.m_Opponent[0].z = 10.0f;
        }
        float f = (c.difficulty == 1 ? 0.75f : c.difficulty == 3 ? 1.0f : 0.88f) * 1.15f;
        float lo = c.minA * 90.0f * f, hi = c.maxA * 90.0f * f;
        int turned = 0;
        for (unsigned seed = 1; seed <= 1000; ++seed) {
            // The same draws with and without the limits.
            CStrategyReturn wide = in;
            wide.m_MinAngle = -2.0f;
            wide.m_MaxAngle = 2.0f;
            bool lob = false;
            GameSrand(seed);
            const RwV3d free = *map.GetReturnTarget(wide, &lob);
            in.m_MinAngle = c.minA;
            in.m_MaxAngle = c.maxA;
            GameSrand(seed);
            const RwV3d t = *map.GetReturnTarget(in, &lob);

            RwV3d df{free.x - in.m_Hitter.x, 0.0f, free.z - in.m_Hitter.z};
            RwV3d dt{t.x - in.m_Hitter.x, 0.0f, t.z - in.m_Hitter.z};
            EXPECT_NEAR(std::hypot(dt.x, dt.z), std::hypot(df.x, df.z), 1e-3f);
            float h = ATan2Deg(dt.x, dt.z);
            if (c.end == 0) {
                h -= 180.0f;
                NormaliseAngle(&h);
            }
            EXPECT_GE(h, lo - 0.01f);
            EXPECT_LE(h, hi + 0.01f);
            if (t.x != free.x || t.z != free.z) {
                ++turned;
                EXPECT_TRUE(std::fabs(h - lo) < 0.01f || std::fabs(h - hi) < 0.01f) << h;
            }
        }
        EXPECT_GT(turned, 0);
    }
}

TEST(StrategyReturn, DoublesAimsBetweenTheOpponentsAndLobsOnlyOverBoth)
{
    GameSrand(5);
    CStrategyMap map;
    map.SetSkill(3.0f); // 2 for doubles: every net player is lobbed
    CStrategyReturn in = SinglesReturn(3, -3.0f);
    in.m_Doubles = true;
    in.m_Opponent[0] = RwV3d{-2.5f, 0.0f, -3.0f};
    in.m_Opponent[1] = RwV3d{2.5f, 0.0f, -3.0f};
    for (int i = 0; i < 1000; ++i) {
        bool lob = false;
        const RwV3d t = *map.GetReturnTarget(in, &lob);
        EXPECT_TRUE(lob);
        EXPECT_NEAR(t.z, -11.88f, kEps); // skill limited to 2 for the pair: both lobs at -11.73 - 0.15
    }
    in.m_Opponent[1].z = -11.0f; // one back: never a lob for the pair
    for (int i = 0; i < 1000; ++i) {
        bool lob = true;
        map.GetReturnTarget(in, &lob);
        EXPECT_FALSE(lob);
    }
}

CStrategyMove SinglesMove(int difficulty, RwV3d position, float opponentZ)
{
    CStrategyMove in;
    in.m_Difficulty = difficulty;
    in.m_Position = position;
    in.m_Opponent = RwV3d{0.0f, 0.0f, opponentZ};
    return in;
}

TEST(StrategyMove, SinglesPlayerWideOfTheCentreNeverMovesOutward)
{
    // 3 m right, skill 0: a drawn X above 3 becomes the centre line and he
    // moves 3 x 0.85 = 2.55 m toward it; small moves are dropped.
    GameSrand(9);
    CStrategyMap map;
    CStrategyMove in = SinglesMove(2, RwV3d{3.0f, 0.0f, 10.0f}, -11.0f);
    std::vector<float> xs;
    for (int i = 0; i < kDraws; ++i) {
        float x = map.GetMovePosition(in)->x;
        xs.push_back(x);
        EXPECT_TRUE(x == 3.0f || (x >= 0.45f - kEps && x <= 3.0f - 1.75f + kEps)) << x;
    }
    EXPECT_NEAR(Share(xs, [](float x) { return std::fabs(x - 0.45f) < kEps; }), 774.0f * 15.0f / 32768.0f, 0.02f); // r mod 2100 from 1326 up

    // Near the centre line he keeps his own line.
    in.m_Position.x = -1.5f;
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(map.GetMovePosition(in)->x, -1.5f);
}

TEST(StrategyMove, SinglesDepthFollowsTheOpponent)
{
    struct Case {
        const char *name;
        int end;
        float opponentZ;
        bool baseliner;
        float zLo, zHi;
    } const cases[] = {
        {"opponent at the net: baseline", 0, -2.0f, false, 9.481f, 11.98f},
        {"opponent back: between lines", 0, -8.0f, false, 8.981f, 11.98f},
        {"opponent deep, baseliner", 0, -13.0f, true, 5.5f, 9.199f},
        {"opponent deep: to the net", 0, -13.0f, false, 3.0f, 5.699f},
        {"other end", 1, 2.0f, false, -11.98f, -9.481f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GameSrand(2);
        CStrategyMap map;
        map.SetSkill(1.0f);
        float z0 = c.end == 0 ? 8.0f : -8.0f;
        CStrategyMove in = SinglesMove(3, RwV3d{0.5f, 0.0f, z0}, c.opponentZ);
        in.m_CourtEnd = c.end;
        in.m_Baseliner = c.baseliner;
        Range z;
        for (int i = 0; i < kDraws; ++i) {
            const RwV3d *r = map.GetMovePosition(in);
            ASSERT_NE(r, nullptr);
            if (r->z != z0) // a move under 0.75 m is dropped
                z.Add(r->z);
        }
        EXPECT_NEAR(z.lo, c.zLo, 2e-3f);
        EXPECT_NEAR(z.hi, c.zHi, 2e-3f);
    }
}

TEST(StrategyMove, DoublesCoversTheOtherHalfFromThePartner)
{
    struct Case {
        const char *name;
        int difficulty, end;
        RwV3d partner;
        float xLo, xHi, zLo, zHi;
    } const cases[] = {
        // Partner back on the left: up at the net on the right (beyond 4 m: 3.5).
        {"partner back left", 3, 0, {-3.0f, 0.0f, 10.0f}, 0.096f, 4.0f, 5.75f, 5.75f},
        // Partner up near the middle: back on the other side.
        {"partner up right of centre", 3, 0, {1.0f, 0.0f, 5.0f}, -4.0f, -0.751f, 11.481f, 11.98f},
        {"other end", 3, 1, {0.0f, 0.0f, -5.0f}, -4.0f, -0.751f, -11.98f, -11.481f},
        // Partner out wide: no side; 0.8 of the way at difficulty 1.
        {"partner wide, easy", 1, 0, {5.0f, 0.0f, 5.0f}, -1.6f, 1.6f, 9.185f, 9.584f},
        {"partner far behind", 3, 0, {0.0f, 0.0f, 15.0f}, 0.0f, 0.0f, 4.5f, 4.5f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GameSrand(4);
        CStrategyMap map;
        map.SetSkill(1.0f);
        CStrategyMove in;
        in.m_Difficulty = c.difficulty;
        in.m_Doubles = true;
        in.m_CourtEnd = c.end;
        in.m_Position = RwV3d{0.0f, 0.25f, 0.0f};
        in.m_Partner = c.partner;
        Range x, z;
        for (int i = 0; i < kDraws; ++i) {
            const RwV3d r = *map.GetMovePosition(in);
            x.Add(r.x);
            z.Add(r.z);
            if (c.partner.z <= 14.5f) {
                EXPECT_EQ(r.y, 0.25f); // the goal keeps the player's height
            }
        }
        EXPECT_NEAR(x.lo, c.xLo, 2e-3f);
        EXPECT_NEAR(x.hi, c.xHi, 2e-3f);
        EXPECT_NEAR(z.lo, c.zLo, 2e-3f);
        EXPECT_NEAR(z.hi, c.zHi, 2e-3f);
    }
}

// The hit's strategy reads the match: the server's SERVE rating, the
// difficulty, the ball's shot count, the player's end, place and team.
class StrategyFromMatch : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        m_Mine.AddPlayer(m_Player.get());
        m_Player->SetTeam(&m_Mine);
        m_Theirs.AddPlayer(&m_Opponent);
        m_Mine.SetOpponentTeam(&m_Theirs);
        m_Theirs.SetOpponentTeam(&m_Mine);
        GameSrand(21);
    }
    CTeam m_Mine, m_Theirs;
    FakeTeamPlayer m_Opponent{1, "Opp", true};
};

TEST_F(StrategyFromMatch, AnswersTheHitFromThePlayersOwnMap)
{
    IShotStrategy *strategy = GetStrategyMapShots();
    m_Info.m_Attributes[ATTR_SERVE] = 1.0f; // with difficulty 3: depths 3.2 to 5.5
    Range z;
    for (int i = 0; i < 1000; ++i) {
        float x = 0.0f, d = 0.0f;
        ASSERT_TRUE(strategy->GetServeTarget(m_Player.get(), &m_Theirs, &x, &d));
        z.Add(d);
    }
    EXPECT_NEAR(z.lo, 3.2f, kEps);
    EXPECT_NEAR(z.hi, 5.5f - 0.023f, kEps);

    // A serve's return at level 3 with the application's factor 0.5.
    strategy->UpdateSkill(m_Player.get());
    EXPECT_FLOAT_EQ(m_Player->GetStrategyMap()->GetSkill(), 1.75f);

    // From court end 1 every return goes to the far (+z) half, and the
    // recovery stays on the player's own half.
    m_Player->m_CourtEnd = 1;
    m_Player->m_Position = RwV3d{3.0f, 0.0f, -8.0f};
    m_Ball.m_Position = RwV3d{3.0f, 1.0f, -8.0f};
    m_Opponent.m_Position = RwV3d{0.0f, 0.0f, 3.0f};
    CShotRecord row{0, {}};
    row.m_Values[SHOT_MINIMUM_HORIZONTAL_ANGLE] = -2.0f;
    row.m_Values[SHOT_MAXIMUM_HORIZONTAL_ANGLE] = 2.0f;
    uint32_t flags = 0x11;
    for (int i = 0; i < 1000; ++i) {
        float x = 0.0f, d = 0.0f;
        bool lob = false;
        ASSERT_TRUE(strategy->GetReturnTarget(m_Player.get(), &flags, row, &m_Theirs, &x, &d, &lob));
        EXPECT_GE(d, 10.5f - kEps);
        RwV3d to{};
        ASSERT_TRUE(strategy->GetMovePosition(m_Player.get(), &to));
        EXPECT_LE(to.z, -8.0f);
        EXPECT_LE(to.x, 3.0f);
    }
}

} // namespace
