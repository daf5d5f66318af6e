// A human player's action map: fourteen action slots, each naming up to three
// pad inputs by code, with the slot's level now and at the previous update so
// that a press can be told from a hold. The layouts bind the same four
// directions and four shot buttons to different pad buttons.
#pragma once

#include <cstdint>

class CPad;

constexpr int CONTROL_MAP_SLOTS = 14;
constexpr int CONTROL_SLOT_CODES = 3;
constexpr int CONTROL_LAYOUTS = 4;

// Pad input codes a slot names; 0 names nothing and reads 0.
enum ControlInput : int32_t {
    ciNONE = 0, ciUP = 1, ciDOWN = 2, ciLEFT = 3, ciRIGHT = 4, ciACTION1 = 5, ciACTION2 = 6, ciACTION3 = 7,
    ciACTION4 = 8, ciEXTRA1 = 9, ciEXTRA2 = 10, ciEXTRA3 = 11, ciEXTRA4 = 12, ciCOUNT = 13,
};

// Action slots.
enum ControlAction : int {
    caUP = 0, caDOWN = 1, caLEFT = 2, caRIGHT = 3, caNORMAL = 4, caLOB = 5, caTOPSPIN = 6, caSLICE = 7,
};

struct ControlSlot {
    int32_t m_Codes[CONTROL_SLOT_CODES] = {}; // ControlInput, 0 = none
    uint8_t m_Level = 0;                       // 0-255
    uint8_t m_Previous = 0;                    // the level before the last update
};

class CControlMap {
public:
    // Every slot cleared, then layout 0.
    CControlMap();

    // Every slot cleared, then the layout.
    void Reset(int layout);
    // Binds the layout's codes; a number other than 1-3 gives layout 0.
    void SetLayout(int layout);
    // Reads the pad into every slot; a null pad reads 0 everywhere.
    void Update(CPad *pad);
    // The same from levels indexed by input code (levels[0] is ignored).
    void UpdateLevels(const int levels[ciCOUNT]);

    // The level; with changeOnly the level only when the slot went from zero
    // to non-zero or back at the last update, else 0. Slots outside 0-13 read 0.
    uint8_t GetActionState(int slot, bool changeOnly) const;
    uint8_t GetUpState(bool changeOnly) const { return GetActionState(caUP, changeOnly); }
    uint8_t GetDownState(bool changeOnly) const { return GetActionState(caDOWN, changeOnly); }
    uint8_t GetLeftState(bool changeOnly) const { return GetActionState(caLEFT, changeOnly); }
    uint8_t GetRightState(bool changeOnly) const { return GetActionState(caRIGHT, changeOnly); }
    uint8_t GetAction4State(bool changeOnly) const { return GetActionState(caNORMAL, changeOnly); }
    uint8_t GetAction5State(bool changeOnly) const { return GetActionState(caLOB, changeOnly); }
    uint8_t GetAction6State(bool changeOnly) const { return GetActionState(caTOPSPIN, changeOnly); }
    uint8_t GetAction7State(bool changeOnly) const { return GetActionState(caSLICE, changeOnly); }

    // Slots 4-7 forget their levels, so a button still held reads as a new press.
    void ClearShotButtons();

    const ControlSlot &GetSlot(int slot) const;

private:
    void Bind(int slot, int32_t a, int32_t b, int32_t c);

    ControlSlot m_Slots[CONTROL_MAP_SLOTS];
};
