// Dialogs: their event lists and the flags that make the visible list run
// once per showing and the process list only while shown.
#include "MenuDialog.h"

#include "MenuCommandList.h"
#include "MenuKeywords.h"
#include "MenuScriptHandler.h"

// Runs a dialog's event lists in step with its showing. ExecuteCommand creates the lists while the
// script is read; later Enter rearms the flags and runs the enter list, BecomeVisible follows
// once, and Hide runs the exit list. Show only starts the transitions, so Enter has to be called
// as well.
CMenuDialog::CMenuDialog()
    : CMenuContainer(MENU_KIND_DIALOG), m_Events(), m_DialogEntered(false), m_Exited(false), m_VisibleDone(false)
{
}

// Once the base destructor runs, this class's DestroyChildren can no longer be dispatched, so the
// lists are deleted here.
CMenuDialog::~CMenuDialog()
{
    for (CMenuCommandList *&list : m_Events) {
        delete list;
        list = nullptr;
    }
}

void CMenuDialog::DestroyChildren()
{
    CMenuContainer::DestroyChildren();
    for (CMenuCommandList *&list : m_Events) {
        // The list being defined may be the one about to go; the link is cleared first so that no
        // later line is added to a deleted list.
        if (GetListBeingDefined() == list)
            BeginList(nullptr);
        delete list;
        list = nullptr;
    }
}

CMenuCommandList *CMenuDialog::PeekDialogEvent(int event) const
{
    return event >= 0 && event < MENU_DIALOG_EVENT_COUNT ? m_Events[event] : nullptr;
}

static int DialogEventOfToken(int token)
{
    switch (token) {
    case TOKEN_ONDIALOGENTER: return MENU_DIALOG_ENTER;
    case TOKEN_ONDIALOGVISIBLE: return MENU_DIALOG_VISIBLE;
    case TOKEN_ONDIALOGEXIT: return MENU_DIALOG_EXIT;
    case TOKEN_ONDIALOGCANCEL: return MENU_DIALOG_CANCEL;
    default: return -1;
    }
}

int CMenuDialog::ExecuteCommand(int token, const char *text, int &position)
{
    // The container goes first: a line it consumes, such as one for an open child or list, must
    // not open an event list here.
    int result = CMenuContainer::ExecuteCommand(token, text, position);
    if (result != 0)
        return result;
    int event = DialogEventOfToken(token);
    if (event < 0)
        return 0;
    if (m_Events[event] == nullptr)
        m_Events[event] = new CMenuCommandList(this);
    if (m_Events[event] != nullptr)
        m_Events[event]->OpenedBy(token);
    BeginList(m_Events[event]);
    return 1;
}

void CMenuDialog::RunOnProcess()
{
    if (m_DialogEntered && !m_Exited)
        CMenuContainer::RunOnProcess();
}

void CMenuDialog::Show()
{
    StartEffectOn();
    Update(1.0f);
}

void CMenuDialog::Enter()
{
    m_DialogEntered = true;
    m_Exited = false;
    m_VisibleDone = false;
    ReleaseLocalEffects();
    RunCommandList(m_Events[MENU_DIALOG_ENTER]);
}

void CMenuDialog::BecomeVisible()
{
    if (m_VisibleDone || !m_DialogEntered)
        return;
    // Set before the list runs, so a call coming back from one of its commands does not run it
    // again.
    m_VisibleDone = true;
    RunCommandList(m_Events[MENU_DIALOG_VISIBLE]);
}

void CMenuDialog::Hide()
{
    RunCommandList(m_Events[MENU_DIALOG_EXIT]);
    m_Exited = true;
    StartEffectOff();
}

void CMenuDialog::Cancel()
{
    RunCommandList(m_Events[MENU_DIALOG_CANCEL]);
}
