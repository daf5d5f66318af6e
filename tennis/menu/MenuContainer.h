// CMenuContainer: a menu object that owns others: the base of pages and
// dialogs. While its MENU or DIALOG block is read it routes each line to the
// child being defined (from its OBJECT line to its END), to the event list
// being defined, or to itself; OBJECT lines build children through the object
// factory. It finds children by name (with an index counting on from the
// first of that name), updates and renders them, keeps the active child and
// holds up to eight local-effect runners from the shared pool.
//
// Name limits: a child name looked up is cut to 159 characters, an index text
// to 127 and a previous or next page name to 127, each with a trace line.
#pragma once

#include "MenuComponent.h"

class CMenuCommandList;

constexpr int MENU_LOCAL_EFFECT_SLOTS = 8;
constexpr int MENU_CHILD_NAME_SIZE = 160;
constexpr int MENU_INDEX_TEXT_SIZE = 128;
constexpr int MENU_PAGE_NAME_SIZE = 128;
// Node kinds of children.
constexpr int MENU_KIND_OBJECT = 0;
constexpr int MENU_KIND_SCREEN_CONTROL = 13;
constexpr int MENU_KIND_RECIPE_OBJECT = 14;

class CMenuContainer : public CMenuComponent {
public:
    explicit CMenuContainer(int kind);
    // Releases the local effects (unplayed) and destroys children and the
    // process list.
    ~CMenuContainer() override;

    void FreeName() override;
    void AllocateResources() override;
    void FreeResources() override;
    void StartEffectOn() override;
    // The active child is deactivated first; the link stays.
    void StartEffectOff() override;
    void Render() override;
    // A negative step is a page being left: children of node kind 13 are not
    // updated, the rest get the positive step. True while a child still moves
    // (local effects do not count).
    bool Update(float seconds) override;
    int ExecuteCommand(int token, const char *text, int &position) override;
    virtual void DestroyChildren();
    // The process list, while entered.
    virtual void RunOnProcess();

    // The child of that name ("NAME" or "NAME[index]"), or null.
    virtual CMenuComponent *FindObject(const char *name);
    CMenuComponent *GetChildren() const { return m_Children; }
    // Appends a child made elsewhere (a widget built by its own factory);
    // the container owns it from now on.
    void AddChild(CMenuComponent *child);
    // Makes child the active one; a previously active other child gets
    // OnDeactivate first.
    virtual void SetActiveChild(CMenuComponent *child);
    CMenuComponent *GetActiveChild() const { return m_ActiveChild; }
    // A runner in a free slot for a child's BEGINLOCALEFFECT (keepOthers
    // false: the running ones are aborted and released first) or
    // ADDLOCALEFFECT; null with no free slot or runner.
    virtual CMenuEffects *AllocateLocalEffect(bool keepOthers);
    // Every runner back to the pool without running it.
    void ReleaseLocalEffects();
    CMenuEffects *GetLocalEffect(int slot) const;
    CMenuCommandList *GetOnProcessList();
    void SetPreviousPageName(const char *text);
    void SetNextPageName(const char *text);
    const char *GetPreviousPageName() const { return m_PreviousPage; }
    const char *GetNextPageName() const { return m_NextPage; }
    bool IsEntered() const { return m_Entered; }
    // End of a script inside the block: an object or list left open is
    // closed with a trace line.
    void EndDefinition(const char *where);

protected:
    void SetEntered(bool entered) { m_Entered = entered; }
    void BeginList(CMenuCommandList *list) { m_ListBeingDefined = list; }
    CMenuCommandList *GetListBeingDefined() const { return m_ListBeingDefined; }

private:
    void BuildObject(const char *text, int &position);
    void ReleaseSlot(int slot);

    CMenuComponent *m_ObjectBeingDefined;  // a child, not owned separately
    CMenuComponent *m_Children;            // owned list, declaration order
    CMenuComponent *m_ActiveChild;         // not owned
    CMenuCommandList *m_ListBeingDefined;  // one of the lists, not owned
    CMenuEffects *m_LocalEffects[MENU_LOCAL_EFFECT_SLOTS];  // pooled runners
    CMenuCommandList *m_ProcessList;       // owned
    bool m_Entered;
    bool m_AbortingEffects;                // inside AllocateLocalEffect's abort
    char m_PreviousPage[MENU_PAGE_NAME_SIZE];
    char m_NextPage[MENU_PAGE_NAME_SIZE];
};
