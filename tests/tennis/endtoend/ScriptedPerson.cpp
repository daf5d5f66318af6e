// The scripted person (see ScriptedPerson.h).
#include "ScriptedPerson.h"

#include "Ball.h"
#include "DrivenGame.h"
#include "FlightPath.h"
#include "GameState.h"
#include "Player.h"
#include "TennisApp.h"
#include "TennisAppMatch.h"
#include "dinput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// The ball's flight table holds a sample every 1/60 s after the launch.
constexpr float kSampleSeconds = 1.0f / 60.0f;
// Where the racket meets the ball, from the player's feet: to its side, and a
// little toward the net. The game's own reach test is forgiving (about a
// metre either way), so a person's rough sense of it is enough.
constexpr float kRacketSide = 0.8f;
constexpr float kRacketAhead = 0.35f;
// Heights a ball is comfortably struck at, after its bounce.
constexpr float kLowest = 0.45f, kHighest = 1.45f, kComfortable = 1.25f;
// The time a person keeps in hand when it reckons whether it gets to the ball.
constexpr float kSpare = 0.2f;
// The frame's step of the program's clock (the driver's fake clock makes every frame the same).
constexpr float kFrameSeconds = 1.0f / 60.0f;
// The serve: frames in the stance before the first press (the ball boys
// clear the court) and between presses that were not taken up; the meter's
// height (of its full scale) at which the first and the second serve are
// struck, and the frames into the serve's motion by which the meter has
// nearly reached its top (a third of a second's wait, then less than half a
// second's rise).
constexpr int kStanceFrames = 20;
constexpr int kStanceRepeat = 40;
constexpr float kFirstServeHeight = 0.7f, kSecondServeHeight = 0.4f;
constexpr int kMeterFrames = 44;
// The service line's distance from the net and the singles side line's from the middle, with a little leeway.
constexpr float kServiceLine = 6.5f, kSideLine = 4.2f;
// How far from the net a singles player waits for the other side's rally shot.
constexpr float kReadyDepth = 10.0f;

RwV3d Where(CPlayer *player) { return *player->GetPosition(); }

float Dist(float ax, float az, float bx, float bz) { return std::hypot(ax - bx, az - bz); }

} // namespace

SPersonKeys SPersonKeys::Player1() { return {DIK_LEFT, DIK_RIGHT, DIK_UP, DIK_DOWN, DIK_RETURN}; }
// The keyboard's A, D, W, S and T (scan codes).
SPersonKeys SPersonKeys::Player2() { return {0x1E, 0x20, 0x11, 0x1F, 0x14}; }

std::string SPersonFigures::Describe() const
{
    std::ostringstream out;
    out << "serves faced " << m_ServesFaced << ", returned " << m_ServesReturned << "; points won " << m_PointsWon
        << ", lost " << m_PointsLost << "; own serves " << m_Serves << ", own shots in play " << m_ShotsInPlay
        << "; shots per point:";
    for (int shots : m_RallyShots)
        out << " " << shots;
    return out.str();
}

CScriptedPerson::CScriptedPerson(CDrivenGame &game, int pad, SPersonKeys keys) : m_Game(game), m_Pad(pad), m_Keys(keys) {}

CPlayer *CScriptedPerson::Mine() const
{
    CTennisApp *app = GetTennisApp();
    auto *match = app != nullptr ? dynamic_cast<CTennisAppMatch *>(&app->Match()) : nullptr;
    if (match == nullptr)
        return nullptr;
    for (int slot = 0; slot < 4; slot++) {
        CPlayer *player = match->GetPlayer(slot);
        if (player != nullptr && player->IsHumanControlled() && player->GetPadSlot() == m_Pad)
            return player;
    }
    return nullptr;
}

void CScriptedPerson::Tap(int key)
{
    m_Game.HoldKey(key, true);
    m_Tapped.push_back(key);
}

void CScriptedPerson::Release()
{
    for (int key : {m_Keys.m_Left, m_Keys.m_Right, m_Keys.m_Up, m_Keys.m_Down})
        m_Game.HoldKey(key, false);
    m_HeldX = m_HeldZ = 0;
}

void CScriptedPerson::Frame()
{
    // A tap lasts one frame the game reads.
    for (int key : m_Tapped)
        m_Game.HoldKey(key, false);
    const bool tapped = !m_Tapped.empty();
    m_Tapped.clear();
    CPlayer *me = DrivenCourtOnScreen() ? Mine() : nullptr;
    if (me == nullptr || gc_GameState.GetBall() == nullptr) {
        Release();
        m_Ball = nullptr;
        return;
    }
    m_CourtFrames++;
    if (getenv("PERSON_TRACE") != nullptr) {
        const int inPlay = gc_GameState.IsPointInPlay() ? 1 : 0;
        if (me->GetMode() != m_TraceMode || inPlay != m_TraceInPlay)
            fprintf(stderr, "person %d: frame %d mode %d state %d in play %d at (%.2f, %.2f) keys %d %d\n", m_Pad,
                    m_CourtFrames, me->GetMode(), me->GetState(), inPlay, Where(me).x, Where(me).z, m_HeldX, m_HeldZ);
        m_TraceMode = me->GetMode();
        m_TraceInPlay = inPlay;
    }
    Watch(me);
    // The person learns how fast its player runs by watching it run.
    const RwV3d at = Where(me);
    if (me->GetState() == psRUNNING) {
        const float speed = Dist(at.x, at.z, m_LastX, m_LastZ) / kFrameSeconds;
        if (speed < 12.0f)
            m_RunSpeed = std::max(m_RunSpeed, 0.9f * speed);
    }
    m_LastX = at.x;
    m_LastZ = at.z;
    if (tapped)
        return;  // the key is up for this frame before anything is pressed again
    if (!gc_GameState.IsPointInPlay()) {
        m_LaunchTeam = -1;
        Release();
        m_StanceFrames = m_ServeFrames = 0;
        m_MeterPressed = false;
        if (m_StartsPoints && ++m_SpaceWait >= 12) {
            m_SpaceWait = 0;
            Tap(DIK_SPACE);
        }
        return;
    }
    m_SpaceWait = 0;
    if (me->GetMode() == pmPREPARINGTOSERVE || me->GetMode() == pmSERVING) {
        Serve(me);
        return;
    }
    m_StanceFrames = m_ServeFrames = 0;
    m_MeterPressed = false;
    if (m_PlaysRallies)
        Rally(me);
    else
        Release();
}

void CScriptedPerson::Serve(CPlayer *me)
{
    if (me->GetMode() == pmPREPARINGTOSERVE) {
        // The direction keys would side-step the server here: none are held.
        Release();
        m_ServeFrames = 0;
        m_MeterPressed = false;
        const int frames = ++m_StanceFrames;
        if (frames >= kStanceFrames && (frames - kStanceFrames) % kStanceRepeat == 0)
            Tap(m_Keys.m_Shot);
        return;
    }
    if (me->GetState() != psSERVING) {
        Release();
        return;
    }
    m_ServeFrames++;
    // The first serve is aimed at the box's far outer corner, away from the
    // receiver and clear of the net; the second, after a fault, goes slower
    // to the middle of the box with no key held. The aim keys are held from
    // the toss until the ball is struck.
    const bool second = gc_GameState.IsSecondServe();
    const int outward = me->GetShotTarget().x < 0.0f ? -1 : 1;  // along court x
    const int deeper = me->GetCourtEnd() == 0 ? -1 : 1;         // along court z
    const int turn = (me->GetFlags() & bMirrorStick) != 0 ? -1 : 1;
    const int x = second ? 0 : outward * turn, z = second ? 0 : deeper * turn;
    m_Game.HoldKey(m_Keys.m_Right, x > 0);
    m_Game.HoldKey(m_Keys.m_Left, x < 0);
    m_Game.HoldKey(m_Keys.m_Down, z > 0);
    m_Game.HoldKey(m_Keys.m_Up, z < 0);
    // The meter rises once, from nothing to the player's top serve speed
    // over 80 mph, and falls back in a few frames: pressed as it passes the
    // height, or at the last frame it is still seen rising.
    const float top = me->GetInfo() != nullptr ? (float)(me->GetInfo()->m_ServeSpeed - 80) : 0.0f;
    // A person who plays no rallies serves its slowest, the meter stopped as it starts.
    const float height = !m_PlaysRallies ? 0.01f : second ? kSecondServeHeight : kFirstServeHeight;
    if (!m_MeterPressed && (me->GetServePower() >= height * top || m_ServeFrames >= kMeterFrames)) {
        m_MeterPressed = true;
        Tap(m_Keys.m_Shot);
    }
}

// Where to meet the ball: the first point of its flight after the bounce at a
// comfortable height that the player can run to in time; else the one it
// comes nearest to reaching. A point chosen before (keep) stays chosen while
// it can still be reached, so the person does not chase a moving mark.
CScriptedPerson::SPlan CScriptedPerson::PlanContact(CPlayer *me, int keep) const
{
    SPlan plan;
    CBall *ball = gc_GameState.GetBall();
    const float s = me->GetCourtEnd() == 0 ? 1.0f : -1.0f;  // the sign of z on the person's half
    const RwV3d at = Where(me);
    // The forehand is on the +x side of a player at the near end, -x at the far one.
    const float forehand = s;
    const int count = ball->GetFlightPathSize();
    const int now = std::max(0, (int)(ball->GetFlightTime() / kSampleSeconds));
    int bounces = 0;
    float fallbackLate = 1e9f;
    SPlan chosen;
    // The bounces are counted from the launch: the ball may have bounced already.
    for (int i = 1; i < count; i++) {
        const FlightPathSample &previous = *ball->GetFlightPathSample(i - 1);
        const FlightPathSample &sample = *ball->GetFlightPathSample(i);
        if (previous.velocity.y < 0.0f && sample.velocity.y >= 0.0f)
            bounces++;
        if (bounces >= 2)
            break;
        const RwV3d &p = sample.position;
        if (i <= now || bounces == 0 || p.z * s < 0.5f || p.z * s > 16.0f || std::fabs(p.x) > 7.0f || p.y < kLowest ||
            p.y > kHighest)
            continue;
        const float seconds = (float)i * kSampleSeconds - ball->GetFlightTime();
        // Stand so that the ball passes at the racket's side: the forehand
        // when the ball is already that way of the player, else the backhand.
        const float side = (p.x - at.x) * forehand >= -0.3f ? forehand : -forehand;
        const float standX = p.x - side * kRacketSide;
        const float standZ = p.z + s * kRacketAhead;
        const float need = Dist(standX, standZ, at.x, at.z) / m_RunSpeed + kSpare;
        const bool comfortable = sample.velocity.y < 0.0f && p.y <= kComfortable;
        if (i == keep && need <= seconds + kSpare)
            return {true, standX, standZ, seconds, i};
        if (need <= seconds && comfortable && !chosen.m_Valid)
            chosen = {true, standX, standZ, seconds, i};
        if (need - seconds < fallbackLate) {
            fallbackLate = need - seconds;
            plan = {true, standX, standZ, seconds, i};
        }
    }
    return chosen.m_Valid ? chosen : plan;
}

// Whether the serve in flight first comes down inside the receiving half's
// service boxes, as a receiver judges it from the ball's flight.
bool CScriptedPerson::ServeLandsIn(CPlayer *me) const
{
    CBall *ball = gc_GameState.GetBall();
    const float s = me->GetCourtEnd() == 0 ? 1.0f : -1.0f;
    for (int i = 1; i < ball->GetFlightPathSize(); i++) {
        const FlightPathSample &a = *ball->GetFlightPathSample(i - 1), &b = *ball->GetFlightPathSample(i);
        if (a.velocity.y < 0.0f && b.velocity.y >= 0.0f)
            return b.position.z * s > 0.0f && b.position.z * s <= kServiceLine && std::fabs(b.position.x) <= kSideLine;
    }
    return true;
}

void CScriptedPerson::MoveToward(CPlayer *me, float x, float z, float stopWithin)
{
    const RwV3d at = Where(me);
    auto axis = [stopWithin](float d, int held) {
        if (held != 0 && d * held > stopWithin * 0.4f)
            return held;  // keeps going until nearly there
        if (std::fabs(d) > stopWithin)
            return d > 0.0f ? 1 : -1;
        return 0;
    };
    m_HeldX = axis(x - at.x, m_HeldX);
    m_HeldZ = axis(z - at.z, m_HeldZ);
    // The keys go the ways the screen shows: with the camera behind the near
    // end Right runs toward +x and Down toward +z; with the view from the
    // other end (the game turns the keys round with it) the other way.
    const int turn = (me->GetFlags() & bMirrorStick) != 0 ? -1 : 1;
    m_Game.HoldKey(m_Keys.m_Right, m_HeldX * turn > 0);
    m_Game.HoldKey(m_Keys.m_Left, m_HeldX * turn < 0);
    m_Game.HoldKey(m_Keys.m_Down, m_HeldZ * turn > 0);
    m_Game.HoldKey(m_Keys.m_Up, m_HeldZ * turn < 0);
}

void CScriptedPerson::Rally(CPlayer *me)
{
    CBall *ball = gc_GameState.GetBall();
    const int myTeam = gc_GameState.GetTeamOfPlayerNumber(me->GetPlayerNumber());
    const float s = me->GetCourtEnd() == 0 ? 1.0f : -1.0f;
    // Only a ball seen struck in this point by the other side is coming.
    const bool coming = ball->IsLaunched() && ball->IsInPlay() && m_LaunchTeam >= 0 && m_LaunchTeam != myTeam;
    auto *partner = static_cast<CPlayer *>(gc_GameState.GetPartner(me));
    // Back toward the middle of its own ground while the ball is the other
    // side's to play: in singles a few steps inside the baseline, since the
    // rally's balls come down short and are met about seven metres out.
    float readyX = 0.0f;
    if (partner != nullptr)
        readyX = Where(partner).x < Where(me).x ? 2.0f : -2.0f;
    const float readyZ = s * (partner != nullptr ? 12.5f : kReadyDepth);
    if (m_LaunchTeam < 0) {
        // The receiver waits for the serve a step wider than the point put
        // it, where the serves come, at the depth it was put: it steers
        // there with Left or Right alone, and its player side-steps along
        // its depth. Anyone else waits where it is.
        if (gc_GameState.GetReceiver() == me) {
            const RwV3d at = Where(me);
            MoveToward(me, (at.x < 0.0f ? -1.0f : 1.0f) * 3.0f, at.z, 0.2f);
        } else {
            Release();
        }
        return;
    }
    if (coming && ball->GetShotType() == 2 && !ServeLandsIn(me)) {
        // A serve that comes down outside the box is a fault: wait for the next one.
        m_Pressed = false;
        Release();
        return;
    }
    if (!coming) {
        m_Pressed = false;
        MoveToward(me, readyX, readyZ, 0.6f);
        return;
    }
    if (m_PlannedLaunch != m_Launches) {
        m_PlannedLaunch = m_Launches;
        m_PlannedSample = -1;
        m_Pressed = false;
    }
    const SPlan plan = PlanContact(me, m_PlannedSample);
    m_PlannedSample = plan.m_Sample;
    if (!plan.m_Valid) {
        if (!m_Pressed)
            MoveToward(me, readyX, readyZ, 0.6f);
        return;
    }
    // In doubles the partner nearer the ball takes it.
    if (partner != nullptr) {
        const RwV3d mine = Where(me), theirs = Where(partner);
        if (Dist(theirs.x, theirs.z, plan.m_StandX, plan.m_StandZ) + 0.5f <
            Dist(mine.x, mine.z, plan.m_StandX, plan.m_StandZ)) {
            MoveToward(me, readyX, readyZ, 0.6f);
            return;
        }
    }
    const RwV3d at = Where(me);
    const float off = Dist(at.x, at.z, plan.m_StandX, plan.m_StandZ);
    if (m_Pressed) {
        // The player runs the last steps to the ball by itself once the shot
        // is chosen; the keys help it there while it still runs on them, and
        // are off before the swing (held, they would aim it at a side line).
        m_PressedFrames++;
        const int state = me->GetState();
        if (state == psRUNNING && off > 0.3f && plan.m_Seconds > 0.25f)
            MoveToward(me, plan.m_StandX, plan.m_StandZ, 0.25f);
        else
            Release();
        // A press that found no shot is lost: pressed once more as the ball comes.
        if (!m_PressedAgain && m_PressedFrames >= 10 && plan.m_Seconds < 0.35f &&
            (state == psRUNNING || state == psWAITING)) {
            m_PressedAgain = true;
            Release();
            Tap(m_Keys.m_Shot);
        }
        return;
    }
    if ((off < 0.45f && plan.m_Seconds < 0.9f) || (off < 1.0f && plan.m_Seconds < 0.7f) || plan.m_Seconds < 0.4f) {
        if (getenv("PERSON_TRACE") != nullptr)
            fprintf(stderr, "person %d: shot pressed, %.2f m from the spot (%.2f, %.2f), ball %.2f s away, state %d\n",
                    m_Pad, off, plan.m_StandX, plan.m_StandZ, plan.m_Seconds, me->GetState());
        if (off < 0.3f)
            Release();
        m_Pressed = true;
        m_PressedFrames = 0;
        m_PressedAgain = false;
        Tap(m_Keys.m_Shot);
        return;
    }
    MoveToward(me, plan.m_StandX, plan.m_StandZ, 0.25f);
}

void CScriptedPerson::Watch(CPlayer *me)
{
    CBall *ball = gc_GameState.GetBall();
    const int myTeam = gc_GameState.GetTeamOfPlayerNumber(me->GetPlayerNumber());
    // A launch: a new ball, a new hitter, a new shot of the point, or a flight started again.
    const bool launched = ball->IsLaunched();
    if (launched && (ball != m_Ball || ball->GetHitter() != m_LastHitter || ball->GetShotCount() != m_LastShotCount ||
                     ball->GetFlightTime() + 1e-4f < m_LastFlightTime)) {
        m_Launches++;
        if (getenv("PERSON_TRACE") != nullptr) {
            // Where the flight first comes down, and how high it crosses the net.
            float bounceX = 0.0f, bounceZ = 0.0f, netY = -1.0f;
            for (int i = 1; i < ball->GetFlightPathSize(); i++) {
                const FlightPathSample &a = *ball->GetFlightPathSample(i - 1), &b = *ball->GetFlightPathSample(i);
                if (netY < 0.0f && (a.position.z > 0.0f) != (b.position.z > 0.0f))
                    netY = b.position.y;
                if (a.velocity.y < 0.0f && b.velocity.y >= 0.0f) {
                    bounceX = b.position.x;
                    bounceZ = b.position.z;
                    break;
                }
            }
            fprintf(stderr,
                    "person %d: launch by player %d (type %d) at frame %d, the person at (%.2f, %.2f); the ball comes "
                    "down at (%.2f, %.2f) over the net at %.2f m\n",
                    m_Pad, ball->GetHitter(), ball->GetShotType(), m_CourtFrames, Where(me).x, Where(me).z, bounceX,
                    bounceZ, netY);
        }
        const int team = gc_GameState.GetTeamOfPlayerNumber(ball->GetHitter());
        m_LaunchTeam = team;
        if (ball->GetShotType() == 2) {
            m_PointHitters = {team};
            m_ServeFromOpponent = team != myTeam;
            m_Returned = false;
            m_Figures.m_Serves += team == myTeam && ball->GetHitter() == me->GetPlayerNumber() ? 1 : 0;
        } else if (!m_PointHitters.empty()) {
            m_PointHitters.push_back(team);
            m_Figures.m_ShotsInPlay += m_OwnShot && team != myTeam ? 1 : 0;
            if (m_PointHitters.size() == 2 && m_ServeFromOpponent && team == myTeam) {
                m_Figures.m_ServesFaced++;
                m_Returned = true;
            } else if (m_PointHitters.size() == 3 && m_Returned) {
                m_Figures.m_ServesReturned++;
                m_Returned = false;
            }
        }
    }
    if (launched && m_Launches != m_OwnShotLaunch) {
        m_OwnShotLaunch = m_Launches;
        m_OwnShot = ball->GetShotType() != 2 && ball->GetHitter() == me->GetPlayerNumber();
    }
    m_Ball = ball;
    m_LastHitter = launched ? ball->GetHitter() : -2;
    m_LastShotCount = launched ? ball->GetShotCount() : -1;
    m_LastFlightTime = launched ? ball->GetFlightTime() : 0.0f;

    // The score: a side that won a point has a game more, or more points in
    // the game (15, 30, 40, advantage), or took the other side's advantage away.
    const CMatchScore &score = gc_GameState.GetScore();
    int points[2], games[2] = {0, 0};
    for (int t = 0; t < 2; t++) {
        points[t] = score.GetPointsValue(t);
        for (int set = 0; set <= score.GetCurrentSet(); set++)
            games[t] += score.GetGamesInSet(t, set);
    }
    int won[2] = {0, 0};
    if (m_ScoreSeen && games[0] + games[1] >= m_Games[0] + m_Games[1]) {
        for (int t = 0; t < 2; t++) {
            if (games[t] > m_Games[t])
                won[t] = 1;
            else if (games[1 - t] == m_Games[1 - t] &&
                     (points[t] > m_Points[t] || (points[1 - t] < m_Points[1 - t] && points[1 - t] == 40)))
                won[t] = 1;
        }
    }
    m_ScoreSeen = true;  // a new match (fewer games) is only taken as the new start
    for (int t = 0; t < 2; t++) {
        m_Points[t] = points[t];
        m_Games[t] = games[t];
    }
    for (int t = 0; t < 2; t++)
        if (won[t] != 0) {
            (t == myTeam ? m_Figures.m_PointsWon : m_Figures.m_PointsLost)++;
            if (!m_PointHitters.empty()) {
                m_Figures.m_RallyShots.push_back((int)m_PointHitters.size());
                if (m_ServeFromOpponent && m_PointHitters.size() == 1 && t != myTeam)
                    m_Figures.m_ServesFaced++;  // an ace
                if (m_Returned && m_PointHitters.size() == 2 && t == myTeam)
                    m_Figures.m_ServesReturned++;  // a return the other side never reached
            }
            m_Figures.m_ShotsInPlay += m_OwnShot && t == myTeam ? 1 : 0;
            m_OwnShot = false;
            m_PointHitters.clear();
            m_Returned = false;
        }
}
