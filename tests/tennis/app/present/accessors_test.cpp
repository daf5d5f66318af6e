// The player slots, the difficulty factor, name shortening and the pulse.
#include "MatchAccessors.h"
#include "NameShortening.h"
#include "PlayerSlots.h"
#include "TraceCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Captures the trace, because several checks here read the message that goes with a refused or
// accepted value.
class PlayerSlots : public TraceCapture {
protected:
    void SetUp() override
    {
        TraceCapture::SetUp();
        // Set after the base class has done its own setup, so this value is the one in force
        // during the test.
        gc_TraceSettings.m_Verbosity = 0;
    }
};

TEST_F(PlayerSlots, SinglesUnlessAPositionIsASecondMember)
{
    struct Case {
        int positions[4];
        bool singles;
    } cases[] = {{{0, 2, -1, -1}, false}, {{0, 3, -1, -1}, true}, {{0, 1, 2, 3}, false}, {{-1, -1, -1, -1}, true}};
    // A far team's first member is position 3; 1 and 2 are the second members.
    for (const Case &c : cases) {
        CPlayerSlots slots;
        const int *p = c.positions;
        // The arguments alternate player and position. Only the positions vary between cases; the
        // last two players are -1 throughout, so the singles answer can't come from the player
        // numbers.
        EXPECT_EQ(slots.SetGamePlayers(0, p[0], 1, p[1], -1, p[2], -1, p[3]), c.singles);
        EXPECT_EQ(slots.IsDoubles(), !c.singles);
    }
    EXPECT_TRUE(Contains("Game Players(A) 1=0,0  2=1,1  3=-1,2  4=-1,3\n"));
    EXPECT_TRUE(Contains("Game Players(B) 1=0,0  2=1,1  3=-1,2  4=-1,3\n\n"));
}

TEST_F(PlayerSlots, IndicesAreChecked)
{
    CPlayerSlots slots;
    slots.SetGamePlayers(0, 0, 1, 7, -1, -1, -1, -1);
    EXPECT_EQ(slots.GetPlayerPosition(1), -1) << "position 7 taken as an empty slot";
    EXPECT_TRUE(Contains("out of range"));

    // One index above the slots and one below. Neither may be stored, and the count of assigned
    // controllers stays at 2 afterwards.
    slots.SetControllerAssignment(5, 2);
    slots.SetControllerAssignment(-1, 2);
    EXPECT_EQ(slots.GetControllerAssignment(4), -1);
    EXPECT_EQ(slots.GetControllerAssignment(-1), -1);
    EXPECT_EQ(slots.CountAssignedControllers(), 2);

    // Three refusals that return 0: slot 4 is past the last, model 10 equals the limit, and model
    // -1 is below zero. Slot 0 keeps model 0.
    EXPECT_EQ(slots.SetPlayerModel(4, 0, 10), 0);
    EXPECT_EQ(slots.SetPlayerModel(0, 10, 10), 0);
    EXPECT_EQ(slots.SetPlayerModel(0, -1, 10), 0);
    EXPECT_EQ(slots.GetPlayerModel(0), 0);
    // Model 9 is the highest allowed under a limit of 10.
    EXPECT_EQ(slots.SetPlayerModel(2, 9, 10), 1);
    EXPECT_EQ(slots.GetPlayerModel(2), 9);
    EXPECT_TRUE(Contains("Set Player Model 2, 9\n"));
}

TEST(DifficultyFactor, GrowsWithLevelRoundAndSet)
{
    // The level, round and set terms add up. The second row is 1/3 for level 2, 3/15 for arcade
    // round 4 and 1/45 for one set of three, which makes 0.5555556. The last row has the same
    // level and round, but its set term is a full 1/15.
    struct Case {
        int level, set, sets, mode, arcade, cup, rubber;
        float factor;
    } cases[] = {
        {1, 0, 3, 0, 1, 1, 1, 0.0f},
        {2, 1, 3, 3, 4, 1, 1, 0.5555556f},
        {3, 2, 3, 0, 1, 1, 1, 2.0f / 3.0f + 2.0f / 9.0f},
        {1, 0, 5, 4, 1, 2, 3, 7.0f / 60.0f},
        {2, 1, 0, 3, 4, 1, 1, 1.0f / 3.0f + 3.0f / 15.0f + 1.0f / 15.0f},   // SETSPERMATCH 0 taken as 1
    };
    for (const Case &c : cases) {
        CDifficultyInputs in;
        in.m_Level = c.level;
        in.m_CurrentSet = c.set;
        in.m_SetsPerMatch = c.sets;
        in.m_GameMode = c.mode;
        in.m_ArcadeRound = c.arcade;
        in.m_CupRound = c.cup;
        in.m_NextRubber = c.rubber;
        float f = GetDifficultyFactor(in);
        // A set count of zero used as a divisor would show up here as infinity or not a number.
        EXPECT_TRUE(std::isfinite(f));
        EXPECT_NEAR(f, c.factor, 1e-6f) << c.level << " " << c.set << " " << c.sets;
    }
}

// Spaces and digits count as much as letters, so a limit of 90 holds nine characters.
int TenPerLetter(const char *text) { return 10 * (int)strlen(text); }

TEST(ShortenNameToWidth, CutsEarlierWordsThenDropsLetters)
{
    // Earlier words shrink to their first letter from the left, one at a time, until the text
    // fits. "Abcd Efgh Ijk" measures 130, then "A Efgh Ijk" 100, then "A E Ijk" 70, which is
    // within 90. The number 12 is never cut. Once no earlier word can shrink, the last word loses
    // letters from its end.
    struct Case {
        const char *name;
        int width;
        const char *out;
    } cases[] = {
        {"Abc 12 Defgh", 120, "Abc 12 Defgh"},
        {"Abc 12 Defgh", 110, "A 12 Defgh"},
        {"Abc 12 Defgh", 90, "A 12 Defg"},
        {"Abc 12 Defgh", 60, "A 12 D"},
        {"Abcd Efgh", 80, "A Efgh"},
        {"Abcd Efgh", 50, "A Efg"},
        {"Abcd Efgh Ijk", 90, "A E Ijk"},
        {"Abcd", 20, "Ab"},
        {"Abcd", 0, ""},
        {"Abcd", -5, ""},
        {"", -5, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ShortenNameToWidth(c.name, c.width, TenPerLetter), c.out) << c.name << " " << c.width;

    // An empty text wider than the limit still stops.
    EXPECT_EQ(ShortenNameToWidth("Ab", 5, [](const char *t) { return 10 + 10 * (int)strlen(t); }), "");

    // Room for three letters and the terminator. The width of 1000 would let the whole name
    // through, so the cut comes from the buffer size alone.
    char out[4];
    ShortenNameToWidth(out, sizeof(out), "Abcdefg", 1000, TenPerLetter);
    EXPECT_STREQ(out, "Abc");
}

TEST(Pulse, BouncesBetweenZeroAndOne)
{
    // One pulse runs through the steps, so their order matters. From 0.5 a step of 0.75 would
    // reach 1.25 and is held at 1.0 rather than folded back; the next 0.25 goes down to 0.75. A
    // step of 1.0 is then held at 0.0, and the value climbs again.
    CPulse pulse;
    struct Step {
        float dt, value;
    } steps[] = {{0.5f, 0.5f}, {0.75f, 1.0f}, {0.25f, 0.75f}, {1.0f, 0.0f}, {0.25f, 0.25f}};
    for (const Step &s : steps) {
        pulse.Update(s.dt);
        EXPECT_FLOAT_EQ(pulse.Get(), s.value);
    }
}

} // namespace
