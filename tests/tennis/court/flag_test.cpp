// The flag: atlas cells, the drooping cloth, the pole, orientation, the wave
// against a fixed clock, and what a world and a menu render draw.
#include "Flag.h"
#include "PropsFixture.h"
#include "test_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Checks CFlag's geometry and drawing with two replaced inputs: the query that gives a texture
// dictionary for a slot, and the clock that drives the wave. Both are plain functions reading the
// variables here, so a test changes the atlas or the time by assigning to them. A flag takes its
// size, position and wind angle, Create builds cloth and pole from the atlas, and Render moves the
// cloth's vertices in place and draws them. The tests read the vertices from the flag or from the
// recorded draws.
RwTexDictionary *s_MenuSlot = nullptr;
int s_MenuSlotIndex = 0;
// Answers for one slot number, 5 after SetUp, and gives null for any other, so a query with the
// wrong slot finds no atlas.
RwTexDictionary *MenuSlots(int slot) { return slot == s_MenuSlotIndex ? s_MenuSlot : nullptr; }

uint32_t s_Now = 0;
uint32_t FixedClock() { return s_Now; }

class FlagTest : public PropsTest {
protected:
    void SetUp() override
    {
        PropsTest::SetUp();
        m_Atlas = AddTexture("flags");
        ASSERT_NE(m_Atlas, nullptr);
        s_MenuSlot = m_Dictionary;
        s_MenuSlotIndex = 5;
        // Query and clock are static, so they apply to every flag and TearDown has to reset them.
        CFlag::SetTexDictionaryQuery(MenuSlots);
        CFlag::SetClock(FixedClock);
        s_Now = 0;
    }
    void TearDown() override
    {
        CFlag::SetTexDictionaryQuery(nullptr);
        CFlag::SetClock(nullptr);
        PropsTest::TearDown();
    }
    // The cloth's texture-coordinate box, over the vertices that carry them.
    static void UVBox(const CFlag &flag, float *u0, float *v0, float *u1, float *v1)
    {
        *u0 = *v0 = 1e9f;
        *u1 = *v1 = -1e9f;
        for (int i = 0; i < flag.GetNumFlagVerts(); i++) {
            const RwIm3DVertex &v = flag.GetFlagVerts()[i];
            // White marks the vertices that carry coordinates, so the box is valid just until
            // SetColour repaints them. With 0x80FF0000 none would match and the box would stay at
            // its start values.
            if (v.color != 0xFFFFFFFFu)
                continue;  // the strip's joining vertices carry positions only
            *u0 = std::min(*u0, v.u), *u1 = std::max(*u1, v.u);
            *v0 = std::min(*v0, v.v), *v1 = std::max(*v1, v.v);
        }
    }
    RwTexture *m_Atlas = nullptr;
};

TEST_F(FlagTest, AtlasCellsRunDownEachColumnAndClampOutsideTheAtlas)
{
    // Four cells to a column: index / 4 is the column and index % 4 the row. Index 19 gives column
    // 4, row 3, so u = 4 * 0.1953125 = 0.78125 and v = 3 * 0.203125 = 0.609375. Index 20 clamps to
    // 19 and -3 to 0, and both leave a trace line.
    const struct {
        int index;
        float u, v;
        bool traced;
    } rows[] = {{0, 0.0f, 0.0f, false},        {3, 0.0f, 0.609375f, false},  {4, 0.1953125f, 0.0f, false},
                {5, 0.1953125f, 0.203125f, false}, {19, 0.78125f, 0.609375f, false}, {20, 0.78125f, 0.609375f, true},
                {-3, 0.0f, 0.0f, true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.index);
        Lines().clear();
        CFlag flag;
        flag.Create(row.index);
        float u0, v0, u1, v1;
        UVBox(flag, &u0, &v0, &u1, &v1);
        EXPECT_FLOAT_EQ(u0, row.u);
        EXPECT_FLOAT_EQ(v0, row.v);
        // One cell in size, so the cloth shows its own flag and nothing of the neighbours.
        EXPECT_FLOAT_EQ(u1, row.u + FLAG_CELL_U);
        EXPECT_FLOAT_EQ(v1, row.v + FLAG_CELL_V);
        EXPECT_EQ(Traced("outside the atlas"), row.traced);
    }
}

TEST_F(FlagTest, TheClothDroopsAndItsColumnsBunchTowardTheFarEdge)
{
    CFlag flag;
    flag.SetSize(2.0f, 1.5f, 4.0f);
    flag.Create(0);
    // Six bands of 104 vertices: 51 columns of two, plus one repeated vertex at either end.
    ASSERT_EQ(flag.GetNumFlagVerts(), 624);
    const RwIm3DVertex *v = flag.GetFlagVerts();
    float maxX = 0, minY = 1e9f, maxY = -1e9f;
    for (int i = 0; i < 624; i++)
        maxX = std::max(maxX, v[i].x), minY = std::min(minY, v[i].y), maxY = std::max(maxY, v[i].y);
    // The 50 column steps start at 2 / 50 = 0.04 and each is 0.965 times the one before. Their sum
    // is 0.04 * (1 - 0.965^50) / 0.035, about 0.950, so the cloth is less than half its nominal
    // width of 2.
    EXPECT_NEAR(maxX, 0.950f, 0.001f);
    EXPECT_FLOAT_EQ(maxY, 1.5f);
    EXPECT_FLOAT_EQ(minY, -1.5f);
    // The far edge spans -H to 0; the second column lies one step (W / 50) out.
    float farLow = 1e9f, farHigh = -1e9f;
    // The exact comparison works because the vertices of the last column share one x value.
    for (int i = 0; i < 624; i++)
        if (v[i].x == maxX)
            farLow = std::min(farLow, v[i].y), farHigh = std::max(farHigh, v[i].y);
    // At the pole the cloth reaches up to 1.5; at the far edge it spans -1.5 to 0, a droop of one
    // full cloth height.
    EXPECT_FLOAT_EQ(farLow, -1.5f);
    EXPECT_NEAR(farHigh, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(v[3].x, 0.04f);
    EXPECT_FLOAT_EQ(v[5].x, 0.04f + 0.04f * 0.965f);
    // Each band is one strip piece of 104 vertices, opened and closed by repeats.
    for (int band = 0; band < 6; band++) {
        // The repeats make triangles without area, which join the bands into a single strip.
        const RwIm3DVertex *b = v + band * 104;
        EXPECT_FLOAT_EQ(b[0].x, 0.0f);
        // Band 0 starts at 1.5 / 6 = 0.25 and band 5 at 1.5, so the bands run from bottom to top.
        EXPECT_FLOAT_EQ(b[0].y, 1.5f * (band + 1) / 6.0f);
        EXPECT_EQ(b[103].x, b[102].x);
        EXPECT_EQ(b[103].y, b[102].y);
    }
    // The cloth hangs from the pole's top: the origin is raised by P - H.
    EXPECT_FLOAT_EQ(flag.GetFlagPos().y, 2.5f);
}

TEST_F(FlagTest, ThePoleIsOneCrossedStrip)
{
    CFlag flag;
    flag.SetSize(2.0f, 1.0f, 3.0f);
    flag.Create(0);
    ASSERT_EQ(flag.GetNumPoleVerts(), 10);
    // Each row is y, z, u, v, and x is 0 for all of them. y alternates between the foot at 0 and
    // the top at 3, and the last two rows repeat the first two.
    const float want[10][4] = {{0, -0.1f, 0, 0}, {3, -0.1f, 1, 0}, {0, 0, 0, 1},     {3, -0.1f, 1, 1},
                               {0, 0.1f, 0, 0},  {3, 0.1f, 1, 0},  {0, 0, 0, 1},     {3, -0.1f, 1, 1},
                               {0, -0.1f, 0, 0}, {3, -0.1f, 1, 0}};
    for (int i = 0; i < 10; i++) {
        const RwIm3DVertex &v = flag.GetPoleVerts()[i];
        EXPECT_EQ(v.x, 0.0f) << i;
        EXPECT_FLOAT_EQ(v.y, want[i][0]) << i;
        EXPECT_FLOAT_EQ(v.z, want[i][1]) << i;
        EXPECT_EQ(v.u, want[i][2]) << i;
        EXPECT_EQ(v.v, want[i][3]) << i;
        EXPECT_EQ(v.color, 0xFFFFFFFFu) << i;
    }
}

TEST_F(FlagTest, WindAngleOrientsTheCloth)
{
    const struct {
        float angle;
        RwV3d at, right;
    } rows[] = {{90, {1, 0, 0}, {0, 0, -1}}, {0, {0, 0, -1}, {-1, 0, 0}}, {180, {0, 0, 1}, {1, 0, 0}}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.angle);
        CFlag flag;
        flag.SetWindAngle(row.angle);
        EXPECT_NEAR(flag.GetAt().x, row.at.x, 1e-6f);
        EXPECT_NEAR(flag.GetAt().z, row.at.z, 1e-6f);
        EXPECT_NEAR(flag.GetRight().x, row.right.x, 1e-6f);
        EXPECT_NEAR(flag.GetRight().z, row.right.z, 1e-6f);
        EXPECT_EQ(flag.GetAt().y, 0.0f);
        EXPECT_EQ(flag.GetRight().y, 0.0f);
    }
}

TEST_F(FlagTest, TheCourtOrderPlacesTheClothWithTheSizesInForceAtCreate)
{
    CFlag flag;
    // The cloth's y is the position plus pole height less cloth height: 2 + (2 - 1) = 3.
    flag.SetPosition(1.0f, 2.0f, 3.0f);
    // Placed with the default sizes (pole 2, cloth 1)...
    EXPECT_FLOAT_EQ(flag.GetFlagPos().y, 3.0f);
    flag.SetWindAngle(90.0f);
    flag.SetSize(3.0f, 1.0f, 6.0f);
    flag.Create(0);
    // ...and placed again by the build.
    EXPECT_FLOAT_EQ(flag.GetFlagPos().y, 7.0f);
    EXPECT_FLOAT_EQ(flag.GetPolePos().x, 1.0f);
    EXPECT_FLOAT_EQ(flag.GetPolePos().z, 3.0f);
}

TEST_F(FlagTest, TheWaveMovesOnlyZAwayFromThePoleAndRepeatsWithTheMaskedClock)
{
    CFlag flag;
    flag.Create(2);
    // Copied, because Render writes the wave into the flag's own vertices.
    std::vector<RwIm3DVertex> rest(flag.GetFlagVerts(), flag.GetFlagVerts() + flag.GetNumFlagVerts());
    // The clock is used modulo 0x8000, so 0x8000 + 12345 must give the same cloth as 12345. The
    // last value tries the largest clock.
    const uint32_t clocks[] = {0, 1, 12345, 0x7FFF, 0x8000 + 12345, 0xFFFFFFFFu};
    std::vector<float> zAt12345;
    for (uint32_t clock : clocks) {
        SCOPED_TRACE(clock);
        s_Now = clock;
        flag.Render(false);
        const RwIm3DVertex *v = flag.GetFlagVerts();
        std::vector<float> z;
        bool moved = false;
        for (int i = 0; i < flag.GetNumFlagVerts(); i++) {
            EXPECT_EQ(v[i].x, rest[i].x);
            EXPECT_EQ(v[i].y, rest[i].y);
            // Up to 0.1 from the pole the cloth is held still; beyond that at least one vertex has
            // to move.
            if (v[i].x <= 0.1f) {
                EXPECT_EQ(v[i].z, 0.0f) << i;
            } else {
                moved |= v[i].z != 0.0f;
            }
            // 0.1 is the amplitude of the wave, so z stays within it on both sides.
            EXPECT_LE(std::fabs(v[i].z), 0.1f);
            z.push_back(v[i].z);
        }
        EXPECT_TRUE(moved);
        // Holds for two of the clocks: the first stores its z values and the second is compared
        // with them.
        if ((clock & 0x7FFF) == 12345) {
            if (zAt12345.empty()) {
                zAt12345 = z;
            } else {
                EXPECT_EQ(z, zAt12345);
            }
        }
    }
    // One vertex against the wave's formula.
    s_Now = 1000;
    flag.Render(false);
    const RwIm3DVertex &v = flag.GetFlagVerts()[60];
    const float pi = 3.14159265358979f;
    // The time term grows by 64 * pi over 32768 ticks. That is 32 whole turns, so the wave does
    // not jump when the masked clock returns to 0, and one turn takes 1024 ticks.
    const float want = 0.1f * std::sin(v.y / 0.1f + pi * v.x / 0.45f * (v.y + 0.2f) + 64.0f * pi * 1000.0f / 32768.0f);
    EXPECT_NEAR(v.z, want, 1e-5f);
}

TEST_F(FlagTest, SetColourPacksAlphaAndRed)
{
    CFlag flag;
    flag.Create(0);
    // The arguments are red, green, blue, alpha, while the packed colour has alpha on top: 128
    // becomes 0x80 and red 255 the FF below it. The joining vertices are coloured too.
    flag.SetColour(255, 0, 0, 128);
    for (int i = 0; i < flag.GetNumFlagVerts(); i++)
        ASSERT_EQ(flag.GetFlagVerts()[i].color, 0x80FF0000u) << i;
}

TEST_F(FlagTest, AWorldRenderDrawsClothAndPoleAndAMenuRenderTheClothOnly)
{
    RwTexture *pole = AddTexture("flagpole.bmp");
    ASSERT_NE(pole, nullptr);
    // The pole texture comes from the current dictionary, not from the slot query, so this has to
    // precede Create.
    RwTexDictionarySetCurrent(m_Dictionary);
    CFlag flag;
    flag.SetPosition(2.0f, 0.0f, -3.0f);
    flag.Create(7);
    ASSERT_EQ(flag.GetPoleTexture(), pole);
    const struct {
        bool inMenu;
        size_t draws;
    } rows[] = {{false, 2}, {true, 1}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.inMenu);
        // Set to a value the flag does not use itself, so that restoring it can be seen, and set
        // before the record is cleared, so that it does not count as the flag's first state.
        RwRenderStateSet(rwRENDERSTATECULLMODE, (void *)(uintptr_t)rwCULLMODECULLBACK);
        ClearRecord();
        flag.Render(row.inMenu);
        ASSERT_EQ(Draws().size(), row.draws);
        EXPECT_EQ(Draws()[0].vertices.size(), 624u);
        EXPECT_EQ(Draws()[0].vertices[0].u, flag.GetFlagVerts()[0].u);
        // The cloth is drawn first and the pole second; a menu render stops after the cloth.
        if (row.draws == 2) {
            EXPECT_EQ(Draws()[1].vertices.size(), 10u);
        }
        // Culling is off while drawing and put back afterwards.
        const auto states = States();
        EXPECT_EQ(states.front(), std::make_pair(rwRENDERSTATECULLMODE, (uintptr_t)rwCULLMODECULLNONE));
        EXPECT_EQ(LastSet(rwRENDERSTATECULLMODE), rwCULLMODECULLBACK);
        // The cloth tiles, so it draws with wrap addressing; in a menu the
        // overlay takes over again afterwards with its own clamp addressing.
        EXPECT_NE(std::find(states.begin(), states.end(),
                            std::make_pair(rwRENDERSTATETEXTUREADDRESS, (uintptr_t)rwTEXTUREADDRESSWRAP)),
                  states.end());
        EXPECT_EQ(LastSet(rwRENDERSTATETEXTUREADDRESS),
                  row.inMenu ? rwTEXTUREADDRESSCLAMP : rwTEXTUREADDRESSWRAP);
        // The texture bound last belongs to whatever was drawn last: the pole in the world, the
        // cloth's atlas in a menu.
        const std::intptr_t raster = (std::intptr_t)RwTextureGetRaster(row.inMenu ? m_Atlas : pole);
        EXPECT_EQ(LastSet(rwRENDERSTATETEXTURERASTER), raster);
    }
}

TEST_F(FlagTest, WithoutTheAtlasNoClothIsBuiltAndAnEarlierOneStays)
{
    CFlag bare;
    // Without a query there is no atlas, and Create then builds neither cloth nor pole, which
    // leaves Render nothing to draw.
    CFlag::SetTexDictionaryQuery(nullptr);
    bare.Create(0);
    EXPECT_EQ(bare.GetNumFlagVerts(), 0);
    EXPECT_EQ(bare.GetNumPoleVerts(), 0);
    ClearRecord();
    bare.Render(false);
    EXPECT_TRUE(Draws().empty());

    CFlag::SetTexDictionaryQuery(MenuSlots);
    CFlag flag;
    flag.Create(1);
    // The query stays installed but now returns null. Create(6) gives up before touching the flag,
    // which keeps the texture and vertices from Create(1).
    s_MenuSlot = nullptr;
    flag.Create(6);
    EXPECT_EQ(flag.GetFlagTexture(), m_Atlas);
    EXPECT_EQ(flag.GetNumFlagVerts(), 624);
}

} // namespace

namespace {

TEST_F(FlagTest, RenderingTakesNoEngineMemory)
{
    CFlag flag;
    flag.Create(4);
    // One render before the count is taken, so memory that a first draw may need is left out.
    flag.Render(false);
    const int before = ostelin::test::TestMemory::Get().allocations;
    // Even clocks render in a menu and odd ones in the world, so both paths are covered while the
    // wave moves on by 17 ticks a frame.
    for (uint32_t clock = 0; clock < 30; clock++) {
        s_Now = clock * 17;
        flag.Render(clock % 2 == 0);
    }
    // Counts allocations made, not those still live, so memory taken and freed within a frame
    // would show as well.
    EXPECT_EQ(ostelin::test::TestMemory::Get().allocations, before);
}

} // namespace
