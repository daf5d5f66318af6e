// The selector's table of points and its four commands. A negative count, or
// one past MENU_SELECTOR_MAX_POINTS or the menu heap, is refused with a trace
// line and the old table stays.
#include "MenuSelector.h"

#include "MenuArgs.h"
#include "MenuKeywords.h"
#include "MenuMemory.h"
#include "trace.h"

#include <cstring>

// Holds a script-sized table of x, y pairs and a copy of the chosen point's coordinates.
// ExecuteCommand reads a command's arguments in turn, moving position along the text, and hands
// them to the table methods. The order of commands matters: setting the count zeroes the points,
// and choosing a point copies its coordinates at that moment, so a later change to the point
// leaves the copy as it was.
CMenuSelector::CMenuSelector()
    : CMenuComponent(MENU_KIND_SELECTOR), m_Count(0), m_Points(nullptr), m_CurrentIndex(-1), m_Speed(1.0f),
      m_CurrentX(0.0f), m_CurrentY(0.0f)
{
}

CMenuSelector::~CMenuSelector()
{
    MenuFree(m_Points);
}

void CMenuSelector::SetCount(int count)
{
    if (count < 0 || count > MENU_SELECTOR_MAX_POINTS) {
        Trace(0, TRACE_MENUS, "TOTALSELECTIONS %d refused: 0 to %d points\n", count, MENU_SELECTOR_MAX_POINTS);
        return;
    }
    MenuFree(m_Points);
    m_Points = nullptr;
    m_Count = 0;
    if (count == 0)
        return;
    // Two floats a point: a count of 3 takes 24 bytes.
    size_t bytes = (size_t)count * 2 * sizeof(float);
    m_Points = (float *)MenuAlloc(bytes);
    if (m_Points == nullptr) {
        Trace(0, TRACE_MENUS, "TOTALSELECTIONS %d refused: out of memory\n", count);
        return;
    }
    memset(m_Points, 0, bytes);
    // Raised last, so the index checks in SetPosition and GetPoint let nothing through while
    // m_Points is null.
    m_Count = count;
}

void CMenuSelector::SetPosition(int index, float x, float y)
{
    if (index < 0 || index >= m_Count)
        return;
    m_Points[index * 2] = x;
    m_Points[index * 2 + 1] = y;
}

bool CMenuSelector::GetPoint(int index, float *x, float *y) const
{
    if (index < 0 || index >= m_Count)
        return false;
    *x = m_Points[index * 2];
    *y = m_Points[index * 2 + 1];
    return true;
}

int CMenuSelector::ExecuteCommand(int token, const char *text, int &position)
{
    switch (token) {
    case TOKEN_TOTALSELECTIONS: SetCount(MenuTruncate(ReadArgNumber(text, position))); return 1;
    case TOKEN_SELECTION: {
        // Read in separate statements because each read advances position, and C++ does not fix
        // the order in which call arguments are evaluated.
        int index = MenuTruncate(ReadArgNumber(text, position));
        float x = ReadArgNumber(text, position);
        float y = ReadArgNumber(text, position);
        SetPosition(index, x, y);
        return 1;
    }
    case TOKEN_SELECTIONSPEED: m_Speed = (float)MenuTruncate(ReadArgNumber(text, position)); return 1;
    case TOKEN_CURRENTSELECTION: {
        int index = MenuTruncate(ReadArgNumber(text, position));
        // An index of -1 clears the choice but leaves the coordinates; one outside the table
        // changes nothing.
        if (index == -1)
            m_CurrentIndex = -1;
        else if (GetPoint(index, &m_CurrentX, &m_CurrentY))
            m_CurrentIndex = index;
        return 1;
    }
    default: return CMenuComponent::ExecuteCommand(token, text, position);
    }
}
