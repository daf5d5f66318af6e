// Colour work: the props' distance fade, the darker outer sectors, and
// RoundToInt's ties.
#include "CourtFixture.h"

namespace {

// A clump of one atomic whose pre-lit geometry has these vertices and colours.
RpClump *PrelitClump(const std::vector<RwV3d> &points, const std::vector<RwRGBA> &colours)
{
    // The prelit flag gives the geometry its colour array, which is filled below. There are no
    // triangles, since only vertices and colours are read back.
    RpGeometry *geometry = RpGeometryCreate((RwInt32)points.size(), 0, rpGEOMETRYPRELIT);
    // Vertex and colour data may be changed only between the lock and the unlock.
    RpGeometryLock(geometry, rpGEOMETRYLOCKALL);
    RwV3d *vertices = RpMorphTargetGetVertices(RpGeometryGetMorphTarget(geometry, 0));
    RwRGBA *prelit = RpGeometryGetPreLightColors(geometry);
    // The loop is bounded by points, so colours must hold at least as many entries.
    for (size_t i = 0; i < points.size(); i++) {
        vertices[i] = points[i];
        prelit[i] = colours[i];
    }
    RpGeometryUnlock(geometry);
    RpAtomic *atomic = RpAtomicCreate();
    RpAtomicSetGeometry(atomic, geometry, 0);
    // The atomic took its own reference in RpAtomicSetGeometry, so this drops only the creator's,
    // and the geometry then lives as long as the atomic.
    RpGeometryDestroy(geometry);
    RpClump *clump = RpClumpCreate();
    RwFrame *frame = RwFrameCreate();
    RpClumpSetFrame(clump, frame);
    // Atomic and clump share one frame, so no offset comes between the vertices and the clump's
    // origin.
    RpAtomicSetFrame(atomic, frame);
    RpClumpAddAtomic(clump, atomic);
    return clump;
}

// Reads the pre-lit colour of vertex i. The clump must hold at least one atomic, because the
// pointer is used without a check.
RwRGBA Colour(RpClump *clump, int i)
{
    RpAtomic *first = nullptr;
    RpClumpForAllAtomics(
        clump,
        [](RpAtomic *atomic, void *data) {
            *static_cast<RpAtomic **>(data) = atomic;
            // A non-null return keeps the enumeration going, so the pointer ends at the last
            // atomic visited; PrelitClump adds just one.
            return atomic;
        },
        &first);
    return RpGeometryGetPreLightColors(RpAtomicGetGeometry(first))[i];
}

TEST_F(CourtTest, DistanceFade)
{
    // Brightness runs from 255 at distance 5 down to 140 at 20. At d = 8.8 it is 255 - 3.8 / 15 *
    // 115 = 225.87, cut to 225. The largest channel takes that value and the others keep their
    // ratio to it: 100 / 200 gives 112 and 50 / 200 gives 56, fractions dropped. Alpha passes
    // through.
    const struct {
        RwRGBA first;
        RwV3d point;
        RwRGBA expected;
    } table[] = {
        {{200, 100, 50, 7}, {4.0f, 0.0f, 0.0f}, {225, 112, 56, 7}},   // x counts 2.2 times: d = 8.8
        {{200, 100, 50, 7}, {0.0f, 1.0f, 2.0f}, {255, 127, 63, 7}},   // inside the inner distance
        {{200, 100, 50, 7}, {0.0f, 30.0f, 0.0f}, {140, 70, 35, 7}},   // beyond the outer distance
        {{10, 40, 20, 0}, {0.0f, 0.0f, 30.0f}, {35, 140, 70, 0}},     // green the largest
        {{50, 50, 100, 0}, {0.0f, 0.0f, 30.0f}, {70, 70, 140, 0}},    // blue the largest
        {{0, 0, 0, 9}, {4.0f, 0.0f, 0.0f}, {225, 225, 225, 9}},       // black: no ratios to take
    };
    for (const auto &row : table) {
        RpClump *clump = PrelitClump({{0.0f, 0.0f, 0.0f}, row.point}, {row.first, row.first});
        FadeClumpByDistance(clump, 5.0f, 255, 20.0f, 140);
        // Index 1 is the row's point; vertex 0 stays at the origin.
        RwRGBA c = Colour(clump, 1);
        EXPECT_EQ(c.red, row.expected.red);
        EXPECT_EQ(c.green, row.expected.green);
        EXPECT_EQ(c.blue, row.expected.blue);
        EXPECT_EQ(c.alpha, row.expected.alpha);
        RpClumpDestroy(clump);
    }
}

TEST_F(CourtTest, OuterSectorsDarken)
{
    ASSERT_TRUE(LoadLitArena("\n"));
    m_Court->DarkenOuterSectors();
    RpWorldSector *sector = nullptr;
    RpWorldForAllWorldSectors(
        m_Court->GetWorld(),
        [](RpWorldSector *s, void *data) {
            *static_cast<RpWorldSector **>(data) = s;
            return s;
        },
        &sector);
    // Fatal on failure, since the loop below dereferences the sector.
    ASSERT_NE(sector, nullptr);
    // Vertices 0-3 lie near the centre, 4-7 beyond |x| 5.5325 or |z| 11.98.
    for (int i = 0; i < 8; i++) {
        // Outer vertices keep nine tenths of each colour channel, such as 200 to 180, while alpha
        // stays at 255.
        const RwRGBA &c = sector->preLitLum[i];
        EXPECT_EQ(c.red, i < 4 ? 100 : 90) << i;
        EXPECT_EQ(c.green, i < 4 ? 200 : 180) << i;
        EXPECT_EQ(c.blue, i < 4 ? 50 : 45) << i;
        EXPECT_EQ(c.alpha, 255);
    }
}

TEST(CourtHelpers, RoundToIntTiesToEven)
{
    const struct {
        float x;
        int expected;
    } table[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {-0.5f, 0}, {-1.5f, -2}, {1.49f, 1}, {-2.51f, -3}};
    // Rounding halves away from zero would turn 0.5 into 1 and 2.5 into 3.
    for (const auto &row : table)
        EXPECT_EQ(RoundToInt(row.x), row.expected) << row.x;
    // No root is taken: 9 + 16 = 25, exact in floats, so plain equality holds.
    EXPECT_EQ(LengthSquared2D(3.0f, 4.0f), 25.0f);
}

} // namespace

namespace {

// Table props: the record's name with ".dff", placed and turned; a name
// ending in "1" and an empty slot give nothing.
TEST_F(CourtTest, TablePropsFromTheirRecords)
{
    // SetPropRecord receives the address of the pointer, not the text, and static storage keeps
    // that address valid after the test body ends.
    static const char *const chair = "CHAIR";
    static const char *const spare = "CHAIR1";
    m_Court->SetPropRecord(0, &chair);
    m_Court->SetPropRecord(1, &spare);
    RpClump *clump = m_Court->PlaceTableProp(0, 1.0f, 2.0f, 3.0f, 45.0f);
    ASSERT_NE(clump, nullptr);
    EXPECT_TRUE(m_Models.Called("LoadDFF MODELS\\CHAIR.dff"));
    EXPECT_TRUE(m_Models.Called("CHAIR.dff at 1 2 3"));
    EXPECT_TRUE(m_Models.Called("CHAIR.dff roty 45"));
    // Slot 1 has a record, but its name ends in "1"; slots 2 and 64 were given none.
    EXPECT_EQ(m_Court->PlaceTableProp(1, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(m_Court->PlaceTableProp(2, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(m_Court->PlaceTableProp(64, 0, 0, 0, 0), nullptr);
    m_Models.UnloadClump(clump);
}

TEST_F(CourtTest, MipFlagsCleared)
{
    RwRaster *raster = RwRasterCreate(4, 4, 32,
                                      rwRASTERTYPETEXTURE | rwRASTERFORMAT8888 | rwRASTERFORMATMIPMAP | rwRASTERFORMATAUTOMIPMAP);
    ASSERT_NE(raster, nullptr);
    ClearRasterMipFlags(raster);
    EXPECT_EQ(RwRasterGetFormat(raster) & (rwRASTERFORMATMIPMAP | rwRASTERFORMATAUTOMIPMAP), 0);
    // Clearing the mip bits must leave the pixel format bits set.
    EXPECT_EQ(RwRasterGetFormat(raster) & rwRASTERFORMAT8888, rwRASTERFORMAT8888);
    ClearRasterMipFlags(nullptr);
    // Palette edits leave a texture without a palette, and no texture, alone.
    RwTexture *texture = RwTextureCreate(raster);
    MakeDarkPaletteTransparent(texture);
    SetPaletteAlpha(texture, 0);
    MakeDarkPaletteTransparent(nullptr);
    SetPaletteAlpha(nullptr, 0);
    EXPECT_EQ(RwTextureGetRaster(texture), raster);
    // Destroying the texture's last reference also destroys its raster, so the raster needs no
    // call of its own.
    RwTextureDestroy(texture);
}

} // namespace
