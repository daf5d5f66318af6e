// Where a player looks: the ball while the look mode asks for it and the
// match shows a ball on screen, otherwise wherever the animation turns the
// head. Decided afresh every frame, so the head lets go of the ball in the
// frame the ball or the match goes.
#include "Player.h"

#include "Ball.h"
#include "GameState.h"

bool CPlayer::UpdateHeadTracking(RpHAnimHierarchy *pose)
{
    m_bLookAt = 0;
    if (GetLookMode() == 1) {
        CBall *ball = Match().GetBall();
        if (ball != nullptr && Match().IsGameOnscreen()) {
            m_LookTarget = *ball->GetPosition();
            m_bLookAt = 1;
        }
    }
    return CAnimChar::UpdateHeadTracking(pose);
}
