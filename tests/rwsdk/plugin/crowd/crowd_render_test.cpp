// Drawing a crowd through its pipeline, seen in the recorded device calls: the
// atlas row of every material set from the animation step, one texture matrix
// per distinct row with the draws sorted by row (the meshes of a row drawn by
// one call from their vertex buffer), the frustum test of the world
// box, and the states left behind. Also the split-texture form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "crowd_fixture.h"

namespace ostelin::test
{
namespace
{

using CrowdRenderTest = CrowdTest;

struct Draw
{
    RwUInt32 row;          // from the texture matrix in force
    const void *buffer;    // stream 0
    DWORD baseIndex;
    DWORD triangles;
};

// The draws of the recorded frame with the row each drew (texture matrix _32 x rows).
std::vector<Draw> Draws(RwUInt32 rows, size_t *matrices)
{
    std::vector<Draw> draws;
    RwUInt32 row = ~0u;
    const void *buffer = nullptr;
    DWORD base = 0;
    *matrices = 0;
    for (const D3D8TestCall &call : D3D8TestCalls())
    {
        if (call.kind == D3D8CALL_SETTRANSFORM && call.a[0] == D3DTS_TEXTURE0)
        {
            EXPECT_FLOAT_EQ(1.0f / static_cast<RwReal>(rows), call.matrix._22);
            row = static_cast<RwUInt32>(std::lround(call.matrix._32 * static_cast<RwReal>(rows)));
            ++*matrices;
        }
        else if (call.kind == D3D8CALL_SETSTREAMSOURCE)
            buffer = call.object;
        else if (call.kind == D3D8CALL_SETINDICES)
            base = call.a[0];
        else if (call.kind == D3D8CALL_DRAWINDEXEDPRIMITIVE)
            draws.push_back({row, buffer, base, call.a[4]});
    }
    return draws;
}

TEST_F(CrowdRenderTest, EverySetShowsItsStepAndTheDrawsAreSortedByRow)
{
    ASSERT_TRUE(StartCrowd());
    RpCrowd *crowd = Create(Param(MakeBase(GridBase(4, 4, true)), 4, 200));
    ASSERT_NE(nullptr, crowd);
    const RpGeometry *g = RpAtomicGetGeometry(crowd->staticBB.atomic);
    ASSERT_EQ(64, g->mesh->numMeshes);

    struct Case
    {
        const char *name;
        RwUInt32 anim;
        RwReal time;
        RwUInt32 numSteps;
        RwUInt32 c;            // the base step
    };
    const Case cases[] = {
        {"16 steps at 0", 0, 0.0f, 16, 0},
        {"16 steps part way", 0, 0.55f, 16, 5},
        {"16 steps at the duration", 0, 1.6f, 16, 16},
        {"8 steps", 1, 0.3f, 8, 3},
        {"8 steps at the duration", 1, 0.8f, 8, 8},
        {"8 steps past a longer animation's time", 1, 1.5f, 8, 15},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        RpCrowdSetCurrentAnim(crowd, 0);
        RpCrowdSetCurrentAnimTime(crowd, c.time);
        RpCrowdSetCurrentAnim(crowd, c.anim);
        DrawFrame(crowd);
        size_t matrices = 0;
        const std::vector<Draw> draws = Draws(64, &matrices);
        // Mesh k shows the row of material slot k, set i = k / 4 member j = k % 4: row
        // 4 x step + j with step (c + i x numSteps / 16) mod numSteps. Each row shows the
        // triangles of its meshes.
        std::map<RwUInt32, DWORD> expected, drawn;
        const RpMesh *meshes = reinterpret_cast<const RpMesh *>(g->mesh + 1);
        for (RwUInt32 k = 0; k < g->mesh->numMeshes; k++)
            expected[4 * ((c.c + k / 4 * c.numSteps / 16) % c.numSteps) + k % 4] += meshes[k].numIndices / 3;
        std::set<const void *> buffers;
        for (const Draw &d : draws)
        {
            drawn[d.row] += d.triangles;
            buffers.insert(d.buffer);
        }
        EXPECT_EQ(expected, drawn);
        EXPECT_EQ(expected.size(), matrices);
        // In row order, and the meshes of one row from one vertex buffer drawn by one call (with
        // eight steps two sets show each row).
        for (size_t k = 1; k < draws.size(); k++)
        {
            const Draw &a = draws[k - 1], &b = draws[k];
            EXPECT_TRUE(a.row < b.row || (a.row == b.row && a.buffer < b.buffer)) << "draw " << k;
        }
        EXPECT_LE(draws.size(), expected.size() * buffers.size());
        EXPECT_EQ(c.numSteps == 8, draws.size() < 64u);
    }
}

// The merged draws' copies of the meshes' indices go with the instance they were
// read from (freed by its owner or by the arena): kept by its address they would
// be drawn for a new instance made there with other indices. Drawn again, the new
// instance is read and the picture is the same.
TEST_F(CrowdRenderTest, TheMergedCopiesGoWithTheirInstance)
{
    ASSERT_TRUE(StartCrowd());
    RpCrowd *crowd = Create(Param(MakeBase(GridBase(4, 4, true)), 4, 200));
    ASSERT_NE(nullptr, crowd);
    RpAtomic *atomic = crowd->staticBB.atomic;
    RpGeometry *geometry = RpAtomicGetGeometry(atomic);
    DrawFrame(crowd);
    size_t matrices = 0;
    const std::vector<Draw> before = Draws(64, &matrices);
    ASSERT_FALSE(before.empty());
    ASSERT_NE(nullptr, crowd->draws);
    RwResEntry *instance = atomic->repEntry ? atomic->repEntry : geometry->repEntry;
    ASSERT_NE(nullptr, instance);
    RwResourcesFreeResEntry(instance);
    EXPECT_EQ(nullptr, atomic->repEntry);
    EXPECT_EQ(nullptr, geometry->repEntry);
    EXPECT_EQ(nullptr, crowd->draws) << "the copies outlived their instance";
    DrawFrame(crowd);
    EXPECT_NE(nullptr, crowd->draws);
    const std::vector<Draw> after = Draws(64, &matrices);
    ASSERT_EQ(before.size(), after.size());
    for (size_t k = 0; k < before.size(); k++)
    {
        EXPECT_EQ(before[k].row, after[k].row) << "draw " << k;
        EXPECT_EQ(before[k].triangles, after[k].triangles) << "draw " << k;
    }
}

TEST_F(CrowdRenderTest, TheWorldBoxDecidesClippingOrNothingDrawn)
{
    ASSERT_TRUE(StartCrowd());
    RpCrowd *crowd = Create(Param(MakeBase(GridBase(1, 1, true))));
    ASSERT_NE(nullptr, crowd);
    EXPECT_FLOAT_EQ(0.0f, crowd->worldBox.inf.x);
    EXPECT_FLOAT_EQ(1.0f, crowd->worldBox.sup.x);
    EXPECT_FLOAT_EQ(0.25f, crowd->worldBox.sup.y);
    struct Case
    {
        const char *name;
        RwReal cameraX;       // at z = -5 with view window 1: sees x within cameraX +- 5 at z = 0
        bool draws;
        RwUInt32 clipping;
    };
    const Case cases[] = {
        {"inside", 0.5f, true, FALSE},
        {"straddling the left plane", 5.2f, true, TRUE},
        {"outside", 20.0f, false, 0},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        const RwV3d at = {c.cameraX, -0.5f, -5.0f};
        RwFrameTranslate(m_Camera->frame, &at, rwCOMBINEREPLACE);
        RwD3D8SetRenderState(D3DRS_CLIPPING, c.clipping ? FALSE : TRUE);
        DrawFrame(crowd);
        EXPECT_EQ(c.draws, D3D8TestCountCalls(D3D8CALL_DRAWINDEXEDPRIMITIVE) > 0);
        if (c.draws)
        {
            RwUInt32 clipping = 2;
            RwD3D8GetRenderState(D3DRS_CLIPPING, &clipping);
            EXPECT_EQ(c.clipping, clipping);
        }
    }
}

TEST_F(CrowdRenderTest, AlphaReferenceIsHalfDuringAndRestoredAfter)
{
    ASSERT_TRUE(StartCrowd());
    RpCrowd *crowd = Create(Param(MakeBase(GridBase(1, 1, true))));
    ASSERT_NE(nullptr, crowd);
    RwD3D8SetRenderState(D3DRS_ALPHAREF, 77);
    DrawFrame(crowd);
    RwUInt32 ref = 0;
    bool halfBeforeDraw = false;
    for (const D3D8TestCall &call : D3D8TestCalls())
    {
        if (call.kind == D3D8CALL_SETRENDERSTATE && call.a[0] == D3DRS_ALPHAREF)
            ref = call.a[1];
        if (call.kind == D3D8CALL_DRAWINDEXEDPRIMITIVE)
            halfBeforeDraw = ref == 128;
    }
    EXPECT_TRUE(halfBeforeDraw);
    RwD3D8GetRenderState(D3DRS_ALPHAREF, &ref);
    EXPECT_EQ(77u, ref);
    RwUInt32 blend = 0;
    RwD3D8GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
    EXPECT_EQ(TRUE, blend);
    // Two-component texture transform while drawing, off after.
    bool transformedDraw = false;
    for (const D3D8TestCall &call : D3D8TestCalls())
        if (call.kind == D3D8CALL_SETTEXTURESTAGESTATE && call.a[0] == 0 && call.a[1] == D3DTSS_TEXTURETRANSFORMFLAGS)
            transformedDraw = call.a[2] == D3DTTFF_COUNT2;
    EXPECT_TRUE(transformedDraw);
    RwUInt32 ttff = 99;
    RwD3D8GetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, &ttff);
    EXPECT_EQ(static_cast<RwUInt32>(D3DTTFF_DISABLE), ttff);
    // The atlas of the current texture is the one drawn.
    RpCrowdSetCurrentTexture(crowd, 1);
    DrawFrame(crowd);
    EXPECT_EQ(m_TexturePtrs[1], crowd->staticBB.materials[0]->texture);
}

TEST_F(CrowdRenderTest, WithoutACameraNothingIsDrawn)
{
    ASSERT_TRUE(StartCrowd());
    RpCrowd *crowd = Create(Param(MakeBase(GridBase(1, 1, true))));
    ASSERT_NE(nullptr, crowd);
    D3D8TestClearCalls();
    D3D8TestRecord(true);
    RpCrowdRender(crowd);
    D3D8TestRecord(false);
    EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_DRAWINDEXEDPRIMITIVE));
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "cam"));
}

TEST_F(CrowdRenderTest, TheSplitFormCutsEachAtlasIntoRowTextures)
{
    ASSERT_TRUE(StartCrowd());
    RpAtomic *base = MakeBase(GridBase(1, 1, true));
    RpCrowdParam param = Param(base);
    param.numTexRows = 4;
    static RpCrowdAnimation anim;
    anim = {1.0f, 4, {}};
    for (RwUInt32 e = 0; e < 4; e++)
        for (RwUInt32 j = 0; j < 4; j++)
            anim.steps[e][j] = (e + j) % 4;
    static RpCrowdAnimation *anims[1] = {&anim};
    param.anims = anims;
    param.numAnims = 1;
    // Atlas rows 2 lines high, line y filled with byte y.
    for (RwTexture *texture : m_TexturePtrs)
    {
        RwRaster *raster = RwTextureGetRaster(texture);
        RwUInt8 *pixels = RwRasterLock(raster, 0, rwRASTERLOCKWRITE);
        ASSERT_NE(nullptr, pixels);
        for (RwInt32 y = 0; y < raster->height; y++)
            std::fill_n(pixels + y * raster->stride, raster->width * 4, static_cast<RwUInt8>(y));
        RwRasterUnlock(raster);
    }
    RpCrowd *crowd = Create(param);
    ASSERT_NE(nullptr, crowd);
    const RwInt32 refs = m_TexturePtrs[0]->refCount;
    crowd->param.base = base;
    RpCrowdStaticBB bb{};
    ASSERT_EQ(crowd, _rpCrowdStaticBBCreate(crowd, &bb, 2));
    crowd->param.base = nullptr;
    EXPECT_EQ(refs - 1, m_TexturePtrs[0]->refCount);
    EXPECT_EQ(nullptr, crowd->param.textures[0]);
    ASSERT_NE(nullptr, bb.splitTextures);
    for (RwUInt32 r = 0; r < 4; r++)
    {
        RwTexture *row = bb.splitTextures[1][r];
        EXPECT_EQ(rwTEXTUREADDRESSWRAP, RwTextureGetAddressingU(row));
        RwRaster *raster = RwTextureGetRaster(row);
        ASSERT_EQ(2, raster->height);
        const RwUInt8 *pixels = RwRasterLock(raster, 0, rwRASTERLOCKREAD);
        ASSERT_NE(nullptr, pixels);
        EXPECT_EQ(2 * r, pixels[0]);
        EXPECT_EQ(2 * r + 1, pixels[raster->stride]);
        RwRasterUnlock(raster);
    }
    crowd->currTexture = 1;
    crowd->currAnimTime = 0.5f;   // step 2
    ASSERT_EQ(crowd, _rpCrowdStaticBBSetTextures(crowd, &bb));
    // Set 1 of 2 runs two steps ahead: step 0.
    EXPECT_EQ(bb.splitTextures[1][(2 + 1) % 4], bb.materials[1]->texture);
    EXPECT_EQ(bb.splitTextures[1][(0 + 3) % 4], bb.materials[7]->texture);
    EXPECT_TRUE(_rpCrowdStaticBBDestroy(crowd, &bb));
}

TEST_F(CrowdRenderTest, ARowThatDoesNotDivideTheAtlasIsRefusedBySplitting)
{
    ASSERT_TRUE(StartCrowd());
    RpAtomic *base = MakeBase(GridBase(1, 1, true));
    RpCrowdParam param = Param(base);
    param.numTexRows = 3;
    static RpCrowdAnimation anim = {1.0f, 1, {}};
    static RpCrowdAnimation *anims[1] = {&anim};
    param.anims = anims;
    param.numAnims = 1;
    RpCrowd *crowd = Create(param);
    ASSERT_NE(nullptr, crowd);
    const size_t live = TestMemory::Get().live.size();
    crowd->param.base = base;
    RpCrowdStaticBB bb{};
    EXPECT_EQ(nullptr, _rpCrowdStaticBBCreate(crowd, &bb, 2));
    crowd->param.base = nullptr;
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "(rowHeight * numRows) == rasterHeight"));
    EXPECT_EQ(live, TestMemory::Get().live.size());
    EXPECT_NE(nullptr, crowd->param.textures[0]);
}

} // namespace
} // namespace ostelin::test
