// CMenuEffectState: one show or hide transition of a menu object (a slide,
// fade, move or removal). This holds the transition's settings and whether it
// runs; the animation itself is driven by the menu effects, so until they are
// in place a started transition completes at its first update.
#pragma once

#include "MenuNode.h"

class CMenuComponent;

class CMenuEffectState : public CMenuNode {
public:
    CMenuEffectState();

    // Kind and directions from the effect-name table; showing for an
    // effect-on transition. Delay and step are kept.
    void SetEffect(int kind, int x, int y, bool showing);
    int GetEffectKind() const { return m_Kind; }
    int GetX() const { return m_X; }
    int GetY() const { return m_Y; }
    bool IsShowing() const { return m_Showing; }
    void Start() { m_Running = true; }
    void Stop() { m_Running = false; }
    bool IsRunning() const { return m_Running; }
    // One frame for object; true while the transition still runs.
    bool Update(CMenuComponent *object, float seconds);

private:
    int m_Kind;
    int m_X;
    int m_Y;
    bool m_Showing;
    bool m_Running;
};
