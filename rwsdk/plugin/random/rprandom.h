/* The engine's random numbers: one repeatable stream of 31-bit numbers shared by
 * the engine and its plug-ins (the billboard crowds draw their layouts from it),
 * independent of the C library's generator.
 *
 * The generator is additive lagged-Fibonacci with lags 3 and 31: a ring of 31
 * words; each draw adds the word three places behind the front to the front
 * word and returns that word shifted right by one. A seed fills the ring by a
 * 32-bit linear congruential recurrence and 310 draws are thrown away. Every
 * engine start seeds with 0x9A319039, so every start draws the same numbers.
 *
 * Attach with RpRandomPluginAttach between RwEngineInit and RwEngineOpen; draw
 * and seed only while the engine is started. */
#pragma once

#include "rwcore.h"

/* The plug-in's id. */
#define rwID_RANDOMPLUGIN 0x10C

/* Registers the plug-in; false when the registration is refused. */
RwBool RpRandomPluginAttach(void);

/* Restarts the stream from the seed (the ring filled, 310 draws discarded). Reports and does
 * nothing while the engine is not started. */
void RpRandomSeed(RwUInt32 seed);

/* The next number, 0 to 2^31 - 1. Reports and returns 0 while the engine is not started. */
RwUInt32 RpRandom(void);
