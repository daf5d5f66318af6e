// The match's ball and state behind the characters' interfaces; see
// AnimCharBallLink.h.
#include "AnimCharBallLink.h"

#include "Ball.h"
#include "GameState.h"

// Passes a character's ball calls on to the linked CBall with their arguments unchanged. The link
// is tested on each call, so a ball may be set or removed at any time between calls.
void CAnimCharBallLink::SetPosition(float x, float y, float z)
{
    if (m_pBall != nullptr)
        m_pBall->SetPosition(x, y, z);
}

void CAnimCharBallLink::SetVisible(bool visible)
{
    if (m_pBall != nullptr)
        m_pBall->SetVisible(visible);
}

void CAnimCharBallLink::SetBallDirectionXZ(float x, float z)
{
    if (m_pBall != nullptr)
        m_pBall->SetBallDirectionXZ(x, z);
}

void CAnimCharBallLink::Launch(int playerNumber, float angle, float speed, float spin, float spinAngle, int fromEnd,
                               int serviceSide, float restitution, int shotType)
{
    if (m_pBall != nullptr)
        m_pBall->Launch(playerNumber, angle, speed, spin, spinAngle, fromEnd, serviceSide, restitution, shotType);
}

// Needs no ball link: it acts on the global game state, which all hosts share.
void CAnimCharMatchHost::RestoreCrowdLevel() { gc_GameState.RestoreCrowdLevel(); }
