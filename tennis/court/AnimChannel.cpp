// Animation channels and their ring; see AnimChannel.h.
#include "AnimChannel.h"

#include "trace.h"

#include <cstdio>

void CAnimChannel::Reset()
{
    m_pCharFile = nullptr;
    m_Seq = -1;
    m_Seq2 = -1;
    m_pPose = nullptr;
    m_pPose1 = nullptr;
    m_pPose2 = nullptr;
    m_SkelBlendRatio = 0.0f;
    m_Start = 0.0f;
    m_End = 0.0f;
    m_Time = 0.0f;
    m_PrevTime = 0.0f;
    m_bActive = 0;
    m_bHeld = 0;
    m_BlendRatio = 0.0f;
    m_BlendTime = 0.0f;
    m_Speed = 0.0f;
    m_RootYaw = 0.0f;
}

CAnimChannel *CAnimChannelRing::GetCurrentChannel()
{
    int slot = GetCurrent();
    return slot < 0 ? nullptr : &m_Channels[slot];
}

int CAnimChannelRing::PrepareSlot()
{
    if (m_nChannels >= ANIMCHAR_CHANNELS) {
        m_nChannels = ANIMCHAR_CHANNELS - 1;
        m_FirstChannel = (m_FirstChannel + 1) % ANIMCHAR_CHANNELS;
        m_Channels[m_FirstChannel].m_BlendRatio = 1.0f;
    }
    return SlotAt(m_nChannels);
}

int CAnimChannelRing::MakeStatic()
{
    int current = GetCurrent();
    if (current < 0)
        return -1;
    for (int slot = 0; slot < ANIMCHAR_CHANNELS; slot++)
        m_Channels[slot].m_bActive = slot == current ? 1 : 0;
    m_FirstChannel = current;
    m_nChannels = 1;
    m_Channels[current].m_bHeld = 1;
    m_Channels[current].m_BlendRatio = 1.0f;
    return current;
}

bool CAnimChannelRing::Fade(float dt)
{
    int full = 0;
    for (int i = 1; i < m_nChannels; i++) {
        CAnimChannel &c = m_Channels[SlotAt(i)];
        if (c.m_BlendTime > 0.0f)
            c.m_BlendRatio += dt / c.m_BlendTime;
        else if (dt > 0.0f)
            c.m_BlendRatio = 1.0f;
        if (c.m_BlendRatio >= 1.0f) {
            c.m_BlendRatio = 1.0f;
            full = i;
        }
    }
    if (full > 0) {
        for (int i = 0; i < full; i++)
            m_Channels[SlotAt(i)].m_bActive = 0;
        m_FirstChannel = SlotAt(full);
        m_nChannels -= full;
    }
    return m_nChannels > 1;
}

const char *FormatSequenceName(char *buf, size_t size, const char *name, const char *name2, bool fading)
{
    if (buf == nullptr || size == 0)
        return buf;
    int n;
    if (name2 != nullptr)
        n = fading ? snprintf(buf, size, "<[%s:%s]>", name, name2) : snprintf(buf, size, "[%s:%s]", name, name2);
    else
        n = fading ? snprintf(buf, size, "<%s>", name) : snprintf(buf, size, "%s", name);
    // snprintf has already cut the text to fit; the line still tells of it.
    if (n < 0 || static_cast<size_t>(n) >= size)
        TraceAssertFailed(__FILE_NAME__, __LINE__, "strlen(name) < sizeof(name)");
    return buf;
}
