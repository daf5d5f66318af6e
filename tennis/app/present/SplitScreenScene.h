// The application's split-screen state: the court shown through the
// cinematic director between points, at a change of ends and at the end of a
// match, for a fixed time or until a button is pressed.
#pragma once

#include "Cinematic.h"
#include "SplitScreenHost.h"

class CSplitScreenScene {
public:
    CSplitScreenScene(CSplitScreenHost &host, CCinematic &cinematic) : m_Host(host), m_Cinematic(cinematic) {}

    void Init(float duration);
    void Update(float dt);
    void Render() { m_Cinematic.Render(); }
    void End();

    bool IsOn() const { return m_On; }
    bool IsEndRequested() const { return m_EndRequested; }
    void RequestEnd() { m_EndRequested = true; }
    // The application's fade-out, running since before the scene or started
    // during it, goes on from the application's level; the scene's fade is
    // its own only while the scene lasts (Init and End clear it).
    void StartFadeOut(int level);
    int GetFadeLevel() const { return m_FadeLevel; }

private:
    CSplitScreenHost &m_Host;
    CCinematic &m_Cinematic;
    bool m_On = false;
    bool m_EndRequested = false;
    bool m_FadingOut = false;
    int m_FadeLevel = 0;
    float m_SkipDelay = 0.0f;
};
