/* The animation toolkit's plug-in, the scheme registry, animations and the
 * animation chunk.
 *
 * Counts and links in a chunk come from files and are never trusted: the
 * frame count must be at least 1 and the chunk (or, for a bare stream, the
 * data left in it and the 31-bit limit of stream sizes) must hold the key
 * frames it claims before the block for them is allocated, the duration must
 * be positive and finite, and a scheme reader that fails destroys the
 * half-read animation. Refusals of bad data leave a trace line. */
#include "rtanimpriv.h"

#include <cstdio>
#include <cstring>

namespace
{

/* ---- Errors ---- */

const RwChar *const g_AnimErrorNames[] = {"E_RT_ANIM_INTERP_IDINUSE", "E_RT_ANIM_INTERP_BLOCKFULL",
                                          "E_RT_ANIM_INTERP_IDUNKNOWN", "E_RW_LAST"};
const RwChar *const g_AnimErrorMessages[] = {"Interpolation scheme ID already in use.",
                                             "Maximum number of interpolation schemes in use.",
                                             "Unregistered interpolation scheme ID.", "Last Error"};
const RwErrorTable g_AnimErrorTable = {g_AnimErrorNames, g_AnimErrorMessages, 4};
RwChar g_AnimErrorBuffer[rwDEBUGBUFFERSIZE];

/* ---- The registry: static, emptied when the engine stops ---- */

RtAnimInterpolatorInfo g_Schemes[rtANIMMAXINTERPOLATORINFO];
RwInt32 g_NumSchemes = 0;

void *AnimOpen(void *instance, RwInt32, RwInt32) { return instance; }

void *AnimClose(void *instance, RwInt32, RwInt32)
{
    g_NumSchemes = 0;
    return instance;
}

/* Streams longer than this are not written. */
constexpr RwInt64 kMaxStreamSize = 0x7FFFFFFF;

/* Bytes left to read in the stream, when it can tell; -1 when it cannot. */
RwInt64 StreamBytesLeft(RwStream *stream)
{
    switch (stream->type)
    {
    case rwSTREAMMEMORY:
        return static_cast<RwInt64>(stream->Type.memory.nSize) - stream->Type.memory.position;
    case rwSTREAMFILE:
    case rwSTREAMFILENAME: {
        void *file = stream->Type.file.fpFile;
        const long here = RwFtell(file);
        if (here < 0 || RwFseek(file, 0, SEEK_END) != 0)
            return -1;
        const long end = RwFtell(file);
        if (RwFseek(file, here, SEEK_SET) != 0)
            return -1;  /* cannot happen for a file that told its position */
        return end >= here ? end - here : -1;
    }
    default:
        return -1;
    }
}

/* The stream bytes the scheme needs for count key frames (64-bit), measured on a header-only
 * animation of one frame. */
RwInt64 KeyFrameStreamBytes(RtAnimInterpolatorInfo *info, RwInt32 count)
{
    RtAnimAnimation probe{};
    probe.interpInfo = info;
    probe.numFrames = 1;
    return static_cast<RwInt64>(info->keyFrameStreamGetSizeCB(&probe)) * count;
}

/* The chunk's payload after its version word; payloadLimit bounds what the key frames may
 * claim (the chunk's length, or the stream limit). */
RtAnimAnimation *AnimationStreamRead(RwStream *stream, RwInt64 payloadLimit)
{
    RwInt32 version, typeID, numFrames, flags;
    RwReal duration;
    if (!RwStreamReadInt32(stream, &version, sizeof(version)))
        return nullptr;
    if (version != rtANIMSTREAMCURRENTVERSION)
        return nullptr;
    if (!RwStreamReadInt32(stream, &typeID, sizeof(typeID)))
        return nullptr;
    RtAnimInterpolatorInfo *info = RtAnimGetInterpolatorInfo(typeID);
    if (!info)
        return nullptr;
    if (!RwStreamReadInt32(stream, &numFrames, sizeof(numFrames)) ||
        !RwStreamReadInt32(stream, &flags, sizeof(flags)) || !RwStreamReadReal(stream, &duration, sizeof(duration)))
        return nullptr;

    if (numFrames < 1 || !_rtAnimDurationValid(duration))
    {
        RWMESSAGE("RtAnimAnimationStreamRead: %d key frames over %g seconds refused", numFrames,
                  static_cast<double>(duration));
        return nullptr;
    }
    RWASSERTRET(info->keyFrameStreamReadCB, nullptr);
    RWASSERTRET(info->keyFrameStreamGetSizeCB, nullptr);
    const RwInt64 needed = rtANIMSTREAMHEADERSIZE + KeyFrameStreamBytes(info, numFrames);
    const RwInt64 left = StreamBytesLeft(stream);
    if (needed > payloadLimit || (left >= 0 && needed - rtANIMSTREAMHEADERSIZE > left))
    {
        RWMESSAGE("RtAnimAnimationStreamRead: %d key frames do not fit in the chunk", numFrames);
        return nullptr;
    }

    RtAnimAnimation *animation = RtAnimAnimationCreate(typeID, numFrames, flags, duration);
    if (!animation)
        return nullptr;
    void *pFramesCheck = animation->pFrames;
    if (!info->keyFrameStreamReadCB(stream, animation))
    {
        RWMESSAGE("RtAnimAnimationStreamRead: the key frames could not be read");
        RtAnimAnimationDestroy(animation);
        return nullptr;
    }
    RWASSERT(animation->pFrames == pFramesCheck);
    if (animation->pFrames != pFramesCheck)
        RWMESSAGE("This function has allocated memory for keyframes, but this appears to have been done a second "
                  "time in the keyFrameStreamReadCB.");
    return animation;
}

} // namespace

const RwChar *_rtAnimErrorString(RwInt32 code, va_list args)
{
    return _rwErrorTableString(&g_AnimErrorTable, g_AnimErrorBuffer, sizeof(g_AnimErrorBuffer), code, args);
}

/* ---- The toolkit and its schemes ---- */

RwBool RtAnimInitialize(void)
{
    RWAPIFUNCTION();
    return RwEngineRegisterPlugin(0, rwID_ANIMPLUGIN, AnimOpen, AnimClose) > 0;
}

RwBool RtAnimRegisterInterpolationScheme(const RtAnimInterpolatorInfo *interpInfo)
{
    RWAPIFUNCTION();
    RWASSERTRET(interpInfo, FALSE);
    RWASSERTRET(interpInfo->animKeyFrameSize >= 0, FALSE);
    RWASSERTRET(interpInfo->interpKeyFrameSize >= 0, FALSE);
    if (g_NumSchemes >= rtANIMMAXINTERPOLATORINFO)
    {
        RTANIMERROR(E_RT_ANIM_INTERP_BLOCKFULL);
        return FALSE;
    }
    for (RwInt32 i = 0; i < g_NumSchemes; i++)
        if (g_Schemes[i].typeID == interpInfo->typeID)
        {
            RTANIMERROR(E_RT_ANIM_INTERP_IDINUSE);
            return FALSE;
        }
    g_Schemes[g_NumSchemes++] = *interpInfo;
    return TRUE;
}

RtAnimInterpolatorInfo *RtAnimGetInterpolatorInfo(RwInt32 typeID)
{
    RWAPIFUNCTION();
    for (RwInt32 i = 0; i < g_NumSchemes; i++)
        if (g_Schemes[i].typeID == typeID)
            return &g_Schemes[i];
    RTANIMERROR(E_RT_ANIM_INTERP_IDUNKNOWN);
    return nullptr;
}

/* ---- Animations ---- */

RtAnimAnimation *RtAnimAnimationCreate(RwInt32 typeID, RwInt32 numFrames, RwInt32 flags, RwReal duration)
{
    RWAPIFUNCTION();
    RWASSERTRET(numFrames > 0, nullptr);
    RWASSERTRET(_rtAnimDurationValid(duration), nullptr);
    RtAnimInterpolatorInfo *info = RtAnimGetInterpolatorInfo(typeID);
    if (!info)
        return nullptr;

    /* Custom data starts 8-aligned after the key frames, so it may hold pointers. */
    const size_t framesBytes = static_cast<size_t>(numFrames) * static_cast<size_t>(info->animKeyFrameSize);
    const size_t customOffset = (sizeof(RtAnimAnimation) + framesBytes + 7) & ~static_cast<size_t>(7);
    const size_t customBytes = info->customDataSize > 0 ? static_cast<size_t>(info->customDataSize) : 0;
    const size_t bytes = customOffset + customBytes;
    RtAnimAnimation *animation = static_cast<RtAnimAnimation *>(RwMalloc(bytes));
    if (!animation)
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(bytes));
        return nullptr;
    }
    animation->interpInfo = info;
    animation->numFrames = numFrames;
    animation->flags = flags;
    animation->duration = duration;
    animation->pFrames = animation + 1;
    animation->customData = customBytes ? reinterpret_cast<RwUInt8 *>(animation) + customOffset : nullptr;
    return animation;
}

RtAnimAnimation *RtAnimAnimationDestroy(RtAnimAnimation *animation)
{
    RWAPIFUNCTION();
    if (animation)
        RwFree(animation);
    return animation;
}

RtAnimAnimation *RtAnimAnimationStreamRead(RwStream *stream)
{
    RWAPIFUNCTION();
    RWASSERTRET(stream, nullptr);
    return AnimationStreamRead(stream, kMaxStreamSize);
}

RtAnimAnimation *RtAnimAnimationRead(const RwChar *filename)
{
    RWAPIFUNCTION();
    RWASSERTRET(filename, nullptr);
    RwStream *stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, filename);
    if (!stream)
        return nullptr;
    RtAnimAnimation *animation = nullptr;
    RwUInt32 length = 0;
    if (RwStreamFindChunk(stream, rwID_ANIMANIMATION, &length, nullptr))
        animation = AnimationStreamRead(stream, length);
    RwStreamClose(stream, nullptr);
    return animation;
}

RwInt32 RtAnimAnimationStreamGetSize(const RtAnimAnimation *animation)
{
    RWAPIFUNCTION();
    RWASSERTRET(animation, 0);
    RWASSERTRET(animation->interpInfo->keyFrameStreamGetSizeCB, 0);
    return rtANIMSTREAMHEADERSIZE + animation->interpInfo->keyFrameStreamGetSizeCB(animation);
}

RwBool RtAnimAnimationStreamWrite(const RtAnimAnimation *animation, RwStream *stream)
{
    RWAPIFUNCTION();
    RWASSERTRET(animation, FALSE);
    RWASSERTRET(stream, FALSE);
    RWASSERTRET(animation->interpInfo->keyFrameStreamWriteCB, FALSE);
    const RwInt32 version = rtANIMSTREAMCURRENTVERSION;
    const RwInt32 typeID = animation->interpInfo->typeID;
    const RwUInt32 size = static_cast<RwUInt32>(RtAnimAnimationStreamGetSize(animation));
    if (!RwStreamWriteChunkHeader(stream, rwID_ANIMANIMATION, size) ||
        !RwStreamWriteInt32(stream, &version, sizeof(version)) ||
        !RwStreamWriteInt32(stream, &typeID, sizeof(typeID)) ||
        !RwStreamWriteInt32(stream, &animation->numFrames, sizeof(animation->numFrames)) ||
        !RwStreamWriteInt32(stream, &animation->flags, sizeof(animation->flags)) ||
        !RwStreamWriteReal(stream, &animation->duration, sizeof(animation->duration)))
        return FALSE;
    return animation->interpInfo->keyFrameStreamWriteCB(animation, stream) ? TRUE : FALSE;
}

RwBool RtAnimAnimationWrite(const RtAnimAnimation *animation, const RwChar *filename)
{
    RWAPIFUNCTION();
    RWASSERTRET(animation, FALSE);
    RWASSERTRET(filename, FALSE);
    RwStream *stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, filename);
    if (!stream)
        return FALSE;
    const RwBool written = RtAnimAnimationStreamWrite(animation, stream);
    const RwBool closed = RwStreamClose(stream, nullptr);
    return written && closed;
}

RwInt32 RtAnimAnimationGetNumNodes(const RtAnimAnimation *animation)
{
    RWAPIFUNCTION();
    RWASSERTRET(animation, 0);
    const RwInt32 kfSize = animation->interpInfo->animKeyFrameSize;
    RWASSERTRET(kfSize > 0, 0);
    /* Frame n, the second key frame of node 0, is the first whose previous frame is frame 0. */
    const RtAnimKeyFrameHeader *first = _rtAnimKeyFrame(animation, 0);
    for (RwInt32 k = 0; k < animation->numFrames; k++)
    {
        if (_rtAnimKeyFrame(animation, k)->prevFrame == first)
        {
            const RwInt32 numNodes = k;
            RWASSERT(numNodes > 0);
            return numNodes;
        }
    }
    RWASSERTM(false, "(RwUInt8*)kf < ((RwUInt8*)animation->pFrames + animation->numFrames*kfSize)");
    RWMESSAGE("Invalid prevFrame pointers in animation.");
    return 0;
}

RwInt32 RtAnimAnimationGetTypeID(const RtAnimAnimation *animation)
{
    RWAPIFUNCTION();
    RWASSERTRET(animation, 0);
    return animation->interpInfo->typeID;
}
