// The animation test fixture and its value scheme.
#include "anim_fixture.h"

#include <algorithm>
#include <cstring>

namespace ostelin::test
{

// ValueInterpolate alone raises this count, so a direct call of ValueAt by a test leaves it
// unchanged. SetUp zeroes it, and a test that measures the work of one move zeroes it again just
// before that move.
int g_ValueInterpolations = 0;

namespace
{

void ValueApply(void *result, void *iFrame)
{
    static_cast<RwMatrix *>(result)->pos.x = static_cast<ValueInterpFrame *>(iFrame)->value;
}

// Alpha 0 gives in1 and alpha 1 gives in2; values 0 and 10 with alpha 0.25 give 2.5. Both inputs
// are read before the result is stored, so out may be one of the inputs.
void ValueBlend(void *out, void *in1, void *in2, RwReal alpha)
{
    const RwReal a = static_cast<ValueInterpFrame *>(in1)->value, b = static_cast<ValueInterpFrame *>(in2)->value;
    static_cast<ValueInterpFrame *>(out)->value = a + (b - a) * alpha;
}

void ValueInterpolate(void *out, void *in1, void *in2, RwReal time, void *)
{
    g_ValueInterpolations++;
    // Going through ValueAt lets a test compute the expected value with the same float operations
    // and compare it with exact equality.
    static_cast<ValueInterpFrame *>(out)->value =
        ValueAt(static_cast<ValueKeyFrame *>(in1), static_cast<ValueKeyFrame *>(in2), time);
}

void ValueAdd(void *out, void *in1, void *in2)
{
    static_cast<ValueInterpFrame *>(out)->value =
        static_cast<ValueInterpFrame *>(in1)->value + static_cast<ValueInterpFrame *>(in2)->value;
}

// With one float per key, making a key relative to the start pose is a subtraction: key value 9
// against a start value of 5 becomes 4. The two arguments have different layouts, a key frame and
// an interpolated frame, hence the different casts.
void ValueMulRecip(void *frame, void *start)
{
    static_cast<ValueKeyFrame *>(frame)->value -= static_cast<ValueInterpFrame *>(start)->value;
}

RtAnimAnimation *ValueStreamRead(RwStream *stream, RtAnimAnimation *animation)
{
    ValueKeyFrame *frames = static_cast<ValueKeyFrame *>(animation->pFrames);
    for (RwInt32 i = 0; i < animation->numFrames; i++)
    {
        RwReal reals[2];
        RwInt32 prev;
        // A short read ends the loop at once with null. The animation is then partly filled and is
        // not freed here.
        if (!RwStreamReadReal(stream, reals, sizeof(reals)) || !RwStreamReadInt32(stream, &prev, sizeof(prev)))
            return nullptr;
        // The word is a byte offset in stream frames, so 24 means frame 24 / 12 = 2. As unsigned,
        // -1 becomes 0xFFFFFFFF and divides to 357913941, which the test below turns into no link.
        const RwUInt32 index = static_cast<RwUInt32>(prev) / kValueStreamFrame;
        frames[i].time = reals[0];
        frames[i].value = reals[1];
        // A link is accepted just when it points to an earlier frame. Links to the frame itself or
        // to a later one become null, so a backward walk over the frames read here must end.
        frames[i].prevFrame = index < static_cast<RwUInt32>(i) ? &frames[index] : nullptr;
    }
    return animation;
}

RwBool ValueStreamWrite(const RtAnimAnimation *animation, RwStream *stream)
{
    const ValueKeyFrame *frames = static_cast<const ValueKeyFrame *>(animation->pFrames);
    for (RwInt32 i = 0; i < animation->numFrames; i++)
    {
        const RwReal reals[2] = {frames[i].time, frames[i].value};
        // The pointer difference counts frames and is scaled by the stream size, not by
        // sizeof(ValueKeyFrame), so the file doesn't depend on pointer width. prevFrame must point
        // into this same array.
        const RwInt32 prev =
            frames[i].prevFrame ? static_cast<RwInt32>((frames[i].prevFrame - frames) * kValueStreamFrame) : -1;
        if (!RwStreamWriteReal(stream, reals, sizeof(reals)) || !RwStreamWriteInt32(stream, &prev, sizeof(prev)))
            return FALSE;
    }
    return TRUE;
}

RwInt32 ValueStreamGetSize(const RtAnimAnimation *animation) { return animation->numFrames * kValueStreamFrame; }

} // namespace

RwReal ValueAt(const ValueKeyFrame *k1, const ValueKeyFrame *k2, RwReal time)
{
    // Two keys at the same time would divide by zero below, so the later key's value is taken.
    if (k2->time == k1->time)
        return k2->value;
    // The factor isn't clamped: keys (0, 0) and (0.5, 5) at time 0.75 give 1.5 and a value of 7.5.
    const RwReal f = (time - k1->time) / (k2->time - k1->time);
    return k1->value + (k2->value - k1->value) * f;
}

RtAnimInterpolatorInfo ValueSchemeInfo(RwInt32 customDataSize)
{
    RtAnimInterpolatorInfo info{};
    info.typeID = kValueScheme;
    info.interpKeyFrameSize = sizeof(ValueInterpFrame);
    info.animKeyFrameSize = sizeof(ValueKeyFrame);
    info.keyFrameApplyCB = ValueApply;
    info.keyFrameBlendCB = ValueBlend;
    info.keyFrameInterpolateCB = ValueInterpolate;
    info.keyFrameAddCB = ValueAdd;
    info.keyFrameMulRecipCB = ValueMulRecip;
    info.keyFrameStreamReadCB = ValueStreamRead;
    info.keyFrameStreamWriteCB = ValueStreamWrite;
    info.keyFrameStreamGetSizeCB = ValueStreamGetSize;
    info.customDataSize = customDataSize;
    return info;
}

RtAnimAnimation *MakeValueAnimation(const std::vector<NodeKeys> &nodes, RwReal duration,
                                    std::vector<std::vector<ValueKeyFrame *>> *order)
{
    const size_t n = nodes.size();
    // Each later key (node, index >= 2) is needed from the time of the key before it.
    struct Later
    {
        size_t node, index;
        float from;
    };
    std::vector<Later> later;
    // Two frames per node are counted here and the loop adds the rest: nodes with 3 and 2 keys
    // make 4 + 1 = 5 frames.
    size_t total = 2 * n;
    for (size_t i = 0; i < n; i++)
        for (size_t k = 2; k < nodes[i].size(); k++, total++)
            later.push_back({i, k, nodes[i][k - 1].time});
    // The sort must be stable. Keys of one node with equal times then stay in index order, and
    // place needs key k - 1 of a node to be placed before key k.
    std::stable_sort(later.begin(), later.end(), [](const Later &a, const Later &b) { return a.from < b.from; });

    RtAnimAnimation *animation = RtAnimAnimationCreate(kValueScheme, static_cast<RwInt32>(total), 0, duration);
    if (!animation)
        return nullptr;
    ValueKeyFrame *frames = static_cast<ValueKeyFrame *>(animation->pFrames);
    std::vector<std::vector<ValueKeyFrame *>> placed(n);
    auto place = [&](size_t slot, size_t node, size_t k) {
        ValueKeyFrame &f = frames[slot];
        f.time = nodes[node][k].time;
        f.value = nodes[node][k].value;
        f.prevFrame = k ? placed[node][k - 1] : nullptr;
        placed[node].push_back(&f);
    };
    for (size_t i = 0; i < n; i++)
        place(i, i, 0);
    // Second keys follow all the first keys, so frame n is the first one that links back to frame
    // 0.
    for (size_t i = 0; i < n; i++)
        place(n + i, i, 1);
    for (size_t j = 0; j < later.size(); j++)
        place(2 * n + j, later[j].node, later[j].index);
    // These pointers lead into the animation's own frames, so a test can edit keys through them
    // until the animation is destroyed.
    if (order)
        *order = placed;
    return animation;
}

void PutWord(Bytes &b, std::uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutReal(Bytes &b, float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    PutWord(b, bits);
}

// A negative length means the payload's real size; another value is written as given, even if it
// disagrees with the payload. The 64-bit parameter keeps 0xFFFFFFFF apart from -1.
Bytes AnimChunk(const Bytes &payload, std::int64_t length)
{
    Bytes b;
    PutWord(b, rwID_ANIMANIMATION);
    PutWord(b, static_cast<std::uint32_t>(length < 0 ? static_cast<std::int64_t>(payload.size()) : length));
    PutWord(b, 0x1400FFFF);  // version 0x35000, build 0xFFFF
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

Bytes AnimHeader(std::int32_t version, std::int32_t typeID, std::int32_t numFrames, std::int32_t flags, float duration)
{
    Bytes b;
    PutWord(b, static_cast<std::uint32_t>(version));
    PutWord(b, static_cast<std::uint32_t>(typeID));
    PutWord(b, static_cast<std::uint32_t>(numFrames));
    PutWord(b, static_cast<std::uint32_t>(flags));
    PutReal(b, duration);
    return b;
}

// The toolkit attaches before the engine opens, because RenderWare takes plugin registrations only
// until then. The scheme comes after the start, since closing the engine empties the registry.
// Errors, messages and the count are cleared last, so a test doesn't see traces of the setup.
void AnimTest::SetUp()
{
    static int openParams = 0;
    ASSERT_TRUE(EngineInitForTest(kFreeListMode));
    ASSERT_TRUE(RtAnimInitialize());
    ASSERT_TRUE(RwEngineOpen(&openParams));
    ASSERT_TRUE(RwEngineStart());
    MemoryFiles::Get().Install();
    const RtAnimInterpolatorInfo info = ValueSchemeInfo();
    ASSERT_TRUE(RtAnimRegisterInterpolationScheme(&info));
    DebugRecorder::Get().Clear();
    g_ValueInterpolations = 0;
    TakeError();
}

void AnimTest::TearDown()
{
    EXPECT_EQ(MemoryFiles::Get().openHandles, 0) << "a file was left open";
    EngineShutdownForTest();
    // Checked after the shutdown, because the engine holds blocks of its own while it runs.
    EXPECT_EQ(TestMemory::Get().live.size(), 0u) << "blocks still allocated after the engine terminated";
}

bool AnimTest::Restart()
{
    static int openParams = 0;
    return RwEngineStop() && RwEngineClose() && RwEngineOpen(&openParams) && RwEngineStart();
}

RwInt32 AnimTest::TakeError()
{
    RwError error{};
    RwErrorGet(&error);
    return error.errorCode == E_RW_NOERROR ? 0 : error.errorCode;
}

} // namespace ostelin::test
