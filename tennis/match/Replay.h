// Replay streams: CReplay is a byte ring that always keeps the newest packets
// (a write that does not fit drops the oldest whole packets first), and
// CReplayPacket is one packet as its bytes: a 12-byte little-endian header
// (int16 size of the whole packet, int16 reserved, float game time, int32 id)
// and its body. Packets are built and read field by field, never by copying a
// struct, and may wrap from the end of the ring to its start anywhere.
//
// The ring's memory comes from the application's replay buffer through a
// source the application installs; it is not owned and not given back. One
// program-wide switch keeps every write a no-op until recording is enabled.
#pragma once

#include <cstdint>

constexpr int REPLAY_HEADER_SIZE = 12;
constexpr int REPLAY_PACKET_MAX = 512; // readers' buffer; the largest packet is 280 bytes

// Packet ids.
enum {
    rpEND_OF_REPLAY = 1,
    rpBALL_DUMP = 2,
    rpBALL_SETPOSITION = 3,
    rpBALL_SETDIRECTION = 4,
    rpBALL_SETVELOCITY = 5,
    rpBALL_SETRESTITUTION = 6,
    rpBALL_LAUNCH = 7,
    rpBALL_NETCONTACT = 8,
    rpBALL_ADJUSTFLIGHTPATH = 9,
    rpBALL_FLOORCOLLISION = 10,
    rpBALL_POINTOVER = 11,
    rpCHAR_DUMP = 12,
    rpBALL_BOUNCEDUST = 27,
};

class CReplayPacket {
public:
    // Starts a packet: header only (size 12), reserved bytes zero.
    void Begin(int id, float time);
    // Append one body field; a field that would pass the buffer is dropped.
    void PutInt32(int32_t value);
    void PutInt16(int16_t value);
    void PutFloat(float value);

    int GetSize() const { return Int16At(0); }
    float GetTime() const { return FloatAt(4); }
    int GetId() const { return Int32At(8); }
    // Fields at a byte offset from the packet's start (0 beyond the buffer).
    int16_t Int16At(int offset) const;
    int32_t Int32At(int offset) const;
    float FloatAt(int offset) const;

    unsigned char m_Data[REPLAY_PACKET_MAX];
};

// Where rings take their memory: returns size bytes, or null.
typedef unsigned char *(*ReplayMemorySource)(int size);

class CReplay {
public:
    // A ring of size bytes from the installed memory source (size 0: none yet).
    explicit CReplay(int size);
    ~CReplay();
    CReplay(const CReplay &) = delete;
    CReplay &operator=(const CReplay &) = delete;

    // Sets the ring up again with new memory of size bytes (none when 0).
    void Init(int size);
    // Empties the ring; size and memory kept.
    void Clear();
    // Size, start, end and read to 0; the memory pointer is kept.
    void Reset();

    static void DisableRecording();
    static void EnableRecording();
    static bool IsRecordingDisabled();
    static void SetMemorySource(ReplayMemorySource source);

    // Appends a packet, dropping the oldest packets until it fits. False when
    // recording is off or the packet is refused (size below 12, above 512, or
    // not below the ring's capacity; each traced, the ring left unchanged).
    bool WritePacket(const CReplayPacket *packet);
    // Reads the packet at offset into out; the offset of the next packet, or -1
    // (past the end, a bad offset, or a size outside 12..512, traced).
    int GetPacket(CReplayPacket *out, int offset);
    // GetPacket at the read cursor; the cursor takes the result.
    int ReadPacket(CReplayPacket *out);
    // offset -1 means the oldest packet.
    void SetReadPosition(int offset);
    int GetReadPosition() const { return m_Read; }
    int GetBufferSize() const { return m_Size; }
    // Fills the ring with raw bytes as its packets, oldest at offset 0; false
    // (ring unchanged) without memory or when they do not fit.
    bool Load(const unsigned char *bytes, int size);
    // Drops a trailing End Of Replay packet, so recording continues over it.
    void RemoveEndOfReplay();
    // Every packet, oldest first, to the trace on the replay channel.
    void Report();

    int GetStart() const { return m_Start; }
    int GetEnd() const { return m_End; }
    const unsigned char *GetBuffer() const { return m_pBuffer; }

private:
    int FreeSpace() const;
    bool ReadBytes(unsigned char *out, int n, int offset) const;
    void WriteBytes(const unsigned char *in, int n);
    bool DropOldest(int n);

    int m_Size;               // capacity in bytes
    unsigned char *m_pBuffer; // the ring memory; not owned
    int m_Start;              // offset of the oldest packet
    int m_End;                // offset where the next packet goes
    int m_Read;               // playback cursor

    static bool s_RecordingDisabled;
    static ReplayMemorySource s_MemorySource;
};
