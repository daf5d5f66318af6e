// Values the application works out for other parts of the game: the
// difficulty factor computer play reads and the 0..1 pulse the overlays
// flash with.
#pragma once

struct CDifficultyInputs {
    int m_Level = 1;          // the difficulty setting (the computer's or the game's)
    int m_CurrentSet = 0;     // 0 for the first set
    int m_SetsPerMatch = 3;
    int m_GameMode = 0;
    int m_ArcadeRound = 1;    // game mode 3: the menu variable ARCADEROUND
    int m_CupRound = 1;       // game mode 4: the cup's current round
    int m_NextRubber = 1;     // game mode 4: the current tie's next rubber
};

// From 0 up to nearly 1, growing with the setting, the progress through a
// competition and the set being played.
float GetDifficultyFactor(const CDifficultyInputs &in);

// A triangle wave between 0 and 1 at one unit per second.
class CPulse {
public:
    void Update(float dt);
    float Get() const { return m_Value; }

private:
    float m_Value = 0.0f;
    float m_Rate = 1.0f;
};

constexpr float kDefaultBallRestitution = 0.9f;
constexpr float kServeEstimateBias = 0.0f;
constexpr float kAirDrag = 0.0035f;
