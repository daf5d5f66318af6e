// Transition settings and their running flag.
#include "MenuEffectState.h"

CMenuEffectState::CMenuEffectState()
    : CMenuNode(MENU_KIND_EFFECT_STATE), m_Kind(0), m_X(0), m_Y(0), m_Showing(false), m_Running(false)
{
}

void CMenuEffectState::SetEffect(int kind, int x, int y, bool showing)
{
    m_Kind = kind;
    m_X = x;
    m_Y = y;
    m_Showing = showing;
}

bool CMenuEffectState::Update(CMenuComponent *, float)
{
    m_Running = false;
    return false;
}
