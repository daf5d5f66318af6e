// Bone matrices of one character skeleton: a 78-bone hierarchy in local space
// that also writes its bones' modelling matrices (the form every animated
// figure of the match uses), posed with standard key frames. BM_UpdateMatrices
// builds them with RpHAnimHierarchyUpdateMatrices; BM_UpdateMatricesByCalls
// does the same work node by node through the public calls (quaternion to
// matrix, product, copy into the bone's frame, the frame marked), the way the
// update did it when each step opened its own engine call; both leave the same
// bits. BM_BoneWorldMatrices brings all the bones' world matrices up to date,
// the products a read of one bone's world matrix costs after an update.
// BM_OneKeyWholeAgainstChanged: a held pose whose one key turns each frame (a
// head following the ball), rebuilt in whole and by the changed nodes alone,
// alternated frame by frame, each with the bones' world matrices brought up
// to date; the two must leave the same bits.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "quiet_engine.h"
#include "rphanim.h"

namespace
{

constexpr RwInt32 kBones = 78;

struct Skeleton
{
    RpHAnimHierarchy *hierarchy = nullptr;
    RwFrame *root = nullptr;
    std::vector<RwFrame *> bones; // node i's frame
};

// Nodes 1.. hang in chains of six under node 0: a chain's first node pushes node 0 and its
// last pops back to it; the last chain pushes nothing, so its last node pops to the
// hierarchy's own parent and the walk ends balanced.
std::vector<RwUInt32> NodeFlags()
{
    std::vector<RwUInt32> flags(kBones, 0);
    const RwInt32 lastChain = 1 + (kBones - 2) / 6 * 6;
    for (RwInt32 i = 1; i < kBones; i++) {
        const RwInt32 inChain = (i - 1) % 6;
        if (inChain == 0 && i != lastChain)
            flags[i] |= rpHANIMPUSHPARENTMATRIX;
        if (inChain == 5 || i == kBones - 1)
            flags[i] |= rpHANIMPOPPARENTMATRIX;
    }
    return flags;
}

Skeleton *MakeSkeleton()
{
    auto *s = new Skeleton;
    std::vector<RwUInt32> flags = NodeFlags();
    std::vector<RwInt32> ids(kBones);
    for (RwInt32 i = 0; i < kBones; i++)
        ids[i] = 1000 + i;
    s->hierarchy = RpHAnimHierarchyCreate(kBones, flags.data(), ids.data(),
                                          rpHANIMHIERARCHYLOCALSPACEMATRICES | rpHANIMHIERARCHYUPDATEMODELLINGMATRICES,
                                          sizeof(RpHAnimStdInterpFrame));
    if (!s->hierarchy || !RpHAnimHierarchySetKeyFrameCallBacks(s->hierarchy, rpHANIMSTDKEYFRAMETYPEID))
        return nullptr;
    for (RwInt32 i = 0; i < kBones; i++) {
        auto *frame = static_cast<RpHAnimStdInterpFrame *>(rtANIMGETINTERPFRAME(s->hierarchy->currentAnim, i));
        const float half = 0.01f * static_cast<float>(i + 1);
        const float ax = 0.48f, ay = 0.6f, az = 0.64f; // a unit axis
        frame->q.imag = {ax * std::sin(half), ay * std::sin(half), az * std::sin(half)};
        frame->q.real = std::cos(half);
        frame->t = {0.01f * static_cast<float>(i), 0.1f, -0.02f * static_cast<float>(i % 5)};
    }
    s->root = RwFrameCreate();
    RpHAnimFrameSetID(s->root, ids[0]);
    s->bones.push_back(s->root);
    for (RwInt32 i = 1; i < kBones; i++) {
        RwFrame *frame = RwFrameCreate();
        RpHAnimFrameSetID(frame, ids[i]);
        RwFrameAddChild(s->bones[i % 6 == 1 ? 0 : i - 1], frame);
        s->bones.push_back(frame);
    }
    RpHAnimFrameSetHierarchy(s->root, s->hierarchy);
    RpHAnimHierarchyAttach(s->hierarchy);
    return s;
}

Skeleton *GetSkeleton()
{
    static Skeleton *made = []() -> Skeleton * {
        if (!ostelin::test::StartQuietEngine([] { return RtAnimInitialize() == TRUE && RpHAnimPluginAttach() == TRUE; }))
            return nullptr;
        return MakeSkeleton();
    }();
    return made;
}

void BM_UpdateMatrices(benchmark::State &state)
{
    Skeleton *s = GetSkeleton();
    if (!s) {
        state.SkipWithError("the skeleton could not be made");
        return;
    }
    for (auto _ : state) {
        RpHAnimHierarchyUpdateMatrices(s->hierarchy);
        benchmark::DoNotOptimize(s->hierarchy->pMatrixArray[kBones - 1]);
    }
    state.SetItemsProcessed(state.iterations() * kBones);
}
BENCHMARK(BM_UpdateMatrices);

// The same matrices, frames and marks through one public call per step.
void BM_UpdateMatricesByCalls(benchmark::State &state)
{
    Skeleton *s = GetSkeleton();
    if (!s) {
        state.SkipWithError("the skeleton could not be made");
        return;
    }
    RpHAnimHierarchyUpdateMatrices(s->hierarchy);
    const std::vector<RwMatrix> reference(s->hierarchy->pMatrixArray, s->hierarchy->pMatrixArray + kBones);
    RpHAnimHierarchy *h = s->hierarchy;
    for (auto _ : state) {
        RwMatrix identity;
        RwMatrixSetIdentity(&identity);
        const RwMatrix *stack[rpHANIMMATRIXSTACKHEIGHT] = {&identity};
        RwInt32 top = 1;
        const RwMatrix *parent = &identity;
        for (RwInt32 i = 0; i < kBones; i++) {
            const auto *pose = static_cast<const RpHAnimStdInterpFrame *>(rtANIMGETINTERPFRAME(h->currentAnim, i));
            RwMatrix local;
            RtQuatUnitConvertToMatrix(&pose->q, &local);
            local.pos = pose->t;
            RwMatrixMultiply(&h->pMatrixArray[i], &local, parent);
            RwMatrixCopy(&h->pNodeInfo[i].pFrame->matrix, &local);
            RwFrameUpdateObjects(h->pNodeInfo[i].pFrame);
            const RwUInt32 flags = h->pNodeInfo[i].flags & (rpHANIMPOPPARENTMATRIX | rpHANIMPUSHPARENTMATRIX);
            if (flags == rpHANIMPOPPARENTMATRIX)
                parent = stack[--top];
            else if (flags == rpHANIMPUSHPARENTMATRIX) {
                stack[top++] = parent;
                parent = &h->pMatrixArray[i];
            } else if (flags == 0)
                parent = &h->pMatrixArray[i];
        }
        benchmark::DoNotOptimize(h->pMatrixArray[kBones - 1]);
    }
    if (std::memcmp(&reference[kBones - 1].pos, &h->pMatrixArray[kBones - 1].pos, sizeof(RwV3d)) != 0)
        state.SkipWithError("the calls made other matrices than the update");
    state.SetItemsProcessed(state.iterations() * kBones);
}
BENCHMARK(BM_UpdateMatricesByCalls);

void BM_BoneWorldMatrices(benchmark::State &state)
{
    Skeleton *s = GetSkeleton();
    if (!s) {
        state.SkipWithError("the skeleton could not be made");
        return;
    }
    RpHAnimHierarchyUpdateMatrices(s->hierarchy);
    for (auto _ : state) {
        RwFrameUpdateObjects(s->root); // every bone's world matrix stale again
        benchmark::DoNotOptimize(RwFrameGetLTM(s->bones[kBones - 1])->pos);
    }
    state.SetItemsProcessed(state.iterations() * kBones);
}
BENCHMARK(BM_BoneWorldMatrices);

// One key of a held pose turned each frame; side 0 rebuilds in whole, side 1 the changed nodes.
void BM_OneKeyWholeAgainstChanged(benchmark::State &state)
{
    Skeleton *s = GetSkeleton();
    if (!s) {
        state.SkipWithError("the skeleton could not be made");
        return;
    }
    RpHAnimHierarchy *h = s->hierarchy;
    constexpr RwInt32 kTurned = 3; // third node of the first chain: it and the three below it change
    std::vector<RwUInt8> changed(kBones, 0);
    changed[kTurned] = 1;
    auto *key = static_cast<RpHAnimStdInterpFrame *>(rtANIMGETINTERPFRAME(h->currentAnim, kTurned));
    const RtQuat turns[2] = {key->q, {{0.0f, std::sin(0.3f), 0.0f}, std::cos(0.3f)}};
    auto frame = [&](int side, int turn) {
        key->q = turns[turn];
        if (side == 0)
            RpHAnimHierarchyUpdateMatrices(h);
        else
            RpHAnimHierarchyUpdateChangedMatrices(h, changed.data());
        benchmark::DoNotOptimize(RwFrameGetLTM(s->bones[kBones - 1])->pos);
    };
    RpHAnimHierarchyUpdateMatrices(h);
    using Clock = std::chrono::steady_clock;
    double seconds[2] = {0.0, 0.0};
    int turn = 0;
    for (auto _ : state) {
        for (int side = 0; side < 2; side++) {
            const Clock::time_point t0 = Clock::now();
            frame(side, turn);
            seconds[side] += std::chrono::duration<double>(Clock::now() - t0).count();
        }
        turn ^= 1;
    }
    // Checked: the changed nodes' update after a turn leaves what the whole update leaves.
    frame(1, turn ^ 1);
    const std::vector<RwMatrix> part(h->pMatrixArray, h->pMatrixArray + kBones);
    std::vector<RwMatrix> partLtm;
    for (RwFrame *bone : s->bones)
        partLtm.push_back(*RwFrameGetLTM(bone));
    frame(0, turn ^ 1);
    for (RwInt32 i = 0; i < kBones; i++)
        for (auto row : {&RwMatrix::right, &RwMatrix::up, &RwMatrix::at, &RwMatrix::pos})
            if (std::memcmp(&(part[i].*row), &(h->pMatrixArray[i].*row), sizeof(RwV3d)) != 0 ||
                std::memcmp(&(partLtm[i].*row), &(RwFrameGetLTM(s->bones[i])->*row), sizeof(RwV3d)) != 0)
                return state.SkipWithError("the changed nodes' update left other matrices than the whole update");
    const double n = static_cast<double>(state.iterations());
    state.counters["whole_us"] = 1e6 * seconds[0] / n;
    state.counters["changed_us"] = 1e6 * seconds[1] / n;
    state.counters["changed_over_whole"] = seconds[0] > 0.0 ? seconds[1] / seconds[0] : 0.0;
}
BENCHMARK(BM_OneKeyWholeAgainstChanged);

} // namespace
