// Animations: reading a 40-bone animation of 2,400 standard key frames (about
// 86 KB) from a memory stream, beside memcpy of the same bytes into a block of
// the animation's in-memory size; and one 1/60-second step of a 40-node
// interpolator playing it, the work every character does every frame (key
// frames brought in, 40 slerps and lerps).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "quiet_engine.h"
#include "stdkey.h"

namespace
{

constexpr RwInt32 kBones = 40;
constexpr RwInt32 kKeysPerBone = 60;
constexpr RwReal kDuration = 2.0f;

struct Fixture
{
    std::vector<RwUInt8> chunk;  // the animation chunk as written
    RtAnimAnimation *animation = nullptr;
};

// Every bone turns about its own axis with keys at the same times, so key k of bone b is frame
// k × bones + b and its previous frame the one a row earlier.
RtAnimAnimation *MakeAnimation()
{
    RtAnimAnimation *anim =
        RtAnimAnimationCreate(rpHANIMSTDKEYFRAMETYPEID, kBones * kKeysPerBone, 0, kDuration);
    RpHAnimStdKeyFrame *frames = static_cast<RpHAnimStdKeyFrame *>(anim->pFrames);
    for (RwInt32 k = 0; k < kKeysPerBone; k++)
        for (RwInt32 b = 0; b < kBones; b++)
        {
            RpHAnimStdKeyFrame &f = frames[k * kBones + b];
            f.prevFrame = k ? &frames[(k - 1) * kBones + b] : nullptr;
            f.time = kDuration * static_cast<RwReal>(k) / (kKeysPerBone - 1);
            const RwV3d axis{1.0f, static_cast<RwReal>(b % 7), static_cast<RwReal>(b % 3)};
            RtQuatInit(&f.q, 0, 0, 0, 1);
            RtQuatRotate(&f.q, &axis, 9.0f * static_cast<RwReal>(k + b), rwCOMBINEREPLACE);
            f.t = {static_cast<RwReal>(b), 0.1f * static_cast<RwReal>(k), 0.0f};
        }
    return anim;
}

const Fixture *GetFixture()
{
    static Fixture *made = []() -> Fixture * {
        if (!ostelin::test::StartQuietEngine([] { return RtAnimInitialize() == TRUE; }) ||
            !_rpHAnimStdKeyFrameRegister())
            return nullptr;
        auto *f = new Fixture;
        f->animation = MakeAnimation();
        RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
        RtAnimAnimationStreamWrite(f->animation, stream);
        RwMemory memory{};
        RwStreamClose(stream, &memory);
        f->chunk.assign(memory.start, memory.start + memory.length);
        RwFree(memory.start);
        return f;
    }();
    return made;
}

void BM_AnimationRead(benchmark::State &state)
{
    const Fixture *f = GetFixture();
    if (!f)
    {
        state.SkipWithError("engine did not start");
        return;
    }
    for (auto _ : state)
    {
        RwMemory memory{const_cast<RwUInt8 *>(f->chunk.data()), static_cast<RwUInt32>(f->chunk.size())};
        RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
        RtAnimAnimation *anim = nullptr;
        if (RwStreamFindChunk(stream, rwID_ANIMANIMATION, nullptr, nullptr))
            anim = RtAnimAnimationStreamRead(stream);
        RwStreamClose(stream, nullptr);
        if (!anim)
        {
            state.SkipWithError("the animation did not read");
            return;
        }
        benchmark::DoNotOptimize(anim);
        RtAnimAnimationDestroy(anim);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f->chunk.size()));
}
BENCHMARK(BM_AnimationRead);

// The same bytes copied into a block of the size the read allocates.
void BM_AnimationMemcpy(benchmark::State &state)
{
    const Fixture *f = GetFixture();
    if (!f)
    {
        state.SkipWithError("engine did not start");
        return;
    }
    const size_t inMemory = sizeof(RtAnimAnimation) + sizeof(RpHAnimStdKeyFrame) * kBones * kKeysPerBone;
    for (auto _ : state)
    {
        RwUInt8 *block = static_cast<RwUInt8 *>(RwMalloc(inMemory));
        std::memcpy(block, f->chunk.data(), f->chunk.size());
        benchmark::DoNotOptimize(block);
        benchmark::ClobberMemory();
        RwFree(block);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f->chunk.size()));
}
BENCHMARK(BM_AnimationMemcpy);

void BM_InterpolatorAddAnimTime(benchmark::State &state)
{
    const Fixture *f = GetFixture();
    if (!f)
    {
        state.SkipWithError("engine did not start");
        return;
    }
    RtAnimInterpolator *interp = RtAnimInterpolatorCreate(kBones, sizeof(RpHAnimStdInterpFrame));
    RtAnimInterpolatorSetCurrentAnim(interp, f->animation);
    for (auto _ : state)
    {
        RtAnimInterpolatorAddAnimTime(interp, 1.0f / 60.0f);
        benchmark::DoNotOptimize(rtANIMGETINTERPFRAME(interp, kBones - 1));
        benchmark::ClobberMemory();
    }
    RtAnimInterpolatorDestroy(interp);
}
BENCHMARK(BM_InterpolatorAddAnimTime);

} // namespace
