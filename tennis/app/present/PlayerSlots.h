// The four player slots through which the menus say who plays: each slot's
// pad (-1 a computer player or nobody), court position (0 and 1 the near
// team, 2 and 3 the far team, 1 and 2 second members; -1 empty) and roster
// model. Singles when no slot takes position 1 or 2.
#pragma once

constexpr int psSLOTS = 4;

class CPlayerSlots {
public:
    CPlayerSlots();

    // Stores the four pads and positions and returns the singles flag, which
    // the caller gives the game state. A position outside -1..3 is traced
    // and taken as an empty slot.
    bool SetGamePlayers(int pad0, int pos0, int pad1, int pos1, int pad2, int pos2, int pad3, int pos3);
    void SetControllerAssignment(int slot, int pad);
    // -1 for a slot outside 0..3.
    int GetControllerAssignment(int slot) const;
    int CountAssignedControllers() const;
    int GetPlayerPosition(int slot) const;
    // rosterSize is the number of roster entries; an index outside it is
    // traced and not stored. Returns 1 when stored, 0 otherwise.
    int SetPlayerModel(int slot, int index, int rosterSize);
    // -1 for a slot outside 0..3.
    int GetPlayerModel(int slot) const;
    bool IsSingles() const { return m_Singles; }
    bool IsDoubles() const { return !m_Singles; }

private:
    static bool ValidSlot(int slot) { return slot >= 0 && slot < psSLOTS; }

    short m_Controller[psSLOTS];
    short m_Position[psSLOTS];
    short m_Model[psSLOTS];
    bool m_Singles = true;
};
