// Keyboard masks fed to the menus frame by frame: each call takes the next
// mask, 0 once they run out.
#pragma once

#include "MenuInput.h"

#include <deque>

class FakeMenuInput : public IMenuInput {
public:
    void Push(int mask) { m_Masks.push_back(mask); }
    int GetKeyboardButtons() override
    {
        if (m_Masks.empty())
            return 0;
        int mask = m_Masks.front();
        m_Masks.pop_front();
        return mask;
    }

private:
    std::deque<int> m_Masks;
};
