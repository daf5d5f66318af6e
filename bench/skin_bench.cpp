// Skinning, the characters' largest per-frame cost: four characters of 3,000
// vertices and 40 bones (half the vertices on one bone with weight 1.0, 30% on
// two, 20% on four), blended into a 32-byte vertex layout (position, normal,
// 8 more bytes) on the generic and the SSE route.
//
// Beside them, with the same vertices, the same layout and the same work
// otherwise, a plain scalar loop writes every vertex moved by one matrix: the
// least a processor skinner can do. BM_SkinBlend times the blend alone over
// prepared matrices; BM_SkinFrame a whole frame per character (1/60 s of
// animation, the bone matrices, the preparation and the blend). Both check the
// vertices of the last blend against the skin, computed in double precision.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "quiet_engine.h"
#include "skin_characters.h"
#include "skinpriv.h"

namespace
{

using namespace ostelin::bench;

constexpr RwInt32 kCharacters = 4;
constexpr RwUInt32 kStride = 32;

struct Character
{
    RwFrame *frame = nullptr;
    RpGeometry *geometry = nullptr;
    RpAtomic *atomic = nullptr;
    RpHAnimHierarchy *hierarchy = nullptr;
    std::vector<RwUInt8> vertices;  // kVertices x kStride
};

struct Fixture
{
    RtAnimAnimation *animation = nullptr;
    Character characters[kCharacters];
};

bool MakeCharacter(Character &c, RtAnimAnimation *animation, RwInt32 index)
{
    c.frame = RwFrameCreate();
    c.geometry = RpGeometryCreate(kVertices, 0, rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS);
    c.atomic = RpAtomicCreate();
    std::vector<RwUInt32> flags(kBones, 0);
    flags.back() = rpHANIMPOPPARENTMATRIX;
    c.hierarchy = RpHAnimHierarchyCreate(kBones, flags.data(), nullptr, 0, sizeof(RpHAnimStdInterpFrame));
    if (!c.frame || !c.geometry || !c.atomic || !c.hierarchy)
        return false;
    RwMatrix place;
    RwMatrixSetIdentity(&place);
    place.pos = {static_cast<RwReal>(index), 0, 5};
    RwMatrixUpdate(&place);
    *RwFrameGetMatrix(c.frame) = place;
    RwFrameUpdateObjects(c.frame);
    RpMorphTarget *target = &c.geometry->morphTarget[0];
    RwUInt32 seed = 77u + static_cast<RwUInt32>(index);
    FillVertices(target, seed);
    if (!RpSkinGeometrySetSkin(c.geometry, MakeSkin(seed)))
        return false;
    RpAtomicSetGeometry(c.atomic, c.geometry, 0);
    RpAtomicSetFrame(c.atomic, c.frame);
    RpSkinAtomicSetHAnimHierarchy(c.atomic, c.hierarchy);
    RpHAnimFrameSetHierarchy(c.frame, c.hierarchy);
    RpHAnimHierarchySetCurrentAnim(c.hierarchy, animation);
    RpHAnimHierarchyAddAnimTime(c.hierarchy, 0.25f * static_cast<RwReal>(index));
    RpHAnimHierarchyUpdateMatrices(c.hierarchy);
    c.vertices.assign(static_cast<size_t>(kVertices) * kStride, 0);
    return true;
}

const Fixture *GetFixture()
{
    static Fixture *made = []() -> Fixture * {
        auto attach = [] {
            return RtAnimInitialize() && RpWorldPluginAttach() && RpHAnimPluginAttach() && RpSkinPluginAttach();
        };
        if (!ostelin::test::StartQuietEngine(attach))
            return nullptr;
        auto *f = new Fixture;
        f->animation = MakeAnimation();
        if (!f->animation)
            return nullptr;
        for (RwInt32 i = 0; i < kCharacters; i++)
            if (!MakeCharacter(f->characters[i], f->animation, i))
                return nullptr;
        return f;
    }();
    return made;
}

rpSkinBlendTarget TargetOf(const Character &c)
{
    auto *bytes = const_cast<RwUInt8 *>(c.vertices.data());
    return {bytes, bytes + 12, kStride};
}

// Every character's last blend checked against its skin; false, with the case's error, when one is off.
bool BlendsChecked(benchmark::State &state, const Fixture &f)
{
    double worst = 0.0;
    for (const Character &c : f.characters)
        worst = std::fmax(worst, BlendError(c.atomic, c.vertices.data(), kStride, 12));
    state.counters["max_error"] = worst;
    if (worst <= kBlendTolerance)
        return true;
    state.SkipWithError(("blended vertices off by " + std::to_string(worst)).c_str());
    return false;
}

const char *RouteLabel(rpSkinRoute route) { return route == rpSKINROUTESSE ? "SSE" : "generic"; }

// One matrix, scalar, into the same layout: the floor the blend is measured against.
void BM_PlainTransformLoop(benchmark::State &state)
{
    const Fixture *f = GetFixture();
    if (!f)
    {
        state.SkipWithError("engine did not start");
        return;
    }
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    const RwV3d axis = {0.3f, 1.0f, 0.2f};
    RwMatrixRotate(&m, &axis, 35.0f, rwCOMBINEREPLACE);
    m.pos = {0.5f, 1.0f, -2.0f};
    for (auto _ : state)
    {
        for (const Character &c : f->characters)
        {
            const RpMorphTarget *target = &c.geometry->morphTarget[0];
            const rpSkinBlendTarget dst = TargetOf(c);
            for (RwInt32 v = 0; v < kVertices; v++)
            {
                const RwV3d &p = target->verts[v];
                const RwV3d &n = target->normals[v];
                const RwReal out[6] = {
                    p.x * m.right.x + p.y * m.up.x + p.z * m.at.x + m.pos.x,
                    p.x * m.right.y + p.y * m.up.y + p.z * m.at.y + m.pos.y,
                    p.x * m.right.z + p.y * m.up.z + p.z * m.at.z + m.pos.z,
                    n.x * m.right.x + n.y * m.up.x + n.z * m.at.x,
                    n.x * m.right.y + n.y * m.up.y + n.z * m.at.y,
                    n.x * m.right.z + n.y * m.up.z + n.z * m.at.z,
                };
                std::memcpy(dst.vertices + static_cast<size_t>(v) * kStride, out, sizeof(out));
            }
            benchmark::DoNotOptimize(dst.vertices);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kCharacters * kVertices);
}
BENCHMARK(BM_PlainTransformLoop);

// The blend alone, over matrices prepared once per character for the route.
void BM_SkinBlend(benchmark::State &state)
{
    const Fixture *f = GetFixture();
    if (!f)
    {
        state.SkipWithError("engine did not start");
        return;
    }
    const auto route = static_cast<rpSkinRoute>(state.range(0));
    state.SetLabel(RouteLabel(route));
    _rpSkinSetRoute(route);
    struct alignas(16) Slots
    {
        RwMatrix m[rpSKINMAXNUMBEROFMATRICES];
    };
    std::vector<Slots> prepared(kCharacters);
    for (RwInt32 i = 0; i < kCharacters; i++)
    {
        const Character &c = f->characters[i];
        RpSkin *skin = RpSkinGeometryGetSkin(c.geometry);
        RWSRCGLOBAL(renderFrame)++;
        RwMatrix *cache = route == rpSKINROUTESSE ? _rwD3D8SkinPrepareMatrix(c.atomic, skin, c.hierarchy)
                                                  : _rwD3D8SkinPrepareMatrixTransposed(c.atomic, skin, c.hierarchy);
        std::memcpy(prepared[static_cast<size_t>(i)].m, cache, sizeof(Slots));
    }
    for (auto _ : state)
    {
        for (RwInt32 i = 0; i < kCharacters; i++)
        {
            const Character &c = f->characters[i];
            const rpSkinBlendTarget dst = TargetOf(c);
            const RpMorphTarget *target = &c.geometry->morphTarget[0];
            _rpSkinBlendVariant(RpSkinGeometryGetSkin(c.geometry), prepared[static_cast<size_t>(i)].m, &dst,
                                target->verts, target->normals);
            benchmark::DoNotOptimize(dst.vertices);
        }
        benchmark::ClobberMemory();
    }
    if (!BlendsChecked(state, *f))
        return;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kCharacters * kVertices);
}
BENCHMARK(BM_SkinBlend)->Arg(rpSKINROUTEGENERIC)->Arg(rpSKINROUTESSE);

// A whole frame: 1/60 s of animation, the bone matrices, the preparation and the blend.
void BM_SkinFrame(benchmark::State &state)
{
    const Fixture *f = GetFixture();
    if (!f)
    {
        state.SkipWithError("engine did not start");
        return;
    }
    const auto route = static_cast<rpSkinRoute>(state.range(0));
    state.SetLabel(RouteLabel(route));
    _rpSkinSetRoute(route);
    for (auto _ : state)
    {
        RWSRCGLOBAL(renderFrame)++;
        for (const Character &c : f->characters)
        {
            RpHAnimHierarchyAddAnimTime(c.hierarchy, 1.0f / 60.0f);
            RpHAnimHierarchyUpdateMatrices(c.hierarchy);
            const rpSkinBlendTarget dst = TargetOf(c);
            if (!_rpSkinMatBlendAtomic(c.atomic, &dst))
            {
                state.SkipWithError("the blend failed");
                return;
            }
            benchmark::DoNotOptimize(dst.vertices);
        }
        benchmark::ClobberMemory();
    }
    if (!BlendsChecked(state, *f))
        return;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kCharacters * kVertices);
}
BENCHMARK(BM_SkinFrame)->Arg(rpSKINROUTEGENERIC)->Arg(rpSKINROUTESSE);

} // namespace
