// Skinned characters drawn: the four characters of bench_skin (3,000 vertices
// and 40 bones each, half the vertices on one bone, 30% on two, 20% on four,
// here with 1,000 triangles) drawn each frame through the skin pipeline on the
// Direct3D 8 driver over the stand-in's null renderer, on the adapter with
// hardware transform and lighting (the dynamic buffer every draw) and on the
// one without (a managed range locked every draw).
//
// Beside them, the same atomics drawn through the world's default atomic
// pipeline (instanced once, so only the draw remains), and the blend alone into
// memory of the same 24-byte layout. Every variant animates the same
// hierarchies by 1/60 s and rebuilds their matrices each frame, so skin minus
// default is what drawing skinned adds, to be held against the blend alone.
// After the timed frames, one more frame checks what the skin pipeline wrote
// into each character's vertex buffer, and what the blend alone wrote, against
// the skin computed in double precision.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "d3d8_testctl.h"
#include "d3d8pipe.h"
#include "rwd3d8.h"
#include "skin_characters.h"
#include "skinpriv.h"
#include "win32.h"

namespace
{

using namespace ostelin::bench;

constexpr RwInt32 kCharacters = 4;
constexpr RwInt32 kTriangles = 1000;
constexpr RwUInt32 kStride = 24;

enum Variant
{
    kSkinPipeline = 0,
    kDefaultPipeline = 1,
    kBlendOnly = 2,
};

struct Scene
{
    RwCamera *camera = nullptr;
    RwFrame *cameraFrame = nullptr;
    RwRaster *raster = nullptr;
    RtAnimAnimation *animation = nullptr;
    RpMaterial *material = nullptr;
    std::vector<RpAtomic *> atomics;
    std::vector<RpHAnimHierarchy *> hierarchies;
    std::vector<RwFrame *> frames;
    std::vector<RwUInt8> memory; // the blend-only target
};

RpAtomic *MakeCharacter(Scene &s, RwInt32 index)
{
    RwFrame *frame = RwFrameCreate();
    RpGeometry *geometry = RpGeometryCreate(kVertices, kTriangles, rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS);
    RpAtomic *atomic = RpAtomicCreate();
    std::vector<RwUInt32> flags(kBones, 0);
    flags.back() = rpHANIMPOPPARENTMATRIX;
    RpHAnimHierarchy *hierarchy =
        RpHAnimHierarchyCreate(kBones, flags.data(), nullptr, 0, sizeof(RpHAnimStdInterpFrame));
    if (!frame || !geometry || !atomic || !hierarchy)
        return nullptr;
    s.frames.push_back(frame);
    s.hierarchies.push_back(hierarchy);
    s.atomics.push_back(atomic);
    RwV3d place{static_cast<RwReal>(index), 0, 5};
    RwFrameTranslate(frame, &place, rwCOMBINEREPLACE);
    RpMorphTarget *target = &geometry->morphTarget[0];
    RwUInt32 seed = 77u + static_cast<RwUInt32>(index);
    FillVertices(target, seed);
    RpTriangle *triangles = RpGeometryGetTriangles(geometry);
    for (RwInt32 t = 0; t < kTriangles; t++)
    {
        const auto a = static_cast<RwUInt16>(3 * t);
        RpGeometryTriangleSetVertexIndices(geometry, &triangles[t], a, static_cast<RwUInt16>(a + 1),
                                           static_cast<RwUInt16>(a + 2));
        RpGeometryTriangleSetMaterial(geometry, &triangles[t], s.material);
    }
    RpGeometryUnlock(geometry);
    const bool skinned = RpSkinGeometrySetSkin(geometry, MakeSkin(seed)) != nullptr;
    RpAtomicSetGeometry(atomic, geometry, 0);
    RpGeometryDestroy(geometry); // the atomic holds it
    RpAtomicSetFrame(atomic, frame);
    RpSkinAtomicSetHAnimHierarchy(atomic, hierarchy);
    RpHAnimFrameSetHierarchy(frame, hierarchy);
    RpHAnimHierarchySetCurrentAnim(hierarchy, s.animation);
    RpHAnimHierarchyAddAnimTime(hierarchy, 0.25f * static_cast<RwReal>(index));
    RpHAnimHierarchyUpdateMatrices(hierarchy);
    return skinned ? RpSkinAtomicSetType(atomic, rpSKINTYPEGENERIC) : nullptr;
}

bool StartScene(Scene &s, D3D8TestProfile profile)
{
    D3D8TestUseProfile(profile);
    static HWND window = Win32WindowCreateVirtual(640, 480, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
    if (!RwEngineInit(nullptr, 0, 4u << 20) || !RtAnimInitialize() || !RpWorldPluginAttach() ||
        !RpHAnimPluginAttach() || !RpSkinPluginAttach() || !RwEngineOpen(&window) || !RwEngineStart())
        return false;
    s.camera = RwCameraCreate();
    s.cameraFrame = RwFrameCreate();
    RwCameraSetFrame(s.camera, s.cameraFrame);
    s.raster = RwRasterCreate(64, 64, 0, rwRASTERTYPECAMERA);
    RwCameraSetRaster(s.camera, s.raster);
    s.animation = MakeAnimation();
    s.material = RpMaterialCreate();
    if (!s.animation || !s.material)
        return false;
    for (RwInt32 i = 0; i < kCharacters; i++)
        if (!MakeCharacter(s, i))
            return false;
    s.memory.assign(static_cast<size_t>(kVertices) * kStride, 0);
    return true;
}

void StopScene(Scene &s)
{
    for (RpAtomic *atomic : s.atomics)
        RpAtomicDestroy(atomic);
    for (RpHAnimHierarchy *hierarchy : s.hierarchies)
        RpHAnimHierarchyDestroy(hierarchy);
    for (RwFrame *frame : s.frames)
        RwFrameDestroy(frame);
    if (s.material)
        RpMaterialDestroy(s.material);
    if (s.animation)
        RtAnimAnimationDestroy(s.animation);
    if (s.camera)
    {
        RwCameraSetRaster(s.camera, nullptr);
        RwRasterDestroy(s.raster);
        RwCameraSetFrame(s.camera, nullptr);
        RwCameraDestroy(s.camera);
        RwFrameDestroy(s.cameraFrame);
    }
    s = Scene();
    if (RwEngineInstance)
    {
        if (RWSRCGLOBAL(engineStatus) == rwENGINESTATUSSTARTED)
            RwEngineStop();
        if (RWSRCGLOBAL(engineStatus) == rwENGINESTATUSOPENED)
            RwEngineClose();
        RwEngineTerminate();
    }
}

// The blend the skin pipeline wrote into the atomic's vertex buffer, checked against its skin.
double DrawnError(RpAtomic *atomic)
{
    RpGeometry *geometry = RpAtomicGetGeometry(atomic);
    RwResEntry *entry = geometry->numMorphTargets == 1 ? geometry->repEntry : atomic->repEntry;
    if (!entry)
        return HUGE_VAL;
    const D3D8MeshInstance *first = D3D8InstanceHeaderGetMeshes(reinterpret_cast<D3D8InstanceHeader *>(entry + 1));
    auto *buffer = static_cast<IDirect3DVertexBuffer8 *>(first->vertexBuffer);
    if (!buffer)
        return HUGE_VAL;
    const auto stride = static_cast<UINT>(first->stride);
    BYTE *data = nullptr;
    if (FAILED(buffer->Lock(stride * (first->baseIndex - first->firstVertex), stride * kVertices, &data,
                            D3DLOCK_READONLY)))
        return HUGE_VAL;
    const double error = BlendError(atomic, data, stride, 12);
    buffer->Unlock();
    return error;
}

// A frame of the four characters: 1/60 s of animation and their matrices, then the variant's work.
void BM_SkinnedCharactersDrawn(benchmark::State &state)
{
    const auto profile = static_cast<D3D8TestProfile>(state.range(0));
    const auto variant = static_cast<Variant>(state.range(1));
    Scene s;
    if (!StartScene(s, profile))
    {
        StopScene(s);
        state.SkipWithError("the engine or the characters could not be made");
        return;
    }
    const char *labels[] = {"skin pipeline", "default pipeline", "blend alone"};
    state.SetLabel(std::string(profile == D3D8TEST_PROFILE_FULL ? "full, " : "minimal, ") + labels[variant]);
    for (RpAtomic *atomic : s.atomics)
        if (variant == kDefaultPipeline)
            RpAtomicSetPipeline(atomic, nullptr);
    const rpSkinBlendTarget memory = {s.memory.data(), s.memory.data() + 12, kStride};
    bool failed = false;
    for (auto _ : state)
    {
        if (!RwCameraBeginUpdate(s.camera))
        {
            failed = true;
            break;
        }
        for (size_t i = 0; i < s.atomics.size(); i++)
        {
            RpHAnimHierarchyAddAnimTime(s.hierarchies[i], 1.0f / 60.0f);
            RpHAnimHierarchyUpdateMatrices(s.hierarchies[i]);
            if (variant == kBlendOnly)
                failed |= !_rpSkinMatBlendAtomic(s.atomics[i], &memory);
            else
                failed |= RpAtomicRender(s.atomics[i]) == nullptr;
        }
        RwCameraEndUpdate(s.camera);
        benchmark::ClobberMemory();
    }
    // One more frame, checked: what each character's blend wrote, in its vertex buffer or in memory.
    double worst = 0.0;
    if (!failed && variant != kDefaultPipeline && RwCameraBeginUpdate(s.camera))
    {
        RWSRCGLOBAL(renderFrame)++;
        for (size_t i = 0; i < s.atomics.size(); i++)
        {
            RpHAnimHierarchyAddAnimTime(s.hierarchies[i], 1.0f / 60.0f);
            RpHAnimHierarchyUpdateMatrices(s.hierarchies[i]);
            if (variant == kBlendOnly)
            {
                failed |= !_rpSkinMatBlendAtomic(s.atomics[i], &memory);
                worst = std::fmax(worst, BlendError(s.atomics[i], s.memory.data(), kStride, 12));
            }
            else
            {
                failed |= RpAtomicRender(s.atomics[i]) == nullptr;
                worst = std::fmax(worst, DrawnError(s.atomics[i]));
            }
        }
        RwCameraEndUpdate(s.camera);
    }
    StopScene(s);
    if (failed)
        return state.SkipWithError("a frame failed");
    state.counters["max_error"] = worst;
    if (worst > kBlendTolerance)
        return state.SkipWithError(("blended vertices off by " + std::to_string(worst)).c_str());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kCharacters * kVertices);
}
BENCHMARK(BM_SkinnedCharactersDrawn)
    ->ArgsProduct({{D3D8TEST_PROFILE_FULL, D3D8TEST_PROFILE_MINIMAL}, {kSkinPipeline, kDefaultPipeline, kBlendOnly}});

// The skinned draw and the blend alone alternated frame by frame in one run, on one scene: the
// ratio of the two (goal on the minimal profile: at most 1.5).
void BM_SkinnedDrawAgainstBlend(benchmark::State &state)
{
    const auto profile = static_cast<D3D8TestProfile>(state.range(0));
    Scene s;
    if (!StartScene(s, profile))
    {
        StopScene(s);
        state.SkipWithError("the engine or the characters could not be made");
        return;
    }
    state.SetLabel(profile == D3D8TEST_PROFILE_FULL ? "full" : "minimal");
    const rpSkinBlendTarget memory = {s.memory.data(), s.memory.data() + 12, kStride};
    using Clock = std::chrono::steady_clock;
    double drawSeconds = 0.0, blendSeconds = 0.0;
    bool failed = false;
    for (auto _ : state)
    {
        for (int side = 0; side < 2 && !failed; side++)
        {
            const Clock::time_point t0 = Clock::now();
            if (!RwCameraBeginUpdate(s.camera))
            {
                failed = true;
                break;
            }
            for (size_t i = 0; i < s.atomics.size(); i++)
            {
                RpHAnimHierarchyAddAnimTime(s.hierarchies[i], 1.0f / 60.0f);
                RpHAnimHierarchyUpdateMatrices(s.hierarchies[i]);
                if (side == 0)
                    failed |= RpAtomicRender(s.atomics[i]) == nullptr;
                else
                    failed |= !_rpSkinMatBlendAtomic(s.atomics[i], &memory);
            }
            RwCameraEndUpdate(s.camera);
            benchmark::ClobberMemory();
            (side == 0 ? drawSeconds : blendSeconds) += std::chrono::duration<double>(Clock::now() - t0).count();
        }
    }
    StopScene(s);
    if (failed)
        return state.SkipWithError("a frame failed");
    const double n = static_cast<double>(state.iterations());
    state.counters["draw_us"] = 1e6 * drawSeconds / n;
    state.counters["blend_us"] = 1e6 * blendSeconds / n;
    state.counters["draw_over_blend"] = blendSeconds > 0.0 ? drawSeconds / blendSeconds : 0.0;
}
BENCHMARK(BM_SkinnedDrawAgainstBlend)->Arg(D3D8TEST_PROFILE_FULL)->Arg(D3D8TEST_PROFILE_MINIMAL);

} // namespace
