// Where a computer player aims and stands. Every player owns one; the skill
// factor grows with the rally (1 to 3 once set, 0 before the first update).
// Every answer is drawn from GameRand within ranges set by the difficulty,
// the skill, the players' places and the shot.
//
// Each operation has a form on plain inputs (the rules themselves) and a form
// on the match's players that gathers those inputs. Return targets and move
// positions live in storage shared by all strategy objects: a result stays
// valid until the next call of the same operation by any player.
#pragma once

#include "rwcore.h"

class CPlayer;
class CTeam;
class IShotStrategy;
struct CShotRecord;

// A serve: the server's SERVE rating (0 to 1), the difficulty and the x of
// the receiving team's first player.
struct CStrategyServe {
    float m_Serve = 0.0f;
    int m_Difficulty = 0;
    float m_ReceiverX = 0.0f;
};

// A rally return: the hitter's end and place, the ball, the opponents (the
// second only in doubles) and the shot row's horizontal angle limits.
struct CStrategyReturn {
    int m_Difficulty = 0;
    bool m_Doubles = false;
    int m_CourtEnd = 0;
    RwV3d m_Hitter{};
    RwV3d m_Ball{};
    RwV3d m_Opponent[2]{};
    float m_MinAngle = 0.0f; // the row's limits, in quarter turns
    float m_MaxAngle = 0.0f;
};

// A move: the player's end and place, the opposing first player (singles),
// whether the player is a baseliner and the partner's intended place (doubles).
struct CStrategyMove {
    int m_Difficulty = 0;
    bool m_Doubles = false;
    int m_CourtEnd = 0;
    RwV3d m_Position{};
    RwV3d m_Opponent{};
    bool m_Baseliner = false;
    RwV3d m_Partner{};
};

class CStrategyMap {
public:
    float GetSkill() const { return m_Skill; }
    void SetSkill(float skill) { m_Skill = skill; }

    // The serve target (x, z) in the server's own frame, written to out.
    RwV2d *GetServeTarget(RwV2d *out, CPlayer *server, CTeam *receivers);
    static RwV2d *GetServeTarget(RwV2d *out, const CStrategyServe &in);

    // Recomputes the skill from the current ball's shot count, the stored
    // difficulty level and the application's difficulty factor.
    void UpdateSkill();
    void UpdateSkill(int shotCount, int level, float difficultyFactor);

    // The court point a return is aimed at; *lob tells whether it is a lob
    // over a net player. The shot flags do not change the answer.
    RwV3d *GetReturnTarget(CPlayer *hitter, int shotFlags, const CShotRecord &row, CTeam *opponents, bool *lob);
    RwV3d *GetReturnTarget(const CStrategyReturn &in, bool *lob) const;

    // Where the player should move to; never null.
    RwV3d *GetMovePosition(CPlayer *player);
    RwV3d *GetMovePosition(const CStrategyMove &in) const;

private:
    float m_Skill = 0.0f;
};

// The hit's strategy answered by each player's own strategy map; install it
// with SetShotStrategy for computer play.
IShotStrategy *GetStrategyMapShots();
