// The program-wide define list and its lookups.
#include "MenuDefine.h"

#include "MenuMemory.h"
#include "trace.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

// Keeps a linked list of named texts that other code looks up by name. CreateDefine adds a record
// that has no text until SetText is called on it. FindDefine walks the list and the other lookups
// build on it; a miss in GetDefine ends at one shared record held outside the list, which is why
// DestroyDefineList deletes it separately.
static CMenuDefine *s_DefineHead = nullptr;
static CMenuDefine *s_MissingDefine = nullptr;

CMenuDefine::CMenuDefine(int capacity) : CMenuNode(MENU_KIND_DEFINE), m_Text(nullptr), m_Capacity(capacity)
{
}

CMenuDefine::~CMenuDefine()
{
    MenuFree(m_Text);
}

void CMenuDefine::SetText(const char *text)
{
    if (text == nullptr)
        return;
    size_t length = strlen(text);
    if (m_Capacity <= 0) {
        MenuFree(m_Text);
        m_Text = MenuStrDup(text);
        return;
    }
    // If this allocation fails the define keeps a null text, which DefineText turns into an empty
    // string and GetDefineTextOrBlank into a blank.
    if (m_Text == nullptr) {
        m_Text = (char *)MenuAlloc((size_t)m_Capacity);
        if (m_Text == nullptr)
            return;
    }
    if (length > (size_t)m_Capacity - 1) {
        Trace(0, TRACE_MENUS, "SDEFINEFL %s: text cut to %d characters\n", GetName() != nullptr ? GetName() : "",
              m_Capacity - 1);
        // The capacity includes the terminator: with capacity 8, a text of 10 characters keeps its
        // first 7.
        length = (size_t)m_Capacity - 1;
    }
    // The buffer is reused, so text may point into m_Text itself; memmove allows that overlap.
    memmove(m_Text, text, length);
    m_Text[length] = '\0';
}

CMenuDefine *CreateDefine(const char *name, int capacity)
{
    if (name == nullptr)
        return nullptr;
    // Only the upper end is limited. Zero or a negative capacity passes through and makes SetText
    // allocate to the length of the text.
    if (capacity > MENU_DEFINE_MAX_CAPACITY) {
        Trace(0, TRACE_MENUS, "SDEFINEFL %s: capacity %d cut to %d\n", name, capacity, MENU_DEFINE_MAX_CAPACITY);
        capacity = MENU_DEFINE_MAX_CAPACITY;
    }
    CMenuDefine *define = new CMenuDefine(capacity);
    if (define == nullptr)
        return nullptr;
    if (!define->SetName(name)) {
        delete define;
        return nullptr;
    }
    CMenuNode *head = s_DefineHead;
    CMenuNode::Link(&head, define);
    s_DefineHead = static_cast<CMenuDefine *>(head);
    return define;
}

// Records without a name do not match. b must not be null, which FindDefine checks before its
// walk.
static bool SameName(const char *a, const char *b)
{
    return a != nullptr && strlen(a) == strlen(b) && strcasecmp(a, b) == 0;
}

CMenuDefine *FindDefine(const char *name)
{
    if (name == nullptr)
        return nullptr;
    for (CMenuDefine *define = s_DefineHead; define != nullptr; define = MenuNext(define))
        if (SameName(define->GetName(), name))
            return define;
    return nullptr;
}

CMenuDefine *GetDefine(const char *name)
{
    if (name == nullptr)
        return nullptr;
    CMenuDefine *define = FindDefine(name);
    if (define != nullptr)
        return define;
    // Capacity -1 makes SetText replace the buffer, so a text pointer kept from an earlier miss is
    // dead after the next one.
    if (s_MissingDefine == nullptr)
        s_MissingDefine = new CMenuDefine(-1);
    if (s_MissingDefine != nullptr)
        s_MissingDefine->SetText("MISSING");
    return s_MissingDefine;
}

// Goes through FindDefine, so a miss here leaves the shared record untouched.
const char *GetDefineTextOrBlank(const char *name)
{
    CMenuDefine *define = FindDefine(name);
    if (define == nullptr || define->GetText() == nullptr)
        return " ";
    return define->GetText();
}

const char *DefineText(const char *name, char *out, size_t size)
{
    const CMenuDefine *define = GetDefine(name);
    snprintf(out, size, "%s", define != nullptr && define->GetText() != nullptr ? define->GetText() : "");
    return out;
}

const char *DefineText(const char *name)
{
    const CMenuDefine *define = GetDefine(name);
    return define != nullptr && define->GetText() != nullptr ? define->GetText() : "";
}

void DestroyDefineList()
{
    delete s_DefineHead;
    s_DefineHead = nullptr;
    delete s_MissingDefine;
    s_MissingDefine = nullptr;
}

CMenuDefine *GetDefineList()
{
    return s_DefineHead;
}
