/* The tank link: each emitter with the tank property owns one particle tank,
 * made from its properties or linked from outside, locked once per update
 * with a read and a write position per data block.
 *
 * Blocks are numbered over the six kinds the standard callbacks write
 * (position, colour, size, matrix, 2D rotation, two texture pairs); a tank
 * with normals, vertex colours or four pairs would shift that numbering, so
 * such a tank is never linked. */
#include <cstring>

#include "prtstdprv.h"

namespace
{

// LinkPTank keeps just these bits of a tank's format, so kinds the tank holds as one constant for
// all particles drop out of dataFlags and leave the per-particle blocks.
constexpr RwUInt32 kUsableKinds = rpPTANKDFLAGPOSITION | rpPTANKDFLAGCOLOR | rpPTANKDFLAGSIZE |
                                  rpPTANKDFLAGMATRIX | rpPTANKDFLAG2DROTATE | rpPTANKDFLAGVTX2TEXCOORDS;
// Any one of these bits makes LinkPTank turn the tank down before it changes the emitter.
constexpr RwUInt32 kRefusedKinds = rpPTANKDFLAGNORMAL | rpPTANKDFLAGVTXCOLOR | rpPTANKDFLAGVTX4TEXCOORDS;
// Upper bound of the lock loop in GetDataPtr: starting from bit 1 it tries at most nine kinds, 1
// to 0x100.
constexpr RwUInt32 kLastKind = 0x100;
// In updateFlags this bit records that the tank turns all its particles by one constant rotation;
// CreatePTank sets or clears it to match the tank it makes.
constexpr RwUInt32 kRotateFlag = rpPTANKDFLAGCNS2DROTATE;

} // namespace

// Counts the blocks of the format, which sizes the pointer arrays and ends the lock loop. A tank
// without a format counts as 0 blocks.
RwInt32 _rpPrtStdPTankBlockCount(RpAtomic *ptank)
{
    const RpPTankFormatDescriptor *format = RpPTankAtomicGetDataFormat(ptank);
    return format ? format->pieceCount : 0;
}

// Puts the record in the state without a tank that the other steps test for: pTank and dataIn
// null. Blending starts as one plus one, which adds particles to the picture, and both flag words
// start with all bits set.
RpPrtStdEmitterPTank *_rpPrtStdPTankCtor(RpPrtStdEmitterPTank *emtPTank)
{
    RWFUNCTION();
    RWASSERTRETM(emtPTank, "emtPTank", nullptr);
    emtPTank->dataFlags = 0;
    emtPTank->platFlags = 0;
    emtPTank->prtCount = 0;
    emtPTank->maxPrt = 0;
    emtPTank->updateFlags = 0xFFFFFFFFu;
    emtPTank->emitFlags = 0xFFFFFFFFu;
    emtPTank->pTank = nullptr;
    emtPTank->dataIn = nullptr;
    emtPTank->dataOut = nullptr;
    emtPTank->dataStride = nullptr;
    emtPTank->srcBlend = rwBLENDONE;
    emtPTank->dstBlend = rwBLENDONE;
    emtPTank->vtxAlpha = TRUE;
    return emtPTank;
}

// The emitter owns its tank, even one linked from outside, so the tank and its frame are destroyed
// here. Clearing the pointers lets a new tank be linked afterwards; the blend, alpha and flag
// settings stay.
RpPrtStdEmitterPTank *_rpPrtStdPTankDtor(RpPrtStdEmitterPTank *emtPTank)
{
    RWFUNCTION();
    RWASSERTRETM(emtPTank, "emtPTank", nullptr);
    if (emtPTank->pTank)
    {
        // The frame is fetched and detached first, so that the atomic does not refer to a
        // destroyed frame when it is destroyed itself.
        RwFrame *frame = RpAtomicGetFrame(emtPTank->pTank);
        RpAtomicSetFrame(emtPTank->pTank, nullptr);
        if (frame)
            RwFrameDestroy(frame);
        RpAtomicDestroy(emtPTank->pTank);
        emtPTank->pTank = nullptr;
    }
    // dataIn is the start of the one block that also holds dataOut and dataStride, so a single
    // free releases all three.
    RwFree(emtPTank->dataIn);
    emtPTank->dataIn = nullptr;
    emtPTank->dataOut = nullptr;
    emtPTank->dataStride = nullptr;
    emtPTank->maxPrt = 0;
    return emtPTank;
}

// Copies settings but not pTank, the data arrays or prtCount: two records with the same tank would
// both destroy it. The copy gets a tank of its own through CreatePTank.
RpPrtStdEmitterPTank *_rpPrtStdPTankClone(RpPrtStdEmitterPTank *dst, const RpPrtStdEmitterPTank *src)
{
    dst->dataFlags = src->dataFlags;
    dst->platFlags = src->platFlags;
    dst->maxPrt = src->maxPrt;
    dst->updateFlags = src->updateFlags;
    dst->emitFlags = src->emitFlags;
    dst->srcBlend = src->srcBlend;
    dst->dstBlend = src->dstBlend;
    dst->vtxAlpha = src->vtxAlpha;
    return dst;
}

// Locks each kind in ascending bit order and gives the ones that succeed consecutive indices, so a
// tank with two kinds fills entries 0 and 1 whatever their bits are. Needs the arrays from
// CreateDataPtr, and the locks are still held on return.
RpPrtStdEmitterPTank *_rpPrtStdPTankGetDataPtr(RpPrtStdEmitterPTank *emtPTank)
{
    RWFUNCTION();
    RWASSERTRETM(emtPTank && emtPTank->pTank, "emtPTank->pTank != NULL", nullptr);
    const RwInt32 blocks = _rpPrtStdPTankBlockCount(emtPTank->pTank);
    emtPTank->dataFlags = 0;
    RwInt32 found = 0;
    /* Stop after the last kind a tank can hold, whatever the format counts. */
    for (RwUInt32 bit = 1; found < blocks && bit <= kLastKind; bit <<= 1)
    {
        RpPTankLockRecord rec{};
        // A kind the tank does not hold fails to lock and takes no index.
        if (!RpPTankAtomicLock(emtPTank->pTank, &rec, bit, rpPTANKLFLAGWRITE))
            continue;
        // Read and write positions start equal. They part when dead particles are dropped and live
        // ones move forward to close the gap.
        emtPTank->dataIn[found] = rec.data;
        emtPTank->dataOut[found] = rec.data;
        emtPTank->dataStride[found] = rec.stride;
        emtPTank->dataFlags |= bit;
        found++;
    }
    return emtPTank;
}

// Replaces the arrays with ones sized for the current tank. Without a tank it just frees the old
// ones and still succeeds; on failure all three pointers are left null.
RpPrtStdEmitterPTank *_rpPrtStdPTankCreateDataPtr(RpPrtStdEmitterPTank *emtPTank)
{
    RWFUNCTION();
    RwFree(emtPTank->dataIn);
    emtPTank->dataIn = nullptr;
    emtPTank->dataOut = nullptr;
    emtPTank->dataStride = nullptr;
    if (!emtPTank->pTank)
        return emtPTank;
    const size_t blocks = static_cast<size_t>(_rpPrtStdPTankBlockCount(emtPTank->pTank));
    // Two pointers and one stride per block: with 8-byte pointers, 3 blocks take 3 * 20 + 1 = 61
    // bytes, with dataOut at byte 24 and dataStride at 48. The extra byte keeps the request above
    // zero for a tank without blocks, and the pointers come first so that they stay aligned.
    const size_t bytes = blocks * (2 * sizeof(RwUInt8 *) + sizeof(RwInt32)) + 1;
    void *block = RwMalloc(bytes);
    if (!block)
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(bytes));
        return nullptr;
    }
    emtPTank->dataIn = static_cast<RwUInt8 **>(block);
    emtPTank->dataOut = emtPTank->dataIn + blocks;
    emtPTank->dataStride = reinterpret_cast<RwInt32 *>(emtPTank->dataOut + blocks);
    return emtPTank;
}

// All five words are read before a field changes, so a short stream leaves the record as it was.
// The order must match the writer below.
RpPrtStdEmitterPTank *_rpPrtStdPTankStreamRead(RwStream *stream, RpPrtStdEmitterPTank *emtPTank)
{
    RwInt32 words[5];
    if (!RwStreamReadInt32(stream, words, sizeof(words)))
        return nullptr;
    emtPTank->updateFlags = static_cast<RwUInt32>(words[0]);
    emtPTank->emitFlags = static_cast<RwUInt32>(words[1]);
    emtPTank->srcBlend = words[2];
    emtPTank->dstBlend = words[3];
    emtPTank->vtxAlpha = words[4];
    return emtPTank;
}

RpPrtStdEmitterPTank *_rpPrtStdPTankStreamWrite(RwStream *stream, RpPrtStdEmitterPTank *emtPTank)
{
    const RwInt32 words[5] = {static_cast<RwInt32>(emtPTank->updateFlags), static_cast<RwInt32>(emtPTank->emitFlags),
                              emtPTank->srcBlend, emtPTank->dstBlend, emtPTank->vtxAlpha};
    return RwStreamWriteInt32(stream, words, sizeof(words)) ? emtPTank : nullptr;
}

// Five words of 4 bytes; this must follow any change to the two functions above.
RwInt32 _rpPrtStdPTankStreamGetSize(RpPrtStdEmitterPTank *) { return 20; }

// On success the emitter takes over the tank and later destroys it with its frame. On failure NULL
// is returned and the caller still owns the tank.
RpPrtStdEmitter *RpPrtStdEmitterLinkPTank(RpPrtStdEmitter *emt, RpAtomic *ptank)
{
    RWAPIFUNCTION();
    RWASSERTRETM(emt, "emt", nullptr);
    RWASSERTRETM(ptank, "ptank", nullptr);
    const RwInt32 offset = RpPrtStdPropTabGetPropOffset(emt->emtClass->propTab, rpPRTSTDPROPERTYCODEEMITTERPTANK);
    RWASSERTRETM(offset >= 0, "offset >= 0", nullptr);
    RpPrtStdEmitterPTank *tank = _rpPrtStdAt<RpPrtStdEmitterPTank>(emt, offset);
    // A second tank is refused, since overwriting the pointer would lose the first one.
    if (tank->pTank)
        return nullptr;
    const RpPTankFormatDescriptor *format = RpPTankAtomicGetDataFormat(ptank);
    if (!format || (format->dataFlags & kRefusedKinds))
    {
        RWMESSAGE("RpPrtStdEmitterLinkPTank: the tank holds kinds the particles cannot fill");
        return nullptr;
    }
    tank->maxPrt = RpPTankAtomicGetMaximumParticlesCount(ptank);
    tank->pTank = ptank;
    tank->dataFlags = format->dataFlags & kUsableKinds;
    tank->platFlags = -1;
    tank->prtCount = 0;
    // Matches prtCount, so particles the tank already held are not drawn.
    RpPTankAtomicSetActiveParticlesCount(ptank, 0);
    if (!_rpPrtStdPTankCreateDataPtr(tank))
    {
        // The pointer is cleared because the caller may now destroy the tank, as CreatePTank does.
        tank->pTank = nullptr;
        return nullptr;
    }
    return emt;
}

// Chooses the tank's kinds from the properties in the emitter's table: what has a property gets a
// block per particle, the rest is set once as a constant from the standard property.
RpPrtStdEmitter *_rpPrtStdEmitterCreatePTank(RpPrtStdEmitter *emt)
{
    RWFUNCTION();
    RWASSERTRETM(emt, "emt", nullptr);
    RpPrtStdPropTab *t = emt->emtClass->propTab;
    const RwInt32 offset = RpPrtStdPropTabGetPropOffset(t, rpPRTSTDPROPERTYCODEEMITTERPTANK);
    RWASSERTRETM(offset >= 0, "offset >= 0", nullptr);
    RpPrtStdEmitterPTank *tank = _rpPrtStdAt<RpPrtStdEmitterPTank>(emt, offset);
    if (tank->pTank)
    {
        if (tank->dataIn && !_rpPrtStdPTankCreateDataPtr(tank))
            return nullptr;
        return emt;
    }
    const RwInt32 stdOffset = RpPrtStdPropTabGetPropOffset(t, rpPRTSTDPROPERTYCODEEMITTERSTANDARD);
    if (stdOffset < 0)
    {
        RWMESSAGE("_rpPrtStdEmitterCreatePTank: no standard emitter property");
        return nullptr;
    }
    const RpPrtStdEmitterStd *s = _rpPrtStdAt<RpPrtStdEmitterStd>(emt, stdOffset);
    auto has = [t](RwInt32 id) { return RpPrtStdPropTabGetPropIndex(t, id) >= 0; };
    // A matrix already places a particle, so it replaces the position; size and 2D rotation per
    // particle are then not asked for either, and the size falls back to the constant.
    RwUInt32 bits = has(rpPRTSTDPROPERTYCODEEMITTERPRTMATRIX) ? rpPTANKDFLAGMATRIX : rpPTANKDFLAGPOSITION;
    if (has(rpPRTSTDPROPERTYCODEEMITTERPRTCOLOR))
        bits |= rpPTANKDFLAGCOLOR;
    if (s->texture)
        bits |= has(rpPRTSTDPROPERTYCODEEMITTERPRTTEXCOORDS) ? rpPTANKDFLAGVTX2TEXCOORDS : rpPTANKDFLAGCNSVTX2TEXCOORDS;
    if (has(rpPRTSTDPROPERTYCODEEMITTERPRTSIZE) && (bits & rpPTANKDFLAGPOSITION))
        bits |= rpPTANKDFLAGSIZE;
    // Cleared first because the constructor sets all bits, and a clone or a stream can bring the
    // bit in as well.
    tank->updateFlags &= ~kRotateFlag;
    if (bits & rpPTANKDFLAGPOSITION)
    {
        if (has(rpPRTSTDPROPERTYCODEEMITTERPRT2DROTATE))
            bits |= rpPTANKDFLAG2DROTATE;
        else if (s->prtRotSpeed > 9.9999997e-06f || s->prtRotSpeed < -9.9999997e-06f)
        {
            // With a speed of 0.5 the tank gets a constant rotation and the update flag; with 0 it
            // gets neither.
            bits |= rpPTANKDFLAGCNS2DROTATE;
            tank->updateFlags |= kRotateFlag;
        }
    }
    // The create callback leaves maxPrt at 0, so it has to be set before the tank is made.
    if (s->maxPrt <= 0)
    {
        RWMESSAGE("_rpPrtStdEmitterCreatePTank: no particles in the tank (%d)", s->maxPrt);
        return nullptr;
    }
    RpAtomic *ptank = RpPTankAtomicCreate(s->maxPrt, bits, static_cast<RwUInt32>(tank->platFlags));
    if (!ptank)
        return nullptr;
    RwFrame *frame = RwFrameCreate();
    if (!frame)
    {
        RpAtomicDestroy(ptank);
        return nullptr;
    }
    RwMatrixSetIdentity(RwFrameGetMatrix(frame));
    RpAtomicSetFrame(ptank, frame);
    const RwV2d centre = {0.0f, 0.0f};
    RpPTankAtomicSetConstantCenter(ptank, &centre);
    if (!(bits & rpPTANKDFLAGCOLOR))
        RpPTankAtomicSetConstantColor(ptank, &s->prtColor);
    if (bits & rpPTANKDFLAGCNSVTX2TEXCOORDS)
    {
        // The constant form takes two pairs, so prtUV[2] and prtUV[3] play no part here.
        const RpPTankUV uv[2] = {{s->prtUV[0].u, s->prtUV[0].v}, {s->prtUV[1].u, s->prtUV[1].v}};
        RpPTankAtomicSetConstantVtx2TexCoords(ptank, uv);
    }
    if (!(bits & rpPTANKDFLAGSIZE))
        RpPTankAtomicSetConstantSize(ptank, &s->prtSize);
    if (s->texture)
        RpPTankAtomicSetTexture(ptank, s->texture);
    // A failed link has left the emitter without the tank, so tank and frame are still local and
    // are undone here in the same order as in the destructor.
    if (!RpPrtStdEmitterLinkPTank(emt, ptank))
    {
        RpAtomicSetFrame(ptank, nullptr);
        RwFrameDestroy(frame);
        RpAtomicDestroy(ptank);
        return nullptr;
    }
    RpPTankAtomicSetBlendModes(ptank, static_cast<RwBlendFunction>(tank->srcBlend),
                               static_cast<RwBlendFunction>(tank->dstBlend));
    RpPTankAtomicSetVertexAlpha(ptank, tank->vtxAlpha);
    return emt;
}

// The property itself stays in the record, so CreatePTank can make another tank for the same
// emitter.
RpPrtStdEmitter *_rpPrtStdEmitterDestroyPTank(RpPrtStdEmitter *emt)
{
    RWFUNCTION();
    RWASSERTRETM(emt, "emt", nullptr);
    const RwInt32 offset = RpPrtStdPropTabGetPropOffset(emt->emtClass->propTab, rpPRTSTDPROPERTYCODEEMITTERPTANK);
    RWASSERTRETM(offset >= 0, "offset >= 0", nullptr);
    _rpPrtStdPTankDtor(_rpPrtStdAt<RpPrtStdEmitterPTank>(emt, offset));
    return emt;
}
