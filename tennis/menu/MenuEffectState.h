// CMenuEffectState: one transition of one menu object: a slide from or to
// beyond the screen edge, a fade, a glide to a point, or a removal. An object
// owns two (its show and hide transitions); local effects take theirs from a
// fixed pool (MenuEffects.h).
//
// Time counts in frames: a transition lasts 60 frames, advanced by the step
// on each update after an optional delay that holds the start pose. With
// step 1 it takes 61 updates including the one inside Start, posing the
// object for c = 60, 59, ... 0 frames still to go. A step of 0 never ends and
// holds the pose for c = 61 (scripts rely on nothing else; it is kept).
#pragma once

#include "MenuNode.h"

#include <cstdint>

class CMenuComponent;

// Effect kinds of the effect-name table.
enum : int {
    MENU_EFFECT_NONE = 0,
    MENU_EFFECT_SLIDE = 1,
    MENU_EFFECT_FADE = 3,
    MENU_EFFECT_MOVE = 5,
    MENU_EFFECT_REMOVE = 7,
};

class CMenuEffectState : public CMenuNode {
public:
    CMenuEffectState();

    // For component: step 1, delay 0, stopped, duration 60, a hide transition.
    void Reset(CMenuComponent *component);
    // Kind and its two parameters (slide directions, fade direction or move
    // target), and whether it is a show transition.
    void Set(int kind, int first, int second, bool on);
    // A step whose 16-bit form is negative becomes 1; 0 is kept.
    void SetStep(int step);
    void SetDelay(int frames) { m_Delay = (int16_t)frames; }
    // Poses the component for the first frame (and updates it with a step of
    // 0 so its render position follows at once).
    void Start();
    // The component keeps the pose it has.
    void Stop() { m_Remaining = 0; }
    // One frame; true while the transition still runs.
    bool Update();

    int GetEffectKind() const { return m_Kind; }
    int GetX() const { return m_First; }
    int GetY() const { return m_Second; }
    bool IsShowing() const { return m_On; }
    bool IsRunning() const { return m_Remaining != 0; }
    int GetStep() const { return m_Step; }
    int GetDelay() const { return m_Delay; }
    CMenuComponent *GetComponent() const { return m_Component; }

private:
    void ApplyPose(int c);

    int m_Kind;
    int16_t m_Delay;
    int16_t m_Remaining;   // frames still to go; 0 = stopped
    int16_t m_Countdown;   // delay frames still to hold
    int16_t m_Duration;    // always 60
    int16_t m_Step;        // frames per update
    CMenuComponent *m_Component;  // not owned
    int m_First;
    int m_Second;
    bool m_On;
};
