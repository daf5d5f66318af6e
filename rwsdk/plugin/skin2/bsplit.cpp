/* Bone-split data of a skin and its stream form: three words (bone limit,
 * mesh count, run count), then, when the mesh count is positive, one block of
 * the bone count plus two bytes per mesh and per run, byte for byte.
 *
 * Nothing here interprets the block; it only travels with the skin. The
 * counts come from the file: a negative run count, or a block longer than
 * what is left of the skin's payload, is refused before the block is made. */
#include "skinpriv.h"

#include <cstring>

namespace
{

// Smallest payload the reader accepts, and the full size of the stream form when the skin has no
// split meshes.
constexpr RwUInt32 kCountsBytes = 12;

// The sum is made in 64 bits so that large counts from a stream cannot wrap. With 0x40000000
// meshes and as many runs, 2 * 0x80000000 is 2^32, which 32 bits would turn into 0 and let past
// the length check in _rpSkinSplitDataStreamRead.
RwUInt64 BlockBytes(RwInt32 numBones, RwInt32 numMeshes, RwInt32 numRuns)
{
    return static_cast<RwUInt64>(numBones) + 2 * (static_cast<RwUInt64>(numMeshes) + static_cast<RwUInt64>(numRuns));
}

} // namespace

// Replaces the skin's split data. The old block is freed before the new one is allocated, so when
// memory runs out the skin is left with no split data. On success the block is zeroed and belongs
// to the skin until _rpSkinSplitDataDestroy.
RpSkin *_rpSkinSplitDataCreate(RpSkin *skin, RwInt32 boneLimit, RwInt32 numBones, RwInt32 numMeshes,
                               RwInt32 numRuns)
{
    RWFUNCTION();
    RWASSERTRET(NULL != skin, nullptr);
    RWASSERTRET(0 <= numBones && 0 <= numMeshes && 0 <= numRuns, nullptr);
    _rpSkinSplitDataDestroy(skin);
    const size_t bytes = static_cast<size_t>(BlockBytes(numBones, numMeshes, numRuns));
    // At least one byte is requested, because a zero-byte request may give null, which would be
    // taken for running out of memory.
    auto *block = static_cast<RwUInt8 *>(RwMalloc(bytes ? bytes : 1));
    if (!block)
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(bytes));
        return nullptr;
    }
    std::memset(block, 0, bytes ? bytes : 1);
    skin->splitData.splitBoneLimit = boneLimit;
    skin->splitData.splitMeshCount = numMeshes;
    skin->splitData.splitRunCount = numRuns;
    skin->splitData.meshBoneRemapIndices = block;
    // The three pointers share one allocation, and only the first may be freed. With 40 bones, 3
    // meshes and 5 runs the block has 56 bytes: the remap indices start at 0, the counts at 40 and
    // the runs at 46.
    skin->splitData.meshBoneRLECount = block + numBones;
    skin->splitData.meshBoneRLE = block + numBones + 2 * static_cast<size_t>(numMeshes);
    return skin;
}

RwBool _rpSkinSplitDataDestroy(RpSkin *skin)
{
    RWFUNCTION();
    RWASSERTRET(NULL != skin, FALSE);
    if (skin->splitData.meshBoneRemapIndices)
        RwFree(skin->splitData.meshBoneRemapIndices);
    // Clearing the counts and pointers together makes a second call harmless and makes
    // RpSkinIsSplit answer FALSE.
    skin->splitData = {};
    return TRUE;
}

RwUInt8 *_rpSkinGetMeshBoneRemapIndices(RpSkin *skin)
{
    RWFUNCTION();
    RWASSERT(0 < _rpSkinGlobals.module.numInstances);
    RWASSERTRET(NULL != skin, nullptr);
    return skin->splitData.meshBoneRemapIndices;
}

RwUInt8 *_rpSkinGetMeshBoneRLECount(RpSkin *skin)
{
    RWFUNCTION();
    RWASSERT(0 < _rpSkinGlobals.module.numInstances);
    RWASSERTRET(NULL != skin, nullptr);
    return skin->splitData.meshBoneRLECount;
}

RwUInt8 *_rpSkinGetMeshBoneRLE(RpSkin *skin)
{
    RWFUNCTION();
    RWASSERT(0 < _rpSkinGlobals.module.numInstances);
    RWASSERTRET(NULL != skin, nullptr);
    return skin->splitData.meshBoneRLE;
}

RwBool RpSkinIsSplit(RpSkin *skin)
{
    RWAPIFUNCTION();
    RWASSERT(0 < _rpSkinGlobals.module.numInstances);
    RWASSERTRET(NULL != skin, FALSE);
    return skin->splitData.splitMeshCount != 0;
}

// Must agree with what _rpSkinSplitDataStreamWrite puts out: 12 bytes without meshes, or 12 + 56 =
// 68 for 40 bones, 3 meshes and 5 runs.
RwInt32 _rpSkinSplitDataStreamGetSize(const RpSkin *skin)
{
    RWFUNCTION();
    RWASSERTRET(NULL != skin, 0);
    const RpSkinSplitData &split = skin->splitData;
    if (split.splitMeshCount == 0)
        return static_cast<RwInt32>(kCountsBytes);
    return static_cast<RwInt32>(kCountsBytes + BlockBytes(skin->numBones, split.splitMeshCount, split.splitRunCount));
}

RwStream *_rpSkinSplitDataStreamWrite(RwStream *stream, const RpSkin *skin)
{
    RWFUNCTION();
    RWASSERTRET(NULL != skin, nullptr);
    const RpSkinSplitData &split = skin->splitData;
    const RwInt32 counts[3] = {split.splitBoneLimit, split.splitMeshCount, split.splitRunCount};
    if (!RwStreamWriteInt32(stream, counts, sizeof(counts)))
        return nullptr;
    if (split.splitMeshCount == 0)
        return stream;
    const RwUInt64 bytes = BlockBytes(skin->numBones, split.splitMeshCount, split.splitRunCount);
    // One write from the first pointer covers all three parts, since they lie end to end.
    return RwStreamWrite(stream, split.meshBoneRemapIndices, static_cast<RwUInt32>(bytes));
}

RwStream *_rpSkinSplitDataStreamRead(RwStream *stream, RpSkin *skin, RwUInt32 maxLength)
{
    RWFUNCTION();
    RWASSERTRET(NULL != skin, nullptr);
    RwInt32 counts[3];
    if (maxLength < kCountsBytes || !RwStreamReadInt32(stream, counts, sizeof(counts)))
        return nullptr;
    const RwInt32 numMeshes = counts[1];
    const RwInt32 numRuns = counts[2];
    // Without meshes no block follows the counts, so reading stops after 12 bytes and the skin is
    // not touched.
    if (numMeshes <= 0)
        return stream;
    if (numRuns < 0 || kCountsBytes + BlockBytes(skin->numBones, numMeshes, numRuns) > maxLength)
    {
        RWMESSAGE("Skin split data of %d meshes and %d runs does not fit the %u bytes left of its chunk", numMeshes,
                  numRuns, maxLength - kCountsBytes);
        return nullptr;
    }
    if (!_rpSkinSplitDataCreate(skin, counts[0], skin->numBones, numMeshes, numRuns))
        return nullptr;
    // The narrowing loses nothing, because the size was checked against the 32-bit maxLength
    // above.
    const RwUInt32 bytes = static_cast<RwUInt32>(BlockBytes(skin->numBones, numMeshes, numRuns));
    if (RwStreamRead(stream, skin->splitData.meshBoneRemapIndices, bytes) != bytes)
    {
        // A short read would leave a half-filled block on the skin, so it is dropped before the
        // failure is reported.
        _rpSkinSplitDataDestroy(skin);
        return nullptr;
    }
    return stream;
}
