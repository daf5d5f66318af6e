// Fuzz target: arbitrary bytes read as an animation file (scheme 1 registered).
// An animation that reads must have frames, a positive finite duration and
// only backward links; it is played on interpolators of 1 to 4 nodes forwards
// and backwards, every node must keep its key frames inside the animation,
// and it is written, read back and written again byte for byte.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "memory_files.h"
#include "quiet_engine.h"
#include "stdkey.h"

namespace
{

using ostelin::test::MemoryFiles;

constexpr size_t kMaxInput = 1u << 20;

bool Start()
{
    if (!ostelin::test::StartQuietEngine([] { return RtAnimInitialize() == TRUE; }))
        return false;
    MemoryFiles::Get().Install();
    return _rpHAnimStdKeyFrameRegister() == TRUE;
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool InsideFrames(const RtAnimAnimation *anim, const RpHAnimStdKeyFrame *frame)
{
    const RpHAnimStdKeyFrame *first = static_cast<const RpHAnimStdKeyFrame *>(anim->pFrames);
    return frame >= first && frame < first + anim->numFrames;
}

void CheckAnimation(const RtAnimAnimation *anim)
{
    Check(anim->numFrames >= 1 && anim->duration > 0.0f && std::isfinite(anim->duration));
    const RpHAnimStdKeyFrame *frames = static_cast<const RpHAnimStdKeyFrame *>(anim->pFrames);
    for (RwInt32 i = 0; i < anim->numFrames; i++)
        Check(!frames[i].prevFrame || (frames[i].prevFrame >= frames && frames[i].prevFrame < frames + i));
}

void CheckNodes(RtAnimInterpolator *interp, const RtAnimAnimation *anim)
{
    for (RwInt32 i = 0; i < interp->numNodes; i++)
    {
        const RpHAnimStdInterpFrame *node = static_cast<RpHAnimStdInterpFrame *>(rtANIMGETINTERPFRAME(interp, i));
        Check(InsideFrames(anim, node->keyFrame1) && InsideFrames(anim, node->keyFrame2));
    }
}

void Play(RtAnimAnimation *anim)
{
    const RwReal d = anim->duration;
    const RwReal steps[] = {d / 60.0f, 0.3f * d, 1.7f * d, -0.45f * d, 0.0f, -2.2f * d, 25.0f * d, 1.0f / 60.0f};
    for (RwInt32 nodes = 1; nodes <= 4; nodes++)
    {
        RtAnimInterpolator *interp = RtAnimInterpolatorCreate(nodes, sizeof(RpHAnimStdInterpFrame));
        Check(interp != nullptr);
        if (RtAnimInterpolatorSetCurrentAnim(interp, anim))
        {
            CheckNodes(interp, anim);
            for (RwReal step : steps)
            {
                /* Steps from a huge duration may overflow; those are refused, which is fine. */
                if (step >= 0.0f)
                    RtAnimInterpolatorAddAnimTime(interp, step);
                else
                    RtAnimInterpolatorSubAnimTime(interp, -step);
                CheckNodes(interp, anim);
            }
            RtAnimInterpolatorSetCurrentTime(interp, 0.5f * d);
            CheckNodes(interp, anim);
        }
        RtAnimInterpolatorDestroy(interp);
    }
}

void RoundTrip(const RtAnimAnimation *anim)
{
    MemoryFiles &files = MemoryFiles::Get();
    Check(RtAnimAnimationWrite(anim, "out.anm"));
    RtAnimAnimation *again = RtAnimAnimationRead("out.anm");
    Check(again && again->numFrames == anim->numFrames && again->flags == anim->flags);
    Check(RtAnimAnimationWrite(again, "again.anm"));
    Check(files.files["out.anm"] == files.files["again.anm"]);
    RtAnimAnimationDestroy(again);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    if (!started)
        std::abort();
    if (size > kMaxInput)
        return 0;
    MemoryFiles &files = MemoryFiles::Get();
    files.files.clear();
    files.Put("in.anm", std::vector<std::uint8_t>(data, data + size));
    RtAnimAnimation *anim = RtAnimAnimationRead("in.anm");
    Check(files.openHandles == 0);
    if (anim)
    {
        CheckAnimation(anim);
        Play(anim);
        RoundTrip(anim);
        RtAnimAnimationDestroy(anim);
    }
    Check(files.openHandles == 0);
    ostelin::test::ClearEngineError();
    return 0;
}
