// CMenuDialog: the object a DIALOG block defines, shown by a page over itself.
// Showing it starts its children's show transitions and runs its enter list;
// its visible list runs once per showing when they are over; ending it runs
// its exit list and starts the hide transitions.
#pragma once

#include "MenuContainer.h"

enum EMenuDialogEvent : int {
    MENU_DIALOG_ENTER,
    MENU_DIALOG_VISIBLE,
    MENU_DIALOG_EXIT,
    MENU_DIALOG_CANCEL,
    MENU_DIALOG_EVENT_COUNT,
};

class CMenuDialog : public CMenuContainer {
public:
    CMenuDialog();
    ~CMenuDialog() override;

    int ExecuteCommand(int token, const char *text, int &position) override;
    // The container's, then the four event lists.
    void DestroyChildren() override;
    // Only between Enter and Hide.
    void RunOnProcess() override;

    void Show();
    void Enter();
    void BecomeVisible();
    void Hide();
    void Cancel();
    CMenuCommandList *PeekDialogEvent(int event) const;
    // True once this showing's show transitions are over (its visible list ran).
    bool HasBecomeVisible() const { return m_VisibleDone; }

private:
    CMenuCommandList *m_Events[MENU_DIALOG_EVENT_COUNT];  // owned
    bool m_DialogEntered;
    bool m_Exited;
    bool m_VisibleDone;
};
