// CPlayerBallBody: a player's body as the ball strikes it. The ball tests
// itself against the world positions of four bones of the player's skeleton
// (head, body and the two legs) and leaves alone a player in the middle of a
// shot; a human player with a pad feels the blow.
//
// A player without a skeleton (its models not loaded) has no bones to
// strike: its head is reported far below the court, so the ball passes.
#pragma once

#include "BallLinks.h"

class CPlayer;

class CPlayerBallBody : public CBallBody {
public:
    void SetPlayer(CPlayer *player) { m_pPlayer = player; }
    CPlayer *GetPlayer() const { return m_pPlayer; }

    RwV3d GetPosition() const override;
    bool IsHitting() const override;
    RwV3d GetBonePosition(int bone) const override;
    void Vibrate() override;

private:
    CPlayer *m_pPlayer = nullptr; // not owned
};
