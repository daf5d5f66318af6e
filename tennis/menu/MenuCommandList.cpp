// Handler bodies: recording.
#include "MenuCommandList.h"

#include "MenuCommand.h"
#include "MenuKeywords.h"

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
    CMenuCommand *command = new CMenuCommand(false);
    if (command == nullptr)
        return false;
    command->SetToken(token);
    if (!command->SetText(text)) {
        delete command;
        return false;
    }
    if (m_Last == nullptr)
        m_First = command;
    else
        m_Last->SetNext(command);
    m_Last = command;
    return true;
}

void CMenuCommandList::OpenedBy(int token)
{
    m_EventToken = token;
    NoteMenuStatementDeferred();
}
