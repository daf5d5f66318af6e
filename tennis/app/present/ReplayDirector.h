// CReplayDirector: shows a point again. Every moving object records itself
// into its own ring buffer all the time; a replay closes the recordings,
// seeks everything to a start at most 3 s back and plays it forward, filmed
// by a corner camera that follows the ball and slows near the bounce, or,
// after a smash, first by a close camera on the hitter in slow motion and
// then once more by the corner camera. It ends when the ball, past a
// baseline, comes down to a ball boy or line judge (a ball flying high over
// him plays on to its bounce), when the ball nears the arena's edge, when
// the recordings run out or at a button pressed after a moment. Exit
// reopens the recordings.
#pragma once

#include "ReplayHost.h"

constexpr int rpOFFICIALS = 13;
constexpr unsigned int rpSMASHSHOT = 0x40000;

class CReplayDirector {
public:
    explicit CReplayDirector(CReplayHost &host);

    void BeginReplay();
    void UpdateReplay(float dt);
    void ExitReplay();

    bool IsReplaying() const { return m_Replaying; }
    bool IsMatchHeld() const { return m_MatchHeld; }
    float GetReplayTime() const { return m_ReplayTime; }
    float GetPlaybackSpeed() const { return m_PlaybackSpeed; }
    float GetSlowMotionEnd() const { return m_SlowMotionEnd; }
    bool IsSecondPass() const { return m_SecondPass; }
    static bool &BounceFlag();
    static RwV3d &PreviousVelocity();

private:
    void ChooseSmashCamera(const char **camera);
    void TrackBounce(CCameraDef &def, float dt);

    CReplayHost &m_Host;
    float m_ReplayTime = 0.0f;
    float m_SlowMotionEnd = 0.0f;
    float m_PlaybackSpeed = 0.8f;
    float m_LookBack = 3.0f;
    float m_SkipDelay = 0.0f;
    bool m_Replaying = false;
    bool m_MatchHeld = false;
    bool m_SecondPass = false;
    int m_Players[4] = {-1, -1, -1, -1};
    int m_Officials[rpOFFICIALS];
};
