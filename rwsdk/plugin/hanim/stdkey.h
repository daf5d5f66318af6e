/* The standard key frames: interpolation scheme 1, a bone's rotation as a
 * unit quaternion and its translation at one time.
 *
 * Key frames interpolate by slerp along the shorter arc: when two rotations
 * lie more than half a turn apart, the second is negated in place in the
 * animation (the same rotation), so every interpolator playing that animation
 * sees the negated value afterwards. Results are not renormalised. The arc
 * cosine is the single-precision fdlibm algorithm with the engine's table
 * square root, and the sine a fixed odd polynomial valid up to π/2, so poses
 * match across machines bit for bit.
 *
 * In memory the records are sizeof their fields (40 and 48 bytes on 64-bit
 * builds, and those are the sizes the scheme registers); the stream keeps 36
 * bytes per key frame: time, rotation x y z w, translation, and the previous
 * frame's byte offset (index × 36) from the first key frame, 0xFFFFFFFF for
 * none. A stored offset becomes a link only when (offset / 36) lies below the
 * frame's own index; anything else reads as no previous frame. */
#pragma once

#include "rtanim.h"
#include "rtquat.h"

/* The scheme's type id. */
#define rpHANIMSTDKEYFRAMETYPEID 0x1
/* Stream bytes of one key frame. */
#define rpHANIMSTDKEYFRAMESTREAMSIZE 36

/* An animation key frame. */
struct RpHAnimStdKeyFrame
{
    RpHAnimStdKeyFrame *prevFrame; /* the bone's previous key frame, or null */
    RwReal time;                   /* seconds */
    RtQuat q;                      /* unit rotation */
    RwV3d t;                       /* translation relative to the parent bone */
};
static_assert(sizeof(RpHAnimStdKeyFrame) == 40, "key frames start with the toolkit's header, then 28 bytes");

/* An interpolator's node frame. */
struct RpHAnimStdInterpFrame
{
    RpHAnimStdKeyFrame *keyFrame1; /* the key frames it lies between */
    RpHAnimStdKeyFrame *keyFrame2;
    RtQuat q; /* interpolated rotation */
    RwV3d t;  /* interpolated translation */
};
static_assert(sizeof(RpHAnimStdInterpFrame) == 48, "node frames start with the toolkit's header, padded to 8");

/* The scheme's callbacks (see RtAnimInterpolatorInfo). */
/* Matrix = the rotation of the frame's quaternion, position = its translation. */
void RpHAnimKeyFrameApply(void *pMatrix, void *pVoidIFrame);
/* Out = slerp and lerp of two key frames at a time; may negate key frame 2's rotation. Two key
 * frames at one time give the second. */
void RpHAnimKeyFrameInterpolate(void *pVoidOut, void *pVoidIn1, void *pVoidIn2, RwReal time, void *customData);
/* Out = in1 towards in2 by alpha (node frames); may negate in2's rotation. */
void RpHAnimKeyFrameBlend(void *pVoidOut, void *pVoidIn1, void *pVoidIn2, RwReal alpha);
/* Out = in1 · in2 for rotations, in1 + in2 for translations (node frames). */
void RpHAnimKeyFrameAdd(void *pVoidOut, void *pVoidIn1, void *pVoidIn2);
/* Makes an animation key frame relative to a node frame: start⁻¹ · rotation, translation − start's. */
void RpHAnimKeyFrameMulRecip(void *pVoidFrame, void *pVoidStart);
/* Reads the animation's key frames; the animation, or null at the first failed read. */
RtAnimAnimation *RpHAnimKeyFrameStreamRead(RwStream *stream, RtAnimAnimation *pAnimation);
/* Writes them; FALSE at the first failed write. */
RwBool RpHAnimKeyFrameStreamWrite(const RtAnimAnimation *pAnimation, RwStream *stream);
/* numFrames × 36. */
RwInt32 RpHAnimKeyFrameStreamGetSize(const RtAnimAnimation *pAnimation);

/* Registers scheme 1 with the animation toolkit (once per engine start); the toolkit's result. */
RwBool _rpHAnimStdKeyFrameRegister(void);

/* The scheme's arc cosine of x in [-1, 1] (exactly π/2 for |x| ≤ 2⁻⁵⁷, 0 for 1). */
RwReal _rpHAnimStdKeyFrameACos(RwReal x);
