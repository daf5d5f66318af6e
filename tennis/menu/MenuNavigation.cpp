// The script handler's page flow: switching pages, dialogs, the end of the
// flow, the fixed-step update and render, and keyboard input to the focused
// object.
#include "MenuScriptHandler.h"
#include "GlobalOrder.h"

#include "rpworld.h"
#include "rwcore.h"

#include "MenuDialog.h"
#include "MenuInput.h"
#include "MenuPage.h"
#include "MenuHost.h"
#include "trace.h"

// Runs the menu as at most two live pages, the current one and one that is leaving. GotoMenu swaps
// them, Update advances both by a fixed step until the leaving page has finished and then tells
// the current page once that it is visible, and Render draws whichever exist. EndMenu only sets a
// flag, which a later Update turns into the last page's departure. Keyboard input goes to the
// current page's active object, and only while no page is leaving.
GLOBAL_OBJECT(GLOBAL_SLOT_MENU_SCRIPT_HANDLER) CMenuScriptHandler gc_MenuScriptHandler;
GLOBAL_WITNESS(GLOBAL_SLOT_MENU_SCRIPT_HANDLER, gc_MenuScriptHandler);

// Program-wide: a GotoMenu is running, and one made inside it (from the exit
// list of the page being left) has already entered its page.
static bool s_Switching = false;
static bool s_SwitchedInside = false;

// The outermost call returns true even for an unknown name, which ends the menu with code -1
// instead. Only a call made inside another one returns false, and then the current page stays as
// it was.
bool CMenuScriptHandler::GotoMenu(const char *name, int startParameter, bool reset, int context)
{
    // The page is entered at once, without an Exit of the page being left, whose exit list is
    // still running in the outer call. That call reads m_CurrentPage again afterwards and finishes
    // the switch.
    if (s_Switching) {
        CMenuPage *page = FindPage(name);
        if (page == nullptr)
            return false;
        m_CurrentPage = page;
        page->Enter();
        page->StartEffectOn();
        page->Update(MENU_STEP);
        s_SwitchedInside = true;
        return true;
    }
    s_Switching = true;
    s_SwitchedInside = false;
    // With both pages forgotten, the old ones get neither an Exit nor a closing effect.
    if (reset) {
        m_LeavingPage = nullptr;
        m_CurrentPage = nullptr;
    }
    m_MenuFinished = false;
    CMenuPage *page = FindPage(name);
    if (page == nullptr) {
        m_CurrentPage = nullptr;
        EndMenu(-1);
        s_Switching = false;
        return true;
    }
    m_StartParameter = startParameter;
    if (m_CurrentPage != nullptr) {
        m_CurrentPage->Exit();
        // The page current now: the same, or one the exit list went to. The
        // target itself never leaves: it would be updated and drawn twice.
        CMenuPage *leaving = m_CurrentPage;
        if (leaving != page && leaving->IsVisible()) {
            m_LeavingPage = leaving;
            leaving->StartEffectOff();
        }
    }
    // The target may still be leaving from an earlier switch, and stays in m_LeavingPage when the
    // current page was not visible and so did not replace it. It must not be run forwards and
    // backwards at once.
    if (m_LeavingPage == page)
        m_LeavingPage = nullptr;
    // The exit list may have entered the target already.
    bool enteredInside = s_SwitchedInside && m_CurrentPage == page;
    m_CurrentPage = page;
    m_Context = context;
    // Lets Update send BecomeVisible once for the new page.
    m_VisibleSent = false;
    if (!enteredInside)
        page->Enter();
    // An exit list that switched inside has started and updated its page.
    if (!s_SwitchedInside) {
        page->StartEffectOn();
        page->Update(MENU_STEP);
    }
    s_Switching = false;
    return true;
}

bool CMenuScriptHandler::GotoMenuByName(const char *name)
{
    DebugPrint("GOTOMENU %s\n", name != nullptr ? name : "");
    return GotoMenu(name, 0, false, m_Context);
}

bool CMenuScriptHandler::ShowDialog(const char *name, int x, int y)
{
    DebugPrint("SHOW DIALOG %s\n", name != nullptr ? name : "");
    CMenuDialog *dialog = FindDialog(name);
    if (dialog == nullptr || m_CurrentPage == nullptr)
        return false;
    return m_CurrentPage->ShowDialog(dialog, x, y);
}

bool CMenuScriptHandler::EndDialog(int code)
{
    // Stored first, so the code is already set when the page's EndDialog runs.
    m_DialogReturnCode = code;
    if (m_CurrentPage != nullptr)
        m_CurrentPage->EndDialog();
    return true;
}

// Nothing is left yet: the next Update exits the current page, unless the code is -1, which it
// ignores.
void CMenuScriptHandler::EndMenu(int code)
{
    m_MenuFinished = true;
    m_EndCode = code;
}

bool CMenuScriptHandler::IsMenuFinished(bool raw) const
{
    // The raw answer is true from EndMenu on; the other waits until the leaving page's closing
    // effect is over as well.
    if (raw)
        return m_MenuFinished;
    return m_CurrentPage == nullptr && m_MenuFinished && m_LeavingPage == nullptr;
}

void CMenuScriptHandler::ExitCurrentPage()
{
    // The page is exited but stays current.
    if (m_CurrentPage != nullptr)
        m_CurrentPage->Exit();
}

const char *CMenuScriptHandler::GetCurrentPageName() const
{
    return m_CurrentPage != nullptr ? m_CurrentPage->GetName() : nullptr;
}

// The elapsed time is ignored: each call is one MENU_STEP, so the menu's speed follows the call
// rate. True comes only from a call that starts with no page, thus one call after the last page
// has gone.
bool CMenuScriptHandler::Update(float)
{
    ReadPendingImages();
    if (m_CurrentPage == nullptr && m_LeavingPage == nullptr)
        return true;
    // The page is exited before it becomes the leaving one, and from then on it no longer receives
    // input.
    if (m_MenuFinished && m_EndCode != -1 && m_CurrentPage != nullptr) {
        CMenuPage *page = m_CurrentPage;
        page->Exit();
        m_LeavingPage = page;
        page->StartEffectOff();
        m_CurrentPage = nullptr;
    }
    // The negative step marks the update of a leaving page; its false result means the closing
    // effect is done.
    if (m_LeavingPage != nullptr && !m_LeavingPage->Update(-MENU_STEP))
        m_LeavingPage = nullptr;
    if (m_CurrentPage == nullptr)
        return false;
    CMenuPage *page = m_CurrentPage;
    bool moving = page->Update(MENU_STEP);
    // A page switch made by the update itself waits for the next one.
    if (m_LeavingPage == nullptr && !moving && !m_VisibleSent && m_CurrentPage == page) {
        m_VisibleSent = true;
        page->BecomeVisible();
    }
    if (m_BackdropEnabled)
        m_Backdrop.Update(MENU_STEP);
    return false;
}

void CMenuScriptHandler::AllocateMenuResources()
{
    for (CMenuPage *page = m_Pages; page != nullptr; page = MenuNext(page))
        page->AllocateResources();
    for (CMenuDialog *dialog = m_Dialogs; dialog != nullptr; dialog = MenuNext(dialog))
        dialog->AllocateResources();
}

// The pages and dialogs themselves stay in their lists, so AllocateMenuResources can serve them
// again.
void CMenuScriptHandler::FreeMenuResources(bool clearCurrentPage)
{
    for (CMenuPage *page = m_Pages; page != nullptr; page = MenuNext(page))
        page->FreeResources();
    for (CMenuDialog *dialog = m_Dialogs; dialog != nullptr; dialog = MenuNext(dialog))
        dialog->FreeResources();
    if (clearCurrentPage)
        m_CurrentPage = nullptr;
    DebugPrint("TRASHED RESOURCES\n");
}

// From slot 0's textures: the backdrop, the current page, then the leaving
// one over it, in one overlay batch; then menu world 0 through view 1.
void CMenuScriptHandler::Render()
{
    ReadPendingImages();
    if (m_CurrentPage == nullptr && m_LeavingPage == nullptr)
        return;
    UseTexDictionary(0, false);
    if (m_Host != nullptr)
        m_Host->BeginOverlay();
    if (m_BackdropEnabled)
        m_Backdrop.Render();
    if (m_CurrentPage != nullptr)
        m_CurrentPage->Render();
    if (m_LeavingPage != nullptr)
        m_LeavingPage->Render();
    if (m_Host != nullptr) {
        m_Host->EndOverlay();
        m_Host->UseMenuView();
    }
    // The world is drawn only inside a camera's update.
    if (m_Worlds[0].m_World != nullptr && RwCameraGetCurrentCamera() != nullptr)
        RpWorldRender(m_Worlds[0].m_World);
}

namespace {

struct CPadEvent {
    int m_Mask;
    int m_Row;
    void (*m_Call)(CMenuComponent *object, CMenuPage *page);
    const char *m_Event;
};

// Order matters: the first match in a row wins, and entries of one row must stay adjacent because
// only the last row served is remembered. Up and Down together send only up, while Up and Left,
// from rows 1 and 3, are both sent.
const CPadEvent s_PadEvents[] = {
    {MENU_KEY_UP, 1, [](CMenuComponent *o, CMenuPage *) { o->OnUp(); }, "event: up - action: object->onup"},
    {MENU_KEY_DOWN, 1, [](CMenuComponent *o, CMenuPage *) { o->OnDown(); }, "event: down - action: object->ondown"},
    {MENU_KEY_ENTER | MENU_KEY_SPACE, 2, [](CMenuComponent *o, CMenuPage *) { o->OnSelect(); },
     "event: select or select2 - action: object->onselect"},
    {MENU_KEY_ESCAPE, 2,
     [](CMenuComponent *o, CMenuPage *page) {
         page->Cancel();
         o->OnCircle();
     },
     "event: back - action: menupage->oncontrollercancel *and* object->oncircle"},
    {MENU_KEY_F1, 2, [](CMenuComponent *o, CMenuPage *) { o->OnSquare(); }, "event: f1 - action: object->onsquare"},
    {MENU_KEY_LEFT, 3, [](CMenuComponent *o, CMenuPage *) { o->OnLeft(); }, "event: left - action: object->onleft"},
    {MENU_KEY_RIGHT, 3, [](CMenuComponent *o, CMenuPage *) { o->OnRight(); },
     "event: right - action: object->onright"},
};

}  // namespace

bool CMenuScriptHandler::ProcessPadInput(int)
{
    if (!m_PadsEnabled || m_CurrentPage == nullptr || m_LeavingPage != nullptr)
        return false;
    CMenuPage *page = m_CurrentPage;
    // Taken once, so every event of this call goes to the same object, even if the first one moves
    // the focus.
    CMenuComponent *object = page->GetActiveObject();
    if (object == nullptr)
        return false;
    int buttons = m_Input != nullptr ? m_Input->GetKeyboardButtons() : 0;
    // A nonzero GETKEY variable holds back all the events below.
    if (GetVariableIntValue("GETKEY") != 0)
        return false;
    int rowDone = 0;
    for (const CPadEvent &event : s_PadEvents) {
        if ((buttons & event.m_Mask) == 0 || rowDone == event.m_Row)
            continue;
        rowDone = event.m_Row;
        const char *name = object->GetName();
        const char *text = object->GetText();
        Trace(-1, TRACE_MENUS, "CMenuScriptHandler::ProcessPadInput() - object name: %s text: %s, %s\n",
              name != nullptr ? name : "null!", text != nullptr ? text : "null!", event.m_Event);
        m_EventPad = 0;
        event.m_Call(object, page);
        // Copied after the call, so it keeps whatever the handler left in m_EventPad.
        m_LastEventPad = m_EventPad;
    }
    return false;
}
