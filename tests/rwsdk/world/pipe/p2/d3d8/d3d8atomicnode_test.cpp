// The default pipelines built at world open, and the atomic all-in-one node
// seen through its instanced data and the calls the device receives: empty
// geometries, vertex layouts, morph blending, prelight colours, compaction
// kept across re-instancing, buffer choice, failed locks, normalisation and
// local lights counted once per atomic.
#include <gtest/gtest.h>

#include <string>

#include "bapipew.h"
#include "d3d8lights.h"
#include "d3d8vertexbuffermanager.h"
#include "d3d8worldlights.h"
#include "nodes_fixture.h"

namespace ostelin::test
{
namespace
{

using AtomicNodeTest = NodesTest;

// Covers both pairs of slots: the pipelines the platform code made and the defaults in force,
// which are the same objects while the module is open. One left set after a close would point at a
// destroyed pipeline.
bool PlatformSlotsEmpty()
{
    return !RXPIPELINEGLOBAL(platformAtomicPipeline) && !RXPIPELINEGLOBAL(platformWorldSectorPipeline) &&
           !RXPIPELINEGLOBAL(currentAtomicPipeline) && !RXPIPELINEGLOBAL(currentWorldSectorPipeline);
}

TEST_F(AtomicNodeTest, WorldOpenMakesTheAllInOnePipelinesTheDefaults)
{
    ASSERT_TRUE(Start());
    const struct
    {
        RxPipeline *current;
        RxPipeline *platform;
        const char *node;
    } cases[] = {
        {RpAtomicGetDefaultPipeline(), RXPIPELINEGLOBAL(platformAtomicPipeline), "nodeD3D8AtomicAllInOne.csl"},
        {RpWorldGetDefaultSectorPipeline(), RXPIPELINEGLOBAL(platformWorldSectorPipeline),
         "nodeD3D8WorldSectorAllInOne.csl"},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.node);
        ASSERT_NE(nullptr, c.current);
        EXPECT_EQ(c.platform, c.current);
        EXPECT_EQ(static_cast<RwUInt32>(rwID_WORLDPLUGIN), c.current->pluginId);
        ASSERT_EQ(1u, c.current->numNodes);
        EXPECT_EQ(std::string(c.node), c.current->nodes[0].nodeDef->name);
    }
    EXPECT_EQ(nullptr, RXPIPELINEGLOBAL(platformMaterialPipeline));

    _rpWorldPipelineClose();
    EXPECT_TRUE(PlatformSlotsEmpty());
    ASSERT_TRUE(_rpWorldPipelineOpen());
}

// Every allocation of the open failing in turn: each failure reports, leaves the four slots
// empty and gives back all it took (pipelines, manager and lights), until the open succeeds.
TEST_F(AtomicNodeTest, FailedOpenTakesDownWhatItBuilt)
{
    ASSERT_TRUE(Start());
    _rpWorldPipelineClose();
    // Counted after the close, so the baseline holds none of the module's own blocks and a failed
    // open has to come back to exactly this number.
    const size_t liveBlocks = TestMemory::Get().live.size();
    int failures = 0;
    // n is the allocation that fails, counted from the start of the open. If an open makes k
    // allocations, rounds 1 to k fail and round k + 1 succeeds and leaves the loop with the module
    // open; 200 is only a bound against running on.
    for (int n = 1; n < 200; n++)
    {
        DebugRecorder::Get().Clear();
        TestMemory::Get().FailAllocation(n);
        const RwBool opened = _rpWorldPipelineOpen();
        // Disarmed before anything else allocates: in the succeeding round the failure is still
        // pending and would otherwise hit some later allocation of the test.
        TestMemory::Get().FailAllocation(0);
        if (opened)
            break;
        failures++;
        SCOPED_TRACE(n);
        EXPECT_TRUE(DebugRecorder::Get().Has(
            rwDEBUGMESSAGE, "Failed to create platform-specific default atomic/world-sector/material pipelines"));
        EXPECT_TRUE(PlatformSlotsEmpty());
        EXPECT_EQ(liveBlocks, TestMemory::Get().live.size());
    }
    EXPECT_GT(failures, 3) << "both pipelines and the manager were reached";
    EXPECT_NE(nullptr, RpWorldGetDefaultSectorPipeline());
}

TEST_F(AtomicNodeTest, NothingToDrawIsNoFailure)
{
    ASSERT_TRUE(Start());
    const struct
    {
        const char *name;
        RwInt32 numVerts;
        std::vector<Tri> tris;
    } cases[] = {{"no vertices", 0, {}}, {"no triangles", 3, {}}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        RpAtomic *atomic = Atomic(Geometry(c.numVerts, c.tris, rpGEOMETRYPOSITIONS));
        D3D8TestRecord(true);
        D3D8TestClearCalls();
        // Success is the atomic coming back, as from a normal draw; a null return would tell the
        // caller of an error. No resource entry may be left either, since there is nothing to
        // instance.
        EXPECT_EQ(atomic, RpAtomicRender(atomic));
        EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_DRAWINDEXEDPRIMITIVE) + D3D8TestCountCalls(D3D8CALL_DRAWPRIMITIVE));
        EXPECT_EQ(nullptr, atomic->geometry->repEntry);
    }
}

TEST_F(AtomicNodeTest, VertexLayoutFollowsTheGeometry)
{
    ASSERT_TRUE(Start());
    // The stride adds up the parts asked for: 12 bytes of position, 12 of normal, 4 of colour, 8
    // for each set of texture coordinates, so the second case gives 12 + 12 + 4 + 8 = 36. The
    // format code combines Direct3D's vertex format bits in the same way: position 0x002, diffuse
    // 0x040 and two texture sets 0x200 make 0x242.
    const struct
    {
        RwUInt32 flags;
        RwInt32 stride;
        RwUInt32 fvf;
    } cases[] = {
        {rpGEOMETRYPOSITIONS, 12, 0x002},
        {rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS | rpGEOMETRYPRELIT | rpGEOMETRYTEXTURED, 36, 0x152},
        {rpGEOMETRYPOSITIONS | rpGEOMETRYPRELIT | (2u << 16), 32, 0x242},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.fvf);
        RpAtomic *atomic = Atomic(Geometry(3, {{0, 1, 2}}, c.flags));
        D3D8TestRecord(true);
        D3D8TestClearCalls();
        ASSERT_EQ(atomic, RpAtomicRender(atomic));
        const D3D8MeshInstance &record = Records(atomic->geometry->repEntry)[0];
        EXPECT_EQ(c.stride, record.stride);
        EXPECT_EQ(c.fvf, record.vertexShader);
        EXPECT_EQ(1u, record.pooled);
        const std::vector<RwUInt8> block = Block(record);
        EXPECT_EQ(2.0f, At<RwReal>(block, 2u * c.stride)) << "vertex 2's x";
        const auto shaders = D3D8TestCallsOf(D3D8CALL_SETVERTEXSHADER);
        ASSERT_FALSE(shaders.empty());
        // In Direct3D 8 a fixed-function format code is passed in place of a shader handle, so the
        // last handle set must be the record's code.
        EXPECT_EQ(c.fvf, shaders.back().a[0]);
        EXPECT_EQ(1u, D3D8TestCountCalls(D3D8CALL_DRAWINDEXEDPRIMITIVE));
    }
}

TEST_F(AtomicNodeTest, MorphTargetsBlendOrCopy)
{
    ASSERT_TRUE(Start());
    // Three targets exist, 0 to 2. Vertex 1 has x = 1 + 100 * target and a normal z of -(target +
    // 1). An end of 5 is outside, and both ends then fall back to 0, giving x 1 and z -1, even
    // though the start of 1 was valid. Half way from 0 to 1 gives 1 + 50 = 51 and (-1 - 2) / 2 =
    // -1.5, so blended normals are not renormalised.
    const struct
    {
        const char *name;
        RwInt16 start, end;
        RwReal position;
        RwReal expectedX; // of vertex 1: 1 + 100 * target
        RwReal expectedNormalZ;
    } cases[] = {
        {"targets out of range blend 0 and 0", 1, 5, 0.5f, 1.0f, -1.0f},
        {"position 0 copies the start", 2, 1, 0.0f, 201.0f, -3.0f},
        {"half way", 0, 1, 0.5f, 51.0f, -1.5f},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        RpGeometry *geometry =
            Geometry(3, {{0, 1, 2}}, rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS, 3);
        RpAtomic *atomic = Atomic(geometry);
        atomic->interpolator.startMorphTarget = c.start;
        atomic->interpolator.endMorphTarget = c.end;
        atomic->interpolator.time = 1.0f;
        atomic->interpolator.recipTime = 1.0f;
        atomic->interpolator.position = c.position;
        ASSERT_EQ(atomic, RpAtomicRender(atomic));
        ASSERT_NE(nullptr, atomic->repEntry) << "blended data is the atomic's own";
        EXPECT_EQ(nullptr, geometry->repEntry);
        const D3D8MeshInstance &record = Records(atomic->repEntry)[0];
        EXPECT_EQ(0u, record.pooled) << "dynamic on a transforming device";
        const std::vector<RwUInt8> block = Block(record);
        // Position and normal make a stride of 24, so vertex 1 starts at byte 24; its y is at +4
        // and its normal's z at 12 + 8 = +20.
        EXPECT_EQ(c.expectedX, At<RwReal>(block, 24 + 0));
        EXPECT_EQ(2.0f, At<RwReal>(block, 24 + 4));
        EXPECT_EQ(c.expectedNormalZ, At<RwReal>(block, 24 + 20));
    }
}

// A moved interpolator refreshes the atomic's blended block on the next draw.
TEST_F(AtomicNodeTest, MovedInterpolatorRefreshesTheBlend)
{
    ASSERT_TRUE(Start());
    RpAtomic *atomic = Atomic(Geometry(3, {{0, 1, 2}}, rpGEOMETRYPOSITIONS, 2));
    atomic->interpolator.endMorphTarget = 1;
    atomic->interpolator.recipTime = 1.0f;
    ASSERT_EQ(atomic, RpAtomicRender(atomic));
    atomic->interpolator.position = 0.25f;
    // The position is written straight into the structure, so the bit that marks the instanced
    // data as out of date is set by hand. The draw must clear it, or the block would be blended
    // anew on later draws without need.
    atomic->interpolator.flags |= 0x01;
    ASSERT_EQ(atomic, RpAtomicRender(atomic));
    EXPECT_EQ(0, atomic->interpolator.flags & 0x01);
    EXPECT_EQ(26.0f, At<RwReal>(Block(Records(atomic->repEntry)[0]), 12));
}

TEST_F(AtomicNodeTest, PrelightColoursAndVertexAlpha)
{
    ASSERT_TRUE(Start());
    // Colours are stored as ARGB: (200, 0, 0, 254) is 0xFEC80000. Modulated by the material, red
    // becomes 200 * 128 / 255, about 100 or 0x64, and alpha 254 * 255 / 255 stays 0xFE.
    const struct
    {
        const char *name;
        RwUInt32 flags;
        RwUInt32 colour; // of vertex 1
    } cases[] = {
        {"copied", 0, 0xFEC80000},
        {"modulated by (128, 128, 128, 255)", rpGEOMETRYMODULATEMATERIALCOLOR, 0xFE640000},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        RpGeometry *geometry =
            Geometry(3, {{0, 1, 2}}, rpGEOMETRYPOSITIONS | rpGEOMETRYPRELIT | c.flags, 1, Material({128, 128, 128, 255}));
        RpGeometryLock(geometry, rpGEOMETRYLOCKPRELIGHT);
        geometry->preLitLum[1] = {200, 0, 0, 254};
        RpGeometryUnlock(geometry);
        RpAtomic *atomic = Atomic(geometry);
        ASSERT_EQ(atomic, RpAtomicRender(atomic));
        const D3D8MeshInstance &record = Records(geometry->repEntry)[0];
        EXPECT_EQ(1u, record.hasVertexAlpha);
        EXPECT_EQ(c.colour, At<RwUInt32>(Block(record), 16 + 12));

        // Moving the vertices leaves the colours, and with them the vertex alpha.
        RpGeometryLock(geometry, rpGEOMETRYLOCKVERTICES);
        RpGeometryUnlock(geometry);
        // This refresh does not visit the colours, so a flag cleared at its start and rebuilt from
        // the colours written would come out as 0.
        ASSERT_EQ(atomic, RpAtomicRender(atomic));
        EXPECT_EQ(1u, Records(geometry->repEntry)[0].hasVertexAlpha);
    }
}

// Indices using vertices 0, 5 and 9 of ten keep a block of three; a prelight edit later
// refreshes those three vertices, not the first three of the range.
TEST_F(AtomicNodeTest, CompactedBlockKeepsItsVertexMap)
{
    ASSERT_TRUE(Start());
    RpGeometry *geometry = Geometry(10, {{0, 5, 9}}, rpGEOMETRYPOSITIONS | rpGEOMETRYPRELIT);
    RpAtomic *atomic = Atomic(geometry);
    ASSERT_EQ(atomic, RpAtomicRender(atomic));
    const D3D8MeshInstance &record = Records(geometry->repEntry)[0];
    // The indices span ten vertices but use three, so the block holds only these. The map gives
    // the geometry's vertex for each place in the block, and the indices are rewritten to places:
    // 0, 5, 9 become 0, 1, 2.
    EXPECT_EQ(1u, record.compacted);
    EXPECT_EQ(3, record.numVertices);
    ASSERT_NE(nullptr, record.vertexMap);
    EXPECT_EQ((std::vector<RwUInt16>{0, 5, 9}), std::vector<RwUInt16>(record.vertexMap, record.vertexMap + 3));
    auto *indexBuffer = static_cast<IDirect3DIndexBuffer8 *>(record.indexBuffer);
    BYTE *indices = nullptr;
    ASSERT_EQ(D3D_OK, indexBuffer->Lock(0, 0, &indices, D3DLOCK_READONLY));
    EXPECT_EQ((std::vector<RwUInt16>{0, 1, 2}), std::vector<RwUInt16>(reinterpret_cast<RwUInt16 *>(indices),
                                                                       reinterpret_cast<RwUInt16 *>(indices) + 3));
    indexBuffer->Unlock();
    EXPECT_EQ(9.0f, At<RwReal>(Block(record), 2 * 16));

    RpGeometryLock(geometry, rpGEOMETRYLOCKPRELIGHT);
    // Each vertex gets a red of ten times its number, so the source of each colour can be read
    // back: 50 is 0x32 and 90 is 0x5A. A refresh ignoring the map would leave 10 and 20 in places
    // 1 and 2.
    for (RwInt32 i = 0; i < 10; i++)
        geometry->preLitLum[i] = {static_cast<RwUInt8>(10 * i), 0, 0, 255};
    RpGeometryUnlock(geometry);
    ASSERT_EQ(atomic, RpAtomicRender(atomic));
    const std::vector<RwUInt8> block = Block(Records(geometry->repEntry)[0]);
    EXPECT_EQ(0xFF000000u, At<RwUInt32>(block, 12));
    EXPECT_EQ(0xFF320000u, At<RwUInt32>(block, 16 + 12)) << "vertex 5";
    EXPECT_EQ(0xFF5A0000u, At<RwUInt32>(block, 32 + 12)) << "vertex 9";
    EXPECT_EQ(0, geometry->lockedSinceInstance);
}

// The skin pipeline blends on the processor: its atomics keep pooled blocks.
TEST_F(AtomicNodeTest, SkinPipelineKeepsPooledBlocksForBlendedGeometry)
{
    ASSERT_TRUE(Start());
    const struct
    {
        RwUInt32 pluginId; // 0: no pipeline of its own
        RwUInt8 pooled;
    } cases[] = {{0, 0}, {rwID_WORLDPLUGIN, 0}, {0x12E, 1}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.pluginId);
        RpAtomic *atomic = Atomic(Geometry(3, {{0, 1, 2}}, rpGEOMETRYPOSITIONS, 2));
        if (c.pluginId)
        {
            // A clone of the default differs from it in the plugin id alone, so the id must be
            // what decides on pooling.
            RxPipeline *own = RxPipelineClone(RpAtomicGetDefaultPipeline());
            ASSERT_NE(nullptr, own);
            m_Pipelines.push_back(own);
            own->pluginId = c.pluginId;
            RpAtomicSetPipeline(atomic, own);
        }
        ASSERT_EQ(atomic, RpAtomicRender(atomic));
        EXPECT_EQ(c.pooled, Records(atomic->repEntry)[0].pooled);
    }
}

// A lock failing on the index buffer or the block fails the draw with nothing kept; one
// failing on the compaction only leaves the block uncompacted. The next draw succeeds.
TEST_F(AtomicNodeTest, FailedLocksFailTheDrawAndTheNextDrawRetries)
{
    ASSERT_TRUE(Start());
    const struct
    {
        const char *name;
        int skip; // locks that succeed first: index buffer, compaction, block
        bool drawn;
    } cases[] = {{"index buffer", 0, false}, {"compaction", 1, true}, {"block", 2, false}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        RpGeometry *geometry = Geometry(10, {{0, 5, 9}}, rpGEOMETRYPOSITIONS);
        RpAtomic *atomic = Atomic(geometry);
        D3D8TestFailNext(D3D8TEST_FAIL_LOCK, D3DERR_INVALIDCALL, c.skip);
        EXPECT_EQ(c.drawn ? atomic : nullptr, RpAtomicRender(atomic));
        // Nothing pending means that the planned failure was really met; otherwise a draw making
        // fewer locks would pass unnoticed.
        EXPECT_EQ(0, D3D8TestPendingFailures(D3D8TEST_FAIL_LOCK));
        if (c.drawn)
        {
            EXPECT_EQ(0u, Records(geometry->repEntry)[0].compacted);
            // Freed between cases so that the manager's count goes back to zero: the last case
            // expects zero although the earlier ones had blocks made.
            RwResourcesFreeResEntry(geometry->repEntry);
            continue;
        }
        EXPECT_EQ(nullptr, geometry->repEntry);
        RxD3D8VertexBufferManagerStats stats{};
        _rxD3D8VertexBufferManagerGetStats(&stats);
        EXPECT_EQ(0u, stats.blocksCreated);
        ASSERT_EQ(atomic, RpAtomicRender(atomic));
        ASSERT_NE(nullptr, geometry->repEntry);
        RwResourcesFreeResEntry(geometry->repEntry);
    }
}

// A re-instance whose block cannot be locked drops the data; the next draw builds it again.
TEST_F(AtomicNodeTest, FailedRefreshDropsTheData)
{
    ASSERT_TRUE(Start());
    RpGeometry *geometry = Geometry(3, {{0, 1, 2}}, rpGEOMETRYPOSITIONS);
    RpAtomic *atomic = Atomic(geometry);
    ASSERT_EQ(atomic, RpAtomicRender(atomic));
    // Only the vertices are marked, so the refresh keeps the index buffer and the first lock it
    // makes is the block's, the one told to fail.
    RpGeometryLock(geometry, rpGEOMETRYLOCKVERTICES);
    RpGeometryUnlock(geometry);
    D3D8TestFailNext(D3D8TEST_FAIL_LOCK, D3DERR_INVALIDCALL);
    EXPECT_EQ(nullptr, RpAtomicRender(atomic));
    // A block half refreshed must not be drawn later as if it were up to date; without an entry
    // the next draw has to instance in full.
    EXPECT_EQ(nullptr, geometry->repEntry);
    EXPECT_EQ(atomic, RpAtomicRender(atomic));
    EXPECT_NE(nullptr, geometry->repEntry);
}

TEST_F(AtomicNodeTest, NormalisationOnlyWhenTheMatrixScales)
{
    ASSERT_TRUE(Start());
    RxPipelineNode *node = &RpAtomicGetDefaultPipeline()->nodes[0];
    // The default callback would set the lighting state itself during the render and overwrite the
    // value each case chooses.
    RxD3D8AllInOneSetLightingCallBack(node, nullptr);
    // The cases close in on the tolerance: a uniform scale of 1.04 still counts as unscaled, 1.05
    // and 0.94 do not. The last repeats 1.05 with lighting off, where normals are not used and
    // normalising them would be wasted.
    const struct
    {
        RwReal scale;
        bool lighting;
        DWORD normalise;
    } cases[] = {{1.05f, true, TRUE}, {1.04f, true, FALSE}, {0.94f, true, TRUE}, {1.05f, false, FALSE}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.scale);
        RpAtomic *atomic = Atomic(Geometry(3, {{0, 1, 2}}, rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS));
        const RwV3d scale{c.scale, c.scale, c.scale};
        RwFrameScale(RpAtomicGetFrame(atomic), &scale, rwCOMBINEPRECONCAT);
        RwD3D8SetRenderState(D3DRS_LIGHTING, c.lighting);
        ASSERT_EQ(atomic, RpAtomicRender(atomic));
        RwUInt32 normalise = 0xDEAD;
        RwD3D8GetRenderState(D3DRS_NORMALIZENORMALS, &normalise);
        EXPECT_EQ(c.normalise, normalise);
    }
    // The node belongs to the default pipeline, shared by later atomics, so its callback is put
    // back.
    RxD3D8AllInOneSetLightingCallBack(node, _rwD3D8AtomicDefaultLightingCallback);
}

using AtomicLightingTest = NodesTest;

// Ambient lights for atomics add up; directional ones are programmed only for geometry with
// normals; a local light tied to two of the atomic's sectors is enabled once (the device takes
// two lights, so a second entry would be reported as one too many).
TEST_F(AtomicLightingTest, LightsReachingTheAtomic)
{
    // Set ahead of Start, so that the limit is in place when the lights module opens.
    D3D8TestAdapter0().caps.MaxActiveLights = 2;
    ASSERT_TRUE(Start(true));
    RpWorldAddLight(m_World, Light(rpLIGHTTYPEAMBIENT, {0.25f, 0.0f, 0.0f, 1.0f}, rpLIGHTFLAGATOMICS));
    RpWorldAddLight(m_World, Light(rpLIGHTTYPEAMBIENT, {0.5f, 0.0f, 0.0f, 1.0f}, rpLIGHTFLAGWORLD));
    RpWorldAddLight(m_World, Light(rpLIGHTTYPEDIRECTIONAL, {1.0f, 1.0f, 1.0f, 1.0f}, rpLIGHTFLAGATOMICS));
    RpLight *point = Light(rpLIGHTTYPEPOINT, {1.0f, 1.0f, 1.0f, 1.0f}, rpLIGHTFLAGATOMICS, {0.0f, 0.0f, 12.0f}, 5.0f);

    // Two sectors (stand-ins holding only their light lists) both tied to the point light.
    RpWorldSector sectors[2]{};
    RpTie ties[2]{};
    RpLightTie lightTies[2]{};
    RpAtomic *lit = Atomic(Geometry(3, {{0, 1, 2}}, rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS | rpGEOMETRYLIGHT));
    for (int i = 0; i < 2; i++)
    {
        rwLinkListInitialize(&sectors[i].lightsInWorldSector);
        lightTies[i].light = point;
        lightTies[i].sector = &sectors[i];
        // The callback goes from the atomic's sector ties to each sector and on to that sector's
        // light ties, so both sectors lead it to the same point light.
        rwLinkListAddLLLink(&sectors[i].lightsInWorldSector, &lightTies[i].inSectorLink);
        ties[i].atomic = lit;
        ties[i].sector = &sectors[i];
        rwLinkListAddLLLink(&lit->sectorTies, &ties[i].inAtomicLink);
    }
    D3D8TestRecord(true);
    D3D8TestClearCalls();
    DebugRecorder::Get().Clear();
    _rwD3D8AtomicDefaultLightingCallback(lit);
    EXPECT_EQ(0.25f, AmbientColorSum.red);
    EXPECT_EQ(2u, D3D8TestCountCalls(D3D8CALL_SETLIGHT)) << "the directional light and the point light";
    EXPECT_EQ(0u, DebugRecorder::Get().Count(rwDEBUGMESSAGE));
    // The light carries the current frame's stamp; finding it there is how the second sector
    // passes over a light already gathered.
    EXPECT_EQ(RWSRCGLOBAL(lightFrame), point->lightFrame);
    RwUInt32 ambient = 0;
    RwD3D8GetRenderState(D3DRS_AMBIENT, &ambient);
    EXPECT_EQ(0xFFFFFFFFu, ambient);

    // Without normals only the ambient light is left.
    rwLinkListInitialize(&lit->sectorTies);
    RpAtomic *flat = Atomic(Geometry(3, {{0, 1, 2}}, rpGEOMETRYPOSITIONS | rpGEOMETRYLIGHT));
    D3D8TestClearCalls();
    _rwD3D8AtomicDefaultLightingCallback(flat);
    EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_SETLIGHT));
    EXPECT_EQ(0.25f, AmbientColorSum.red);
}

} // namespace
} // namespace ostelin::test
