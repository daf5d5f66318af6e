// A character's replay snapshot: the DUMP packet (id 12, 280 bytes) holding
// the whole animation and placement state of one frame, and the End Of Replay
// packet (id 1, the 12-byte header alone) that closes a recording.
//
// Packets are bytes in a replay ring, little-endian, laid out field by field
// at fixed offsets (header: int16 size, int16 reserved, float game time, int32
// id); the struct here is only the in-memory form, never copied as bytes.
// The angle blends used when two snapshots are mixed live here too.
#pragma once

#include <cstdint>

constexpr int ANIMCHAR_DUMP_PACKET_ID = 12;
constexpr int ANIMCHAR_DUMP_PACKET_SIZE = 280;
constexpr int ANIMCHAR_END_PACKET_ID = 1;
constexpr int ANIMCHAR_END_PACKET_SIZE = 12;
constexpr int ANIMCHAR_SNAPSHOT_CHANNELS = 4;

// One animation channel as a snapshot holds it (48 bytes in the packet).
struct CAnimCharChannelRecord {
    int32_t m_Seq = 0;            // sequence index in the character file
    int32_t m_Seq2 = 0;           // second sequence blended in, or -1
    float m_SkelBlendRatio = 0.0f;
    float m_Start = 0.0f;         // play range, seconds
    float m_End = 0.0f;
    float m_Time = 0.0f;          // sequence clock, seconds
    float m_PrevTime = 0.0f;
    uint8_t m_bHeld = 0;
    float m_BlendRatio = 0.0f;    // weight in the pose, 0..1
    float m_BlendTime = 0.0f;     // cross-fade length, seconds
    float m_Speed = 0.0f;
    float m_RootYaw = 0.0f;       // degrees
};

struct CAnimCharDumpPacket {
    float m_Time = 0.0f; // the application's game clock when it was recorded
    CAnimCharChannelRecord m_Channels[ANIMCHAR_SNAPSHOT_CHANNELS]; // ring slots 0..3
    int32_t m_FirstChannel = 0;
    int32_t m_nChannels = 0;
    float m_Position[3] = {0.0f, 0.0f, 0.0f};
    float m_ForwardAngle = 0.0f;
    float m_TargetRotation = 0.0f;
    float m_Rotation = 0.0f;
    float m_Direction = 0.0f;
    float m_TargetSpeed = 0.0f;
    float m_RacketAngle = 0.0f;
    uint8_t m_bLookAt = 0;
    float m_LookTarget[3] = {0.0f, 0.0f, 0.0f};
    int32_t m_PlayMode = 0;
    int32_t m_HeadSeq = -1;
    float m_HeadSeqSpeed = 0.0f;
    float m_HeadSeqTime = 0.0f;

    // The 280 packet bytes (reserved and padding bytes zero).
    void Write(unsigned char out[ANIMCHAR_DUMP_PACKET_SIZE]) const;
    // Reads a packet of size bytes; false (this unchanged) unless it is a
    // whole DUMP packet: at least 280 bytes, size field 280 and id 12.
    bool Read(const unsigned char *in, int size);
};

// The End Of Replay packet's 12 bytes.
void WriteEndOfReplayPacket(float time, unsigned char out[ANIMCHAR_END_PACKET_SIZE]);

// The id and time of any packet's 12-byte header.
int ReplayPacketId(const unsigned char *packet);
float ReplayPacketTime(const unsigned char *packet);

// a + the short way round to b, scaled by f; normalised.
float LerpAngle(float a, float b, float f);
// The heading halfway between a and b the short way; normalised.
float MidAngle(float a, float b);

// The fields of a snapshot between a and b at fraction f: a copy of b with the
// time, position, target speed and look target mixed linearly, the rotation,
// direction and racket angle mixed as angles, the look-at flag only when both
// have it, and the head sequence's speed and time mixed only when both play
// the same head sequence. Channels, ring, forward angle, target rotation,
// play mode and head sequence are b's. The pose itself is blended by the
// character.
void InterpolateSnapshotFields(const CAnimCharDumpPacket &a, const CAnimCharDumpPacket &b, float f,
                               CAnimCharDumpPacket *out);
