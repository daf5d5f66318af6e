// Pages: their event lists, the dialog shown over them and the one closing.
#include "MenuPage.h"

#include "MenuArgs.h"
#include "MenuCommandList.h"
#include "MenuDialog.h"
#include "MenuKeywords.h"
#include "MenuScriptHandler.h"

// Runs one screen of the frontend: its six event lists, filled from the script and run at set
// moments, and the dialogs laid over it. ExecuteCommand opens a list for the script to fill;
// Enter, BecomeVisible, Exit, Cancel, SetActiveChild and Update run them later. A dialog passes
// through two pointers: ShowDialog puts it in the shown one, EndDialog moves it to the closing
// one, and Update drops it from there once it stops moving.
CMenuPage::CMenuPage() : CMenuContainer(MENU_KIND_PAGE), m_Events(), m_ShownDialog(nullptr), m_ClosingDialog(nullptr)
{
}

CMenuPage::~CMenuPage()
{
    CMenuPage::DestroyChildren();
}

void CMenuPage::DestroyChildren()
{
    // A list still being defined is closed first, so that no later command is added to a deleted
    // list. Each pointer is nulled because the destructor comes through here again.
    for (CMenuCommandList *&list : m_Events) {
        if (GetListBeingDefined() == list)
            BeginList(nullptr);
        delete list;
        list = nullptr;
    }
}

CMenuCommandList *CMenuPage::PeekPageEvent(int event) const
{
    return event >= 0 && event < MENU_PAGE_EVENT_COUNT ? m_Events[event] : nullptr;
}

static int PageEventOfToken(int token)
{
    switch (token) {
    case TOKEN_ONMENUENTER: return MENU_PAGE_ENTER;
    case TOKEN_ONMENUVISIBLE: return MENU_PAGE_VISIBLE;
    case TOKEN_ONMENUEXIT: return MENU_PAGE_EXIT;
    case TOKEN_ONMENUCNTRLCHANGE: return MENU_PAGE_CONTROL_CHANGE;
    case TOKEN_ONMENUCNTRLCANCEL: return MENU_PAGE_CONTROL_CANCEL;
    case TOKEN_ONMENUDIALOGCLOSE: return MENU_PAGE_DIALOG_CLOSE;
    default: return -1;
    }
}

int CMenuPage::ExecuteCommand(int token, const char *text, int &position)
{
    // The container gets the token first; only a token it answers with 0 is tried as a page event.
    int result = CMenuContainer::ExecuteCommand(token, text, position);
    if (result != 0)
        return result;
    int event = PageEventOfToken(token);
    if (event < 0)
        return 0;
    // An event named twice in the script reopens its existing list instead of replacing it.
    if (m_Events[event] == nullptr)
        m_Events[event] = new CMenuCommandList(this);
    if (m_Events[event] != nullptr)
        m_Events[event]->OpenedBy(token);
    BeginList(m_Events[event]);
    return 1;
}

void CMenuPage::Render()
{
    CMenuContainer::Render();
    if (m_ShownDialog != nullptr)
        m_ShownDialog->Render();
    if (m_ClosingDialog != nullptr)
        m_ClosingDialog->Render();
}

bool CMenuPage::Update(float seconds)
{
    bool moving = CMenuContainer::Update(seconds);
    if (m_ShownDialog != nullptr) {
        // The pointer is compared again after the update, so a dialog that was ended or replaced
        // meanwhile is not made visible.
        CMenuDialog *dialog = m_ShownDialog;
        if (dialog->Update(seconds))
            moving = true;
        else if (m_ShownDialog == dialog)
            dialog->BecomeVisible();
    }
    if (m_ClosingDialog != nullptr) {
        if (m_ClosingDialog->Update(seconds)) {
            moving = true;
        } else {
            // Cleared before the list runs, so a dialog the list itself sends closing is not wiped
            // out afterwards.
            m_ClosingDialog = nullptr;
            RunCommandList(m_Events[MENU_PAGE_DIALOG_CLOSE]);
        }
    }
    return moving;
}

void CMenuPage::SetActiveChild(CMenuComponent *child)
{
    // Read before the container changes the focus; setting the same child again or null runs
    // nothing.
    CMenuComponent *previous = GetActiveChild();
    CMenuContainer::SetActiveChild(child);
    if (child != nullptr && child != previous && m_Events[MENU_PAGE_CONTROL_CHANGE] != nullptr)
        RunCommandList(m_Events[MENU_PAGE_CONTROL_CHANGE]);
}

CMenuComponent *CMenuPage::GetActiveObject()
{
    if (m_ShownDialog != nullptr)
        return m_ShownDialog->GetActiveChild();
    return GetActiveChild();
}

void CMenuPage::Enter()
{
    ReleaseLocalEffects();
    SetEntered(true);
    RunCommandList(m_Events[MENU_PAGE_ENTER]);
}

void CMenuPage::BecomeVisible()
{
    RunCommandList(m_Events[MENU_PAGE_VISIBLE]);
}

void CMenuPage::Exit()
{
    // The list runs while the page still counts as entered, mirroring Enter, which sets the flag
    // before its list.
    RunCommandList(m_Events[MENU_PAGE_EXIT]);
    SetEntered(false);
}

void CMenuPage::Cancel()
{
    if (m_ShownDialog != nullptr)
        m_ShownDialog->Cancel();
    else
        RunCommandList(m_Events[MENU_PAGE_CONTROL_CANCEL]);
}

bool CMenuPage::ShowDialog(CMenuDialog *dialog, int x, int y)
{
    // Set before Show and Enter, so whatever they run already finds this dialog as the shown one.
    // A null dialog just clears the pointer, without hiding anything.
    m_ShownDialog = dialog;
    if (dialog == nullptr)
        return false;
    dialog->SetPosition(x, y, 0.0f);
    dialog->Show();
    dialog->Enter();
    return true;
}

void CMenuPage::EndDialog()
{
    CMenuDialog *dialog = m_ShownDialog;
    if (dialog == nullptr)
        return;
    // Both pointers move before Hide, so input and focus queries go back to the page at once while
    // Render keeps drawing the dialog.
    m_ShownDialog = nullptr;
    m_ClosingDialog = dialog;
    dialog->Hide();
}
