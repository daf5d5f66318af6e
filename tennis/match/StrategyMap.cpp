/*
 * Picks where a computer player serves, returns and recovers to, drawing at random inside limits
 * worked out from the match. The overloads taking players only collect inputs into a plain struct;
 * the overloads taking that struct hold the rules and touch no match objects. UpdateSkill turns
 * the rally length into m_Skill, which returns and moves then read, so it has to run before them;
 * serves use the server's rating instead. General return targets are worked out for a hitter
 * facing -z and turned round for the other end.
 */
#include "StrategyMap.h"

#include "Angles.h"
#include "Ball.h"
#include "CourtLines.h"
#include "GameRand.h"
#include "GameState.h"
#include "Player.h"
#include "PlayerHost.h"
#include "PlayerInfo.h"
#include "PlayerSequence.h"
#include "Team.h"
#include "trace.h"

#include <algorithm>
#include <cmath>

namespace {

// Results shared by every player's strategy: the return target (a second
// slot for the second opponent in doubles) and the move goal.
RwV3d s_ReturnTarget[2];
RwV3d s_MoveGoal;

constexpr float kSinglesHalfWidth = 4.192f;
constexpr float kServiceDepth = 5.495f;

float Draw(int modulus) { return static_cast<float>(GameRand() % modulus); }

int ClampDifficulty(int d) { return std::clamp(d, 0, 3); }

// A missing team or player counts as standing at the origin, so callers need no null check of
// their own.
RwV3d PlayerPosition(const CTeam *team, int i)
{
    const CTeamPlayer *p = team != nullptr ? team->GetPlayer(i) : nullptr;
    return p != nullptr ? p->GetPosition() : RwV3d{0.0f, 0.0f, 0.0f};
}

// A quick choice aimed at the opponent himself, moved across by dx: kept
// when it lands inside the singles width and deep enough, its depth then
// brought within the opponent's half.
bool AimAtOpponent(const RwV3d &opponent, float dx, RwV3d *target)
{
    // The sign comes from the opponent's z, so this works on either half. From x = 3.5, z = -6, dx
    // = 1 gives x = 4.5 and is refused with *target untouched; dx = -1 gives x = 2.5 and the depth
    // becomes -6.495.
    RwV3d t = opponent;
    t.x += dx;
    if (!(t.x > -kSinglesHalfWidth && t.x < kSinglesHalfWidth && std::fabs(t.z) > kServiceDepth))
        return false;
    float sign = opponent.z < 0.0f ? -1.0f : 1.0f;
    float depth = std::fabs(t.z);
    if (depth < 6.495f)
        depth = 6.495f;
    else if (depth > COURT_BASELINE_Z)
        depth = 11.23f;
    t.z = sign * depth;
    *target = t;
    return true;
}

// One opponent's target with the hitter playing toward -z; *lob when it is a
// lob over him.
RwV3d TargetFor(const RwV3d &ball, const RwV3d &o, float s, bool *lob)
{
    float baseX = 0.0f;
    float g = 1.0f; // a ball far out to the side aims back at the middle
    if (std::fabs(ball.x) <= 11.165f) {
        baseX = o.x;
        // g picks the side on which the ball passes the opponent. More than 2 m off centre he is
        // passed on the inner side; otherwise two draws in three choose the side the ball is on.
        if (ball.x > o.x) {
            if (o.x > 2.0f)
                g = -1.0f;
            else if (o.x < -2.0f)
                g = 1.0f;
            else
                g = GameRand() % 3 >= 1 ? 1.0f : -1.0f;
        } else {
            if (o.x < -2.0f)
                g = 1.0f;
            else if (o.x > 2.0f)
                g = -1.0f;
            else
                g = GameRand() % 3 >= 1 ? -1.0f : 1.0f;
        }
    }
    RwV3d t{0.0f, 0.0f, 0.0f};
    // At s = 1 the offset runs from 1.5 to about 6 m. At s = 2 it starts at 5 m, so with a centred
    // opponent the clamp below always decides x.
    t.x = baseX + g * (s + Draw(3000) / 1000.0f) * (s + 0.5f);

    *lob = false;
    if (o.z <= -9.0f) {
        t.z = -COURT_BASELINE_Z + (Draw(800) / 1000.0f + 0.1f) * 3.25f * s;
    } else if (o.z <= -kServiceDepth) {
        if ((GameRand() & 1) != 0)
            t.z = o.z - (Draw(500) / 1000.0f + 0.1f) * 3.25f * s;
        else
            t.z = o.z + (Draw(500) / 1000.0f + 0.15f) * 1.75f * s;
    } else {
        // q lies between 1 and 1.999: a skill below 1 never lobs, 1.5 lobs about half the time and
        // 2 or more always does.
        float q = Draw(1000) / 1000.0f + 1.0f;
        if (q <= s) {
            t.z = -COURT_BASELINE_Z + 0.15f + Draw(100) / 1000.0f;
            *lob = true;
        } else {
            t.z = o.z - (Draw(2000) / 1000.0f + 2.5f) * 3.0f * s;
        }
    }

    // The margin shrinks as skill grows. At s = 1 it is 0.3, so a target too far out in x is
    // brought to 3.642.
    float m = (3.0f - s) * 0.15f;
    if (t.x < -3.942f)
        t.x = -3.942f + m;
    else if (t.x > 3.942f)
        t.x = 3.942f - m;
    if (t.z > 12.23f)
        t.z = 12.23f - m;
    else if (t.z < -11.73f)
        t.z = -11.73f - m;
    return t;
}

// A half turn about the vertical axis. It is its own inverse, so the same call converts to the -z
// view and back.
RwV3d Negated(const RwV3d &v) { return RwV3d{-v.x, v.y, -v.z}; }

} // namespace

RwV2d *CStrategyMap::GetServeTarget(RwV2d *out, const CStrategyServe &in)
{
    int d = ClampDifficulty(in.m_Difficulty);
    // A larger k pulls all four limits inward. Rating 1 at difficulty 3 gives k = 0.8: x from -0.2
    // to 3.2, z from 3.2 to 5.5.
    float k = 0.8f * in.m_Serve - 0.05f * static_cast<float>(3 - d);
    float lowX = -1.0f + k, highX = 4.0f - k;
    float lowZ = 2.4f + k, highZ = 6.3f - k;

    bool nearCentre = std::fabs(in.m_ReceiverX) < 1.625f;
    float nearScale = 1.0f, wideScale = 0.0f;
    bool narrow = false;
    // Higher difficulties narrow less often but more sharply. The switch reads the unclamped
    // value, so a difficulty outside 0 to 3 never narrows.
    switch (in.m_Difficulty) {
    case 0: narrow = true; nearScale = 0.7f; break;
    case 1: narrow = GameRand() % 5 != 0; nearScale = 0.5f; wideScale = 0.5f; break;
    case 2: narrow = GameRand() % 3 != 0; nearScale = 0.35f; wideScale = 0.65f; break;
    case 3: narrow = GameRand() % 2 == 0; nearScale = 0.2f; wideScale = 0.8f; break;
    default: break;
    }
    // With highX = 3.2 at difficulty 3, a receiver near the centre leaves x from -0.2 to 0.64, one
    // further out 2.56 to 3.2. Difficulty 0 has no wide scale, so there a wide receiver changes
    // nothing.
    if (narrow) {
        if (nearCentre)
            highX *= nearScale;
        else if (wideScale > 0.0f)
            lowX = highX * wideScale;
    }

    float x = lowX + Draw(100) / 100.0f * (highX - lowX);
    float z = lowZ + Draw(100) / 100.0f * (highZ - lowZ);
    Trace(0, TRACE_STRATEGY, "AI Serves to (%f,%f)\n", (double)x, (double)z);
    out->x = x;
    out->y = z;
    return out;
}

RwV2d *CStrategyMap::GetServeTarget(RwV2d *out, CPlayer *server, CTeam *receivers)
{
    CStrategyServe in;
    const CPlayerInfo *info = server != nullptr ? server->GetInfo() : nullptr;
    in.m_Serve = info != nullptr ? info->m_Attributes[ATTR_SERVE] : 0.0f;
    in.m_Difficulty = CPlayer::Match().GetDifficulty();
    in.m_ReceiverX = PlayerPosition(receivers, 0).x;
    return GetServeTarget(out, in);
}

void CStrategyMap::UpdateSkill(int shotCount, int level, float difficultyFactor)
{
    // Level 3 after 10 shots with a factor of 0.5 gives 1 + 1.5 + 0.25 = 2.75; 13 shots would give
    // 3.05 and are cut to 3.
    float n = static_cast<float>(shotCount);
    if (level == 1)
        m_Skill = n / 30.0f + 1.0f;
    else if (level == 3)
        m_Skill = n / 10.0f + 1.5f;
    else
        m_Skill = n / 20.0f + 1.25f;
    m_Skill += 0.5f * difficultyFactor;
    if (m_Skill > 3.0f)
        m_Skill = 3.0f;
}

void CStrategyMap::UpdateSkill()
{
    CGameState &match = CPlayer::Match();
    CBall *ball = match.GetBall();
    UpdateSkill(ball != nullptr ? ball->GetShotCount() : 0, match.GetDifficultyLevel(),
                GetPlayerHost().GetDifficultyFactor());
}

RwV3d *CStrategyMap::GetReturnTarget(const CStrategyReturn &in, bool *lob) const
{
    *lob = false;
    float s = m_Skill;
    RwV3d *target = &s_ReturnTarget[0];
    int a = in.m_Difficulty == 1 ? 9 : in.m_Difficulty == 3 ? 2 : 6;

    if (!in.m_Doubles) {
        // The quick choices return at once, with *lob false and without the angle limits below. If
        // this draw succeeds but the spot is refused, the general target follows; the 1.75 m
        // attempt belongs only to a failed first draw.
        if (GameRand() % 15 < a) {
            float dx = GameRand() % 2 != 0 ? 1.0f : -1.0f;
            if (AimAtOpponent(in.m_Opponent[0], dx, target))
                return target;
        } else if (in.m_Difficulty != 3 && GameRand() % 3 == 1) {
            float dx = GameRand() % 2 != 0 ? 1.75f : -1.75f;
            if (AimAtOpponent(in.m_Opponent[0], dx, target))
                return target;
        }
    }

    // The general target, worked out with the hitter playing toward -z.
    bool flip = in.m_CourtEnd == 1;
    RwV3d ball = flip ? Negated(in.m_Ball) : in.m_Ball;
    RwV3d o1 = flip ? Negated(in.m_Opponent[0]) : in.m_Opponent[0];
    bool lob1 = false, lob2 = false;
    RwV3d t;
    if (in.m_Doubles) {
        // The cap also lowers a high skill: 2.5 plays as 2 in doubles.
        s = std::min(s + 0.25f, 2.0f);
        RwV3d o2 = flip ? Negated(in.m_Opponent[1]) : in.m_Opponent[1];
        // The two slots hold one target per opponent only until their midpoint is taken; the final
        // result then overwrites slot 0.
        s_ReturnTarget[0] = TargetFor(ball, o1, s, &lob1);
        s_ReturnTarget[1] = TargetFor(ball, o2, s, &lob2);
        t = RwV3d{(s_ReturnTarget[0].x + s_ReturnTarget[1].x) * 0.5f, 0.0f,
                  (s_ReturnTarget[0].z + s_ReturnTarget[1].z) * 0.5f};
        *lob = lob1 && lob2;
    } else {
        t = TargetFor(ball, o1, s, &lob1);
        *lob = lob1;
    }
    // Must come before the angle test, because m_Hitter was never flipped.
    if (flip)
        t = Negated(t);

    // Keep the shot within the row's horizontal angles, measured from the
    // direction facing the net.
    RwV3d dv{t.x - in.m_Hitter.x, t.y - in.m_Hitter.y, t.z - in.m_Hitter.z};
    // Zero degrees is +z, the way end 1 faces. End 0 faces -z, so taking off half a turn makes
    // straight at the net read 0 from both ends.
    float h = ATan2Deg(dv.x, dv.z);
    if (in.m_CourtEnd == 0) {
        h -= 180.0f;
        NormaliseAngle(&h);
    }
    float f = (in.m_Difficulty == 1 ? 0.75f : in.m_Difficulty == 3 ? 1.0f : 0.88f) * 1.15f;
    // A limit of 0.5 is 45 degrees; difficulty 1 scales it by 0.8625 to about 38.8, difficulty 3
    // by 1.15 to about 51.8.
    float lo = in.m_MinAngle * 90.0f * f;
    float hi = in.m_MaxAngle * 90.0f * f;
    if (h < lo || h > hi) {
        h = h < lo ? lo : hi;
        if (in.m_CourtEnd == 0)
            h += 180.0f;
        float len = std::sqrt(dv.x * dv.x + dv.y * dv.y + dv.z * dv.z);
        t = RwV3d{in.m_Hitter.x + SinDeg(h) * len, in.m_Hitter.y + dv.y, in.m_Hitter.z + CosDeg(h) * len};
    }
    *target = t;
    return target;
}

RwV3d *CStrategyMap::GetReturnTarget(CPlayer *hitter, int, const CShotRecord &row, CTeam *opponents, bool *lob)
{
    CStrategyReturn in;
    CGameState &match = CPlayer::Match();
    in.m_Difficulty = match.GetDifficulty();
    in.m_Doubles = !match.IsSingles();
    // The hitter is used without a null check, so the caller must pass one.
    in.m_CourtEnd = hitter->GetCourtEnd();
    in.m_Hitter = static_cast<const CPlayer *>(hitter)->GetPosition();
    CBall *ball = match.GetBall();
    if (ball != nullptr)
        in.m_Ball = *ball->GetPosition();
    in.m_Opponent[0] = PlayerPosition(opponents, 0);
    in.m_Opponent[1] = PlayerPosition(opponents, 1);
    in.m_MinAngle = row.m_Values[SHOT_MINIMUM_HORIZONTAL_ANGLE];
    in.m_MaxAngle = row.m_Values[SHOT_MAXIMUM_HORIZONTAL_ANGLE];
    return GetReturnTarget(in, lob);
}

RwV3d *CStrategyMap::GetMovePosition(const CStrategyMove &in) const
{
    const RwV3d &pos = in.m_Position;
    float s = m_Skill;
    RwV3d &goal = s_MoveGoal;

    if (in.m_Doubles) {
        const RwV3d &p = in.m_Partner;
        if (p.z > 14.5f) {
            goal.x = 0.0f;
            goal.z = 4.5f;
            return &goal;
        }
        // c places the player on the other side of the centre from his partner. The first match
        // wins, so a partner at x = -2 gives 2.096 and only one between -1.25 and 0 gives 2.75.
        // Outside the singles width c stays 0.
        float c = 0.0f;
        if (p.x >= -kSinglesHalfWidth && p.x <= -1.25f)
            c = 2.096f;
        else if (p.x >= 1.25f && p.x <= kSinglesHalfWidth)
            c = -2.096f;
        else if (p.x >= -2.5f && p.x < 0.0f)
            c = 2.75f;
        else if (p.x >= 0.0f && p.x <= 2.5f)
            c = -2.75f;
        // One player up, one back.
        float z = std::fabs(p.z) >= 8.5f ? (2.0f - s) * 1.25f + 4.5f : COURT_BASELINE_Z - Draw(500) / 1000.0f;
        if (in.m_CourtEnd == 1)
            z = -z;
        float x = c + (Draw(4000) / 1000.0f - 2.0f) * (2.0f - s);
        float k = in.m_Difficulty == 1 ? 0.8f : in.m_Difficulty == 3 ? 1.0f : 0.9f;
        goal = RwV3d{pos.x + (x - pos.x) * k, pos.y, pos.z + (z - pos.z) * k};
        if (goal.x < -4.0f)
            goal.x = -3.5f;
        else if (goal.x > 4.0f)
            goal.x = 3.5f;
        return &goal;
    }

    // The opponent's distance behind the net on his own side.
    float oz = in.m_CourtEnd == 0 ? -in.m_Opponent.z : in.m_Opponent.z;
    float scale = 0.85f, base = 0.35f;
    int range = 2100;
    if (in.m_Difficulty == 1) {
        scale = 0.75f;
        base = 0.65f;
        range = 20000;
    } else if (in.m_Difficulty == 3) {
        scale = 1.0f;
        base = 0.0f;
        range = 2000;
    }

    float x = pos.x; // near the centre line the player keeps his line
    if (std::fabs(pos.x) > 2.0f) {
        // At difficulty 1 with s = 1 and the player at x = 3, a draw above 2350 of 20000
        // overshoots his own line and becomes 0, so he mostly heads for the centre.
        x = Draw(range) / 1000.0f * (2.0f - s) + base;
        if (pos.x < 0.0f)
            x = -x;
        if (std::fabs(x) > std::fabs(pos.x))
            x = 0.0f; // never outward
    }

    float z;
    if (oz <= 3.2475f) {
        z = COURT_BASELINE_Z - Draw(2500) / 1000.0f;
        Trace(0, TRACE_STRATEGY, "strategy map stand by baseline %.2f\n", (double)z);
    } else if (oz <= COURT_BASELINE_Z) {
        z = COURT_BASELINE_Z - Draw(3000) / 1000.0f * s;
        Trace(0, TRACE_STRATEGY, "strategy map stand between serviceline and baseline %.2f\n", (double)z);
    } else if (in.m_Baseliner) {
        // An opponent behind his baseline invites an approach. At s = 1 a baseliner stops 5.5 to
        // 9.2 m from the net, another player 3 to 5.7 m.
        z = (2.0f - s) * 2.0f + 3.5f + Draw(3700) / 1000.0f;
        Trace(0, TRACE_STRATEGY, "not a net player, don't stand very close to the net %.2f\n", (double)z);
    } else {
        z = (2.0f - s) * 2.0f + 1.0f + Draw(2700) / 1000.0f;
        Trace(0, TRACE_STRATEGY, "strategy map stand by net %.2f\n", (double)z);
    }
    if (in.m_CourtEnd == 1)
        z = -z;

    // Only part of the way, and no small steps.
    float dx = (x - pos.x) * scale;
    float dz = (z - pos.z) * scale;
    float dy = (0.0f - pos.y) * scale;
    if (std::fabs(dx) < 1.75f)
        dx = 0.0f;
    if (std::fabs(dz) < 0.75f)
        dz = 0.0f;
    goal = RwV3d{pos.x + dx, pos.y + dy, pos.z + dz};
    Trace(0, TRACE_STRATEGY, "strategy map GetMovePosition() returning : X=%.2f, Z=%.2f\n", (double)goal.x,
          (double)goal.z);
    Trace(0, TRACE_STRATEGY, "strategy map Current Player Position : X=%.2f, Z=%.2f\n", (double)pos.x, (double)pos.z);
    Trace(0, TRACE_STRATEGY, "strategy map Movement Amount : X=%.2f, Z=%.2f\n", (double)std::fabs(dx),
          (double)std::fabs(dz));
    return &goal;
}

RwV3d *CStrategyMap::GetMovePosition(CPlayer *player)
{
    CStrategyMove in;
    CGameState &match = CPlayer::Match();
    in.m_Difficulty = match.GetDifficulty();
    in.m_Doubles = !match.IsSingles();
    in.m_CourtEnd = player->GetCourtEnd();
    in.m_Position = static_cast<const CPlayer *>(player)->GetPosition();
    CTeam *team = player->GetTeamObject();
    in.m_Opponent = PlayerPosition(team != nullptr ? team->GetOpponentTeam() : nullptr, 0);
    const CPlayerInfo *info = player->GetInfo();
    in.m_Baseliner = info != nullptr && (info->m_Strengths & PLAYER_BASELINER) != 0;
    CPlayer *partner = player->GetPartner();
    // The partner's intended place is used, so the player fits in with where the partner is
    // heading.
    in.m_Partner = partner != nullptr ? partner->GetIntendedPosition() : in.m_Position;
    return GetMovePosition(in);
}
