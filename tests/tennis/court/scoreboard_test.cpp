// The scoreboards: the digital board's columns, points and names, its redraw
// once however often marked, and the 3D boards' visibility by facing, their
// split point texts and cut names.
#include "CourtScoreboards.h"
#include "FakeScoreboardHost.h"
#include "PropsFixture.h"
#include "ScoreboardTexture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Feeds match state to the scoreboards through a fake host and checks the texts, positions and
// text blocks they send back. The host is installed globally before each test and removed after
// it, so boards made inside a test need no reference to it. The digital board draws in Redraw, and
// only after MarkDirty; the 3D boards draw on every Render, or directly through DrawBoard. The
// host's record grows until a test clears it, so most loops empty m_Texts before each row.
class ScoreboardTest : public PropsTest {
protected:
    void SetUp() override
    {
        PropsTest::SetUp();
        SetScoreboardHost(&m_Host);
    }
    void TearDown() override
    {
        SetScoreboardHost(nullptr);
        PropsTest::TearDown();
    }
    // Gives the x of each games figure in one team's row, in drawing order. Font 9 separates them
    // from the points, which use font 10.
    std::vector<float> Columns(float y)
    {
        std::vector<float> xs;
        for (const auto &t : m_Host.m_Texts)
            if (t.y == y && t.font == 9)
                xs.push_back(t.x);
        return xs;
    }
    FakeScoreboardHost m_Host;
};

TEST_F(ScoreboardTest, DigitalBoardColumnsAndPointsByMatchState)
{
    // Columns are 24 apart and start at 234 - 24 * set. During play they run to 234, so set 2
    // gives 186, 210 and 234. Once the match is over they stop at 210, leaving one column for each
    // set counted, and the points are gone.
    const struct {
        int set, over;
        std::vector<float> columns;
        bool points;
    } rows[] = {{2, 0, {186, 210, 234}, true}, {0, 0, {234}, true}, {2, 1, {186, 210}, false},
                {3, 2, {162, 186, 210}, false}, {0, 1, {}, false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.set << " over " << row.over);
        m_Host.m_Texts.clear();
        m_Host.m_Set = row.set;
        m_Host.m_Over = row.over;
        CScoreboardTexture board;
        board.MarkDirty();
        board.Redraw();
        EXPECT_EQ(Columns(45), row.columns);
        EXPECT_EQ(Columns(66), row.columns);
        // Team 1's games of the first column's set.
        if (!row.columns.empty()) {
            EXPECT_EQ(m_Host.Find("10").size(), 1u);
        }
        EXPECT_EQ(m_Host.Find("15").size(), row.points ? 1u : 0u);
    }
}

TEST_F(ScoreboardTest, DigitalBoardPointTextsAndNames)
{
    // A single character starts 15 further right than a two-character text, at 213 instead of 198.
    const struct {
        const char *points;
        float x;
    } rows[] = {{"0", 213}, {"15", 198}, {"Av", 198}, {"", 198}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.points);
        m_Host.m_Texts.clear();
        m_Host.m_Points[0] = row.points;
        CScoreboardTexture board;
        board.MarkDirty();
        board.Redraw();
        const auto found = m_Host.Find(row.points);
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found[0].x, row.x);
        EXPECT_EQ(found[0].y, 3.0f);
        EXPECT_EQ(found[0].font, 10);
    }
    // Singles: the two names and "VS"; doubles: four names; a player missing: none.
    const struct {
        bool singles;
        std::vector<std::string> names;
        size_t texts;
    } cases[] = {{true, {"A", "B"}, 3}, {false, {"A", "B", "C", "D"}, 5}, {false, {"A", "B", "C", ""}, 0},
                 {true, {"A", ""}, 0}};
    for (const auto &c : cases) {
        m_Host.m_Texts.clear();
        m_Host.m_Singles = c.singles;
        m_Host.m_Names = c.names;
        // With the match over at set 0 there are no games columns and no points, so the count is
        // the names plus "VS": 2 + 1 or 4 + 1.
        m_Host.m_Over = 1;
        m_Host.m_Set = 0;
        CScoreboardTexture board;
        board.MarkDirty();
        board.Redraw();
        EXPECT_EQ(m_Host.m_Texts.size(), c.texts);
        EXPECT_EQ(m_Host.Find("VS").size(), c.texts ? 1u : 0u);
    }
}

TEST_F(ScoreboardTest, MarkedTwiceRedrawsOnce)
{
    CScoreboardTexture board;
    // A new board is not marked, so this call must not reach the host at all.
    board.Redraw();
    EXPECT_TRUE(m_Host.m_Calls.empty());
    board.MarkDirty();
    board.MarkDirty();
    board.Redraw();
    board.Redraw();
    EXPECT_EQ(m_Host.m_Calls, (std::vector<std::string>{"begin update", "begin text", "end text", "end update"}));
    EXPECT_TRUE(Traced("Updating Game Score 12.5"));
}

TEST_F(ScoreboardTest, BoardsAreDrawnOnlyWhenTheCameraFacesThem)
{
    // d is the board's heading less the camera's, in degrees, and is not wrapped: 350 - 10 counts
    // as 340 and is drawn, though the directions are 20 apart. The row with camera x 0.2 has d of
    // about 78.7, so the limit lies between 22.9 and that.
    const struct {
        RwV3d boardAt, cameraAt;
        bool drawn;
    } rows[] = {
        {{0, 0, 1}, {0, 0, 1}, false},      // d = 0: seen from behind
        {{0, 0, -1}, {0, 0, 1}, true},      // d = 180
        {{0, 0, 1}, {0, 0, -1}, true},      // d = -180
        {{1, 0, 0}, {0, 0, 1}, true},       // d = 90
        {{1, 0, 0}, {0.2f, 0, 1}, true},    // d just under 90
        {{std::sin(0.4f), 0, std::cos(0.4f)}, {0, 0, 1}, false},  // d = 22.9
        {{std::sin(-0.1745f), 0, std::cos(-0.1745f)}, {std::sin(0.1745f), 0, std::cos(0.1745f)}, true},  // 350 - 10
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.boardAt.x << "," << row.boardAt.z);
        m_Host.m_Texts.clear();
        m_Host.m_At = row.cameraAt;
        CCourtScoreboards boards;
        const RwV3d pos = {0, 5, -20}, up = {0, 1, 0};
        boards.AddBoard(&pos, &row.boardAt, &up, 4);
        boards.Render();
        EXPECT_EQ(!m_Host.m_Texts.empty(), row.drawn);
    }
    m_Host.m_Texts.clear();
    m_Host.m_DefaultView = true;
    DrawBoard({0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 1);
    EXPECT_TRUE(m_Host.m_Texts.empty()) << "not in the first default game view";
}

TEST_F(ScoreboardTest, ABoardSplitsTwoCharacterPointsAndCutsLongNames)
{
    const float a = 2.0f;
    m_Host.m_Points[0] = "Av";
    m_Host.m_Points[1] = "0";
    m_Host.m_Names = {std::string(200, 'x'), "bo dix"};
    DrawBoard({1, 2, 3}, {0, 0, -1}, {0, 1, 0}, a);
    // Each board takes three text blocks, the names in block 0 and the points in block 1. The
    // second DrawBoard below therefore starts at matrix 3.
    ASSERT_EQ(m_Host.m_Blocks, 3);
    const auto A = m_Host.Find("A"), v = m_Host.Find("v"), zero = m_Host.Find("0");
    ASSERT_EQ(A.size(), 1u);
    ASSERT_EQ(v.size(), 1u);
    ASSERT_EQ(zero.size(), 1u);
    EXPECT_FLOAT_EQ(A[0].x, 0.27f * a);
    EXPECT_FLOAT_EQ(v[0].x, 0.48f * a);
    // A lone character takes the right-hand place, where the second of two would stand: 0.48 * 2 =
    // 0.96.
    EXPECT_FLOAT_EQ(zero[0].x, 0.48f * a);
    EXPECT_FLOAT_EQ(zero[0].y, -0.33f * a);
    EXPECT_FLOAT_EQ(A[0].size, 1.2f * 0.72f * a);
    EXPECT_EQ(A[0].block, 1);
    // An empty point text draws nothing past its end.
    m_Host.m_Texts.clear();
    m_Host.m_Points[1] = "";
    DrawBoard({1, 2, 3}, {0, 0, -1}, {0, 1, 0}, a);
    // Names: upper case, cut to 63 characters.
    ASSERT_EQ(m_Host.Find("BO DIX").size(), 1u);
    EXPECT_EQ(m_Host.Find(std::string(63, 'X')).size(), 1u);
    EXPECT_FLOAT_EQ(m_Host.Find("BO DIX")[0].y, -0.48f * a);
    // Blocks: names in the board's frame, points 0.9 a to the board's left.
    const RwMatrix &names = m_Host.m_Matrices[3], &points = m_Host.m_Matrices[4];
    EXPECT_FLOAT_EQ(names.pos.x, 1.0f);
    EXPECT_FLOAT_EQ(names.right.x, -1.0f);  // up x at
    // The board's right is -x, so its left is +x: 1 + 0.9 * 2 = 2.8.
    EXPECT_FLOAT_EQ(points.pos.x, 1.0f + 0.9f * a);
    EXPECT_FLOAT_EQ(points.pos.y, 2.0f - 0.03f * a);
}

// Boards past the limit are ignored without disturbing those already added. All 32 face the
// camera, so the render gives 32 * 3 = 96 blocks.
TEST_F(ScoreboardTest, AddBoardStopsAtThirtyTwo)
{
    CCourtScoreboards boards;
    const RwV3d pos = {0, 0, 0}, at = {0, 0, -1}, up = {0, 1, 0};
    for (int i = 0; i < 40; i++)
        boards.AddBoard(&pos, &at, &up, 1);
    EXPECT_EQ(boards.GetNumBoards(), 32);
    boards.Render();
    EXPECT_EQ(m_Host.m_Blocks, 32 * 3);
}

} // namespace
