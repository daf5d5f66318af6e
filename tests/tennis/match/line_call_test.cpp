// Line calls of the match state as a table: point, end, box and leeway against
// in or out and the distance to the nearest line; the bounds are inclusive.
#include "FakeGameStateHost.h"
#include "GameState.h"

#include <gtest/gtest.h>

namespace {

// One ball position and the verdict expected for it. A box of -1 tests the whole half of the court
// instead of a service box. x and z are metres from the middle of the net, so end 0 is the half at
// positive z and end 1 the half at negative z.
struct LineCallRow {
    const char *name;
    int mode;
    bool singles;
    float x, z;
    int end, box;
    float leeway;
    bool in;
    float distance; // < 0: not checked
};

TEST(LineCalls, PointsAgainstHalvesAndServiceBoxes)
{
    // The expected distances follow from lines at z 6.495 (service), z 11.98 (base), x 4.192
    // (singles) and x 5.5325 (doubles): x = 5 is 5 - 4.192 = 0.808 outside in singles but 5.5325 -
    // 5 = 0.5325 inside in doubles.
    const LineCallRow rows[] = {
        {"serve on the far service line", 2, true, 1.0f, 6.495f, 0, 0, 0.0f, true, 0.0f},
        {"serve 1 mm long", 2, true, 1.0f, 6.496f, 0, 0, 0.0f, false, 0.001f},
        {"serve on the centre line", 2, true, 0.0f, 3.0f, 0, 0, 0.0f, true, 0.0f},
        {"serve into the wrong box", 2, true, -1.0f, 3.0f, 0, 0, 0.0f, false, -1.0f},
        {"box 1 at end 0 is at negative x", 2, true, -1.0f, 3.0f, 0, 1, 0.0f, true, -1.0f},
        {"box 0 at end 1", 2, true, -1.0f, -3.0f, 1, 0, 0.0f, true, -1.0f},
        {"box 1 at end 1", 2, true, 1.0f, -3.0f, 1, 1, 0.0f, true, -1.0f},
        {"box 1 at end 1, wrong half", 2, true, 1.0f, 3.0f, 1, 1, 0.0f, false, -1.0f},
        {"0.1 inside the baseline, 2 m from the side line", 2, true, 2.192f, 11.88f, 0, -1, 0.0f, true, 0.1f},
        {"0.1 from the net edge", 2, true, 0.0f, 0.1f, 0, -1, 0.0f, true, 0.1f},
        {"on the singles side line", 2, true, 4.192f, 5.0f, 0, -1, 0.0f, true, 0.0f},
        {"doubles alley in singles", 2, true, 5.0f, 5.0f, 0, -1, 0.0f, false, 0.808f},
        {"doubles alley in doubles", 2, false, 5.0f, 5.0f, 0, -1, 0.0f, true, 0.5325f},
        {"far from every line", 2, true, 0.0f, -6.0f, 1, -1, 0.0f, true, 4.192f},
        {"beyond the band of both lines", 2, true, 8.0f, 15.0f, 0, -1, 0.0f, false, 100.0f},
        {"other end's half", 2, true, 0.0f, 5.0f, 1, -1, 0.0f, false, -1.0f},
        {"leeway 0.45: 0.3 m wide is played", 2, true, 4.492f, 5.0f, 0, -1, 0.45f, true, -1.0f},
        {"leeway 0.45: 0.5 m wide is let go", 2, true, 4.692f, 5.0f, 0, -1, 0.45f, false, -1.0f},
        {"practice widens the box past the centre", 6, true, -0.05f, 3.0f, 0, 0, 0.0f, true, -1.0f},
        {"practice box 1 at end 1", 6, true, -0.05f, -3.0f, 1, 1, 0.0f, true, -1.0f},
        {"practice doubles is not widened", 6, false, -0.05f, 3.0f, 0, 0, 0.0f, false, -1.0f},
        {"practice beyond the slack", 6, true, -0.09f, 3.0f, 0, 0, 0.0f, false, -1.0f},
        {"mode 1 calls everything in", 1, true, 30.0f, 30.0f, 0, -1, 0.0f, true, -1.0f},
    };
    for (const LineCallRow &row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh state for each row keeps a distance stored by an earlier row from passing for
        // this one's.
        CGameState state;
        state.SetGameMode(row.mode);
        state.SetSingles(row.singles);
        const RwV3d point = {row.x, 0.0f, row.z};
        EXPECT_EQ(state.WasBallIn(&point, row.end, row.box, row.leeway), row.in);
        // The leeway rows carry -1 because a judgement with leeway does not store its distance.
        if (row.distance >= 0.0f) {
            EXPECT_NEAR(state.GetLineDistanceAbs(), row.distance, 1e-5f);
        }
    }
}

TEST(LineCalls, OnlyAJudgementWithoutLeewayKeepsTheDistance)
{
    CGameState state;
    const RwV3d near = {0.0f, 0.0f, 11.88f};
    const RwV3d far = {0.0f, 0.0f, 6.0f};
    state.WasBallIn(&near, 0, -1, 0.0f);
    // This point is 4.192 from its nearest line, so a distance overwritten by the call with leeway
    // would show as 4.192 instead of the 0.1 from the baseline.
    state.WasBallIn(&far, 0, -1, 0.45f);
    EXPECT_NEAR(state.GetLineDistanceAbs(), 0.1f, 1e-5f);
    // A null point must be answered with out.
    EXPECT_FALSE(state.WasBallIn(nullptr, 0, -1, 0.0f));
}

} // namespace
