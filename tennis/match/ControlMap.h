// A human player's action map: which pad control drives each of the player's
// fourteen actions, in one of the control layouts. Built by the player with
// every slot cleared in layout 0; human control fills it.
#pragma once

constexpr int CONTROL_MAP_SLOTS = 14;

class CControlMap {
public:
    // Clears every slot and selects layout.
    void Reset(int layout)
    {
        for (int &slot : m_Slots)
            slot = 0;
        m_Layout = layout;
    }
    int GetLayout() const { return m_Layout; }
    int GetSlot(int i) const { return i >= 0 && i < CONTROL_MAP_SLOTS ? m_Slots[i] : 0; }

private:
    int m_Slots[CONTROL_MAP_SLOTS] = {};
    int m_Layout = 0;
};
