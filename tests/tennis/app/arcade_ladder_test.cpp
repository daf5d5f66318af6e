// The arcade ladder's opponents: a ladder never repeats one nor meets the
// human's own character, and a roster too short for it ends with record 0
// instead of drawing for ever.
#include "ArcadeLadder.h"
#include "GameRand.h"
#include "TraceCapture.h"

#include <set>

namespace {

class ArcadeLadderTest : public TraceCapture {};

TEST_F(ArcadeLadderTest, DoublesLadderNeverRepeats)
{
    GameSrand(7);
    CArcadeLadder ladder;
    const int humans[] = {5, 9};
    ladder.Start(humans, 2);
    std::set<int> met = {5, 9};
    for (int round = 0; round < 10; round++) {
        const int picked = ladder.PickOpponent(32);
        EXPECT_GE(picked, 0);
        EXPECT_LT(picked, 32);
        EXPECT_TRUE(met.insert(picked).second) << "repeated " << picked;
    }
    EXPECT_EQ(12, ladder.GetUsedCount());
}

TEST_F(ArcadeLadderTest, ShortRosterIsDrawnModuloItsSizeAndRunsOut)
{
    gc_TraceSettings.m_Verbosity = 10;
    GameSrand(3);
    CArcadeLadder ladder;
    const int human[] = {0};
    ladder.Start(human, 1);
    std::set<int> picked;
    for (int i = 0; i < 2; i++) {
        const int r = ladder.PickOpponent(3);
        EXPECT_TRUE(r == 1 || r == 2) << r;
        picked.insert(r);
    }
    EXPECT_EQ(2u, picked.size());
    EXPECT_EQ(0, ladder.PickOpponent(3));
    EXPECT_TRUE(Contains("Arcade: no unused opponent in a roster of 3 - using record 0\n"));
    EXPECT_EQ(0, CArcadeLadder().PickOpponent(0));
}

} // namespace
