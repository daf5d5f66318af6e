// DebugPause: polls, updates the pads, and sleeps a millisecond per pass.
#include "DebugPause.h"

#include "Input.h"
#include "PcPlatform.h"
#include "trace.h"
#include "win32.h"

namespace {

DebugPausePadUpdate s_UpdatePads = nullptr;

} // namespace

void SetDebugPausePadUpdate(DebugPausePadUpdate update)
{
    s_UpdatePads = update;
}

void DebugPause(unsigned int timeout)
{
    DebugPrint("DebugPause() called\n");
    unsigned int start = gc_Platform.GetTime();
    for (;;) {
        // A fresh poll each pass, so the pads and the key test see new keys.
        PollInput();
        if (s_UpdatePads != nullptr)
            s_UpdatePads();
        if (FindPressedKey() != -1)
            return;
        if (timeout != 0 && gc_Platform.GetTime() - start >= timeout)
            return;
        Sleep(1);
    }
}
