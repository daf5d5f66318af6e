/* What the animation toolkit's sources share: its error formatter and the
 * arithmetic of key-frame addresses. Included only inside this folder. */
#pragma once

#include "rtanim.h"

/* Formats one of the toolkit's codes ("NAME : message"). */
const RwChar *_rtAnimErrorString(RwInt32 code, va_list args);

#define RTANIMERROR(...) RWPLUGINERROR(rwID_ANIMPLUGIN, _rtAnimErrorString, __VA_ARGS__)

/* Key frame k of the animation. */
inline RtAnimKeyFrameHeader *_rtAnimKeyFrame(const RtAnimAnimation *anim, RwInt32 k)
{
    return reinterpret_cast<RtAnimKeyFrameHeader *>(static_cast<RwUInt8 *>(anim->pFrames) +
                                                    static_cast<size_t>(k) * anim->interpInfo->animKeyFrameSize);
}

/* One past the last key frame. */
inline RtAnimKeyFrameHeader *_rtAnimKeyFramesEnd(const RtAnimAnimation *anim)
{
    return _rtAnimKeyFrame(anim, anim->numFrames);
}

/* True when the pointer is the start of one of the animation's key frames. */
inline bool AnimKeyFramePtrValid(const RtAnimAnimation *anim, const void *frame)
{
    const RwUInt8 *first = static_cast<const RwUInt8 *>(anim->pFrames);
    const RwUInt8 *p = static_cast<const RwUInt8 *>(frame);
    const RwInt32 size = anim->interpInfo->animKeyFrameSize;
    if (!p || p < first || size <= 0)
        return false;
    const size_t offset = static_cast<size_t>(p - first);
    return offset / size < static_cast<size_t>(anim->numFrames) && offset % size == 0;
}

/* A duration or a time the lap loops can finish with. */
inline bool _rtAnimDurationValid(RwReal duration) { return duration > 0.0f && duration <= 3.40282347e38f; }
