// String defines: the named texts of SDEFINE and SDEFINEFL that carry all the
// frontend's wording and the in-game call-outs. One program-wide list, not
// scoped; names compare without regard to case. A later define of a name adds
// a record and keeps the earlier one.
#pragma once

#include "MenuNode.h"

#include <cstddef>

// An SDEFINEFL capacity above this is cut to it (with a trace line): the
// capacity comes from a script and sizes an allocation.
constexpr int MENU_DEFINE_MAX_CAPACITY = 4096;

class CMenuDefine : public CMenuNode {
public:
    explicit CMenuDefine(int capacity);
    ~CMenuDefine() override;

    // Null changes nothing. Capacity 0 or less: a buffer of the text's length
    // + 1 at every assignment. Positive: one buffer of that many bytes, made at
    // the first assignment and reused; a longer text is cut to capacity - 1.
    void SetText(const char *text);
    const char *GetText() const { return m_Text; }
    int GetCapacity() const { return m_Capacity; }

private:
    char *m_Text;
    int m_Capacity;  // -1 for SDEFINE
};

// A new define inserted behind the head of the list; null when out of memory
// or for a null name.
CMenuDefine *CreateDefine(const char *name, int capacity);
// The first define of that name in list order, null when none.
CMenuDefine *FindDefine(const char *name);
// As FindDefine, but a miss gives one shared record whose text is "MISSING"
// (set again at every miss); null for a null name.
CMenuDefine *GetDefine(const char *name);
// The text of the first define of that name, " " when none.
const char *GetDefineTextOrBlank(const char *name);
// GetDefine's text (cut to fit, "" for a define without text) copied into out
// of size bytes; returns out. A copy, as what a page shows must not change
// when a later miss of GetDefine rewrites its shared record.
const char *DefineText(const char *name, char *out, size_t size);
// GetDefine's text itself, "" for a define without text: for use at once,
// before another lookup can miss and rewrite the shared record.
const char *DefineText(const char *name);
// Destroys the list and the shared record (the script handler's shutdown).
void DestroyDefineList();
// The head of the list, for walking it.
CMenuDefine *GetDefineList();
