// CMenuBackdrop: the animated background under every menu page: a colour
// gradient, a grid picture drifting on a slow curve and pulsing, and a world
// map picture added over them. The script handler holds the one backdrop and
// draws it first in its overlay batch; the grid and map layers show only
// while the handler's own images "grid" and "worldmap" are loaded.
#pragma once

#include "MenuComponent.h"

constexpr int MENU_KIND_BACKDROP = 7;

class CMenuBackdrop : public CMenuComponent {
public:
    CMenuBackdrop() : CMenuComponent(MENU_KIND_BACKDROP), m_Animated(true) {}

    void Render() override;
    // ENABLEBACKDROP(ANIM) and DISABLEBACKDROPANIM; nothing drawn depends on it.
    void SetAnimated(bool on) { m_Animated = on; }
    bool IsAnimated() const { return m_Animated; }

    // The grid's drift angle in radians, one for the whole program: it moves
    // by 0.01 per drawn frame and wraps at 6.283.
    static float GetAngle();
    static void SetAngle(float radians);

private:
    bool m_Animated;
};
