// Variable cells and their conversions. Integer arithmetic wraps in 32 bits
// and an integer division by zero leaves the cell alone with a trace line:
// a script's arithmetic never stops the program.
#include "MenuVariable.h"

#include "MenuArgs.h"
#include "MenuMemory.h"
#include "trace.h"

#include <climits>
#include <cstring>

// Holds a script variable as an array of cells that share one type, with separate integer, real
// and text fields in each cell. Setters, getters and arithmetic work on the current cell, so
// SetIndex must come before them when another cell is meant. The type decides which field counts:
// the setters may change it, while the getters and CopyFrom convert between integer and real. When
// the cell array cannot be allocated the count stays 0, and the null and range checks turn later
// calls into no-ops.
CMenuVariable::CMenuVariable(int count)
    : CMenuNode(MENU_KIND_VARIABLE), m_Type(MENU_VAR_UNTYPED), m_Count(0), m_Index(0), m_Cells(nullptr)
{
    if (count < 1)
        count = 1;
    if (count > MENU_MAX_CELLS)
        count = MENU_MAX_CELLS;
    m_Cells = (CMenuVariableCell *)MenuAlloc(sizeof(CMenuVariableCell) * (size_t)count);
    if (m_Cells != nullptr)
        m_Count = (uint16_t)count;
}

CMenuVariable::~CMenuVariable()
{
    for (int i = 0; i < m_Count; ++i)
        MenuFree(m_Cells[i].m_Text);
    MenuFree(m_Cells);
}

// Changes only how the cells are read and converts nothing: an INT cell holding 5 that becomes
// REAL yields its own m_Real, not 5.0. For STRING just cell 0 gets its buffer here; the other
// cells get theirs on their first SetCellText.
void CMenuVariable::SetType(int type)
{
    m_Type = type;
    if (type == MENU_VAR_STRING && m_Cells != nullptr && m_Cells[0].m_Text == nullptr)
        m_Cells[0].m_Text = (char *)MenuAlloc(MENU_CELL_TEXT_SIZE);
}

// With 3 cells, index 7 selects cell 2 and -1 selects cell 0, so Current() stays inside the array.
void CMenuVariable::SetIndex(int index)
{
    if (index < 0 || m_Count == 0)
        index = 0;
    else if (index >= m_Count)
        index = m_Count - 1;
    m_Index = (uint16_t)index;
}

void CMenuVariable::SetInt(int value)
{
    if (m_Cells == nullptr)
        return;
    // An untyped or STRING variable becomes INT as a whole, not just this cell. A REAL variable
    // keeps its type and takes the value converted.
    if (m_Type == MENU_VAR_UNTYPED || m_Type == MENU_VAR_STRING)
        m_Type = MENU_VAR_INT;
    if (m_Type == MENU_VAR_INT)
        Current()->m_Int = value;
    else
        Current()->m_Real = (float)value;
    // Drops the current cell's text only; other cells of a former STRING array keep their buffers
    // until they are freed or the variable is destroyed.
    FreeCellText(m_Index);
}

void CMenuVariable::SetReal(float value)
{
    if (m_Cells == nullptr)
        return;
    if (m_Type == MENU_VAR_UNTYPED || m_Type == MENU_VAR_STRING)
        m_Type = MENU_VAR_REAL;
    if (m_Type == MENU_VAR_INT)
        Current()->m_Int = MenuTruncate(value);
    else
        Current()->m_Real = value;
    FreeCellText(m_Index);
}

void CMenuVariable::SetString(const char *text)
{
    if (text == nullptr || m_Cells == nullptr)
        return;
    // Unlike the numeric setters, this replaces any earlier type.
    m_Type = MENU_VAR_STRING;
    Current()->m_Int = 0;
    Current()->m_Real = 0.0f;
    SetCellText(text, m_Index);
}

void CMenuVariable::GetInt(int *out) const
{
    if (m_Cells == nullptr)
        return;
    // Text is not parsed: a STRING cell holding "12" still reads as 0.
    if (m_Type == MENU_VAR_STRING)
        *out = 0;
    else if (m_Type == MENU_VAR_REAL)
        *out = MenuTruncate(Current()->m_Real);
    else if (m_Type == MENU_VAR_INT)
        *out = Current()->m_Int;
}

void CMenuVariable::GetReal(float *out) const
{
    if (m_Cells == nullptr)
        return;
    if (m_Type == MENU_VAR_STRING)
        *out = 0.0f;
    else if (m_Type == MENU_VAR_REAL)
        *out = Current()->m_Real;
    else if (m_Type == MENU_VAR_INT)
        *out = (float)Current()->m_Int;
}

void CMenuVariable::GetText(char *out, int size) const
{
    if (size <= 0)
        return;
    const char *text = PeekText();
    if (text == nullptr)
        text = "";
    // strncpy adds no terminator when the text fills the space, so the last byte is set by hand:
    // size 4 turns "tennis" into "ten".
    strncpy(out, text, (size_t)size - 1);
    out[size - 1] = '\0';
}

const char *CMenuVariable::PeekText() const
{
    if (m_Type != MENU_VAR_STRING || m_Cells == nullptr)
        return nullptr;
    return Current()->m_Text;
}

// Copies the given cell of other into this variable's current cell. Neither type changes, so mixed
// INT and REAL need a conversion into the field this variable reads.
void CMenuVariable::CopyFrom(const CMenuVariable *other, int cell)
{
    if (m_Cells == nullptr || other == nullptr || other->m_Cells == nullptr || cell < 0 || cell >= other->m_Count)
        return;
    const CMenuVariableCell *from = &other->m_Cells[cell];
    CMenuVariableCell *to = Current();
    if (m_Type == MENU_VAR_REAL && other->m_Type == MENU_VAR_INT) {
        to->m_Real = (float)from->m_Int;
    } else if (m_Type == MENU_VAR_INT && other->m_Type == MENU_VAR_REAL) {
        to->m_Int = MenuTruncate(from->m_Real);
    } else {
        to->m_Int = from->m_Int;
        to->m_Real = from->m_Real;
        // A source without text leaves the destination's text as it was. The from != to test skips
        // copying a cell onto itself.
        if (from->m_Text != nullptr && from != to)
            SetCellText(from->m_Text, m_Index);
    }
}

enum { OP_ADD, OP_SUB, OP_MUL, OP_DIV };

void CMenuVariable::Arithmetic(int op, float value)
{
    if (m_Cells == nullptr)
        return;
    CMenuVariableCell *cell = Current();
    if (m_Type == MENU_VAR_INT) {
        // 64 bits hold every result of two 32-bit operands, even the lowest integer divided by -1.
        // Narrowing then wraps: 2147483647 plus 1 is stored as -2147483648.
        int64_t a = cell->m_Int;
        // The operand becomes an integer before the operation, so an INT cell of 7 divided by 2.0
        // gives 3.
        int64_t b = MenuTruncate(value);
        int64_t result = a;
        switch (op) {
        case OP_ADD: result = a + b; break;
        case OP_SUB: result = a - b; break;
        case OP_MUL: result = a * b; break;
        default:
            if (b == 0) {
                Trace(0, TRACE_MENUS, "CMenuVariable: %s divided by zero, left at %d\n",
                      GetName() != nullptr ? GetName() : "", cell->m_Int);
                return;
            }
            result = a / b;
            break;
        }
        // UNTYPED and STRING variables match neither branch and stay unchanged.
        cell->m_Int = (int32_t)(uint32_t)(uint64_t)result;  // wraps like the 32-bit machine
    } else if (m_Type == MENU_VAR_REAL) {
        switch (op) {
        case OP_ADD: cell->m_Real = cell->m_Real + value; break;
        case OP_SUB: cell->m_Real = cell->m_Real - value; break;
        case OP_MUL: cell->m_Real = cell->m_Real * value; break;
        default: cell->m_Real = cell->m_Real / value; break;
        }
    }
}

void CMenuVariable::Add(float value) { Arithmetic(OP_ADD, value); }
void CMenuVariable::Subtract(float value) { Arithmetic(OP_SUB, value); }
void CMenuVariable::Multiply(float value) { Arithmetic(OP_MUL, value); }
void CMenuVariable::Divide(float value) { Arithmetic(OP_DIV, value); }

void CMenuVariable::SetCellText(const char *text, int cell)
{
    if (text == nullptr || cell < 0 || cell >= m_Count)
        return;
    size_t length = strlen(text);
    if (length > MENU_CELL_TEXT_SIZE - 1) {
        DebugPrint("~~~!!!!~~~!!!~~~!!!~~~  MENU VARIABLE TOO SMALL %s\n", GetName() != nullptr ? GetName() : "");
        length = MENU_CELL_TEXT_SIZE - 1;
    }
    CMenuVariableCell *target = &m_Cells[cell];
    if (target->m_Text == nullptr) {
        target->m_Text = (char *)MenuAlloc(MENU_CELL_TEXT_SIZE);
        if (target->m_Text == nullptr)
            return;
    }
    // memmove allows text to point into this same buffer, as when PeekText's result is passed back
    // to SetString.
    memmove(target->m_Text, text, length);
    target->m_Text[length] = '\0';
}

void CMenuVariable::FreeCellText(int cell)
{
    if (cell < 0 || cell >= m_Count)
        return;
    MenuFree(m_Cells[cell].m_Text);
    // The null makes the next SetCellText allocate anew and keeps the destructor from freeing the
    // buffer twice.
    m_Cells[cell].m_Text = nullptr;
}

CMenuVariableCell *CMenuVariable::GetCell(int cell)
{
    return (cell >= 0 && cell < m_Count) ? &m_Cells[cell] : nullptr;
}

const CMenuVariableCell *CMenuVariable::GetCell(int cell) const
{
    return (cell >= 0 && cell < m_Count) ? &m_Cells[cell] : nullptr;
}
