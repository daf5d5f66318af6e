// Costs every animated character pays each frame: synchronising a moved
// hierarchy (10,000 frames, depth 8) and the 4x4 matrix product behind it.
// The engine runs on the tests' fake device.
#include <benchmark/benchmark.h>

#include <vector>

#include "quiet_engine.h"
#include "rwcore.h"

namespace
{

// Starts the engine once for the whole program.
bool EngineStarted()
{
    static const bool started = ostelin::test::StartQuietEngine();
    return started;
}

// Every frame turned and moved a little, so each world matrix is a real product.
void Place(RwFrame *frame, int i)
{
    const RwV3d axis = {0.3f, 1.0f, 0.2f};
    const RwV3d move = {0.1f * (i % 7), 0.5f, -0.05f * (i % 5)};
    RwFrameRotate(frame, &axis, 5.0f + (i % 11), rwCOMBINEREPLACE);
    RwFrameTranslate(frame, &move, rwCOMBINEPOSTCONCAT);
}

// A tree of `total` frames, three children a frame down to depth 7 and the
// rest spread over depth 8.
RwFrame *BuildTree(int total)
{
    std::vector<RwFrame *> level = {RwFrameCreate()};
    RwFrame *root = level[0];
    Place(root, 0);
    int made = 1;
    for (int depth = 1; depth <= 8 && made < total; depth++) {
        std::vector<RwFrame *> next;
        const int wanted = depth < 8 ? static_cast<int>(level.size()) * 3 : total - made;
        for (int k = 0; k < wanted && made < total; k++, made++) {
            RwFrame *child = RwFrameCreate();
            Place(child, made);
            RwFrameAddChild(level[k % level.size()], child);
            next.push_back(child);
        }
        level = std::move(next);
    }
    _rwFrameSyncDirty();
    return root;
}

void BM_SyncMovedHierarchy(benchmark::State &state)
{
    if (!EngineStarted()) {
        state.SkipWithError("engine did not start");
        return;
    }
    const int total = static_cast<int>(state.range(0));
    RwFrame *root = BuildTree(total);
    if (RwFrameCount(root) != total) {
        state.SkipWithError("tree has the wrong size");
        return;
    }
    const RwV3d step = {0.001f, 0.0f, 0.0f};
    for (auto _ : state) {
        RwFrameTranslate(root, &step, rwCOMBINEPOSTCONCAT);
        _rwFrameSyncDirty();
    }
    benchmark::DoNotOptimize(RwFrameGetLTM(root->child)->pos.x);
    state.SetItemsProcessed(state.iterations() * total);
    state.counters["frames"] = total;
    RwFrameDestroyHierarchy(root);
}
BENCHMARK(BM_SyncMovedHierarchy)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_MatrixMultiply(benchmark::State &state)
{
    if (!EngineStarted()) {
        state.SkipWithError("engine did not start");
        return;
    }
    RwMatrix a;
    RwMatrix b;
    const RwV3d axis = {1.0f, 2.0f, 3.0f};
    const RwV3d move = {4.0f, 5.0f, 6.0f};
    RwMatrixRotate(&a, &axis, 25.0f, rwCOMBINEREPLACE);
    RwMatrixTranslate(&a, &move, rwCOMBINEPOSTCONCAT);
    RwMatrixRotate(&b, &move, 40.0f, rwCOMBINEREPLACE);
    RwMatrixTranslate(&b, &axis, rwCOMBINEPOSTCONCAT);
    RwMatrix out[2];
    for (auto _ : state) {
        RwMatrixMultiply(&out[0], &a, &b);
        RwMatrixMultiply(&out[1], &out[0], &b);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_MatrixMultiply);

} // namespace
