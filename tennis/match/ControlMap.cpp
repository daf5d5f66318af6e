// CControlMap: layouts, the per-update read of the pad and press edges. See
// ControlMap.h.
#include "ControlMap.h"

#include "Pad.h"

namespace {

// Shot slots 4-7 (normal, lob, topspin, slice) of each layout, codes in order.
constexpr int32_t kLayoutShots[CONTROL_LAYOUTS][4][CONTROL_SLOT_CODES] = {
    {{ciACTION1, ciEXTRA3, 0}, {ciACTION2, 0, 0}, {ciACTION4, 0, 0}, {ciACTION3, 0, 0}},
    {{ciACTION3, ciEXTRA3, ciEXTRA1}, {ciACTION4, 0, 0}, {ciACTION2, 0, 0}, {ciACTION1, 0, 0}},
    {{ciACTION2, 0, 0}, {ciACTION1, 0, 0}, {ciACTION4, ciEXTRA3, 0}, {ciACTION3, ciEXTRA4, 0}},
    {{ciEXTRA3, ciACTION4, ciACTION3}, {ciEXTRA1, 0, 0}, {ciEXTRA4, 0, 0}, {ciEXTRA2, 0, 0}},
};

// Static storage, so the reference GetSlot returns for a bad index stays valid.
const ControlSlot kNoSlot{};

} // namespace

CControlMap::CControlMap() { SetLayout(0); }

void CControlMap::Reset(int layout)
{
    // Clearing first matters for slots 12 and 13, which SetLayout never binds, and for the levels,
    // which it leaves alone.
    for (ControlSlot &slot : m_Slots)
        slot = ControlSlot{};
    SetLayout(layout);
}

void CControlMap::Bind(int slot, int32_t a, int32_t b, int32_t c)
{
    m_Slots[slot].m_Codes[0] = a;
    m_Slots[slot].m_Codes[1] = b;
    m_Slots[slot].m_Codes[2] = c;
}

void CControlMap::SetLayout(int layout)
{
    if (layout < 1 || layout > 3)
        layout = 0;
    // Slots 8-11 repeat the directions; nothing reads them.
    for (int dir = 0; dir < 4; dir++) {
        // Relies on both enums listing up, down, left, right in the same order: dir 2 binds slot 2
        // to code 3.
        Bind(caUP + dir, ciUP + dir, 0, 0);
        Bind(8 + dir, ciUP + dir, 0, 0);
    }
    for (int shot = 0; shot < 4; shot++) {
        const int32_t *codes = kLayoutShots[layout][shot];
        Bind(caNORMAL + shot, codes[0], codes[1], codes[2]);
    }
}

void CControlMap::Update(CPad *pad)
{
    // Starts at zero and is passed on even without a pad, so held slots fall to 0 and show a
    // release instead of keeping their last level.
    int levels[ciCOUNT] = {};
    if (pad != nullptr) {
        levels[ciUP] = pad->GetUpPressure();
        levels[ciDOWN] = pad->GetDownPressure();
        levels[ciLEFT] = pad->GetLeftPressure();
        levels[ciRIGHT] = pad->GetRightPressure();
        levels[ciACTION1] = pad->GetAction1Pressure();
        levels[ciACTION2] = pad->GetAction2Pressure();
        levels[ciACTION3] = pad->GetAction3Pressure();
        levels[ciACTION4] = pad->GetAction4Pressure();
        levels[ciEXTRA1] = pad->GetExtra1Pressure();
        levels[ciEXTRA2] = pad->GetExtra2Pressure();
        levels[ciEXTRA3] = pad->GetExtra3Pressure();
        levels[ciEXTRA4] = pad->GetExtra4Pressure();
    }
    UpdateLevels(levels);
}

void CControlMap::UpdateLevels(const int levels[ciCOUNT])
{
    for (ControlSlot &slot : m_Slots) {
        // Must be saved before the new level is written, as GetActionState finds edges by
        // comparing the two.
        slot.m_Previous = slot.m_Level;
        int sum = 0;
        for (int32_t code : slot.m_Codes) {
            // A code outside the table reads 0, as none does.
            if (code <= ciNONE || code >= ciCOUNT)
                continue;
            int level = levels[code];
            if (level > 0)
                sum += level;
        }
        // Several inputs on one slot add up, so the sum is capped before narrowing: 200 + 200
        // gives 255, where a bare cast would wrap to 144.
        slot.m_Level = (uint8_t)(sum > 255 ? 255 : sum);
    }
}

uint8_t CControlMap::GetActionState(int slot, bool changeOnly) const
{
    if (slot < 0 || slot >= CONTROL_MAP_SLOTS)
        return 0;
    const ControlSlot &s = m_Slots[slot];
    if (!changeOnly)
        return s.m_Level;
    // Only crossing zero counts, so a pressure change from 40 to 200 is no edge. A release is an
    // edge but its level is 0, so a non-zero result with changeOnly means a press.
    bool changed = (s.m_Level != 0) != (s.m_Previous != 0);
    return changed ? s.m_Level : 0;
}

void CControlMap::ClearShotButtons()
{
    // The level has to go too, because the next update copies it into m_Previous.
    for (int slot = caNORMAL; slot <= caSLICE; slot++)
        m_Slots[slot].m_Level = m_Slots[slot].m_Previous = 0;
}

const ControlSlot &CControlMap::GetSlot(int slot) const
{
    return slot >= 0 && slot < CONTROL_MAP_SLOTS ? m_Slots[slot] : kNoSlot;
}
