/*
 * Works out a difficulty factor by narrowing one third of the scale step by step, and moves a
 * pulse that turns back at its limits.
 */
#include "MatchAccessors.h"

float GetDifficultyFactor(const CDifficultyInputs &in)
{
    int round = 1;
    int rounds = 1;
    if (in.m_GameMode == 3) {
        round = in.m_ArcadeRound;
        rounds = 5;
    } else if (in.m_GameMode == 4) {
        round = (in.m_CupRound - 1) * 5 + in.m_NextRubber;
        rounds = 20;
    }
    // An undeclared SETSPERMATCH reads 0; a match has at least one set.
    int sets = in.m_SetsPerMatch == 0 ? 1 : in.m_SetsPerMatch;
    int set = in.m_CurrentSet + 1;

    float step = 1.0f / 3.0f;
    float factor = (float)(in.m_Level - 1) * step;
    step = step / (float)rounds;
    factor += (float)(round - 1) * step;
    step = step / (float)sets;
    // Level 2, cup round 2, rubber 3, first of three sets: 1/3 + 7/60 + 0 = 0.45.
    factor += (float)(set - 1) * step;
    return factor;
}

void CPulse::Update(float dt)
{
    m_Value += dt * m_Rate;
    // Clamping before the turn keeps a smaller next step from finding the value still outside and
    // reversing again.
    if (m_Value < 0.0f) {
        m_Value = 0.0f;
        m_Rate = -m_Rate;
    } else if (m_Value > 1.0f) {
        m_Value = 1.0f;
        m_Rate = -m_Rate;
    }
}
