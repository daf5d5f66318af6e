// Script nodes: names, list insertion and list destruction.
#include "MenuNode.h"

#include "MenuMemory.h"

#include <cstring>

CMenuNode::CMenuNode(int kind) : m_Name(nullptr), m_Next(nullptr), m_Kind(kind)
{
}

CMenuNode::~CMenuNode()
{
    MenuFree(m_Name);
    m_Name = nullptr;
    // Walk the followers one by one: a script may hold lists of many
    // thousands of nodes, too many for one nested destructor call each.
    CMenuNode *node = m_Next;
    m_Next = nullptr;
    while (node != nullptr) {
        CMenuNode *next = node->m_Next;
        node->m_Next = nullptr;
        delete node;
        node = next;
    }
}

void *CMenuNode::operator new(size_t size) noexcept
{
    return MenuAlloc(size);
}

void CMenuNode::operator delete(void *block) noexcept
{
    MenuFree(block);
}

void CMenuNode::FreeName()
{
    MenuFree(m_Name);
    m_Name = nullptr;
}

bool CMenuNode::SetName(const char *text)
{
    if (text == nullptr)
        return true;
    size_t length = strlen(text);
    if (length == 0) {
        FreeName();
        return true;
    }
    if (m_Name != nullptr && strlen(m_Name) >= length) {
        memcpy(m_Name, text, length + 1);
        return true;
    }
    MenuFree(m_Name);
    m_Name = MenuStrDup(text);
    return m_Name != nullptr;
}

void CMenuNode::Link(CMenuNode **head, CMenuNode *node)
{
    if (node == nullptr)
        return;
    if (*head == nullptr) {
        *head = node;
        return;
    }
    node->m_Next = (*head)->m_Next;
    (*head)->m_Next = node;
}

void CMenuNode::Append(CMenuNode **head, CMenuNode *node)
{
    if (node == nullptr)
        return;
    CMenuNode **link = head;
    while (*link != nullptr)
        link = &(*link)->m_Next;
    *link = node;
}
