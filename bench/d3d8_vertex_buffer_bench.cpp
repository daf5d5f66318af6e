// The vertex-buffer manager on the stand-in's null device: 1,000 static meshes
// of 300 vertices (36 bytes each: position, normal, colour, one coordinate set)
// given blocks of the shared managed buffers, then given back in a shuffled
// order, so every give-back walks and merges the free list. Beside it the same
// 1,000 meshes each with a device buffer of its own, created and released: the
// work the manager saves. The buffers created per pass are reported (after the
// first pass the manager reuses its buffers and creates none).
//
// Then the same meshes instanced whole (an index buffer of 300 sorted indices
// each, the vertex block locked and filled by the instance callback) and their
// resource entries freed in the shuffled order: with pooled blocks, and with
// the driver's dynamic buffers instead.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "d3d8.h"
#include "d3d8_testctl.h"
#include "d3d8device.h"
#include "d3d8pipe.h"
#include "d3d8vertexbuffermanager.h"
#include "fake_world_platform.h"
#include "mesh_builder.h"
#include "rpworld.h"
#include "rwcore.h"
#include "rwd3d8.h"
#include "win32.h"

namespace
{

constexpr int kMeshes = 1000;
constexpr RwUInt32 kVertices = 300;
constexpr RwUInt32 kFVF = 0x152;

void DropMessage(RwDebugType, const RwChar *) {}

bool StartEngine()
{
    static const bool started = [] {
        D3D8TestUseProfile(D3D8TEST_PROFILE_FULL);
        static HWND window = Win32WindowCreateVirtual(640, 480, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
        if (!RwEngineInit(nullptr, 0, 0) || !RpWorldPluginAttach())
            return false;
        RwDebugSetHandler(DropMessage);
        return RwEngineOpen(&window) && RwEngineStart();
    }();
    return started;
}

// The give-back order: a fixed shuffle of the creation order.
std::vector<int> ShuffledOrder()
{
    std::vector<int> order(kMeshes);
    for (int i = 0; i < kMeshes; i++)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(1000));
    return order;
}

void BM_ManagerCreateAndGiveBack(benchmark::State &state)
{
    if (!StartEngine() || !_rxD3D8VertexBufferManagerOpen())
    {
        state.SkipWithError("engine or manager did not start");
        return;
    }
    const RwUInt32 size = kVertices * D3D8GetFVFVertexSize(kFVF);
    const std::vector<int> order = ShuffledOrder();
    std::vector<void *> buffers(kMeshes);
    std::vector<RwUInt32> bases(kMeshes);
    RwUInt32 createdBefore = 0;
    RwUInt32 createdFirstPass = 0;
    bool failed = false;
    for (auto _ : state)
    {
        for (int i = 0; i < kMeshes; i++)
            failed |= !_rxD3D8VertexBufferManagerCreate(kFVF, size, &buffers[i], &bases[i]);
        benchmark::DoNotOptimize(buffers.data());
        for (int i : order)
            _rxD3D8VertexBufferManagerDestroy(kFVF, size, buffers[i], bases[i]);
        if (createdFirstPass == 0)
        {
            RxD3D8VertexBufferManagerStats stats{};
            _rxD3D8VertexBufferManagerGetStats(&stats);
            createdFirstPass = stats.vertexBuffersCreated - createdBefore;
        }
    }
    RxD3D8VertexBufferManagerStats stats{};
    _rxD3D8VertexBufferManagerGetStats(&stats);
    if (failed || stats.blocksCreated != 0)
        state.SkipWithError("a request failed or a block was not given back");
    state.counters["buffers_first_pass"] = createdFirstPass;
    state.counters["buffers_total"] = stats.vertexBuffersCreated;
    state.SetItemsProcessed(state.iterations() * kMeshes);
    _rxD3D8VertexBufferManagerClose();
}
BENCHMARK(BM_ManagerCreateAndGiveBack)->Unit(benchmark::kMicrosecond);

void BM_OwnBufferPerMesh(benchmark::State &state)
{
    if (!StartEngine())
    {
        state.SkipWithError("engine did not start");
        return;
    }
    const RwUInt32 size = kVertices * D3D8GetFVFVertexSize(kFVF);
    const std::vector<int> order = ShuffledOrder();
    std::vector<IDirect3DVertexBuffer8 *> buffers(kMeshes);
    bool failed = false;
    for (auto _ : state)
    {
        for (int i = 0; i < kMeshes; i++)
            failed |= FAILED(_RwD3DDevice->CreateVertexBuffer(size, D3DUSAGE_WRITEONLY, kFVF, D3DPOOL_MANAGED,
                                                              &buffers[i]));
        benchmark::DoNotOptimize(buffers.data());
        for (int i : order)
            buffers[i]->Release();
    }
    if (failed)
        state.SkipWithError("a buffer could not be made");
    state.counters["buffers_per_pass"] = kMeshes;
    state.SetItemsProcessed(state.iterations() * kMeshes);
}
BENCHMARK(BM_OwnBufferPerMesh)->Unit(benchmark::kMicrosecond);

// The instance callback: a block of the mesh's vertices, locked and filled as the nodes do.
template <bool kPooled>
RwBool FillVertices(void *, D3D8MeshInstance *instance, RwBool)
{
    const RwUInt32 size = kVertices * D3D8GetFVFVertexSize(kFVF);
    instance->stride = static_cast<RwInt32>(D3D8GetFVFVertexSize(kFVF));
    instance->vertexShader = kFVF;
    instance->pooled = kPooled;
    const RwBool created = kPooled ? _rxD3D8VertexBufferManagerCreate(kFVF, size, &instance->vertexBuffer,
                                                                       &instance->baseIndex)
                                   : RwD3D8DynamicVertexBufferCreate(kFVF, size, &instance->vertexBuffer);
    if (!created)
        return FALSE;
    auto *buffer = static_cast<IDirect3DVertexBuffer8 *>(instance->vertexBuffer);
    BYTE *data = nullptr;
    if (FAILED(buffer->Lock(instance->baseIndex * static_cast<UINT>(instance->stride), size, &data, 0)))
        return FALSE;
    std::fill(data, data + size, static_cast<BYTE>(instance->numVertices));
    buffer->Unlock();
    return TRUE;
}

template <bool kPooled>
void BM_InstanceMeshes(benchmark::State &state)
{
    if (!StartEngine() || !_rxD3D8VertexBufferManagerOpen())
    {
        state.SkipWithError("engine or manager did not start");
        return;
    }
    // One triangle-list mesh of 100 triangles over 300 vertices, its triangles out of order.
    std::vector<RwUInt16> indices(kVertices);
    for (RwUInt32 i = 0; i < kVertices; i++)
        indices[i] = static_cast<RwUInt16>(kVertices - 1 - i);
    ostelin::test::MeshBlock meshes(rpMESHHEADERTRILIST, {{indices, nullptr}});
    const std::vector<int> order = ShuffledOrder();
    std::vector<RwResEntry *> entries(kMeshes, nullptr);
    bool failed = false;
    for (auto _ : state)
    {
        for (int i = 0; i < kMeshes; i++)
            failed |= !_rxD3D8Instance(&entries[i], &entries[i], &entries[i], meshes.Header(), FillVertices<kPooled>,
                                       FALSE);
        benchmark::DoNotOptimize(entries.data());
        for (int i : order)
            if (entries[i])
                RwResourcesFreeResEntry(entries[i]);
    }
    RxD3D8VertexBufferManagerStats stats{};
    _rxD3D8VertexBufferManagerGetStats(&stats);
    if (failed || stats.blocksCreated != 0)
        state.SkipWithError("an instancing failed or a block was not given back");
    state.counters["pooled_buffers_total"] = stats.vertexBuffersCreated;
    state.SetItemsProcessed(state.iterations() * kMeshes);
    _rxD3D8VertexBufferManagerClose();
}
BENCHMARK(BM_InstanceMeshes<true>)->Name("BM_InstanceMeshes/pooled")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InstanceMeshes<false>)->Name("BM_InstanceMeshes/dynamic")->Unit(benchmark::kMicrosecond);

} // namespace
