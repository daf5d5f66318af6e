// Instancing of skinned geometries on both adapter profiles: mesh records and
// index buffers, primitive types, vertex layouts, pre-lit colours, and the
// normalise-normals state.
#include <gtest/gtest.h>

#include <string>

#include "skin_d3d8_fixture.h"

namespace ostelin::test
{
namespace
{

// Draws small skinned atomics through a whole camera frame and then inspects what the draw left
// behind: the cached mesh records, the contents of the index and vertex buffers, the recorded
// device calls and the render state. SetUp starts the engine on the profile given as the test
// parameter, so each test runs once per profile. The usual path is shape, geometry, atomic,
// DrawFrame, then RecordsOf or ReadVertices. Geometry, mesh and material edits come before the
// first draw, because that draw instances the geometry and the records are built from what it
// finds then.
class SkinInstanceTest : public SkinD3D8Test, public ::testing::WithParamInterface<D3D8TestProfile>
{
  protected:
    void SetUp() override
    {
        SkinD3D8Test::SetUp();
        // A fatal failure here makes gtest skip the test body, so no test runs against an engine
        // that did not start.
        ASSERT_TRUE(StartOn(GetParam()));
    }
};

// Copies the first count 16-bit indices out of a device index buffer. Offset 0 with size 0 locks
// the whole buffer, and the values are copied before Unlock because the mapped pointer is only
// good until then. EXPECT is used since gtest's ASSERT macros need a function that returns void.
std::vector<RwUInt16> IndexBufferContents(void *indexBuffer, int count)
{
    auto *buffer = static_cast<IDirect3DIndexBuffer8 *>(indexBuffer);
    BYTE *data = nullptr;
    EXPECT_EQ(D3D_OK, buffer->Lock(0, 0, &data, D3DLOCK_READONLY));
    std::vector<RwUInt16> indices(reinterpret_cast<RwUInt16 *>(data), reinterpret_cast<RwUInt16 *>(data) + count);
    buffer->Unlock();
    return indices;
}

TEST_P(SkinInstanceTest, NoVerticesOrNoMeshesDrawNothing)
{
    SkinShape noTriangles;
    noTriangles.triangles = {};
    RpGeometry *meshless = MakeGeometry(noTriangles);
    ASSERT_NE(meshless, nullptr);
    RpGeometry *bare = RpGeometryCreate(0, 0, rpGEOMETRYPOSITIONS);
    // Zero vertices and zero triangles. No skin is attached to this geometry here, which is why
    // the loop below sets the skin pipeline on the atomic by hand.
    m_Geometries.push_back(bare);
    for (RpGeometry *geometry : {meshless, bare})
    {
        RpAtomic *atomic = MakeAtomic(geometry, MakeHierarchy());
        RpAtomicSetPipeline(atomic, _rpSkinGlobals.pipelines[0]);
        D3D8TestClearCalls();
        D3D8TestRecord(true);
        // The frame has to succeed: having nothing to draw is not an error.
        EXPECT_TRUE(DrawFrame({atomic}));
        D3D8TestRecord(false);
        EXPECT_EQ(D3D8TestCountCalls(D3D8CALL_DRAWINDEXEDPRIMITIVE), 0u);
        // Not one buffer lock and no cached entry: the draw ends before instancing starts, so an
        // empty geometry costs no device memory.
        EXPECT_EQ(D3D8TestCountCalls(D3D8CALL_LOCKBUFFER), 0u);
        EXPECT_EQ(EntryOf(atomic), nullptr);
    }
}

// Covers the split of one geometry into per-mesh vertex ranges, with indices stored relative to
// the start of each range.
TEST_P(SkinInstanceTest, MeshesGetTheirVertexRangesAndRelativeIndices)
{
    SkinShape shape;
    shape.numVertices = 6;
    shape.numMaterials = 2;
    shape.triangles = {{2, 3, 4, 0}, {3, 4, 5, 0}, {0, 1, 2, 1}, {1, 2, 3, 1}};
    RpAtomic *atomic = MakeAtomic(MakeGeometry(shape), MakeHierarchy());
    D3D8TestRecord(true);
    ASSERT_TRUE(DrawFrame({atomic}));

    const D3D8InstanceHeader *header = HeaderOf(atomic);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->numMeshes, 2u);
    EXPECT_EQ(header->serialNumber, atomic->geometry->mesh->serialNumber);
    const D3D8MeshInstance *records = RecordsOf(atomic);
    struct Want
    {
        RwUInt32 firstVertex;
        RwInt32 numVertices;
        std::vector<RwUInt16> indices;
    };
    // Material 0 has triangles 2,3,4 and 3,4,5: the lowest vertex is 2 and the highest 5, so the
    // range starts at 2 and holds 5 - 2 + 1 = 4 vertices, and taking 2 off each index gives
    // 0,1,2,1,2,3. Material 1 uses vertices 0 to 3, so its indices stay as they are. Both meshes
    // end up with the same relative list and differ only in firstVertex.
    const Want wants[] = {{2, 4, {0, 1, 2, 1, 2, 3}}, {0, 4, {0, 1, 2, 1, 2, 3}}};
    for (int m = 0; m < 2; m++)
    {
        SCOPED_TRACE(m);
        const D3D8MeshInstance &r = records[m];
        EXPECT_EQ(r.firstVertex, wants[m].firstVertex);
        EXPECT_EQ(r.numVertices, wants[m].numVertices);
        EXPECT_EQ(r.numIndices, 6);
        EXPECT_EQ(r.material, m_Materials[static_cast<size_t>(m)]);
        EXPECT_EQ(r.primitiveType, static_cast<RwUInt32>(D3DPT_TRIANGLELIST));
        ASSERT_NE(r.indexBuffer, nullptr);
        EXPECT_EQ(IndexBufferContents(r.indexBuffer, 6), wants[m].indices);
        // The difference is where vertex 0 of the geometry lies in the shared vertex buffer, so it
        // must be the same for both meshes even though their base vertices differ by 2.
        EXPECT_EQ(r.baseIndex - r.firstVertex, records[0].baseIndex - records[0].firstVertex);
        EXPECT_EQ(r.vertexBuffer, records[0].vertexBuffer);
    }
    // Each mesh is drawn from its own base vertex.
    const auto setIndices = D3D8TestCallsOf(D3D8CALL_SETINDICES);
    const auto draws = D3D8TestCallsOf(D3D8CALL_DRAWINDEXEDPRIMITIVE);
    ASSERT_EQ(draws.size(), 2u);
    ASSERT_GE(setIndices.size(), 2u);
    // Only the last two SetIndices calls belong to these draws for certain, so they are counted
    // from the end; the size check above allows for earlier ones.
    EXPECT_EQ(setIndices[setIndices.size() - 2].a[0], records[0].baseIndex);
    EXPECT_EQ(setIndices.back().a[0], records[1].baseIndex);
    // The arguments follow DrawIndexedPrimitive: a[2] is the number of vertices in the range, 4,
    // and a[4] the number of primitives, 6 indices / 3 = 2 triangles.
    EXPECT_EQ(draws[0].a[2], 4u);
    EXPECT_EQ(draws[0].a[4], 2u);
}

TEST_P(SkinInstanceTest, AMeshWithoutIndicesHasNoBufferAndIsNotDrawn)
{
    SkinShape shape;
    shape.numVertices = 6;
    shape.numMaterials = 2;
    shape.triangles = {{2, 3, 4, 0}, {0, 1, 2, 1}};
    RpGeometry *geometry = MakeGeometry(shape);
    // The RpMesh array follows the mesh header directly, so header + 1 is mesh 0 and [1] the
    // second one. It is emptied before the first draw, since instancing reads the count then.
    reinterpret_cast<RpMesh *>(geometry->mesh + 1)[1].numIndices = 0;
    RpAtomic *atomic = MakeAtomic(geometry, MakeHierarchy());
    D3D8TestRecord(true);
    ASSERT_TRUE(DrawFrame({atomic}));
    D3D8TestRecord(false);
    const D3D8MeshInstance *records = RecordsOf(atomic);
    ASSERT_NE(records, nullptr);
    EXPECT_NE(records[0].indexBuffer, nullptr);
    EXPECT_EQ(records[1].indexBuffer, nullptr);
    EXPECT_EQ(records[1].numIndices, 0);
    // With no indices there is no lowest or highest vertex to take, so the range must come out as
    // a plain zero rather than as the leftovers of an empty minimum and maximum search.
    EXPECT_EQ(records[1].numVertices, 0);
    EXPECT_EQ(records[1].firstVertex, 0u);
    EXPECT_EQ(D3D8TestCountCalls(D3D8CALL_DRAWINDEXEDPRIMITIVE), 1u);
    // The mesh is skipped altogether; it does not fall back to a draw without indices.
    EXPECT_EQ(D3D8TestCountCalls(D3D8CALL_DRAWPRIMITIVE), 0u);

    // The node itself reports a geometry without meshes as drawn.
    SkinShape bare;
    bare.triangles = {};
    RpAtomic *meshless = MakeAtomic(MakeGeometry(bare), MakeHierarchy());
    const RxPipelineNodeParam params{meshless, nullptr};
    // Calls the node directly, without the pipeline and outside a camera update, so the result is
    // the node's own answer for zero meshes.
    EXPECT_TRUE(_rwSkinD3D8AtomicAllInOneNode(&_rpSkinGlobals.pipelines[0]->nodes[0], &params));
}

TEST_P(SkinInstanceTest, IndicesPastTheVerticesWriteNoColourBeyondThem)
{
    // A mesh naming vertex 9 of a 4-vertex pre-lit geometry: its range reaches past the geometry's
    // vertices, which have no colours to give; nothing past the geometry's range is written.
    SkinShape shape;
    shape.flags = rpGEOMETRYPOSITIONS | rpGEOMETRYPRELIT;
    RpGeometry *geometry = MakeGeometry(shape);
    reinterpret_cast<RpMesh *>(geometry->mesh + 1)[0].indices[5] = 9;
    RpAtomic *atomic = MakeAtomic(geometry, nullptr); // a managed range on both profiles
    ASSERT_TRUE(DrawFrame({atomic}));
    const D3D8MeshInstance *record = RecordsOf(atomic);
    ASSERT_NE(record, nullptr);
    // The count comes from the indices, not from the geometry: lowest 0, highest 9, hence 10,
    // although the geometry has 4 vertices.
    EXPECT_EQ(record->numVertices, 10);
    auto *buffer = static_cast<IDirect3DVertexBuffer8 *>(record->vertexBuffer);
    BYTE *data = nullptr;
    // A vertex here is 16 bytes, 12 of position and 4 of colour. baseIndex - firstVertex is the
    // first vertex of this geometry's range in the buffer, so 16 times that is the byte where the
    // range starts.
    const UINT start = 16 * (record->baseIndex - record->firstVertex);
    ASSERT_EQ(D3D_OK, buffer->Lock(start, 16 * 10, &data, D3DLOCK_READONLY));
    // Vertex 3 is the last real one; its colour is at byte 3 * 16 + 12 = 60. The word is ARGB:
    // 0xC8, 0x64, 0x32 are 200, 100, 50 with alpha 255.
    EXPECT_EQ(WordAt(std::vector<RwUInt8>(data, data + 160), 3 * 16 + 12), 0xFFC86432u);
    // Vertices 4 to 9 exist in the mesh's range only. Their colour words must still be zero, which
    // shows that the colour loop stops at the geometry's vertex count.
    for (size_t i = 4; i < 10; i++)
        EXPECT_EQ(WordAt(std::vector<RwUInt8>(data, data + 160), i * 16 + 12), 0u) << i;
    buffer->Unlock();
}

TEST_P(SkinInstanceTest, PrimitiveTypesMapToTheDevicesNumbering)
{
    // A mesh header cannot hold type 0 (its type byte 0 is the triangle list).
    const RwUInt32 expected[] = {0, 2, 3, 4, 5, 6, 1};
    for (RwUInt32 type = 1; type < 7; type++)
    {
        SCOPED_TRACE(type);
        RpGeometry *geometry = MakeGeometry({});
        RpMeshHeaderSetPrimType(geometry->mesh, static_cast<RwPrimitiveType>(type));
        RpAtomic *atomic = MakeAtomic(geometry, MakeHierarchy());
        DrawFrame({atomic});
        ASSERT_NE(RecordsOf(atomic), nullptr);
        EXPECT_EQ(RecordsOf(atomic)->primitiveType, expected[type]);
    }
}

// Checks that the vertex format, the stride and the place of the texture coordinates follow from
// the arrays the geometry has.
TEST_P(SkinInstanceTest, LayoutsFollowTheGeometrysArrays)
{
    struct Case
    {
        RwUInt32 flags;
        RwInt32 sets;
        RwUInt32 fvf;
        RwInt32 stride;
    };
    // The fvf values are sums of the Direct3D format bits: position 0x002, normal 0x010, diffuse
    // colour 0x040, and 0x100 per texture coordinate set. Position, normal, colour and one set
    // give 0x152 and 12 + 12 + 4 + 8 = 36 bytes; position, normal and two sets give 0x212 and 12 +
    // 12 + 16 = 40 bytes.
    const Case cases[] = {
        {rpGEOMETRYPOSITIONS, 0, 0x002, 12},
        {rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS | rpGEOMETRYPRELIT | rpGEOMETRYTEXTURED, 1, 0x152, 36},
        {rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS | rpGEOMETRYTEXTURED2, 2, 0x212, 40},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.fvf);
        SkinShape shape;
        shape.flags = c.flags;
        shape.texCoordSets = c.sets;
        RpAtomic *atomic = MakeAtomic(MakeGeometry(shape), MakeHierarchy());
        ASSERT_TRUE(DrawFrame({atomic}));
        const D3D8MeshInstance *r = RecordsOf(atomic);
        ASSERT_NE(r, nullptr);
        // Direct3D 8 takes a vertex format code in place of a vertex shader handle, which is why
        // the record keeps the format in vertexShader.
        EXPECT_EQ(r->vertexShader, c.fvf);
        EXPECT_EQ(r->stride, c.stride);
        // Texture coordinates of set s at vertex i are (s + 1, i), after position, normal and colour.
        const std::vector<RwUInt8> bytes = ReadVertices(atomic);
        ASSERT_EQ(bytes.size(), 4u * static_cast<size_t>(c.stride));
        const size_t uvOffset = 12 + ((c.flags & rpGEOMETRYNORMALS) ? 12 : 0) + ((c.flags & rpGEOMETRYPRELIT) ? 4 : 0);
        for (RwInt32 s = 0; s < c.sets; s++)
        {
            RwReal uv[2];
            // Looks at vertex 3, the last one, so an error in the stride adds up three times. In
            // the 36-byte layout its coordinates start at 3 * 36 + 28 = 136; in the 40-byte layout
            // the second set starts at 3 * 40 + 24 + 8 = 152.
            std::memcpy(uv, &bytes[3 * static_cast<size_t>(c.stride) + uvOffset + 8 * static_cast<size_t>(s)], 8);
            EXPECT_EQ(uv[0], static_cast<RwReal>(s + 1));
            EXPECT_EQ(uv[1], 3.0f);
        }
    }
}

TEST_P(SkinInstanceTest, PrelitColoursAreModulatedByTheMaterialAndAlphaIsNoted)
{
    struct Case
    {
        RwRGBA material;
        bool modulate;
        RwRGBA vertex;
        RwUInt32 argb;
        bool alpha;
    };
    // Modulation scales each channel by the material: red 200 * 128 / 255 is 100 after rounding,
    // which is 0x64, while a material channel of 255 leaves its channel unchanged. The third row
    // has the same material without the modulate flag, so the colour passes through untouched. In
    // the last row an alpha of 254, one below opaque, is enough to set the alpha mark.
    const Case cases[] = {
        {{128, 255, 255, 255}, true, {200, 100, 50, 255}, 0xFF646432u, false},
        {{255, 255, 255, 255}, true, {200, 100, 50, 255}, 0xFFC86432u, false},
        {{128, 255, 255, 255}, false, {200, 100, 50, 255}, 0xFFC86432u, false},
        {{255, 255, 255, 255}, true, {200, 100, 50, 254}, 0xFEC86432u, true},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.argb);
        SkinShape shape;
        shape.flags = rpGEOMETRYPOSITIONS | rpGEOMETRYPRELIT | (c.modulate ? rpGEOMETRYMODULATEMATERIALCOLOR : 0u);
        RpGeometry *geometry = MakeGeometry(shape);
        for (RwInt32 i = 0; i < 4; i++)
            geometry->preLitLum[i] = c.vertex;
        // back() is taken as the material of the geometry just made, so this has to run before
        // another geometry is created. Like the colours above, it must also be set before the draw
        // that instances them.
        RpMaterialSetColor(m_Materials.back(), &c.material);
        RpAtomic *atomic = MakeAtomic(geometry, MakeHierarchy());
        ASSERT_TRUE(DrawFrame({atomic}));
        const std::vector<RwUInt8> bytes = ReadVertices(atomic);
        ASSERT_EQ(bytes.size(), 64u);
        // Position and colour only, so the colour of vertex i is the word at i * 16 + 12.
        for (size_t i = 0; i < 4; i++)
            EXPECT_EQ(WordAt(bytes, i * 16 + 12), c.argb) << i;
        EXPECT_EQ(RecordsOf(atomic)->hasVertexAlpha != 0, c.alpha);
    }
}

// The lighting callback is a plain function pointer, so the lambda that replaces it cannot capture
// the current case; this global hands the value over.
bool gLighting = false;

TEST_P(SkinInstanceTest, NormalisationFollowsLightingTheDeviceAndTheWorldMatrix)
{
    const bool full = GetParam() == D3D8TEST_PROFILE_FULL;
    struct Case
    {
        const char *name;
        bool lighting;
        RwReal scale;        // on every axis of the world matrix
        RwUInt32 setFlags;   // flags forced on the matrix afterwards
        RwUInt32 minimal;    // expected on each profile
        RwUInt32 fullValue;
    };
    // On the full profile normalisation follows lighting alone. The minimal profile also looks at
    // the world matrix: a scale of 1.04 still counts as unscaled and 1.05 does not, and a matrix
    // flagged as normal or identity is believed without looking at its values, even with a scale
    // of 1.2.
    const Case cases[] = {
        {"unlit", false, 1.2f, 0, 0, 0},
        {"1.04", true, 1.04f, 0, 0, 1},
        {"1.05", true, 1.05f, 0, 1, 1},
        {"1.2", true, 1.2f, 0, 1, 1},
        {"flagged normal", true, 1.2f, rwMATRIXTYPENORMAL, 0, 1},
        {"flagged identity", true, 1.2f, rwMATRIXINTERNALIDENTITY, 0, 1},
    };
    RpAtomic *atomic = MakeAtomic(MakeGeometry({}), MakeHierarchy());
    RwFrame *frame = RpAtomicGetFrame(atomic);
    // The lighting callback decides whether lighting is on; this one does as the case says.
    auto *data = static_cast<rxSkinD3D8AtomicAllInOneNodeData *>(_rpSkinGlobals.pipelines[0]->nodes[0].privateData);
    // The node data belongs to the pipeline, not to the atomic, so this replaces the callback for
    // whatever is drawn through slot 0 until the engine stops.
    data->lightingCallback = [](void *) { RwD3D8SetRenderState(D3DRS_LIGHTING, gLighting ? TRUE : FALSE); };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        const RwV3d scale = {c.scale, c.scale, c.scale};
        RwMatrixScale(RwFrameGetMatrix(frame), &scale, rwCOMBINEREPLACE);
        // Marks the frame as changed, so the next RwFrameGetLTM rebuilds the world matrix from the
        // new scale.
        RwFrameUpdateObjects(frame);
        RwMatrix *ltm = RwFrameGetLTM(frame);
        // The flags are forced after RwFrameGetLTM has brought the matrix up to date; set any
        // earlier, they would be lost in that update.
        ltm->flags |= c.setFlags;
        gLighting = c.lighting;
        ASSERT_TRUE(RwCameraBeginUpdate(m_Camera->camera));
        ASSERT_NE(RpAtomicRender(atomic), nullptr);
        // 7 is neither of the expected values, so a query that writes nothing cannot pass for a
        // result.
        RwUInt32 normalise = 7;
        RwD3D8GetRenderState(D3DRS_NORMALIZENORMALS, &normalise);
        RwCameraEndUpdate(m_Camera->camera);
        EXPECT_EQ(normalise, full ? c.fullValue : c.minimal);
        // The device got the atomic's world matrix.
        D3DMATRIX world;
        RwD3D8GetTransform(D3DTS_WORLD, &world);
        // With the identity flag set the device receives a true identity, 1.0 on the diagonal,
        // even though the stored matrix holds 1.2: the flag wins over the values here too.
        EXPECT_FLOAT_EQ(world._11, c.setFlags == rwMATRIXINTERNALIDENTITY ? 1.0f : c.scale);
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, SkinInstanceTest,
                         ::testing::Values(D3D8TEST_PROFILE_FULL, D3D8TEST_PROFILE_MINIMAL),
                         [](const ::testing::TestParamInfo<D3D8TestProfile> &info) {
                             // The suffix becomes part of the test's name, where gtest accepts
                             // only letters, digits and underscores.
                             return std::string(info.param == D3D8TEST_PROFILE_FULL ? "Full" : "Minimal");
                         });

} // namespace
} // namespace ostelin::test
