// Seams: the character base's operations the player needs that the base does
// not have yet (texture-dictionary slots, spare flags, the playing channel's
// speed, the racket angle, the bone frames, the base head tracking). Each
// does the least the player relies on, and becomes a plain call of the base
// once it is there.
#include "Player.h"

#include "CharFile.h"

void CPlayer::SeamSetTexDictionary(int slot, CCharTexDictionary *dict)
{
    if (slot >= 0 && slot < 2)
        m_pSeamTexDicts[slot] = dict;
}

void CPlayer::SeamSetSpareFlag(int i, bool on)
{
    if (i >= 0 && i < 2)
        m_SeamSpareFlags[i] = on ? 1 : 0;
}

void CPlayer::SeamSetAnimSpeed(float factor)
{
    CAnimChannel *channel = GetCurrentAnimChannel();
    if (channel == nullptr || m_pCharFile == nullptr)
        return;
    CSequenceData *record = m_pCharFile->GetSequence(channel->m_Seq);
    channel->m_Speed = (record != nullptr ? record->m_Speed : 1.0f) * factor;
}

void CPlayer::SeamSetRacketAngle(float angle, float) { m_RacketAngle = angle; }

bool CPlayer::SeamBaseUpdateHeadTracking(RpHAnimHierarchy *) { return m_bLookAt != 0; }

void CPlayer::AttachBoneFrames() {}

void CPlayer::DestroyBoneFrames()
{
    m_pBone2018Frame = nullptr;
    m_pBone2020Frame = nullptr;
}

void CPlayer::GetBone1045Position(RwV3d *out) { *out = m_Position; }
void CPlayer::GetBone1078Position(RwV3d *out) { *out = m_Position; }
void CPlayer::GetBone1024Position(RwV3d *out) { *out = m_Position; }
