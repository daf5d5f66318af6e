// The game's generator against its definition: x = x * 214013 + 2531011,
// result bits 16 to 30.
#include "GameRand.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Works out the generator's sequence independently, so that GameRand can be compared with it draw
// by draw after GameSrand; unsigned arithmetic makes the product wrap at 32 bits.
int Reference(uint32_t &x)
{
    x = x * 214013u + 2531011u;
    return (int)((x >> 16) & 0x7FFF);
}

TEST(GameRand, FirstValuesAfterSeedingFollowTheDefinition)
{
    GameSrand(1);
    // Seed 1 gives 214013 + 2531011 = 2745024, and shifting that right by 16 bits gives 41.
    const int afterOne[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int expected : afterOne)
        EXPECT_EQ(GameRand(), expected);

    for (uint32_t seed : {12345u, 0u, 0xFFFFFFFFu}) {
        GameSrand(seed);
        uint32_t x = seed;
        for (int i = 0; i < 1000; i++) {
            int value = GameRand();
            ASSERT_EQ(value, Reference(x)) << "seed " << seed << " draw " << i;
            ASSERT_GE(value, 0);
            ASSERT_LE(value, GAME_RAND_MAX);
        }
    }
}

TEST(GameRand, ReseedingRepeatsTheSequence)
{
    GameSrand(12345);
    int first[3] = {GameRand(), GameRand(), GameRand()};
    GameSrand(12345);
    for (int value : first)
        EXPECT_EQ(GameRand(), value);
    // The state taken mid-way and put back goes on from there.
    GameSrand(12345);
    GameRand();
    const unsigned int state = GameRandState();
    GameRand();
    // The state is the whole 32-bit x, so it can be handed back as a seed.
    GameSrand(state);
    EXPECT_EQ(GameRand(), first[1]);
    EXPECT_EQ(GameRand(), first[2]);
}

} // namespace
