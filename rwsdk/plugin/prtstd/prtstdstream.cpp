/* The standard emitter data in streams: each standard property present in
 * the class, in a fixed order, after the emitter record.
 *
 * The size triple's third real carries the colour bytes as they lie in
 * memory; the reader takes the colour from the packed word that follows.
 * Version-2 data has no rotation speed. */
#include <cstring>

#include "prtstdprv.h"

namespace
{

// A negative result means the class lacks the property; the callbacks below then leave it out.
RwInt32 Offset(RpPrtStdEmitter *emt, RwInt32 id) { return RpPrtStdPropTabGetPropOffset(emt->emtClass->propTab, id); }

// count is in reals, while the stream call takes bytes; the other three helpers work the same way.
bool WriteReals(RwStream *stream, const RwReal *reals, RwUInt32 count)
{
    return RwStreamWriteReal(stream, reals, count * sizeof(RwReal)) != nullptr;
}
bool ReadReals(RwStream *stream, RwReal *reals, RwUInt32 count)
{
    return RwStreamReadReal(stream, reals, count * sizeof(RwReal)) != nullptr;
}
bool WriteInts(RwStream *stream, const RwInt32 *ints, RwUInt32 count)
{
    return RwStreamWriteInt32(stream, ints, count * sizeof(RwInt32)) != nullptr;
}
bool ReadInts(RwStream *stream, RwInt32 *ints, RwUInt32 count)
{
    return RwStreamReadInt32(stream, ints, count * sizeof(RwInt32)) != nullptr;
}

/* Fields of the standard emitter from force to prtDirBias, as reals and ints in stream order. */
bool WriteStd(RwStream *stream, const RpPrtStdEmitterStd *s)
{
    // The groups below set the stored layout. ReadStd takes them in the same sizes and order, so a
    // change here needs the same change there and in the size callback.
    const RwInt32 head[2] = {static_cast<RwInt32>(s->seed), s->maxPrt};
    const RwReal a[11] = {s->force.x,  s->force.y,   s->force.z,   s->emtPos.x, s->emtPos.y,    s->emtPos.z,
                          s->emtSize.x, s->emtSize.y, s->emtSize.z, s->emtGap,   s->emtGapBias};
    const RwInt32 counts[2] = {s->emtCount, s->emtCountBias};
    const RwReal b[10] = {s->prtSpeed, s->prtSpeedBias, s->prtLife,      s->prtLifeBias,   s->prtDir.x,
                          s->prtDir.y, s->prtDir.z,     s->prtDirBias.x, s->prtDirBias.y, s->prtDirBias.z};
    RwReal triple[3] = {s->prtSize.x, s->prtSize.y, 0.0f};
    std::memcpy(&triple[2], &s->prtColor, sizeof(RwRGBA));
    // Red ends up in the top byte and alpha in the lowest: 1, 2, 3, 4 gives 0x01020304 on any byte
    // order.
    const RwInt32 packed = static_cast<RwInt32>((static_cast<RwUInt32>(s->prtColor.red) << 24) |
                                                (static_cast<RwUInt32>(s->prtColor.green) << 16) |
                                                (static_cast<RwUInt32>(s->prtColor.blue) << 8) | s->prtColor.alpha);
    RwReal uv[8];
    for (int i = 0; i < 4; i++)
    {
        uv[2 * i] = s->prtUV[i].u;
        uv[2 * i + 1] = s->prtUV[i].v;
    }
    // Tells the reader whether a texture chunk follows.
    const RwInt32 present = s->texture ? 1 : 0;
    if (!WriteInts(stream, head, 2) || !WriteReals(stream, a, 11) || !WriteInts(stream, counts, 2) ||
        !WriteReals(stream, b, 10) || !WriteReals(stream, triple, 3) || !WriteInts(stream, &packed, 1) ||
        !WriteReals(stream, uv, 8) || !WriteInts(stream, &present, 1))
        return false;
    if (s->texture && !RwTextureStreamWrite(s->texture, stream))
        return false;
    // Being last, the speed can be missing from older data without moving any other field.
    return WriteReals(stream, &s->prtRotSpeed, 1);
}

// The fixed part goes into locals first, so a short stream or a refused count leaves the emitter
// unchanged. A failure in the texture or the speed comes after the fields are set, and the caller
// must drop the emitter.
bool ReadStd(RwStream *stream, RpPrtStdEmitterStd *s)
{
    RwInt32 head[2], counts[2], packed = 0, present = 0;
    RwReal a[11], b[10], triple[3], uv[8];
    if (!ReadInts(stream, head, 2) || !ReadReals(stream, a, 11) || !ReadInts(stream, counts, 2) ||
        !ReadReals(stream, b, 10) || !ReadReals(stream, triple, 3) || !ReadInts(stream, &packed, 1) ||
        !ReadReals(stream, uv, 8) || !ReadInts(stream, &present, 1))
        return false;
    // 65536 still passes and 65537 is refused. Zero is accepted here, although CreatePTank will
    // not make a tank for it.
    if (head[1] < 0 || head[1] > rpPRTSTDMAXSTOREDPARTICLES)
    {
        RWMESSAGE("a stored tank of %d particles refused", head[1]);
        return false;
    }
    s->seed = static_cast<RwUInt32>(head[0]);
    s->maxPrt = head[1];
    s->force = {a[0], a[1], a[2]};
    s->emtPos = {a[3], a[4], a[5]};
    s->emtSize = {a[6], a[7], a[8]};
    s->emtGap = a[9];
    s->emtGapBias = a[10];
    s->emtCount = counts[0];
    s->emtCountBias = counts[1];
    s->prtSpeed = b[0];
    s->prtSpeedBias = b[1];
    s->prtLife = b[2];
    s->prtLifeBias = b[3];
    s->prtDir = {b[4], b[5], b[6]};
    s->prtDirBias = {b[7], b[8], b[9]};
    s->prtSize = {triple[0], triple[1]};
    // Unsigned, so that the shifts do not drag down a sign bit when red is 128 or more.
    const RwUInt32 c = static_cast<RwUInt32>(packed);
    s->prtColor = {static_cast<RwUInt8>(c >> 24), static_cast<RwUInt8>(c >> 16), static_cast<RwUInt8>(c >> 8),
                   static_cast<RwUInt8>(c)};
    for (int i = 0; i < 4; i++)
        s->prtUV[i] = {uv[2 * i], uv[2 * i + 1]};
    if (present > 0)
    {
        // The texture reader expects to stand just after the chunk header, which this search
        // consumes.
        if (!RwStreamFindChunk(stream, rwID_TEXTURE, nullptr, nullptr))
            return false;
        RwTexture *texture = RwTextureStreamRead(stream);
        if (!texture)
            return false;
        // The old texture goes once the new one has been read, so a failed read keeps it.
        if (s->texture)
            RwTextureDestroy(s->texture);
        s->texture = texture;
    }
    // streamVersion must hold the version of the data before this runs. For version 2 nothing is
    // read, and the speed keeps the value it had, 0 after the create callback.
    if (rpPrtStdGlobals.streamVersion >= rpPRTSTDVERSIONSTAMP && !ReadReals(stream, &s->prtRotSpeed, 1))
        return false;
    return true;
}

} // namespace

// Writes the properties back to back without tags or counts, so the data can be read only by a
// class with the same set of properties. The first failure returns NULL and leaves what was
// written so far in the stream.
RpPrtStdEmitter *RpPrtStdEmitterStdStreamWriteCB(RpAtomic *, RpPrtStdEmitter *emt, void *data)
{
    RWAPIFUNCTION();
    auto *stream = static_cast<RwStream *>(data);
    RWASSERTRETM(emt && stream, "stream", nullptr);
    RwInt32 o = Offset(emt, rpPRTSTDPROPERTYCODEEMITTERSTANDARD);
    if (o >= 0 && !WriteStd(stream, _rpPrtStdAt<RpPrtStdEmitterStd>(emt, o)))
        return nullptr;
    // Written straight from the record as 16 reals in a row, so the stored order is the order of
    // the fields in memory.
    if ((o = Offset(emt, rpPRTSTDPROPERTYCODEEMITTERPRTCOLOR)) >= 0 &&
        !WriteReals(stream, _rpPrtStdAt<RwReal>(emt, o), 16))
        return nullptr;
    if ((o = Offset(emt, rpPRTSTDPROPERTYCODEEMITTERPRTTEXCOORDS)) >= 0 &&
        !WriteReals(stream, _rpPrtStdAt<RwReal>(emt, o), 16))
        return nullptr;
    if ((o = Offset(emt, rpPRTSTDPROPERTYCODEEMITTERPRTMATRIX)) >= 0)
    {
        // The 12 reals start at prtPosMtxAt and run on through the fields after it, which must
        // therefore stay adjacent and in this order.
        auto *m = _rpPrtStdAt<RpPrtStdEmitterPrtMatrix>(emt, o);
        if (!RwMatrixStreamWrite(&m->prtCnsMtx, stream) || !WriteReals(stream, &m->prtPosMtxAt.x, 12) ||
            !WriteInts(stream, &m->flags, 1))
            return nullptr;
    }
    if ((o = Offset(emt, rpPRTSTDPROPERTYCODEEMITTERPRTSIZE)) >= 0 &&
        !WriteReals(stream, _rpPrtStdAt<RwReal>(emt, o), 8))
        return nullptr;
    if ((o = Offset(emt, rpPRTSTDPROPERTYCODEEMITTERPRT2DROTATE)) >= 0 &&
        !WriteReals(stream, _rpPrtStdAt<RwReal>(emt, o), 4))
        return nullptr;
    if ((o = Offset(emt, rpPRTSTDPROPERTYCODEEMITTERPTANK)) >= 0 &&
        !_rpPrtStdPTankStreamWrite(stream, _rpPrtStdAt<RpPrtStdEmitterPTank>(emt, o)))
        return nullptr;
    return emt;
}

// Takes the same properties in the same order as the write callback. Nothing marks where one ends,
// so a mismatch would shift everything after it.
RpPrtStdEmitter *RpPrtStdEmitterStdStreamReadCB(RpAtomic *, RpPrtStdEmitter *emt, void *data)
{
    RWAPIFUNCTION();
    auto *stream = static_cast<RwStream *>(data);
    RWASSERTRETM(emt && stream, "stream", nullptr);
    RwInt32 o = Offset(emt, rpPRTSTDPROPERTYCODEEMITTERSTANDARD);
    if (o >= 0 && !ReadStd(stream, _rpPrtStdAt<RpPrtStdEmitterStd>(emt, o)))
        return nullptr;
    if ((o = Offset(emt, rpPRTSTDPROPERTYCODEEMITTERPRTCOLOR)) >= 0 &&
        !ReadReals(stream, _rpPrtStdAt<RwReal>(emt, o), 16))
        return nullptr;
    if ((o = Offset(emt, rpPRTSTDPROPERTYCODEEMITTERPRTTEXCOORDS)) >= 0 &&
        !ReadReals(stream, _rpPrtStdAt<RwReal>(emt, o), 16))
        return nullptr;
    if ((o = Offset(emt, rpPRTSTDPROPERTYCODEEMITTERPRTMATRIX)) >= 0)
    {
        auto *m = _rpPrtStdAt<RpPrtStdEmitterPrtMatrix>(emt, o);
        // The matrix is stored as a chunk of its own, so its header has to be found before its
        // data can be read.
        if (!RwStreamFindChunk(stream, rwID_MATRIX, nullptr, nullptr) || !RwMatrixStreamRead(stream, &m->prtCnsMtx) ||
            !ReadReals(stream, &m->prtPosMtxAt.x, 12) || !ReadInts(stream, &m->flags, 1))
            return nullptr;
    }
    if ((o = Offset(emt, rpPRTSTDPROPERTYCODEEMITTERPRTSIZE)) >= 0 &&
        !ReadReals(stream, _rpPrtStdAt<RwReal>(emt, o), 8))
        return nullptr;
    if ((o = Offset(emt, rpPRTSTDPROPERTYCODEEMITTERPRT2DROTATE)) >= 0 &&
        !ReadReals(stream, _rpPrtStdAt<RwReal>(emt, o), 4))
        return nullptr;
    // Restores the settings of the tank but makes no tank; that is left to CreatePTank.
    if ((o = Offset(emt, rpPRTSTDPROPERTYCODEEMITTERPTANK)) >= 0 &&
        !_rpPrtStdPTankStreamRead(stream, _rpPrtStdAt<RpPrtStdEmitterPTank>(emt, o)))
        return nullptr;
    return emt;
}

// Must agree with the bytes the write callback produces. A standard property without texture, a
// colour property and a tank give 156 + 64 + 20 = 240.
RpPrtStdEmitter *RpPrtStdEmitterStdStreamGetSizeCB(RpAtomic *, RpPrtStdEmitter *emt, void *data)
{
    RWAPIFUNCTION();
    auto *size = static_cast<RwInt32 *>(data);
    RWASSERTRETM(emt && size, "size", nullptr);
    RwInt32 bytes = 0;
    RwInt32 o = Offset(emt, rpPRTSTDPROPERTYCODEEMITTERSTANDARD);
    if (o >= 0)
    {
        const RwTexture *texture = _rpPrtStdAt<RpPrtStdEmitterStd>(emt, o)->texture;
        // The fixed part is 8 + 44 + 8 + 40 + 12 + 4 + 32 + 4 bytes, and the rotation speed brings
        // it to 156. A texture adds its own size and 12 bytes of chunk header, hence 168.
        bytes += texture ? 168 + static_cast<RwInt32>(RwTextureStreamGetSize(texture)) : 156;
    }
    if (Offset(emt, rpPRTSTDPROPERTYCODEEMITTERPRTCOLOR) >= 0)
        bytes += 64;
    if (Offset(emt, rpPRTSTDPROPERTYCODEEMITTERPRTTEXCOORDS) >= 0)
        bytes += 64;
    // 12 bytes of chunk header, 48 for the twelve reals and 4 for the flags make 64; the matrix
    // data comes on top.
    if ((o = Offset(emt, rpPRTSTDPROPERTYCODEEMITTERPRTMATRIX)) >= 0)
        bytes += 64 + static_cast<RwInt32>(RwMatrixStreamGetSize(&_rpPrtStdAt<RpPrtStdEmitterPrtMatrix>(emt, o)->prtCnsMtx));
    if (Offset(emt, rpPRTSTDPROPERTYCODEEMITTERPRTSIZE) >= 0)
        bytes += 32;
    if (Offset(emt, rpPRTSTDPROPERTYCODEEMITTERPRT2DROTATE) >= 0)
        bytes += 16;
    // The same five words that _rpPrtStdPTankStreamGetSize reports.
    if (Offset(emt, rpPRTSTDPROPERTYCODEEMITTERPTANK) >= 0)
        bytes += 20;
    *size = bytes;
    return emt;
}
