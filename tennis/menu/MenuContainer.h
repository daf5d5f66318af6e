// CMenuContainer: a menu object that holds others (pages, dialogs). Here it
// is what the objects need of their container: lookups of named children, the
// active child, and local-effect runners. Pages and dialogs build on it.
#pragma once

#include "MenuComponent.h"

class CMenuContainer : public CMenuComponent {
public:
    explicit CMenuContainer(int kind);

    // The child of that name; none in a bare container.
    virtual CMenuComponent *FindObject(const char *name);
    // Makes child the active one; a previously active other child gets
    // OnDeactivate first.
    virtual void SetActiveChild(CMenuComponent *child);
    CMenuComponent *GetActiveChild() const { return m_ActiveChild; }
    // A local-effect runner for a child's BEGINLOCALEFFECT (keepOthers false:
    // the running ones are stopped first) or ADDLOCALEFFECT; null when the
    // container has none to give.
    virtual CMenuEffects *AllocateLocalEffect(bool keepOthers);

private:
    CMenuComponent *m_ActiveChild;  // not owned
};
