// Containers: block routing, the object factory, child lookups, update and
// render of the children, and the local-effect slots.
#include "MenuContainer.h"

#include "GameScreenFactory.h"
#include "MenuFlag.h"
#include "MenuModel.h"
#include "MenuMpegMovie.h"

#include "MenuArgs.h"
#include "MenuCommandList.h"
#include "MenuEffects.h"
#include "MenuKeywords.h"
#include "MenuList.h"
#include "MenuRenderComponent.h"
#include "MenuSelector.h"
#include "MenuTeletype.h"
#include "TournamentScreens.h"
#include "WorldGroupScreens.h"
#include "MenuScriptHandler.h"
#include "MenuVariable.h"
#include "trace.h"

#include <cstdio>
#include <cstring>
#include <typeinfo>

CMenuContainer::CMenuContainer(int kind)
    : CMenuComponent(kind), m_ObjectBeingDefined(nullptr), m_Children(nullptr), m_ActiveChild(nullptr),
      m_ListBeingDefined(nullptr), m_LocalEffects(), m_ProcessList(nullptr), m_Entered(true),
      m_AbortingEffects(false), m_PreviousPage(), m_NextPage()
{
}

CMenuContainer::~CMenuContainer()
{
    ReleaseLocalEffects();
    CMenuContainer::DestroyChildren();
}

void CMenuContainer::FreeName()
{
    DestroyChildren();
    CMenuNode::FreeName();
}

void CMenuContainer::DestroyChildren()
{
    m_ObjectBeingDefined = nullptr;
    m_ActiveChild = nullptr;
    if (m_ListBeingDefined == m_ProcessList)
        m_ListBeingDefined = nullptr;
    delete m_Children;
    m_Children = nullptr;
    delete m_ProcessList;
    m_ProcessList = nullptr;
}

void CMenuContainer::AllocateResources()
{
    for (CMenuComponent *child = m_Children; child != nullptr; child = MenuNext(child))
        child->AllocateResources();
}

void CMenuContainer::FreeResources()
{
    for (CMenuComponent *child = m_Children; child != nullptr; child = MenuNext(child))
        child->FreeResources();
}

void CMenuContainer::StartEffectOn()
{
    for (CMenuComponent *child = m_Children; child != nullptr; child = MenuNext(child))
        child->StartEffectOn();
}

void CMenuContainer::StartEffectOff()
{
    if (m_ActiveChild != nullptr)
        m_ActiveChild->OnDeactivate();
    for (CMenuComponent *child = m_Children; child != nullptr; child = MenuNext(child))
        child->StartEffectOff();
}

void CMenuContainer::Render()
{
    for (CMenuComponent *child = m_Children; child != nullptr; child = MenuNext(child)) {
        child->Render();
        // Counted where something is drawn: a plain object (TEXT, CUSTOM1 to
        // CUSTOM16, CUSTOMPAUSEINFO: the base class itself, without a recipe)
        // has no look of its own.
        const bool plain = typeid(*child) == typeid(CMenuComponent) && child->GetRenderRecipe() == nullptr;
        if (child->IsVisible() && !plain)
            CountMenuObjectDrawn(child->GetType());
    }
}

bool CMenuContainer::Update(float seconds)
{
    bool leaving = seconds < 0.0f;
    float step = leaving ? -seconds : seconds;
    bool moving = false;
    for (CMenuComponent *child = m_Children; child != nullptr; child = MenuNext(child)) {
        if (leaving && child->GetKind() == MENU_KIND_SCREEN_CONTROL)
            continue;
        if (child->Update(step))
            moving = true;
    }
    for (int slot = 0; slot < MENU_LOCAL_EFFECT_SLOTS; ++slot) {
        CMenuEffects *runner = m_LocalEffects[slot];
        // A command of the effect may have changed the slots; only a runner
        // still in its slot is released.
        if (runner != nullptr && runner->Run(step, this) && m_LocalEffects[slot] == runner)
            ReleaseSlot(slot);
    }
    RunOnProcess();
    return moving;
}

void CMenuContainer::RunOnProcess()
{
    if (m_Entered && m_ProcessList != nullptr)
        RunCommandList(m_ProcessList);
}

// Lines that never stand inside an object: another object, a page or dialog,
// a recipe.
static bool ClosesAnObject(int token)
{
    return token == TOKEN_OBJECT || token == TOKEN_MENU || token == TOKEN_DIALOG || token == TOKEN_COMPONENT;
}

int CMenuContainer::ExecuteCommand(int token, const char *text, int &position)
{
    // No object holds another object or a page: such a line inside an open
    // object means the object's END was lost. The object is closed there with
    // one line and the line opens its own block.
    if (m_ObjectBeingDefined != nullptr && ClosesAnObject(token)) {
        TraceLostEnd(m_ObjectBeingDefined->GetName(), "END", GetKeywordName(token), "the object");
        m_ObjectBeingDefined->DropOpenRecording();
        m_ObjectBeingDefined = nullptr;
    }
    if (m_ObjectBeingDefined != nullptr) {
        CMenuComponent *child = m_ObjectBeingDefined;
        if (child->ExecuteCommand(token, text, position) == -1) {
            child->CloseOpenRecording(child->GetName());
            m_ObjectBeingDefined = nullptr;
        }
        return 1;
    }
    // A list that is running is never recorded into: a script loaded by a
    // page's list while the page is still being read (GOTOMENU in its block)
    // may open that list again, and the lines it adds would be run by the
    // run itself and added again by every later run.
    if (m_ListBeingDefined != nullptr && m_ListBeingDefined->IsRunning()) {
        Trace(-1, TRACE_MENUS, "%s: event list opened while it runs, closed\n",
              GetName() != nullptr ? GetName() : "(unnamed)");
        m_ListBeingDefined = nullptr;
    }
    // No block stands inside an event list: its opening line there means the
    // list's END was lost, and closes the list before it opens its own block.
    if (m_ListBeingDefined != nullptr && OpensABlock(token)) {
        TraceLostEnd(GetName(), "END", GetKeywordName(token), "its event list");
        m_ListBeingDefined = nullptr;
    }
    if (m_ListBeingDefined != nullptr) {
        if (token == TOKEN_END) {
            m_ListBeingDefined = nullptr;
            return 1;
        }
        char line[MENU_LINE_SIZE];
        ReadArgLine(text, position, line, sizeof line);
        m_ListBeingDefined->AddCommand(token, line);
        return 1;
    }
    switch (token) {
    case TOKEN_OBJECT:
        BuildObject(text, position);
        return 1;
    case TOKEN_END:
        return -1;
    case TOKEN_ONPROCESS:
        m_ListBeingDefined = GetOnProcessList();
        if (m_ListBeingDefined != nullptr)
            m_ListBeingDefined->OpenedBy(token);
        return 1;
    default:
        return CMenuComponent::ExecuteCommand(token, text, position) == 1 ? 1 : 0;
    }
}

void CMenuContainer::EndDefinition(const char *where)
{
    if (m_ObjectBeingDefined != nullptr) {
        const char *name = m_ObjectBeingDefined->GetName();
        Trace(-1, TRACE_MENUS, "OBJECT %s left open in %s, closed\n", name != nullptr ? name : "(unnamed)",
              where != nullptr ? where : "");
        m_ObjectBeingDefined->CloseOpenRecording(where);
        m_ObjectBeingDefined = nullptr;
    }
    if (m_ListBeingDefined != nullptr) {
        Trace(-1, TRACE_MENUS, "%s: event list left open in %s, closed\n", GetName() != nullptr ? GetName() : "",
              where != nullptr ? where : "");
        m_ListBeingDefined = nullptr;
    }
    CloseOpenRecording(where);
}

// OBJECT type name [number]: a recipe of that name makes a recipe-drawn
// object; otherwise the type table gives the object type. Types whose own
// classes are not built here are plain objects of their type.
void CMenuContainer::BuildObject(const char *text, int &position)
{
    char type[MENU_NAME_SIZE];
    char name[MENU_CHILD_NAME_SIZE];
    char rest[MENU_LINE_SIZE];
    ReadArgWord(text, position, type, sizeof type);
    ReadArgWord(text, position, name, sizeof name);
    ReadArgLine(text, position, rest, sizeof rest);
    CMenuScriptHandler *handler = dynamic_cast<CMenuScriptHandler *>(GetRoot());
    CMenuRenderComponent *recipe = handler != nullptr ? handler->FindComponentRecipe(type) : nullptr;
    const int objectType = recipe != nullptr ? 1 : LookupObjectType(type);
    CMenuComponent *child = nullptr;
    if (objectType == 23)
        child = new CMenuList();
    else if (objectType == 28)
        child = new CMenuTeletype();
    else if (objectType == 1005)
        child = new CMenuSelector();
    else if (objectType == 1004)
        child = new CMenuModel();
    else if (objectType == 1008)
        child = new CMenuAnimatedFlag();
    else if (objectType == 1009)
        child = new CMenuMpegMovie();
    else if (objectType == MENU_OBJECT_CHAMP_COUNTRY)
        child = new CCustomChampCountry();
    else if (objectType == MENU_OBJECT_WORLD_GROUP)
        child = new CCustomWorldGroupControl();
    else if (objectType == MENU_OBJECT_CURRENT_ROUND)
        child = new CCustomCurrentRoundControl();
    else if (objectType == MENU_OBJECT_TOURNAMENT_CHOOSER)
        child = new CCustomTournamentChooser();
    else if (objectType == MENU_OBJECT_TOURNAMENT_DRAW)
        child = new CCustomTournamentDraw();
    else if (IsGameScreenType(objectType))
        child = CreateGameScreen(objectType);
    else
        child = new CMenuComponent(recipe != nullptr ? MENU_KIND_RECIPE_OBJECT : MENU_KIND_OBJECT);
    if (child == nullptr)
        return;
    child->SetType(objectType);
    child->SetRenderRecipe(recipe);
    if (!child->SetName(name)) {
        delete child;
        return;
    }
    AddChild(child);
    m_ObjectBeingDefined = child;
}

void CMenuContainer::AddChild(CMenuComponent *child)
{
    if (child == nullptr)
        return;
    child->SetParent(this);
    child->SetOwner(this);
    CMenuNode *head = m_Children;
    CMenuNode::Append(&head, child);
    m_Children = static_cast<CMenuComponent *>(head);
}

// Copies up to size - 1 characters of text ending at stop (or its end), with
// a trace line when cut; returns where the copy stopped in text.
static const char *CopyPart(const char *text, char stop, char *out, int size, bool upper, const char *what)
{
    int count = 0;
    const char *at = text;
    for (; *at != '\0' && *at != stop; ++at) {
        if (count < size - 1)
            out[count++] = upper ? MenuUpper(*at) : *at;
        else if (count == size - 1) {
            Trace(0, TRACE_MENUS, "FindObject: %s cut to %d characters: %s\n", what, size - 1, text);
            count = size;  // reported once
        }
    }
    out[count < size ? count : size - 1] = '\0';
    return at;
}

CMenuComponent *CMenuContainer::FindObject(const char *name)
{
    if (m_Children == nullptr || name == nullptr)
        return nullptr;
    static char s_Name[MENU_CHILD_NAME_SIZE];
    const char *at = CopyPart(name, '[', s_Name, sizeof s_Name, true, "name");
    int index = 0;
    if (*at == '[') {
        char indexText[MENU_INDEX_TEXT_SIZE];
        CopyPart(at + 1, ']', indexText, sizeof indexText, false, "index");
        CMenuVariable *variable = FindVariable(indexText);
        if (variable != nullptr) {
            if (variable->GetType() == MENU_VAR_INT || variable->GetType() == MENU_VAR_REAL)
                variable->GetInt(&index);
        } else {
            index = MenuParseInt(indexText);
        }
    }
    size_t length = strlen(s_Name);
    for (CMenuComponent *child = m_Children; child != nullptr; child = MenuNext(child)) {
        const char *childName = child->GetName();
        if (childName == nullptr || strlen(childName) != length || strcmp(childName, s_Name) != 0)
            continue;
        CMenuComponent *found = child;
        for (int step = 0; step < index && found != nullptr; ++step)
            found = MenuNext(found);
        return found;
    }
    return nullptr;
}

void CMenuContainer::SetActiveChild(CMenuComponent *child)
{
    CMenuComponent *previous = m_ActiveChild;
    if (previous != nullptr && previous != child)
        previous->OnDeactivate();
    m_ActiveChild = child;
}

void CMenuContainer::ReleaseSlot(int slot)
{
    CMenuEffects *runner = m_LocalEffects[slot];
    m_LocalEffects[slot] = nullptr;
    if (runner != nullptr)
        runner->Release();
}

void CMenuContainer::ReleaseLocalEffects()
{
    for (int slot = 0; slot < MENU_LOCAL_EFFECT_SLOTS; ++slot)
        ReleaseSlot(slot);
}

CMenuEffects *CMenuContainer::GetLocalEffect(int slot) const
{
    return slot >= 0 && slot < MENU_LOCAL_EFFECT_SLOTS ? m_LocalEffects[slot] : nullptr;
}

CMenuEffects *CMenuContainer::AllocateLocalEffect(bool keepOthers)
{
    if (!keepOthers) {
        // A BEGINLOCALEFFECT run by an effect being aborted here would abort
        // again and again: it gets no runner and runs its lines at once.
        if (m_AbortingEffects)
            return nullptr;
        m_AbortingEffects = true;
        for (CMenuEffects *runner : m_LocalEffects)
            if (runner != nullptr)
                runner->Abort(this);
        m_AbortingEffects = false;
        ReleaseLocalEffects();
    }
    for (CMenuEffects *&slot : m_LocalEffects) {
        if (slot == nullptr) {
            slot = AllocateEffectRunner();
            return slot;
        }
    }
    return nullptr;
}

CMenuCommandList *CMenuContainer::GetOnProcessList()
{
    if (m_ProcessList == nullptr)
        m_ProcessList = new CMenuCommandList(this);
    return m_ProcessList;
}

static void CopyPageName(char *out, const char *text)
{
    size_t length = text != nullptr ? strlen(text) : 0;
    if (length >= MENU_PAGE_NAME_SIZE) {
        Trace(0, TRACE_MENUS, "Page name cut to %d characters: %s\n", MENU_PAGE_NAME_SIZE - 1, text);
        length = MENU_PAGE_NAME_SIZE - 1;
    }
    if (length > 0)
        memcpy(out, text, length);
    out[length] = '\0';
}

void CMenuContainer::SetPreviousPageName(const char *text)
{
    CopyPageName(m_PreviousPage, text);
}

void CMenuContainer::SetNextPageName(const char *text)
{
    CopyPageName(m_NextPage, text);
}
