// The animated character's placement, turning, play state and ring queries;
// see AnimChar.h.
#include "AnimChar.h"

#include "AnimCharMotion.h"
#include "AnimCharReplayBuffer.h"
#include "Angles.h"
#include "CharFile.h"
#include "rphanim.h"
#include "trace.h"

#include <cstring>

namespace {

// Samples along a path when its horizontal length is measured (ten segments).
constexpr int kPathSegments = 10;
// A character joining a path closer than this keeps its place and fades in.
constexpr float kPathJoinDistance = 1.0f;
// Slides of this horizontal length or more are refused.
constexpr float kMaxSlide = 2.0f;

// RpSplineFindPosition insists on a tangent as well as a point; the tangent is dropped here.
RwV3d PathPoint(const RpSpline *path, float u)
{
    RwV3d point = {0.0f, 0.0f, 0.0f};
    RwV3d tangent;
    RpSplineFindPosition(path, rpSPLINEPATHSMOOTH, u, &point, &tangent);
    return point;
}

// Adds up ten straight chords measured in x and z, so a climb adds nothing. Chords cut the corners
// of a curve, so the sum can fall a little short of the true length but does not exceed it.
float HorizontalLength(const RpSpline *path)
{
    float length = 0.0f;
    RwV3d previous = PathPoint(path, 0.0f);
    for (int i = 1; i <= kPathSegments; i++) {
        // The fraction is worked out from i each time instead of being accumulated, so the last
        // sample lands exactly on 1, the path's end.
        RwV3d point = PathPoint(path, static_cast<float>(i) / static_cast<float>(kPathSegments));
        float dx = point.x - previous.x;
        float dz = point.z - previous.z;
        length += FloatSqrt(dx * dx + dz * dz);
        previous = point;
    }
    return length;
}

} // namespace

CAnimChar::CAnimChar()
{
    // Heading 0 faces +z; the target goes through its setter as any later one.
    m_DirectionVector = RwV3d{0.0f, 0.0f, 1.0f};
    // m_Direction is already 0, so the SetDirection call inside returns early and leaves the
    // vector alone. Without the assignment above, the vector would keep its all-zero default and
    // MoveAt would refuse to move.
    SetTargetRotation(0.0f, 0.0f);
}

CAnimChar::~CAnimChar()
{
    Trace(10, TRACE_ANIMCHAR, "CAnimChar::~CAnimChar() Called\n");
    delete m_pReplay;
}

// Keeps m_Direction and its unit vector in step; heading 90 gives (1, 0, 0). Both early-out tests
// come before normalising, because ANIMCHAR_KEEP_HEADING would otherwise be folded into an
// ordinary angle and no longer be recognised.
void CAnimChar::SetDirection(float heading)
{
    Trace(10, TRACE_ANIMCHAR, "CAnimChar::SetDirection(%f) Entered\n", static_cast<double>(heading));
    if (heading == ANIMCHAR_KEEP_HEADING || heading == m_Direction)
        return;
    NormaliseAngle(&heading);
    m_Direction = heading;
    m_DirectionVector = RwV3d{SinDeg(heading), 0.0f, CosDeg(heading)};
}

// Compares bit patterns, not values, so 0 and -0 count as different and cause a rebuild. The
// frame's present matrix must also equal the one last made: if other code has written to the
// frame, the inputs alone would match while the matrix is no longer theirs.
bool CAnimChar::CPlacementInput::SameAs(const CPlacement &p, const RwMatrix &current) const
{
    return m_bKnown && p.frame == m_Placement.frame &&
           ((FloatBits(p.rotation) ^ FloatBits(m_Placement.rotation)) | DifferentBits(p.at, m_Placement.at) |
            DifferentBits(p.scale, m_Placement.scale)) == 0 &&
           SameMatrixBits(current, m_Made);
}

// Call it after the frame's matrix has been built, with that finished matrix; SameAs later checks
// the frame against it.
void CAnimChar::CPlacementInput::Keep(const CPlacement &p, const RwMatrix &made)
{
    m_bKnown = true;
    m_Placement = p;
    m_Made = made;
}

// Rebuilds the root frame's matrix from m_Rotation, m_Scale and the position plus its offset.
// Without atomics or a root frame nothing is written, but m_Position keeps its value for a later
// call.
void CAnimChar::UpdatePosition()
{
    if (m_nAtomics == 0 || m_pRootFrame == nullptr)
        return;
    const RwV3d yAxis = {0.0f, 1.0f, 0.0f};
    RwV3d at = {m_Position.x + m_PositionOffset.x, m_Position.y + m_PositionOffset.y,
                m_Position.z + m_PositionOffset.z};
    // A figure standing still would be given the very matrix it has: the
    // frame keeps it, unmarked, so its world matrices stay valid.
    const CPlacement placement = {m_pRootFrame, m_Rotation, at, m_Scale};
    if (m_Placement.SameAs(placement, *RwFrameGetMatrix(m_pRootFrame)))
        return;
    // REPLACE discards the old matrix, so rounding errors do not build up over frames. The
    // translation is then applied after the rotation and the scale before it, which sizes the
    // figure about its own origin without scaling or turning its position.
    RwFrameRotate(m_pRootFrame, &yAxis, m_Rotation, rwCOMBINEREPLACE);
    RwFrameTranslate(m_pRootFrame, &at, rwCOMBINEPOSTCONCAT);
    RwFrameScale(m_pRootFrame, &m_Scale, rwCOMBINEPRECONCAT);
    m_Placement.Keep(placement, *RwFrameGetMatrix(m_pRootFrame));
}

// Stores a slide in place of any earlier one; the vertical part is dropped. A refusal leaves the
// earlier slide untouched.
bool CAnimChar::Slide(float time, RwV3d *displacement)
{
    if (displacement == nullptr)
        return false;
    RwV3d d = {displacement->x, 0.0f, displacement->z};
    // (1.2, 1.2) is about 1.70 long and passes; (1.5, 1.5) is about 2.12 and is refused. Written
    // as a negated "less than", the test also refuses a NaN length.
    if (!(FloatSqrt(d.x * d.x + d.z * d.z) < kMaxSlide))
        return false;
    m_slide = d;
    // Keeps the stored time above zero even when the caller gives zero or a negative time.
    m_slideTime = time > 0.0f ? time : 0.01f;
    return true;
}

// Mode 1 advances the channels and mode 2 runs them backward, as AdvanceChannel reads it. The ring
// is not touched, so play goes on from the channels' present times.
void CAnimChar::Play(int mode)
{
    Trace(10, TRACE_ANIMCHAR, "CAnimChar::Play() Entered\n");
    m_bPlaying = 1;
    m_PlayMode = mode;
    Trace(10, TRACE_ANIMCHAR, "CAnimChar::Play() Exiting\n");
}

// The channels stay in the ring, so the pose can still be read, but the next SetAnim empties the
// ring because m_bPlaying is clear.
void CAnimChar::Stop()
{
    Trace(10, TRACE_ANIMCHAR, "CAnimChar::Stop() Entered\n");
    m_PlayMode = 0;
    m_bPlaying = 0;
    Trace(10, TRACE_ANIMCHAR, "CAnimChar::Stop() Exiting\n");
}

CSequenceData *CAnimChar::GetSequenceData()
{
    CAnimChannel *c = m_Ring.GetCurrentChannel();
    if (c == nullptr || m_pCharFile == nullptr)
        return nullptr;
    return m_pCharFile->GetSequence(c->m_Seq);
}

// The time counts from the start of the channel's range: AdvanceChannel keeps it between 0 and the
// range length.
float CAnimChar::GetCurrentTime()
{
    CAnimChannel *c = m_Ring.GetCurrentChannel();
    if (c == nullptr) {
        Trace(0, TRACE_ANIMCHAR, "WARNING!!! ANIM CHAR: GetCurrentTime. CHANNEL -1\n");
        return 0.0f;
    }
    return c->m_Time;
}

// The text lives in one static buffer shared by all characters, so a later call overwrites it;
// copy it to keep it.
const char *CAnimChar::GetSequenceName()
{
    static char name[80];
    CSequenceData *seq = GetSequenceData();
    if (seq == nullptr)
        return "";
    CAnimChannel *c = m_Ring.GetCurrentChannel();
    // The channel needs no null test: GetSequenceData has already answered non-null, which takes
    // both a current channel and a file.
    CSequenceData *seq2 = c->m_Seq2 != -1 ? m_pCharFile->GetSequence(c->m_Seq2) : nullptr;
    return FormatSequenceName(name, sizeof name, seq->m_Name, seq2 != nullptr ? seq2->m_Name : nullptr,
                              m_bFading != 0);
}

// Starts from the sequence's own speed each time, so repeated calls do not compound: with a
// sequence speed of 1.2, a factor of 0.5 gives 0.6 however often it is set.
void CAnimChar::SetAnimSpeed(float factor)
{
    CAnimChannel *c = m_Ring.GetCurrentChannel();
    CSequenceData *seq = GetSequenceData();
    if (c != nullptr && seq != nullptr)
        c->m_Speed = seq->m_Speed * factor;
}

// Measures the whole sequence, even when the channel plays a narrower range of it.
float CAnimChar::GetSequenceDuration()
{
    CSequenceData *seq = GetSequenceData();
    return seq != nullptr ? seq->m_EndTime - seq->m_StartTime : 0.0f;
}

// Looks up m_LastSeq instead of the ring, so it answers even with the ring empty. ReplaceAnim does
// not change m_LastSeq.
float CAnimChar::GetSequenceStride()
{
    CSequenceData *seq = m_pCharFile != nullptr ? m_pCharFile->GetSequence(m_LastSeq) : nullptr;
    return seq != nullptr ? seq->m_Stride : 0.0f;
}

const char *CAnimChar::GetCharacterName()
{
    if (m_pCharFile == nullptr || m_iChar < 0 || m_iChar >= m_pCharFile->GetCharacterCount())
        return "";
    CCharacterData *data = m_pCharFile->GetCharacter(m_iChar);
    return data != nullptr ? data->m_Name : "";
}

void CAnimChar::SetPosition(float x, float y, float z)
{
    Trace(10, TRACE_ANIMCHAR, "CAnimChar::SetPosition(%.2f,%.2f,%.2f) Entered\n", static_cast<double>(x),
          static_cast<double>(y), static_cast<double>(z));
    m_Position = RwV3d{x, y, z};
    UpdatePosition();
}

void CAnimChar::SetPositionV(const RwV3d *position)
{
    if (position != nullptr)
        SetPosition(position->x, position->y, position->z);
}

// Like SetPosition, it ends in the virtual UpdatePosition, so a subclass's override sees these
// moves too.
void CAnimChar::Move(float dx, float dy, float dz)
{
    m_Position.x += dx;
    m_Position.y += dy;
    m_Position.z += dz;
    UpdatePosition();
}

// A type 3 sequence moves along the body, whose heading is m_Rotation plus the channel's root yaw;
// others move along m_DirectionVector, which can differ from the body's heading while the
// character is still turning.
void CAnimChar::MoveAt(float side, float forward)
{
    CSequenceData *seq = GetSequenceData();
    bool alongBody = seq != nullptr && seq->m_type == 3;
    float heading = m_Rotation;
    if (alongBody)
        heading += m_Ring.GetCurrentChannel()->m_RootYaw;
    float dx, dz;
    MoveAtDisplacement(side, forward, alongBody, heading, &m_DirectionVector, &dx, &dz);
    // A zero vector gives no direction to move in, so the character stays put; the body heading
    // case does not depend on the vector.
    if (!alongBody && m_DirectionVector.x == 0.0f && m_DirectionVector.z == 0.0f)
        return;
    Move(dx, 0.0f, dz);
}

// Sets the body heading at once and adds the turn made to m_HeadYaw. The target and direction stay
// as they were, and the root frame turns only at the next UpdatePosition.
void CAnimChar::SetCurrentRotation(float heading)
{
    Trace(10, TRACE_ANIMCHAR, "CAnimChar::SetCurrentRotation(%f) Entered\n", static_cast<double>(heading));
    if (heading == ANIMCHAR_KEEP_HEADING)
        return;
    // Must be taken before m_Rotation is overwritten. Normalising handles the wrap: from 350 to 10
    // the difference is -340, which is the same turn as 20.
    float turn = heading - m_Rotation;
    m_HeadYaw += NormaliseAngle(&turn);
    NormaliseAngle(&m_HeadYaw);
    NormaliseAngle(&heading);
    m_Rotation = heading;
}

// The direction changes immediately, while m_Rotation is left for the turn to bring round. A time
// of 0 asks for one worked out from the two headings and the previous turn time, so the target has
// to be stored first.
void CAnimChar::SetTargetRotation(float heading, float time)
{
    Trace(10, TRACE_ANIMCHAR, "CAnimChar::SetTargetRotation(%f) Entered\n", static_cast<double>(heading));
    if (heading == ANIMCHAR_KEEP_HEADING)
        return;
    NormaliseAngle(&heading);
    m_TargetRotation = heading;
    SetDirection(m_TargetRotation);
    m_TurnTime = time != 0.0f ? time : TurnTimeFor(m_Rotation, m_TargetRotation, m_TurnTime);
}

// Nothing on the character changes until PathDuration has accepted the path, so a refused path
// leaves the one being followed in place. The path is not owned and must outlive its use here.
bool CAnimChar::FollowSpline(RpSpline *path, float speed, int direction)
{
    if (path == nullptr) {
        Trace(0, TRACE_ANIMCHAR, "CAnimChar::FollowSpline: no path\n");
        return false;
    }
    float duration;
    if (!PathDuration(HorizontalLength(path), speed, &duration)) {
        Trace(0, TRACE_ANIMCHAR, "CAnimChar::FollowSpline: path not taken (speed %f, no length or no speed)\n",
              static_cast<double>(speed));
        return false;
    }
    m_pSpline = path;
    m_SplineDuration = duration;
    m_SplineDirection = direction;
    float startFraction = direction == 1 ? 0.0f : 1.0f;
    // The clock starts 0.1 s inside the path: a 4 s path begins at 0.1 going forward and at 3.9
    // going backward.
    m_SplineTime = direction == 1 ? 0.1f : m_SplineDuration - 0.1f;
    RwV3d start = PathPoint(path, startFraction);
    RwV3d offset = {start.x - m_Position.x, start.y - m_Position.y, start.z - m_Position.z};
    // Distance is judged in x and z, but the stored offset includes height as well. Going forward
    // from a path start at x = 5 with the character at 4.4, the offset is 0.6 and
    // GetSplinePoint(0) gives back 4.4.
    if (FloatSqrt(offset.x * offset.x + offset.z * offset.z) < kPathJoinDistance)
        m_SplineOffset = offset;
    else
        m_SplineOffset = RwV3d{0.0f, 0.0f, 0.0f};
    return true;
}

// The offset counts in full at u = 0, by half at 0.5 and not at all at 1. Without a path the
// result is the origin, not the character's position.
RwV3d CAnimChar::GetSplinePoint(float u) const
{
    RwV3d point = {0.0f, 0.0f, 0.0f};
    if (m_pSpline == nullptr)
        return point;
    point = PathPoint(m_pSpline, u);
    float fade = 1.0f - u;
    point.x -= m_SplineOffset.x * fade;
    point.y -= m_SplineOffset.y * fade;
    point.z -= m_SplineOffset.z * fade;
    return point;
}

RpHAnimHierarchy *CAnimChar::GetSkeleton() const { return m_nAtomics != 0 ? m_pSkinHierarchy : nullptr; }

void CAnimChar::InitChannel(int slot, int seq, float blendTime, float speed, bool held, float time,
                            float rangeStart, float rangeEnd)
{
    m_Ring.m_Channels[slot].Init(GetSkeleton(), m_pCharFile, seq, blendTime, speed, held, time, rangeStart,
                                 rangeEnd);
}

// The order matters: the ring is emptied if stopped, a slot is prepared, the sequence is looked
// up, and only a sequence that exists is pushed. Starting a sequence does not restart a stopped
// character; m_PlayMode stays 0 until Play is called.
bool CAnimChar::SetAnim(int seq, float start, float speed, float blendTime, float rangeStart, float rangeEnd)
{
    Trace(5, TRACE_ANIMCHAR, "CAnimChar::SetAnim(%d, %.2f, %.2f) Entered\n", seq, static_cast<double>(start),
          static_cast<double>(speed));
    m_bAnimChanged = 1;
    // A new sequence ends ping-pong, and if it was on its way back, play returns to forward so
    // that the new one does not start in reverse.
    if (m_bPingPong) {
        if (m_PlayMode == 2)
            m_PlayMode = 1;
        m_bPingPong = 0;
    }
    m_LastSeq = seq;
    // A stopped character has nothing to fade from, so the new sequence becomes the ring's sole
    // channel.
    if (!m_bPlaying)
        m_Ring.Empty();
    int slot = m_Ring.PrepareSlot();
    CSequenceData *s = m_pCharFile != nullptr ? m_pCharFile->GetSequence(seq) : nullptr;
    if (s == nullptr) {
        m_bFading = 0;
        m_EventTime = -1.0f;
        SetStaticBlend(0.0f);
        m_bPlaying = 1;
        return true;
    }
    m_Ring.Push();
    s->m_PlayCount++;
    speed *= s->m_Speed;
    // Zero stands for the sequence's own limit: for one running from 10 to 14, a range of (0, 12)
    // becomes 10 to 12.
    if (rangeStart == 0.0f)
        rangeStart = s->m_StartTime;
    if (rangeEnd == 0.0f)
        rangeEnd = s->m_EndTime;
    InitChannel(slot, seq, blendTime, speed, false, start, rangeStart, rangeEnd);
    // Read after Push, so the count includes the new channel; a lone channel has nothing to blend
    // with.
    m_bFading = m_Ring.m_nChannels > 1 ? 1 : 0;
    m_EventTime = -1.0f;
    Trace(10, TRACE_ANIMCHAR, "CAnimChar::SetAnim() Exiting true\n");
    return true;
}

void CAnimChar::SetStaticBlend(float rootYaw)
{
    int slot = m_Ring.MakeStatic();
    if (slot < 0)
        return;
    // The character freezes in exactly the pose it showed.
    CAnimChannel &c = m_Ring.m_Channels[slot];
    if (m_pPose != nullptr && c.m_pPose != nullptr) {
        // The shown pose may mix several channels, while this channel's own pose is one part of
        // that mix. Copying the blend avoids a jump when the others are dropped.
        CopyPose(c.m_pPose, m_pPose);
        c.m_bPoseForeign = 1;
    }
    if (rootYaw != 0.0f) {
        TurnNode(c.m_pPose, 0, rootYaw);
        c.m_bPoseForeign = 1;
    }
}

// Time, speed, range and blend weight stay as they are, and any second sequence is dropped. The
// sequence number is stored even when the file has no such sequence; the pose then keeps its old
// animation.
void CAnimChar::ReplaceAnim(int seq)
{
    CAnimChannel *c = m_Ring.GetCurrentChannel();
    if (c == nullptr) {
        Trace(0, TRACE_ANIMCHAR, "WARNING!!! ANIM CHAR: ReplaceAnim. CHANNEL -1\n");
        return;
    }
    c->m_Seq = seq;
    c->m_Seq2 = -1;
    c->m_SkelBlendRatio = 0.0f;
    RtAnimAnimation *anim = m_pCharFile != nullptr && m_pCharFile->GetSequence(seq) != nullptr
                                ? m_pCharFile->GetSequenceAnimation(seq)
                                : nullptr;
    if (c->m_pPose != nullptr && anim != nullptr) {
        // The animation has to be set before the time, since setting it starts the hierarchy again
        // at the animation's beginning. The pose is then the sequence's own again, so the foreign
        // mark is cleared.
        RpHAnimHierarchySetCurrentAnim(c->m_pPose, anim);
        RpHAnimHierarchySetCurrentAnimTime(c->m_pPose, c->GetAnimTime());
        c->m_bPoseForeign = 0;
    }
}

void CAnimChar::AddAnim(int seq2, float ratio)
{
    CAnimChannel *c = m_Ring.GetCurrentChannel();
    if (c == nullptr) {
        Trace(0, TRACE_ANIMCHAR, "WARNING!!! ANIM CHAR: AddAnim. CHANNEL -1\n");
        return;
    }
    c->AddSecondSequence(GetSkeleton(), seq2, ratio);
}

void CAnimChar::SetSkelBlendRatio(float ratio)
{
    CAnimChannel *c = m_Ring.GetCurrentChannel();
    if (c == nullptr) {
        Trace(0, TRACE_ANIMCHAR, "WARNING!!! ANIM CHAR: SetSkelBlendRatio. CHANNEL -1\n");
        return;
    }
    c->m_SkelBlendRatio = ratio;
}

void CAnimChar::StepChannels(float dt)
{
    if (m_bFading)
        m_bFading = m_Ring.Fade(dt) ? 1 : 0;
    // Taken once, because AdvanceChannel can change the ring through SetAnim or SetStaticBlend; a
    // channel pushed during the pass does not lengthen it.
    int count = m_Ring.m_nChannels;
    for (int i = 0; i < count; i++) {
        // Wraps round the ring: with four channels, first slot 3 and i = 2 give slot 1.
        int slot = (i + m_Ring.m_FirstChannel) % ANIMCHAR_CHANNELS;
        if (!m_Ring.m_Channels[slot].m_bActive) {
            Trace(0, TRACE_ANIMCHAR, "Channel %d is not active!!!\n", slot);
            continue;
        }
        AdvanceChannel(slot, dt);
    }
}

// Works out the channel's time step, moves its time forward or backward, deals with either end of
// the range, and then refreshes the pose. The ring may change on the way, since reaching an end
// can freeze the pose, call the subclass or start a sequence.
void CAnimChar::AdvanceChannel(int slot, float dt)
{
    CAnimChannel &c = m_Ring.m_Channels[slot];
    CSequenceData *s = m_pCharFile != nullptr ? m_pCharFile->GetSequence(c.m_Seq) : nullptr;
    float step = dt * c.m_Speed;
    // A stride this small would make the divisions below blow up, so such a sequence plays by time
    // alone.
    if (s != nullptr && s->m_Stride > 0.1f) {
        if (m_pSpline != nullptr && (s->m_bSpline || s->m_bMoves)) {
            RwV3d p = GetSplinePoint(m_SplineTime / m_SplineDuration);
            float dx = p.x - m_Position.x;
            float dz = p.z - m_Position.z;
            // On a path the step comes from the ground still to cover, replacing dt and the
            // channel speed: 0.1 m with a 0.8 s sequence of stride 1.6 m gives 0.05 s, so the feet
            // keep pace with the ground.
            step = FloatSqrt(dx * dx + dz * dz) * s->m_Duration / s->m_Stride;
        } else if (m_CurrentSpeed > 0.0f && s->m_bMoves) {
            // Off a path the running speed sets the pace: a step of 0.02 s at 4 m/s covers 0.08 m,
            // which for 0.8 s per 1.6 m becomes 0.04 s.
            step = step * m_CurrentSpeed * s->m_Duration / s->m_Stride;
        }
    }
    bool current = slot == m_Ring.GetCurrent();
    float length = c.GetRangeLength();
    if (m_PlayMode == 1 && !c.m_bHeld) {
        c.m_PrevTime = c.m_Time;
        c.m_Time += step;
        if (c.m_Time >= length) {
            if (m_bPingPong && current) {
                m_PlayMode = 2;
                // Going back to the last time inside the range lets the reverse run start from a
                // valid pose.
                c.m_Time = c.m_PrevTime;
            } else {
                if (current) {
                    // Frozen before the subclass is told, so a sequence it starts from
                    // OnEndOfSequence blends out of the held pose.
                    if (s != nullptr && s->m_EndBehaviour == 0)
                        SetStaticBlend(0.0f);
                    OnEndOfSequence(c.m_Seq);
                }
                // The current slot is asked for again, as OnEndOfSequence may have started another
                // sequence; the loop must not then restart this one over it.
                if (s != nullptr && s->m_bSpline && m_bLoop && slot == m_Ring.GetCurrent() && !c.m_bHeld) {
                    // A looping path sequence does not wrap: this channel holds its last pose at
                    // full weight while the same sequence starts in a new channel and blends in
                    // over 0.5 s.
                    c.m_bHeld = 1;
                    c.m_BlendRatio = 1.0f;
                    // SetAnim multiplies by the sequence's speed again, so it is divided out
                    // first: a channel at 1.5 with a sequence speed of 1.2 passes 1.25 and gets
                    // 1.5 back. Using 1 for a zero speed avoids dividing by zero.
                    float seqSpeed = s->m_Speed != 0.0f ? s->m_Speed : 1.0f;
                    SetAnim(c.m_Seq, 0.0f, c.m_Speed / seqSpeed, 0.5f, 0.0f, 0.0f);
                }
                if (!m_bLoop || c.m_bHeld)
                    c.m_Time = c.m_PrevTime;
            }
            // Carries the overshoot into the next round, so the loop keeps its rhythm: 2.03 in a 2
            // s range becomes 0.03. An empty range is left alone.
            if (m_bLoop && c.m_Time >= length && length > 0.0f)
                c.m_Time -= length;
        }
    } else if (m_PlayMode == 2) {
        c.m_PrevTime = c.m_Time;
        c.m_Time -= step;
        if (c.m_Time < 0.0f) {
            // The mirror of the forward case: the current channel turns round at the start of its
            // range and plays forward again.
            if (m_bPingPong && current) {
                m_PlayMode = 1;
                c.m_Time = c.m_PrevTime;
            } else {
                if (current)
                    OnEndOfSequence(c.m_Seq);
                if (m_bLoop && s != nullptr)
                    c.m_Time += s->m_EndTime - s->m_StartTime;
                else
                    c.m_Time = c.m_PrevTime;
            }
        }
    }
    // Tested last, so a channel frozen during this very step keeps the pose SetStaticBlend copied
    // into it instead of having it overwritten from its sequence.
    if (!c.m_bHeld)
        c.UpdatePose();
}
