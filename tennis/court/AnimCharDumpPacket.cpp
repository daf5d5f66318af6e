// The character snapshot packets and the angle blends; see AnimCharDumpPacket.h.
#include "AnimCharDumpPacket.h"

#include "Angles.h"

#include <cstring>

namespace {

// Offsets inside the DUMP packet.
constexpr int kChannelsAt = 12;
// Four records of 48 bytes starting at 12 begin at 12, 60, 108 and 156 and end at 204, exactly
// where kFirstChannelAt starts. A change to the record size or the channel count shifts every
// offset below and the packet size.
constexpr int kChannelSize = 48;
constexpr int kFirstChannelAt = 204;
constexpr int kChannelCountAt = 208;
constexpr int kPositionAt = 212;
constexpr int kForwardAngleAt = 224;
constexpr int kTargetRotationAt = 228;
constexpr int kRotationAt = 232;
constexpr int kDirectionAt = 236;
constexpr int kTargetSpeedAt = 240;
constexpr int kRacketAngleAt = 244;
// The flag fills one byte; 249 to 251 are padding that keeps the look target on a multiple of
// four.
constexpr int kLookAtFlagAt = 248;
constexpr int kLookTargetAt = 252;
constexpr int kPlayModeAt = 264;
constexpr int kHeadSeqAt = 268;
constexpr int kHeadSeqSpeedAt = 272;
// The last field: 276 plus 4 bytes gives the packet size of 280.
constexpr int kHeadSeqTimeAt = 276;

// Offsets inside one channel record.
constexpr int kSeqAt = 0;
constexpr int kSeq2At = 4;
constexpr int kSkelBlendAt = 8;
constexpr int kStartAt = 12;
constexpr int kEndAt = 16;
constexpr int kTimeAt = 20;
constexpr int kPrevTimeAt = 24;
// One byte again, with 29 to 31 of the record as padding before the blend ratio at 32.
constexpr int kHeldAt = 28;
constexpr int kBlendRatioAt = 32;
constexpr int kBlendTimeAt = 36;
constexpr int kSpeedAt = 40;
constexpr int kRootYawAt = 44;

// Shifting out single bytes fixes the order as little-endian on any host and lets p have any
// alignment.
void PutU32(unsigned char *p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

uint32_t GetU32(const unsigned char *p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void PutI32(unsigned char *p, int32_t v) { PutU32(p, static_cast<uint32_t>(v)); }
int32_t GetI32(const unsigned char *p) { return static_cast<int32_t>(GetU32(p)); }

// Stores the bit pattern, not a converted number: 1.0f becomes the bytes 00 00 80 3F. The memcpy
// avoids the undefined behaviour of reading a float through an integer pointer.
void PutFloat(unsigned char *p, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    PutU32(p, bits);
}

float GetFloat(const unsigned char *p)
{
    uint32_t bits = GetU32(p);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Only the low 16 bits of v are kept. The size 280 is 0x0118, so it is stored as 18 01.
void PutI16(unsigned char *p, int v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

// The cast through int16_t restores the sign: FF FF reads as -1, not 65535.
int GetI16(const unsigned char *p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8)); }

// Fills all 12 header bytes, so a caller needs no clearing for this part. ReplayPacketTime and
// ReplayPacketId depend on the time staying at 4 and the id at 8.
void PutHeader(unsigned char *p, int size, float time, int id)
{
    PutI16(p, size);
    PutI16(p + 2, 0);
    PutFloat(p + 4, time);
    PutI32(p + 8, id);
}

// Leaves the three padding bytes after the held flag untouched and relies on Write having cleared
// the packet. ReadChannel must mirror any change here.
void WriteChannel(const CAnimCharChannelRecord &c, unsigned char *p)
{
    PutI32(p + kSeqAt, c.m_Seq);
    PutI32(p + kSeq2At, c.m_Seq2);
    PutFloat(p + kSkelBlendAt, c.m_SkelBlendRatio);
    PutFloat(p + kStartAt, c.m_Start);
    PutFloat(p + kEndAt, c.m_End);
    PutFloat(p + kTimeAt, c.m_Time);
    PutFloat(p + kPrevTimeAt, c.m_PrevTime);
    p[kHeldAt] = c.m_bHeld;
    PutFloat(p + kBlendRatioAt, c.m_BlendRatio);
    PutFloat(p + kBlendTimeAt, c.m_BlendTime);
    PutFloat(p + kSpeedAt, c.m_Speed);
    PutFloat(p + kRootYawAt, c.m_RootYaw);
}

void ReadChannel(const unsigned char *p, CAnimCharChannelRecord *c)
{
    c->m_Seq = GetI32(p + kSeqAt);
    c->m_Seq2 = GetI32(p + kSeq2At);
    c->m_SkelBlendRatio = GetFloat(p + kSkelBlendAt);
    c->m_Start = GetFloat(p + kStartAt);
    c->m_End = GetFloat(p + kEndAt);
    c->m_Time = GetFloat(p + kTimeAt);
    c->m_PrevTime = GetFloat(p + kPrevTimeAt);
    c->m_bHeld = p[kHeldAt];
    c->m_BlendRatio = GetFloat(p + kBlendRatioAt);
    c->m_BlendTime = GetFloat(p + kBlendTimeAt);
    c->m_Speed = GetFloat(p + kSpeedAt);
    c->m_RootYaw = GetFloat(p + kRootYawAt);
}

// f is not clamped, so a fraction outside 0..1 extrapolates.
float Lerp(float a, float b, float f) { return a + (b - a) * f; }

} // namespace

void CAnimCharDumpPacket::Write(unsigned char out[ANIMCHAR_DUMP_PACKET_SIZE]) const
{
    // Cleared first because the padding bytes are never written afterwards; without this they
    // would carry whatever the buffer held before.
    std::memset(out, 0, ANIMCHAR_DUMP_PACKET_SIZE);
    PutHeader(out, ANIMCHAR_DUMP_PACKET_SIZE, m_Time, ANIMCHAR_DUMP_PACKET_ID);
    for (int i = 0; i < ANIMCHAR_SNAPSHOT_CHANNELS; i++)
        WriteChannel(m_Channels[i], out + kChannelsAt + i * kChannelSize);
    PutI32(out + kFirstChannelAt, m_FirstChannel);
    PutI32(out + kChannelCountAt, m_nChannels);
    for (int i = 0; i < 3; i++)
        PutFloat(out + kPositionAt + 4 * i, m_Position[i]);
    PutFloat(out + kForwardAngleAt, m_ForwardAngle);
    PutFloat(out + kTargetRotationAt, m_TargetRotation);
    PutFloat(out + kRotationAt, m_Rotation);
    PutFloat(out + kDirectionAt, m_Direction);
    PutFloat(out + kTargetSpeedAt, m_TargetSpeed);
    PutFloat(out + kRacketAngleAt, m_RacketAngle);
    out[kLookAtFlagAt] = m_bLookAt;
    for (int i = 0; i < 3; i++)
        PutFloat(out + kLookTargetAt + 4 * i, m_LookTarget[i]);
    PutI32(out + kPlayModeAt, m_PlayMode);
    PutI32(out + kHeadSeqAt, m_HeadSeq);
    PutFloat(out + kHeadSeqSpeedAt, m_HeadSeqSpeed);
    PutFloat(out + kHeadSeqTimeAt, m_HeadSeqTime);
}

bool CAnimCharDumpPacket::Read(const unsigned char *in, int size)
{
    // The order matters: null and the buffer length are tested before any header byte is read. A
    // longer buffer is accepted. Nothing is assigned until all four tests pass, which is what
    // leaves this unchanged on failure.
    if (in == nullptr || size < ANIMCHAR_DUMP_PACKET_SIZE || GetI16(in) != ANIMCHAR_DUMP_PACKET_SIZE ||
        GetI32(in + 8) != ANIMCHAR_DUMP_PACKET_ID)
        return false;
    m_Time = GetFloat(in + 4);
    for (int i = 0; i < ANIMCHAR_SNAPSHOT_CHANNELS; i++)
        ReadChannel(in + kChannelsAt + i * kChannelSize, &m_Channels[i]);
    m_FirstChannel = GetI32(in + kFirstChannelAt);
    m_nChannels = GetI32(in + kChannelCountAt);
    for (int i = 0; i < 3; i++)
        m_Position[i] = GetFloat(in + kPositionAt + 4 * i);
    m_ForwardAngle = GetFloat(in + kForwardAngleAt);
    m_TargetRotation = GetFloat(in + kTargetRotationAt);
    m_Rotation = GetFloat(in + kRotationAt);
    m_Direction = GetFloat(in + kDirectionAt);
    m_TargetSpeed = GetFloat(in + kTargetSpeedAt);
    m_RacketAngle = GetFloat(in + kRacketAngleAt);
    m_bLookAt = in[kLookAtFlagAt];
    for (int i = 0; i < 3; i++)
        m_LookTarget[i] = GetFloat(in + kLookTargetAt + 4 * i);
    m_PlayMode = GetI32(in + kPlayModeAt);
    m_HeadSeq = GetI32(in + kHeadSeqAt);
    m_HeadSeqSpeed = GetFloat(in + kHeadSeqSpeedAt);
    m_HeadSeqTime = GetFloat(in + kHeadSeqTimeAt);
    return true;
}

void WriteEndOfReplayPacket(float time, unsigned char out[ANIMCHAR_END_PACKET_SIZE])
{
    PutHeader(out, ANIMCHAR_END_PACKET_SIZE, time, ANIMCHAR_END_PACKET_ID);
}

// Neither reader takes a length, so the caller must supply at least 12 readable bytes.
int ReplayPacketId(const unsigned char *packet) { return GetI32(packet + 8); }
float ReplayPacketTime(const unsigned char *packet) { return GetFloat(packet + 4); }

// NormaliseAngle changes its argument and also returns it. From 170 to -170 the raw difference of
// -340 becomes 20, so f = 0.25 gives 175 instead of swinging back through 0.
float LerpAngle(float a, float b, float f)
{
    float d = b - a;
    float result = a + NormaliseAngle(&d) * f;
    return NormaliseAngle(&result);
}

// Works from b toward a. With a = -170 and b = 160 the difference -330 becomes 30, and half of it
// added to b gives 175.
float MidAngle(float a, float b)
{
    NormaliseAngle(&a);
    NormaliseAngle(&b);
    float d = a - b;
    float result = b + NormaliseAngle(&d) / 2.0f;
    return NormaliseAngle(&result);
}

// out may be the same object as b but not as a, since the copy of b comes first and would
// overwrite a before it is read.
void InterpolateSnapshotFields(const CAnimCharDumpPacket &a, const CAnimCharDumpPacket &b, float f,
                               CAnimCharDumpPacket *out)
{
    *out = b;
    out->m_Time = a.m_Time + (b.m_Time - a.m_Time) * f;
    for (int i = 0; i < 3; i++) {
        out->m_Position[i] = Lerp(a.m_Position[i], b.m_Position[i], f);
        out->m_LookTarget[i] = Lerp(a.m_LookTarget[i], b.m_LookTarget[i], f);
    }
    out->m_TargetSpeed = Lerp(a.m_TargetSpeed, b.m_TargetSpeed, f);
    // A plain Lerp would turn the long way round wherever the two headings lie on either side of
    // the wrap.
    out->m_Rotation = LerpAngle(a.m_Rotation, b.m_Rotation, f);
    out->m_Direction = LerpAngle(a.m_Direction, b.m_Direction, f);
    out->m_RacketAngle = LerpAngle(a.m_RacketAngle, b.m_RacketAngle, f);
    out->m_bLookAt = (a.m_bLookAt && b.m_bLookAt) ? 1 : 0;
    // Times in two different sequences are unrelated clocks, so a mix would mean nothing; b's
    // speed and time then stand as copied.
    if (a.m_HeadSeq == b.m_HeadSeq) {
        out->m_HeadSeqSpeed = Lerp(a.m_HeadSeqSpeed, b.m_HeadSeqSpeed, f);
        out->m_HeadSeqTime = Lerp(a.m_HeadSeqTime, b.m_HeadSeqTime, f);
    }
}
