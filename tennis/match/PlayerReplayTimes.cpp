// When, in the player's own replay recording, the last shot began, ended and
// met the ball: the replay of the last shot starts from these times.
#include "Player.h"

#include "AnimCharDumpPacket.h"
#include "AnimCharReplayBuffer.h"
#include "BallLinks.h"
#include "CharFile.h"
#include "Replay.h"

namespace {

int RingSlot(int32_t first, int i)
{
    // A snapshot from a damaged recording may hold any first slot.
    int slot = static_cast<int>((static_cast<int64_t>(first) + i) % ANIMCHAR_SNAPSHOT_CHANNELS);
    return slot < 0 ? slot + ANIMCHAR_SNAPSHOT_CHANNELS : slot;
}

} // namespace

void CPlayer::FindReplayShotTimes(uint32_t shotFlags, float *start, float *end, float *contact)
{
    if (start == nullptr || end == nullptr || contact == nullptr)
        return;
    *start = static_cast<float>(BallHost().GetGameTime());
    *end = 0.0f;
    IAnimCharReplayBuffer *buffer = GetReplayBuffer();
    if (buffer == nullptr || m_pCharFile == nullptr)
        return;

    buffer->SetReadPosition(-1);
    unsigned char bytes[REPLAY_PACKET_MAX];
    CAnimCharDumpPacket snap, prev;
    bool prevMatched = false;
    float p = -1.0f; // the last matching channel's time
    const CSequenceData *run = nullptr;
    float s1 = 0.0f, s2 = 0.0f;
    // Each packet is at least a header long, so the ring holds no more than this.
    int budget = buffer->GetBufferSize() / REPLAY_HEADER_SIZE + 1;
    while (budget-- > 0 && buffer->ReadPacket(bytes, REPLAY_PACKET_MAX) != -1) {
        if (ReplayPacketId(bytes) != ANIMCHAR_DUMP_PACKET_ID || !snap.Read(bytes, REPLAY_PACKET_MAX))
            continue;
        float g = snap.m_Time;
        const CSequenceData *match = nullptr;
        int channels = snap.m_nChannels < ANIMCHAR_SNAPSHOT_CHANNELS ? snap.m_nChannels : ANIMCHAR_SNAPSHOT_CHANNELS;
        for (int i = 0; i < channels; i++) {
            const CAnimCharChannelRecord &ch = snap.m_Channels[RingSlot(snap.m_FirstChannel, i)];
            CSequenceData *record = m_pCharFile->GetSequence(ch.m_Seq);
            if (record == nullptr || record->m_type != AT_SHOT || static_cast<uint32_t>(record->m_Flags) != shotFlags)
                continue;
            match = record;
            float c = GetContactTime(record);
            if (*start < g && p < c && c <= ch.m_Time)
                *contact = g;
            p = ch.m_Time;
            break;
        }
        if (match != nullptr && !prevMatched) {
            run = match;
            *start = g;
            s1 = snap.m_Channels[RingSlot(snap.m_FirstChannel, 0)].m_Speed;
        } else if (match == nullptr && prevMatched) {
            *end = prev.m_Time;
            s2 = prev.m_Channels[RingSlot(snap.m_FirstChannel, 0)].m_Speed;
        }
        prevMatched = match != nullptr;
        prev = snap;
    }

    if ((*contact >= *start && *contact <= *end) || run == nullptr || s1 == 0.0f || s2 == 0.0f)
        return;
    // The contact fell between snapshots of another speed: place it by the
    // share of the sequence before and after contact.
    float a = GetContactTime(run);
    float b = (a - run->m_StartTime) / s1;
    float c = (run->m_EndTime - a) / s2;
    if (b + c == 0.0f)
        return; // a sequence of no length gives no proportion
    *contact = *start + b / (b + c) * (*end - *start);
}
