// The animated character's per-frame update and what it fires: turning,
// channels and pose, slide and root motion, the one-shot event, sequence
// marks, the ball in the hand, recording and the speed limit; and the shot
// timing and time setting the owners ask of it.
//
// Events within one frame come in a fixed order the owners rely on: end of
// sequence (channel advance), end of a head sequence, end of a path (root
// motion), the one-shot event, the sequence marks, then the ball. Nothing
// here allocates: a match frame runs it for every player and official.
#include "AnimChar.h"

#include "AnimCharBall.h"
#include "AnimCharMotion.h"
#include "Angles.h"
#include "CharFile.h"
#include "rphanim.h"
#include "trace.h"

namespace {

// Launch values of a ball thrown from the hand.
constexpr float kThrowRestitution = 0.75f;
constexpr float kThrowSpin = -1.0f;
// The ball sits this far along the hand bone's right and up vectors.
constexpr float kBallRight = 0.1f;
constexpr float kBallUp = 0.05f;
constexpr int kBallHandBone = 1005;

RwV3d PathPoint(const RpSpline *path, float u)
{
    RwV3d point = {0.0f, 0.0f, 0.0f};
    RwV3d tangent;
    RpSplineFindPosition(path, rpSPLINEPATHSMOOTH, u, &point, &tangent);
    return point;
}

// The end time is outside the window, so of two adjoining windows only the later one contains the
// shared time.
bool InWindow(const CBallWindow &w, float t) { return w.m_StartTime <= t && t < w.m_EndTime; }

} // namespace

IAnimCharHost *GetAnimCharHost();

// Shows the current channels without advancing their time, making the atomics first if there are
// none yet.
void CAnimChar::ShowPose()
{
    if (m_nAtomics == 0) {
        CreateAtomics();
        if (m_nAtomics == 0)
            return;
        RestartChannels();
    }
    StepHeadAttach();
    UpdatePosition();
    PoseSkin();
}

// The order matters: the blend fills m_pPose, the copy hands it to the skin hierarchy, and the
// shadow then reads its pose from that hierarchy.
void CAnimChar::PoseSkin()
{
    if (m_Ring.m_nChannels == 0 || m_pSkinHierarchy == nullptr || m_pPose == nullptr)
        return;
    UpdateSkeleton();
    CopyPose(m_pSkinHierarchy, m_pPose);
    UpdateSkinMatrices();
    PoseTextureShadow();
    m_bShadowDirty = 1;
}

// Returns true only when the channels were stepped. A stopped character still ramps its speed, may
// turn and has its events checked.
bool CAnimChar::Process(float dt)
{
    Trace(10, TRACE_ANIMCHAR, "CAnimChar::Process() Entered\n");
    // Taken before anything moves the character, so the cap at the end measures the whole update's
    // movement.
    const RwV3d start = m_Position;
    CAnimChannel *current = m_Ring.GetCurrentChannel();
    if (current == nullptr) {
        Trace(0, TRACE_ANIMCHAR, "WARNING!!! ANIM CHAR: PROCESS. CHANNEL -1\n");
        return false;
    }
    // Read before StepChannels moves the time on; StepEvents needs the old time to tell which
    // marks this update passed.
    const float previousTime = current->m_Time;
    if (m_nAtomics == 0) {
        CreateAtomics();
        if (m_nAtomics == 0)
            return false;
        RestartChannels();
    }
    StepHeadAttach();
    if (dt != 0.0f)
        StepRacketAngle(dt);
    m_CurrentSpeed = RampSpeed(m_CurrentSpeed, m_TargetSpeed, m_Acceleration, m_Deceleration, dt);
    // Fetched before the channels step, so turning and the sequence marks use the sequence that
    // was current when the update began.
    CSequenceData *seq = GetSequenceData();
    if (!m_bReplaying)
        StepTurning(seq, dt);
    UpdatePosition();

    bool advanced = false;
    if (m_bPlaying) {
        if (dt != 0.0f)
            m_bShadowDirty = 1;
        // Channels must step before the blend, and the skin must have its new matrices before
        // later steps such as StepBallInHand read the hand bone.
        StepChannels(dt);
        UpdateSkeleton();
        if (m_pSkinHierarchy != nullptr && m_pPose != nullptr) {
            CopyPose(m_pSkinHierarchy, m_pPose);
            UpdateSkinMatrices();
        }
        StepHeadSequence(dt);
        advanced = true;
        SlideStep(&m_Position, &m_slide, &m_slideTime, dt);
        StepRootMotion(dt);
        if (dt > 0.0f)
            PoseTextureShadow();
    }
    StepEvents(seq, previousTime);
    if (!m_bReplaying)
        StepBallInHand();
    // m_bWasPlaying still holds the previous update's state here, so one more snapshot is written
    // after playback stops.
    if (m_bRecording && (m_bPlaying || m_bWasPlaying))
        WriteReplaySnapshot();
    m_bWasPlaying = m_bPlaying;
    // Slide and root motion share one allowance: at dt 0.1 they may together move the character 1
    // m. A dt of 0 puts it back at start.
    LimitMovement(&m_Position, &start, dt);
    Trace(10, TRACE_ANIMCHAR, "CAnimChar::Process() Exiting\n");
    StepHeadModel(dt);
    return advanced;
}

void CAnimChar::StepTurning(const CSequenceData *seq, float dt)
{
    if (m_Rotation == m_TargetRotation)
        return;
    // A root-motion sequence turns the body itself; the heading waits for
    // the owner until a new sequence starts.
    if (seq != nullptr && seq->m_type == 3 && !m_bAnimChanged)
        return;
    if (dt != 0.0f)
        m_bShadowDirty = 1;
    TurnStep(&m_Rotation, m_TargetRotation, &m_TurnTime, &m_HeadYaw, dt);
}

// Takes movement from one source per update: a path attached to the character comes first, then
// the sequence's own spline, then its straight move direction.
void CAnimChar::StepRootMotion(float dt)
{
    if (m_pSpline != nullptr) {
        RwV3d p = GetSplinePoint(m_SplineTime / m_SplineDuration);
        // The heading points from the old position to the new one, so it must be worked out before
        // SetPositionV.
        float heading = ATan2Deg(p.x - m_Position.x, p.z - m_Position.z);
        SetPositionV(&p);
        SetCurrentRotation(heading);
        // Makes the target equal to the heading just set, leaving StepTurning no gap to close.
        SetTargetRotation(m_Rotation, 0.0f);
        // The time advances after the point was used. A negative direction runs the path
        // backwards, which is why the end test also looks for a time below 0.
        m_SplineTime += static_cast<float>(m_SplineDirection) * dt;
        if (m_SplineTime >= m_SplineDuration || m_SplineTime < 0.0f) {
            RpSpline *path = m_pSpline;
            // Cleared before the callback, so a path that OnSplineEnd attaches is not wiped
            // afterwards.
            m_pSpline = nullptr;
            OnSplineEnd(path);
        }
        return;
    }
    CAnimChannel *c = m_Ring.GetCurrentChannel();
    CSequenceData *s = GetSequenceData();
    if (c == nullptr || s == nullptr || c->m_bHeld)
        return;
    if (s->m_bSpline) {
        if (s->m_pSpline == nullptr || !(s->m_Duration > 0.0f))
            return;
        // Only the difference between two path points is used, so where the path lies does not
        // matter. With m_Start 0.2, times 0.3 to 0.4 and duration 1, it runs from u 0.5 to 0.6.
        RwV3d a = PathPoint(s->m_pSpline, (c->m_Start + c->m_PrevTime) / s->m_Duration);
        RwV3d b = PathPoint(s->m_pSpline, (c->m_Start + c->m_Time) / s->m_Duration);
        MoveAt((b.x - a.x) * m_Scale.x, (b.z - a.z) * m_Scale.z);
    } else if (s->m_bMoves) {
        const RwV3d &m = s->m_MoveDirection;
        float length = FloatSqrt(m.x * m.x + m.y * m.y + m.z * m.z);
        if (length == 0.0f)
            return;
        // Dividing by the length leaves only the direction: for (0, 0, 2), m_CurrentSpeed 3,
        // channel speed 1 and dt 0.1, scale is 0.15 and the move 0.3 m before figure scaling.
        float scale = c->m_Speed * m_CurrentSpeed * dt / length;
        MoveAt(m.x * scale * m_Scale.x, m.z * scale * m_Scale.z);
    }
}

void CAnimChar::StepEvents(CSequenceData *seq, float previousTime)
{
    CAnimChannel *c = m_Ring.GetCurrentChannel();
    if (c == nullptr)
        return;
    if (m_EventTime != -1.0f && c->m_Time >= m_EventTime) {
        // -1 means no event is set. It is stored before the callback so that the handler can set a
        // new event time.
        m_EventTime = -1.0f;
        OnAnimEvent(c->m_Time);
    }
    if (seq == nullptr)
        return;
    const float now = c->m_Time;
    for (int i = 0; i < CHARFILE_EVENT_MARKS; i++)
        if (MarkReached(previousTime, now, seq->GetEventTime(i)))
            OnSequenceEvent(i, seq);
}

// Returns false when no ball is in the hand. A nonzero velocity means the ball leaves the hand in
// this update; either output pointer may be null.
bool CAnimChar::GetBallPos(RwV3d *pos, RwV3d *velocity, bool force)
{
    CAnimChannel *c = m_Ring.GetCurrentChannel();
    CSequenceData *s = GetSequenceData();
    if (c == nullptr || s == nullptr || c->m_bHeld || !(s->m_bHoldsBall || force))
        return false;
    RwV3d v = {0.0f, 0.0f, 0.0f};
    // With the first window disabled the others are not looked at, and the ball counts as held
    // throughout with zero velocity.
    if (s->m_BallWindows[0].m_bEnabled) {
        const CBallWindow *held = nullptr;
        bool stillInside = false;
        for (const CBallWindow &w : s->m_BallWindows) {
            if (!w.m_bEnabled)
                continue;
            // Holding is judged at the previous time and release at the current one: for a window
            // of 0.2 to 0.5, a step from 0.48 to 0.52 releases the ball.
            if (held == nullptr && InWindow(w, c->m_PrevTime))
                held = &w;
            // Any enabled window counts, so passing straight from one window into another is not a
            // release.
            stillInside = stillInside || InWindow(w, c->m_Time);
        }
        if (held == nullptr)
            return false;
        if (!stillInside) {
            v = held->m_ReleaseVelocity;
            // Only a ball let fall is scaled with the figure.
            if (v.y < 0.0f)
                v = RwV3d{v.x * m_Scale.x, v.y * m_Scale.y, v.z * m_Scale.z};
        }
    }
    RwMatrix hand;
    if (!GetBoneWorldMatrix(kBallHandBone, &hand))
        return false;
    if (pos != nullptr)
        *pos = RwV3d{hand.pos.x + kBallRight * hand.right.x + kBallUp * hand.up.x,
                     hand.pos.y + kBallRight * hand.right.y + kBallUp * hand.up.y,
                     hand.pos.z + kBallRight * hand.right.z + kBallUp * hand.up.z};
    if (velocity != nullptr)
        *velocity = v;
    return true;
}

void CAnimChar::StepBallInHand()
{
    RwV3d pos, velocity;
    // GetBallPos must come first in this test and succeed, since pos and velocity are not set
    // before it does.
    if (!GetBallPos(&pos, &velocity, false) || m_pActiveBall == nullptr)
        return;
    m_pActiveBall->SetPosition(pos.x, pos.y, pos.z);
    m_pActiveBall->SetVisible(true);
    if (velocity.x != 0.0f || velocity.y != 0.0f || velocity.z != 0.0f)
        ReleaseBall(velocity);
}

// Needs an active ball; StepBallInHand checks for one before calling.
void CAnimChar::ReleaseBall(const RwV3d &velocity)
{
    float vy = velocity.y;
    RwV3d flat = {velocity.x, 0.0f, velocity.z};
    float horizontal = FloatSqrt(flat.x * flat.x + flat.z * flat.z);
    // A purely vertical release has no horizontal direction; skipping the division leaves flat at
    // zero.
    if (horizontal != 0.0f) {
        flat.x /= horizontal;
        flat.z /= horizontal;
    }
    // Release velocities point down the court from end 0; end 1 faces the
    // other way.
    if (m_ForwardAngle == 0.0f) {
        flat.x = -flat.x;
        flat.z = -flat.z;
    }
    m_pActiveBall->SetBallDirectionXZ(flat.x, flat.z);
    float speed = FloatSqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
    // The velocity goes in as an elevation angle and a total speed: (3, 4, 0) gives about 53
    // degrees and 5.
    m_pActiveBall->Launch(m_PlayerNumber, ATan2Deg(vy, horizontal), speed, kThrowSpin, 0.0f, -1, -1,
                          kThrowRestitution, 0);
    if (vy > 0.0f && GetAnimCharHost() != nullptr)
        GetAnimCharHost()->RestoreCrowdLevel();
}

bool CAnimChar::AtPerfectShot(bool exact)
{
    CAnimChannel *c = m_Ring.GetCurrentChannel();
    CSequenceData *s = GetSequenceData();
    if (c == nullptr || !c->m_bActive || s == nullptr || s->m_type != 2)
        return false;
    // The contact time counts from the sequence's start time: contact 0.4 and start 0.1 put it at
    // 0.5, so at speed 1 an exact hit lies between 0.41 and 0.59.
    return AtShotContact(c->GetAnimTime(), s->m_Shot.m_ContactTime + s->m_StartTime, c->m_Speed, exact);
}

// Works only while stopped, and covers the gap in a single Process call, so events, marks and the
// ball are handled as in a normal update.
void CAnimChar::SetCurrentTime(float t)
{
    Trace(10, TRACE_ANIMCHAR, "CAnimChar::SetCurrentTime() Entered\n");
    if (!m_bPlaying && m_pCharFile != nullptr && m_pCharFile->GetSequenceCount() > 0) {
        float gap = t - GetCurrentTime();
        if (gap != 0.0f) {
            Play(gap > 0.0f ? 1 : 2);
            // The step is passed as a positive length; the value given to Play tells forward from
            // backward.
            Process(gap > 0.0f ? gap : -gap);
            Stop();
        }
    }
    Trace(10, TRACE_ANIMCHAR, "CAnimChar::SetCurrentTime() Exiting\n");
}
