// Test helper: records the pads the bindings reopen (pad, port, slot), in
// place of the application's pads.
#pragma once

#include "Bindings.h"

#include <array>
#include <vector>

struct FakePads {
    static std::vector<std::array<int, 3>> &Opened()
    {
        static std::vector<std::array<int, 3>> opened;
        return opened;
    }
    static void Open(int pad, int port, int slot) { Opened().push_back({pad, port, slot}); }
    static void Install()
    {
        Opened().clear();
        SetPadOpenFunction(Open);
    }
    static void Remove() { SetPadOpenFunction(nullptr); }
};
