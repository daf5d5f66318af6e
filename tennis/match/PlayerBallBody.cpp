// The ball's view of a player's body; see PlayerBallBody.h.
#include "PlayerBallBody.h"

#include "Player.h"
#include "PlayerHost.h"

namespace {

// Lower than any ball: a body without bones is never struck.
constexpr float NO_BONE_HEIGHT = -1.0e6f;

// ANIMCHAR_BONE_FRAMES serves as the answer for a bone the ball does not test; GetBonePosition
// must check for it before asking the player for a frame.
AnimCharBoneFrame BoneFrameOf(int bone)
{
    switch (bone) {
    case BALL_BONE_HEAD: return ANIMCHAR_BONE_HEAD;
    case BALL_BONE_BODY: return ANIMCHAR_BONE_BODY;
    case BALL_BONE_LEG_A: return ANIMCHAR_BONE_1024;
    case BALL_BONE_LEG_B: return ANIMCHAR_BONE_1078;
    default: return ANIMCHAR_BONE_FRAMES;
    }
}

} // namespace

RwV3d CPlayerBallBody::GetPosition() const
{
    // Without a player the body is placed far below the court, like a body without bones.
    return m_pPlayer != nullptr ? static_cast<const CPlayer *>(m_pPlayer)->GetPosition() : RwV3d{0.0f, NO_BONE_HEIGHT, 0.0f};
}

bool CPlayerBallBody::IsHitting() const { return m_pPlayer != nullptr && m_pPlayer->GetState() == psHITTING; }

RwV3d CPlayerBallBody::GetBonePosition(int bone) const
{
    RwV3d at = {0.0f, NO_BONE_HEIGHT, 0.0f};
    const AnimCharBoneFrame which = BoneFrameOf(bone);
    if (m_pPlayer == nullptr || which == ANIMCHAR_BONE_FRAMES)
        return at;
    // A failed lookup may have touched the result, so the far-below position is written again.
    if (!m_pPlayer->GetBoneFramePos(&at, m_pPlayer->GetBoneFrame(which)))
        at = RwV3d{0.0f, NO_BONE_HEIGHT, 0.0f};
    return at;
}

void CPlayerBallBody::Vibrate()
{
    // Computer players and humans without a pad are passed over, so the host is never handed a
    // null pad from here.
    if (m_pPlayer != nullptr && m_pPlayer->IsHumanControlled() && m_pPlayer->GetPad() != nullptr)
        GetPlayerHost().StartVibration(m_pPlayer->GetPad(), 1, 255, 15);
}
