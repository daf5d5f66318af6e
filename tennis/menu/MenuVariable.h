// CMenuVariable: a named array of integers, reals or texts declared by a
// script (INT, REAL, STRING). Only the current cell is read or written; a
// lookup by name selects it.
//
// Variables are the game's settings blackboard: match play, sound, cameras
// and the application read and write them by name through the script
// handler. A STRING cell holds up to 127 characters in a 128-byte buffer.
#pragma once

#include "MenuNode.h"

#include <cstdint>

enum EMenuVariableType : int {
    MENU_VAR_UNTYPED = 0,
    MENU_VAR_INT = 1,
    MENU_VAR_REAL = 2,
    MENU_VAR_STRING = 3,
};

constexpr int MENU_CELL_TEXT_SIZE = 128;
constexpr int MENU_MAX_CELLS = 65535;  // the count is 16-bit

struct CMenuVariableCell {
    int32_t m_Int;
    float m_Real;
    char *m_Text;  // null or a 128-byte buffer, owned
};

class CMenuVariable : public CMenuNode {
public:
    // count cells (1 to 65535), zero-filled; IsValid is false when the cells
    // could not be allocated.
    explicit CMenuVariable(int count);
    ~CMenuVariable() override;

    bool IsValid() const { return m_Cells != nullptr; }
    void SetType(int type);
    int GetType() const { return m_Type; }
    int GetCount() const { return m_Count; }
    void SetIndex(int index);  // clamped to the cells
    int GetIndex() const { return m_Index; }

    void SetInt(int value);
    void SetReal(float value);
    void SetString(const char *text);
    void GetInt(int *out) const;      // untyped: out unchanged
    void GetReal(float *out) const;   // untyped: out unchanged
    // The current text, or "" when there is none; out holds size bytes.
    void GetText(char *out, int size) const;
    const char *PeekText() const;     // STRING: the cell's text (may be null); else null
    void CopyFrom(const CMenuVariable *other, int cell);
    void Add(float value);
    void Subtract(float value);
    void Multiply(float value);
    void Divide(float value);
    // Stores a copy in the cell; a text of more than 127 characters is cut to
    // 127 with a debug line. Null or a cell outside the array changes nothing.
    void SetCellText(const char *text, int cell);
    void FreeCellText(int cell);
    CMenuVariableCell *GetCell(int cell);
    const CMenuVariableCell *GetCell(int cell) const;

private:
    CMenuVariableCell *Current() { return &m_Cells[m_Index]; }
    const CMenuVariableCell *Current() const { return &m_Cells[m_Index]; }
    void Arithmetic(int op, float value);

    int32_t m_Type;
    uint16_t m_Count;
    uint16_t m_Index;  // always below m_Count
    CMenuVariableCell *m_Cells;
};
