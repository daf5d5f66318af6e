// Crowd creation: the conditioning of the base into quads, the strips laid on
// the grid rows, the layout drawn from the random stream, the animation time,
// the parameter copy and texture references, and the refusal of hostile bases
// and parameters with nothing leaked and the base unchanged.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "crowd_fixture.h"

namespace ostelin::test
{
namespace
{

using CrowdCreateTest = CrowdTest;

// Reads the first texture coordinate set by vertex index. The geometry must have such a set, and
// the index is not checked here.
const RwTexCoords &UV(const RpGeometry *g, RwUInt16 v) { return g->texCoords[0][v]; }

// Every quad q of a conditioned base: triangle 2q is (bottom-left, bottom-right, top-left) and
// 2q + 1 (top-right, top-left, bottom-right) of one grid cell; the mesh indices follow.
void ExpectConditioned(const RpGeometry *g)
{
    ASSERT_EQ(0, g->numTriangles % 2);
    for (RwInt32 q = 0; q < g->numTriangles / 2; q++)
    {
        const RpTriangle &a = g->triangles[2 * q];
        const RpTriangle &b = g->triangles[2 * q + 1];
        // The corners are named by their place in the two triangles, and the checks below then
        // show that their coordinates fit those names.
        const RwTexCoords &bl = UV(g, a.vertIndex[0]), &br = UV(g, a.vertIndex[1]), &tl = UV(g, a.vertIndex[2]);
        const RwTexCoords &tr = UV(g, b.vertIndex[0]);
        EXPECT_EQ(bl.v, br.v) << "quad " << q;
        EXPECT_EQ(tl.v, tr.v) << "quad " << q;
        // Texture v grows downwards, so the top edge of a quad has the smaller v.
        EXPECT_LT(tl.v, bl.v) << "quad " << q;
        EXPECT_EQ(bl.u, tl.u) << "quad " << q;
        EXPECT_EQ(br.u, tr.u) << "quad " << q;
        EXPECT_LT(bl.u, br.u) << "quad " << q;
        // The two triangles must share the diagonal by vertex index and not just by equal
        // coordinates. The second triangle runs along it in the opposite direction, which gives
        // both the same winding.
        EXPECT_EQ(b.vertIndex[1], a.vertIndex[2]) << "quad " << q;
        EXPECT_EQ(b.vertIndex[2], a.vertIndex[1]) << "quad " << q;
    }
    // The first mesh record is taken to lie directly behind the mesh header. Its fields are read
    // only after the next check has shown that there is exactly one mesh.
    const auto *mesh = reinterpret_cast<const RpMesh *>(g->mesh + 1);
    ASSERT_EQ(1, g->mesh->numMeshes);
    // A triangle list has three indices per triangle and in the same order, so index 3t + k can be
    // held against corner k of triangle t. Changing the triangles without the mesh would leave the
    // two out of step.
    ASSERT_EQ(static_cast<RwUInt32>(3 * g->numTriangles), mesh->numIndices);
    for (RwInt32 t = 0; t < g->numTriangles; t++)
        for (int k = 0; k < 3; k++)
            EXPECT_EQ(g->triangles[t].vertIndex[k], mesh->indices[3 * t + k]);
    // Everything in the geometry has to be marked as changed, otherwise data instanced before the
    // rebuild could still be drawn.
    EXPECT_EQ(rpGEOMETRYLOCKALL, g->lockedSinceInstance);
}

// Runs both diagonals through creation, once with the triangles as the grid lists them and once
// shuffled. The result must have the same form each time, so neither the original diagonal nor the
// order of the list may matter.
TEST_F(CrowdCreateTest, EveryQuadIsRebuiltAlongTheTopLeftDiagonal)
{
    ASSERT_TRUE(StartCrowd());
    struct Case
    {
        const char *name;
        bool tlbr;
        std::vector<int> order;   // triangle order of the grid's list; empty: as built
    };
    // In the reordered lists the first triangle's first later candidate shares a vertical or
    // horizontal edge with it (a neighbouring cell), which must not pair.
    const Case cases[] = {
        {"top-left diagonal", true, {}},
        {"top-right diagonal", false, {}},
        {"neighbours first, top-left", true, {1, 2, 0, 3, 5, 6, 4, 7}},
        {"neighbours first, top-right", false, {0, 5, 3, 1, 4, 2, 6, 7}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        BaseDesc desc = GridBase(2, 2, c.tlbr);
        if (!c.order.empty())
        {
            std::vector<BaseTriangle> reordered;
            for (int i : c.order)
                reordered.push_back(desc.triangles[static_cast<size_t>(i)]);
            // The order lists name each of the 8 triangles of the 2 x 2 grid once, so the shuffled
            // base has the same triangles as the plain one.
            desc.triangles = reordered;
        }
        RpAtomic *base = MakeBase(desc);
        RpCrowd *crowd = Create(Param(base));
        ASSERT_NE(nullptr, crowd);
        // Creation rebuilds the caller's own geometry in place, so the check reads the base and
        // not the crowd.
        ExpectConditioned(RpAtomicGetGeometry(base));
        EXPECT_EQ(0u, DebugRecorder::Get().Count(rwDEBUGASSERT));
    }
}

// The billboard geometry's strips: (bottom y, people width in atlas u) in order.
struct Strip
{
    // Height at which the strip stands, taken from its first vertex.
    RwReal y;
    // Share of the atlas that the strip spans: 1.0 is one full row of columns, and with 4 columns
    // a single person is 0.25.
    RwReal width;
};
// Each strip has four vertices of its own, with the first two as the left and right ends of its
// bottom edge. Their difference in u is the width, and the vertices from b + 2 on are higher up.
std::vector<Strip> Strips(const RpCrowd *crowd)
{
    const RpGeometry *g = RpAtomicGetGeometry(crowd->staticBB.atomic);
    std::vector<Strip> strips;
    for (RwInt32 b = 0; b + 3 < g->numVertices; b += 4)
        strips.push_back({g->morphTarget[0].verts[b].y, g->texCoords[0][b + 1].u - g->texCoords[0][b].u});
    return strips;
}

TEST_F(CrowdCreateTest, StripsLieOnTheGridRowsInsideEachQuad)
{
    ASSERT_TRUE(StartCrowd());
    // Quad 1 spans v 0..1: rows 0, 0.1 ... 0.9, none on its bottom edge. Quad 2 spans v 0.02..0.08:
    // 0.2 to 0.8 grid rows, none.
    BaseDesc desc = GridBase(1, 1, true);
    // With 10 rows per unit of v, 0.02 and 0.08 become 0.2 and 0.8. No whole number lies between
    // them, so this quad gets no strip however wide it is.
    BaseDesc thin = GridBase(1, 1, false, 2.0f, 3.0f, 0.02f, 0.08f);
    for (BaseTriangle t : thin.triangles)
    {
        // The thin quad's vertices are appended behind the four of the first quad, so its indices
        // have to move up by 4.
        t.a += 4, t.b += 4, t.c += 4;
        desc.triangles.push_back(t);
    }
    desc.vertices.insert(desc.vertices.end(), thin.vertices.begin(), thin.vertices.end());
    RpCrowd *crowd = Create(Param(MakeBase(desc), 4, 10));
    ASSERT_NE(nullptr, crowd);
    const std::vector<Strip> strips = Strips(crowd);
    // All ten strips belong to the first quad. An eleventh would mean that the row at v = 1 on the
    // bottom edge was counted, or that the thin quad got a row.
    ASSERT_EQ(10u, strips.size());
    // Rows go down as v grows: strip 0 lies at y 0, strip 3 at -0.3 and strip 9 at -0.9.
    for (size_t k = 0; k < strips.size(); k++)
        EXPECT_NEAR(-0.1f * static_cast<RwReal>(k), strips[k].y, 1e-5f) << "strip " << k;
    const RpGeometry *g = RpAtomicGetGeometry(crowd->staticBB.atomic);
    // Upright by the height, people one atlas column each (densityU 4 over u 0..1, 4 columns).
    EXPECT_FLOAT_EQ(0.25f, g->morphTarget[0].verts[2].y - g->morphTarget[0].verts[0].y);
    // Density 4 over a quad one unit wide gives 4 people, and 4 people over 4 atlas columns give a
    // width of exactly 1.
    EXPECT_FLOAT_EQ(1.0f, strips[0].width);
}

TEST_F(CrowdCreateTest, PeopleAlongAStripRoundToTheNearestWhole)
{
    ASSERT_TRUE(StartCrowd());
    struct Case
    {
        // At density 10 a quad up to u 0.25 has room for 2.5 people and one up to 0.24 for 2.4.
        // The two values lie on either side of the rounding step.
        RwReal u1;        // quad from u 0 to u1 at densityU 10: width 10 x u1 people
        // The whole number expected after rounding: 3 for 2.5 people and 2 for 2.4.
        RwReal people;
    };
    for (const Case c : {Case{0.25f, 3.0f}, Case{0.24f, 2.0f}})
    {
        RpCrowd *crowd = Create(Param(MakeBase(GridBase(1, 1, true, 0.0f, c.u1)), 10, 4));
        ASSERT_NE(nullptr, crowd);
        // The strip's width is the number of people divided by the 4 atlas columns, so 3 people
        // give 0.75 and 2 give 0.5.
        for (const Strip &s : Strips(crowd))
            EXPECT_FLOAT_EQ(c.people / 4.0f, s.width) << "u1 " << c.u1;
    }
}

TEST_F(CrowdCreateTest, TheLayoutFollowsTheRandomStreamFromTheStart)
{
    ASSERT_TRUE(StartCrowd());
    RpCrowd *crowd = Create(Param(MakeBase(GridBase(2, 2, true)), 4, 4));
    ASSERT_NE(nullptr, crowd);
    const RpGeometry *g = RpAtomicGetGeometry(crowd->staticBB.atomic);
    // The 16 triangles are 8 strips of two, which is two rows in each of the four quads. The
    // comparison of the first six columns below relies on there being at least that many strips.
    ASSERT_EQ(16, g->numTriangles);
    // Columns first (one draw per strip, mod 4 columns), then a material per strip (mod 64).
    std::vector<RwUInt32> columns;
    // The left edge's u times 4 is the column at which the strip starts, so 0.75 stands for column
    // 3. Rounding removes the float error that a plain cast would turn into the column before.
    for (RwInt32 b = 0; b < g->numVertices; b += 4)
        columns.push_back(static_cast<RwUInt32>(std::lround(g->texCoords[0][b].u * 4.0f)));
    std::vector<RwInt32> materials;
    for (RwInt32 t = 0; t < g->numTriangles; t += 2)
    {
        const RpMaterial *m = RpGeometryTriangleGetMaterial(g, &g->triangles[t]);
        // Both triangles of a strip must have the same material, or one half of the people would
        // be drawn with another.
        EXPECT_EQ(m, RpGeometryTriangleGetMaterial(g, &g->triangles[t + 1]));
        // Stays -1 when the material is not in the crowd's table. The expected slots run from 0 to
        // 63, so such a strip fails the comparison below.
        RwInt32 slot = -1;
        for (RwInt32 i = 0; i < 64; i++)
            if (crowd->staticBB.materials[i] == m)
                slot = i;
        materials.push_back(slot);
    }
    // The first start's numbers: 1373023817, 253234266, 2145093567, 898975974, 266244007,
    // 1683270901, ...
    const std::vector<RwUInt32> firstColumns = {1373023817u % 4, 253234266u % 4, 2145093567u % 4, 898975974u % 4,
                                                266244007u % 4, 1683270901u % 4};
    // Taken modulo 4, the six numbers give the columns 1, 2, 3, 2, 3, 1. Written out like this
    // they also catch a change in the random generator, which the replay below would follow
    // without notice.
    EXPECT_EQ(firstColumns, std::vector<RwUInt32>(columns.begin(), columns.begin() + 6));
    // Puts the generator back to its starting state so that the draws can be repeated. The two
    // loops must stay in this order, as all the columns are drawn before the first material.
    RpRandomSeed(0x9A319039u);
    for (size_t i = 0; i < columns.size(); i++)
        EXPECT_EQ(RpRandom() % 4, columns[i]) << "strip " << i;
    for (size_t i = 0; i < materials.size(); i++)
        EXPECT_EQ(static_cast<RwInt32>(RpRandom() % 64), materials[i]) << "strip " << i;
}

TEST_F(CrowdCreateTest, AnimationTimeWrapsWithinTheDuration)
{
    ASSERT_TRUE(StartCrowd());
    RpCrowd *crowd = Create(Param(MakeBase(GridBase(1, 1, true))));
    ASSERT_NE(nullptr, crowd);
    struct Case
    {
        // A time equal to the duration is kept, and only a greater one is wrapped. So 1.6 stays
        // 1.6, 3.2 ends at 1.6 and not at 0, 1.0 + 1.0 gives 0.4, and 4.0 passes the end twice and
        // gives 0.8.
        RwReal start, add, expected;
    };
    // Duration 1.6.
    const Case cases[] = {
        {0.0f, 0.5f, 0.5f},    {0.0f, 1.6f, 1.6f}, {0.0f, 3.2f, 1.6f}, {1.0f, 1.0f, 0.4f},
        {0.0f, 4.0f, 0.8f},    {1.6f, 0.0f, 1.6f},
    };
    for (const Case &c : cases)
    {
        ASSERT_NE(nullptr, RpCrowdSetCurrentAnimTime(crowd, c.start));
        RpCrowdAddAnimTime(crowd, c.add);
        EXPECT_NEAR(c.expected, RpCrowdGetCurrentAnimTime(crowd), 1e-5f) << c.start << " + " << c.add;
    }
    // A step so large that one subtraction gives the same number back still ends in range.
    RpCrowdAddAnimTime(crowd, 3.0e9f);
    // Only the range is checked, because at 3.0e9 a float is too coarse to say where within 1.6
    // the time should end.
    const RwReal t = RpCrowdGetCurrentAnimTime(crowd);
    EXPECT_GE(t, 0.0f);
    EXPECT_LE(t, 1.6f);
    // Switching keeps the time; the next step brings it into the shorter animation.
    RpCrowdSetCurrentAnimTime(crowd, 1.5f);
    RpCrowdSetCurrentAnim(crowd, 1);
    // Compared exactly, because switching the animation must not touch the stored time even when
    // it lies beyond the new duration.
    EXPECT_EQ(1.5f, RpCrowdGetCurrentAnimTime(crowd));
    // A step of zero still wraps: 1.5 less the second animation's duration of 0.8 leaves 0.7.
    RpCrowdAddAnimTime(crowd, 0.0f);
    EXPECT_NEAR(0.7f, RpCrowdGetCurrentAnimTime(crowd), 1e-5f);
}

TEST_F(CrowdCreateTest, SettersOutOfRangeReportAndChangeNothing)
{
    ASSERT_TRUE(StartCrowd());
    RpCrowd *crowd = Create(Param(MakeBase(GridBase(1, 1, true))));
    ASSERT_NE(nullptr, crowd);
    // Texture and time are first set to values other than their starting ones, so a setter that
    // reset them instead of leaving them alone would show.
    RpCrowdSetCurrentTexture(crowd, 1);
    RpCrowdSetCurrentAnimTime(crowd, 0.5f);
    DebugRecorder::Get().Clear();
    // Two textures and two animations exist, so index 2 is the first out of range. 1.7 lies just
    // past the duration of 1.6, and neither a time nor a step may be negative. Five bad calls must
    // give five assertions.
    RpCrowdSetCurrentTexture(crowd, 2);
    RpCrowdSetCurrentAnim(crowd, 2);
    RpCrowdSetCurrentAnimTime(crowd, 1.7f);
    RpCrowdSetCurrentAnimTime(crowd, -0.1f);
    RpCrowdAddAnimTime(crowd, -1.0f);
    EXPECT_EQ(5u, DebugRecorder::Get().Count(rwDEBUGASSERT));
    EXPECT_EQ(1u, RpCrowdGetCurrentTexture(crowd));
    EXPECT_EQ(0u, RpCrowdGetCurrentAnim(crowd));
    EXPECT_EQ(0.5f, RpCrowdGetCurrentAnimTime(crowd));
}

TEST_F(CrowdCreateTest, TheParameterCopyLivesInTheCrowdWithOneTextureReferenceEach)
{
    ASSERT_TRUE(StartCrowd());
    RpAtomic *base = MakeBase(GridBase(1, 1, true));
    const RpCrowdParam param = Param(base);
    // The texture may already be referenced elsewhere, so the later checks count from this value
    // and not from zero.
    const RwInt32 before = m_TexturePtrs[0]->refCount;
    RpCrowd *a = Create(param);
    RpCrowd *b = Create(param);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    // Two crowds made from the same parameters take one reference each on every texture, and each
    // gives back its own when destroyed.
    EXPECT_EQ(before + 2, m_TexturePtrs[0]->refCount);
    EXPECT_EQ(before + 2, m_TexturePtrs[1]->refCount);

    const RpCrowdParam *copy = RpCrowdGetParam(a);
    ASSERT_NE(nullptr, copy);
    // The copy drops the base, so a crowd must not be used to find its way back to the atomic it
    // was made from.
    EXPECT_EQ(nullptr, copy->base);
    const auto *lo = reinterpret_cast<const RwUInt8 *>(a);
    // The crowd's block holds the record followed by two texture pointers and two animation
    // pointers. The checks below require both arrays to begin inside it, so they go away together
    // with the crowd.
    const size_t bytes = sizeof(RpCrowd) + 2 * sizeof(void *) + 2 * sizeof(void *);
    EXPECT_GE(reinterpret_cast<const RwUInt8 *>(copy->textures), lo);
    EXPECT_LT(reinterpret_cast<const RwUInt8 *>(copy->anims), lo + bytes);
    // The array is copied but its entries are not: the copy's own array still points at the
    // caller's textures and animations. The animations therefore have to outlive the crowd.
    EXPECT_NE(param.textures, copy->textures);
    EXPECT_EQ(m_TexturePtrs[1], copy->textures[1]);
    EXPECT_EQ(&m_Anim8, copy->anims[1]);
    EXPECT_EQ(4u, copy->densityU);

    Destroy(a);
    Destroy(b);
    EXPECT_EQ(before, m_TexturePtrs[0]->refCount);
    EXPECT_EQ(before, m_TexturePtrs[1]->refCount);
}

// A hostile base or parameter set: refused with the report, nothing left, the base unchanged.
struct Hostile
{
    const char *name;
    // Null means that no particular text is demanded. Creation must still fail and leave nothing
    // behind.
    const char *report;                       // an assertion text expected among the reports
    // Changes the description before the base is made from it, while editParam works on the
    // finished parameters. Either may be null, and then that step is skipped.
    void (*editDesc)(BaseDesc &);
    void (*editParam)(RpCrowdParam &, CrowdTest &);
};

// Each case changes one thing in a sound base or parameter set. The cases with many rows pass the
// simple range checks and are refused for the size of the result: a densityV of 40000 on a quad
// one unit high means 40000 strips of 4 vertices, or 160000, which 16-bit vertex indices cannot
// address.
TEST_F(CrowdCreateTest, HostileBasesAndParametersAreRefusedWithNothingLeft)
{
    ASSERT_TRUE(StartCrowd());
    // These objects are static because the table stores plain function pointers, and a lambda
    // turns into one only if it captures nothing. Static locals can be used without a capture.
    static RpCrowdAnimation bad;
    static RpCrowdAnimation *badAnims[1];
    // Static storage starts out as zero, so both entries are null without being set, and no case
    // writes to them.
    static RwTexture *nullTextures[2];
    const Hostile cases[] = {
        {"unmatched triangle", "quadPairArray[numQuads].tri2 != -1",
         [](BaseDesc &s) { s.triangles[1] = {0, 2, 3, 0}; }, nullptr},
        {"odd triangle count", "0 == (numTris % 2)", [](BaseDesc &s) { s.triangles.pop_back(); }, nullptr},
        {"pair of two materials", nullptr,
         [](BaseDesc &s) {
             // The two triangles still form a proper quad by their corners, so only the difference
             // in material can refuse the pair.
             s.numMaterials = 2;
             s.triangles[1].material = 1;
         },
         nullptr},
        {"no texture coordinates", "Crowd geometries must have texture coordinates",
         [](BaseDesc &s) { s.textured = false; }, nullptr},
        {"vertex shared by a triangle twice", "quadPairArray[numQuads].tri2 != -1",
         [](BaseDesc &s) { s.triangles[1] = {0, 3, 3, 0}; }, nullptr},
        {"vertex index past the vertices", "crowd base triangle vertex outside the geometry",
         [](BaseDesc &s) { s.triangles[1] = {0, 3, 9, 0}; }, nullptr},
        {"no base", "param->base", nullptr, [](RpCrowdParam &p, CrowdTest &) { p.base = nullptr; }},
        {"densityU 0", "param->densityU > 0.0f", nullptr, [](RpCrowdParam &p, CrowdTest &) { p.densityU = 0; }},
        {"densityV 0", "param->densityV > 0.0f", nullptr, [](RpCrowdParam &p, CrowdTest &) { p.densityV = 0; }},
        {"no columns", "param->numTexCols > 0", nullptr, [](RpCrowdParam &p, CrowdTest &) { p.numTexCols = 0; }},
        {"no rows", "param->numTexRows > 0", nullptr, [](RpCrowdParam &p, CrowdTest &) { p.numTexRows = 0; }},
        {"no textures", "param->numTextures > 0", nullptr,
         [](RpCrowdParam &p, CrowdTest &) { p.numTextures = 0; }},
        {"null texture array", "param->textures", nullptr, [](RpCrowdParam &p, CrowdTest &) { p.textures = nullptr; }},
        {"null texture", "param->textures[i]", nullptr,
         [](RpCrowdParam &p, CrowdTest &) { p.textures = nullTextures; }},
        {"no animations", "param->numAnims > 0", nullptr, [](RpCrowdParam &p, CrowdTest &) { p.numAnims = 0; }},
        {"null animation array", "param->anims", nullptr, [](RpCrowdParam &p, CrowdTest &) { p.anims = nullptr; }},
        {"null animation", "param->anims[i]", nullptr,
         [](RpCrowdParam &p, CrowdTest &) {
             badAnims[0] = nullptr;
             p.anims = badAnims;
             // The array has a single entry, so the count has to drop to 1 or creation would read
             // past its end.
             p.numAnims = 1;
         }},
        {"17 steps", "param->anims[i]->numSteps in 1..16", nullptr,
         [](RpCrowdParam &p, CrowdTest &) {
             // One more than the 16 steps allowed, and the case after it takes 0, one below the
             // lowest count.
             bad = {1.0f, 17, {}};
             badAnims[0] = &bad;
             p.anims = badAnims;
             p.numAnims = 1;
         }},
        {"no steps", "param->anims[i]->numSteps in 1..16", nullptr,
         [](RpCrowdParam &p, CrowdTest &) {
             bad = {1.0f, 0, {}};
             badAnims[0] = &bad;
             p.anims = badAnims;
             p.numAnims = 1;
         }},
        {"zero duration", "param->anims[i]->duration > 0", nullptr,
         [](RpCrowdParam &p, CrowdTest &) {
             bad = {0.0f, 4, {}};
             badAnims[0] = &bad;
             p.anims = badAnims;
             p.numAnims = 1;
         }},
        {"NaN duration", "param->anims[i]->duration > 0", nullptr,
         [](RpCrowdParam &p, CrowdTest &) {
             // NaN makes every comparison false. The test duration > 0 therefore refuses it, while
             // a test for duration <= 0 would let it through.
             bad = {std::nanf(""), 4, {}};
             badAnims[0] = &bad;
             p.anims = badAnims;
             p.numAnims = 1;
         }},
        {"more strips than a geometry holds", nullptr, nullptr,
         [](RpCrowdParam &p, CrowdTest &) { p.densityV = 40000; }},
        {"rows beyond any count", nullptr, nullptr, [](RpCrowdParam &p, CrowdTest &) { p.densityV = 0xFFFFFFFFu; }},
    };
    for (const Hostile &c : cases)
    {
        SCOPED_TRACE(c.name);
        BaseDesc desc = GridBase(1, 1, true);
        if (c.editDesc)
            c.editDesc(desc);
        RpAtomic *base = MakeBase(desc);
        ASSERT_NE(nullptr, base);
        RpCrowdParam param = Param(base);
        if (c.editParam)
            c.editParam(param, *this);
        // Taken after the base and the parameters are complete, so that any difference afterwards
        // comes from the creation attempt.
        const std::vector<RwUInt8> before = Snapshot(base);
        const size_t live = TestMemory::Get().live.size();
        const RwInt32 refs = m_TexturePtrs[0]->refCount;
        // Reports from building the base must not count as the refusal's own.
        DebugRecorder::Get().Clear();
        EXPECT_EQ(nullptr, Create(param));
        if (c.report)
        {
            EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, c.report));
        }
        EXPECT_EQ(live, TestMemory::Get().live.size());
        EXPECT_EQ(refs, m_TexturePtrs[0]->refCount);
        // A refusal must come before the base is rebuilt, or be undone. Otherwise the caller would
        // be left with a geometry changed for a crowd that does not exist.
        EXPECT_EQ(before, Snapshot(base));
    }
}

TEST_F(CrowdCreateTest, ATriangleAlreadyPairedIsNeverTakenAgain)
{
    ASSERT_TRUE(StartCrowd());
    // Two copies of one cell: A and B (bottom-left halves), C and D (top-right halves); A, C of
    // material 0, B, D of material 1. B's first diagonal partner after it is C, already A's.
    BaseDesc desc = GridBase(1, 1, true);
    const BaseTriangle a = desc.triangles[0], c = desc.triangles[1];
    desc.numMaterials = 2;
    // The list order is A, B, C, D. A takes C, and B then has to pass over C and go on to D. If C
    // were used twice, D would be left without a partner.
    desc.triangles = {a, {a.a, a.b, a.c, 1}, c, {c.a, c.b, c.c, 1}};
    RpAtomic *base = MakeBase(desc);
    ASSERT_NE(nullptr, Create(Param(base)));
    const RpGeometry *g = RpAtomicGetGeometry(base);
    const RwInt16 materials[4] = {g->triangles[0].matIndex, g->triangles[1].matIndex, g->triangles[2].matIndex,
                                  g->triangles[3].matIndex};
    // Triangles 2q and 2q + 1 form one quad, so each pair has to agree in its material. The last
    // check shows that the two quads kept different ones.
    EXPECT_EQ(materials[0], materials[1]);
    EXPECT_EQ(materials[2], materials[3]);
    EXPECT_NE(materials[0], materials[2]);
}

TEST_F(CrowdCreateTest, ABaseNotAListOfTrianglesIsRefused)
{
    ASSERT_TRUE(StartCrowd());
    RpAtomic *base = MakeBase(GridBase(1, 1, true));
    // Only the primitive type is changed and the indices stay as they were, so the refusal rests
    // on the declared type.
    RpMeshHeaderSetPrimType(RpAtomicGetGeometry(base)->mesh, rwPRIMTYPETRISTRIP);
    EXPECT_EQ(nullptr, Create(Param(base)));
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "rwPRIMTYPETRILIST == RpMeshHeaderGetPrimType(baseGeom->mesh)"));
}

TEST_F(CrowdCreateTest, AHeightOrUpVectorOutOfRuleIsOnlyReported)
{
    ASSERT_TRUE(StartCrowd());
    RpCrowdParam param = Param(MakeBase(GridBase(1, 1, true)));
    // A vector of length 2 breaks the unit-length rule. Together with the zero height it gives two
    // reports, yet the crowd is still made.
    param.up = {0.0f, 2.0f, 0.0f};
    param.height = 0.0f;
    EXPECT_NE(nullptr, Create(param));
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "V3dIsNormalized(&param->up)"));
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "param->height > 0.0f"));
}

// Fails the first allocation, then the second and so on, until creation gets through without
// reaching the one that fails. The same base is used for each turn, so a failed attempt must also
// leave it fit for the next.
TEST_F(CrowdCreateTest, EveryAllocationFailingInTurnLeavesNothing)
{
    ASSERT_TRUE(StartCrowd(false));
    RpAtomic *base = MakeBase(GridBase(2, 2, true));
    const RpCrowdParam param = Param(base);
    bool made = false;
    // The limit of 2000 only ends the loop if creation never succeeds, and the check on made then
    // reports it.
    for (int n = 1; !made && n < 2000; n++)
    {
        SCOPED_TRACE(n);
        const size_t live = TestMemory::Get().live.size();
        const RwInt32 refs = m_TexturePtrs[0]->refCount;
        TestMemory::Get().FailAllocation(n);
        RpCrowd *crowd = RpCrowdCreate(&param);
        // Switches the failure off straight after the call, so that it cannot hit an allocation
        // outside the creation being tested.
        TestMemory::Get().FailAllocation(0);
        if (crowd)
        {
            made = true;
            // The crowd is destroyed before the counts are compared, so the successful turn has to
            // come back to the same numbers of blocks and references as the failed ones.
            RpCrowdDestroy(crowd);
        }
        EXPECT_EQ(live, TestMemory::Get().live.size());
        EXPECT_EQ(refs, m_TexturePtrs[0]->refCount);
    }
    EXPECT_TRUE(made);
    ExpectConditioned(RpAtomicGetGeometry(base));
}

TEST_F(CrowdCreateTest, WithoutTheCrowdPipelineCreationFails)
{
    ASSERT_TRUE(StartCrowd());
    // Kept so that it can be put back at the end, since the test takes the pipeline away from the
    // running engine.
    RxPipeline *pipe = _rpCrowdGetPipeline();
    ASSERT_NE(nullptr, pipe);
    _rpCrowdSetPipeline(nullptr);
    RpAtomic *base = MakeBase(GridBase(1, 1, true));
    // Counted after the base is made, so the base's own blocks do not look like a leak.
    const size_t live = TestMemory::Get().live.size();
    EXPECT_EQ(nullptr, Create(Param(base)));
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "staticBB->atomic->pipeline"));
    EXPECT_EQ(live, TestMemory::Get().live.size());
    // The checks since the pipeline was removed are all of the EXPECT kind, which do not leave the
    // test on failure, so this line is still reached. An ASSERT among them could return with the
    // pipeline missing.
    _rpCrowdSetPipeline(pipe);
}

} // namespace
} // namespace ostelin::test
