// CReplay::Report: one trace line per stored packet, oldest first, on the
// replay channel. The ball's and the characters' packets are spelt out field by
// field; any other id is dumped as the words of its body.
#include "Replay.h"

#include "trace.h"

#include <cstdio>

namespace {

// Prints the replay ring as text without moving the playback cursor. Report walks from m_Start to
// m_End with its own offset, copying each packet through GetPacket into one local buffer and
// handing it to ReportPacket. That switches on the packet id and reads the body at fixed offsets,
// passing ids it has no layout for to ReportWords. The offsets must agree with the order in which
// the fields were put into the packet, so a changed body needs its case changed too.
constexpr int kLevel = 0;
constexpr int H = REPLAY_HEADER_SIZE; // first body byte

// The first body word is shown both as hex and as a float, since its type is not known here; later
// words are shown as floats only. A 20-byte packet has words at 12 and 16, and trailing bytes
// short of a full word are left out.
void ReportWords(const CReplayPacket &p)
{
    char line[TRACE_LINE_SIZE];
    int used = std::snprintf(line, sizeof line, "Packet ID: %d, time: %f, size: %d:", p.GetId(),
                             static_cast<double>(p.GetTime()), p.GetSize());
    // snprintf returns the length it wanted, not what it stored, so used can pass the buffer's
    // size once the text is cut. Stopping then keeps the subtraction for room from wrapping to a
    // huge size_t; the cut line is still terminated and traced.
    for (int at = H; at + 4 <= p.GetSize() && used > 0 && used < static_cast<int>(sizeof line); at += 4) {
        size_t room = sizeof line - static_cast<size_t>(used);
        if (at == H)
            used += std::snprintf(line + used, room, " %08x (%.4f)", static_cast<unsigned>(p.Int32At(at)),
                                  static_cast<double>(p.FloatAt(at)));
        else
            used += std::snprintf(line + used, room, " %.4f", static_cast<double>(p.FloatAt(at)));
    }
    Trace(kLevel, TRACE_REPLAY, "%s\n", line);
}

// Offsets count from the packet's first byte, header included, so body fields are given as H plus
// their place.
double F(const CReplayPacket &p, int at) { return static_cast<double>(p.FloatAt(at)); }

// The bytes carry no type of their own: a field read with the wrong accessor, or printed with a
// mismatched format, gives nonsense rather than an error.
void ReportPacket(const CReplayPacket &p)
{
    const double t = static_cast<double>(p.GetTime());
    const int n = p.GetSize();
    const unsigned ch = TRACE_REPLAY;
    switch (p.GetId()) {
    case rpEND_OF_REPLAY:
        Trace(kLevel, ch, "Packet ID: End Of Replay, time: %.3f, size %d\n", t, n);
        break;
    case rpBALL_DUMP:
        Trace(kLevel, ch,
              "Packet ID: CBall::Dump, time: %.3f, size %d, pos: %.2f, %.2f, %.2f, rot: %.2f, rotAxis: %.2f,%.2f,%.2f \n",
              t, n, F(p, H), F(p, H + 4), F(p, H + 8), F(p, H + 12), F(p, H + 16), F(p, H + 20), F(p, H + 24));
        break;
    case rpBALL_SETPOSITION:
        Trace(kLevel, ch, "Packet ID: CBall::SetPosition, time: %.3f, size: %d: %.4f %.4f %.4f\n", t, n, F(p, H),
              F(p, H + 4), F(p, H + 8));
        break;
    case rpBALL_SETDIRECTION:
        Trace(kLevel, ch, "Packet ID: CBall::SetBallDirection, time: %.3f, size: %d: %.4f %.4f\n", t, n, F(p, H),
              F(p, H + 4));
        break;
    case rpBALL_SETVELOCITY:
        Trace(kLevel, ch, "Packet ID: CBall::SetVelocity, time: %.3f, size: %d: %.4f %.4f\n", t, n, F(p, H), F(p, H + 4));
        break;
    case rpBALL_SETRESTITUTION:
        Trace(kLevel, ch, "Packet ID: CBall::SetRestitution, time: %.3f, size: %d: %.4f\n", t, n, F(p, H));
        break;
    // The position and direction are left out of the trace. They are five floats, 20 bytes, so the
    // first field printed, the angle, is at H + 20, byte 32 of the packet.
    case rpBALL_LAUNCH:
        // Body: position x, y, z; direction x, z; angle; speed; spin; spin angle; fromEnd; restitution.
        Trace(kLevel, ch,
              "Packet ID: CBall::Launch, time: %.3f, size: %d: angle=%.4f speed=%.4f spin=%.4f spinAngle=%.4f "
              "fromEnd=%d restitution=%.4f\n",
              t, n, F(p, H + 20), F(p, H + 24), F(p, H + 28), F(p, H + 32), p.Int32At(H + 36), F(p, H + 40));
        break;
    case rpBALL_ADJUSTFLIGHTPATH:
        Trace(kLevel, ch, "Packet ID: CBall::AdjustFlightPath, time: %.3f, size: %d: %.4f %.4f\n", t, n, F(p, H),
              F(p, H + 4));
        break;
    // The flag is stored first but printed last; with its padding it fills four bytes, which puts
    // x at byte 16 and z at byte 20.
    case rpBALL_FLOORCOLLISION:
        // Body: in (int16), 2 reserved bytes, x, z.
        Trace(kLevel, ch, "Packet ID: CBall::ShowFloorCollision, time: %.3f, size: %d: %.4f %.4f in:%d\n", t, n,
              F(p, H + 4), F(p, H + 8), p.Int16At(H));
        break;
    case rpBALL_POINTOVER:
        Trace(kLevel, ch, "Packet ID: CBall::PointOver, time: %.3f, size: %d\n", t, n);
        break;
    // Unlike the other cases, these offsets are passed without H, so they already include the
    // header: 204 is byte 192 of the body.
    case rpCHAR_DUMP:
        // The snapshot's first channel and channel count, its position, forward angle, target
        // rotation, rotation, direction, target speed, racket angle, look target and head
        // sequence speed, then the play mode (byte offsets of the character snapshot).
        Trace(kLevel, ch,
              "Packet ID: DUMP, time: %.3f, size: %d: %d %d %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f "
              "%.4f %.4f %d\n",
              t, n, p.Int32At(204), p.Int32At(208), F(p, 212), F(p, 216), F(p, 220), F(p, 224), F(p, 228), F(p, 232),
              F(p, 236), F(p, 240), F(p, 244), F(p, 252), F(p, 256), F(p, 260), F(p, 272), p.Int32At(264));
        break;
    // From here to 26 the ids have no name in the packet id enum, so the literals must be kept in
    // step with it by hand.
    case 13:
        Trace(kLevel, ch, "Packet ID: Stop, time: %.3f, size: %d\n", t, n);
        break;
    case 14:
        Trace(kLevel, ch, "Packet ID: Play, time: %.3f, size: %d: playMode=%d\n", t, n, p.Int32At(H));
        break;
    case 15:
        Trace(kLevel, ch, "Packet ID: SetPosition, time: %.3f, size: %d: %.4f %.4f %.4f\n", t, n, F(p, H), F(p, H + 4),
              F(p, H + 8));
        break;
    case 17:
        Trace(kLevel, ch, "Packet ID: SetDirection, time: %.3f, size: %d: %.4f\n", t, n, F(p, H));
        break;
    case 18:
        Trace(kLevel, ch, "Packet ID: SetTargetRotation, time: %.3f, size: %d: %.4f\n", t, n, F(p, H));
        break;
    case 19:
        Trace(kLevel, ch, "Packet ID: SetTargetSpeed, time: %.3f, size: %d: %.4f\n", t, n, F(p, H));
        break;
    case 20:
        Trace(kLevel, ch, "Packet ID: SetAnim, time: %.3f, size: %d: %d %.4f %.4f %.4f %.4f %.4f\n", t, n,
              p.Int32At(H), F(p, H + 4), F(p, H + 8), F(p, H + 12), F(p, H + 16), F(p, H + 20));
        break;
    case 21:
        Trace(kLevel, ch, "Packet ID: ReplaceAnim, time: %.3f, size: %d: %d\n", t, n, p.Int32At(H));
        break;
    case 22:
        Trace(kLevel, ch, "Packet ID: AddAnim, time: %.3f, size: %d: %d %.4f\n", t, n, p.Int32At(H), F(p, H + 4));
        break;
    case 23:
        Trace(kLevel, ch, "Packet ID: SetSkelBlendRatio, time: %.3f, size: %d: %.4f\n", t, n, F(p, H));
        break;
    case 24:
        Trace(kLevel, ch, "Packet ID: SetSpeed, time: %.3f, size: %d: %.4f\n", t, n, F(p, H));
        break;
    case 25:
        Trace(kLevel, ch, "Packet ID: SetStaticBlend, time: %.3f, size: %d\n", t, n);
        break;
    case 26:
        Trace(kLevel, ch, "Packet ID: Slide, time: %.3f, size: %d: %.4f (%.3f, %.3f, %.3f)\n", t, n, F(p, H),
              F(p, H + 4), F(p, H + 8), F(p, H + 12));
        break;
    // Named ids can land here too: rpBALL_NETCONTACT and rpBALL_BOUNCEDUST have no case above.
    default:
        ReportWords(p);
        break;
    }
}

} // namespace

// Leaves m_Read alone, so it can be called in the middle of playback. An empty ring gives the
// heading line only.
void CReplay::Report()
{
    Trace(kLevel, TRACE_REPLAY, "Report on CReplay: buffer size = %d, buffer start = %d, buffer end = %d\n", m_Size,
          m_Start, m_End);
    CReplayPacket packet;
    int offset = m_Start;
    // Offsets wrap with the ring: in one of 100 bytes, a 20-byte packet at 90 is followed by
    // offset 10. Equality with m_End is therefore the end test, not an ordered comparison.
    while (offset != m_End && offset >= 0) {
        offset = GetPacket(&packet, offset);
        // A bad size, or a packet that would run past m_End, gives no offset to go on from, so
        // whatever is stored after it goes unreported.
        if (offset < 0)
            break;
        ReportPacket(packet);
    }
}
