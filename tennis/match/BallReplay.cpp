// The ball's replay: Dump packets recorded twice a frame (a midpoint and the
// current state), and playback that moves the replay ball between the two
// Dumps around the replay clock while re-enacting the net contacts and the
// close calls' marks as their packets pass. Packets come from a ring that may
// hold anything, so every body is checked against its id's size before a
// field of it is read; a packet that does not fit is skipped with a trace.
#include "Ball.h"

#include "Angles.h"

#include "trace.h"

namespace {

constexpr int kDefaultReplaySize = 0x50000;
// RecordDump writes two Dumps a frame, so 30 Dumps cover 15 recorded frames.
constexpr int kFloorCollisionLookahead = 30; // Dumps

} // namespace

// Sizes are for the whole packet, counting the 12 bytes ahead of the first field. A Dump is 12,
// plus 12 for position, 4 for spin rotation and 3 * 12 for axis, velocity and direction, which
// makes 64. If WriteBallDump gains a field, this number and ReadBallDump's offsets must change
// with it, or Fits will reject the Dumps.
int BallPacketSize(int id)
{
    switch (id) {
    case rpEND_OF_REPLAY: return 12;
    case rpBALL_DUMP: return 64;
    case rpBALL_SETPOSITION: return 24;
    case rpBALL_SETDIRECTION: return 20;
    case rpBALL_SETVELOCITY: return 20;
    case rpBALL_SETRESTITUTION: return 16;
    case rpBALL_LAUNCH: return 56;
    case rpBALL_NETCONTACT: return 44;
    case rpBALL_ADJUSTFLIGHTPATH: return 20;
    case rpBALL_FLOORCOLLISION: return 24;
    case rpBALL_POINTOVER: return 12;
    case rpBALL_BOUNCEDUST: return 24;
    default: return -1;
    }
}

namespace {

// Whether the packet is a whole packet of its id; traced when not.
bool Fits(const CReplayPacket &packet)
{
    const int want = BallPacketSize(packet.GetId());
    // An id without a known size passes with no trace. Callers pick out the ids they handle before
    // reading a field, so nothing is taken from such a packet.
    if (want < 0 || packet.GetSize() == want)
        return true;
    Trace(0, TRACE_REPLAY, "Ball replay: packet %d of %d bytes skipped, %d expected\n", packet.GetId(),
          packet.GetSize(), want);
    return false;
}

// The offset counts from the start of the packet. Callers must have passed the packet through Fits
// first, since no length is tested here.
RwV3d V3At(const CReplayPacket &packet, int offset)
{
    return {packet.FloatAt(offset), packet.FloatAt(offset + 4), packet.FloatAt(offset + 8)};
}

void PutV3(CReplayPacket &packet, const RwV3d &v)
{
    packet.PutFloat(v.x);
    packet.PutFloat(v.y);
    packet.PutFloat(v.z);
}

// f is not clamped; a value outside 0 to 1 runs past a or b.
RwV3d Mix(const RwV3d &a, const RwV3d &b, float f)
{
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
}

} // namespace

// The id is tested before the size, so packets of other kinds are turned away without a trace. On
// false the caller's dump is left untouched.
bool ReadBallDump(const CReplayPacket &packet, SBallDump *dump)
{
    if (packet.GetId() != rpBALL_DUMP || !Fits(packet))
        return false;
    dump->m_Time = packet.GetTime();
    dump->m_Position = V3At(packet, 12);
    dump->m_SpinRotation = packet.FloatAt(24);
    dump->m_SpinAxis = V3At(packet, 28);
    dump->m_Velocity = V3At(packet, 40);
    dump->m_Direction = V3At(packet, 52);
    return true;
}

// The order of these puts is the layout that ReadBallDump's fixed offsets rely on.
void WriteBallDump(CReplayPacket &packet, const SBallDump &dump)
{
    packet.Begin(rpBALL_DUMP, dump.m_Time);
    PutV3(packet, dump.m_Position);
    packet.PutFloat(dump.m_SpinRotation);
    PutV3(packet, dump.m_SpinAxis);
    PutV3(packet, dump.m_Velocity);
    PutV3(packet, dump.m_Direction);
}

// The spin axis is not blended: it stays at a's value for the whole interval.
SBallDump InterpolateBallDumps(const SBallDump &a, const SBallDump &b, float f)
{
    SBallDump out = a;
    out.m_Time = a.m_Time + (b.m_Time - a.m_Time) * f;
    out.m_Position = Mix(a.m_Position, b.m_Position, f);
    out.m_Velocity = Mix(a.m_Velocity, b.m_Velocity, f);
    out.m_Direction = Mix(a.m_Direction, b.m_Direction, f);
    // The spin only turns forward.
    float turn = b.m_SpinRotation - a.m_SpinRotation;
    // Going from 350 to 10 gives -340, which becomes a forward turn of 20; halfway that is 360
    // before it is normalised.
    if (turn < 0.0f)
        turn += 360.0f;
    out.m_SpinRotation = a.m_SpinRotation + turn * f;
    NormaliseAngle(&out.m_SpinRotation);
    return out;
}

// ApplyDump is the reverse of this, and m_Direction stands for m_At in both.
SBallDump CBall::MakeDump() const
{
    SBallDump dump;
    dump.m_Time = static_cast<float>(BallHost().GetGameTime());
    dump.m_Position = m_Position;
    dump.m_SpinRotation = m_SpinRotation;
    dump.m_SpinAxis = m_SpinAxis;
    dump.m_Velocity = m_Velocity;
    dump.m_Direction = m_At;
    return dump;
}

// A midpoint Dump half a frame back, then the current one. The first Dump
// of a recording has no earlier state to average with, so it stands alone.
void CBall::RecordDump(float dt)
{
    const SBallDump now = MakeDump();
    // On the first call the held state is a copy of the current one, moved back by dt / 2. The
    // midpoint then lands on the current time, so both packets carry the same state and time;
    // ProcessReplay allows for that zero span.
    if (!m_HaveHeldDump) {
        m_HeldDump = now;
        m_HeldDump.m_Time -= dt / 2.0f;
        m_HaveHeldDump = true;
    }
    SBallDump mid = m_HeldDump;
    mid.m_Position = Mix(m_HeldDump.m_Position, now.m_Position, 0.5f);
    mid.m_SpinRotation = (m_HeldDump.m_SpinRotation + now.m_SpinRotation) * 0.5f;
    mid.m_SpinAxis = Mix(m_HeldDump.m_SpinAxis, now.m_SpinAxis, 0.5f);
    mid.m_Velocity = Mix(m_HeldDump.m_Velocity, now.m_Velocity, 0.5f);
    mid.m_Direction = Mix(m_HeldDump.m_Direction, now.m_Direction, 0.5f);
    mid.m_Time = m_HeldDump.m_Time + dt / 2.0f;
    CReplayPacket packet;
    WriteBallDump(packet, mid);
    m_pReplay->WritePacket(&packet);
    WriteBallDump(packet, now);
    m_pReplay->WritePacket(&packet);
    // The full state is held, not the midpoint, so the next midpoint is again taken between two
    // recorded frames.
    m_HeldDump = now;
}

void CBall::EnableReplayRecording(int size)
{
    if (size == 0)
        size = kDefaultReplaySize;
    m_Recording = true;
    m_ReplayBall = false;
    m_HaveHeldDump = false;
    // A ring the ball owns is set up again in place. A borrowed one is not deleted: its pointer is
    // replaced by a new ring that the ball does own.
    if (m_pReplay != nullptr && m_OwnsReplay) {
        m_pReplay->Init(size);
        return;
    }
    m_pReplay = new CReplay(size);
    m_OwnsReplay = m_pReplay != nullptr;
}

void CBall::SetReplay(CReplay *replay)
{
    // Without this test, handing the ball its own ring would delete it and then keep the dead
    // pointer.
    if (replay == m_pReplay)
        return;
    if (m_OwnsReplay)
        delete m_pReplay;
    // The caller keeps ownership of the new ring, so it must outlive the ball's use of it.
    m_pReplay = replay;
    m_OwnsReplay = false;
}

void CBall::ClearReplay()
{
    if (m_pReplay != nullptr)
        m_pReplay->Reset();
}

void CBall::RecordEndOfReplay()
{
    if (!Recording())
        return;
    CReplayPacket packet;
    BeginPacket(packet, rpEND_OF_REPLAY);
    m_pReplay->WritePacket(&packet);
}

// Only the mode and the held Dumps are reset. The read position and the replay clock stay as they
// were; SeekReplay sets both.
void CBall::BeginReplayPlayback()
{
    m_Recording = false;
    m_ReplayBall = true;
    m_ReplayPrevDump = m_ReplayNextDump = -1;
    m_ReplayDumpsHeld = 0;
}

// The time of the oldest whole Dump, or the current game time if there is no ring or no Dump. The
// search moves the ring's read position, so playback has to seek again afterwards.
float CBall::GetReplayStartTime()
{
    if (m_pReplay == nullptr)
        return static_cast<float>(BallHost().GetGameTime());
    m_pReplay->SetReadPosition(-1);
    CReplayPacket packet;
    for (int at = m_pReplay->GetReadPosition(); at != -1;) {
        at = m_pReplay->GetPacket(&packet, at);
        if (at != -1 && packet.GetId() == rpBALL_DUMP && Fits(packet))
            return packet.GetTime();
    }
    return static_cast<float>(BallHost().GetGameTime());
}

// Held Dumps are kept as ring offsets and read again each time, so an offset that no longer gives
// a whole Dump is noticed here. The caller must have checked m_pReplay.
bool CBall::ReadHeldDump(int offset, SBallDump *dump)
{
    CReplayPacket packet;
    return offset != -1 && m_pReplay->GetPacket(&packet, offset) != -1 && ReadBallDump(packet, dump);
}

void CBall::ApplyDump(const SBallDump &dump)
{
    SetPosition(dump.m_Position.x, dump.m_Position.y, dump.m_Position.z);
    m_SpinRotation = dump.m_SpinRotation;
    m_At = dump.m_Direction;
    m_Velocity = dump.m_Velocity;
    m_SpinAxis = dump.m_SpinAxis;
}

void CBall::ApplyReplayPacket(const CReplayPacket &packet, int offset)
{
    if (!Fits(packet))
        return;
    switch (packet.GetId()) {
    case rpBALL_DUMP:
        // The two held offsets slide along the ring: the first Dump fills prev, the second fills
        // next, and each later one pushes next into prev.
        if (m_ReplayDumpsHeld == 0) {
            m_ReplayPrevDump = offset;
            m_ReplayDumpsHeld = 1;
        } else if (m_ReplayDumpsHeld == 1) {
            m_ReplayNextDump = offset;
            m_ReplayDumpsHeld = 2;
        } else {
            m_ReplayPrevDump = m_ReplayNextDump;
            m_ReplayNextDump = offset;
        }
        break;
    case rpBALL_NETCONTACT: {
        // Position is at 12, velocity at 24, and two 32-bit values at 36 and 40 complete the 44
        // bytes. NetContact takes them in the opposite order, 40 before 36.
        RwV3d position = V3At(packet, 12);
        RwV3d velocity = V3At(packet, 24);
        NetContact(&position, &velocity, packet.Int32At(40), true, packet.Int32At(36) != 0);
        break;
    }
    case rpBALL_FLOORCOLLISION: {
        CBallArena &arena = BallArena();
        // The flag at 12 is 16 bits wide, yet x starts at 16, so two bytes lie unused between
        // them.
        const float x = packet.FloatAt(16), z = packet.FloatAt(20);
        arena.SetBallMark(x, z, packet.Int16At(12) != 0);
        const RwV3d at = {x, 0.0f, z};
        arena.EmitBounceDust(&at, arena.TestLineCollision(&at));
        break;
    }
    default: break; // bounce dust shows only where a close call stands
    }
}

// Advances the replay clock, then reads packets until the next Dump is at or after it. Contacts
// and marks take effect as they are read, so they can come up to one Dump interval early. False
// means there is no ring or the packets ran out; the clock has moved by then, but no Dump has been
// applied.
bool CBall::ProcessReplay(float dt)
{
    if (m_pReplay == nullptr)
        return false;
    m_ReplayTime += dt;
    SBallDump a{}, b{};
    // A lost prev Dump drops both, while a lost next Dump keeps prev. The loop below then reads on
    // until two are held again.
    if (!ReadHeldDump(m_ReplayPrevDump, &a))
        m_ReplayDumpsHeld = 0;
    else if (!ReadHeldDump(m_ReplayNextDump, &b))
        m_ReplayDumpsHeld = 1;
    while (m_ReplayDumpsHeld < 2 || b.m_Time < m_ReplayTime) {
        // The offset is taken before ReadPacket moves on, because a Dump is held by the offset of
        // its own packet.
        const int at = m_pReplay->GetReadPosition();
        CReplayPacket packet;
        if (at == -1 || m_pReplay->ReadPacket(&packet) == -1)
            return false;
        ApplyReplayPacket(packet, at);
        if (m_ReplayDumpsHeld == 2 && packet.GetId() == rpBALL_DUMP && !ReadHeldDump(m_ReplayNextDump, &b))
            return false;
    }
    // The loop may have moved prev along, so the copy read at the top can be out of date.
    ReadHeldDump(m_ReplayPrevDump, &a);
    if (m_ReplayDumpsHeld == 0)
        return false;
    if (m_ReplayDumpsHeld == 1) {
        ApplyDump(a);
        return true;
    }
    // With Dumps at 2.00 and 2.25 and the clock at 2.10, f is 0.4. Two Dumps with equal times give
    // a span of 0, and f becomes 1 instead of a division by zero. The loop has ensured b is not
    // before the clock, so only the lower end needs a clamp.
    const float span = b.m_Time - a.m_Time;
    // Before the first Dump (a seek too early) the ball waits at it.
    float f = span > 0.0f ? (m_ReplayTime - a.m_Time) / span : 1.0f;
    if (f < 0.0f)
        f = 0.0f;
    ApplyDump(InterpolateBallDumps(a, b, f));
    return true;
}

// Finds the last whole Dump at or before the time, sets the clock to it and lets ProcessReplay
// cover the rest. With Dumps at 4.0 and 4.5, a seek to 4.2 restarts at 4.0 and advances 0.2.
// Contacts and marks ahead of that Dump are not re-enacted.
bool CBall::SeekReplay(float time)
{
    if (m_pReplay == nullptr)
        return false;
    m_ReplayTime = time;
    m_ReplayPrevDump = m_ReplayNextDump = -1;
    m_ReplayDumpsHeld = 0;
    m_pReplay->SetReadPosition(-1);
    const int oldest = m_pReplay->GetReadPosition();
    int lastDump = -1;
    float lastTime = 0.0f;
    CReplayPacket packet;
    for (int at = oldest; at != -1;) {
        const int next = m_pReplay->GetPacket(&packet, at);
        // The scan relies on packets being in time order, as it stops at the first later one.
        if (next == -1 || packet.GetTime() > time)
            break;
        if (packet.GetId() == rpBALL_DUMP && Fits(packet)) {
            lastDump = at;
            lastTime = packet.GetTime();
        }
        at = next;
    }
    if (lastDump == -1)
        Trace(-1, TRACE_BALL, "Assertion failed: lastLaunch != -1\n");
    // With no Dump early enough, playback starts from the oldest packet with the clock counted
    // from 0, and ProcessReplay holds the ball at the first Dump.
    m_pReplay->SetReadPosition(lastDump == -1 ? oldest : lastDump);
    m_ReplayTime = lastTime;
    return ProcessReplay(time - lastTime);
}

// Looks ahead from the read position without moving it, so playback is not disturbed.
bool CBall::ReplayHasFloorCollision()
{
    if (!m_ReplayBall || m_pReplay == nullptr || !BallHost().IsReplaying())
        return false;
    const float now = static_cast<float>(BallHost().GetGameTime());
    int dumps = 0;
    CReplayPacket packet;
    for (int at = m_pReplay->GetReadPosition(); at != -1;) {
        at = m_pReplay->GetPacket(&packet, at);
        if (at == -1)
            break;
        if (packet.GetId() == rpBALL_FLOORCOLLISION && Fits(packet))
            return true;
        // Tested after the collision check, so a collision stamped at or just past the current
        // time still counts if the scan reaches it.
        if (packet.GetTime() >= now)
            break;
        if (packet.GetId() == rpBALL_DUMP && ++dumps >= kFloorCollisionLookahead)
            break;
    }
    return false;
}
