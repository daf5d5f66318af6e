// Recorded statements.
#include "MenuCommand.h"

#include "MenuMemory.h"

#include <cstring>

// Keeps a statement's text in a buffer the command owns, reusing it while texts fit and replacing
// it when one is too long.
constexpr int PREALLOCATED_TEXT_SIZE = 256;

CMenuCommand::CMenuCommand(bool preallocate) : CMenuNode(MENU_KIND_COMMAND), m_Token(-1), m_Text(nullptr), m_Capacity(0)
{
    if (preallocate) {
        m_Text = (char *)MenuAlloc(PREALLOCATED_TEXT_SIZE);
        if (m_Text != nullptr)
            m_Capacity = PREALLOCATED_TEXT_SIZE;
    }
}

CMenuCommand::~CMenuCommand()
{
    MenuFree(m_Text);
}

bool CMenuCommand::SetText(const char *text)
{
    if (text == nullptr) {
        if (m_Text != nullptr)
            m_Text[0] = '\0';
        return true;
    }
    size_t length = strlen(text);
    if (length == 0 && m_Text == nullptr)
        return true;
    // The zero needs a byte too: a 256-byte buffer takes 255 characters, and 256 get a new one of
    // 260. The old buffer is freed first, so text must not point into it.
    if (length >= (size_t)m_Capacity) {
        MenuFree(m_Text);
        m_Capacity = 0;
        m_Text = (char *)MenuAlloc(length + 4);
        if (m_Text == nullptr)
            return false;
        m_Capacity = (int)length + 4;
    }
    memcpy(m_Text, text, length + 1);
    return true;
}
