// The bump path's perturbed coordinates on meshes built in device buffers:
// the worked example of one triangle lit by a directional light, strips too
// short for their neighbour rule, lists that end mid-triangle, primitives the
// perturbation does not handle, and a source buffer that cannot be locked.
#include <cmath>
#include <cstring>

#include "matfx_d3d8_fixture.h"

using namespace ostelin::test;

namespace
{

// The three parts add up to the stride: 12 bytes of position, 12 of normal and 8 for one pair of
// coordinates make 32.
constexpr RwUInt32 kFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1; // 32 bytes
constexpr RwUInt32 kStride = 32;

// Matches the layout that kFVF describes, field for field, because Build copies an array of these
// into the vertex buffer as raw bytes. Reordering or adding a field means changing kFVF and
// kStride with it.
struct SourceVertex
{
    RwV3d position;
    RwV3d normal;
    RwReal u, v;
};

// Holds one bump material, one directional light and one mesh description. SetUp makes the
// material and the light; each test fills the mesh through Build and hands it to
// CalculatePerturbedUVs.
class MatFXPerturbTest : public MatFXD3D8Test
{
  protected:
    void SetUp() override
    {
        MatFXD3D8Test::SetUp();
        ASSERT_TRUE(StartOn(D3D8TEST_PROFILE_FULL));
        material = RpMaterialCreate();
        // The effect comes first: the bump setters below need the bump data that this call gives
        // the material.
        RpMatFXMaterialSetEffects(material, rpMATFXEFFECTBUMPMAP);
        /* A bumped texture 64 wide: the offsets are the coefficient over 64. */
        ASSERT_TRUE(RpMatFXMaterialSetBumpMapTexture(material, MakeTexture("bump", rwRASTERFORMAT8888, 64, 4)));
        RpMatFXMaterialSetBumpMapCoefficient(material, 1.0f);

        const RwReal s = 1.0f / std::sqrt(2.0f);
        RwMatrix m;
        RwMatrixSetIdentity(&m);
        // The axes are unit length and perpendicular, with right x up = at. The at axis, along
        // which a directional light shines, points to -x and -z, so the light meets a surface
        // facing +z at 45 degrees.
        m.right = {-s, 0.0f, s};
        m.up = {0.0f, 1.0f, 0.0f};
        m.at = {-s, 0.0f, -s};
        RwMatrixUpdate(&m);
        lightFrame = RwFrameCreate();
        // The replace mode makes m the frame's whole matrix instead of combining it with what the
        // frame held.
        RwFrameTransform(lightFrame, &m, rwCOMBINEREPLACE);
        light = RpLightCreate(rpLIGHTTYPEDIRECTIONAL);
        RpLightSetFrame(light, lightFrame);
        RpMatFXMaterialSetBumpMapFrame(material, lightFrame);
        RwD3D8SetTransform(D3DTS_WORLD, nullptr);
    }
    void BeforeStop() override
    {
        BeforeStopBuffers();
        // The null checks let this run after a SetUp that stopped early at a failed assertion. The
        // light lets go of its frame before either is destroyed, and the base class comes last,
        // once nothing made here is left.
        if (light)
        {
            RpLightSetFrame(light, nullptr);
            RpLightDestroy(light);
        }
        if (lightFrame)
            RwFrameDestroy(lightFrame);
        if (material)
            RpMaterialDestroy(material);
        light = nullptr;
        lightFrame = nullptr;
        material = nullptr;
        MatFXD3D8Test::BeforeStop();
    }

    /* Releases the mesh's buffers. */
    void BeforeStopBuffers()
    {
        if (mesh.vertexBuffer)
            RwD3D8DynamicVertexBufferDestroy(mesh.vertexBuffer);
        if (mesh.indexBuffer)
            static_cast<IDirect3DIndexBuffer8 *>(mesh.indexBuffer)->Release();
        // Clearing the description makes a second call harmless, and it leaves no old index buffer
        // behind for a later unindexed mesh.
        mesh = {};
    }

    /* The mesh in device buffers: the vertices, and the indices (none: unindexed). */
    void Build(const std::vector<SourceVertex> &vertices, const std::vector<RwUInt16> &indices, RwUInt32 primitive)
    {
        mesh.material = material;
        mesh.vertexShader = kFVF;
        mesh.stride = kStride;
        mesh.numVertices = static_cast<RwInt32>(vertices.size());
        // An unindexed mesh counts its vertices here, so numIndices gives the number of corners to
        // walk in both forms.
        mesh.numIndices = static_cast<RwInt32>(indices.empty() ? vertices.size() : indices.size());
        mesh.primitiveType = primitive;
        ASSERT_TRUE(RwD3D8DynamicVertexBufferCreate(kFVF, kStride * static_cast<RwUInt32>(vertices.size()),
                                                    &mesh.vertexBuffer));
        BYTE *data = nullptr;
        auto *vb = static_cast<IDirect3DVertexBuffer8 *>(mesh.vertexBuffer);
        ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
        std::memcpy(data, vertices.data(), vertices.size() * sizeof(SourceVertex));
        vb->Unlock();
        // No index buffer is made for an unindexed mesh; mesh.indexBuffer stays null from the last
        // reset.
        if (indices.empty())
            return;
        ASSERT_TRUE(RwD3D8IndexBufferCreate(static_cast<RwUInt32>(indices.size()), &mesh.indexBuffer));
        auto *ib = static_cast<IDirect3DIndexBuffer8 *>(mesh.indexBuffer);
        ASSERT_EQ(ib->Lock(0, 0, &data, 0), D3D_OK);
        std::memcpy(data, indices.data(), indices.size() * 2);
        ib->Unlock();
    }

    // A right triangle in the z = 0 plane with its normals along +z. Since u equals x and v equals
    // y, the tangent runs along +x, which keeps the expected offsets easy to work out.
    static std::vector<SourceVertex> Triangle()
    {
        return {{{0, 0, 0}, {0, 0, 1}, 0, 0}, {{1, 0, 0}, {0, 0, 1}, 1, 0}, {{0, 1, 0}, {0, 0, 1}, 0, 1}};
    }

    RpMaterial *material = nullptr;
    RwFrame *lightFrame = nullptr;
    RpLight *light = nullptr;
    D3D8MeshInstance mesh{};
};

TEST_F(MatFXPerturbTest, DirectionalLightShiftsAlongTheTangent)
{
    Build(Triangle(), {0, 1, 2}, D3DPT_TRIANGLELIST);
    std::vector<rpMatFXBumpVertex> out(3);
    ASSERT_TRUE(CalculatePerturbedUVs(&mesh, out.data()));
    EXPECT_EQ(out[0].u, 0.0f);
    EXPECT_EQ(out[0].v, 0.0f);
    EXPECT_NEAR(out[0].u2, 0.01105f, 1e-4f);
    EXPECT_NEAR(out[0].v2, 0.0f, 1e-6f);
    EXPECT_EQ(out[0].color, 0xFFFFFFFFu) << "no colours in the source";
    // Position and normal must come through from the source vertex unchanged.
    EXPECT_EQ(out[0].normal.z, 1.0f);
    EXPECT_EQ(out[2].position.y, 1.0f);
}

// In a list of four indices, 0, 1 and 2 form a whole triangle while index 3 opens one that has no
// other corners, so vertex 3 keeps its coordinates. The same four indices as a strip make two
// triangles, and all four vertices move.
TEST_F(MatFXPerturbTest, NeighboursPastTheMeshLeaveTheCoordinates)
{
    std::vector<SourceVertex> four = Triangle();
    // Completes the unit square with u = x and v = y still holding, so the tangent is the same for
    // the strip's second triangle.
    four.push_back({{1, 1, 0}, {0, 0, 1}, 1, 1});
    struct Case
    {
        const char *name;
        std::vector<SourceVertex> vertices;
        std::vector<RwUInt16> indices;
        RwUInt32 primitive;
        std::vector<bool> perturbed; // per vertex
    };
    const Case cases[] = {
        {"a three-index strip is one triangle", Triangle(), {0, 1, 2}, D3DPT_TRIANGLESTRIP, {true, true, true}},
        {"a list ending mid-triangle", four, {0, 1, 2, 3}, D3DPT_TRIANGLELIST, {true, true, true, false}},
        {"an unindexed list ending mid-triangle", four, {}, D3DPT_TRIANGLELIST, {true, true, true, false}},
        {"a four-index strip", four, {0, 1, 2, 3}, D3DPT_TRIANGLESTRIP, {true, true, true, true}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        // Build overwrites the buffer pointers, so the previous case's buffers have to be released
        // first.
        BeforeStopBuffers();
        Build(c.vertices, c.indices, c.primitive);
        std::vector<rpMatFXBumpVertex> out(c.vertices.size());
        ASSERT_TRUE(CalculatePerturbedUVs(&mesh, out.data()));
        for (size_t i = 0; i < out.size(); i++)
        {
            // An untouched vertex must have its second pair exactly equal to its first, hence the
            // exact comparison. The size of the shift is left to the test above.
            const bool moved = out[i].u2 != out[i].u || out[i].v2 != out[i].v;
            EXPECT_EQ(moved, c.perturbed[i]) << "vertex " << i;
        }
    }
}

// One mesh is built and its description is then altered step by step, so each call meets a
// different reason to refuse.
TEST_F(MatFXPerturbTest, UnreadableMeshesAreRefused)
{
    std::vector<rpMatFXBumpVertex> out(3);
    Build(Triangle(), {0, 1}, D3DPT_LINELIST);
    EXPECT_FALSE(CalculatePerturbedUVs(&mesh, out.data())) << "lines are not perturbed";
    mesh.primitiveType = D3DPT_TRIANGLELIST;
    D3D8TestFailNext(D3D8TEST_FAIL_LOCK, D3DERR_INVALIDCALL);
    EXPECT_FALSE(CalculatePerturbedUVs(&mesh, out.data())) << "the vertex buffer cannot be locked";
    // The buffer still holds 32-byte vertices; only the declared format loses its texture
    // coordinates.
    mesh.vertexShader = D3DFVF_XYZ | D3DFVF_NORMAL;
    EXPECT_FALSE(CalculatePerturbedUVs(&mesh, out.data())) << "no coordinates to perturb";
}

} // namespace
