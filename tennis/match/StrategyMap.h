// Where a computer player aims and stands. Every player owns one; the skill
// factor grows with the rally (1 to 3 once set, 0 before the first update).
// The aiming and positioning rules are reached through the player's hit and
// rally updates.
#pragma once

class CStrategyMap {
public:
    float GetSkill() const { return m_Skill; }

private:
    float m_Skill = 0.0f;
};
