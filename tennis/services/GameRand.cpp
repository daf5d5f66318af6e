// The game's generator; see GameRand.h. Main thread only, like its callers.
#include "GameRand.h"

#include <cstdint>

static uint32_t s_RandState = 1;

void GameSrand(unsigned int seed)
{
    s_RandState = seed;
}

unsigned int GameRandState() { return s_RandState; }

int GameRand()
{
    s_RandState = s_RandState * 214013u + 2531011u;
    return (int)((s_RandState >> 16) & 0x7FFF);
}
