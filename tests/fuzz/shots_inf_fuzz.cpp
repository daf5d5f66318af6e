// Fuzz target for CHARS\SHOTS.INF (see player_tables_fuzz.h).
#include "player_tables_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return player_tables_fuzz::Run("CHARS\\SHOTS.INF", data, size);
}
