// CCinematic: the director of the short scenes between points, at a change of
// ends and at the end of a match. It poses the players, picks their
// cinematic sequences and moods, chooses the named cameras that film the
// scene and places them around the players at random, runs the scene's
// clock (slowed when a player's sequence is slow) and draws one, two or
// three views. The application's split-screen scene drives it.
#pragma once

#include "CinematicHost.h"

// Scene flags.
constexpr unsigned int cinTWOVIEWS = 0x4;
constexpr unsigned int cinPICTUREINPICTURE = 0x8;
constexpr unsigned int cinMAINVIEW = 0x10;
constexpr unsigned int cinDONEFARPLAYERS = 0x200;
constexpr unsigned int cinFILMTEAM1 = 0x400;

class CCinematic {
public:
    explicit CCinematic(CCinematicHost &host) : m_Host(host) {}

    unsigned int SetFlags(unsigned int flags);
    unsigned int GetFlags() const { return m_Flags; }
    float SetDuration(float seconds);
    float GetTimeLeft() const { return m_Duration - m_Elapsed; }
    float GetElapsed() const { return m_Elapsed; }
    float GetTimeScale() const { return m_TimeScale; }
    // The running scene's length in its seconds, as it stands: its own time,
    // cut short by its camera's count to the fade and by the end of a
    // player's sequence that ends the scene, whichever comes first.
    float GetSceneLength();

    void Start();
    void Update(float dt);
    void Render();
    void Finish();

    // Exposed for the tests of posing.
    int ChoosePlayerMode(int player);
    static void ClearLineUp();

private:
    void ChooseCamera();
    void WinningCameraScene();
    void SetupPlayer(int player, bool play);
    void SetupPlayerCamera(int team, int index, const char *name, float fovScale, bool apply);
    void StageLineJudges();
    void LimitTimeScale(float value);
    int PoseAtEndOfMatch(int player, int scene);
    void SitOnChairs(int player);
    void Face(int player, float heading);
    void Settle(int player);
    int PlayerCount();

    CCinematicHost &m_Host;
    unsigned int m_Flags = 0;
    float m_Duration = 0.0f;
    float m_Elapsed = 0.0f;
    float m_TimeScale = 1.0f;
    int m_LastMode[4] = {0, 0, 0, 0};
};

// A transition between scenes; it shows nothing.
void StartSceneTransition(bool on, int style);
