// Handler bodies: recording.
#include "MenuCommandList.h"

#include "MenuCommand.h"
#include "MenuComponent.h"
#include "MenuKeywords.h"
#include "trace.h"

// Builds a handler body by appending commands in source order. First and last pointers are kept so
// that appending needs no walk, and the count limits the list's length. The owner is only referred
// to, while the commands belong to the list.
CMenuCommandList::CMenuCommandList(CMenuComponent *owner)
    : CMenuNode(MENU_KIND_COMMAND_LIST), m_First(nullptr), m_Last(nullptr), m_Owner(owner), m_Running(0)
{
}

CMenuCommandList::~CMenuCommandList()
{
    delete m_First;
}

bool CMenuCommandList::AddCommand(int token, const char *text)
{
    NoteMenuStatementDeferred();
    // The 4096th command is still accepted and the next one refused. m_Full keeps the trace to one
    // line per list.
    if (m_Count >= MENU_MAX_LIST_COMMANDS) {
        if (!m_Full)
            Trace(-1, TRACE_MENUS, "%s: an event list holds %d commands already, later lines dropped\n",
                  m_Owner != nullptr && m_Owner->GetName() != nullptr ? m_Owner->GetName() : "(unnamed)",
                  MENU_MAX_LIST_COMMANDS);
        m_Full = true;
        return false;
    }
    CMenuCommand *command = new CMenuCommand(false);
    if (command == nullptr)
        return false;
    command->SetToken(token);
    // The command is not linked yet, so it can be deleted here and the list stays unchanged.
    if (!command->SetText(text)) {
        delete command;
        return false;
    }
    if (m_Last == nullptr)
        m_First = command;
    else
        m_Last->SetNext(command);
    m_Last = command;
    ++m_Count;
    return true;
}

void CMenuCommandList::OpenedBy(int token)
{
    m_EventToken = token;
    NoteMenuStatementDeferred();
}
