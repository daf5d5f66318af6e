#include "ReplayDirector.h"

#include "CameraDef.h"
#include "GameRand.h"
#include "Hud.h"
#include "trace.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kDestBall = 3;
constexpr int kDestPlayer1 = 10;
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
constexpr float kPrimeStep = 0.0001f;
// The corner camera's view window while the ball flies.
constexpr float kCornerFOV = 0.2f;
// A ball past a baseline ends the replay when it comes to a ball boy or a
// line judge: within this distance of him across the ground and lower than
// this height, which none of them reaches standing. A ball above it flies
// over him and plays on to its bounce.
constexpr float kOfficialReach = 2.0f;
constexpr float kOfficialHeight = 2.0f;

float FloatSign(float value) { return value > 0.0f ? 1.0f : value < 0.0f ? -1.0f : 0.0f; }

} // namespace

bool &CReplayDirector::BounceFlag()
{
    static bool bounce = false;
    return bounce;
}

RwV3d &CReplayDirector::PreviousVelocity()
{
    static RwV3d velocity = {0.0f, 0.0f, 0.0f};
    return velocity;
}

// ---------------------------------------------------------------- begin

void CReplayDirector::ChooseSmashCamera(const char **camera)
{
    int hitter = m_Host.GetLastHitter();
    CCameraDef *def = m_Host.FindCameraDef("CINEMATIC1");
    if (hitter < 0 || def == nullptr)
        return;
    int dest = m_Host.GetPlayerIndex(hitter) + kDestPlayer1;
    def->SetDestKind(dest);
    int plus = GameRand() & 1;
    int spread = 5 + GameRand() % 30;
    int shot = GameRand() % 4;
    float a = (m_Host.GetCourtEndAngle(hitter) + (float)(plus ? spread : -spread)) * kDegToRad;
    RwV3d pos = m_Host.GetFramePosition(hitter);
    static const float height[4] = {4.2f, 3.7f, 3.6f, 3.9f};
    static const float fovStart[4] = {0.4f, 0.38f, 0.39f, 0.31f};
    static const float fovEnd[4] = {0.3f, 0.3f, 0.33f, 0.36f};
    def->SetPosition(pos.x + 5.0f * std::sin(a), pos.y + height[shot], pos.z + 5.0f * std::cos(a));
    def->SetFOV(fovStart[shot], fovEnd[shot], 250.0f, false);
    def->SetNearClip(0.25f);
    def->SetFarClip(100.0f);

    CReplayShotTimes t;
    float game = m_Host.GetGameTime();
    if (!m_Host.FindReplayShotTimes(hitter, m_Host.GetLastShotFlags(), &t))
        return;
    bool inside = m_ReplayTime < t.m_Start && t.m_Start < game && m_ReplayTime < t.m_End && t.m_End < game &&
                  t.m_Start < t.m_Hit && t.m_Hit < t.m_End;
    if (!inside)
        return;
    m_ReplayTime = t.m_Start;
    m_SlowMotionEnd = t.m_Hit + 0.15f;
    def->SetDestKind(dest);
    *camera = "CINEMATIC1";
}

void CReplayDirector::BeginReplay()
{
    DebugPrint("Beginning Replay\n");
    const bool secondPass = m_Replaying;
    if (secondPass) {
        m_Host.SetCurrentView(0);
        m_Host.PopCamera(true);
    }
    m_SkipDelay = 0.5f;
    if (!m_Host.HasMatchBall())
        return;

    if (!secondPass) {
        m_Host.RecordEndOfBallReplay();
        for (int slot = 0; slot < 4; ++slot) {
            int c = m_Host.GetPlayerCharacter(slot);
            if (c >= 0)
                m_Host.FinishReplayRecording(c);
        }
        for (int i = 0, n = m_Host.CountOfficials(); i < n; ++i) {
            int c = m_Host.GetOfficialCharacter(i);
            if (c >= 0)
                m_Host.FinishReplayRecording(c);
        }
    }
    m_Host.ClearMarks();
    m_Host.BuildNetMesh();

    m_Host.TakeBallRecorder();
    float latest = std::max(0.0f, m_Host.GetBallReplayStartTime());
    for (int slot = 0; slot < 4; ++slot) {
        int c = m_Host.GetPlayerCharacter(slot);
        m_Players[slot] = c;
        if (c < 0)
            continue;
        m_Host.SetPlayerDetailLevel(slot, 2);
        m_Host.BeginCharacterReplay(c);
        latest = std::max(latest, m_Host.GetCharacterReplayStartTime(c));
    }
    std::fill(std::begin(m_Officials), std::end(m_Officials), -1);
    int packed = 0;
    for (int i = 0, n = m_Host.CountOfficials(); i < n && packed < rpOFFICIALS; ++i) {
        int c = m_Host.GetOfficialCharacter(i);
        if (c < 0)
            continue;
        m_Officials[packed++] = c;
        m_Host.BeginCharacterReplay(c);
        latest = std::max(latest, m_Host.GetCharacterReplayStartTime(c));
    }

    const float game = m_Host.GetGameTime();
    m_ReplayTime = std::max(latest, game - m_LookBack);
    m_Host.SetCurrentView(0);
    m_Host.PushCamera();
    m_SecondPass = secondPass;
    m_Replaying = true;

    const char *camera = nullptr;
    CCameraDef *corner = nullptr;
    if (!secondPass && (m_Host.GetLastShotFlags() & rpSMASHSHOT))
        ChooseSmashCamera(&camera);
    if (camera == nullptr) {
        CCameraDef *def = m_Host.FindCameraDef("Replay Cam");
        if (def == nullptr) {
            DebugPrint("Cannot Find Camera 'Replay Cam'\n");
            ExitReplay();
            return;
        }
        def->SetFOV(kCornerFOV, 0.0f, 1.0f, false);
        corner = def;
        RwV3d ball = m_Host.GetMatchBallPosition();
        def->SetPosition(FloatSign(ball.x) * m_Host.GetCourtWidth() / 2.0f, m_Host.GetReplayCameraHeight(),
                         FloatSign(ball.z) * m_Host.GetCourtLength() / 2.0f);
        def->SetDestKind(kDestBall);
        def->SetFarClip(100.0f);
        def->SetNearClip(5.0f);
        if (secondPass) {
            m_ReplayTime = m_SlowMotionEnd - 0.3f;
            m_SlowMotionEnd = 0.0f;
        }
        camera = "Replay Cam";
    }

    if (m_ReplayTime >= game) {
        ExitReplay();
        return;
    }
    m_PlaybackSpeed = 0.8f;
    m_MatchHeld = true;

    for (int c : m_Players)
        if (c >= 0)
            m_Host.SeekCharacterReplay(c, m_ReplayTime);
    for (int c : m_Officials)
        if (c >= 0)
            m_Host.SeekCharacterReplay(c, m_ReplayTime);
    m_Host.SeekBallReplay(m_ReplayTime);
    for (int c : m_Players)
        if (c >= 0)
            m_Host.UpdateCharacterReplay(c, kPrimeStep);
    for (int c : m_Officials)
        if (c >= 0)
            m_Host.UpdateCharacterReplay(c, kPrimeStep);
    m_Host.ProcessBallReplay(kPrimeStep);

    m_Host.SetCamera(camera);
    // The switch's own update ran the corner camera's one-update ramp to its
    // end of 0, and the bounce zoom, which moves at most 2 units a second,
    // would open from there: the first frames looked at a patch round the
    // ball a seventh of the width (the corner boards behind it, no court or
    // player). The zoom starts from the camera's own width.
    if (corner != nullptr)
        corner->SetFOVNow(kCornerFOV, true);
}

// ---------------------------------------------------------------- update

void CReplayDirector::TrackBounce(CCameraDef &def, float dt)
{
    bool &bounce = BounceFlag();
    RwV3d &previous = PreviousVelocity();
    RwV3d v = m_Host.GetReplayBallVelocity();
    if (v.y <= 0.0f && previous.y > 0.0f)
        bounce = false;
    previous = v;

    RwV3d p = m_Host.GetReplayBallPosition();
    if (p.y >= 1.0f)
        bounce = false;
    else if (m_Host.BallReplayHasFloorCollision(m_ReplayTime))
        bounce = true;

    float offset = def.GetCurrentFOV() - def.GetFOVEnd();
    float target;
    if (bounce) {
        float k = 0.7f * p.y * p.y + 0.6f;
        m_PlaybackSpeed = 0.5f * k;
        target = 0.2f * k;
    } else {
        m_PlaybackSpeed = 0.8f;
        target = 0.2f;
    }
    // The zoom follows at most 2 units a second, so it never jumps.
    float limit = 2.0f * dt;
    if (target > offset + limit)
        target = offset + limit;
    else if (target < offset - limit)
        target = offset - limit;
    def.SetFOVNow(def.GetFOVEnd() + target, true);
}

void CReplayDirector::UpdateReplay(float dt)
{
    m_Host.UpdateSound(dt);
    if (m_Host.IsPaused() && m_Host.IsMenuFinished())
        m_Host.Resume();

    float step = dt * 2.0f * m_Host.GetReplayBlend() * m_PlaybackSpeed;
    if (m_SlowMotionEnd > 0.0f)
        step /= 1.5f;
    m_Host.SetCurrentView(1);
    m_Host.UpdateMenus(step);

    if (!m_Host.IsPaused()) {
        if (m_SkipDelay > 0.0f)
            m_SkipDelay -= step;
        if (m_SkipDelay <= 0.0f && m_Host.AnyButtonPressed())
            m_Host.RequestExitReplay();

        RwV3d ball = m_Host.GetReplayBallPosition();
        if (std::fabs(ball.x) > m_Host.GetCourtWidth() / 2.0f - 3.0f ||
            std::fabs(ball.z) > m_Host.GetCourtLength() / 2.0f - 3.0f)
            m_Host.RequestExitReplay();

        float previous = m_ReplayTime;
        m_ReplayTime += step;
        if (previous < m_SlowMotionEnd && m_SlowMotionEnd <= m_ReplayTime)
            m_Host.RequestReplay();

        bool exhausted = !m_Host.ProcessBallReplay(step);
        m_Host.UpdateNet(step);
        for (int c : m_Players)
            if (c >= 0 && !m_Host.UpdateCharacterReplay(c, step))
                exhausted = true;
        for (int c : m_Officials)
            if (c >= 0 && !m_Host.UpdateCharacterReplay(c, step))
                exhausted = true;

        m_Host.SetCurrentView(0);
        CCameraDef *def = m_Host.GetCurrentCameraDef();
        if (def != nullptr && def->GetDestKind() == kDestBall)
            TrackBounce(*def, step);
        m_Host.ProcessCamera(step);

        // A ball past a baseline and come to a ball boy or a line judge
        // there is out of play: the corner camera, which stands behind the
        // posts at the court's corners, would follow it on to his feet, his
        // body filling the middle of the picture. A ball still over the
        // court (passing the net's ball boys) plays on, and so does one
        // high above an official (a lob flying over a line judge), whose
        // bounce is still to come.
        const RwV3d played = m_Host.GetReplayBallPosition();
        const bool atOfficial = std::fabs(played.z) > m_Host.GetBaselineZ() && played.y < kOfficialHeight &&
                                m_Host.GetOfficialDistance(played) < kOfficialReach;
        if (exhausted || m_ReplayTime >= m_Host.GetGameTime() || atOfficial)
            m_Host.RequestExitReplay();
        for (int c : m_Players)
            if (c >= 0)
                m_Host.UpdateCharacterShadows(c);
        for (int c : m_Officials)
            if (c >= 0)
                m_Host.UpdateCharacterShadows(c);
    }
    m_Host.UpdateHUD(step);
}

// ---------------------------------------------------------------- exit

void CReplayDirector::ExitReplay()
{
    DebugPrint("Exit Replay\n");
    m_Host.SetCurrentView(0);
    while (m_Host.PopCamera(true) != 0) {
    }
    if (m_Host.GetCurrentCameraMode() != 0)
        m_Host.SelectDefaultCamera();

    m_Host.RemoveBallEndOfReplay();
    for (int c : m_Players)
        if (c >= 0)
            m_Host.RemoveCharacterEndOfReplay(c);
    for (int c : m_Officials)
        if (c >= 0)
            m_Host.RemoveCharacterEndOfReplay(c);
    for (int slot = 0; slot < 4; ++slot) {
        if (m_Players[slot] < 0)
            continue;
        m_Host.EndCharacterReplay(m_Players[slot]);
        m_Host.SetPlayerDetailLevel(slot, 0);
        m_Players[slot] = -1;
    }
    for (int &c : m_Officials) {
        if (c < 0)
            continue;
        m_Host.EndCharacterReplay(c);
        c = -1;
    }
    m_Replaying = false;
    m_MatchHeld = false;

    if (m_Host.HaveEndsChanged() && !m_Host.IsTieBreak()) {
        m_Host.RecordMatchEvent(0, hudCHANGEENDS, 0.0f, 200.0f, 1.5f);
        m_Host.RequestSplitScreen();
    } else if (m_Host.IsMatchOver()) {
        m_Host.SetCurrentView(0);
        m_Host.StartFadeOut();
        m_Host.SetWinnerState(21);
    } else {
        m_Host.SkipToGame();
    }
}

CReplayDirector::CReplayDirector(CReplayHost &host) : m_Host(host)
{
    std::fill(std::begin(m_Officials), std::end(m_Officials), -1);
}
