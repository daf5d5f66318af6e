// The all-in-one nodes' default render callback, seen through the calls the
// device receives: per-mesh draws from the right buffers, vertex alpha, flat
// unlit drawing in the texture factor, material sources under lighting and
// clipping by the frustum.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "d3d8pipe.h"
#include "d3d8rendst.h"
#include "mesh_builder.h"
#include "world_d3d8_fixture.h"

namespace ostelin::test
{
namespace
{

// Draws hand-built meshes through _rxD3D8DefaultRenderCallback and checks what comes out. A test
// calls Start, makes a resource entry with Entry, presets the states it wants to see changed, and
// runs Render on that entry. Results are read from the recorded device calls and from the state
// getters, which show what holds once the callback is done. The entry, atomic, camera, materials
// and texture are fixture members, so BeforeStop can release them in order. Vertex contents are
// left unwritten, since only calls and states are compared.
constexpr RwUInt32 kFVF = 0x042; // 16 bytes a vertex

// The value of the last call of a kind for a state (render state, or stage-0 texture-stage
// state) sent before the first draw; none when it was not sent.
std::optional<DWORD> SentBeforeDraw(D3D8TestCallKind kind, DWORD state)
{
    // An empty optional keeps "not sent" apart from a sent 0. An expected FALSE therefore fails
    // when the state was not sent, instead of matching by accident.
    std::optional<DWORD> value;
    for (const D3D8TestCall &call : D3D8TestCalls())
    {
        // The callback puts some states back after drawing, so reading on would return the
        // restored value: flat shading set for the draw would be hidden by the later return to
        // Gouraud.
        if (call.kind == D3D8CALL_DRAWPRIMITIVE || call.kind == D3D8CALL_DRAWINDEXEDPRIMITIVE)
            break;
        if (call.kind == kind && kind == D3D8CALL_SETRENDERSTATE && call.a[0] == state)
            value = call.a[1];
        // Stage calls carry stage, type and value in a[0], a[1] and a[2], one argument more than
        // render-state calls. Only stage 0 is looked at.
        if (call.kind == kind && kind == D3D8CALL_SETTEXTURESTAGESTATE && call.a[0] == 0 && call.a[1] == state)
            value = call.a[2];
    }
    return value;
}

// Asks the toolkit rather than the recorded calls, so it gives the value left after Render whether
// or not a device call was needed to get there.
DWORD CachedRenderState(RwUInt32 state)
{
    // No test expects 0xDEAD, so a getter that leaves the variable alone shows up as a mismatch.
    RwUInt32 value = 0xDEAD;
    RwD3D8GetRenderState(state, &value);
    return value;
}

DWORD CachedStageState(RwUInt32 type)
{
    RwUInt32 value = 0xDEAD;
    RwD3D8GetTextureStageState(0, type, &value);
    return value;
}

class RenderCallbackTest : public WorldD3D8Test
{
  protected:
    // Releases users before what they use: the entry before the materials its meshes name, the
    // camera's update before the camera, and the base class last.
    void BeforeStop() override
    {
        if (m_Entry)
            RwResourcesFreeResEntry(m_Entry);
        if (m_Updating)
            RwCameraEndUpdate(m_Camera->camera);
        m_Camera.reset();
        if (m_Atomic)
        {
            // RpAtomicDestroy leaves the frame alone, so it is fetched and detached first.
            // Destroying it while attached would leave the atomic pointing at freed memory.
            RwFrame *frame = RpAtomicGetFrame(m_Atomic);
            RpAtomicSetFrame(m_Atomic, nullptr);
            RwFrameDestroy(frame);
            RpAtomicDestroy(m_Atomic);
        }
        for (RpMaterial *material : m_Materials)
            RpMaterialDestroy(material);
        // Drops only the reference the fixture holds. Materials take their own reference in
        // RpMaterialSetTexture and have given it up in the loop above.
        if (m_Texture)
            RwTextureDestroy(m_Texture);
        WorldD3D8Test::BeforeStop();
    }

    // The engine, a camera in its update and an atomic 10 units in front of it.
    bool Start()
    {
        if (!StartWith({.world = true}))
            return false;
        m_Camera = std::make_unique<TestCamera>(64, 64, true);
        // Recorded at once, so that a failure further down in Start still gets the update ended by
        // BeforeStop.
        m_Updating = RwCameraBeginUpdate(m_Camera->camera) != nullptr;
        m_Atomic = RpAtomicCreate();
        RwFrame *frame = RwFrameCreate();
        if (!m_Atomic || !frame)
            return false;
        // The clipping test depends on this place: at z 10 the atomic counts as wholly inside the
        // frustum, while its other atomic at z 500 lies beyond the far plane.
        const RwV3d ahead{0.0f, 0.0f, 10.0f};
        RwFrameTranslate(frame, &ahead, rwCOMBINEREPLACE);
        RpAtomicSetFrame(m_Atomic, frame);
        return m_Updating;
    }

    // Only alpha varies between tests; the default 255 makes the material opaque. The list keeps
    // the material until BeforeStop, so a test must not destroy it itself.
    RpMaterial *Material(RwUInt8 alpha = 255, RwTexture *texture = nullptr)
    {
        RpMaterial *material = RpMaterialCreate();
        const RwRGBA colour{200, 100, 50, alpha};
        RpMaterialSetColor(material, &colour);
        if (texture)
            RpMaterialSetTexture(material, texture);
        m_Materials.push_back(material);
        return material;
    }

    RwTexture *Texture()
    {
        // Made on first use and then shared, so a test may ask repeatedly and BeforeStop still has
        // one texture to destroy.
        if (!m_Texture)
            m_Texture = RwTextureCreate(RwRasterCreate(8, 8, 0, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888));
        return m_Texture;
    }

    // An entry whose meshes each get a pooled block of the format.
    RwResEntry *Entry(RwUInt32 headerFlags, const std::vector<MeshSpec> &meshes, RwUInt8 hasVertexAlpha = 0)
    {
        MeshBlock block(headerFlags, meshes);
        // The address of m_Entry is handed over as the owner's reference, so
        // RwResourcesFreeResEntry sets m_Entry back to null. Loops rely on this to build a new
        // entry for each case, and BeforeStop to avoid a second free.
        m_Entry = _rxD3D8Instance(m_Atomic, m_Atomic, &m_Entry, block.Header(), nullptr, FALSE);
        if (!m_Entry)
            return nullptr;
        // The instance header lies directly behind the RwResEntry in the same allocation, hence
        // the step of one entry.
        auto *header = reinterpret_cast<D3D8InstanceHeader *>(m_Entry + 1);
        D3D8MeshInstance *m = D3D8InstanceHeaderGetMeshes(header);
        for (RwUInt32 i = 0; i < header->numMeshes; i++)
        {
            // These fields are filled by hand so that a test controls exactly what the callback
            // reads: 16 bytes is the size of a kFVF vertex, and pooled marks the block as one from
            // the vertex-buffer manager.
            m[i].stride = 16;
            m[i].vertexShader = kFVF;
            m[i].pooled = TRUE;
            m[i].hasVertexAlpha = hasVertexAlpha;
            // A mesh without indices may have no vertices, and a block of 0 bytes is no use as a
            // request, so it gets room for one vertex.
            const RwUInt32 vertices = m[i].numVertices > 0 ? static_cast<RwUInt32>(m[i].numVertices) : 1;
            if (!_rxD3D8VertexBufferManagerCreate(kFVF, 16 * vertices, &m[i].vertexBuffer, &m[i].baseIndex))
                return nullptr;
            // Keeps the count in step with the block just taken: stride times numVertices is again
            // the size that was requested.
            m[i].numVertices = static_cast<RwInt32>(vertices);
        }
        return m_Entry;
    }

    // With no object given, the fixture's atomic is drawn. Only the clipping test passes another
    // object, and its type must then say whether the pointer is an atomic or a world sector.
    void Render(RwUInt32 flags, void *object = nullptr, RwUInt8 type = rxD3D8ATOMIC)
    {
        _rxD3D8DefaultRenderCallback(m_Entry, object ? object : m_Atomic, type, flags);
    }

    std::unique_ptr<TestCamera> m_Camera;
    // True while the camera's update is open. A test that ends the update itself must clear this,
    // or BeforeStop would end it twice.
    bool m_Updating = false;
    RpAtomic *m_Atomic = nullptr;
    // Holds one entry at a time, so a test must free it before calling Entry again.
    RwResEntry *m_Entry = nullptr;
    std::vector<RpMaterial *> m_Materials;
    RwTexture *m_Texture = nullptr;
};

// Each mesh is drawn from its buffer; the stream changes only with the buffer; a mesh without
// indices draws nothing.
TEST_F(RenderCallbackTest, DrawsEveryMeshFromItsBuffer)
{
    ASSERT_TRUE(Start());
    RpMaterial *material = Material();
    // Four meshes cover the cases: the second has no indices, and the third uses vertices 3 to 6
    // with six indices, which should draw as 4 vertices and 2 triangles.
    ASSERT_NE(nullptr, Entry(rpMESHHEADERTRILIST,
                             {{{0, 1, 2}, material}, {{}, material}, {{3, 4, 5, 5, 4, 6}, material}, {{0, 2, 1}, material}}));
    auto *m = D3D8InstanceHeaderGetMeshes(reinterpret_cast<D3D8InstanceHeader *>(m_Entry + 1));
    // The last mesh moves to a buffer of another key.
    _rxD3D8VertexBufferManagerDestroy(kFVF, 48, m[3].vertexBuffer, m[3].baseIndex);
    // A request by stride has a key of its own, so the block must come from another buffer. The
    // size stays 48 bytes, 3 vertices of 16.
    ASSERT_TRUE(_rxD3D8VertexBufferManagerCreateNoFVF(16, 48, &m[3].vertexBuffer, &m[3].baseIndex));
    m[3].vertexShader = 0x11; // a shader handle: given back by stride (only the first record's is set)
    void *other = m[3].vertexBuffer;

    D3D8TestRecord(true);
    Render(0);
    const auto streams = D3D8TestCallsOf(D3D8CALL_SETSTREAMSOURCE);
    // Three draws need two stream changes: meshes 0 and 2 share the first buffer and mesh 3 has
    // the other.
    ASSERT_EQ(2u, streams.size());
    EXPECT_EQ(m[0].vertexBuffer, streams[0].object);
    EXPECT_EQ(16u, streams[0].a[1]);
    EXPECT_EQ(other, streams[1].object);
    const auto indices = D3D8TestCallsOf(D3D8CALL_SETINDICES);
    const auto draws = D3D8TestCallsOf(D3D8CALL_DRAWINDEXEDPRIMITIVE);
    ASSERT_EQ(3u, indices.size());
    ASSERT_EQ(3u, draws.size());
    // Mesh 1 is absent because it has no indices, so entry i here belongs to the i-th draw, not to
    // the i-th mesh.
    const struct
    {
        int mesh;
        DWORD vertices, primitives;
    } expected[] = {{0, 3, 1}, {2, 4, 2}, {3, 3, 1}};
    for (int i = 0; i < 3; i++)
    {
        const D3D8MeshInstance &mesh = m[expected[i].mesh];
        EXPECT_EQ(mesh.indexBuffer, indices[i].object) << i;
        // The block's place in the shared buffer reaches the device through SetIndices, which is
        // why the draw's lowest index is expected to be 0 for a mesh at any base.
        EXPECT_EQ(mesh.baseIndex, indices[i].a[0]) << i;
        EXPECT_EQ(static_cast<DWORD>(D3DPT_TRIANGLELIST), draws[i].a[0]) << i;
        EXPECT_EQ(0u, draws[i].a[1]) << i;
        EXPECT_EQ(expected[i].vertices, draws[i].a[2]) << i;
        EXPECT_EQ(0u, draws[i].a[3]) << i;
        EXPECT_EQ(expected[i].primitives, draws[i].a[4]) << i;
    }
    // The shader comes from the first record alone; the 0x11 put into the last record must not
    // reach the device.
    EXPECT_EQ(1u, D3D8TestCountCalls(D3D8CALL_SETVERTEXSHADER));
    EXPECT_EQ(kFVF, D3D8TestCallsOf(D3D8CALL_SETVERTEXSHADER)[0].a[0]);
}

// An unindexed header draws each mesh's vertices from its base index.
TEST_F(RenderCallbackTest, UnindexedMeshesDrawFromTheirBaseIndex)
{
    ASSERT_TRUE(Start());
    RpMaterial *material = Material();
    // The index values are zero and unimportant here; only the lengths count. Six vertices make 2
    // triangles and three make 1.
    ASSERT_NE(nullptr, Entry(rpMESHHEADERUNINDEXED | rpMESHHEADERTRILIST,
                             {{std::vector<RwUInt16>(6), material}, {std::vector<RwUInt16>(3), material}}));
    D3D8TestRecord(true);
    Render(0);
    const auto draws = D3D8TestCallsOf(D3D8CALL_DRAWPRIMITIVE);
    ASSERT_EQ(2u, draws.size());
    EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_DRAWINDEXEDPRIMITIVE));
    EXPECT_EQ((std::vector<DWORD>{D3DPT_TRIANGLELIST, 0, 2}), (std::vector<DWORD>{draws[0].a[0], draws[0].a[1], draws[0].a[2]}));
    // The first mesh's block takes vertices 0 to 5 of the shared buffer, so the second starts at
    // 6.
    EXPECT_EQ((std::vector<DWORD>{D3DPT_TRIANGLELIST, 6, 1}), (std::vector<DWORD>{draws[1].a[0], draws[1].a[1], draws[1].a[2]}));
}

TEST_F(RenderCallbackTest, VertexAlphaFollowsMaterialAndVertexColours)
{
    ASSERT_TRUE(Start());
    // The first three cases start from the opposite of the expected state, so a callback that
    // leaves the switch alone fails them. The last checks that an already correct state stays.
    const struct
    {
        const char *what;
        RwUInt8 materialAlpha;
        RwUInt8 hasVertexAlpha;
        RwBool before, after;
    } cases[] = {
        {"material alpha 128 switches it on", 128, 0, FALSE, TRUE},
        {"vertex alpha switches it on", 255, 1, FALSE, TRUE},
        {"opaque switches it off", 255, 0, TRUE, FALSE},
        {"opaque leaves it off", 255, 0, FALSE, FALSE},
    };
    for (const auto &c : cases)
    {
        ASSERT_NE(nullptr, Entry(rpMESHHEADERTRILIST, {{{0, 1, 2}, Material(c.materialAlpha)}}, c.hasVertexAlpha));
        _rwD3D8RenderStateVertexAlphaEnable(c.before);
        Render(0);
        EXPECT_EQ(c.after, _rwD3D8RenderStateIsVertexAlphaEnable() ? TRUE : FALSE) << c.what;
        RwResourcesFreeResEntry(m_Entry);
    }
}

// Lighting off and no prelight: flat, undithered, stage 0 selecting the texture factor (opaque
// black) with alpha disabled; dither, shading and the colour operation restored after.
TEST_F(RenderCallbackTest, UnlitObjectsDrawFlatInTheTextureFactor)
{
    ASSERT_TRUE(Start());
    // Flag 0x04 marks the object as textured. The last column is the colour operation the callback
    // leaves behind, which differs between the two cases.
    const struct
    {
        const char *what;
        RwUInt32 flags;
        bool textured;
        DWORD colourOpAfter;
    } cases[] = {
        {"untextured", 0, false, D3DTOP_SELECTARG2},
        {"textured", 0x04, true, D3DTOP_MODULATE},
    };
    for (const auto &c : cases)
    {
        ASSERT_NE(nullptr, Entry(rpMESHHEADERTRILIST, {{{0, 1, 2}, Material(255, c.textured ? Texture() : nullptr)}}));
        // Apart from lighting, these values differ from those expected at the draw. A state that
        // already held the wanted value might not be sent, and SentBeforeDraw would find nothing.
        RwD3D8SetRenderState(D3DRS_LIGHTING, FALSE);
        RwD3D8SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu);
        RwD3D8SetRenderState(D3DRS_DITHERENABLE, TRUE);
        RwD3D8SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
        RwD3D8SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        RwD3D8SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        // Pushes the presets to the device now; otherwise they would still be pending and be
        // recorded as if Render had chosen them.
        _rwD3D8RenderStateFlushCache();
        D3D8TestClearCalls();
        D3D8TestRecord(true);
        Render(c.flags);
        D3D8TestRecord(false);
        // The factor is black although the material's colour is 200, 100, 50: with neither
        // lighting nor prelight, nothing adds light to the object.
        EXPECT_EQ(0xFF000000u, SentBeforeDraw(D3D8CALL_SETRENDERSTATE, D3DRS_TEXTUREFACTOR)) << c.what;
        EXPECT_EQ(FALSE, SentBeforeDraw(D3D8CALL_SETRENDERSTATE, D3DRS_DITHERENABLE)) << c.what;
        EXPECT_EQ(static_cast<DWORD>(D3DSHADE_FLAT), SentBeforeDraw(D3D8CALL_SETRENDERSTATE, D3DRS_SHADEMODE)) << c.what;
        EXPECT_EQ(static_cast<DWORD>(D3DTOP_SELECTARG2), SentBeforeDraw(D3D8CALL_SETTEXTURESTAGESTATE, D3DTSS_COLOROP))
            << c.what;
        EXPECT_EQ(static_cast<DWORD>(D3DTA_TFACTOR), SentBeforeDraw(D3D8CALL_SETTEXTURESTAGESTATE, D3DTSS_COLORARG2))
            << c.what;
        if (!c.textured)
        {
            EXPECT_EQ(static_cast<DWORD>(D3DTOP_DISABLE), SentBeforeDraw(D3D8CALL_SETTEXTURESTAGESTATE, D3DTSS_ALPHAOP));
        }
        EXPECT_EQ(1u, D3D8TestCountCalls(D3D8CALL_DRAWINDEXEDPRIMITIVE)) << c.what;

        EXPECT_EQ(static_cast<DWORD>(TRUE), CachedRenderState(D3DRS_DITHERENABLE)) << c.what;
        EXPECT_EQ(static_cast<DWORD>(D3DSHADE_GOURAUD), CachedRenderState(D3DRS_SHADEMODE)) << c.what;
        EXPECT_EQ(c.colourOpAfter, CachedStageState(D3DTSS_COLOROP)) << c.what;
        EXPECT_EQ(static_cast<DWORD>(D3DTA_DIFFUSE), CachedStageState(D3DTSS_COLORARG2)) << c.what;
        RwResourcesFreeResEntry(m_Entry);
        // Unbinds stage 0, so that the texture is not still set there when the fixture destroys
        // it.
        RwD3D8SetTexture(nullptr, 0);
    }
}

// Under lighting: vertex colours as emissive light when prelit, the diffuse source from the
// vertices when they carry alpha, and the material sent.
TEST_F(RenderCallbackTest, LitObjectsTakeTheirMaterialSources)
{
    ASSERT_TRUE(Start());
    const struct
    {
        const char *what;
        RwUInt32 flags;
        RwUInt8 hasVertexAlpha;
        DWORD colourVertex, emissive, diffuse;
    } cases[] = {
        {"prelit", 0x08, 0, TRUE, D3DMCS_COLOR1, D3DMCS_MATERIAL},
        {"not prelit", 0, 0, FALSE, D3DMCS_MATERIAL, D3DMCS_MATERIAL},
        {"prelit with vertex alpha", 0x08, 1, TRUE, D3DMCS_COLOR1, D3DMCS_COLOR1},
    };
    for (const auto &c : cases)
    {
        ASSERT_NE(nullptr, Entry(rpMESHHEADERTRILIST, {{{0, 1, 2}, Material()}}, c.hasVertexAlpha));
        RwD3D8SetRenderState(D3DRS_LIGHTING, TRUE);
        RwD3D8SetRenderState(D3DRS_COLORVERTEX, !c.colourVertex);
        // 2 is D3DMCS_COLOR2, which no case expects, so both sources must be written by the
        // callback to pass.
        RwD3D8SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, 2);
        RwD3D8SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, 2);
        // A zeroed material differs from the mesh's own, so the callback has to send one. The
        // calls are cleared afterwards, which keeps this preset out of the count.
        const D3DMATERIAL8 other{};
        RwD3D8SetMaterial(&other);
        D3D8TestClearCalls();
        D3D8TestRecord(true);
        Render(c.flags);
        D3D8TestRecord(false);
        EXPECT_EQ(c.colourVertex, CachedRenderState(D3DRS_COLORVERTEX)) << c.what;
        EXPECT_EQ(c.emissive, CachedRenderState(D3DRS_EMISSIVEMATERIALSOURCE)) << c.what;
        EXPECT_EQ(c.diffuse, CachedRenderState(D3DRS_DIFFUSEMATERIALSOURCE)) << c.what;
        EXPECT_EQ(1u, D3D8TestCountCalls(D3D8CALL_SETMATERIAL)) << c.what;
        RwResourcesFreeResEntry(m_Entry);
    }
}

// Clipping is off only for an object wholly inside the frustum, and on without a camera.
TEST_F(RenderCallbackTest, ClippingOffOnlyInsideTheFrustum)
{
    ASSERT_TRUE(Start());
    // RwBBox lists the upper corner first. This box spans z 9 to 11 around the atomic's place,
    // while the huge one surrounds the camera and so crosses the frustum's planes.
    RwBBox nearBox{{1.0f, 1.0f, 11.0f}, {-1.0f, -1.0f, 9.0f}};
    RwBBox hugeBox{{1000.0f, 1000.0f, 1000.0f}, {-1000.0f, -1000.0f, -1000.0f}};
    RpWorld *nearWorld = RpWorldCreate(&nearBox);
    RpWorld *hugeWorld = RpWorldCreate(&hugeBox);
    ASSERT_TRUE(nearWorld && hugeWorld);
    const auto firstSector = [](RpWorld *world) {
        RpWorldSector *found = nullptr;
        RpWorldForAllWorldSectors(
            world, [](RpWorldSector *sector, void *data) -> RpWorldSector * {
                *static_cast<RpWorldSector **>(data) = sector;
                // Returning null ends the walk, so found keeps the first sector.
                return nullptr;
            },
            &found);
        return found;
    };
    RpAtomic *farAtomic = RpAtomicCreate();
    RwFrame *farFrame = RwFrameCreate();
    const RwV3d beyond{0.0f, 0.0f, 500.0f};
    RwFrameTranslate(farFrame, &beyond, rwCOMBINEREPLACE);
    RpAtomicSetFrame(farAtomic, farFrame);
    // One entry serves all the cases: the callback judges visibility by the object and its type,
    // so only those change between draws.
    ASSERT_NE(nullptr, Entry(rpMESHHEADERTRILIST, {{{0, 1, 2}, Material()}}));

    const struct
    {
        const char *what;
        void *object;
        RwUInt8 type;
        DWORD clipping;
    } cases[] = {
        {"atomic inside", m_Atomic, rxD3D8ATOMIC, FALSE},
        {"atomic beyond the far plane", farAtomic, rxD3D8ATOMIC, TRUE},
        {"sector inside", firstSector(nearWorld), rxD3D8WORLDSECTOR, FALSE},
        {"sector around the camera", firstSector(hugeWorld), rxD3D8WORLDSECTOR, TRUE},
    };
    for (const auto &c : cases)
    {
        // Starts from the opposite of the expected value, so the callback must write the state in
        // each case.
        RwD3D8SetRenderState(D3DRS_CLIPPING, !c.clipping);
        Render(0, c.object, c.type);
        EXPECT_EQ(c.clipping, CachedRenderState(D3DRS_CLIPPING)) << c.what;
    }

    // With the update ended there is no current camera to test against. The callback must then
    // report the assertion and fall back to clipping on.
    RwCameraEndUpdate(m_Camera->camera);
    m_Updating = false;
    DebugRecorder::Get().Clear();
    RwD3D8SetRenderState(D3DRS_CLIPPING, FALSE);
    Render(0);
    EXPECT_EQ(static_cast<DWORD>(TRUE), CachedRenderState(D3DRS_CLIPPING));
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "cam"));

    RpAtomicSetFrame(farAtomic, nullptr);
    RwFrameDestroy(farFrame);
    RpAtomicDestroy(farAtomic);
    RpWorldDestroy(nearWorld);
    RpWorldDestroy(hugeWorld);
}

} // namespace
} // namespace ostelin::test
