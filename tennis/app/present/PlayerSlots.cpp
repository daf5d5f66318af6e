/*
 * Keeps pad, position and model per slot in parallel arrays sharing one index. SetGamePlayers
 * replaces all pads and positions at once and works out the singles flag, while the single-slot
 * setters change one array and leave that flag alone. Slot numbers are checked before any array is
 * touched.
 */
#include "PlayerSlots.h"

#include "trace.h"

CPlayerSlots::CPlayerSlots()
{
    for (int i = 0; i < psSLOTS; ++i) {
        m_Controller[i] = -1;
        m_Position[i] = -1;
        // Model 0 is a valid roster index, so an unset slot reads 0, not -1.
        m_Model[i] = 0;
    }
}

bool CPlayerSlots::SetGamePlayers(int pad0, int pos0, int pad1, int pos1, int pad2, int pos2, int pad3, int pos3)
{
    Trace(0, 0x1000, "Game Players(A) 1=%d,%d  2=%d,%d  3=%d,%d  4=%d,%d\n", pad0, pos0, pad1, pos1, pad2, pos2, pad3,
          pos3);
    const int pads[psSLOTS] = {pad0, pad1, pad2, pad3};
    const int positions[psSLOTS] = {pos0, pos1, pos2, pos3};
    m_Singles = true;
    for (int i = 0; i < psSLOTS; ++i) {
        // The position is corrected before it is stored or tested, so a 5 becomes -1 and cannot
        // affect the singles flag. The slot's pad is still stored.
        int position = positions[i];
        // Positions index the teams' members later on.
        if (position < -1 || position > 3) {
            Trace(0, 0x1000, "Game Players: slot %d position %d out of range, slot left empty\n", i + 1, position);
            position = -1;
        }
        m_Controller[i] = (short)pads[i];
        m_Position[i] = (short)position;
        // Positions 0 and 3 alone leave singles; 0, 1, 2 and 3 give doubles.
        if (position == 1 || position == 2)
            m_Singles = false;
    }
    Trace(0, 0x1000, "Game Players(B) 1=%d,%d  2=%d,%d  3=%d,%d  4=%d,%d\n\n", m_Controller[0], m_Position[0],
          m_Controller[1], m_Position[1], m_Controller[2], m_Position[2], m_Controller[3], m_Position[3]);
    return m_Singles;
}

void CPlayerSlots::SetControllerAssignment(int slot, int pad)
{
    if (!ValidSlot(slot)) {
        Trace(0, 0x1000, "Controller assignment: slot %d out of range\n", slot);
        return;
    }
    m_Controller[slot] = (short)pad;
}

int CPlayerSlots::GetControllerAssignment(int slot) const { return ValidSlot(slot) ? m_Controller[slot] : -1; }

int CPlayerSlots::CountAssignedControllers() const
{
    int count = 0;
    // Counts by pad alone, so a slot with an empty position still counts if its pad is not -1.
    for (short pad : m_Controller)
        count += pad != -1;
    return count;
}

int CPlayerSlots::GetPlayerPosition(int slot) const { return ValidSlot(slot) ? m_Position[slot] : -1; }

int CPlayerSlots::SetPlayerModel(int slot, int index, int rosterSize)
{
    if (!ValidSlot(slot))
        return 0;
    // A rejected index leaves the slot's earlier model in place; a roster size of 0 rejects every
    // index.
    if (index < 0 || index >= rosterSize) {
        Trace(0, 0x1000, "Set Player Model %d: roster index %d out of range\n", slot, index);
        return 0;
    }
    m_Model[slot] = (short)index;
    Trace(0, 0x1000, "Set Player Model %d, %d\n", slot, index);
    return 1;
}

int CPlayerSlots::GetPlayerModel(int slot) const { return ValidSlot(slot) ? m_Model[slot] : -1; }
