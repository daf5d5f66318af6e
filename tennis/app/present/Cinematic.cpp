/*
 * Runs the short scenes between points and at the end of a match. Start poses the players and
 * picks their sequences, then chooses the cameras, which are aimed from those poses. Update moves
 * the scene on in its own, possibly slowed, time and asks for the end when no time is left, while
 * Render draws the views. m_Flags ties these together: ChooseCamera adds to it, and Update and
 * Render read it to know which views are in use. Finish turns the players back for play and
 * unwinds the cameras, or leaves the score on show if the match is over.
 */
#include "Cinematic.h"

#include "CameraDef.h"
#include "GameRand.h"
#include "trace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr unsigned int kTraceChannel = 0x2000000;
constexpr int kTopEnd = 1;
constexpr int kDestTeamTop = 8;
constexpr int kDestTeamBottom = 9;
constexpr int kDestTeam1 = 16;
constexpr int kDestTeam2 = 17;
constexpr int kPositionWinner = 31;
constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// One flag for the program: the first winner of an end-of-match line-up has
// been placed.
bool s_LineUp = false;

// Heading in degrees, measured from +z towards +x: (0, 1) gives 0, (1, 0) gives 90 and (0, -1)
// gives 180. The x goes first, the reverse of the usual angle from the x axis.
float ATan2Deg(float x, float z) { return std::atan2(x, z) / kDegToRad; }

} // namespace

void StartSceneTransition(bool, int) {}

void CCinematic::ClearLineUp() { s_LineUp = false; }

// Replaces the whole set of flags rather than adding to it. The old value is returned so that a
// caller can combine or restore it.
unsigned int CCinematic::SetFlags(unsigned int flags)
{
    unsigned int old = m_Flags;
    m_Flags = flags;
    return old;
}

float CCinematic::SetDuration(float seconds)
{
    float old = m_Duration;
    m_Duration = seconds;
    return old;
}

int CCinematic::PlayerCount() { return m_Host.IsSingles() ? 2 : 4; }

float CCinematic::GetSceneLength()
{
    // The length counts from Start, so whatever is given as time left has the elapsed time added.
    // With a duration of 10, 3 elapsed, a fade ending in 4 and a player's scene ending in 2.5, the
    // length is min(10, 7, 5.5) = 5.5. A negative time left sets no limit.
    float length = m_Duration;
    const float fade = m_Host.GetCameraFadeTimeLeft();
    if (fade >= 0.0f)
        length = std::min(length, m_Elapsed + fade);
    for (int i = 0, n = PlayerCount(); i < n; ++i) {
        const int player = m_Host.GetPlayerByIndex(i);
        const float end = player >= 0 ? m_Host.GetSceneEndTimeLeft(player) : -1.0f;
        if (end >= 0.0f)
            length = std::min(length, m_Elapsed + end);
    }
    return length;
}

// Can only lower the scale, so the slowest player's sequence sets the pace for the whole scene:
// 0.8 followed by 0.9 stays 0.8.
void CCinematic::LimitTimeScale(float value)
{
    if (value < m_TimeScale)
        m_TimeScale = value;
}

// ---------------------------------------------------------------- start

void CCinematic::Start()
{
    m_Elapsed = 0.0f;
    // Must be cleared before the players are set up: PoseAtEndOfMatch reads it to tell the first
    // winner from the second.
    s_LineUp = false;
    m_Host.SetCurrentView(0);
    // In scene 2, where the trophy is held up, the line judges stand in a row and the ball boys
    // are hidden. In the other scenes the judges sit.
    if (m_Host.GetEndOfMatchScene() == 2)
        StageLineJudges();
    else
        m_Host.LineJudgesSit();
    // Posing comes before ChooseCamera, because the player shots are computed from each player's
    // position and target rotation.
    for (int i = 0, n = PlayerCount(); i < n; ++i)
        SetupPlayer(m_Host.GetPlayerByIndex(i), true);
    // Keeps the play camera on the stack beneath the scene's own; Finish pops back to it.
    m_Host.PushCamera();
    ChooseCamera();
}

void CCinematic::SetupPlayer(int player, bool play)
{
    // Besides choosing the mode, this usually moves and turns the player, so it must run before
    // the sequence is chosen. A missing player, below 0, gets mode 0 and goes no further.
    int mode = ChoosePlayerMode(player);
    if (player < 0)
        return;
    LimitTimeScale(m_Host.ChooseCinematicSequence(player, mode, play));
}

void CCinematic::StageLineJudges()
{
    // Two judges on each side of the centre, 0.8 apart, with a gap of 1.2 in the middle.
    static const float z[4] = {0.6f, 1.4f, -0.6f, -1.4f};
    for (int i = 0; i < 4; ++i)
        m_Host.StandLineJudge(i, -5.0f, z[i]);
    m_Host.SetBallBoysHidden(true);
}

// ---------------------------------------------------------------- posing

void CCinematic::Face(int player, float heading)
{
    // Setting both rotations makes the player face the heading at once. With the target alone he
    // would still be turning when the scene opens.
    m_Host.SetCurrentRotation(player, heading);
    m_Host.SetTargetRotation(player, heading);
}

void CCinematic::Settle(int player)
{
    m_Host.SetDirection(player, 90.0f);
    m_Host.ClearDoneCalculation(player);
}

// Seats a player at his end's chairs. In doubles, x moves by -1.15 and the partner with the higher
// number sits 0.9 further along z. With chairs at x 8, z 2, that partner gets x 6.85, z 2.9.
void CCinematic::SitOnChairs(int player)
{
    RwV3d chairs = m_Host.GetPlayerChairs();
    float x = chairs.x, y = chairs.y, z = chairs.z;
    if (!m_Host.IsSingles()) {
        x -= 1.15f;
        int partner = m_Host.GetPartner(player);
        if (partner >= 0 && m_Host.GetPlayerNumber(player) > m_Host.GetPlayerNumber(partner))
            z += 0.9f;
    }
    // Mirrored after the partner's offset is added, so the pair keeps the same spacing at both
    // ends: z 2.9 becomes -2.9.
    if (m_Host.GetCourtEnd(player) == kTopEnd)
        z = -z;
    m_Host.SetPosition(player, x, y, z);
    Face(player, 90.0f);
    Settle(player);
}

// Places one player for the given scene and returns the mode his sequence is chosen by. A scene of
// -1 films the losers, and 2 is the trophy scene. The order of the cases matters: losers first,
// then the human winner of mode 4, then the trophy, then the plain line-up.
int CCinematic::PoseAtEndOfMatch(int player, int scene)
{
    const bool top = m_Host.GetCourtEnd(player) == kTopEnd;
    if (m_Host.GetTeam(player) != m_Host.GetWinningTeam()) {
        if (scene == -1) {
            // In doubles the partner of the higher number stands a metre
            // along, as on the players' chairs, so the two losers the scene
            // films stand side by side.
            float x = 0.0f;
            const int partner = m_Host.IsSingles() ? -1 : m_Host.GetPartner(player);
            if (partner >= 0 && m_Host.GetPlayerNumber(player) > m_Host.GetPlayerNumber(partner))
                x = 1.0f;
            // At the top end the pair stands at x 0 and 1, at the other end at -0.5 and 0.5. In
            // singles, x starts from 0.
            if (top)
                m_Host.SetPosition(player, x, 0.0f, 9.5f);
            else
                m_Host.SetPosition(player, x - 0.5f, 0.0f, -9.5f);
            Face(player, 35.0f);
            m_Host.ClearDoneCalculation(player);
            return 0x40;
        }
        SitOnChairs(player);
        return 0x20000000;
    }

    const bool human = m_Host.IsHuman(player);
    // Tested before the trophy scene, so a human winner in mode 4 stands alone in the middle and
    // is given no cup, even in scene 2.
    if (scene > 0 && m_Host.GetGameMode() == 4 && human) {
        Face(player, 90.0f);
        m_Host.SetPosition(player, 0.0f, 0.0f, 2.0f);
        m_Host.ClearDoneCalculation(player);
        return 4;
    }
    if (scene == 2) {
        bool holdsTrophy = m_Host.IsSingles();
        if (!holdsTrophy && !s_LineUp) {
            int partner = m_Host.GetPartner(player);
            bool partnerComputer = partner < 0 || !m_Host.IsHuman(partner);
            // Decides which of two winners holds the cup. A human does, and a computer player does
            // only beside another computer player. If a computer player with a human partner is
            // placed first, he steps aside and the human takes it. With two of a kind the first
            // placed takes it, and s_LineUp then stops the second.
            holdsTrophy = human || (!human && partnerComputer);
        }
        if (holdsTrophy) {
            Face(player, 90.0f);
            m_Host.SetPosition(player, 0.0f, 0.0f, 2.0f);
            Settle(player);
            // A missing cup model is only traced; the pose and the mode stay the same, so the
            // scene plays on without it.
            if (!m_Host.HoldTrophy(player))
                Trace(-1, kTraceChannel, "SLVCUP.DFF NOT FOUND\n");
            s_LineUp = true;
            return (int)0x40000000;
        }
        Face(player, 90.0f);
        m_Host.SetPosition(player, 1.0f, 0.0f, 3.0f);
        Settle(player);
        // The top bit is set, so as an int this mode is negative. Compare it as bits, not by size.
        return (int)0x80000000u;
    }

    // Turns the winners 20 degrees further in mode 3 before round 5. With a draw of 0 to 9, a top
    // player's heading is -5 to -14 without the offset and 15 to 6 with it.
    int o = (m_Host.GetGameMode() == 3 && m_Host.GetArcadeRound() < 5) ? 20 : 0;
    float heading;
    // The first winner placed stands back, at z 10 or -10. The second stands nearer the net, so
    // the two don't overlap.
    if (!s_LineUp) {
        if (top) {
            m_Host.SetPosition(player, 2.5f, 0.0f, 10.0f);
            heading = (float)(o - 5 - GameRand() % 10);
        } else {
            m_Host.SetPosition(player, 2.5f, 0.0f, -10.0f);
            heading = (float)(140 + o + GameRand() % 20);
        }
        s_LineUp = true;
    } else if (top) {
        m_Host.SetPosition(player, -1.0f, 0.0f, 5.5f);
        heading = (float)(o - 5 - GameRand() % 10);
    } else {
        m_Host.SetPosition(player, -1.0f, 0.0f, -6.0f);
        heading = (float)(140 + o + GameRand() % 20);
    }
    Face(player, heading);
    m_Host.ClearDoneCalculation(player);
    return (int)0x80002000u;
}

int CCinematic::ChoosePlayerMode(int player)
{
    if (player < 0)
        return 0;
    int scene = m_Host.GetEndOfMatchScene();
    if (scene != 0)
        return PoseAtEndOfMatch(player, scene);
    // The players sit when ends have changed, but not during a tie-break. ChooseCamera makes the
    // same test for its UMPIRECAM shot, so change both together or the shot won't match the pose.
    if (m_Host.HaveEndsChanged() && !m_Host.IsTieBreak()) {
        SitOnChairs(player);
        return 0x20000000;
    }

    // Between points: face the service box the next point starts from.
    const int slot = player & 3;
    RwV3d p = m_Host.GetPosition(player);
    // The point to face has the same sign of z as the player; a z of exactly 0 goes with the
    // negative side.
    float targetZ = p.z > 0.0f ? 11.0f : -11.0f;
    int serving = m_Host.GetServingTeam();
    int side = m_Host.GetServiceSide();
    float targetX = ((slot == serving && side == 1) || (slot != serving && side == 0)) ? 1.5f : -1.5f;
    // A player closer than 2 to the net is moved back to 2 on his own side. p is changed along
    // with him, because the heading below is worked out from it.
    if (p.z > -2.0f && p.z < 0.0f) {
        p = {p.x, 0.0f, -2.0f};
        m_Host.SetPosition(player, p.x, p.y, p.z);
    } else if (p.z > 0.0f && p.z < 2.0f) {
        p = {p.x, 0.0f, 2.0f};
        m_Host.SetPosition(player, p.x, p.y, p.z);
    }
    // From (0, 5) with the target at (1.5, 11) the differences are 1.5 and 6, a heading of about
    // 14 degrees.
    Face(player, ATan2Deg(targetX - p.x, targetZ - p.z));

    float mood = m_Host.GetPlayerMood(slot);
    Trace(0, kTraceChannel, "CCinematic ChoosePlayerMode: fMood = %.2f\n", mood);
    // Each bound belongs to the band below it: 0.3 gives 0x800, exactly 0.15 gives 0x200 and
    // exactly -0.5 gives 0x80.
    int mode = mood > 0.5f ? 0x1000 : mood > 0.15f ? 0x800 : mood > -0.15f ? 0x200 : mood > -0.5f ? 0x100 : 0x80;
    // The same mood twice in a row plays the neutral sequence instead.
    if (mode == m_LastMode[slot])
        mode = 0x200;
    // Remembers the mode played, not the one the mood asked for. A mood that stays at 0.6
    // therefore alternates: 0x1000, 0x200, 0x1000.
    m_LastMode[slot] = mode;
    return mode;
}

// ---------------------------------------------------------------- cameras

void CCinematic::SetupPlayerCamera(int team, int index, const char *name, float s, bool apply)
{
    CCameraDef *def = m_Host.FindCameraDef(name);
    // The draws are made with or without the definition, so a court lacking
    // it sees the same later choices.
    int plus = GameRand() & 1;
    int spread = 20 + GameRand() % 20;
    // Picks one row for height and zoom together. Shots 0 to 2 close in, while shot 3 widens from
    // 0.25 to 0.45.
    int shot = GameRand() % 4;
    int player = m_Host.GetPlayer(team, index);
    if (def == nullptr || player < 0) {
        Trace(0, kTraceChannel, "CCinematic: no camera %s or no player %d of team %d, shot skipped\n", name, index,
              team);
        return;
    }
    def->SetDestKind(team == 0 ? kDestTeam1 : kDestTeam2);
    // Puts the camera 5 away from the player, 20 to 39 degrees to one side of his target rotation.
    // For a rotation of 90 and a spread of +30 the angle is 120, which adds about 4.33 to x and
    // -2.5 to z.
    float a = (m_Host.GetTargetRotation(player) + (float)(plus ? spread : -spread)) * kDegToRad;
    RwV3d pos = m_Host.GetFramePosition(player);
    pos.x += 5.0f * std::sin(a);
    pos.z += 5.0f * std::cos(a);
    static const float height[4] = {2.4f, 2.6f, 2.3f, 2.5f};
    static const float fovStart[4] = {0.35f, 0.28f, 0.35f, 0.25f};
    static const float fovEnd[4] = {0.25f, 0.2f, 0.25f, 0.45f};
    def->SetFOV(fovStart[shot] * s, fovEnd[shot] * s, 250.0f, false);
    pos.y += height[shot];
    def->SetPosition(pos.x, pos.y, pos.z);
    if (pos.y > 2.0f && def->GetNearClip() < 10.0f)
        def->SetNearClip(10.0f);
    // A caller that passes false gets the definition prepared but not shown, so it can set the
    // view's player before switching.
    if (apply)
        m_Host.SetCamera(name);
}

void CCinematic::WinningCameraScene()
{
    int scene = m_Host.GetEndOfMatchScene();
    m_Flags |= cinMAINVIEW;
    CCameraDef *def = m_Host.FindCameraDef("WINNINGCAM");
    if (def == nullptr) {
        Trace(0, kTraceChannel, "CCinematic: no camera WINNINGCAM, winning shot skipped\n");
    } else {
        def->SetPositionKind(kPositionWinner);
        // Scene 1 starts close and opens out; the others start wide and close in.
        if (scene == 1)
            def->SetFOV(0.15f, 0.95f, 500.0f, false);
        else
            def->SetFOV(0.95f, 0.15f, 500.0f, false);
        int winner = m_Host.GetWinningTeam();
        // A negative scene films the losers: with winner 1 the team is 1 - 1 = 0.
        int team = scene < 0 ? 1 - winner : winner;
        def->SetDestKind(team == 0 ? kDestTeam1 : kDestTeam2);
        m_Host.SetViewPlayer(0, m_Host.GetPlayer(team, 0));
        m_Host.SetCamera("WINNINGCAM");
    }
    // Outside the test above, so the crowd reacts even when the camera is missing.
    m_Host.OnCrowdEvent(3);
}

// Chooses the shots in order of weight: end of match, change of ends, split screen, then a draw
// among the single views. Each of the first three returns, so the draws are reached only between
// points with one main view.
void CCinematic::ChooseCamera()
{
    if (m_Host.GetEndOfMatchScene() != 0) {
        m_Flags |= cinMAINVIEW;
        WinningCameraScene();
        return;
    }
    if (m_Host.HaveEndsChanged() && !m_Host.IsTieBreak()) {
        // The umpire's shot fills the screen, so a split asked for earlier is dropped.
        m_Flags = (m_Flags & ~cinTWOVIEWS) | cinMAINVIEW;
        m_Host.SetCamera("UMPIRECAM");
        return;
    }
    const bool singles = m_Host.IsSingles();
    if (m_Flags & cinTWOVIEWS) {
        m_Host.ProcessAsCut();
        // In singles the field of view is cut to 0.6 of its size, for a closer shot in each half.
        float s = singles ? 0.6f : 1.0f;
        static const struct {
            int view, team;
            const char *camera;
        } halves[2] = {{2, 0, "CINEMATIC1"}, {3, 1, "CINEMATIC2"}};
        for (const auto &half : halves) {
            int index = singles ? 0 : GameRand() % 2;
            // SetCamera works on the current view, so each half is made current before its shot.
            // View 0 is restored afterwards for the code that follows.
            m_Host.SetCurrentView(half.view);
            if (m_Host.FindCameraDef(half.camera) != nullptr)
                m_Host.SetViewPlayer(half.view, m_Host.GetPlayer(half.team, index));
            SetupPlayerCamera(half.team, index, half.camera, s, true);
        }
        m_Host.SetCurrentView(0);
        return;
    }

    // For an even draw, 95 to 99 shows the score: 5 in 100. The next draw then takes 71 to 99, or
    // 29 in 100, for a TESTCAM shot. About 67 in 100 go on to a player shot.
    int r1 = GameRand() % 100;
    if (r1 >= 95) {
        m_Host.SetCamera("SCORECAM");
        return;
    }
    if (GameRand() % 100 > 70) {
        char name[16];
        // Gives TESTCAM0 to TESTCAM7. TESTCAM8 is kept for the small picture below.
        snprintf(name, sizeof(name), "TESTCAM%d", GameRand() % 8);
        m_Host.SetCamera(name);
        Trace(0, kTraceChannel, "CAMERA = %s\n", name);
        return;
    }
    // The score goes in a small picture, view 4, one time in ten, and not where a second board
    // exists.
    if (GameRand() % 100 >= 90 && !m_Host.HasSecondBoard()) {
        m_Flags |= cinPICTUREINPICTURE;
        m_Host.SetCurrentView(4);
        m_Host.SetCamera("SCORECAM");
        m_Host.SetCurrentView(0);
    }
    int team = (m_Flags & cinFILMTEAM1) ? 1 : 0;
    int index = singles ? 0 : GameRand() % 2;
    // Only prepared here, because view 0 must know its player before the camera is switched on.
    SetupPlayerCamera(team, index, "CINEMATIC1", 1.0f, false);
    m_Host.SetViewPlayer(0, m_Host.GetPlayer(team, index));
    CCameraDef *cinematic1 = m_Host.FindCameraDef("CINEMATIC1");
    if (cinematic1 != nullptr)
        m_Host.SetCamera("CINEMATIC1");

    if (GameRand() % 100 >= 50) {
        CCameraDef *testcam8 = m_Host.FindCameraDef("TESTCAM8");
        if (testcam8 != nullptr) {
            // Uses view 4 as well, so if the small score picture was chosen above, this shot takes
            // its place.
            m_Flags |= cinPICTUREINPICTURE;
            m_Host.SetCurrentView(4);
            m_Host.SetCamera("TESTCAM8");
            testcam8->SetDestKind(m_Host.GetServeOrderTeam(team) == 1 ? kDestTeamBottom : kDestTeamTop);
            Trace(0, kTraceChannel, "CAMERA = %s\n", "TESTCAM8");
            m_Host.SetCurrentView(0);
        } else {
            Trace(0, kTraceChannel, "ERROR ------------      TESTCAM8 DOES NOT EXIST\n");
        }
    }

    int viewPlayer = m_Host.GetViewPlayer(0);
    // With a small picture in use and the player's head below x 10, the main shot is redone from 5
    // to 7 above him, zooming from wide to close. This replaces the position and zoom
    // SetupPlayerCamera gave CINEMATIC1.
    if ((m_Flags & cinPICTUREINPICTURE) && viewPlayer >= 0 && m_Host.GetHeadPos(viewPlayer).x < 10.0f) {
        int spread = 20 + GameRand() % 20;
        int lift = 5 + GameRand() % 3;
        if (cinematic1 == nullptr)
            return;
        float a = (m_Host.GetTargetRotation(viewPlayer) - (float)spread) * kDegToRad;
        RwV3d pos = m_Host.GetFramePosition(viewPlayer);
        cinematic1->SetPosition(pos.x + 5.0f * std::sin(a), pos.y + (float)lift, pos.z + 5.0f * std::cos(a));
        cinematic1->SetFOV(1.55f, 0.15f, 250.0f, false);
    }
}

// ---------------------------------------------------------------- running

void CCinematic::Update(float dt)
{
    m_Host.UpdateHUD(dt);
    // The cameras and the scene share the slowed time, so they stay in step. The HUD above gets
    // the real time and isn't slowed.
    float sceneDt = dt * m_TimeScale;
    m_Elapsed += sceneDt;
    // The small picture is processed before the main view, so that view 0 is current when the
    // scene is updated below.
    if (m_Flags & cinMAINVIEW) {
        if (m_Flags & cinPICTUREINPICTURE) {
            m_Host.SetCurrentView(4);
            m_Host.ProcessCamera(sceneDt);
        }
        m_Host.SetCurrentView(0);
        m_Host.ProcessCamera(sceneDt);
    } else if (m_Flags & cinTWOVIEWS) {
        m_Host.SetCurrentView(2);
        m_Host.ProcessCamera(sceneDt);
        m_Host.SetCurrentView(3);
        m_Host.ProcessCamera(sceneDt);
        m_Host.SetCurrentView(0);
    }
    // The request does not cut this frame short: the scene still takes its step, and the request
    // is repeated on each update until the scene is ended.
    if (GetTimeLeft() <= 0.0f)
        m_Host.RequestEndSplitScreen();
    m_Host.UpdateScene(sceneDt);
}

void CCinematic::Render()
{
    if (m_Flags & cinTWOVIEWS) {
        m_Host.SetCurrentView(0);
        // Cleared once through view 0, before the two halves are drawn; clearing later would wipe
        // them.
        m_Host.ClearToColour(0, 0, 0);
        m_Host.RenderScene(2);
        m_Host.RenderScene(3);
        return;
    }
    if (m_Flags & cinMAINVIEW)
        m_Host.RenderScene(0);
    // Drawn after the main view, so the small picture lies on top of it.
    if (m_Flags & cinPICTUREINPICTURE) {
        m_Host.RenderScene(4);
        m_Host.SetCurrentView(0);
    }
}

void CCinematic::Finish()
{
    // LimitTimeScale can't raise the scale, so without this reset a slow scene would slow every
    // later one.
    m_TimeScale = 1.0f;
    const bool over = m_Host.GetMatchOverState() != 0;
    const bool exiting = m_Host.IsExitRequested();
    if (!over && !exiting) {
        const bool singles = m_Host.IsSingles();
        // In doubles this picks the pair whose calculation is marked done: indices 0 and 1 without
        // the flag, 2 and 3 with it.
        const bool far = (m_Flags & cinDONEFARPLAYERS) != 0;
        for (int i = 0; i < (singles ? 1 : 2); ++i) {
            int p = m_Host.GetPlayerByIndex(i);
            if (!far && p >= 0)
                m_Host.SetDoneCalculation(p);
        }
        for (int i = 2; i < (singles ? 2 : 4); ++i) {
            int p = m_Host.GetPlayerByIndex(i);
            if (far && p >= 0)
                m_Host.SetDoneCalculation(p);
        }
        for (int i = 0, n = PlayerCount(); i < n; ++i) {
            int p = m_Host.GetPlayerByIndex(i);
            if (p < 0)
                continue;
            bool top = m_Host.GetCourtEnd(p) == kTopEnd;
            // Unlike Face, current and target differ here by 90 degrees, so each player turns into
            // place as play resumes: from -90 to 0 at the top end, from 90 to 180 at the other.
            m_Host.SetCurrentRotation(p, top ? -90.0f : 90.0f);
            m_Host.SetTargetRotation(p, top ? 0.0f : 180.0f);
            m_Host.ChooseCinematicSequence(p, 0, false);
        }
    }
    m_Host.SetCurrentView(0);
    m_Host.OnCinematicEnd();
    // With the match over or an exit asked for there is no next point, so the cameras are not
    // popped and the game is not skipped on. An end-of-match scene gives way to the score, and an
    // exit leaves out the fade.
    if (over || exiting) {
        m_Host.SetCurrentView(0);
        if (m_Host.GetEndOfMatchScene() != 0) {
            m_Flags |= cinMAINVIEW;
            // Cleared so that the scene number doesn't carry over: the next Start would otherwise
            // pose an end of match again.
            m_Host.SetEndOfMatchScene(0);
            m_Host.SetCamera("SCORECAM");
            if (!exiting)
                m_Host.StartFadeOut();
        }
        return;
    }
    m_Host.SkipToGame();
    // Pops until the camera reports 0, which also removes any cameras pushed during the scene and
    // not just the one from Start.
    while (m_Host.PopCamera(true) != 0) {
    }
    // If unwinding the stack didn't lead back to camera mode 0, the default camera is chosen so
    // that play doesn't go on in a scene's view.
    if (m_Host.GetCurrentCameraMode() != 0)
        m_Host.SelectDefaultCamera();
}
