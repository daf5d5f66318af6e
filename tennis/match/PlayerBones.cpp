// The player's bone frames: the character's own, then frames on bones 2018
// and 2020; and the world positions of three of them.
#include "Player.h"

#include <initializer_list>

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
