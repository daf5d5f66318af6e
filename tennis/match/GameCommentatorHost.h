// The commentator's view of a match as the match state and the ball hold it:
// the setup's singles flag and game mode, the score of each team (sets won
// before the current set, games of the current set, points of the current
// game), the serving team, the rally, the last line call and the hitters.
// What the players and the application know (the net touch, the server's top
// speed, shot classes, the cup and arcade progress, the court, the players'
// tempers) is added by the application in a class of its own over this one;
// here the players are the match state's (tempers all 1) and the crowd's
// cheer is the match state's.
#pragma once

#include "CommentatorHost.h"

class CBall;
class CGameState;

class CGameCommentatorHost : public ICommentatorHost {
public:
    explicit CGameCommentatorHost(CGameState &state);

    // The match ball whose hitter and line call the events describe; null for none.
    void SetBall(const CBall *ball) { m_Ball = ball; }

    SCommentMatchSetup GetMatchSetup() override;
    SCommentSituation GetSituation() override;
    bool IsSingles() override;
    bool IsGameOnscreen() override;
    bool IsMatchOver() override;
    int GetEndOfMatchScene() override;
    bool HasPlayer(int player) override;
    bool IsPlayerComputer(int player) override;
    float GetPlayerTemper(int player) override;
    void CrowdCheer() override;

private:
    CGameState &m_State;
    const CBall *m_Ball = nullptr;
};
