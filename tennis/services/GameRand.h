// The game's random numbers: a linear congruential generator of its own,
// x = x * 214013 + 2531011 (mod 2^32), each draw giving bits 16 to 30 of the
// new state (0 to 32767). The host C library's rand() follows a different
// rule, so every random choice of the game is drawn here. One generator for
// the whole program, seeded once with the time by the shell; state 1 before.
#pragma once

constexpr int GAME_RAND_MAX = 32767;

void GameSrand(unsigned int seed);
int GameRand();
// The generator's state, which GameSrand puts back: for one that looks at
// the game (a frame drawn again) and must leave its draws as it found them.
unsigned int GameRandState();
