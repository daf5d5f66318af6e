// CMenuPage: the object a MENU block defines, one screen of the frontend. The
// script handler enters it, makes it visible once its show transitions are
// over, cancels and leaves it; it may show one dialog over itself at a time,
// and keeps drawing a dialog that is closing until its hide transition ends.
#pragma once

#include "MenuContainer.h"

class CMenuDialog;

// The page's event lists.
enum EMenuPageEvent : int {
    MENU_PAGE_ENTER,
    MENU_PAGE_VISIBLE,
    MENU_PAGE_EXIT,
    MENU_PAGE_DIALOG_CLOSE,
    MENU_PAGE_CONTROL_CHANGE,  // the focus moved to another of the page's objects
    MENU_PAGE_CONTROL_CANCEL,
    MENU_PAGE_EVENT_COUNT,
};

class CMenuPage : public CMenuContainer {
public:
    CMenuPage();
    ~CMenuPage() override;

    void Render() override;
    // The children, then the shown dialog (made visible once it is quiet),
    // then the closing dialog (dropped, with the dialog-closed list, once it
    // is quiet). True while any of them still moves.
    bool Update(float seconds) override;
    int ExecuteCommand(int token, const char *text, int &position) override;
    // Destroys the six event lists only.
    void DestroyChildren() override;
    // The shown dialog's active child, else the page's own.
    CMenuComponent *GetActiveObject();
    // The focus moving to another of the page's objects runs the page's
    // control-change list (ONMENUCNTRLCHANGE), with the new one focused.
    void SetActiveChild(CMenuComponent *child) override;

    void Enter();
    void BecomeVisible();
    void Exit();
    void Cancel();
    // False for a null dialog (no dialog is shown then).
    bool ShowDialog(CMenuDialog *dialog, int x, int y);
    void EndDialog();
    CMenuDialog *GetShownDialog() const { return m_ShownDialog; }
    CMenuDialog *GetClosingDialog() const { return m_ClosingDialog; }
    CMenuCommandList *PeekPageEvent(int event) const;

private:
    CMenuCommandList *m_Events[MENU_PAGE_EVENT_COUNT];  // owned
    CMenuDialog *m_ShownDialog;    // not owned
    CMenuDialog *m_ClosingDialog;  // not owned
};
