// The arcade ladder's opponents: roster indices drawn at random, never one
// already met in this ladder nor the human's own character.
#pragma once

constexpr int ARCADE_USED_MAX = 19;

class CArcadeLadder {
public:
    // Starts a ladder: the list holds the human sides' characters.
    void Start(const int *models, int count);
    bool IsUsed(int index) const;
    // A roster index not yet used (drawn modulo the roster, at most 32), added
    // to the list. When every index is used or the list is full: index 0 with a
    // trace line.
    int PickOpponent(int rosterSize);
    int GetUsedCount() const { return m_Count; }

private:
    int m_Used[ARCADE_USED_MAX] = {};
    int m_Count = 0;
};
