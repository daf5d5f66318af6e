// Interpolators against a naive model: random animations moved by random
// forward, backward and absolute steps, checked after every step against a
// scan of each node's keys for the pair around the current time.
#include <algorithm>
#include <random>

#include "anim_fixture.h"

namespace ostelin::test
{
namespace
{

// The time after a move, with the same single-precision steps the interpolator takes.
float ModelForward(float now, float step, float duration)
{
    // Written as a negated comparison so that zero, negative and NaN steps all leave the time
    // alone.
    if (!(step > 0.0f))
        return now;
    float t = now + step;
    // Laps are subtracted one by one because the test compares times exactly, and a remainder
    // function could round differently. A time equal to the duration isn't wrapped.
    while (t > duration)
        t -= duration;
    return t;
}

float ModelBack(float now, float step, float duration)
{
    float t = now - step;
    // A time of exactly 0 stays 0. With duration 1, going back 0.3 from 0.2 gives -0.1 and then
    // 0.9.
    while (t < 0.0f)
        t += duration;
    return t;
}

// Index of the first key of the pair around the time: the last key at or before it that has a
// successor.
size_t ModelPair(const NodeKeys &keys, float time)
{
    size_t j = 0;
    // The last key never starts a pair, so a time equal to the duration keeps the final two keys.
    // With keys at 0, 0.5 and 1, both 0.5 and 1 give index 1.
    for (size_t k = 0; k + 1 < keys.size(); k++)
        if (keys[k].time <= time)
            j = k;
    return j;
}

TEST_F(AnimTest, RandomStepsMatchANaiveModel)
{
    // The fixed seed repeats the same sequence, so a failing round and step can be run again.
    std::mt19937 rng(20261214);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int round = 0; round < 150; round++)
    {
        const int numNodes = 1 + static_cast<int>(rng() % 8);
        const float duration = 0.5f + 2.5f * unit(rng);
        std::vector<NodeKeys> nodes(numNodes);
        for (NodeKeys &keys : nodes)
        {
            std::vector<float> inner(rng() % 5);
            // Inner times stay between 2% and 98% of the duration, clear of the keys at both ends.
            // Sorting and removing duplicates then makes all times strictly increasing.
            for (float &t : inner)
                t = duration * (0.02f + 0.96f * unit(rng));
            std::sort(inner.begin(), inner.end());
            inner.erase(std::unique(inner.begin(), inner.end()), inner.end());
            keys.push_back({0.0f, 100.0f * unit(rng)});
            for (float t : inner)
                keys.push_back({t, 100.0f * unit(rng)});
            keys.push_back({duration, 100.0f * unit(rng)});
        }
        std::vector<std::vector<ValueKeyFrame *>> frames;
        RtAnimAnimation *anim = MakeValueAnimation(nodes, duration, &frames);
        ASSERT_NE(anim, nullptr);
        ASSERT_EQ(RtAnimAnimationGetNumNodes(anim), numNodes);
        RtAnimInterpolator *interp = RtAnimInterpolatorCreate(numNodes, sizeof(ValueInterpFrame));
        ASSERT_TRUE(RtAnimInterpolatorSetCurrentAnim(interp, anim));

        float model = 0.0f;
        for (int step = 0; step < 40; step++)
        {
            const int kind = static_cast<int>(rng() % 3);
            // About one step in eight is zero; the others reach up to three durations, enough for
            // several laps.
            const float amount = (rng() % 8 == 0 ? 0.0f : 3.0f * duration * unit(rng));
            if (kind == 0)
            {
                ASSERT_TRUE(RtAnimInterpolatorAddAnimTime(interp, amount));
                model = ModelForward(model, amount, duration);
            }
            else if (kind == 1)
            {
                ASSERT_TRUE(RtAnimInterpolatorSubAnimTime(interp, amount));
                model = ModelBack(model, amount, duration);
            }
            else
            {
                // Targets run from one duration before the start to twice the duration, so
                // wrapping is tried on both sides.
                const float target = amount - duration;
                ASSERT_TRUE(RtAnimInterpolatorSetCurrentTime(interp, target));
                // The move is modelled as a step by the difference, because now + (target - now)
                // can round to something other than the target.
                const float d = target - model;
                model = d < 0.0f ? ModelBack(model, -d, duration) : ModelForward(model, d, duration);
            }
            // Exact equality is intended; a tolerance could hide a different choice of pair near a
            // key.
            ASSERT_EQ(interp->currentTime, model) << "round " << round << " step " << step;
            for (int i = 0; i < numNodes; i++)
            {
                const size_t j = ModelPair(nodes[i], model);
                const ValueInterpFrame *node = Node(interp, i);
                ASSERT_EQ(node->keyFrame1, frames[i][j]) << "round " << round << " step " << step << " node " << i;
                ASSERT_EQ(node->keyFrame2, frames[i][j + 1]) << "round " << round << " step " << step << " node " << i;
                ASSERT_EQ(node->value, ValueAt(frames[i][j], frames[i][j + 1], model));
            }
        }
        RtAnimInterpolatorDestroy(interp);
        RtAnimAnimationDestroy(anim);
    }
    // None of the rounds may have set off a debug assertion.
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 0u);
}

} // namespace
} // namespace ostelin::test
