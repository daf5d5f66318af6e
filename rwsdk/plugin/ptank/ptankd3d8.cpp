/* The Direct3D 8 back end of the particle tanks: creation (geometry, material
 * and the shared quad index buffer), the quad and point-sprite set-ups that
 * lock the driver's dynamic vertex buffer, the point-sprite instancers, and
 * the render callback that draws in runs the 16-bit indices can reach.
 *
 * One index buffer serves every tank: quad i is (4i, 4i+1, 4i+2),
 * (4i, 4i+2, 4i+3), and draws of at most 16,383 quads from a moving base
 * vertex keep every index below 65,536. Its pointer and size are cleared at
 * every release, a failed creation or fill leaves no buffer, and a render that
 * finds it missing or too small makes it again; when it still cannot, or when
 * the set-up got no vertices, the tank draws nothing that frame. */
#include "ptankprv.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "d3d8nodes.h"
#include "rwd3d8.h"

// State shared between the set-up, the ending step and the render callback. A set-up fills in the
// vertex buffer, its base index, the sprite switch and the ready flag, and the render that follows
// reads them, so another tank's set-up must not come between the two. The maximum point size
// starts at 1, which SpritesPossible refuses, so no sprite tank can be made before
// _rpPTankD3D8Open has read the device caps.
rpPTankD3D8Globals _rpPTankD3D8Globals = {nullptr, 0, 1.0f, FALSE, nullptr, 0, FALSE, FALSE};

// Instancing is the shared runner from the generic code. What makes it Direct3D 8 are the set-up,
// ending and sprite steps that rpPTankD3D8Create puts in the tank's record.
const RpPTankCallBacks _rpPTankD3D8CallBacks = {nullptr, rpPTankD3D8Create, _rpPTankGENInstance,
                                                rpPTankD3D8RenderCallBack};

namespace
{

rpPTankD3D8Globals &G = _rpPTankD3D8Globals;

/* Quads a draw may take: 65,532 vertices, the most a 16-bit index can start from zero. */
constexpr RwUInt32 kQuadRunVertices = 65532;
// A point list uses no indices, so this only bounds the vertices of one draw: 70,000 sprites go
// out as 65,535 and then 4,465.
constexpr RwUInt32 kPointRun = 65535;
/* Bytes a dynamic vertex-buffer lock may ask for. */
constexpr RwUInt64 kMaxLockBytes = 0x7FFFFFFFu;

/* Data flags a point-sprite tank may carry (size only with per-vertex point size). */
constexpr RwUInt32 kSpriteFlags = rpPTANKDFLAGPOSITION | rpPTANKDFLAGCOLOR | rpPTANKDFLAGNORMAL |
                                  rpPTANKDFLAGCNSVTX2TEXCOORDS | rpPTANKDFLAGCNSCENTER | rpPTANKDFLAGARRAY |
                                  rpPTANKDFLAGSTRUCTURE;

// Colours that may differ between the corners of one quad. These need smooth shading; the other
// colour sources can be drawn flat.
constexpr RwUInt32 kVertexColorFlags = rpPTANKDFLAGVTXCOLOR | rpPTANKDFLAGCNSVTXCOLOR;

// Direct3D 8 takes float render states as the raw 32 bits in a DWORD, so the value must be
// reinterpreted, not converted: 1.0f has to arrive as 0x3F800000, not as 1.
inline RwUInt32 FloatBits(RwReal value) { return std::bit_cast<RwUInt32>(value); }
// RwRenderStateSet takes its value in a pointer argument. Going through intptr_t widens the
// integer to pointer size first.
inline void *StateValue(RwInt32 value) { return reinterpret_cast<void *>(static_cast<std::intptr_t>(value)); }

// The tank is drawn with this one material, the one GiveGeometry lists. Null when the atomic has
// no geometry or the list is empty, so callers must test the result.
RpMaterial *FirstMaterial(const RpAtomic *atomic)
{
    const RpGeometry *geometry = atomic->geometry;
    if (!geometry || geometry->matList.numMaterials < 1)
        return nullptr;
    return geometry->matList.materials[0];
}

void ReleaseIndexBuffer(void)
{
    // Pointer and size are cleared together, because _rpPTankD3D8IndexBufferReserve trusts the
    // size whenever the pointer is set.
    if (G.indexBuffer)
        static_cast<IDirect3DIndexBuffer8 *>(G.indexBuffer)->Release();
    G.indexBuffer = nullptr;
    G.indexBufferSize = 0;
}

/* Does the device take these flags as point sprites? Reports why not. */
RwBool SpritesPossible(RwUInt32 dataFlags)
{
    // Written as a negated comparison so that a NaN is refused along with 1 and anything below.
    if (!(G.maxPointSize > 1.0f))
    {
        RWMESSAGE("Point Sprites not supported by%53scurrent 3D Hardware", "");
        return FALSE;
    }
    // Rotation, matrices, per-vertex colours and per-particle texture coordinates are not in the
    // list, since a sprite has one vertex and no corners to turn or to tint apart. A refusal is no
    // failure of the tank: rpPTankD3D8Create goes on with quads.
    RwUInt32 allowed = kSpriteFlags;
    if (G.perVertexPointSize)
        allowed |= rpPTANKDFLAGSIZE;
    if (dataFlags & ~allowed)
    {
        RWMESSAGE("dataFlag not valid for Point Sprites");
        return FALSE;
    }
    return TRUE;
}

/* Geometry flags of a new tank. */
RwUInt32 GeometryFlags(RwUInt32 dataFlags, RwBool sprites)
{
    RwUInt32 flags = rpGEOMETRYPOSITIONS;
    // Lighting is asked for only when there are normals to light with.
    if (dataFlags & rpPTANKDFLAGNORMAL)
        flags |= rpGEOMETRYNORMALS | rpGEOMETRYLIGHT | rpGEOMETRYMODULATEMATERIALCOLOR;
    // Without this flag the vertices carry no colour, and SetColourSource takes the constant
    // colour through the texture factor when the tank is unlit.
    if (dataFlags & rpPTANKDFLAGANYCOLOR)
        flags |= rpGEOMETRYPRELIT;
    // Only a starting value for quads: rpPTankD3D8InsSetup sets or clears the flag again to follow
    // the material's texture.
    if (!sprites)
        flags |= rpGEOMETRYTEXTURED;
    return flags;
}

/* An empty geometry with one material of the tank's surface on the atomic; FALSE with nothing
 * left when a piece cannot be had. */
RwBool GiveGeometry(RpAtomic *atomic, RwUInt32 flags)
{
    RpGeometry *geometry = RpGeometryCreateSpace(1.0f);
    if (!geometry)
        return FALSE;
    RpGeometrySetFlags(geometry, flags);
    RpMaterial *material = RpMaterialCreate();
    if (!material)
    {
        RpGeometryDestroy(geometry);
        return FALSE;
    }
    const RwSurfaceProperties surface{0.3f, 1.0f, 1.0f};
    RpMaterialSetSurfaceProperties(material, &surface);
    // The geometry has no triangles of its own. Setting the material on a scratch triangle serves
    // only to enter it in the geometry's material list, where FirstMaterial later finds it.
    RpTriangle scratch{};
    const RwBool listed = RpGeometryTriangleSetMaterial(geometry, &scratch, material) != nullptr;
    if (listed)
        RpAtomicSetGeometry(atomic, geometry, 0);
    // Geometry and material are reference counted. On success the atomic holds the geometry and
    // the geometry's list holds the material, so these calls drop only the local references; on
    // failure they free both.
    RpGeometryDestroy(geometry);
    RpMaterialDestroy(material);
    return listed;
}

/* Swaps the shared position, normal and colour steps for their one-vertex forms. */
void UseSpriteSteps(RpPTankRecord *record)
{
    // Only the four steps without an angle or a matrix have a sprite form. The rest cannot turn up
    // here, as SpritesPossible has already refused the flags that select them.
    const rpPTankInsPosCallBack pos = record->insPositionCallBack;
    if (pos == rpPTankGENInsPosNCPSNR)
        record->insPositionCallBack = rpPTankD3D8InsPosNCPSNR_spr;
    else if (pos == rpPTankGENInsPosCCPSNR)
        record->insPositionCallBack = rpPTankD3D8InsPosCCPSNR_spr;
    else if (pos == rpPTankGENInsPosNCCSNR)
        record->insPositionCallBack = rpPTankD3D8InsPosNCCSNR_spr;
    else if (pos == rpPTankGENInsPosCCCSNR)
        record->insPositionCallBack = rpPTankD3D8InsPosCCCSNR_spr;
    // The swaps are needed because the shared steps write four vertices a particle, while a sprite
    // set-up locks room for one; left in place they would run past the end of the lock.
    if (record->insNormalCallBack == rpPTankGENInsNormals)
        record->insNormalCallBack = rpPTankD3D8InsNormals_spr;
    if (record->insColorCallBack == rpPTankGENInsColorPP)
        record->insColorCallBack = rpPTankD3D8InsColor_spr;
}

/* Locks room for count vertices of stride bytes; FALSE (nothing locked) when it cannot. */
RwBool LockVertices(RwUInt64 count, RwUInt32 stride, RwUInt8 **data)
{
    // The old state is wiped before anything can fail, so an early return leaves the render
    // callback with nothing to draw instead of last frame's vertices.
    G.vertexBuffer = nullptr;
    G.baseIndex = 0;
    G.verticesReady = FALSE;
    *data = nullptr;
    // The product is taken in 64 bits and cannot wrap. With normals, colours and texture
    // coordinates a quad takes 4 * 36 = 144 bytes, so the limit falls at 14,913,080 particles.
    if (count == 0 || count * stride > kMaxLockBytes)
        return FALSE;
    void *vertices = nullptr;
    if (!RwD3D8DynamicVertexBufferLock(stride, static_cast<RwUInt32>(count), &G.vertexBuffer, &vertices,
                                       &G.baseIndex) ||
        !vertices)
    {
        // A call that reports failure may still have handed back a buffer and a pointer; that lock
        // is given back here, since rpPTankD3D8InsEnding unlocks only when verticesReady is set.
        if (G.vertexBuffer && vertices)
            RwD3D8DynamicVertexBufferUnlock(G.vertexBuffer);
        G.vertexBuffer = nullptr;
        return FALSE;
    }
    // Set only once the lock holds. It tells the ending step to unlock and the render callback
    // that there are vertices.
    G.verticesReady = TRUE;
    *data = static_cast<RwUInt8 *>(vertices);
    return TRUE;
}

/* Sprite vertex i of a destination. */
inline RwUInt8 *SpriteVertex(const RpPTankLockRecord *dst, RwInt32 i)
{
    // dst->data already points at the right field of vertex 0, so stepping by the whole stride
    // lands on that same field in vertex i.
    return dst->data + static_cast<size_t>(i) * static_cast<size_t>(dst->stride);
}

// The stride comes from the lock record, so the same walk serves separate arrays and interleaved
// structures. The piece must be one the tank's data flags provide.
inline const RwUInt8 *Piece(const RpPTankData *ptank, RwInt32 piece, RwInt32 i)
{
    const RpPTankLockRecord &rec = ptank->pieces[piece];
    return rec.data + static_cast<size_t>(i) * static_cast<size_t>(rec.stride);
}

// Writes one position a particle, and behind it the point size when PointSize is set. Both choices
// are template parameters, so the loop does not test them for each particle.
template <bool Centre, bool PointSize> void SpritePositions(RpPTankLockRecord *dst, RwInt32 pCount, RpPTankData *ptank)
{
    RWASSERTRETM(G.usePointSprites, "rpTankD3D8UsePointSprites");
    /* The point size follows the normal when there is one. */
    const size_t sizeAt = (ptank->format.dataFlags & rpPTANKDFLAGNORMAL) ? 24 : 12;
    for (RwInt32 i = 0; i < pCount; i++)
    {
        RwV3d p;
        // Copied with memcpy, so neither the tank's data nor the locked vertex needs any
        // particular alignment.
        std::memcpy(&p, Piece(ptank, rpPTANKPIECEPOSITION, i), sizeof(p));
        if constexpr (Centre)
        {
            // The centre is added straight to x and y and z is left alone. The quad steps differ
            // here: they move the particle along its right and up axes.
            p.x = p.x + ptank->constantCenter.x;
            p.y = p.y + ptank->constantCenter.y;
        }
        RwUInt8 *vertex = SpriteVertex(dst, i);
        std::memcpy(vertex, &p, sizeof(p));
        // The size piece holds a width and a height, but a point has one size, so only the first
        // float is taken. DrawSprites likewise uses constantSize.x alone.
        if constexpr (PointSize)
            std::memcpy(vertex + sizeAt, Piece(ptank, rpPTANKPIECESIZE, i), sizeof(RwReal));
    }
}

/* Vertex format and stride of what the set-up wrote. */
void VertexLayout(const RpGeometry *geometry, RwUInt32 dataFlags, RwUInt32 *fvf, RwUInt32 *stride)
{
    *fvf = D3DFVF_XYZ;
    *stride = 12;
    // The fields must come in the order Direct3D fixes for vertex formats: position, normal, point
    // size, diffuse, texture coordinates. The offsets in the two set-ups follow the same order, so
    // a change here must be made there too. A sprite with size and colour has 12 + 4 + 4 = 20
    // bytes, its colour at 16.
    if (geometry->flags & rpGEOMETRYNORMALS)
    {
        *fvf |= D3DFVF_NORMAL;
        *stride += 12;
    }
    // Tested with the sprite switch because a quad tank with per-particle sizes has already used
    // them for its corners and stores none in the vertex.
    if (G.usePointSprites && (dataFlags & rpPTANKDFLAGSIZE))
    {
        *fvf |= D3DFVF_PSIZE;
        *stride += 4;
    }
    if (geometry->flags & rpGEOMETRYPRELIT)
    {
        *fvf |= D3DFVF_DIFFUSE;
        *stride += 4;
    }
    // The set-ups rewrite this flag just before the vertices are written, so it tells whether
    // these vertices have coordinates.
    if (geometry->flags & rpGEOMETRYTEXTURED)
    {
        *fvf |= D3DFVF_TEX1;
        *stride += 8;
    }
}

// Draws one point a particle from the locked base on. Needs the stream source and vertex format to
// be set by the render callback.
void DrawSprites(RwInt32 actPCount, const RpPTankData *ptank)
{
    RwD3D8SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
    RwD3D8SetRenderState(D3DRS_POINTSCALEENABLE, TRUE);
    // This size counts only when the vertex format carries none; otherwise the point size in the
    // vertex takes over.
    RwD3D8SetRenderState(D3DRS_POINTSIZE, FloatBits(ptank->constantSize.x));
    RwD3D8SetRenderState(D3DRS_POINTSIZE_MIN, FloatBits(0.0f));
    RwD3D8SetRenderState(D3DRS_POINTSIZE_MAX, FloatBits(G.maxPointSize));
    // With A and B zero and C at 0.5 the size on screen is viewport height * size * sqrt(2) /
    // distance. A size of 0.1 at distance 10 in a viewport 480 high gives about 6.8 pixels, cut
    // off at the device maximum set above.
    RwD3D8SetRenderState(D3DRS_POINTSCALE_A, FloatBits(0.0f));
    RwD3D8SetRenderState(D3DRS_POINTSCALE_B, FloatBits(0.0f));
    RwD3D8SetRenderState(D3DRS_POINTSCALE_C, FloatBits(0.5f));
    RwUInt32 base = G.baseIndex;
    auto left = static_cast<RwUInt32>(actPCount);
    while (left > 0)
    {
        const RwUInt32 run = left > kPointRun ? kPointRun : left;
        RwD3D8DrawPrimitive(D3DPT_POINTLIST, base, run);
        base += run;
        left -= run;
    }
    // Switched off again so that later point lists are not drawn as scaled sprites.
    RwD3D8SetRenderState(D3DRS_POINTSPRITEENABLE, FALSE);
    RwD3D8SetRenderState(D3DRS_POINTSCALEENABLE, FALSE);
}

// Needs at least one particle and an index buffer that covers the tank; the render callback checks
// both. 20,000 particles make 80,000 vertices: one draw of 65,532 and a last one of 14,468.
void DrawQuads(RwInt32 actPCount)
{
    RwUInt32 base = G.baseIndex;
    RwUInt32 n = static_cast<RwUInt32>(actPCount) * 4;
    while (n > kQuadRunVertices)
    {
        // The base vertex moves on while the indices start again from zero, so the front of the
        // buffer serves each run.
        RwD3D8SetIndices(G.indexBuffer, base);
        // The last argument counts indices: six for every four vertices, so (n / 2) * 3. A full
        // run of 16,383 quads has 98,298.
        RwD3D8DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, kQuadRunVertices, 0, (kQuadRunVertices / 2) * 3);
        base += kQuadRunVertices;
        n -= kQuadRunVertices;
    }
    // The loop stops at n equal to the run size or below, so this last draw has at least one quad.
    RwD3D8SetIndices(G.indexBuffer, base);
    RwD3D8DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, n, 0, (n / 2) * 3);
}

/* Where the vertex colour comes from; TRUE when the texture factor gives it (unlit, no colours). */
bool SetColourSource(bool lighting, const RpGeometry *geometry, const RpPTankData *ptank)
{
    // Picks one of three sources. It may change the shade mode, so the caller must have read the
    // old one first.
    const bool prelit = (geometry->flags & rpGEOMETRYPRELIT) != 0;
    if (lighting)
    {
        // When lit, the vertex colours enter as the emissive term and are added to the light;
        // without them the material's own emissive is used.
        RwD3D8SetRenderState(D3DRS_COLORVERTEX, prelit ? TRUE : FALSE);
        RwD3D8SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, prelit ? D3DMCS_COLOR1 : D3DMCS_MATERIAL);
        return false;
    }
    if (!prelit)
    {
        // No colour was written to the vertices, so the constant colour goes in as a register that
        // the texture stage reads. The caller then has to point stage 0 at it.
        RwD3D8SetRenderState(D3DRS_TEXTUREFACTOR, _rpPTankPackColor(&ptank->constantColor));
        RwD3D8SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
        return true;
    }
    /* One colour a particle: no need to interpolate. */
    if (!(ptank->format.dataFlags & kVertexColorFlags))
        RwD3D8SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    return false;
}

// The blend factors to put back after the draw. They stay zero when the tank has no vertex alpha,
// and EndBlend then does not use them.
struct SavedBlend
{
    RwInt32 src;
    RwInt32 dst;
};

/* The tank's blending with vertex alpha (the texture factor's alpha too), or none. */
SavedBlend BeginBlend(const RpPTankData *ptank, bool textureFactor, bool textured)
{
    SavedBlend saved{0, 0};
    if (!ptank->vertexAlpha)
    {
        RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, StateValue(FALSE));
        return saved;
    }
    // Both factors must be read before the tank's own overwrite them.
    RwRenderStateGet(rwRENDERSTATESRCBLEND, &saved.src);
    RwRenderStateGet(rwRENDERSTATEDESTBLEND, &saved.dst);
    RwRenderStateSet(rwRENDERSTATESRCBLEND, StateValue(ptank->srcBlendMode));
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, StateValue(ptank->dstBlendMode));
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, StateValue(TRUE));
    if (textureFactor)
    {
        // With a texture its alpha is multiplied by the factor's; without one the second argument,
        // the factor, is passed on alone.
        RwD3D8SetTextureStageState(0, D3DTSS_ALPHAOP, textured ? D3DTOP_MODULATE : D3DTOP_SELECTARG2);
        RwD3D8SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    }
    return saved;
}

void EndBlend(const RpPTankData *ptank, const SavedBlend &saved)
{
    // The same test as in BeginBlend. If vertexAlpha changed between the two calls, zeros would be
    // written back as blend factors.
    if (!ptank->vertexAlpha)
        return;
    RwRenderStateSet(rwRENDERSTATESRCBLEND, StateValue(saved.src));
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, StateValue(saved.dst));
}

} // namespace

RwBool _rpPTankD3D8IndexBufferReserve(RwInt32 maxPCount)
{
    RWFUNCTION();
    // Six indices a quad, counted in 64 bits; a negative count becomes zero. 20,000 particles want
    // 120,000 indices.
    const RwUInt64 wanted = static_cast<RwUInt64>(maxPCount > 0 ? maxPCount : 0) * 6u;
    // The buffer only has to be large enough, so a small tank goes on using the one made for a
    // larger tank.
    if (G.indexBuffer && G.indexBufferSize >= wanted)
        return TRUE;
    // A buffer that is too small goes before the new one is asked for, so every failure below
    // leaves none behind.
    ReleaseIndexBuffer();
    /* The driver takes at most 0x7FFFFFFF indices; a larger tank cannot be indexed. */
    if (wanted == 0 || wanted > 0x7FFFFFFFu)
        return FALSE;
    const auto numIndices = static_cast<RwUInt32>(wanted);
    void *created = nullptr;
    if (!RwD3D8IndexBufferCreate(numIndices, &created) || !created)
        return FALSE;
    auto *buffer = static_cast<IDirect3DIndexBuffer8 *>(created);
    BYTE *bytes = nullptr;
    if (FAILED(buffer->Lock(0, 0, &bytes, 0)) || !bytes)
    {
        // The new buffer is not in the shared state yet, so it has to be released here or it would
        // leak.
        buffer->Release();
        return FALSE;
    }
    auto *indices = reinterpret_cast<RwUInt16 *>(bytes);
    const RwUInt32 quads = numIndices / 6;
    for (RwUInt32 i = 0; i < quads; i++)
    {
        /* From quad 16,384 on the values wrap; no draw reaches them. */
        const auto v = static_cast<RwUInt16>(4u * i);
        // Quad 2 gets 8, 9, 10 and 8, 10, 11: two triangles sharing the diagonal from corner 0 to
        // corner 2, which fits the corner order of the generic steps.
        RwUInt16 *q = indices + static_cast<size_t>(i) * 6;
        q[0] = v;
        q[1] = static_cast<RwUInt16>(v + 1);
        q[2] = static_cast<RwUInt16>(v + 2);
        q[3] = v;
        q[4] = static_cast<RwUInt16>(v + 2);
        q[5] = static_cast<RwUInt16>(v + 3);
    }
    buffer->Unlock();
    // Stored only after the fill and the unlock, so the shared pointer never refers to a
    // half-written buffer.
    G.indexBuffer = buffer;
    G.indexBufferSize = numIndices;
    return TRUE;
}

// The tank's record must already hold its data flags, because the choice of steps reads them from
// there and not from the argument. A negative maxPCount turns into a huge unsigned value and is
// refused by the size test.
RwBool rpPTankD3D8Create(RpAtomic *atomic, RpPTankData *ptankGlobal, RwInt32 maxPCount, RwUInt32 dataFlags,
                         RwUInt32 platFlags)
{
    RWFUNCTION();
    RWASSERTRETM(RpAtomicIsPTank(atomic), "RpAtomicIsPTank(atomic)", FALSE);
    /* A tank too large to index can never be drawn as quads. */
    if (static_cast<RwUInt64>(maxPCount) * 6u > 0x7FFFFFFFu)
        return FALSE;
    const RwBool sprites = (platFlags & rpPTANKD3D8FLAGSUSEPOINTSPRITES) ? SpritesPossible(dataFlags) : FALSE;
    if (!GiveGeometry(atomic, GeometryFlags(dataFlags, sprites)))
        return FALSE;
    /* A buffer that cannot be had now is made again by the first render. */
    _rpPTankD3D8IndexBufferReserve(maxPCount);
    ptankGlobal->constantColor = {0, 0, 0, 255};

    // This has to come first: it installs the generic set-up, ending and piece steps, and the
    // lines below replace the ones this back end does itself.
    _rpPTankGENInstanceSelectCB(atomic);
    RpPTankRecord *record = RPATOMICPTANKPLUGINDATA(atomic);
    if (sprites)
    {
        record->insSetupCallBack = rpPTankD3D8InsSetup_spr;
        UseSpriteSteps(record);
    }
    else
    {
        record->insSetupCallBack = rpPTankD3D8InsSetup;
    }
    record->insEndingCallBack = rpPTankD3D8InsEnding;
    return TRUE;
}

// Readies a quad tank for the runner: decides which fields a vertex has, finds the quad axes,
// locks four vertices a particle and hands out one destination for each field.
void rpPTankD3D8InsSetup(rpPTankInstanceData *data, RpAtomic *atomic, RpPTankData *ptankGlobal, RwInt32 actPCount,
                         RwUInt32)
{
    RWFUNCTION();
    G.usePointSprites = FALSE;
    G.verticesReady = FALSE;
    RpGeometry *geometry = RpAtomicGetGeometry(atomic);
    RWASSERTRET(geometry);
    // The material's texture may have come or gone since the last frame, so the flag is worked out
    // anew. VertexLayout reads it back from the geometry and so arrives at the same stride.
    const RpMaterial *material = FirstMaterial(atomic);
    RwUInt32 flags = geometry->flags;
    if (material && material->texture)
        flags |= rpGEOMETRYTEXTURED;
    else
        flags &= ~static_cast<RwUInt32>(rpGEOMETRYTEXTURED);
    RpGeometrySetFlags(geometry, flags);

    data->usePositions = TRUE;
    data->useNormals = (flags & rpGEOMETRYNORMALS) ? TRUE : FALSE;
    data->useColors = (flags & rpGEOMETRYPRELIT) ? TRUE : FALSE;
    data->useUVs = (flags & rpGEOMETRYTEXTURED) ? TRUE : FALSE;
    const RwUInt32 stride =
        12 + (data->useNormals ? 12 : 0) + (data->useColors ? 4 : 0) + (data->useUVs ? 8 : 0);

    _rpPTankQuadAxes(ptankGlobal, &data->right, &data->up);

    RwUInt8 *vertices = nullptr;
    // On failure the destinations stay null, the runner skips the piece steps, and the render
    // callback finds verticesReady unset.
    if (!LockVertices(static_cast<RwUInt64>(actPCount > 0 ? actPCount : 0) * 4, stride, &vertices))
        return;
    const auto s = static_cast<RwInt32>(stride);
    data->positions = {vertices, s};
    if (data->useNormals)
        data->normals = {vertices + 12, s};
    // Fields lie in vertex-format order. With normals and colours the colour is at 24 and the
    // coordinates at 28; with neither, the coordinates follow the position at 12.
    const RwUInt32 colorAt = data->useNormals ? 24 : 12;
    if (data->useColors)
        data->colors = {vertices + colorAt, s};
    if (data->useUVs)
        data->UVs = {vertices + colorAt + (data->useColors ? 4 : 0), s};
}

// The sprite counterpart: one vertex a particle and no quad axes, since the device spreads each
// point into a square facing the screen.
void rpPTankD3D8InsSetup_spr(rpPTankInstanceData *data, RpAtomic *atomic, RpPTankData *ptankGlobal,
                             RwInt32 actPCount, RwUInt32)
{
    RWFUNCTION();
    G.usePointSprites = TRUE;
    G.verticesReady = FALSE;
    RpGeometry *geometry = RpAtomicGetGeometry(atomic);
    RWASSERTRET(geometry);
    // The device makes a sprite's texture coordinates itself, so none are stored even when the
    // material has a texture.
    const RwUInt32 flags = geometry->flags & ~static_cast<RwUInt32>(rpGEOMETRYTEXTURED);
    RpGeometrySetFlags(geometry, flags);

    data->usePositions = TRUE;
    data->useNormals = (flags & rpGEOMETRYNORMALS) ? TRUE : FALSE;
    data->useColors = (flags & rpGEOMETRYPRELIT) ? TRUE : FALSE;
    data->useUVs = FALSE;
    const bool pointSize = (ptankGlobal->format.dataFlags & rpPTANKDFLAGSIZE) != 0;
    const RwUInt32 stride = 12 + (data->useNormals ? 12 : 0) + (pointSize ? 4 : 0) + (data->useColors ? 4 : 0);

    RwUInt8 *vertices = nullptr;
    if (!LockVertices(static_cast<RwUInt64>(actPCount > 0 ? actPCount : 0), stride, &vertices))
        return;
    const auto s = static_cast<RwInt32>(stride);
    data->positions = {vertices, s};
    if (data->useNormals)
        data->normals = {vertices + 12, s};
    // The point size sits between the normal and the colour, so the colour moves up by 4 when
    // there is one: to 16, or 28 with normals.
    if (data->useColors)
        data->colors = {vertices + (data->useNormals ? 24 : 12) + (pointSize ? 4 : 0), s};
}

void rpPTankD3D8InsEnding(rpPTankInstanceData *, RpAtomic *, RpPTankData *, RwInt32, RwUInt32)
{
    RWFUNCTION();
    // verticesReady and the buffer pointer are kept after the unlock, as the render callback still
    // needs them. After a failed set-up there is no lock to give back.
    if (G.verticesReady)
        RwD3D8DynamicVertexBufferUnlock(G.vertexBuffer);
}

// The size is not written here; DrawSprites sets the constant one as a render state. The two
// unused axis arguments keep the signature the record's callback needs.
void rpPTankD3D8InsPosNCCSNR_spr(RpPTankLockRecord *dst, RwV3d *, RwV3d *, RwInt32 pCount, RpPTankData *ptank)
{
    SpritePositions<false, false>(dst, pCount, ptank);
}

void rpPTankD3D8InsPosCCCSNR_spr(RpPTankLockRecord *dst, RwV3d *, RwV3d *, RwInt32 pCount, RpPTankData *ptank)
{
    SpritePositions<true, false>(dst, pCount, ptank);
}

// Writes the point size into the vertex as well, so the set-up must have left its four bytes in
// the stride.
void rpPTankD3D8InsPosNCPSNR_spr(RpPTankLockRecord *dst, RwV3d *, RwV3d *, RwInt32 pCount, RpPTankData *ptank)
{
    SpritePositions<false, true>(dst, pCount, ptank);
}

void rpPTankD3D8InsPosCCPSNR_spr(RpPTankLockRecord *dst, RwV3d *, RwV3d *, RwInt32 pCount, RpPTankData *ptank)
{
    SpritePositions<true, true>(dst, pCount, ptank);
}

// dst already starts at the normal of vertex 0, 12 bytes behind the position.
void rpPTankD3D8InsNormals_spr(RpPTankLockRecord *dst, RwInt32 pCount, RpPTankData *ptank)
{
    RWASSERTRETM(G.usePointSprites, "rpTankD3D8UsePointSprites");
    for (RwInt32 i = 0; i < pCount; i++)
        std::memcpy(SpriteVertex(dst, i), Piece(ptank, rpPTANKPIECENORMAL, i), sizeof(RwV3d));
}

void rpPTankD3D8InsColor_spr(RpPTankLockRecord *dst, RwInt32 pCount, RpPTankData *ptank)
{
    RWASSERTRETM(G.usePointSprites, "rpTankD3D8UsePointSprites");
    for (RwInt32 i = 0; i < pCount; i++)
    {
        RwRGBA color;
        std::memcpy(&color, Piece(ptank, rpPTANKPIECECOLOR, i), sizeof(color));
        // Converted from RwRGBA bytes to the packed word that a diffuse vertex field holds.
        const RwUInt32 packed = _rpPTankPackColor(&color);
        std::memcpy(SpriteVertex(dst, i), &packed, sizeof(packed));
    }
}

// Runs after the instancing of the same tank and uses up its vertices. Device state is set in an
// order that lets the old shade mode and blend factors be read before they change.
RwBool rpPTankD3D8RenderCallBack(RpAtomic *atomic, RpPTankData *ptankGlobal, RwInt32 actPCount)
{
    RWFUNCTION();
    RpGeometry *geometry = RpAtomicGetGeometry(atomic);
    RpMaterial *material = FirstMaterial(atomic);
    RWASSERTRETM(geometry && material, "RpPTankAtomicGetMaterial(atomic)", FALSE);
    /* Nothing fresh to draw, or no indices to draw quads with. */
    if (!G.verticesReady || actPCount <= 0)
        return FALSE;
    // Asks for the tank's maximum, not this frame's count, so the shared buffer is not remade as
    // the number of live particles grows. Sprites need no indices.
    if (!G.usePointSprites && !_rpPTankD3D8IndexBufferReserve(RPATOMICPTANKPLUGINDATA(atomic)->maxPCount))
        return FALSE;

    RwUInt32 fvf = 0;
    RwUInt32 stride = 0;
    VertexLayout(geometry, ptankGlobal->format.dataFlags, &fvf, &stride);
    const bool textured = material->texture != nullptr;

    _rwD3D8AtomicDefaultLightingCallback(atomic);
    // The instanced positions are already in world space, so the atomic's own matrix is not
    // applied.
    RwD3D8SetTransformWorld(nullptr);
    RwUInt32 lighting = 0;
    RwUInt32 shadeMode = 0;
    // Read after the lighting callback has run, so the choice of colour source follows the state
    // it left.
    RwD3D8GetRenderState(D3DRS_LIGHTING, &lighting);
    RwD3D8GetRenderState(D3DRS_SHADEMODE, &shadeMode);
    RwD3D8SetRenderState(D3DRS_NORMALIZENORMALS, FALSE);
    const bool textureFactor = SetColourSource(lighting != 0, geometry, ptankGlobal);

    RwD3D8SetRenderState(D3DRS_CLIPPING, TRUE);
    RwD3D8SetPixelShader(0);
    // In Direct3D 8 a vertex format passed in place of a shader handle selects the fixed-function
    // pipeline.
    RwD3D8SetVertexShader(fvf);
    RwD3D8SetTexture(textured ? material->texture : nullptr, 0);
    if (textureFactor)
    {
        // Texture times factor, or the factor alone when there is no texture.
        RwD3D8SetTextureStageState(0, D3DTSS_COLOROP, textured ? D3DTOP_MODULATE : D3DTOP_SELECTARG2);
        RwD3D8SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    }
    const SavedBlend saved = BeginBlend(ptankGlobal, textureFactor, textured);
    if (lighting)
    {
        // The vertex colour already goes in as emissive, so diffuse is taken from the material;
        // otherwise the colour would count twice.
        RwD3D8SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
        RwD3D8SetSurfaceProperties(&material->color, &material->surfaceProps, TRUE);
    }
    RwD3D8SetStreamSource(0, G.vertexBuffer, stride);

    if (G.usePointSprites)
        DrawSprites(actPCount, ptankGlobal);
    else
        DrawQuads(actPCount);

    if (textureFactor)
    {
        // Stage 0 must read the vertex diffuse again, or whatever is drawn next would take this
        // tank's constant colour.
        RwD3D8SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        if (ptankGlobal->vertexAlpha)
            RwD3D8SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    }
    RwD3D8SetRenderState(D3DRS_SHADEMODE, shadeMode);
    EndBlend(ptankGlobal, saved);
    /* The vertices are used: a later render without a set-up draws nothing. */
    G.verticesReady = FALSE;
    return FALSE;
}

void *_rpPTankD3D8Open(void *instance, RwInt32, RwInt32)
{
    RWFUNCTION();
    const D3DCAPS8 *caps = RwD3D8GetCaps();
    // Without caps the value 1 makes SpritesPossible refuse, and tanks are drawn as quads.
    G.maxPointSize = caps ? caps->MaxPointSize : 1.0f;
    G.perVertexPointSize = (caps && (caps->FVFCaps & D3DFVFCAPS_PSIZE)) ? TRUE : FALSE;
    return instance;
}

void *_rpPTankD3D8Close(void *instance, RwInt32, RwInt32)
{
    RWFUNCTION();
    ReleaseIndexBuffer();
    G.maxPointSize = 1.0f;
    G.perVertexPointSize = FALSE;
    // The vertex buffer came from the driver's dynamic lock and is not owned here, so it is
    // forgotten and not released; the index buffer is owned and was released above.
    G.vertexBuffer = nullptr;
    G.verticesReady = FALSE;
    return instance;
}
