/* The bump-map path: the mesh's vertices copied each draw into the driver's
 * dynamic buffer with second coordinates shifted along the light, then the
 * bumped texture (its alpha the bump height) drawn embossed: one pixel shader
 * reading it at both coordinate sets, or two passes blending the shifted read
 * over the plain one.
 *
 * The shift: for each vertex, a tangent from the triangle it first appears in
 * (the direction in which the first coordinates' v is constant), the light's
 * direction from the vertex in object space, and the du, dv of the light along
 * tangent and bitangent, scaled by the coefficient over the texture's width.
 * A vertex whose triangle runs past the mesh keeps its coordinates. */
#include "matfxd3d8.h"

#include <cstring>

#include "d3d8rendst.h"
#include "rwd3d8.h"

namespace
{

// These equal D3DFVF_NORMAL, D3DFVF_DIFFUSE and D3DFVF_TEXCOUNT_MASK; CalculatePerturbedUVs tests
// them to learn which fields a vertex carries.
constexpr RwUInt32 kFVFNormal = 0x010;
constexpr RwUInt32 kFVFDiffuse = 0x040;
constexpr RwUInt32 kFVFTexCountMask = 0xF00;

RwV3d Sub(const RwV3d &a, const RwV3d &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
RwV3d Scale(const RwV3d &a, RwReal s) { return {a.x * s, a.y * s, a.z * s}; }
RwReal Dot(const RwV3d &a, const RwV3d &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
RwV3d Cross(const RwV3d &a, const RwV3d &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A zero vector comes back unchanged instead of dividing by zero. A degenerate triangle therefore
// gives a zero tangent, and Perturb then shifts nothing.
RwV3d Normalise(const RwV3d &a)
{
    const RwReal length2 = Dot(a, a);
    return length2 > 0.0f ? Scale(a, _rwInvSqrt(length2)) : a;
}

// Callback for RwFrameForAllObjects: returning the object carries the walk on, returning null ends
// it, so the first light met is the one kept.
RwObject *FirstLight(RwObject *object, void *data)
{
    if (rwObjectGetType(object) != rwLIGHTTYPE)
        return object;
    *static_cast<RpLight **>(data) = reinterpret_cast<RpLight *>(object);
    return nullptr;
}

/* Where a source vertex's fields lie. */
struct SourceLayout
{
    // Set last, once the vertex buffer is locked, and valid only until it is unlocked. Vertex 0 is
    // the mesh's first vertex, not the buffer's.
    const RwUInt8 *vertices; /* the mesh's range */
    RwUInt32 stride;
    bool normal;
    bool diffuse;
    // 12 for a bare position, 28 when a normal (12 bytes) and a diffuse colour (4 bytes) come
    // first.
    RwUInt32 texOffset;      /* bytes to the first coordinates */

    RwV3d Position(RwUInt32 i) const { return Read<RwV3d>(i, 0); }
    // A zero normal makes the bitangent zero as well, so such a mesh is shifted in u only.
    RwV3d Normal(RwUInt32 i) const { return normal ? Read<RwV3d>(i, 12) : RwV3d{0, 0, 0}; }
    // The colour follows the normal when there is one, hence 24 or 12.
    RwUInt32 Colour(RwUInt32 i) const { return diffuse ? Read<RwUInt32>(i, normal ? 24 : 12) : 0xFFFFFFFFu; }
    RwReal U(RwUInt32 i) const { return Read<RwReal>(i, texOffset); }
    RwReal V(RwUInt32 i) const { return Read<RwReal>(i, texOffset + 4); }

    // Copied with memcpy because the source is raw bytes at a run-time stride, which a cast
    // pointer could not read without breaking the aliasing rules.
    template <typename T> T Read(RwUInt32 i, RwUInt32 offset) const
    {
        T value;
        std::memcpy(&value, vertices + static_cast<size_t>(i) * stride + offset, sizeof(T));
        return value;
    }
};

/* The two other positions of position i's triangle; false when the primitive is neither. */
void Neighbours(RwUInt32 primitive, RwUInt32 count, RwUInt32 i, RwUInt32 *a, RwUInt32 *b)
{
    /* A strip too short to have a fourth vertex is one triangle, as a list. */
    if (primitive == D3DPT_TRIANGLESTRIP && count >= 4)
    {
        // Vertices 0 and 1 look ahead, to triangles 0 1 2 and 1 2 3; later ones look back.
        // Position 4 gives 2 and 3, position 5 gives 4 and 3. Odd positions swap the pair because
        // every other strip triangle is wound the other way, and swapping a and b in Perturb would
        // reverse the tangent.
        if (i == 0)
            *a = 1, *b = 2;
        else if (i == 1)
            *a = 3, *b = 2;
        else if (i % 2 == 0)
            *a = i - 2, *b = i - 1;
        else
            *a = i - 1, *b = i - 2;
        return;
    }
    // Position 7 lies in the triangle starting at 6, so a is 8 and b is 6. In a list that ends
    // mid-triangle the results can reach past count; the caller has to check them.
    const RwUInt32 first = 3 * (i / 3);
    *a = first + (i + 1) % 3;
    *b = first + (i + 2) % 3;
}

struct Perturbation
{
    RwV3d light;   /* L0 in object space */
    RwReal k;      /* coefficient over the texture's width */
};

// Writes out[vertex], not the position in the walk, so the copy keeps the mesh's vertex order and
// its index buffer still fits. With null neighbours the second coordinates stay equal to the
// first.
void Perturb(const SourceLayout &src, const Perturbation &p, RwUInt32 vertex, const RwUInt32 *neighbours,
             rpMatFXBumpVertex *out)
{
    const RwV3d position = src.Position(vertex);
    const RwV3d normal = src.Normal(vertex);
    const RwReal u = src.U(vertex);
    const RwReal v = src.V(vertex);
    rpMatFXBumpVertex &o = out[vertex];
    o.position = position;
    o.normal = normal;
    o.color = src.Colour(vertex);
    o.u = o.u2 = u;
    o.v = o.v2 = v;
    if (!neighbours)
        return;
    const RwUInt32 a = neighbours[0];
    const RwUInt32 b = neighbours[1];
    const RwV3d l = Normalise(Sub(p.light, position));
    // Each edge is weighted by the other edge's change in v, so the two changes cancel and t runs
    // along constant v. With a at (1,0,0) and no change in v, and b at (0,1,0) with a change of 1,
    // t is (1,0,0).
    const RwV3d t = Normalise(Sub(Scale(Sub(src.Position(a), position), src.V(b) - v),
                                  Scale(Sub(src.Position(b), position), src.V(a) - v)));
    const RwV3d bt = Cross(t, normal);
    // With u = 0.5, a tangent-to-light cosine of 0.6 and k = 0.01, u2 is 0.5 - 0.006 = 0.494.
    o.u2 = u - Dot(t, l) * p.k;
    o.v2 = v - Dot(bt, l) * p.k;
}

/* The light's place (or direction) in the object's space, from the bump frame. */
RwV3d LightInObjectSpace(RwFrame *frame)
{
    D3DMATRIX world;
    // The object's matrix is read back from the device, so the world transform of the mesh must
    // already be set when this runs. Its rows map directly to right, up, at and pos.
    RwD3D8GetTransform(D3DTS_WORLD, &world);
    RwMatrix worldMatrix;
    worldMatrix.right = {world.m[0][0], world.m[0][1], world.m[0][2]};
    worldMatrix.up = {world.m[1][0], world.m[1][1], world.m[1][2]};
    worldMatrix.at = {world.m[2][0], world.m[2][1], world.m[2][2]};
    worldMatrix.pos = {world.m[3][0], world.m[3][1], world.m[3][2]};
    // The matrix is an uninitialised local, and a stray flag could tell RwMatrixInvert that it is
    // identity or orthonormal. Zero makes no such claim, so a scaled object is inverted properly.
    worldMatrix.flags = 0;
    RwMatrix inverse;
    RwMatrixInvert(&inverse, &worldMatrix);

    const RwMatrix *ltm = RwFrameGetLTM(frame);
    RpLight *light = FrameGetFirstLight(frame);
    // A frame without a light, such as the camera's, takes the last branch and acts as a point
    // light at the frame's position.
    const RwInt32 type = light ? RpLightGetType(light) : rpNALIGHTTYPE;
    RwV3d l0;
    if (type == rpLIGHTTYPEDIRECTIONAL || type == rpLIGHTTYPESPOT || type == rpLIGHTTYPESOFTSPOT)
    {
        // These lights shine along their at axis, so the reverse points towards them. It is
        // transformed as a vector, which leaves the object's translation out.
        const RwV3d back = {-ltm->at.x, -ltm->at.y, -ltm->at.z};
        RwV3dTransformVectors(&l0, &back, 1, &inverse);
    }
    else
        RwV3dTransformPoints(&l0, &ltm->pos, 1, &inverse);
    return l0;
}

/* Walks the positions, handling each vertex at its first use. */
RwBool Walk(const D3D8MeshInstance *mesh, const SourceLayout &src, const Perturbation &p, const RwUInt16 *indices,
            rpMatFXBumpVertex *output)
{
    const auto numVertices = static_cast<RwUInt32>(mesh->numVertices);
    // Without indices the position in the walk is the vertex number itself, and no vertex repeats,
    // so the done table is not needed.
    const RwUInt32 count = indices ? static_cast<RwUInt32>(mesh->numIndices) : numVertices;
    RwUInt8 *done = nullptr;
    if (indices)
    {
        // At least one byte is asked for, so an empty mesh cannot be mistaken for a failed
        // allocation.
        done = static_cast<RwUInt8 *>(RwMalloc(numVertices ? numVertices : 1));
        if (!done)
            return FALSE;
        std::memset(done, 0, numVertices);
    }
    for (RwUInt32 i = 0; i < count; i++)
    {
        const RwUInt32 vertex = indices ? indices[i] : i;
        // An index outside the mesh would write past the output. A repeated vertex keeps the
        // result of its first triangle: in the list 0 1 2 2 1 3, positions 3 and 4 are skipped,
        // and vertex 3 at position 5 takes vertices 2 and 1 as neighbours.
        if (vertex >= numVertices || (done && done[vertex]))
            continue;
        if (done)
            done[vertex] = 1;
        RwUInt32 a = 0, b = 0;
        Neighbours(mesh->primitiveType, count, i, &a, &b);
        RwUInt32 pair[2];
        const RwUInt32 *neighbours = nullptr;
        // The positions are checked before indices are read through them, then the vertex numbers
        // found there. In an unindexed list of 4 vertices, position 3 asks for 4 and 5, so that
        // vertex is still copied but not shifted.
        if (a < count && b < count)
        {
            pair[0] = indices ? indices[a] : a;
            pair[1] = indices ? indices[b] : b;
            if (pair[0] < numVertices && pair[1] < numVertices)
                neighbours = pair;
        }
        Perturb(src, p, vertex, neighbours, output);
    }
    if (done)
        RwFree(done);
    return TRUE;
}

} // namespace

RpLight *FrameGetFirstLight(RwFrame *frame)
{
    RpLight *light = nullptr;
    if (frame)
        RwFrameForAllObjects(frame, FirstLight, &light);
    return light;
}

// The output must have room for mesh->numVertices entries. The format checks and the light come
// before the buffers are locked, so those early returns have nothing to unlock.
RwBool CalculatePerturbedUVs(const D3D8MeshInstance *mesh, rpMatFXBumpVertex *output)
{
    RWFUNCTION();
    const RpMatFXMaterialData *data = *MATFXMATERIALGETCONSTDATA(mesh->material);
    RWASSERTRET(data && data->data[0].effectType == rpMATFXEFFECTBUMPMAP, FALSE);
    const MatFXBumpMapData &bump = data->data[0].data.bumpMap;
    const RwUInt32 fvf = mesh->vertexShader;
    // Bit 0 is set in a Direct3D 8 shader handle and clear in a fixed vertex format. A handle
    // tells nothing about where the fields lie, so such a mesh is refused.
    if ((fvf & 1u) || !(fvf & kFVFTexCountMask) ||
        (mesh->primitiveType != D3DPT_TRIANGLELIST && mesh->primitiveType != D3DPT_TRIANGLESTRIP))
        return FALSE;
    SourceLayout src{};
    src.stride = static_cast<RwUInt32>(mesh->stride);
    src.normal = (fvf & kFVFNormal) != 0;
    src.diffuse = (fvf & kFVFDiffuse) != 0;
    src.texOffset = 12 + (src.normal ? 12u : 0u) + (src.diffuse ? 4u : 0u);
    // Both first coordinates must fit inside the stride: a vertex with normal and colour needs at
    // least 28 + 8 = 36 bytes.
    if (src.stride < src.texOffset + 8)
        return FALSE;

    // With no frame of its own, the bump is lit from the current camera.
    RwFrame *frame = bump.frame;
    if (!frame && RwCameraGetCurrentCamera())
        frame = RwCameraGetFrame(RwCameraGetCurrentCamera());
    RWASSERTRETM(frame, "bumpFrame", FALSE);
    // With invBumpWidth at 1/128 and coef at 2, k is 2/128, so a light straight along the tangent
    // moves u by two texels of a 128-wide texture.
    const Perturbation p = {LightInObjectSpace(frame), bump.invBumpWidth * bump.coef};

    auto *vb = static_cast<IDirect3DVertexBuffer8 *>(mesh->vertexBuffer);
    BYTE *vertices = nullptr;
    // The lock begins baseIndex vertices into the buffer, which makes the mesh's indices count
    // from the locked pointer.
    if (!vb || FAILED(vb->Lock(src.stride * mesh->baseIndex, src.stride * static_cast<UINT>(mesh->numVertices),
                               &vertices, D3DLOCK_READONLY)))
        return FALSE;
    src.vertices = vertices;
    RwBool written = FALSE;
    if (mesh->indexBuffer)
    {
        auto *ib = static_cast<IDirect3DIndexBuffer8 *>(mesh->indexBuffer);
        BYTE *indices = nullptr;
        // If this lock fails, written stays FALSE and control still reaches the vertex buffer's
        // unlock below.
        if (SUCCEEDED(ib->Lock(0, 2 * static_cast<UINT>(mesh->numIndices), &indices, D3DLOCK_READONLY)))
        {
            written = Walk(mesh, src, p, reinterpret_cast<const RwUInt16 *>(indices), output);
            ib->Unlock();
        }
    }
    else
        written = Walk(mesh, src, p, nullptr, output);
    vb->Unlock();
    return written;
}

void _rpMatFXD3D8AtomicMatFXBumpMapRender(const D3D8MeshInstance *mesh, RwUInt32 flags, RwTexture *baseTexture,
                                          RwTexture *bumpTexture, RwTexture *envMapTexture)
{
    RWFUNCTION();
    if (!bumpTexture)
    {
        if (!baseTexture || !_rpMatFXD3D8TextureHasAlpha(baseTexture))
        {
            _rpMatFXD3D8AtomicMatFXDefaultRender(mesh, flags, baseTexture);
            return;
        }
        // The base texture stands in as its own bump map when it has alpha to serve as height.
        bumpTexture = baseTexture;
    }
    void *buffer = nullptr;
    void *room = nullptr;
    RwUInt32 baseIndex = 0;
    const auto numVertices = static_cast<RwUInt32>(mesh->numVertices);
    if (!RwD3D8DynamicVertexBufferLock(sizeof(rpMatFXBumpVertex), numVertices, &buffer, &room, &baseIndex))
        return;
    const RwBool perturbed = CalculatePerturbedUVs(mesh, static_cast<rpMatFXBumpVertex *>(room));
    // Unlocked on success and failure alike, and before any draw that reads the buffer.
    RwD3D8DynamicVertexBufferUnlock(buffer);
    if (!perturbed)
    {
        /* A mesh whose vertices cannot be read draws plainly rather than from stale room. */
        _rpMatFXD3D8AtomicMatFXDefaultRender(mesh, flags, baseTexture);
        return;
    }

    rpMatFXD3D8Module &m = _rpMatFXD3D8Module;
    RwD3D8SetTexture(bumpTexture, 0);
    RwD3D8SetVertexShader(rpMATFXBUMPFVF);
    RwD3D8SetStreamSource(0, buffer, sizeof(rpMatFXBumpVertex));
    // The indices count from the mesh's first vertex, so the base index moves them to where the
    // copy lies in the dynamic buffer.
    if (mesh->indexBuffer)
        RwD3D8SetIndices(mesh->indexBuffer, baseIndex);

    const bool envShader = envMapTexture && m.shaders[rpMATFXBUMPENVMAPPS];
    if (envShader || m.shaders[rpMATFXBUMPMAPPS])
    {
        _rwD3D8RenderStateVertexAlphaEnable(FALSE);
        RwD3D8SetTexture(bumpTexture, 1);
        RwUInt32 blend = 0, test = 0;
        // Read after vertex alpha is turned off, so the values put back after the draw are those
        // of the opaque state.
        RwD3D8GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
        RwD3D8GetRenderState(D3DRS_ALPHATESTENABLE, &test);
        RwD3D8SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        RwD3D8SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        bool drawn = false;
        if (envShader)
        {
            // Bump data sits in slot 0 of the material's effects and the environment data in slot
            // 1.
            const MatFXEnvMapData &env = (*MATFXMATERIALGETCONSTDATA(mesh->material))->data[1].data.envMap;
            // A coefficient that rounds to zero, such as 0.001 (0.255 of 255), adds no reflection;
            // the plain bump shader below draws instead.
            if (_rpMatFXD3D8CoefByte(env.coef) != 0)
            {
                const RwReal c0[4] = {env.coef, env.coef, env.coef, env.coef};
                RwD3D8SetPixelShaderConstant(0, c0, 1);
                ApplyEnvMapTextureMatrix(envMapTexture, 2, env.frame);
                const rpMatFXD3D8Shader shader = !env.useFrameBufferAlpha ? rpMATFXBUMPENVMAPPS
                                                 : _rpMatFXD3D8TextureHasAlpha(envMapTexture)
                                                     ? rpMATFXBUMPENVMAPFBALPHAPS
                                                     : rpMATFXBUMPENVMAPFBALPHANOENVALPHAPS;
                RwD3D8SetPixelShader(m.shaders[shader]);
                _rpMatFXD3D8Draw(mesh, baseIndex);
                // Stage 2 goes back to no texture, no transform and its own coordinate set, so
                // later draws do not inherit the environment mapping.
                RwD3D8SetTexture(nullptr, 2);
                RwD3D8SetTextureStageState(2, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
                RwD3D8SetTextureStageState(2, D3DTSS_TEXCOORDINDEX, 2);
                drawn = true;
            }
        }
        if (!drawn)
        {
            RwD3D8SetPixelShader(m.shaders[rpMATFXBUMPMAPPS]);
            _rpMatFXD3D8Draw(mesh, baseIndex);
        }
        RwD3D8SetRenderState(D3DRS_ALPHABLENDENABLE, blend);
        RwD3D8SetRenderState(D3DRS_ALPHATESTENABLE, test);
        RwD3D8SetTexture(nullptr, 1);
    }
    else
    {
        /* colour(uv) x (1 - alpha(uv)), then colour(uv') x alpha(uv') added on. */
        RwD3D8SetPixelShader(0);
        _rwD3D8RenderStateVertexAlphaEnable(TRUE);
        RwD3D8SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        // Saved as toolkit values and restored through the device call: the rwBLEND and D3DBLEND
        // enumerations share the same numbers.
        RwInt32 srcBlend = 0, dstBlend = 0;
        RwRenderStateGet(rwRENDERSTATESRCBLEND, &srcBlend);
        RwRenderStateGet(rwRENDERSTATEDESTBLEND, &dstBlend);
        // With a height of 0.25 read at both coordinate sets, this pass leaves 0.75 of the colour
        // and the next adds 0.25 of it, so flat areas keep their brightness. Where the heights
        // differ, the sum rises or falls and gives the relief.
        RwD3D8SetRenderState(D3DRS_SRCBLEND, D3DBLEND_INVSRCALPHA);
        RwD3D8SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
        RwD3D8SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
        _rpMatFXD3D8Draw(mesh, baseIndex);
        RwD3D8SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        RwD3D8SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        RwD3D8SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        RwUInt32 zWrite = 0;
        RwD3D8GetRenderState(D3DRS_ZWRITEENABLE, &zWrite);
        // The first pass has already laid down the depth of the same triangles.
        RwD3D8SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        // Stage 0 now reads the shifted coordinates; the texture, stream and indices stay as they
        // were.
        RwD3D8SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 1);
        _rpMatFXD3D8Draw(mesh, baseIndex);
        RwD3D8SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
        RwD3D8SetRenderState(D3DRS_ZWRITEENABLE, zWrite);
        _rwD3D8RenderStateVertexAlphaEnable(FALSE);
        RwD3D8SetRenderState(D3DRS_SRCBLEND, static_cast<RwUInt32>(srcBlend));
        RwD3D8SetRenderState(D3DRS_DESTBLEND, static_cast<RwUInt32>(dstBlend));
    }
    // Without the combined shader the environment goes on as a further pass. The dynamic buffer is
    // still the current stream, so baseIndex is handed on as the start for an unindexed mesh.
    if (envMapTexture && !m.shaders[rpMATFXBUMPENVMAPPS])
        _rpMatFXD3D8AtomicMatFXEnvRender(mesh, flags, 1, baseTexture, envMapTexture, baseIndex);
}
