// Particle tanks per frame on the stand-in's null device: a tank of 2,000 and
// one of 20,000 particles with position, size, colour, rotation and two
// texture-coordinate pairs, textured, instanced into the driver's dynamic
// vertex buffer (24-byte vertices: position, colour, one coordinate set) and
// drawn, once per iteration inside one camera update. The goal for the 2,000
// is at most 0.25 ms a frame.
//
// Beside it, with the same particles and the same 24-byte vertices, a plain
// loop builds every rotated quad into memory of its own: the instancing alone,
// without the tank's steps, the buffer lock or the draw.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "d3d8_testctl.h"
#include "rpptank.h"
#include "rwd3d8.h"
#include "win32.h"

namespace
{

// Each flag here gives the particles a value of their own, so each needs a matching Fill in
// BM_TankFrame. The texture-coordinate flag takes four reals a particle, the corners of its
// texture rectangle.
constexpr RwUInt32 kFlags = rpPTANKDFLAGPOSITION | rpPTANKDFLAGSIZE | rpPTANKDFLAGCOLOR | rpPTANKDFLAG2DROTATE |
                            rpPTANKDFLAGVTX2TEXCOORDS;

void DropMessage(RwDebugType, const RwChar *) {}

struct Scene
{
    RwCamera *camera = nullptr;
    RwTexture *texture = nullptr;
};

// The static initialiser runs once, so both tank sizes share one device and scene, and a failed
// start is remembered: later calls also get null.
Scene *StartEngine()
{
    static Scene scene;
    static const bool started = [] {
        D3D8TestUseProfile(D3D8TEST_PROFILE_FULL);
        static HWND window = Win32WindowCreateVirtual(640, 480, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
        // RenderWare takes plug-ins only between RwEngineInit and RwEngineOpen, because opening
        // fixes the sizes of the objects they extend.
        if (!RwEngineInit(nullptr, 0, 0) || !RpWorldPluginAttach() || !RpPTankPluginAttach())
            return false;
        RwDebugSetHandler(DropMessage);
        if (!RwEngineOpen(&window) || !RwEngineStart())
            return false;
        // The camera needs its frame and both rasters before RwCameraBeginUpdate can succeed;
        // their size matches the window.
        scene.camera = RwCameraCreate();
        RwCameraSetFrame(scene.camera, RwFrameCreate());
        RwCameraSetRaster(scene.camera, RwRasterCreate(640, 480, 0, rwRASTERTYPECAMERA));
        RwCameraSetZRaster(scene.camera, RwRasterCreate(640, 480, 0, rwRASTERTYPEZBUFFER));
        RwRaster *raster = RwRasterCreate(2, 2, 0, rwRASTERTYPETEXTURE);
        scene.texture = raster ? RwTextureCreate(raster) : nullptr;
        return scene.texture && RwCameraGetRaster(scene.camera);
    }();
    return started ? &scene : nullptr;
}

// Particle i of the same field in both benchmarks.
RwV3d Position(int i)
{
    // Rows of 100, 0.1 apart, at constant depth: particle 1999 lies at (9.9, 1.9, 10).
    return {static_cast<RwReal>(i % 100) * 0.1f, static_cast<RwReal>(i / 100) * 0.1f, 10.0f};
}
RwV2d Size(int i) { return {0.2f + 0.001f * static_cast<RwReal>(i % 50), 0.3f}; }
// Red wraps at 256 and blue runs against it: particle 300 has red 44 and blue 211.
RwRGBA Colour(int i) { return {static_cast<RwUInt8>(i), 128, static_cast<RwUInt8>(255 - i % 256), 200}; }
RwReal Angle(int i) { return 0.01f * static_cast<RwReal>(i); }
// Two opposite corners as u0, v0, u1, v1, each particle taking one of four vertical strips:
// particle 6 gets {0.5, 0, 0.75, 1}.
std::array<RwReal, 4> UVs(int i)
{
    const RwReal u = static_cast<RwReal>(i % 4) * 0.25f;
    return {u, 0.0f, u + 0.25f, 1.0f};
}

// Writes one property for the first count particles. T must have the exact layout of that
// property, since its bytes are copied as they are. Steps go by the stride the lock returns, not
// sizeof(T), because a tank may interleave its properties.
template <typename T, typename F> void Fill(RpAtomic *tank, RwUInt32 piece, int count, F value)
{
    RpPTankLockRecord rec{};
    if (!RpPTankAtomicLock(tank, &rec, piece, rpPTANKLFLAGWRITE))
        return;
    for (int i = 0; i < count; i++)
    {
        const T v = value(i);
        std::memcpy(rec.data + static_cast<size_t>(i) * static_cast<size_t>(rec.stride), &v, sizeof(T));
    }
    RpPTankAtomicUnlock(tank);
}

// The triangles of the draw calls recorded since the last clear.
RwUInt32 TrianglesDrawn()
{
    RwUInt32 triangles = 0;
    // The recorded arguments follow the parameter order of each Direct3D 8 call, so the primitive
    // count sits at a different index for each kind. Other kinds of call add nothing.
    for (const D3D8TestCall &call : D3D8TestCalls())
        if (call.kind == D3D8CALL_DRAWPRIMITIVE || call.kind == D3D8CALL_DRAWPRIMITIVEUP)
            triangles += call.kind == D3D8CALL_DRAWPRIMITIVE ? call.a[2] : call.a[1];
        else if (call.kind == D3D8CALL_DRAWINDEXEDPRIMITIVE)
            triangles += call.a[4];
        else if (call.kind == D3D8CALL_DRAWINDEXEDPRIMITIVEUP)
            triangles += call.a[3];
    return triangles;
}

void BM_TankFrame(benchmark::State &state)
{
    Scene *scene = StartEngine();
    const int count = static_cast<int>(state.range(0));
    RpAtomic *tank = scene ? RpPTankAtomicCreate(count, kFlags, 0) : nullptr;
    // The camera update is tried only once a tank exists, so on failure no update is open and the
    // tank alone has to be released.
    if (!tank || !RwCameraBeginUpdate(scene->camera))
    {
        state.SkipWithError("engine, tank or camera did not start");
        if (tank)
            RpPTankAtomicDestroy(tank);
        return;
    }
    RpPTankAtomicSetTexture(tank, scene->texture);
    Fill<RwV3d>(tank, rpPTANKDFLAGPOSITION, count, Position);
    Fill<RwV2d>(tank, rpPTANKDFLAGSIZE, count, Size);
    Fill<RwRGBA>(tank, rpPTANKDFLAGCOLOR, count, Colour);
    Fill<RwReal>(tank, rpPTANKDFLAG2DROTATE, count, Angle);
    Fill<std::array<RwReal, 4>>(tank, rpPTANKDFLAGVTX2TEXCOORDS, count, UVs);
    RpPTankAtomicSetActiveParticlesCount(tank, count);
    bool rendered = true;
    // The &= keeps an early failure until the check after the loop, so no frame has to leave the
    // timed loop.
    for (auto _ : state)
        rendered &= RpAtomicRender(tank) != nullptr;
    // One more frame, recorded: every particle must reach the device as two triangles.
    D3D8TestClearCalls();
    D3D8TestRecord(true);
    rendered &= RpAtomicRender(tank) != nullptr;
    D3D8TestRecord(false);
    // Counted before the next clear, which would empty the record.
    const RwUInt32 triangles = TrianglesDrawn();
    D3D8TestClearCalls();
    // The update is closed and the tank destroyed before the results are judged, so the early
    // returns below leave nothing open for the next run.
    RwCameraEndUpdate(scene->camera);
    RpPTankAtomicDestroy(tank);
    if (!rendered)
        return state.SkipWithError("RpAtomicRender failed");
    // For 2,000 particles this expects 4,000 triangles.
    if (triangles != 2u * static_cast<RwUInt32>(count))
        return state.SkipWithError(("the device drew " + std::to_string(triangles) + " triangles, not " +
                                    std::to_string(2 * count))
                                       .c_str());
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TankFrame)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

struct Vertex
{
    RwV3d position;
    RwUInt32 colour;
    RwReal u, v;
};
// Twelve bytes of position, four of colour and eight of coordinates; padding or a new field would
// end the like-for-like comparison with the tank.
static_assert(sizeof(Vertex) == 24, "the tank's textured pre-lit vertex");

void BM_PlainQuads(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    std::vector<RwV3d> positions(count);
    std::vector<RwV2d> sizes(count);
    std::vector<RwRGBA> colours(count);
    std::vector<RwReal> angles(count);
    std::vector<std::array<RwReal, 4>> uvs(count);
    for (int i = 0; i < count; i++)
    {
        positions[i] = Position(i);
        sizes[i] = Size(i);
        colours[i] = Colour(i);
        angles[i] = Angle(i);
        uvs[i] = UVs(i);
    }
    std::vector<Vertex> vertices(static_cast<size_t>(count) * 4);
    // The quad's axes before rotation: at angle 0, A equals R and B equals U.
    const RwV3d R{-1.0f, 0.0f, 0.0f}, U{0.0f, 1.0f, 0.0f};
    for (auto _ : state)
    {
        for (int i = 0; i < count; i++)
        {
            // Turning both axes by the same angle keeps them perpendicular and of unit length, so
            // the half sizes can be applied afterwards.
            const RwReal s = std::sin(angles[i]), c = std::cos(angles[i]);
            const RwV3d A{c * R.x - s * U.x, c * R.y - s * U.y, c * R.z - s * U.z};
            const RwV3d B{s * R.x + c * U.x, s * R.y + c * U.y, s * R.z + c * U.z};
            const RwReal hw = sizes[i].x * 0.5f, hh = sizes[i].y * 0.5f;
            const RwV3d a{A.x * hw, A.y * hw, A.z * hw}, b{B.x * hh, B.y * hh, B.z * hh};
            const RwV3d &P = positions[i];
            const RwRGBA &col = colours[i];
            // Packed as alpha, red, green, blue from the top byte down: particle 0, with red 0,
            // green 128, blue 255 and alpha 200, gives 0xC80080FF.
            const RwUInt32 packed = static_cast<RwUInt32>(col.alpha) << 24 | static_cast<RwUInt32>(col.red) << 16 |
                                    static_cast<RwUInt32>(col.green) << 8 | col.blue;
            const auto &t = uvs[i];
            Vertex *q = &vertices[static_cast<size_t>(i) * 4];
            // The corners go round the quad, with the larger v on the -b side. Particle 0 has half
            // sizes 0.1 and 0.15, so this corner is (0.1, -0.15, 10) with coordinates (0, 1).
            q[0] = {{P.x - a.x - b.x, P.y - a.y - b.y, P.z - a.z - b.z}, packed, t[0], t[3]};
            q[1] = {{P.x + a.x - b.x, P.y + a.y - b.y, P.z + a.z - b.z}, packed, t[2], t[3]};
            q[2] = {{P.x + a.x + b.x, P.y + a.y + b.y, P.z + a.z + b.z}, packed, t[2], t[1]};
            q[3] = {{P.x - a.x + b.x, P.y - a.y + b.y, P.z - a.z + b.z}, packed, t[0], t[1]};
        }
        // Nothing reads the vertices, so without these two calls the compiler could drop the
        // stores being timed.
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PlainQuads)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

} // namespace
