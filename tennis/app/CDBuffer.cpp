// The replay buffer: one block taken from the engine once the main archive is
// open, divided afresh at every court start among the replay recorders. A
// singles court hands out 0x120000 bytes of its 0x180000 (ball, players and
// eleven officials), doubles 0x140000: a piece is refused only when it would
// pass the block's end, and no lower bound is asserted.
#include "TennisApp.h"

#include "trace.h"

#include "rwcore.h"

#include <cstdint>

namespace {

unsigned char *s_Buffer = nullptr;
int s_Total = 0;

} // namespace

bool TakeCDBuffer(bool take)
{
    if (!take) {
        if (s_Buffer != nullptr)
            RwFree(s_Buffer);
        s_Buffer = nullptr;
        s_Total = 0;
        return true;
    }
    if (s_Buffer == nullptr)
        s_Buffer = static_cast<unsigned char *>(RwMalloc(CD_BUFFER_SIZE));
    s_Total = 0;
    return s_Buffer != nullptr;
}

void ResetCDBuffer() { s_Total = 0; }

int GetCDBufferTotal() { return s_Total; }

void *AllocateFromCDBuffer(int bytes)
{
    if (s_Buffer == nullptr) {
        Trace(-1, TRACE_MAIN, "main(%d): ASSERT: %s\n", __LINE__, "cdbuffer");
        return nullptr;
    }
    if (bytes < 0 || bytes > CD_BUFFER_SIZE - s_Total) {
        Trace(-1, TRACE_MAIN, "AllocateFromCDBuffer: %d bytes do not fit (%x of %x handed out)\n", bytes, s_Total,
              CD_BUFFER_SIZE);
        return nullptr;
    }
    void *piece = s_Buffer + s_Total;
    s_Total += bytes;
    Trace(0, TRACE_MAIN, "AllocateFromCDBuffer: address %08x, total allocated = %x\n",
          (unsigned)(uintptr_t)piece, s_Total);
    return piece;
}
