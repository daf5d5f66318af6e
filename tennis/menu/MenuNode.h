// CMenuNode: the base of every object a menu script makes (pages, objects,
// defines, variables, handler bodies, commands, images, effect states).
//
// A node owns its successor, so destroying the head of a list destroys the
// list. Lists grow two ways: Link puts a node directly behind the head (a list
// then reads: first node ever added, then the others newest first), Append
// hangs it at the end (source order). Nodes come from the menu heap: a failed
// allocation makes a new-expression yield null.
#pragma once

#include <cstddef>

// Class identifiers stamped by the constructors.
enum EMenuNodeKind : int {
    MENU_KIND_DEFINE = 2,
    MENU_KIND_VARIABLE = 4,
    MENU_KIND_COMMAND_LIST = 9,
    MENU_KIND_EFFECT_STATE = 10,
    MENU_KIND_IMAGE = 12,
    MENU_KIND_RECIPE = 14,
    MENU_KIND_SPLINE = 19,
    MENU_KIND_COMMAND = 20,
};

class CMenuNode {
public:
    explicit CMenuNode(int kind);
    // Destroys the successors too (walked, not recursed, so long lists are safe).
    virtual ~CMenuNode();
    CMenuNode(const CMenuNode &) = delete;
    CMenuNode &operator=(const CMenuNode &) = delete;

    static void *operator new(size_t size) noexcept;
    static void operator delete(void *block) noexcept;

    // Frees the name; the script handler puts its shutdown in this place.
    virtual void FreeName();
    virtual void AllocateResources() {}
    virtual void FreeResources() {}
    virtual int NodeQuery(int) { return 0; }

    // Null changes nothing, "" frees the name; a buffer at least as long is
    // reused. False when a new buffer could not be had (the name is then null).
    bool SetName(const char *text);
    const char *GetName() const { return m_Name; }
    int GetKind() const { return m_Kind; }
    CMenuNode *GetNext() const { return m_Next; }
    void SetNext(CMenuNode *next) { m_Next = next; }

    // List insertions on a head pointer; an empty list takes the node as head.
    static void Link(CMenuNode **head, CMenuNode *node);
    static void Append(CMenuNode **head, CMenuNode *node);

private:
    char *m_Name;
    CMenuNode *m_Next;          // owned
    int m_Kind;
};

// Typed list helpers for lists whose nodes are all of one class.
template <class T>
T *MenuNext(const T *node)
{
    return static_cast<T *>(node->GetNext());
}
