// The container operations objects rely on.
#include "MenuContainer.h"

CMenuContainer::CMenuContainer(int kind) : CMenuComponent(kind), m_ActiveChild(nullptr)
{
}

CMenuComponent *CMenuContainer::FindObject(const char *)
{
    return nullptr;
}

void CMenuContainer::SetActiveChild(CMenuComponent *child)
{
    CMenuComponent *previous = m_ActiveChild;
    if (previous != nullptr && previous != child)
        previous->OnDeactivate();
    m_ActiveChild = child;
}

CMenuEffects *CMenuContainer::AllocateLocalEffect(bool)
{
    return nullptr;
}
