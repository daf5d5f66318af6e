// CLineJudge: one of the four line judges. He sits between points, leans to
// watch during a point, steps aside when the ball's flight passes within
// 0.5 m of his spot, and points to the side for an out call or a fault.
// Posture requests wait their delay; a change asked for while pointing waits
// until the pointing ends and follows 0.001 s later.
#pragma once

#include "Official.h"

enum ELineJudgeState {
    ljDOINGNOTHING = -1,
    ljSTOOD = 0,
    ljSAT = 1,
    ljLEANT = 2,
    ljPOINTING = 3,
    ljSITTING = 4,
    ljLEANING = 5,
    ljSTANDING = 6,
    ljUNLEANING = 7,
    ljMOVING = 8,
};

constexpr int LINEJUDGE_ANIMS = 11;
// List positions the judge plays.
enum {
    ljaSTEPLEFT = 1,
    ljaBENDDOWN = 3,
    ljaSIT = 4,
    ljaLEFT = 5,
    ljaRIGHT = 6,
    ljaRUBTHIGHS = 10,
};

class CLineJudge : public COfficial {
public:
    CLineJudge();
    ~CLineJudge() override = default;

    bool OnEndOfSequence(int seq) override;
    const char *GetStateName(int state) override;
    bool Process(float dt) override;
    void Idle(bool finished) override;
    bool SetAnim(int anim, float start, float speed, float blendTime) override;

    void Sit(float delay);
    void Stand(float delay);
    void Lean(float delay);
    void Point();
    void DodgeBall(float timeToBall);
    void Reset();

    static void InitAnimList(CCharFile *file);
    static int GetAnimIndex(int position) { return s_AnimList[position]; }
    static const char *const s_AnimNames[LINEJUDGE_ANIMS];

private:
    // The duration of a list position's sequence; 0 when it is missing.
    float Duration(int position);
    void StartStateAnim();
    void LookForBall();

    static int s_AnimList[LINEJUDGE_ANIMS];
};
