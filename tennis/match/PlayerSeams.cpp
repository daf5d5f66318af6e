// The player's bone frames and bone positions, and the seams: the character
// base's operations the player needs that the base does not have yet
// (texture-dictionary slots, spare flags). Each seam does the least the
// player relies on, and becomes a plain call of the base once it is there.
#include "Player.h"

#include <initializer_list>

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

void CPlayer::AttachBoneFrames()
{
    CAnimChar::AttachBoneFrames();
    AttachFrameToBone(&m_pBone2018Frame, 2018);
    AttachFrameToBone(&m_pBone2020Frame, 2020);
}

void CPlayer::DestroyBoneFrames()
{
    for (RwFrame **frame : {&m_pBone2020Frame, &m_pBone2018Frame})
        if (*frame != nullptr) {
            RwFrameDestroy(*frame);
            *frame = nullptr;
        }
    CAnimChar::DestroyBoneFrames();
}

void CPlayer::GetBone1045Position(RwV3d *out) { GetBoneFramePos(out, GetBoneFrame(ANIMCHAR_BONE_BODY)); }
void CPlayer::GetBone1078Position(RwV3d *out) { GetBoneFramePos(out, GetBoneFrame(ANIMCHAR_BONE_1078)); }
void CPlayer::GetBone1024Position(RwV3d *out) { GetBoneFramePos(out, GetBoneFrame(ANIMCHAR_BONE_1024)); }
