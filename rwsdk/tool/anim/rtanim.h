/* Key-frame animation: interpolation schemes, animations with their stream
 * chunk, and the interpolators that play them.
 *
 * An animation holds the key frames of n nodes in one block, ordered by the
 * moment each is needed: frames 0 to n-1 are every node's first key frame (at
 * time 0), frames n to 2n-1 every node's second, and every later frame comes
 * in the order of its previous frame's time; each node's last key frame lies
 * at the duration. An interpolator walks that order forwards without
 * searching. What a key frame holds belongs to its interpolation scheme, a
 * registered set of callbacks; the toolkit only reads the header every key
 * frame starts with. Schemes are registered again at every engine start: the
 * registry is emptied when the engine stops.
 *
 * Checks that guard memory or termination refuse (null or FALSE) after their
 * report: animations need at least one frame and a positive finite duration,
 * interpolators refuse animations with fewer than two frames per node and
 * schemes whose frames do not fit, time steps must be finite, and pose
 * operations refuse nodes outside an interpolator. */
#pragma once

#include "rwcore.h"

/* The toolkit's plug-in id (its errors carry it) and the animation chunk. */
#define rwID_ANIMPLUGIN 0x1B7
#define rwID_ANIMANIMATION 0x1B

/* Version word at the start of the chunk's payload. */
#define rtANIMSTREAMCURRENTVERSION 0x100
/* Bytes of the chunk's payload before the key frames. */
#define rtANIMSTREAMHEADERSIZE 20
/* Interpolation schemes the registry holds. */
#define rtANIMMAXINTERPOLATORINFO 16

/* The toolkit's error codes (recorded under rwID_ANIMPLUGIN). */
enum RtAnimErrorCode : RwInt32
{
    E_RT_ANIM_INTERP_IDINUSE = 0,   /* "Interpolation scheme ID already in use." */
    E_RT_ANIM_INTERP_BLOCKFULL = 1, /* "Maximum number of interpolation schemes in use." */
    E_RT_ANIM_INTERP_IDUNKNOWN = 2, /* "Unregistered interpolation scheme ID." */
};

struct RtAnimAnimation;
struct RtAnimInterpolator;

/* Scheme callbacks. Interpolated frames are an interpolator's node frames; key frames are
 * an animation's. */
typedef void (*RtAnimKeyFrameApplyCallBack)(void *result, void *voidIFrame);
typedef void (*RtAnimKeyFrameBlendCallBack)(void *voidOut, void *voidIn1, void *voidIn2, RwReal alpha);
typedef void (*RtAnimKeyFrameInterpolateCallBack)(void *voidOut, void *voidIn1, void *voidIn2, RwReal time,
                                                  void *customData);
typedef void (*RtAnimKeyFrameAddCallBack)(void *voidOut, void *voidIn1, void *voidIn2);
/* Makes an animation key frame relative to an interpolated start frame. */
typedef void (*RtAnimKeyFrameMulRecipCallBack)(void *voidFrame, void *voidStart);
/* Fills the animation's key frames from the stream; the animation, or null on failure. */
typedef RtAnimAnimation *(*RtAnimKeyFrameStreamReadCallBack)(RwStream *stream, RtAnimAnimation *animation);
typedef RwBool (*RtAnimKeyFrameStreamWriteCallBack)(const RtAnimAnimation *animation, RwStream *stream);
/* Stream bytes of the animation's key frames; reads only numFrames (readers measure one frame
 * with a header-only animation, so the size must grow by a fixed amount per frame). */
typedef RwInt32 (*RtAnimKeyFrameStreamGetSizeCallBack)(const RtAnimAnimation *animation);

/* A scheme as registered (the registry keeps a copy). */
struct RtAnimInterpolatorInfo
{
    RwInt32 typeID;
    RwInt32 interpKeyFrameSize; /* bytes of one interpolated frame (sizeof its record) */
    RwInt32 animKeyFrameSize;   /* bytes of one animation key frame (sizeof its record) */
    RtAnimKeyFrameApplyCallBack keyFrameApplyCB;
    RtAnimKeyFrameBlendCallBack keyFrameBlendCB;
    RtAnimKeyFrameInterpolateCallBack keyFrameInterpolateCB;
    RtAnimKeyFrameAddCallBack keyFrameAddCB;
    RtAnimKeyFrameMulRecipCallBack keyFrameMulRecipCB;
    RtAnimKeyFrameStreamReadCallBack keyFrameStreamReadCB;
    RtAnimKeyFrameStreamWriteCallBack keyFrameStreamWriteCB;
    RtAnimKeyFrameStreamGetSizeCallBack keyFrameStreamGetSizeCB;
    RwInt32 customDataSize; /* bytes appended to each animation; 0 for none */
};

/* An animation: this header, then numFrames key frames, then the custom data, one block. */
struct RtAnimAnimation
{
    RtAnimInterpolatorInfo *interpInfo; /* the registry entry of its scheme */
    RwInt32 numFrames;                  /* at least 1 */
    RwInt32 flags;                      /* kept and streamed, not interpreted */
    RwReal duration;                    /* seconds, positive and finite */
    void *pFrames;                      /* the first key frame, right after this header */
    void *customData;                   /* after the last key frame; null without custom data */
};

/* The start of every scheme's animation key frame. */
struct RtAnimKeyFrameHeader
{
    void *prevFrame; /* the same node's previous key frame in the same animation, or null */
    RwReal time;     /* seconds */
};

/* The start of every scheme's interpolated frame: the key frames it lies between. */
struct RtAnimInterpFrameHeader
{
    RtAnimKeyFrameHeader *keyFrame1;
    RtAnimKeyFrameHeader *keyFrame2;
};

/* Fired when the callback time is crossed or the animation loops; null clears it (one-shot). */
typedef RtAnimInterpolator *(*RtAnimCallBack)(RtAnimInterpolator *animInstance, void *data);

/* The playback of one animation over numNodes nodes: this record, then the node frames. */
struct RtAnimInterpolator
{
    RtAnimAnimation *pCurrentAnim; /* not owned */
    RwReal currentTime;            /* seconds into the animation */
    void *pNextFrame;              /* next key frame to bring in; null: rebuild on the next forward move */
    RtAnimCallBack pAnimCallBack;
    void *pAnimCallBackData;
    RwReal animCallBackTime; /* seconds; -1 when none was set */
    RtAnimCallBack pAnimLoopCallBack;
    void *pAnimLoopCallBackData;
    RwInt32 maxInterpKeyFrameSize;     /* bytes reserved per node frame, a multiple of 8 */
    RwInt32 currentInterpKeyFrameSize; /* stride of the node frames for the current scheme */
    RwInt32 currentAnimKeyFrameSize;   /* key-frame size of the current scheme; -1 before one is set */
    RwInt32 numNodes;
    RwBool isSubInterpolator;
    RwInt32 offsetInParent;               /* first parent node a sub-interpolator covers */
    RtAnimInterpolator *parentAnimation;  /* the parent, or the interpolator itself */
    RtAnimKeyFrameApplyCallBack keyFrameApplyCB;
    RtAnimKeyFrameBlendCallBack keyFrameBlendCB;
    RtAnimKeyFrameInterpolateCallBack keyFrameInterpolateCB;
    RtAnimKeyFrameAddCallBack keyFrameAddCB;
};

/* Node i's interpolated frame. */
#define rtANIMGETINTERPFRAME(anim, nodeIndex)                                                   \
    (static_cast<void *>(reinterpret_cast<RwUInt8 *>((anim) + 1) +                             \
                         static_cast<size_t>(nodeIndex) * static_cast<size_t>((anim)->currentInterpKeyFrameSize)))

/* The toolkit and its schemes. */
/* Registers the toolkit with the engine (after RwEngineInit, before RwEngineOpen); TRUE on success. */
RwBool RtAnimInitialize(void);
/* Copies the scheme into the registry; FALSE with E_RT_ANIM_INTERP_BLOCKFULL or
 * E_RT_ANIM_INTERP_IDINUSE, or after the report for negative sizes. */
RwBool RtAnimRegisterInterpolationScheme(const RtAnimInterpolatorInfo *interpolatorInfo);
/* The registered scheme, or null with E_RT_ANIM_INTERP_IDUNKNOWN. */
RtAnimInterpolatorInfo *RtAnimGetInterpolatorInfo(RwInt32 typeID);

/* Animations. */
/* A new animation with unfilled key frames; null for an unknown scheme, E_RW_NOMEM, or after
 * the report for a count below 1 or a duration that is not positive and finite. */
RtAnimAnimation *RtAnimAnimationCreate(RwInt32 typeID, RwInt32 numFrames, RwInt32 flags, RwReal duration);
/* Frees the animation; gives the pointer it was given (null does nothing). */
RtAnimAnimation *RtAnimAnimationDestroy(RtAnimAnimation *animation);
/* The animation in the file's first animation chunk, or null (the file is closed either way). */
RtAnimAnimation *RtAnimAnimationRead(const RwChar *filename);
/* Writes the animation as a file of one chunk; FALSE when the file cannot be opened, a write
 * fails or the close fails. */
RwBool RtAnimAnimationWrite(const RtAnimAnimation *animation, const RwChar *filename);
/* Reads the payload of an animation chunk whose header has been read; null on failure. */
RtAnimAnimation *RtAnimAnimationStreamRead(RwStream *stream);
/* Writes the chunk header and payload; FALSE when a write fails. */
RwBool RtAnimAnimationStreamWrite(const RtAnimAnimation *animation, RwStream *stream);
/* Bytes of the chunk's payload. */
RwInt32 RtAnimAnimationStreamGetSize(const RtAnimAnimation *animation);
/* Nodes, counted from the key-frame order; 0 after a report when the links do not show it. */
RwInt32 RtAnimAnimationGetNumNodes(const RtAnimAnimation *animation);
RwInt32 RtAnimAnimationGetTypeID(const RtAnimAnimation *animation);
/* Makes every key frame relative to the pose at that time; FALSE when the work interpolator
 * cannot be made or refuses the animation. */
RwBool RtAnimAnimationMakeDelta(RtAnimAnimation *animation, RwInt32 numNodes, RwReal time);

/* Interpolators. */
/* A new interpolator (maxInterpKeyFrameSize rounded up to a multiple of 8); null with
 * E_RW_NOMEM, or after the report for fewer than 1 node or a negative size. */
RtAnimInterpolator *RtAnimInterpolatorCreate(RwInt32 numNodes, RwInt32 maxInterpKeyFrameSize);
void RtAnimInterpolatorDestroy(RtAnimInterpolator *anim);
/* Plays the animation from time 0; FALSE (interpolator unchanged) for fewer than 2 frames per
 * node or a scheme whose interpolated frames do not fit. */
RwBool RtAnimInterpolatorSetCurrentAnim(RtAnimInterpolator *animI, RtAnimAnimation *anim);
RtAnimAnimation *RtAnimInterpolatorGetCurrentAnim(RtAnimInterpolator *animI);
/* Takes the scheme's four pose callbacks; FALSE for an unknown scheme or one that does not fit. */
RwBool RtAnimInterpolatorSetKeyFrameCallBacks(RtAnimInterpolator *anim, RwInt32 keyFrameTypeID);
void RtAnimInterpolatorSetAnimCallBack(RtAnimInterpolator *animI, RtAnimCallBack callBack, RwReal time,
                                       void *data);
void RtAnimInterpolatorSetAnimLoopCallBack(RtAnimInterpolator *animI, RtAnimCallBack callBack, void *data);
/* Time moves, wrapping at the duration; FALSE without an animation or for a non-finite time. */
RwBool RtAnimInterpolatorAddAnimTime(RtAnimInterpolator *anim, RwReal time);
RwBool RtAnimInterpolatorSubAnimTime(RtAnimInterpolator *anim, RwReal time);
RwBool RtAnimInterpolatorSetCurrentTime(RtAnimInterpolator *animI, RwReal time);

/* Poses. Each uses out's callbacks and every interpolator's own stride; FALSE when a node
 * addressed lies outside an interpolator or the callback is missing. */
RwBool RtAnimInterpolatorCopy(RtAnimInterpolator *outAnim, RtAnimInterpolator *inAnim);
RwBool RtAnimInterpolatorBlend(RtAnimInterpolator *outAnim, RtAnimInterpolator *inAnim1,
                               RtAnimInterpolator *inAnim2, RwReal alpha);
RwBool RtAnimInterpolatorAddTogether(RtAnimInterpolator *outAnim, RtAnimInterpolator *inAnim1,
                                     RtAnimInterpolator *inAnim2);
/* An interpolator over numNodes nodes of the parent from startNode (size -1: the parent's);
 * null when the range leaves the parent. */
RtAnimInterpolator *RtAnimInterpolatorCreateSubInterpolator(RtAnimInterpolator *parentAnim, RwInt32 startNode,
                                                            RwInt32 numNodes, RwInt32 maxInterpKeyFrameSize);
RwBool RtAnimInterpolatorBlendSubInterpolator(RtAnimInterpolator *outAnim, RtAnimInterpolator *inAnim1,
                                              RtAnimInterpolator *inAnim2, RwReal alpha);
RwBool RtAnimInterpolatorAddSubInterpolator(RtAnimInterpolator *outAnim, RtAnimInterpolator *mainAnim,
                                            RtAnimInterpolator *subAnim);

/* The current scheme's callbacks on single frames. */
void RtAnimKeyFrameInterpolate(RtAnimInterpolator *animation, void *out, void *in1, void *in2, RwReal time);
void RtAnimKeyFrameBlend(RtAnimInterpolator *animation, void *out, void *in1, void *in2, RwReal alpha);
void RtAnimKeyFrameApply(RtAnimInterpolator *animation, void *result, void *iFrame);
void RtAnimKeyFrameAddTogether(RtAnimInterpolator *animation, void *out, void *in1, void *in2);
