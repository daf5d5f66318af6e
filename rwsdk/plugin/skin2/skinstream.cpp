/* The skin in model streams: the geometry extension (sub-chunk 0x116) in its
 * current and older forms, the older atomic form, and native skin data.
 *
 * Current form: a header word (bone count, used count, weight count, 0), the
 * used bones, one index word and four weights per vertex, sixteen words per
 * inverse matrix, then the split data. The older geometry form has a weight
 * count of 0, a skipped word before each matrix and no split data; the older
 * atomic form starts with a bone-count word and a skipped word and has three
 * skipped words before each matrix. The vertex count is the geometry's.
 *
 * Counts come from the file, so a payload too short for what its header
 * promises is refused before anything is allocated, and after reading every
 * bone index a vertex uses (slot 0, and any slot of non-zero weight) and
 * every used-bone entry must name a bone the skin has. Matrices move as raw
 * words, so their flags and pads round-trip; a stored identity flag is kept
 * only when the matrix is the identity. A refused or short read destroys the
 * skin and leaves the geometry without one. Native skin data is checked and
 * dropped: nothing here can draw it. */
#include "skinpriv.h"

#include <cstring>

namespace
{

constexpr RwUInt32 kPlatformPCD3D8 = 8;
constexpr RwUInt32 kNativeVersionMin = 0x31000;
constexpr RwUInt32 kNativeVersionMax = 0x35000;
constexpr RwInt32 kOlderAtomicMaxBones = 256;
/* Bytes per vertex: an index word and four weights. */
constexpr RwUInt64 kVertexBytes = 20;

RwUInt64 Payload(RwInt32 length)
{
    return length < 0 ? 0 : static_cast<RwUInt64>(length);
}

bool ReadMatrix(RwStream *stream, RwMatrix *matrix, const RwMatrixTolerance &tolerance)
{
    RwInt32 words[16];
    static_assert(sizeof(words) == sizeof(RwMatrix), "a matrix is sixteen words");
    if (!RwStreamReadInt32(stream, words, sizeof(words)))
        return false;
    std::memcpy(matrix, words, sizeof(words));
    if ((matrix->flags & rwMATRIXINTERNALIDENTITY) && _rwMatrixIdentityError(matrix) > tolerance.Identity)
        matrix->flags &= ~static_cast<RwUInt32>(rwMATRIXINTERNALIDENTITY);
    return true;
}

bool WriteMatrix(RwStream *stream, const RwMatrix *matrix)
{
    RwInt32 words[16];
    std::memcpy(words, matrix, sizeof(words));
    return RwStreamWriteInt32(stream, words, sizeof(words)) != nullptr;
}

/* The indices and the weights of every vertex. */
bool ReadVertices(RwStream *stream, RpSkin *skin)
{
    const RwUInt32 indexBytes = static_cast<RwUInt32>(sizeof(RwUInt32)) * static_cast<RwUInt32>(skin->numVertices);
    return RwStreamReadInt32(stream, reinterpret_cast<RwInt32 *>(skin->vertexMaps.matrixIndices), indexBytes) &&
           RwStreamReadReal(stream, &skin->vertexMaps.matrixWeights[0].w0, 4 * indexBytes);
}

/* Every bone a vertex uses and every used-bone entry names a bone of the skin. */
bool BoneIndicesFit(const RpSkin *skin)
{
    for (RwInt32 v = 0; v < skin->numVertices; v++)
    {
        const RwMatrixWeights &w = skin->vertexMaps.matrixWeights[v];
        const RwReal weights[4] = {w.w0, w.w1, w.w2, w.w3};
        for (RwInt32 k = 0; k < 4; k++)
        {
            /* Non-zero as the used-bone search sees it: any bit set (so -0.0 counts). */
            RwUInt32 bits;
            std::memcpy(&bits, &weights[k], sizeof(bits));
            const RwInt32 bone = static_cast<RwInt32>((skin->vertexMaps.matrixIndices[v] >> (8 * k)) & 0xFF);
            if ((k == 0 || bits != 0) && bone >= skin->numBones)
            {
                RWMESSAGE("Skin vertex %d names bone %d of a skin of %d bones", v, bone, skin->numBones);
                return false;
            }
        }
    }
    for (RwInt32 i = 0; i < skin->numUsedBones; i++)
    {
        if (skin->boneData.usedBoneList[i] >= skin->numBones)
        {
            RWMESSAGE("Skin used-bone entry %d names bone %d of a skin of %d bones", i,
                      static_cast<RwInt32>(skin->boneData.usedBoneList[i]), skin->numBones);
            return false;
        }
    }
    return true;
}

/* Weight count and used bones found again from the arrays (the older forms store neither);
 * false when no vertex weights any bone, a skin the current form could not carry. */
bool Recompute(RpSkin *skin)
{
    RWFUNCTION();
    skin->maxWeightCount = _rpSkinFindMaxWeights(skin->vertexMaps.matrixWeights, skin->numVertices);
    skin->numUsedBones = _rpSkinFindUsedBones(skin->vertexMaps.matrixIndices, skin->vertexMaps.matrixWeights,
                                              skin->numVertices, skin->maxWeightCount,
                                              skin->boneData.usedBoneList);
    if (skin->numUsedBones == 0)
    {
        RWMESSAGE("Skin whose vertices weight no bone refused");
        return false;
    }
    return true;
}

RpSkin *Refuse(RpSkin *skin)
{
    if (skin)
        RpSkinDestroy(skin);
    return nullptr;
}

RpSkin *ReadCurrentForm(RwStream *stream, RwUInt64 length, RwInt32 numVertices, RwInt32 numBones,
                        RwInt32 numUsedBones, RwInt32 maxWeightCount)
{
    RWFUNCTION();
    if (maxWeightCount > 4 || numUsedBones == 0)
    {
        RWMESSAGE("Skin header of %d weights and %d used bones refused", maxWeightCount, numUsedBones);
        return nullptr;
    }
    const RwUInt64 body = 4 + static_cast<RwUInt64>(numUsedBones) + kVertexBytes * static_cast<RwUInt64>(numVertices) +
                          sizeof(RwMatrix) * static_cast<RwUInt64>(numBones);
    if (body + 12 > length)
    {
        RWMESSAGE("Skin of %d vertices and %d bones does not fit its %u-byte chunk", numVertices, numBones,
                  static_cast<RwUInt32>(length));
        return nullptr;
    }
    RpSkin *skin = _rpSkinCreate(numVertices, numBones, numUsedBones, maxWeightCount, nullptr, nullptr, nullptr);
    if (!skin)
        return nullptr;
    if (RwStreamRead(stream, skin->boneData.usedBoneList, static_cast<RwUInt32>(numUsedBones)) !=
            static_cast<RwUInt32>(numUsedBones) ||
        !ReadVertices(stream, skin))
        return Refuse(skin);
    skin->maxWeightCount = maxWeightCount;
    RwMatrixTolerance tolerance;
    RwEngineGetMatrixTolerances(&tolerance);
    for (RwInt32 i = 0; i < numBones; i++)
    {
        if (!ReadMatrix(stream, &skin->boneData.invBoneToSkinMat[i], tolerance))
            return Refuse(skin);
    }
    if (!_rpSkinSplitDataStreamRead(stream, skin, static_cast<RwUInt32>(length - body)) || !BoneIndicesFit(skin))
        return Refuse(skin);
    return skin;
}

RpSkin *ReadOlderGeometryForm(RwStream *stream, RwUInt64 length, RwInt32 numVertices, RwInt32 numBones)
{
    RWFUNCTION();
    const RwUInt64 needed = 4 + kVertexBytes * static_cast<RwUInt64>(numVertices) +
                            (4 + sizeof(RwMatrix)) * static_cast<RwUInt64>(numBones);
    if (needed > length)
    {
        RWMESSAGE("Skin of %d vertices and %d bones does not fit its %u-byte chunk", numVertices, numBones,
                  static_cast<RwUInt32>(length));
        return nullptr;
    }
    RpSkin *skin = _rpSkinCreate(numVertices, numBones, numBones, 0, nullptr, nullptr, nullptr);
    if (!skin)
        return nullptr;
    if (!ReadVertices(stream, skin))
        return Refuse(skin);
    RwMatrixTolerance tolerance;
    RwEngineGetMatrixTolerances(&tolerance);
    for (RwInt32 i = 0; i < numBones; i++)
    {
        if (!RwStreamSkip(stream, 4) || !ReadMatrix(stream, &skin->boneData.invBoneToSkinMat[i], tolerance))
            return Refuse(skin);
    }
    skin->numUsedBones = 0;
    if (!BoneIndicesFit(skin) || !Recompute(skin))
        return Refuse(skin);
    return skin;
}

/* Sets a skin just read on its geometry; a geometry that refuses it does not keep it. Setting
 * sorts each vertex's weights, and a negative weight sorts below a zero one, so slot 0 may
 * then hold the unchecked bone of a zero weight: the bones are checked again. False when the
 * sorted skin names a bone it does not have (the skin is destroyed). */
bool SetReadSkin(RpGeometry *geometry, RpSkin *skin)
{
    RWFUNCTION();
    if (!RpSkinGeometrySetSkin(geometry, skin))
    {
        RWASSERTM(false, "NULL != geometry");
        RpSkinDestroy(skin);
        return true;
    }
    if (!BoneIndicesFit(skin))
    {
        RpSkinDestroy(skin);
        return false;
    }
    return true;
}

/* A geometry a skin can be read for: vertices, and no skin yet. */
bool AcceptsSkin(const RpGeometry *geometry)
{
    RWFUNCTION();
    if (geometry->numVertices <= 0)
    {
        RWMESSAGE("Skin data for a geometry without vertices refused");
        return false;
    }
    if (*RPSKINOFFSETCONST(RpSkin *, geometry, _rpSkinGlobals.geometryOffset))
    {
        RWMESSAGE("Second skin for one geometry refused");
        return false;
    }
    return true;
}

} // namespace

/* ---- Geometry extension ---- */

RwStream *_rpSkinGeometryRead(RwStream *stream, RwInt32 length, void *object, RwInt32, RwInt32)
{
    RWFUNCTION();
    auto *geometry = static_cast<RpGeometry *>(object);
    if (geometry->flags & rpGEOMETRYNATIVE)
        return _rpSkinGeometryNativeRead(stream, length, geometry);
    if (!AcceptsSkin(geometry))
        return nullptr;
    RwInt32 header = 0;
    if (Payload(length) < 4 || !RwStreamReadInt32(stream, &header, sizeof(header)))
        return nullptr;
    const RwInt32 numBones = header & 0xFF;
    const RwInt32 numUsedBones = (header >> 8) & 0xFF;
    const RwInt32 maxWeightCount = (header >> 16) & 0xFF;
    if (numBones == 0)
    {
        RWMESSAGE("Skin of no bones refused");
        return nullptr;
    }
    RpSkin *skin = maxWeightCount != 0
                       ? ReadCurrentForm(stream, Payload(length), geometry->numVertices, numBones, numUsedBones,
                                         maxWeightCount)
                       : ReadOlderGeometryForm(stream, Payload(length), geometry->numVertices, numBones);
    if (!skin)
        return nullptr;
    return SetReadSkin(geometry, skin) ? stream : nullptr;
}

RwStream *_rpSkinGeometryWrite(RwStream *stream, RwInt32, const void *object, RwInt32 offset, RwInt32)
{
    RWFUNCTION();
    const auto *geometry = static_cast<const RpGeometry *>(object);
    const RpSkin *skin = *RPSKINOFFSETCONST(RpSkin *, object, offset);
    if (!skin || (geometry->flags & rpGEOMETRYNATIVE))
        return stream;
    if (skin->numBones > 255 || skin->numUsedBones > 255 || skin->maxWeightCount > 255)
    {
        RWMESSAGE("Skin of %d bones and %d used bones cannot be written: a stream holds at most 255 of each",
                  skin->numBones, skin->numUsedBones);
        return nullptr;
    }
    if (skin->numUsedBones <= 0 || skin->maxWeightCount <= 0)
    {
        /* Read back, such a header would be refused, or taken for the older form. */
        RWMESSAGE("Skin whose vertices weight no bone cannot be written");
        return nullptr;
    }
    const RwInt32 header = skin->numBones | (skin->numUsedBones << 8) | (skin->maxWeightCount << 16);
    const RwUInt32 indexBytes = static_cast<RwUInt32>(sizeof(RwUInt32)) * static_cast<RwUInt32>(skin->numVertices);
    if (!RwStreamWriteInt32(stream, &header, sizeof(header)) ||
        !RwStreamWrite(stream, skin->boneData.usedBoneList, static_cast<RwUInt32>(skin->numUsedBones)) ||
        !RwStreamWriteInt32(stream, reinterpret_cast<const RwInt32 *>(skin->vertexMaps.matrixIndices), indexBytes) ||
        !RwStreamWriteReal(stream, &skin->vertexMaps.matrixWeights[0].w0, 4 * indexBytes))
        return nullptr;
    for (RwInt32 i = 0; i < skin->numBones; i++)
    {
        if (!WriteMatrix(stream, &skin->boneData.invBoneToSkinMat[i]))
            return nullptr;
    }
    return _rpSkinSplitDataStreamWrite(stream, skin);
}

RwInt32 _rpSkinGeometrySize(const void *object, RwInt32 offset, RwInt32)
{
    RWFUNCTION();
    const auto *geometry = static_cast<const RpGeometry *>(object);
    const RpSkin *skin = *RPSKINOFFSETCONST(RpSkin *, object, offset);
    if (!skin)
        return 0;
    if (geometry->flags & rpGEOMETRYNATIVE)
        return _rpSkinGeometryNativeSize(geometry);
    const RwInt64 size = 4 + static_cast<RwInt64>(skin->numUsedBones) +
                         static_cast<RwInt64>(kVertexBytes) * skin->numVertices +
                         static_cast<RwInt64>(sizeof(RwMatrix)) * skin->numBones + _rpSkinSplitDataStreamGetSize(skin);
    return size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<RwInt32>(size);
}

/* ---- Native skin data ---- */

RwStream *_rpSkinGeometryNativeRead(RwStream *stream, RwInt32 length, RpGeometry *)
{
    RWFUNCTION();
    RwUInt32 type = 0, size = 0, version = 0;
    if (Payload(length) < rwCHUNKHEADERSIZE || !_rwStreamReadChunkHeader(stream, &type, &size, &version, nullptr))
        return nullptr;
    if (type != rwID_STRUCT || size < 8 || size > Payload(length) - rwCHUNKHEADERSIZE)
    {
        RWMESSAGE("Native skin data without a struct of its platform word and bone count");
        return nullptr;
    }
    if (version < kNativeVersionMin || version > kNativeVersionMax)
    {
        RWERROR(E_RW_BADVERSION);
        return nullptr;
    }
    RwInt32 words[2];
    if (!RwStreamReadInt32(stream, words, sizeof(words)))
        return nullptr;
    const RwUInt32 id = static_cast<RwUInt32>(words[0]);
    RWASSERTRETM(kPlatformPCD3D8 == id, "rwID_PCD3D8 == id", nullptr);
    RWMESSAGE("Native skin data of %d bones dropped: the geometry is drawn unskinned", words[1]);
    return stream;
}

RwInt32 _rpSkinGeometryNativeSize(const RpGeometry *)
{
    return 0;
}

/* ---- Older atomic form ---- */

RwStream *_rpSkinAtomicRead(RwStream *stream, RwInt32 length, void *object, RwInt32, RwInt32)
{
    RWFUNCTION();
    auto *atomic = static_cast<RpAtomic *>(object);
    RpGeometry *geometry = atomic->geometry;
    if (!geometry || *RPSKINGEOMETRYGETDATA(geometry))
        return RwStreamSkip(stream, static_cast<RwUInt32>(Payload(length)));
    if (geometry->numVertices <= 0)
    {
        RWMESSAGE("Skin data for a geometry without vertices refused");
        return nullptr;
    }
    RwInt32 numBones = 0;
    if (Payload(length) < 4 || !RwStreamReadInt32(stream, &numBones, sizeof(numBones)))
        return nullptr;
    const RwInt32 numVertices = geometry->numVertices;
    if (numBones <= 0 || numBones > kOlderAtomicMaxBones ||
        8 + kVertexBytes * static_cast<RwUInt64>(numVertices) +
                (12 + sizeof(RwMatrix)) * static_cast<RwUInt64>(numBones) >
            Payload(length))
    {
        RWMESSAGE("Atomic skin of %d bones for %d vertices refused in its %d-byte chunk", numBones, numVertices,
                  length);
        return nullptr;
    }
    RpSkin *skin = _rpSkinCreate(numVertices, numBones, numBones, 0, nullptr, nullptr, nullptr);
    if (!skin)
        return nullptr;
    if (!RwStreamSkip(stream, 4) || !ReadVertices(stream, skin))
    {
        Refuse(skin);
        return nullptr;
    }
    RwMatrixTolerance tolerance;
    RwEngineGetMatrixTolerances(&tolerance);
    for (RwInt32 i = 0; i < numBones; i++)
    {
        if (!RwStreamSkip(stream, 12) || !ReadMatrix(stream, &skin->boneData.invBoneToSkinMat[i], tolerance))
        {
            Refuse(skin);
            return nullptr;
        }
    }
    skin->numUsedBones = 0;
    if (!BoneIndicesFit(skin) || !Recompute(skin))
    {
        Refuse(skin);
        return nullptr;
    }
    return SetReadSkin(geometry, skin) ? stream : nullptr;
}

RwStream *_rpSkinAtomicWrite(RwStream *stream, RwInt32, const void *, RwInt32, RwInt32)
{
    return stream;
}

RwInt32 _rpSkinAtomicGetSize(const void *, RwInt32, RwInt32)
{
    return 0;
}
