/* Interpolators: playing an animation forwards and backwards with laps and
 * callbacks, poses blended, added and copied, sub-interpolators, and
 * animations made relative to a pose.
 *
 * A forward move brings key frames in from the animation's pre-ordered list
 * without searching it; a backward move walks each node's previous-frame
 * links. Both trust the links only as far as memory goes: a previous frame
 * that no node holds stops bringing frames in for that move, a backward walk
 * stops at a frame with no earlier previous frame, and the lap loops take a
 * remainder after 16 laps (firing depends only on the first). Pose operations
 * address nodes through each interpolator's own stride and refuse any node
 * outside an interpolator. */
#include "rtanimpriv.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

/* Laps a move runs one by one before it takes the remainder. */
constexpr RwInt32 kExactLaps = 16;

// The sum is taken in 64 bits, so adding 7 cannot overflow: 20 becomes 27, then 24. A size within
// 7 of the 32-bit limit rounds to a value that turns negative in the cast, which
// RtAnimInterpolatorCreate refuses.
RwInt32 RoundUp8(RwInt32 size) { return static_cast<RwInt32>((static_cast<RwInt64>(size) + 7) & ~RwInt64{7}); }

// The address follows the current stride, so a pointer kept across a change of scheme may no
// longer be the start of that node. The range is not checked here; callers test it first.
RtAnimInterpFrameHeader *NodeFrame(RtAnimInterpolator *interp, RwInt32 node)
{
    return static_cast<RtAnimInterpFrameHeader *>(rtANIMGETINTERPFRAME(interp, node));
}

/* The offset in its parent of an interpolator (0 unless it is a sub-interpolator). */
RwInt32 Offset(const RtAnimInterpolator *interp) { return interp->isSubInterpolator ? interp->offsetInParent : 0; }

/* True when nodes [first, first + count) lie inside the interpolator. */
bool NodesInside(const RtAnimInterpolator *interp, RwInt64 first, RwInt64 count)
{
    // The arguments are 64-bit so that offsets can be subtracted and added without overflow. An
    // empty range that starts right at numNodes counts as inside.
    return first >= 0 && count >= 0 && first + count <= interp->numNodes;
}

/* True when the input's node frames can be read as frames of out's scheme. */
bool FramesFit(const RtAnimInterpolator *out, const RtAnimInterpolator *in)
{
    // This looks at the bytes reserved, not at the input's stride. The stride is never larger than
    // the reserve, so a read of out's frame size at the input's last node still ends inside its
    // block.
    return in->maxInterpKeyFrameSize >= out->currentInterpKeyFrameSize;
}

/* Copies count node frames, each side at its own stride, at most the smaller frame size. */
void CopyNodes(RtAnimInterpolator *out, RwInt32 outFirst, RtAnimInterpolator *in, RwInt32 inFirst, RwInt32 count)
{
    // With strides of 32 and 24, only 24 bytes move per node: nothing is read or written beyond
    // either frame, and the last 8 bytes of a wider output frame keep their old content.
    const size_t bytes = static_cast<size_t>(std::min(out->currentInterpKeyFrameSize, in->currentInterpKeyFrameSize));
    // Two interpolators with frames of one size hold the nodes back to back
    // in blocks of their own: one copy moves the same bytes.
    if (out != in && out->currentInterpKeyFrameSize == in->currentInterpKeyFrameSize && count > 0) {
        // Different interpolators are separate allocations, so memcpy's rule against overlap
        // holds. The count test above also keeps a negative count from becoming a huge size_t.
        std::memcpy(NodeFrame(out, outFirst), NodeFrame(in, inFirst), bytes * static_cast<size_t>(count));
        return;
    }
    // An interpolator copied onto itself comes here, which is why memmove is used. A count of zero
    // or less copies nothing.
    for (RwInt32 k = 0; k < count; k++)
        std::memmove(NodeFrame(out, outFirst + k), NodeFrame(in, inFirst + k), bytes);
}

// Fills the node frame from the two key frames named in its own header, at the current time. The
// header must therefore be settled before this is called.
void InterpolateNode(RtAnimInterpolator *interp, RwInt32 node)
{
    RtAnimInterpFrameHeader *frame = NodeFrame(interp, node);
    // The key-frame pointers are passed by value, so the callback has them even if it writes over
    // the header of the frame it fills.
    interp->keyFrameInterpolateCB(frame, frame->keyFrame1, frame->keyFrame2, interp->currentTime,
                                  interp->pCurrentAnim->customData);
}

/* Time 0, every node between its first two key frames, the next frame the first after them. */
void Restart(RtAnimInterpolator *interp)
{
    // Relies on at least 2n key frames, which RtAnimInterpolatorSetCurrentAnim has checked. With 3
    // nodes, node 1 gets key frames 1 and 4, and the next frame to bring in is 6.
    const RtAnimAnimation *anim = interp->pCurrentAnim;
    const RwInt32 n = interp->numNodes;
    // A caller that wants another time has to store it after this call, since it is lost here.
    interp->currentTime = 0.0f;
    for (RwInt32 i = 0; i < n; i++)
        interp->keyFrameInterpolateCB(NodeFrame(interp, i), _rtAnimKeyFrame(anim, i), _rtAnimKeyFrame(anim, n + i),
                                      0.0f, anim->customData);
    // The links are written after the callbacks have run, so whatever a callback leaves at the
    // start of a frame cannot disturb them.
    for (RwInt32 i = 0; i < n; i++)
    {
        NodeFrame(interp, i)->keyFrame1 = _rtAnimKeyFrame(anim, i);
        NodeFrame(interp, i)->keyFrame2 = _rtAnimKeyFrame(anim, n + i);
    }
    // With exactly two key frames per node this is already the end of the list. It is still not
    // null, so it does not ask for a rebuild.
    interp->pNextFrame = _rtAnimKeyFrame(anim, 2 * n);
}

void ReportBrokenOrder()
{
    RWMESSAGE("Infinite loop. Either an RtAnimInterpFrameHeader or RtAnimAnimation previous frame pointer is "
              "probably invalid.");
}

/* The node whose second key frame is prevFrame, searching from *searchNode on and leaving it
 * after the node checked last; -1 when no node holds it. */
RwInt32 FindNodeEndingAt(RtAnimInterpolator *interp, const void *prevFrame, RwInt32 *searchNode)
{
    // Key frames tend to be needed in node order, so going on from the last hit usually finds the
    // node at once. With 3 nodes and a start at 2, the order of checks is 2, 0, 1.
    const RtAnimAnimation *anim = interp->pCurrentAnim;
    const RwInt32 numNodes = interp->numNodes;
    RwInt32 count = 0;
    for (; count < numNodes; count++)
    {
        const RwInt32 node = *searchNode;
        *searchNode = node + 1 < numNodes ? node + 1 : 0;
        const RtAnimInterpFrameHeader *interpFrame = NodeFrame(interp, node);
        RWASSERT(AnimKeyFramePtrValid(anim, interpFrame->keyFrame2));
        RWASSERT(interpFrame->keyFrame1 < interpFrame->keyFrame2);
        // The match is by address and not by time, because key frames of different nodes may share
        // one time.
        if (interpFrame->keyFrame2 == prevFrame)
            return node;
    }
    // The loop ends without a return only after a full round, so count equals numNodes here and
    // the check is bound to report.
    RWASSERT(count < numNodes);
    ReportBrokenOrder();
    return -1;
}

/* Brings in every key frame whose previous frame's time has been reached. */
void BringKeyFramesIn(RtAnimInterpolator *interp)
{
    // Needs currentTime to hold the new time already. One call may bring in several key frames for
    // the same node when the step is long.
    const RtAnimAnimation *anim = interp->pCurrentAnim;
    const RwInt32 stride = anim->interpInfo->animKeyFrameSize;
    RtAnimKeyFrameHeader *end = _rtAnimKeyFramesEnd(anim);
    RwInt32 searchNode = 0;
    while (static_cast<RtAnimKeyFrameHeader *>(interp->pNextFrame) < end)
    {
        RtAnimKeyFrameHeader *next = static_cast<RtAnimKeyFrameHeader *>(interp->pNextFrame);
        RtAnimKeyFrameHeader *prevFrame = static_cast<RtAnimKeyFrameHeader *>(next->prevFrame);
        RWASSERT(AnimKeyFramePtrValid(anim, prevFrame));
        // The link is tested before its time is read, so a bad pointer is never followed.
        const bool linked = AnimKeyFramePtrValid(anim, prevFrame);
        // The list is sorted by the previous frame's time, so the first one still ahead ends the
        // work and stays next for a later move. If that previous frame lies at 1.0, its successor
        // comes in at time 1.0 but not at 0.9.
        if (linked && prevFrame->time > interp->currentTime)
            return;
        const RwInt32 node = linked ? FindNodeEndingAt(interp, prevFrame, &searchNode) : -1;
        // FindNodeEndingAt reports its own failures, so this covers only the case where it was not
        // called.
        if (!linked)
            ReportBrokenOrder();
        if (node < 0)
        {
            /* The order is broken: bring nothing more in until the animation restarts. */
            interp->pNextFrame = end;
            return;
        }
        // The node's second key frame was prevFrame, so it moves on by exactly one key frame and
        // its interval stays without gaps.
        NodeFrame(interp, node)->keyFrame1 = prevFrame;
        NodeFrame(interp, node)->keyFrame2 = next;
        interp->pNextFrame = reinterpret_cast<RwUInt8 *>(next) + stride;
    }
}

// Called last in a move, when time and poses are settled, with the time callback ahead of the loop
// callback. The field is cleared after a null return, so a callback that installs a successor from
// inside must return non-null to keep it.
void FireCallBacks(RtAnimInterpolator *interp, bool fire, bool looped)
{
    if (fire && interp->pAnimCallBack && !interp->pAnimCallBack(interp, interp->pAnimCallBackData))
        interp->pAnimCallBack = nullptr;
    if (looped && interp->pAnimLoopCallBack && !interp->pAnimLoopCallBack(interp, interp->pAnimLoopCallBackData))
        interp->pAnimLoopCallBack = nullptr;
}

/* A time past the duration brought back into (0, duration]; fire is raised when a lap ends at
 * or after the callback time. */
RwReal WrapForward(RwReal time, RwReal duration, RwReal callBackTime, bool *fire)
{
    // A time equal to the duration is left alone, so the last pose can be shown. With time 2.5,
    // duration 1 and callback time 0.25, the laps give 1.5, which raises fire, and then 0.5.
    for (RwInt32 lap = 0; time > duration; lap++)
    {
        if (lap == kExactLaps)
        {
            // For a very large time, taking off one duration may not change the float at all, and
            // the loop would never end. An exact multiple leaves 0 and is given as the duration,
            // as the loop itself would do.
            const RwReal rest = std::fmod(time, duration);
            return rest > 0.0f ? rest : duration;
        }
        // The time only falls from lap to lap, so a callback time that the first lap does not
        // reach is not reached by a later one either.
        time -= duration;
        *fire = *fire || callBackTime <= time;
    }
    return time;
}

/* A negative time brought into [0, duration). */
RwReal WrapBackward(RwReal time, RwReal duration)
{
    // With time -2.5 and duration 2 the laps give -0.5 and then 1.5.
    for (RwInt32 lap = 0; time < 0.0f; lap++)
    {
        if (lap == kExactLaps)
        {
            const RwReal rest = std::fmod(time, duration);
            // fmod keeps the sign of the negative time, so the remainder needs one more duration;
            // an exact multiple becomes plain 0.
            return rest < 0.0f ? rest + duration : 0.0f;
        }
        time += duration;
    }
    return time;
}

RwBool MoveForward(RtAnimInterpolator *interp, RwReal step)
{
    // Written as a negation so that NaN ends here too. Nothing is recomputed and no callback fires
    // for a step of zero or less.
    if (!(step > 0.0f))
        return TRUE;
    const RwReal duration = interp->pCurrentAnim->duration;
    const RwReal callBackTime = interp->animCallBackTime;
    const RwReal oldTime = interp->currentTime;
    RwReal newTime = oldTime + step;
    // Two finite values can still add up to infinity. This is refused before anything in the
    // interpolator has changed.
    RWASSERTRET(std::isfinite(newTime), FALSE);
    // The old time is excluded and the new one included, so a callback at 1.0 fires on the move
    // from 0.5 to 1.0 and not again on the move away from 1.0.
    bool fire = oldTime < callBackTime && callBackTime <= newTime;
    interp->currentTime = newTime;

    // Landing exactly on the duration is not a loop: with duration 2, going from 1.5 by 0.5 holds
    // the last pose, and the next forward move wraps.
    const bool looped = newTime > duration;
    if (looped)
    {
        newTime = WrapForward(newTime, duration, callBackTime, &fire);
        Restart(interp);
        interp->currentTime = newTime;
    }
    if (!interp->pNextFrame)
    {
        /* After a backward move: rebuild from the start, then catch up to the time held. */
        Restart(interp);
        // Restart has set the time to 0, and BringKeyFramesIn compares against the stored time, so
        // it must be put back before that call.
        interp->currentTime = newTime;
        RWASSERT(interp->pNextFrame);
    }
    BringKeyFramesIn(interp);
    // Nodes are interpolated once, after all key frames are in, so key frames passed over by a
    // long step cost no interpolation.
    for (RwInt32 i = 0; i < interp->numNodes; i++)
        InterpolateNode(interp, i);
    FireCallBacks(interp, fire, looped);
    return TRUE;
}

/* Walks the node back until its first key frame is not after the current time. */
void StepNodeBack(RtAnimInterpolator *interp, RwInt32 node)
{
    const RtAnimAnimation *anim = interp->pCurrentAnim;
    RtAnimInterpFrameHeader *interpFrameHdr = NodeFrame(interp, node);
    while (interp->currentTime < interpFrameHdr->keyFrame1->time)
    {
        // Each step must lead to a lower address in the block, so the walk ends even if the links
        // form a ring.
        RtAnimKeyFrameHeader *prev = static_cast<RtAnimKeyFrameHeader *>(interpFrameHdr->keyFrame1->prevFrame);
        /* The node's first key frame, or a broken link: nothing earlier to walk to. */
        if (!AnimKeyFramePtrValid(anim, prev) || prev >= interpFrameHdr->keyFrame1)
            break;
        // The old first key frame has to be handed over before it is replaced. With key times 0, 1
        // and 2, a node between 1 and 2 moved back to 0.5 ends between 0 and 1.
        interpFrameHdr->keyFrame2 = interpFrameHdr->keyFrame1;
        interpFrameHdr->keyFrame1 = prev;
        RWASSERT(AnimKeyFramePtrValid(anim, interpFrameHdr->keyFrame1));
        RWASSERT(AnimKeyFramePtrValid(anim, interpFrameHdr->keyFrame2));
    }
}

RwBool MoveBack(RtAnimInterpolator *interp, RwReal step)
{
    const RwReal duration = interp->pCurrentAnim->duration;
    const RwReal callBackTime = interp->animCallBackTime;
    const RwReal oldTime = interp->currentTime;
    const RwReal newTime = oldTime - step;
    RWASSERTRET(std::isfinite(newTime), FALSE);
    // The mirror of the forward test: the old time is excluded, the new one included.
    bool fire = oldTime > callBackTime && callBackTime >= newTime;
    interp->currentTime = newTime;

    const bool looped = newTime < 0.0f;
    if (looped)
    {
        const RwReal wrapped = WrapBackward(newTime, duration);
        // Previous-frame links cannot lead from the start to the end, so a backward wrap is
        // rebuilt from time 0 and played forwards. If the wrapped time is 0, MoveForward returns
        // at once and the pose from Restart stands.
        Restart(interp);
        MoveForward(interp, wrapped);
        fire = fire || interp->currentTime < callBackTime;
    }
    else
    {
        for (RwInt32 i = 0; i < interp->numNodes; i++)
        {
            StepNodeBack(interp, i);
            InterpolateNode(interp, i);
        }
        // The nodes no longer match the position in the ordered list. Null makes the next forward
        // move rebuild from the start, so that move costs more the later the time is.
        interp->pNextFrame = nullptr;
    }
    FireCallBacks(interp, fire, looped);
    return TRUE;
}

/* The scheme's interpolated frames fit the interpolator's node frames. */
bool SchemeFits(const RtAnimInterpolator *interp, const RtAnimInterpolatorInfo *info)
{
    // The lower limit is there because the toolkit itself writes the two key-frame pointers into
    // each node frame. The upper one uses the rounded size: a 36-byte frame needs 40 bytes
    // reserved.
    return info->interpKeyFrameSize >= static_cast<RwInt32>(sizeof(RtAnimInterpFrameHeader)) &&
           RoundUp8(info->interpKeyFrameSize) <= interp->maxInterpKeyFrameSize;
}

// The pointers are copied, so the pose operations do not go through the registry. A callback the
// scheme leaves null makes the operation that needs it refuse.
void TakeCallBacks(RtAnimInterpolator *interp, const RtAnimInterpolatorInfo *info)
{
    interp->keyFrameApplyCB = info->keyFrameApplyCB;
    interp->keyFrameBlendCB = info->keyFrameBlendCB;
    interp->keyFrameInterpolateCB = info->keyFrameInterpolateCB;
    interp->keyFrameAddCB = info->keyFrameAddCB;
}

} // namespace

/* ---- Creation ---- */

RtAnimInterpolator *RtAnimInterpolatorCreate(RwInt32 numNodes, RwInt32 maxInterpKeyFrameSize)
{
    RWAPIFUNCTION();
    RWASSERTRET(numNodes >= 1, nullptr);
    RWASSERTRET(maxInterpKeyFrameSize >= 0, nullptr);
    const RwInt32 frameSize = RoundUp8(maxInterpKeyFrameSize);
    // Catches sizes that rounding has pushed past the 32-bit range.
    RWASSERTRET(frameSize >= 0, nullptr);
    const size_t bytes = sizeof(RtAnimInterpolator) + static_cast<size_t>(numNodes) * static_cast<size_t>(frameSize);
    RtAnimInterpolator *interp = static_cast<RtAnimInterpolator *>(RwMalloc(bytes));
    if (!interp)
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(bytes));
        return nullptr;
    }
    // Zeroing leaves no animation, no callbacks and no parent offset; only fields whose starting
    // value is not zero are set below.
    std::memset(interp, 0, bytes);
    // Zero would be a valid callback time, so a negative one marks that none was set.
    interp->animCallBackTime = -1.0f;
    interp->maxInterpKeyFrameSize = frameSize;
    // Until a scheme is set, the stride is the full reserve.
    interp->currentInterpKeyFrameSize = frameSize;
    interp->currentAnimKeyFrameSize = -1;
    interp->numNodes = numNodes;
    interp->parentAnimation = interp;
    return interp;
}

void RtAnimInterpolatorDestroy(RtAnimInterpolator *anim)
{
    RWAPIFUNCTION();
    // The node frames share the record's block, so one call frees both. The animation stays with
    // its owner.
    if (anim)
        RwFree(anim);
}

RtAnimInterpolator *RtAnimInterpolatorCreateSubInterpolator(RtAnimInterpolator *parentAnim, RwInt32 startNode,
                                                            RwInt32 numNodes, RwInt32 maxInterpKeyFrameSize)
{
    RWAPIFUNCTION();
    RWASSERTRET(parentAnim, nullptr);
    RWASSERTRET(startNode >= 0, nullptr);
    RWASSERTRET(parentAnim->numNodes > startNode, nullptr);
    RWASSERT(parentAnim->numNodes > numNodes);
    RWASSERTRETM(NodesInside(parentAnim, startNode, numNodes), "parentAnim->numNodes >= startNode + numNodes",
                 nullptr);
    // Taking the parent's reserve lets the new interpolator hold any scheme that fits the parent.
    const RwInt32 frameSize = maxInterpKeyFrameSize == -1 ? parentAnim->maxInterpKeyFrameSize : maxInterpKeyFrameSize;
    RtAnimInterpolator *sub = RtAnimInterpolatorCreate(numNodes, frameSize);
    if (!sub)
        return nullptr;
    // The sub-interpolator has node frames of its own and shares none with the parent. The offset
    // matters only to the two sub-interpolator pose operations.
    sub->isSubInterpolator = TRUE;
    sub->offsetInParent = startNode;
    sub->parentAnimation = parentAnim;
    return sub;
}

/* ---- Animation and callbacks ---- */

RwBool RtAnimInterpolatorSetCurrentAnim(RtAnimInterpolator *animI, RtAnimAnimation *anim)
{
    RWAPIFUNCTION();
    RWASSERTRET(animI, FALSE);
    RWASSERTRET(anim, FALSE);
    const RtAnimInterpolatorInfo *info = anim->interpInfo;
    // Restart reads key frames 0 to 2n-1 without further checks, so 5 nodes need at least 10. All
    // tests come before the first write, which is what leaves a refused interpolator unchanged.
    RWASSERTRET(static_cast<RwInt64>(anim->numFrames) >= 2 * static_cast<RwInt64>(animI->numNodes), FALSE);
    RWASSERTRETM(SchemeFits(animI, info), "animI->currentInterpKeyFrameSize <= animI->maxInterpKeyFrameSize",
                 FALSE);
    RWASSERTRET(info->animKeyFrameSize >= static_cast<RwInt32>(sizeof(RtAnimKeyFrameHeader)), FALSE);
    RWASSERTRET(info->keyFrameInterpolateCB, FALSE);

    animI->pCurrentAnim = anim;
    // Stride and callbacks must both be in place before Restart, which addresses the nodes with
    // one and fills them with the other.
    animI->currentInterpKeyFrameSize = RoundUp8(info->interpKeyFrameSize);
    animI->currentAnimKeyFrameSize = info->animKeyFrameSize;
    TakeCallBacks(animI, info);
    Restart(animI);
    return TRUE;
}

RtAnimAnimation *RtAnimInterpolatorGetCurrentAnim(RtAnimInterpolator *animI)
{
    RWAPIFUNCTION();
    RWASSERTRET(animI, nullptr);
    return animI->pCurrentAnim;
}

RwBool RtAnimInterpolatorSetKeyFrameCallBacks(RtAnimInterpolator *anim, RwInt32 keyFrameTypeID)
{
    RWAPIFUNCTION();
    RWASSERTRET(anim, FALSE);
    const RtAnimInterpolatorInfo *info = RtAnimGetInterpolatorInfo(keyFrameTypeID);
    if (!info)
        return FALSE;
    RWASSERTRETM(RoundUp8(info->interpKeyFrameSize) <= anim->maxInterpKeyFrameSize,
                 "interpInfo->interpKeyFrameSize <= anim->maxInterpKeyFrameSize", FALSE);
    // Only the functions change; the animation and the stride stay. An interpolator without an
    // animation can take part in pose operations this way.
    TakeCallBacks(anim, info);
    return TRUE;
}

void RtAnimInterpolatorSetAnimCallBack(RtAnimInterpolator *animI, RtAnimCallBack callBack, RwReal time, void *data)
{
    RWAPIFUNCTION();
    RWASSERTRET(animI);
    // The time is compared only when a move is made, so setting one that has already passed does
    // not fire the callback by itself.
    animI->pAnimCallBack = callBack;
    animI->animCallBackTime = time;
    animI->pAnimCallBackData = data;
}

void RtAnimInterpolatorSetAnimLoopCallBack(RtAnimInterpolator *animI, RtAnimCallBack callBack, void *data)
{
    RWAPIFUNCTION();
    RWASSERTRET(animI);
    animI->pAnimLoopCallBack = callBack;
    animI->pAnimLoopCallBackData = data;
}

/* ---- Time ---- */

RwBool RtAnimInterpolatorAddAnimTime(RtAnimInterpolator *anim, RwReal time)
{
    RWAPIFUNCTION();
    RWASSERTRET(anim, FALSE);
    RWASSERTRET(anim->pCurrentAnim, FALSE);
    RWASSERTRET(anim->keyFrameInterpolateCB, FALSE);
    RWASSERT(time >= 0.0f);
    RWASSERTRET(std::isfinite(time), FALSE);
    return MoveForward(anim, time);
}

RwBool RtAnimInterpolatorSubAnimTime(RtAnimInterpolator *anim, RwReal time)
{
    RWAPIFUNCTION();
    RWASSERTRET(anim, FALSE);
    RWASSERTRET(anim->pCurrentAnim, FALSE);
    RWASSERTRET(anim->keyFrameInterpolateCB, FALSE);
    RWASSERT(time >= 0.0f);
    RWASSERTRET(std::isfinite(time), FALSE);
    return MoveBack(anim, time);
}

RwBool RtAnimInterpolatorSetCurrentTime(RtAnimInterpolator *animI, RwReal time)
{
    RWAPIFUNCTION();
    RWASSERTRET(animI, FALSE);
    RWASSERTRET(animI->pCurrentAnim, FALSE);
    RWASSERTRET(animI->keyFrameInterpolateCB, FALSE);
    RWASSERTRET(std::isfinite(time), FALSE);
    // Setting a time is a move like any other: it can fire callbacks and wrap. With duration 2, a
    // request for 5 from time 0 ends at 1. Asking for the current time recomputes nothing.
    const RwReal step = time - animI->currentTime;
    return step < 0.0f ? MoveBack(animI, -step) : MoveForward(animI, step);
}

/* ---- Poses ---- */

RwBool RtAnimInterpolatorCopy(RtAnimInterpolator *outAnim, RtAnimInterpolator *inAnim)
{
    RWAPIFUNCTION();
    RWASSERTRET(outAnim, FALSE);
    RWASSERTRET(inAnim, FALSE);
    RWASSERT(outAnim->numNodes == inAnim->numNodes);
    RWASSERTRET(NodesInside(inAnim, 0, outAnim->numNodes), FALSE);
    // The key-frame pointers at the start of each frame are copied along with the pose, but the
    // current time and the current animation of the output stay its own.
    CopyNodes(outAnim, 0, inAnim, 0, outAnim->numNodes);
    return TRUE;
}

RwBool RtAnimInterpolatorBlend(RtAnimInterpolator *outAnim, RtAnimInterpolator *inAnim1, RtAnimInterpolator *inAnim2,
                               RwReal alpha)
{
    RWAPIFUNCTION();
    RWASSERTRET(outAnim && inAnim1 && inAnim2, FALSE);
    RWASSERT((alpha >= (RwReal) 0.0) && (alpha <= (RwReal) 1.0));
    RWASSERT(outAnim->numNodes == inAnim1->numNodes);
    RWASSERT(outAnim->numNodes == inAnim2->numNodes);
    RWASSERTRET(NodesInside(inAnim1, 0, outAnim->numNodes) && NodesInside(inAnim2, 0, outAnim->numNodes), FALSE);
    // Only sizes are compared, so the caller has to supply inputs whose frames the output's
    // callback can read.
    RWASSERTRET(FramesFit(outAnim, inAnim1) && FramesFit(outAnim, inAnim2), FALSE);
    RWASSERTRET(outAnim->keyFrameBlendCB, FALSE);
    for (RwInt32 i = 0; i < outAnim->numNodes; i++)
        outAnim->keyFrameBlendCB(NodeFrame(outAnim, i), NodeFrame(inAnim1, i), NodeFrame(inAnim2, i), alpha);
    return TRUE;
}

RwBool RtAnimInterpolatorAddTogether(RtAnimInterpolator *outAnim, RtAnimInterpolator *inAnim1,
                                     RtAnimInterpolator *inAnim2)
{
    RWAPIFUNCTION();
    RWASSERTRET(outAnim && inAnim1 && inAnim2, FALSE);
    RWASSERT(outAnim->numNodes == inAnim1->numNodes);
    RWASSERT(outAnim->numNodes == inAnim2->numNodes);
    RWASSERTRET(NodesInside(inAnim1, 0, outAnim->numNodes) && NodesInside(inAnim2, 0, outAnim->numNodes), FALSE);
    RWASSERTRET(FramesFit(outAnim, inAnim1) && FramesFit(outAnim, inAnim2), FALSE);
    RWASSERTRET(outAnim->keyFrameAddCB, FALSE);
    for (RwInt32 i = 0; i < outAnim->numNodes; i++)
        outAnim->keyFrameAddCB(NodeFrame(outAnim, i), NodeFrame(inAnim1, i), NodeFrame(inAnim2, i));
    return TRUE;
}

RwBool RtAnimInterpolatorBlendSubInterpolator(RtAnimInterpolator *outAnim, RtAnimInterpolator *inAnim1,
                                              RtAnimInterpolator *inAnim2, RwReal alpha)
{
    RWAPIFUNCTION();
    RWASSERTRET(outAnim && inAnim1 && inAnim2, FALSE);
    RWASSERT((alpha >= (RwReal) 0.0) && (alpha <= (RwReal) 1.0));
    RWASSERT(outAnim->numNodes == inAnim1->numNodes || outAnim->numNodes == inAnim2->numNodes);
    RWASSERTRET(FramesFit(outAnim, inAnim1) && FramesFit(outAnim, inAnim2), FALSE);
    RWASSERTRET(outAnim->keyFrameBlendCB, FALSE);
    const RwInt32 n = outAnim->numNodes;

    if (outAnim->isSubInterpolator)
    {
        /* Out covers a range of its parent: each input is read at the same parent nodes. */
        const RwInt64 first1 = static_cast<RwInt64>(outAnim->offsetInParent) - Offset(inAnim1);
        // Parent nodes are turned into the input's own numbering. If out starts at node 5, an
        // input that starts at 3 is read from its node 2 and a full one from node 5; an input that
        // starts later than out gives a negative index, refused next.
        const RwInt64 first2 = static_cast<RwInt64>(outAnim->offsetInParent) - Offset(inAnim2);
        RWASSERTRET(NodesInside(inAnim1, first1, n) && NodesInside(inAnim2, first2, n), FALSE);
        for (RwInt32 j = 0; j < n; j++)
            outAnim->keyFrameBlendCB(NodeFrame(outAnim, j), NodeFrame(inAnim1, static_cast<RwInt32>(first1 + j)),
                                     NodeFrame(inAnim2, static_cast<RwInt32>(first2 + j)), alpha);
        return TRUE;
    }

    /* One input covers nodes [start, start + m); the other, full one supplies the rest. */
    const bool firstIsSub = inAnim1->isSubInterpolator != FALSE;
    // When neither input is a sub-interpolator, the second takes this place with offset 0.
    RtAnimInterpolator *sub = firstIsSub ? inAnim1 : inAnim2;
    RtAnimInterpolator *full = firstIsSub ? inAnim2 : inAnim1;
    const RwInt32 start = Offset(sub);
    const RwInt32 m = sub->numNodes;
    RWASSERTRET(NodesInside(outAnim, start, m) && NodesInside(full, 0, n), FALSE);
    // With 10 nodes and a sub-interpolator over 4 nodes from node 3, nodes 0 to 2 are copied, 3 to
    // 6 blended and 7 to 9 copied.
    CopyNodes(outAnim, 0, full, 0, start);
    for (RwInt32 k = start; k < start + m; k++)
    {
        void *subFrame = NodeFrame(sub, k - start);
        void *fullFrame = NodeFrame(full, k);
        // The inputs go to the callback in the caller's order, whichever one is the
        // sub-interpolator, so alpha keeps its direction.
        outAnim->keyFrameBlendCB(NodeFrame(outAnim, k), firstIsSub ? subFrame : fullFrame,
                                 firstIsSub ? fullFrame : subFrame, alpha);
    }
    CopyNodes(outAnim, start + m, full, start + m, n - (start + m));
    return TRUE;
}

RwBool RtAnimInterpolatorAddSubInterpolator(RtAnimInterpolator *outAnim, RtAnimInterpolator *mainAnim,
                                            RtAnimInterpolator *subAnim)
{
    RWAPIFUNCTION();
    RWASSERTRET(outAnim && mainAnim && subAnim, FALSE);
    RWASSERT(outAnim->numNodes == mainAnim->numNodes || outAnim->numNodes == subAnim->numNodes);
    RWASSERTRET(FramesFit(outAnim, mainAnim) && FramesFit(outAnim, subAnim), FALSE);
    RWASSERTRET(outAnim->keyFrameAddCB, FALSE);
    const RwInt32 start = Offset(subAnim);
    // A sub-interpolator as output is filled from its own node 0, a full one at the parent's
    // numbering. For 4 nodes from node 3, main nodes 3 to 6 are added to sub nodes 0 to 3.
    const RwInt32 outFirst = outAnim->isSubInterpolator ? 0 : start;
    RWASSERTRET(NodesInside(outAnim, outFirst, subAnim->numNodes) && NodesInside(mainAnim, start, subAnim->numNodes),
                FALSE);
    // Output nodes outside this range keep what they held; unlike the blend, nothing is copied
    // into them from the main input.
    for (RwInt32 i = 0; i < subAnim->numNodes; i++)
        outAnim->keyFrameAddCB(NodeFrame(outAnim, outFirst + i), NodeFrame(mainAnim, start + i),
                               NodeFrame(subAnim, i));
    return TRUE;
}

/* ---- Single frames through the current scheme ---- */

void RtAnimKeyFrameInterpolate(RtAnimInterpolator *animation, void *out, void *in1, void *in2, RwReal time)
{
    RWAPIFUNCTION();
    RWASSERTRET(animation);
    // The animation is needed because its custom data goes to the callback; the other single-frame
    // calls work without one.
    RWASSERTRET(animation->pCurrentAnim);
    RWASSERTRET(animation->keyFrameInterpolateCB);
    animation->keyFrameInterpolateCB(out, in1, in2, time, animation->pCurrentAnim->customData);
}

void RtAnimKeyFrameBlend(RtAnimInterpolator *animation, void *out, void *in1, void *in2, RwReal alpha)
{
    RWAPIFUNCTION();
    RWASSERTRET(animation);
    RWASSERTRET(animation->keyFrameBlendCB);
    animation->keyFrameBlendCB(out, in1, in2, alpha);
}

void RtAnimKeyFrameApply(RtAnimInterpolator *animation, void *result, void *iFrame)
{
    RWAPIFUNCTION();
    RWASSERTRET(animation);
    RWASSERTRET(animation->keyFrameApplyCB);
    animation->keyFrameApplyCB(result, iFrame);
}

void RtAnimKeyFrameAddTogether(RtAnimInterpolator *animation, void *out, void *in1, void *in2)
{
    RWAPIFUNCTION();
    RWASSERTRET(animation);
    RWASSERTRET(animation->keyFrameAddCB);
    animation->keyFrameAddCB(out, in1, in2);
}

/* ---- Relative animations ---- */

namespace
{

/* The node's key frame after frame k: the first later frame whose previous frame is it; -1 at
 * the end of the frames. */
RwInt32 NextKeyFrameOfNode(const RtAnimAnimation *animation, RwInt32 k)
{
    // A key frame comes later in the list than its previous one, so the search can start right
    // after k. With 2 nodes and 6 frames alternating between them, frame 0 leads to 2, then 4,
    // then -1.
    const RtAnimKeyFrameHeader *frame = _rtAnimKeyFrame(animation, k);
    for (RwInt32 m = k + 1; m < animation->numFrames; m++)
        if (_rtAnimKeyFrame(animation, m)->prevFrame == frame)
            return m;
    return -1;
}

} // namespace

RwBool RtAnimAnimationMakeDelta(RtAnimAnimation *animation, RwInt32 numNodes, RwReal time)
{
    RWAPIFUNCTION();
    RWASSERTRET(animation, FALSE);
    RWASSERTRET(animation->interpInfo->keyFrameMulRecipCB, FALSE);
    RtAnimInterpolator *work = RtAnimInterpolatorCreate(numNodes, animation->interpInfo->interpKeyFrameSize);
    if (!work)
        return FALSE;
    // Setting the animation checks that it has enough key frames for numNodes, which the loops
    // below rely on.
    if (!RtAnimInterpolatorSetCurrentAnim(work, animation) || !RtAnimInterpolatorSetCurrentTime(work, time))
    {
        RtAnimInterpolatorDestroy(work);
        return FALSE;
    }
    // The work interpolator is not moved again, so all key frames of a node are made relative to
    // the same start frame, even while the key frames it came from are being changed.
    for (RwInt32 i = 0; i < numNodes; i++)
    {
        for (RwInt32 k = i; k >= 0; k = NextKeyFrameOfNode(animation, k))
        {
            RtAnimKeyFrameHeader *frame = _rtAnimKeyFrame(animation, k);
            // The key frame is changed in place, and its time and its link to the previous frame
            // are still read afterwards, so the scheme's callback must leave both as they are.
            animation->interpInfo->keyFrameMulRecipCB(frame, NodeFrame(work, i));
            // A node's last key frame lies at the duration, so stopping here saves a search
            // through the rest of the list. Without a match, the -1 from the search ends the loop.
            if (frame->time == animation->duration)
                break;
        }
    }
    RtAnimInterpolatorDestroy(work);
    return TRUE;
}
