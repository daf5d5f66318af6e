/* The particle-tank plug-in: registration, creation with flag validation,
 * the two layouts of the per-particle block, the render callback that
 * instances and draws, and the tank's destruction.
 *
 * Sizes are worked out in 64 bits: the maximum comes from particle files, and
 * a block that cannot be addressed is refused rather than wrapped small. */
#include "ptankprv.h"

#include "bapipew.h"

// Stays -1 until the attach succeeds. RpAtomicIsPTank tests it before reading an atomic's slot,
// because a negative offset means atomics have no slot to read.
RwInt32 _rpPTankAtomicDataOffset = -1;

// Entry i here, entry i of _rpPTankPieceSizes and pieces[i] of RpPTankData describe the same
// piece, so all three must keep one order. It is the layout order, not the order of the bits: size
// (0x4) comes before colour (0x2).
const RwUInt32 _rpPTankPieceFlags[rpPTANKNUMPIECES] = {
    rpPTANKDFLAGPOSITION, rpPTANKDFLAGMATRIX,   rpPTANKDFLAGNORMAL,        rpPTANKDFLAGSIZE,
    rpPTANKDFLAGCOLOR,    rpPTANKDFLAGVTXCOLOR, rpPTANKDFLAG2DROTATE, rpPTANKDFLAGVTX2TEXCOORDS,
    rpPTANKDFLAGVTX4TEXCOORDS,
};

// Bytes per particle, matched by index to _rpPTankPieceFlags. A particle carrying all nine pieces
// takes 12 + 64 + 12 + 8 + 4 + 16 + 4 + 16 + 32 = 168 bytes.
const RwInt32 _rpPTankPieceSizes[rpPTANKNUMPIECES] = {
    sizeof(RwV3d),      sizeof(RwMatrix),   sizeof(RwV3d),          sizeof(RwV2d),         sizeof(RwRGBA),
    4 * sizeof(RwRGBA), sizeof(RwReal), 2 * sizeof(RpPTankUV), 4 * sizeof(RpPTankUV),
};

// The matrix size feeds the strides and offsets, so a differently padded RwMatrix would shift each
// piece laid out after it.
static_assert(sizeof(RwMatrix) == 64, "a matrix piece is 64 bytes");

namespace
{

/* Bytes the block may have: what an allocation size can name on every target we build. */
constexpr RwUInt64 kMaxBlockBytes = 0x7FFFFFFFu;

void *PTankEngineOpen(void *instance, RwInt32 offset, RwInt32 size)
{
    return _rpPTankD3D8Open(instance, offset, size);
}

void *PTankEngineClose(void *instance, RwInt32 offset, RwInt32 size)
{
    return _rpPTankD3D8Close(instance, offset, size);
}

// Runs for every atomic, tank or not; the null slot is what marks an ordinary one. The plug-in
// registers no copy callback, so nothing here hands a record from one atomic to another and each
// block keeps a single owner.
void *PTankAtomicInit(void *object, RwInt32 offset, RwInt32 /*size*/)
{
    *RWPLUGINOFFSET(RpPTankRecord *, object, offset) = nullptr;
    return object;
}

/* The first material of the atomic's geometry, or null. */
RpMaterial *FirstMaterial(const RpAtomic *atomic)
{
    const RpGeometry *geometry = atomic->geometry;
    if (!geometry || geometry->matList.numMaterials < 1)
        return nullptr;
    return geometry->matList.materials[0];
}

// Also runs for every atomic. It frees the block before the record, since the record holds the
// only pointer to it used here, and clears the slot through the reference so the atomic stops
// counting as a tank.
void *PTankAtomicDestruct(void *object, RwInt32 offset, RwInt32 /*size*/)
{
    RpPTankRecord *&record = *RWPLUGINOFFSET(RpPTankRecord *, object, offset);
    // Covers ordinary atomics as well as a tank whose record could not be allocated during
    // creation.
    if (!record)
        return object;
    if (RpMaterial *material = FirstMaterial(static_cast<RpAtomic *>(object)))
        RpMaterialSetTexture(material, nullptr);
    // A block supplied by an alloc callback is released here too, so such a callback must return
    // memory that RwFree accepts, and the exact pointer it was given by the allocator.
    if (record->dataBlock)
        RwFree(record->dataBlock);
    RwFree(record);
    record = nullptr;
    return object;
}

/* The record of a tank, or null (reported) for anything else. */
#define PTANKRECORD(atomic, ...)                                                  \
    RWASSERTRETM(RpAtomicIsPTank(atomic), "RpAtomicIsPTank(atomic)", __VA_ARGS__); \
    RpPTankRecord *record = RPATOMICPTANKPLUGINDATA(atomic)

/* The flags as the back end will honour them, with a message for each change. */
RwUInt32 ValidateFlags(RwUInt32 requested)
{
    // One per-particle flag and the constant flag that would supply the same data for every
    // particle.
    struct Conflict
    {
        RwUInt32 perParticle;
        RwUInt32 constant;
        const char *text;
    };
    static const Conflict conflicts[] = {
        {rpPTANKDFLAGMATRIX, rpPTANKDFLAGCNSMATRIX, "rpPTANKDFLAGMATRIX and rpPTANKDFLAGCNSMATRIX conflict"},
        {rpPTANKDFLAG2DROTATE, rpPTANKDFLAGCNS2DROTATE, "rpPTANKDFLAG2DROTATE and rpPTANKDFLAGCNS2DROTATE conflict"},
        {rpPTANKDFLAGVTXCOLOR, rpPTANKDFLAGCNSVTXCOLOR, "rpPTANKDFLAGVTXCOLOR and rpPTANKDFLAGCNSVTXCOLOR conflict"},
        {rpPTANKDFLAGVTX2TEXCOORDS, rpPTANKDFLAGCNSVTX2TEXCOORDS,
         "rpPTANKDFLAGVTX2TEXCOORDS and rpPTANKDFLAGCNSVTX2TEXCOORDS conflict"},
        {rpPTANKDFLAGVTX4TEXCOORDS, rpPTANKDFLAGCNSVTX4TEXCOORDS,
         "rpPTANKDFLAGVTX4TEXCOORDS and rpPTANKDFLAGCNSVTX4TEXCOORDS conflict"},
    };
    // The tests read requested while the edits go to flags, so no check depends on an earlier one.
    // For example position, matrix and constant matrix (0x8009) lose the constant matrix (0x9),
    // then position (0x8), then gain the array layout: 0x10000008.
    RwUInt32 flags = requested;
    /* The per-particle form wins: its data is what the client will write. */
    for (const Conflict &c : conflicts)
    {
        if ((requested & c.perParticle) && (requested & c.constant))
        {
            RWMESSAGE("%s", c.text);
            flags &= ~c.constant;
        }
    }
    // A per-particle matrix already gives the place, extent and axes of its quad, so separate
    // position, size and angle pieces would only take up room in the block.
    if (requested & rpPTANKDFLAGMATRIX)
    {
        if (requested & rpPTANKDFLAGPOSITION)
        {
            RWMESSAGE("rpPTANKDFLAGPOSITION and rpPTANKDFLAGMATRIX submited. rpPTANKDFLAGPOSITION is ignored");
            flags &= ~rpPTANKDFLAGPOSITION;
        }
        if (requested & rpPTANKDFLAGSIZE)
        {
            RWMESSAGE("rpPTANKDFLAGSIZE and rpPTANKDFLAGMATRIX submited. rpPTANKDFLAGSIZE is ignored");
            flags &= ~rpPTANKDFLAGSIZE;
        }
        if (requested & rpPTANKDFLAG2DROTATE)
        {
            RWMESSAGE("rpPTANKDFLAGROTATE and rpPTANKDFLAGMATRIX submited. rpPTANKDFLAGROTATE is ignored");
            flags &= ~rpPTANKDFLAG2DROTATE;
        }
    }
    // A constant matrix does not count as a position: it is shared by all the particles, so each
    // still needs its own place.
    if (!(requested & (rpPTANKDFLAGMATRIX | rpPTANKDFLAGPOSITION)))
    {
        RWMESSAGE("No position specifed for PTank, rpPTANKDFLAGPOSITION added");
        flags |= rpPTANKDFLAGPOSITION;
    }
    // If both layout bits are given, both are kept, and _rpPTankAtomicCreateCustom then picks the
    // interleaved layout because it tests only the structure bit.
    if (!(requested & (rpPTANKDFLAGARRAY | rpPTANKDFLAGSTRUCTURE)))
        flags |= rpPTANKDFLAGARRAY;
    return flags;
}

/* Bytes of one particle's present pieces. */
RwInt32 ParticleBytes(RwUInt32 dataFlags)
{
    // Constant and layout bits match no table entry and add nothing. Position, size and colour
    // give 12 + 8 + 4 = 24; flags without any piece give 0.
    RwInt32 bytes = 0;
    for (RwInt32 i = 0; i < rpPTANKNUMPIECES; i++)
        if (dataFlags & _rpPTankPieceFlags[i])
            bytes += _rpPTankPieceSizes[i];
    return bytes;
}

/* The block for maxPCount particles of bytesEach, with the 16-byte aligned start; null when it
 * is too large to address or cannot be had. */
RwUInt8 *AllocBlock(RpPTankRecord *record, RwInt32 bytesEach, RwUInt8 **alignedStart)
{
    // The 16 spare bytes leave room to move the start up by as much as 15. Both factors are
    // widened before multiplying, so the product cannot wrap: 100 particles of 24 bytes need 2416,
    // and at 168 bytes each the largest count that passes the limit is 12782640.
    const RwUInt64 bytes = static_cast<RwUInt64>(record->maxPCount) * static_cast<RwUInt64>(bytesEach) + 16u;
    if (bytes > kMaxBlockBytes)
    {
        // The true size may not fit the signed 32-bit error argument, so the limit is reported in
        // its place.
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(0x7FFFFFFF));
        return nullptr;
    }
    auto *block = static_cast<RwUInt8 *>(RwMalloc(static_cast<size_t>(bytes)));
    if (!block)
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(bytes));
        return nullptr;
    }
    // The outer mask turns a full step of 16 into 0. An address ending in 8 moves up 8 bytes,
    // while one already on a boundary stays put. The caller must keep the unaligned pointer as
    // well, since that is the one to free.
    const auto address = reinterpret_cast<RwUInt64>(block);
    *alignedStart = block + ((16u - (address & 15u)) & 15u);
    return block;
}

/* Lays out the pieces; interleaved: one record a particle, else one array a piece. */
RwBool AllocLayout(RpPTankRecord *record, RwUInt32 dataFlags, bool interleaved)
{
    // On failure the record is left without a block, so the caller can destroy the atomic without
    // freeing anything twice. Only the start of the block is aligned to 16; later pieces follow
    // directly with no padding.
    RpPTankData &data = record->publicData;
    const RwInt32 particleBytes = ParticleBytes(dataFlags);
    RwUInt8 *start = nullptr;
    RwUInt8 *block = AllocBlock(record, particleBytes, &start);
    if (!block)
        return FALSE;
    RwInt32 pieceCount = 0;
    RwUInt64 offset = 0;
    for (RwInt32 i = 0; i < rpPTANKNUMPIECES; i++)
    {
        // Cleared before the flag test, so absent pieces read as (null, 0) and a lock can never
        // return a stale pointer.
        data.pieces[i] = {nullptr, 0};
        if (!(dataFlags & _rpPTankPieceFlags[i]))
            continue;
        pieceCount++;
        data.pieces[i].data = start + offset;
        data.pieces[i].stride = interleaved ? particleBytes : _rpPTankPieceSizes[i];
        // Interleaved, the next piece starts one element further on; otherwise it starts after a
        // whole array. With position and colour for 100 particles, colour lies at byte 12 with
        // stride 16 when interleaved, and at byte 1200 with stride 4 as arrays.
        offset += interleaved ? static_cast<RwUInt64>(_rpPTankPieceSizes[i])
                              : static_cast<RwUInt64>(record->maxPCount) * _rpPTankPieceSizes[i];
    }
    data.format.pieceCount = pieceCount;
    data.format.stride = interleaved ? particleBytes : 0;
    // From here the record owns the block, and the atomic's destructor releases it.
    record->dataBlock = block;
    return TRUE;
}

// Runs after the create callback, so it overwrites whatever that callback stored in these fields.
// It sets no change bits because a new record already has all of them set.
void SetDefaults(RpAtomic *atomic, RpPTankData &data)
{
    /* No texture to begin with (a custom tank may have no material at all). */
    if (RpMaterial *material = FirstMaterial(atomic))
        RpMaterialSetTexture(material, nullptr);
    data.constantSize = {1.0f, 1.0f};
    data.constantRotate = 0.0f;
    data.constantCenter = {0.0f, 0.0f};
    RwMatrixSetIdentity(&data.constantMatrix);
    data.constantColor = {0, 0, 0, 255};
    for (RwRGBA &c : data.constantVtxColors)
        c = {0, 0, 0, 255};
    data.constantUVs[0] = {0.0f, 0.0f};
    data.constantUVs[1] = {0.0f, 1.0f};
    data.constantUVs[2] = {1.0f, 1.0f};
    data.constantUVs[3] = {1.0f, 0.0f};
    RwInt32 src = 0;
    RwInt32 dst = 0;
    RwInt32 alpha = 0;
    // Blending starts from the render state current at creation, so tanks made under different
    // states begin with different modes. The locals start at zero in case a query stores nothing.
    RwRenderStateGet(rwRENDERSTATESRCBLEND, &src);
    RwRenderStateGet(rwRENDERSTATEDESTBLEND, &dst);
    RwRenderStateGet(rwRENDERSTATEVERTEXALPHAENABLE, &alpha);
    data.srcBlendMode = src;
    data.dstBlendMode = dst;
    data.vertexAlpha = alpha ? TRUE : FALSE;
}

} // namespace

// The engine block is registered first, then the atomic slot. The offset is published only when
// both succeed, so after a failure no atomic passes for a tank and creation is refused.
RwBool RpPTankPluginAttach(void)
{
    RWAPIFUNCTION();
    if (RwEngineRegisterPlugin(sizeof(RwInt32), rwID_PTANKPLUGIN, PTankEngineOpen, PTankEngineClose) < 0)
        return FALSE;
    const RwInt32 offset = RpAtomicRegisterPlugin(sizeof(RpPTankRecord *), rwID_PTANKPLUGIN, PTankAtomicInit,
                                                  PTankAtomicDestruct, nullptr);
    if (offset < 0)
        return FALSE;
    _rpPTankAtomicDataOffset = offset;
    return TRUE;
}

// The cast only satisfies the slot macro, which is also used for writing; nothing is modified
// here.
RwBool RpAtomicIsPTank(const RpAtomic *atomic)
{
    if (!atomic || _rpPTankAtomicDataOffset < 0)
        return FALSE;
    return RPATOMICPTANKPLUGINDATA(const_cast<RpAtomic *>(atomic)) ? TRUE : FALSE;
}

// Cleans up the flags, then hands over to the custom creator with the Direct3D 8 callbacks. Flags
// that name no piece are accepted as long as they are not zero, since validation adds a position.
RpAtomic *RpPTankAtomicCreate(RwInt32 maxParticleNum, RwUInt32 dataFlags, RwUInt32 platFlags)
{
    RWAPIFUNCTION();
    RWASSERTRETM(maxParticleNum > 0, "maxParticleNum>0", nullptr);
    RWASSERTRETM(0 != dataFlags, "0 != dataFlags", nullptr);
    return _rpPTankAtomicCreateCustom(maxParticleNum, ValidateFlags(dataFlags), platFlags, &_rpPTankD3D8CallBacks);
}

// Builds the atomic and its record, obtains the block, runs the create callback and fills in the
// defaults. The flags are used as given, so a caller that names no piece gets a tank with none.
RpAtomic *_rpPTankAtomicCreateCustom(RwInt32 maxParticleNum, RwUInt32 dataFlags, RwUInt32 platFlags,
                                     const RpPTankCallBacks *callbacks)
{
    RWAPIFUNCTION();
    RWASSERTRETM(maxParticleNum > 0, "maxParticleNum>0", nullptr);
    RWASSERTRETM(callbacks, "callbacks", nullptr);
    RWASSERTRETM(_rpPTankAtomicDataOffset >= 0, "RpPTankPluginAttach", nullptr);
    RpAtomic *atomic = RpAtomicCreate();
    if (!atomic)
        return nullptr;
    auto *record = static_cast<RpPTankRecord *>(RwMalloc(sizeof(RpPTankRecord)));
    if (!record)
    {
        // The slot is still null here, so destroying the atomic finds no record to free.
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(sizeof(RpPTankRecord)));
        RpAtomicDestroy(atomic);
        return nullptr;
    }
    *record = RpPTankRecord{};
    // Must be read before the next line replaces it; otherwise the record would hold
    // rpPTankAtomicRenderCB itself, and the fallback draw would call itself without end.
    record->defaultRenderCallBack = RpAtomicGetRenderCallBack(atomic);
    RpAtomicSetRenderCallBack(atomic, rpPTankAtomicRenderCB);
    record->maxPCount = maxParticleNum;
    record->activePCount = 0;
    record->publicData.format.dataFlags = dataFlags;
    record->platFlags = platFlags;
    // All bits set, so the first instance call sees everything as changed.
    record->instFlags = 0xFFFFFFFFu;
    record->lockFlags = 0;
    record->dataBlock = nullptr;
    // Attached before any callback runs, so that callbacks already see a tank and every later
    // failure can be undone by destroying the atomic.
    RPATOMICPTANKPLUGINDATA(atomic) = record;
    record->allocCallBack = callbacks->alloc;
    record->createCallBack = callbacks->create;
    record->instanceCallBack = callbacks->instance;
    record->renderCallBack = callbacks->render;

    RwBool made;
    if (record->allocCallBack)
    {
        // The callback takes the place of AllocLayout, so it must fill in pieces, the piece count
        // and the stride itself. Only format.dataFlags is already set. A null return counts as
        // failure.
        record->dataBlock = record->allocCallBack(&record->publicData, maxParticleNum, dataFlags, platFlags);
        made = record->dataBlock != nullptr;
    }
    else
    {
        made = AllocLayout(record, dataFlags, (dataFlags & rpPTANKDFLAGSTRUCTURE) != 0);
    }
    // Skipped when there is no block, so a create callback can rely on the pieces being laid out.
    // Its FALSE undoes the whole tank.
    if (made && record->createCallBack)
        made = record->createCallBack(atomic, &record->publicData, maxParticleNum, dataFlags, platFlags);
    if (!made)
    {
        RpAtomicDestroy(atomic); /* the destructor frees the record and the block */
        return nullptr;
    }
    SetDefaults(atomic, record->publicData);
    return atomic;
}

// Frees nothing itself: RpAtomicDestroy runs the plug-in destructor, which releases the record and
// the block. Pointers obtained from locks and getters are dead afterwards.
void RpPTankAtomicDestroy(RpAtomic *atomic)
{
    RWAPIFUNCTION();
    RWASSERTRETM(RpAtomicIsPTank(atomic), "RpAtomicIsPTank(atomic)");
    RpAtomicDestroy(atomic);
}

// Instances first and draws second, so the draw sees the vertices made from the current pieces.
RpAtomic *rpPTankAtomicRenderCB(RpAtomic *atomic)
{
    RWFUNCTION();
    PTANKRECORD(atomic, nullptr);
    // An empty tank returns before the change bits are cleared, so changes made meanwhile stay
    // pending until a render that has particles.
    if (record->activePCount <= 0)
        return atomic;
    if (record->instanceCallBack)
    {
        record->instanceCallBack(atomic, &record->publicData, record->activePCount, record->instFlags);
        // Cleared after the call, so the next one is told only of changes made since.
        record->instFlags = 0;
    }
    // The default callback draws when there is no render callback or when it returns non-zero; a
    // render callback that has done all the drawing itself returns FALSE.
    if (!record->renderCallBack || record->renderCallBack(atomic, &record->publicData, record->activePCount))
        record->defaultRenderCallBack(atomic);
    return atomic;
}

/* --- Counts and format --- */

RpPTankFormatDescriptor *RpPTankAtomicGetDataFormat(RpAtomic *atomic)
{
    RWAPIFUNCTION();
    PTANKRECORD(atomic, nullptr);
    // Points into the record, not at a copy. Locks read dataFlags and stride from this same
    // descriptor, so writing through the pointer would change how they behave.
    return &record->publicData.format;
}

RwInt32 RpPTankAtomicGetActiveParticlesCount(RpAtomic *atomic)
{
    RWAPIFUNCTION();
    PTANKRECORD(atomic, 0);
    return record->activePCount;
}

RwInt32 RpPTankAtomicGetMaximumParticlesCount(RpAtomic *atomic)
{
    RWAPIFUNCTION();
    PTANKRECORD(atomic, 0);
    return record->maxPCount;
}

void RpPTankAtomicSetActiveParticlesCount(RpAtomic *atomic, RwInt32 count)
{
    RWAPIFUNCTION();
    PTANKRECORD(atomic);
    RWASSERTM(count >= 0 && count <= record->maxPCount, "count <= ptankGlobal->maxPCount");
    /* Never a particle beyond the block, nor a negative count the renderers would skip anyway. */
    if (count > record->maxPCount)
        count = record->maxPCount;
    // With a maximum of 100, a count of 150 becomes 100 and -1 becomes 0, which keeps the range in
    // builds where the assertion does not stop the program.
    if (count < 0)
        count = 0;
    record->activePCount = count;
    record->instFlags |= rpPTANKIFLAGACTNUMCHG;
}

/* --- Material, texture and blending --- */

void RpPTankAtomicSetTexture(RpAtomic *atomic, RwTexture *texture)
{
    RWAPIFUNCTION();
    PTANKRECORD(atomic);
    // Only reports: the texture is still set afterwards.
    RWASSERTM(!texture || (record->publicData.format.dataFlags & rpPTANKDFLAGANYUV),
              "texture needs texture coordinates in the data flags");
    RpMaterial *material = FirstMaterial(atomic);
    RWASSERTRETM(material, "RpPTankAtomicGetMaterial(atomic)");
    RpMaterialSetTexture(material, texture);
}

RwTexture *RpPTankAtomicGetTexture(RpAtomic *atomic)
{
    RWAPIFUNCTION();
    PTANKRECORD(atomic, nullptr);
    (void)record;
    RpMaterial *material = FirstMaterial(atomic);
    return material ? RpMaterialGetTexture(material) : nullptr;
}

RpMaterial *RpPTankAtomicGetMaterial(RpAtomic *atomic)
{
    RWAPIFUNCTION();
    PTANKRECORD(atomic, nullptr);
    (void)record;
    return FirstMaterial(atomic);
}

RpAtomic *RpPTankAtomicSetMaterial(RpAtomic *atomic, RpMaterial *material)
{
    RWAPIFUNCTION();
    PTANKRECORD(atomic, nullptr);
    (void)record;
    RWASSERTRETM(material, "material", nullptr);
    RpGeometry *geometry = atomic->geometry;
    RWASSERTRETM(geometry && geometry->matList.numMaterials > 0, "RpPTankAtomicGetMaterial(atomic)", nullptr);
    RpMaterial *old = geometry->matList.materials[0];
    // The new reference is taken before the old one is released, so passing the material already
    // in place cannot destroy it.
    RWASSERTRETM(RpMaterialAddRef(material), "RpMaterialAddRef(material)", nullptr);
    RxPipeline *pipeline = nullptr;
    // The pipeline must be read while the old material is still held, and carrying it over keeps
    // the replacement drawn the same way.
    RpMaterialGetPipeline(old, &pipeline);
    RpMaterialSetPipeline(material, pipeline);
    geometry->matList.materials[0] = material;
    RpMaterialDestroy(old);

    if (geometry->numTriangles == 0)
    {
        /* Without triangles an unlock would build an empty mesh set: keep the one there is. */
        RpMeshHeader *mesh = geometry->mesh;
        // Hidden so that the lock finds no mesh to discard. It is put back before the result is
        // tested, so a failed lock does not lose it.
        geometry->mesh = nullptr;
        RpGeometry *locked = RpGeometryLock(geometry, rpGEOMETRYLOCKPOLYGONS);
        geometry->mesh = mesh;
        if (!locked)
            return nullptr;
        return RpGeometryUnlock(geometry) ? atomic : nullptr;
    }
    // Slot 0 already holds the new material by now, so a null return does not mean that nothing
    // changed.
    if (!RpGeometryLock(geometry, rpGEOMETRYLOCKPOLYGONS))
        return nullptr;
    // Every triangle is moved to the new material, including any that used another entry of the
    // list.
    for (RwInt32 i = 0; i < geometry->numTriangles; i++)
        RpGeometryTriangleSetMaterial(geometry, &geometry->triangles[i], material);
    return RpGeometryUnlock(geometry) ? atomic : nullptr;
}

void RpPTankAtomicSetBlendModes(RpAtomic *atomic, RwBlendFunction srcBlendMode, RwBlendFunction dstBlendMode)
{
    RWAPIFUNCTION();
    PTANKRECORD(atomic);
    record->publicData.srcBlendMode = srcBlendMode;
    record->publicData.dstBlendMode = dstBlendMode;
    record->instFlags |= rpPTANKIFLAGALPHABLENDING;
}

void RpPTankAtomicGetBlendModes(RpAtomic *atomic, RwBlendFunction *srcBlendMode, RwBlendFunction *dstBlendMode)
{
    RWAPIFUNCTION();
    PTANKRECORD(atomic);
    RWASSERTRETM(srcBlendMode, "NULL != srcBlendMode");
    RWASSERTRETM(dstBlendMode, "NULL != dstBlendMode");
    *srcBlendMode = static_cast<RwBlendFunction>(record->publicData.srcBlendMode);
    *dstBlendMode = static_cast<RwBlendFunction>(record->publicData.dstBlendMode);
}

void RpPTankAtomicSetVertexAlpha(RpAtomic *atomic, RwBool vtxAlphaState)
{
    RWAPIFUNCTION();
    PTANKRECORD(atomic);
    record->publicData.vertexAlpha = vtxAlphaState;
}

RwBool RpPTankAtomicGetVertexAlpha(RpAtomic *atomic)
{
    RWAPIFUNCTION();
    PTANKRECORD(atomic, FALSE);
    return record->publicData.vertexAlpha;
}

/* --- Constants --- */

void RpPTankAtomicSetConstantCenter(RpAtomic *atomic, const RwV2d *center)
{
    RWAPIFUNCTION();
    PTANKRECORD(atomic);
    RWASSERTRETM(center, "NULL != center");
    record->publicData.constantCenter = *center;
    // This and the other constant setters leave format.dataFlags alone: they change a value and
    // mark it, but do not alter the flags the tank was created with.
    record->instFlags |= rpPTANKDFLAGCNSCENTER;
}

const RwV2d *RpPTankAtomicGetConstantCenter(RpAtomic *atomic)
{
    RWAPIFUNCTION();
    PTANKRECORD(atomic, nullptr);
    // Like the other constant getters that return a pointer, this gives the record's own storage:
    // later sets show through it, and it lasts as long as the tank.
    return &record->publicData.constantCenter;
}

void RpPTankAtomicSetConstantSize(RpAtomic *atomic, const RwV2d *size)
{
    RWAPIFUNCTION();
    PTANKRECORD(atomic);
    RWASSERTRETM(size, "NULL != size");
    record->publicData.constantSize = *size;
    record->instFlags |= rpPTANKIFLAGCNSSIZE;
}

const RwV2d *RpPTankAtomicGetConstantSize(RpAtomic *atomic)
{
    RWAPIFUNCTION();
    PTANKRECORD(atomic, nullptr);
    return &record->publicData.constantSize;
}

void RpPTankAtomicSetConstantRotate(RpAtomic *atomic, RwReal rotate)
{
    RWAPIFUNCTION();
    PTANKRECORD(atomic);
    record->publicData.constantRotate = rotate;
    record->instFlags |= rpPTANKDFLAGCNS2DROTATE;
}

RwReal RpPTankAtomicGetConstantRotate(RpAtomic *atomic)
{
    RWAPIFUNCTION();
    PTANKRECORD(atomic, 0.0f);
    return record->publicData.constantRotate;
}

void RpPTankAtomicSetConstantMatrix(RpAtomic *atomic, const RwMatrix *matrix)
{
    RWAPIFUNCTION();
    PTANKRECORD(atomic);
    RWASSERTRETM(matrix, "NULL != matrix");
    RwMatrixCopy(&record->publicData.constantMatrix, matrix);
    record->instFlags |= rpPTANKDFLAGCNSMATRIX;
}

const RwMatrix *RpPTankAtomicGetConstantMatrix(RpAtomic *atomic)
{
    RWAPIFUNCTION();
    PTANKRECORD(atomic, nullptr);
    return &record->publicData.constantMatrix;
}

void RpPTankAtomicSetConstantColor(RpAtomic *atomic, const RwRGBA *color)
{
    RWAPIFUNCTION();
    PTANKRECORD(atomic);
    RWASSERTRETM(color, "NULL != color");
    record->publicData.constantColor = *color;
    // The value is stored even when the atomic has no material to colour.
    if (RpMaterial *material = FirstMaterial(atomic))
        RpMaterialSetColor(material, color);
    record->instFlags |= rpPTANKIFLAGCNSCOLOR;
}

const RwRGBA *RpPTankAtomicGetConstantColor(RpAtomic *atomic)
{
    RWAPIFUNCTION();
    PTANKRECORD(atomic, nullptr);
    return &record->publicData.constantColor;
}

void RpPTankAtomicSetConstantVtxColor(RpAtomic *atomic, const RwRGBA *color)
{
    RWAPIFUNCTION();
    PTANKRECORD(atomic);
    RWASSERTRETM(color, "NULL != color");
    // The caller must supply four colours, one for each corner.
    for (RwInt32 k = 0; k < 4; k++)
        record->publicData.constantVtxColors[k] = color[k];
    record->instFlags |= rpPTANKDFLAGCNSVTXCOLOR;
}

const RwRGBA *RpPTankAtomicGetConstantVtxColor(RpAtomic *atomic)
{
    RWAPIFUNCTION();
    PTANKRECORD(atomic, nullptr);
    return record->publicData.constantVtxColors;
}

void RpPTankAtomicSetConstantVtx2TexCoords(RpAtomic *atomic, const RpPTankUV *UVs)
{
    RWAPIFUNCTION();
    PTANKRECORD(atomic);
    RWASSERTRETM(UVs, "NULL != UVs");
    // Reads exactly two pairs. The storage is shared with the four-pair form, so this also
    // replaces the first two pairs set through that one.
    record->publicData.constantUVs[0] = UVs[0];
    record->publicData.constantUVs[1] = UVs[1];
    record->instFlags |= rpPTANKDFLAGCNSVTX2TEXCOORDS;
}

const RpPTankUV *RpPTankAtomicGetConstantVtx2TexCoords(RpAtomic *atomic)
{
    RWAPIFUNCTION();
    PTANKRECORD(atomic, nullptr);
    return record->publicData.constantUVs;
}

void RpPTankAtomicSetConstantVtx4TexCoords(RpAtomic *atomic, const RpPTankUV *UVs)
{
    RWAPIFUNCTION();
    PTANKRECORD(atomic);
    RWASSERTRETM(UVs, "NULL != UVs");
    for (RwInt32 k = 0; k < 4; k++)
        record->publicData.constantUVs[k] = UVs[k];
    record->instFlags |= rpPTANKDFLAGCNSVTX4TEXCOORDS;
}

const RpPTankUV *RpPTankAtomicGetConstantVtx4TexCoords(RpAtomic *atomic)
{
    RWAPIFUNCTION();
    PTANKRECORD(atomic, nullptr);
    // The same array that the two-pair getter returns.
    return record->publicData.constantUVs;
}

/* --- Locks --- */

RwBool RpPTankAtomicLock(RpAtomic *atomic, RpPTankLockRecord *rec, RwUInt32 dataFlags, RwUInt32 lockFlag)
{
    RWAPIFUNCTION();
    PTANKRECORD(atomic, FALSE);
    RWASSERTRETM(rec, "NULL != rec", FALSE);
    RWASSERTM(0 != dataFlags, "0 != dataFlags");
    RWASSERTM(0 != lockFlag, "0 != lockFlag");
    *rec = {nullptr, 0};
    const RpPTankData &data = record->publicData;
    // Bits the tank lacks stop here without a message. The test passes on any shared bit, so the
    // loop below still has to insist on an exact match.
    if (!(dataFlags & data.format.dataFlags))
        return FALSE;
    for (RwInt32 i = 0; i < rpPTANKNUMPIECES; i++)
    {
        // Equality rather than a mask, because one lock record can describe only one piece.
        // Position together with colour, or the array layout bit alone, matches no entry and ends
        // at the message.
        if (dataFlags != _rpPTankPieceFlags[i])
            continue;
        *rec = data.pieces[i];
        // The format's stride takes precedence, which matters when an alloc callback filled in the
        // pieces.
        if (data.format.dataFlags & rpPTANKDFLAGSTRUCTURE)
            rec->stride = data.format.stride;
        // Locks do not exclude one another; their bits gather until the unlock. Write locks on
        // position and then colour leave 0x40000001 | 0x40000002 = 0x40000003. A read-only lock
        // records nothing, so it causes no change to be reported.
        if (rec->data && (lockFlag & rpPTANKLFLAGWRITE))
            record->lockFlags |= dataFlags | lockFlag;
        return TRUE;
    }
    RWMESSAGE("Lock was aborted as data piece type is not supported");
    return FALSE;
}

// One call ends all outstanding locks. Written pieces reach the instance callback only through
// here, so data written without an unlock is not flagged as changed at the next render.
RpAtomic *RpPTankAtomicUnlock(RpAtomic *atomic)
{
    RWAPIFUNCTION();
    PTANKRECORD(atomic, nullptr);
    record->instFlags |= record->lockFlags;
    record->lockFlags = 0;
    return atomic;
}
