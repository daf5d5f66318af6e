// The crowd fixture (see crowd_fixture.h).
#include "crowd_fixture.h"

#include <cstring>

namespace ostelin::test
{

// Vertices are laid out row by row and shared by neighbouring quads, (cols + 1) x (rows + 1) of
// them. Both counts must be at least 1, since the interpolation divides by them.
BaseDesc GridBase(int cols, int rows, bool tlbr, RwReal u0, RwReal u1, RwReal v0, RwReal v1)
{
    BaseDesc desc;
    for (int j = 0; j <= rows; j++)
        for (int i = 0; i <= cols; i++)
            desc.vertices.push_back({u0 + (u1 - u0) * static_cast<RwReal>(i) / static_cast<RwReal>(cols),
                                     v0 + (v1 - v0) * static_cast<RwReal>(j) / static_cast<RwReal>(rows)});
    // With 4 columns a vertex row is 5 long, so at(1, 2) is 2 * 5 + 1 = 11. The index is cut to 16
    // bits, which limits a grid to 65536 vertices.
    auto at = [cols](int i, int j) { return static_cast<RwUInt16>(j * (cols + 1) + i); };
    for (int j = 0; j < rows; j++)
        for (int i = 0; i < cols; i++)
        {
            const RwUInt16 tl = at(i, j), tr = at(i + 1, j), bl = at(i, j + 1), br = at(i + 1, j + 1);
            // Either diagonal gives the same winding: with u and v increasing and v mapped to -y,
            // all four triangles run counter-clockwise seen from +z. Keep that order when adding a
            // split.
            if (tlbr)
            {
                desc.triangles.push_back({tl, bl, br, 0});
                desc.triangles.push_back({tl, br, tr, 0});
            }
            else
            {
                desc.triangles.push_back({bl, br, tr, 0});
                desc.triangles.push_back({tr, tl, bl, 0});
            }
        }
    return desc;
}

bool CrowdTest::StartCrowd(bool freeLists)
{
    if (!StartWith({true, freeLists, 0}))
        return false;
    m_Camera = std::make_unique<TestCamera>(64, 64, true);
    const RwV2d window = {1.0f, 1.0f};
    // A window of 1 spans one unit to each side per unit of depth, so from z = -5 the camera sees
    // 5 units around its axis at z = 0.
    RwCameraSetViewWindow(m_Camera->camera, &window);
    const RwV3d back = {0.5f, -0.5f, -5.0f};
    RwFrameTranslate(m_Camera->frame, &back, rwCOMBINEREPLACE);
    // Each texture is stored twice: the array is what Param hands to the crowd, the vector is what
    // BeforeStop releases.
    for (RwTexture *&texture : m_TexturePtrs)
    {
        RwRaster *raster = RwRasterCreate(8, 8, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
        texture = RwTextureCreate(raster);
        RwTextureSetAddressing(texture, rwTEXTUREADDRESSWRAP);
        m_Textures.push_back(texture);
    }
    for (RpCrowdAnimation *anim : {&m_Anim16, &m_Anim8})
    {
        // Both animations last 0.1 per step (1.6 / 16 and 0.8 / 8), so one time means the same
        // step count in either: 0.55 falls in step 5.
        anim->numSteps = anim == &m_Anim16 ? 16 : 8;
        anim->duration = anim == &m_Anim16 ? 1.6f : 0.8f;
        // All 16 steps are filled even for the 8-step animation. Step 3 member 2 gives row 14, and
        // the highest row is 4 * 15 + 3 = 63, the last of Param's 64.
        for (RwUInt32 e = 0; e < 16; e++)
            for (RwUInt32 j = 0; j < 4; j++)
                anim->steps[e][j] = 4 * e + j;
    }
    m_AnimPtrs[0] = &m_Anim16;
    m_AnimPtrs[1] = &m_Anim8;
    return true;
}

// Releases users before what they use: crowds, then atomics, then textures. The base class comes
// last because these calls need the engine running.
void CrowdTest::BeforeStop()
{
    for (RpCrowd *crowd : m_Crowds)
        RpCrowdDestroy(crowd);
    for (RpAtomic *atomic : m_Atomics)
    {
        RwFrame *frame = RpAtomicGetFrame(atomic);
        // Destroying an atomic leaves its frame alive, so the frame is detached and destroyed
        // separately; detaching first keeps the atomic from pointing at a dead frame.
        RpAtomicSetFrame(atomic, nullptr);
        RwFrameDestroy(frame);
        RpAtomicDestroy(atomic);
    }
    for (RwTexture *texture : m_Textures)
        RwTextureDestroy(texture);
    m_Crowds.clear();
    m_Atomics.clear();
    m_Textures.clear();
    m_Camera.reset();
    WorldD3D8Test::BeforeStop();
}

RpAtomic *CrowdTest::MakeBase(const BaseDesc &desc)
{
    RwUInt32 flags = rpGEOMETRYPOSITIONS;
    if (desc.textured)
        flags |= rpGEOMETRYTEXTURED;
    if (desc.prelit)
        flags |= rpGEOMETRYPRELIT;
    const auto numVerts = static_cast<RwInt32>(desc.vertices.size());
    RpGeometry *geometry = RpGeometryCreate(numVerts, static_cast<RwInt32>(desc.triangles.size()), flags);
    if (!geometry)
        return nullptr;
    for (RwInt32 i = 0; i < numVerts; i++)
    {
        const BaseVertex &v = desc.vertices[static_cast<size_t>(i)];
        geometry->morphTarget[0].verts[i] = {v.u, -v.v, 0.0f};
        if (desc.textured)
            geometry->texCoords[0][i] = {v.u, v.v};
        // Red tells vertices apart only up to index 25 (250); index 26 wraps to 4.
        if (desc.prelit)
            geometry->preLitLum[i] = {static_cast<RwUInt8>(i * 10), 100, 200, 255};
    }
    std::vector<RpMaterial *> materials;
    for (RwInt32 m = 0; m < desc.numMaterials; m++)
        materials.push_back(RpMaterialCreate());
    RpTriangle *tris = RpGeometryGetTriangles(geometry);
    for (size_t t = 0; t < desc.triangles.size(); t++)
    {
        const BaseTriangle &bt = desc.triangles[t];
        RpGeometryTriangleSetVertexIndices(geometry, &tris[t], bt.a, bt.b, bt.c);
        RpGeometryTriangleSetMaterial(geometry, &tris[t], materials[static_cast<size_t>(bt.material)]);
    }
    // The triangles' materials are now referenced by the geometry, so this drops only the creation
    // reference. A material that no triangle uses is freed here.
    for (RpMaterial *material : materials)
        RpMaterialDestroy(material);
    RwSphere sphere;
    RpMorphTargetCalcBoundingSphere(&geometry->morphTarget[0], &sphere);
    RpMorphTargetSetBoundingSphere(&geometry->morphTarget[0], &sphere);
    // A new geometry starts locked; unlocking builds the meshes from the triangles and their
    // materials, so both must be set by now.
    RpGeometryUnlock(geometry);
    RpAtomic *atomic = RpAtomicCreate();
    RpAtomicSetFrame(atomic, RwFrameCreate());
    RpAtomicSetGeometry(atomic, geometry, 0);
    // The atomic holds its own reference, so the geometry lives until the atomic is destroyed.
    RpGeometryDestroy(geometry);
    m_Atomics.push_back(atomic);
    return atomic;
}

// The texture and animation arrays are the fixture's own members, filled by StartCrowd, which must
// run first.
RpCrowdParam CrowdTest::Param(RpAtomic *base, RwUInt32 densityU, RwUInt32 densityV)
{
    RpCrowdParam param{};
    param.base = base;
    param.densityU = densityU;
    param.densityV = densityV;
    param.up = {0.0f, 1.0f, 0.0f};
    param.height = 0.25f;
    param.numTextures = 2;
    param.numTexCols = 4;
    param.numTexRows = 64;
    param.textures = m_TexturePtrs;
    param.numAnims = 2;
    param.anims = m_AnimPtrs;
    return param;
}

RpCrowd *CrowdTest::Create(const RpCrowdParam &param)
{
    RpCrowd *crowd = RpCrowdCreate(&param);
    if (crowd)
        m_Crowds.push_back(crowd);
    return crowd;
}

void CrowdTest::Destroy(RpCrowd *crowd)
{
    // Forgotten before it is destroyed, so BeforeStop cannot destroy it a second time.
    std::erase(m_Crowds, crowd);
    RpCrowdDestroy(crowd);
}

void CrowdTest::DrawFrame(RpCrowd *crowd)
{
    ASSERT_TRUE(RwCameraBeginUpdate(m_Camera->camera));
    // Cleared after the camera update has begun and stopped before it ends, so the record holds
    // the crowd's calls without the camera's own.
    D3D8TestClearCalls();
    D3D8TestRecord(true);
    RpCrowdRender(crowd);
    D3D8TestRecord(false);
    RwCameraEndUpdate(m_Camera->camera);
}

// Copies the triangles, then every mesh's 16-bit indices, so the result can be compared after the
// base changes. The mesh header is read unchecked: the geometry must have been unlocked.
std::vector<RwUInt8> CrowdTest::Snapshot(RpAtomic *base)
{
    const RpGeometry *geometry = RpAtomicGetGeometry(base);
    const auto *bytes = reinterpret_cast<const RwUInt8 *>(geometry->triangles);
    std::vector<RwUInt8> out(bytes, bytes + sizeof(RpTriangle) * static_cast<size_t>(geometry->numTriangles));
    const RpMeshHeader *header = geometry->mesh;
    const auto *meshes = reinterpret_cast<const RpMesh *>(header + 1);
    for (RwUInt32 m = 0; m < header->numMeshes; m++)
    {
        const auto *idx = reinterpret_cast<const RwUInt8 *>(meshes[m].indices);
        out.insert(out.end(), idx, idx + sizeof(RwUInt16) * meshes[m].numIndices);
    }
    return out;
}

} // namespace ostelin::test
