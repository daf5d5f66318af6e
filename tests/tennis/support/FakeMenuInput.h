// Keyboard masks fed to the menus frame by frame: the mask of the frame being
// run, read as often as asked and gone with the frame, as newly pressed keys
// are on the real keyboard (a frame that does not read them loses them).
#pragma once

#include "MenuInput.h"

class FakeMenuInput : public IMenuInput {
public:
    void SetFrameMask(int mask) { m_Mask = mask; }
    int GetKeyboardButtons() override
    {
        ++m_Reads;
        return m_Mask;
    }
    int m_Reads = 0;

private:
    int m_Mask = 0;
};
