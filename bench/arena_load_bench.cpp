// Loading the demo arena from the built DATAPC.PAK as a court start does: the
// engine on the Direct3D 8 driver over the stand-in's null device, its file
// functions routed to the archive, a fresh court dictionary made current with
// mip-mapping off, then the world (its materials' textures read from the
// arena folder), the four props, the crowd and flag textures the arena code
// reads, and the shared textures of "textures" (scuffs, flare, flashes,
// splats, speed digits), each texture decoded into a device raster.
//
// Beside it, reading the same files' bytes from the archive and nothing more:
// the files are those the load opened, recorded on its first run. The goal is
// a load at no more than 4 x the raw read and under 100 ms on one core.
// BM_ArenaLoadAgainstRawRead runs both in every iteration and reports the
// ratio; BM_ArenaFirstFrame adds one camera update that instances and draws
// the world and props (the first frame of a match).
#include <benchmark/benchmark.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "PakEngineFiles.h"
#include "PakFile.h"
#include "d3d8_testctl.h"
#include "pak_raw_read.h"
#include "rpworld.h"
#include "rtbmp.h"
#include "rtpng.h"
#include "rwcore.h"
#include "trace.h"
#include "win32.h"

namespace
{

void DropMessage(RwDebugType, const RwChar *) {}
void DropTrace(const char *) {}

bool StartEngine()
{
    static HWND window = nullptr;
    SetTraceDebugOutput(DropTrace);  // the archive traces every file it opens
    D3D8TestUseProfile(D3D8TEST_PROFILE_FULL);
    window = Win32WindowCreateVirtual(640, 480, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
    if (!RwEngineInit(nullptr, 0, 0) || !RpWorldPluginAttach())
        return false;
    RwDebugSetHandler(DropMessage);
    if (!RwEngineOpen(&window) || !RwEngineStart())
        return false;
    if (!RwImageRegisterImageFormat("bmp", RtBMPImageRead, nullptr) ||
        !RwImageRegisterImageFormat("png", RtPNGImageRead, nullptr))
        return false;
    if (!gc_DataPak.OpenArchive(OSTELIN_BENCH_DATAPAK) || !PakInstallEngineFileFunctions())
        return false;
    PakOpenRecorder::Install();
    return true;
}

template <typename T> T *Read(const char *name, RwUInt32 chunk, T *(*reader)(RwStream *))
{
    RwStream *stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, name);
    if (!stream)
        return nullptr;
    T *object = RwStreamFindChunk(stream, chunk, nullptr, nullptr) ? reader(stream) : nullptr;
    RwStreamClose(stream, nullptr);
    return object;
}

// What one load made; Destroy gives it all back.
struct Arena
{
    RwTexDictionary *dictionary = nullptr;
    RpWorld *world = nullptr;
    std::vector<RpClump *> props;
    std::vector<RwTexture *> textures;  // read by name, outside the dictionary's own
    bool whole = false;

    void Destroy()
    {
        for (RpClump *clump : props)
            RpClumpDestroy(clump);
        for (RwTexture *texture : textures)
            RwTextureDestroy(texture);
        if (world)
            RpWorldDestroy(world);
        RwTexDictionarySetCurrent(nullptr);
        if (dictionary)
            RwTexDictionaryDestroy(dictionary);
        *this = Arena();
    }
};

// The texture reader of the geometry-only load: a texture of the name without a raster.
RwTexture *NameOnlyRead(const RwChar *name, const RwChar *)
{
    RwTexture *texture = RwTextureCreate(nullptr);
    if (texture)
        RwTextureSetName(texture, name);
    return texture;
}

// withPictures false: the world and props only, their textures named but not read.
Arena LoadArena(bool withPictures = true)
{
    const RwTextureCallBackRead reader = RwTextureGetReadCallBack();
    if (!withPictures)
        RwTextureSetReadCallBack(NameOnlyRead);
    Arena arena;
    arena.dictionary = RwTexDictionaryCreate();
    RwTexDictionarySetCurrent(arena.dictionary);
    RwTextureSetMipmapping(FALSE);
    RwTextureSetAutoMipmapping(FALSE);
    RwImageSetPath("ARENAS\\DEMO\\");
    arena.world = Read<RpWorld>("ARENAS\\DEMO\\ARENA.BSP", rwID_WORLD, RpWorldStreamRead);
    bool whole = arena.world != nullptr;
    for (const char *prop : {"LINES.DFF", "NETPOSTS.DFF", "FLOOR2.DFF", "CROWD.DFF"})
    {
        const std::string name = std::string("ARENAS\\DEMO\\") + prop;
        RpClump *clump = Read<RpClump>(name.c_str(), rwID_CLUMP, RpClumpStreamRead);
        whole = whole && clump;
        if (clump)
            arena.props.push_back(clump);
    }
    auto readTexture = [&](const std::string &name, const char *mask) {
        RwTexture *texture = RwTextureRead(name.c_str(), mask);
        whole = whole && texture;
        if (texture)
            arena.textures.push_back(texture);
    };
    RwTextureSetReadCallBack(reader);
    arena.whole = whole;
    if (!withPictures)
        return arena;
    for (const char *name : {"crowd_clap", "crowd_cheer", "flagpole.bmp"})
        readTexture(name, nullptr);
    RwImageSetPath("textures\\");
    readTexture("scuff2.bmp", "scuff2.bmp");
    readTexture("lf", nullptr);
    readTexture("camflash", nullptr);
    readTexture("bsplat", "bsplat");
    for (int digit = 0; digit <= 9; digit++)
        readTexture("speed" + std::to_string(digit), nullptr);
    arena.whole = whole;
    return arena;
}

// Made once: the engine started and one load recorded (the files it opened).
const std::set<std::string> *Files()
{
    static const std::set<std::string> *files = []() -> const std::set<std::string> * {
        if (!StartEngine())
            return nullptr;
        PakOpenRecorder::recording = true;
        Arena arena = LoadArena();
        PakOpenRecorder::recording = false;
        const bool whole = arena.whole;
        arena.Destroy();
        return whole ? &PakOpenRecorder::opened : nullptr;
    }();
    return files;
}

void BM_ArenaLoad(benchmark::State &state)
{
    if (!Files())
    {
        state.SkipWithError("the arena did not load from " OSTELIN_BENCH_DATAPAK);
        return;
    }
    for (auto _ : state)
    {
        Arena arena = LoadArena();
        state.PauseTiming();
        if (!arena.whole)
            state.SkipWithError("the arena did not load whole");
        arena.Destroy();
        state.ResumeTiming();
    }
    state.counters["files"] = static_cast<double>(Files()->size());
}
BENCHMARK(BM_ArenaLoad)->Unit(benchmark::kMillisecond);

void BM_ArenaRawRead(benchmark::State &state)
{
    const std::set<std::string> *files = Files();
    if (!files)
    {
        state.SkipWithError("the arena did not load from " OSTELIN_BENCH_DATAPAK);
        return;
    }
    std::vector<unsigned char> buffer;
    size_t bytes = 0;
    for (auto _ : state)
        bytes = ReadRawBytes(*files, buffer);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_ArenaRawRead)->Unit(benchmark::kMillisecond);

// Both in every iteration, timed by hand; the ratio is load time over raw-read time.
void BM_ArenaLoadAgainstRawRead(benchmark::State &state)
{
    const std::set<std::string> *files = Files();
    if (!files)
    {
        state.SkipWithError("the arena did not load from " OSTELIN_BENCH_DATAPAK);
        return;
    }
    using Clock = std::chrono::steady_clock;
    std::vector<unsigned char> buffer;
    double loadSeconds = 0, rawSeconds = 0;
    for (auto _ : state)
    {
        const Clock::time_point t0 = Clock::now();
        Arena arena = LoadArena();
        const Clock::time_point t1 = Clock::now();
        const size_t bytes = ReadRawBytes(*files, buffer);
        const Clock::time_point t2 = Clock::now();
        benchmark::DoNotOptimize(bytes);
        if (!arena.whole)
            state.SkipWithError("the arena did not load whole");
        arena.Destroy();
        loadSeconds += std::chrono::duration<double>(t1 - t0).count();
        rawSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["load_ms"] = 1000 * loadSeconds / n;
    state.counters["raw_ms"] = 1000 * rawSeconds / n;
    state.counters["load_over_raw"] = rawSeconds > 0 ? loadSeconds / rawSeconds : 0;
}
BENCHMARK(BM_ArenaLoadAgainstRawRead)->Unit(benchmark::kMillisecond);

// A camera of the picture's size looking down the court from behind the near baseline.
RwCamera *CourtCamera()
{
    RwCamera *camera = RwCameraCreate();
    RwFrame *frame = RwFrameCreate();
    RwCameraSetFrame(camera, frame);
    RwCameraSetRaster(camera, RwRasterCreate(640, 448, 0, rwRASTERTYPECAMERA));
    RwCameraSetZRaster(camera, RwRasterCreate(640, 448, 0, rwRASTERTYPEZBUFFER));
    const RwV2d window = {0.44f * 640 / 448, 0.44f};
    RwCameraSetViewWindow(camera, &window);
    RwCameraSetNearClipPlane(camera, 0.5f);
    RwCameraSetFarClipPlane(camera, 200.0f);
    const RwV3d x = {1, 0, 0}, eye = {0.0f, 21.5f, -20.5f};
    RwFrameRotate(frame, &x, 45.0f, rwCOMBINEREPLACE);
    RwFrameTranslate(frame, &eye, rwCOMBINEPOSTCONCAT);
    return camera;
}

void DestroyCamera(RwCamera *camera)
{
    RwRaster *raster = RwCameraGetRaster(camera), *zRaster = RwCameraGetZRaster(camera);
    RwFrame *frame = RwCameraGetFrame(camera);
    RwCameraSetRaster(camera, nullptr);
    RwCameraSetZRaster(camera, nullptr);
    RwRasterDestroy(raster);
    RwRasterDestroy(zRaster);
    RwCameraSetFrame(camera, nullptr);
    RwCameraDestroy(camera);
    RwFrameDestroy(frame);
}

// The first frame: the load, then one camera update that instances every sector and prop it
// meets and draws them on the null device.
void BM_ArenaFirstFrame(benchmark::State &state)
{
    if (!Files())
    {
        state.SkipWithError("the arena did not load from " OSTELIN_BENCH_DATAPAK);
        return;
    }
    RwCamera *camera = CourtCamera();
    int instanced = 0;
    for (auto _ : state)
    {
        Arena arena = LoadArena();
        bool drawn = false;
        if (arena.world)
        {
            RpWorldAddCamera(arena.world, camera);
            if (RwCameraBeginUpdate(camera))
            {
                drawn = RpWorldRender(arena.world) != nullptr;
                for (RpClump *clump : arena.props)
                    drawn = RpClumpRender(clump) != nullptr && drawn;
                RwCameraEndUpdate(camera);
            }
        }
        state.PauseTiming();
        if (!arena.whole || !drawn)
            state.SkipWithError("the arena did not load or draw");
        instanced = 0;
        if (arena.world)
            RpWorldForAllWorldSectors(
                arena.world,
                [](RpWorldSector *sector, void *count) {
                    *static_cast<int *>(count) += sector->repEntry ? 1 : 0;
                    return sector;
                },
                &instanced);
        if (arena.world)
            RpWorldRemoveCamera(arena.world, camera);
        arena.Destroy();
        state.ResumeTiming();
    }
    DestroyCamera(camera);
    state.counters["sectors_drawn"] = instanced;
}
BENCHMARK(BM_ArenaFirstFrame)->Unit(benchmark::kMillisecond);

// The geometry alone: the world and the props built from their files (textures named, not
// read), against reading those five files' bytes.
void BM_ArenaGeometryAgainstRawRead(benchmark::State &state)
{
    if (!Files())
    {
        state.SkipWithError("the arena did not load from " OSTELIN_BENCH_DATAPAK);
        return;
    }
    std::set<std::string> files;
    for (const std::string &name : *Files())
        if (name.size() > 4 && (name.ends_with(".BSP") || name.ends_with(".DFF")))
            files.insert(name);
    using Clock = std::chrono::steady_clock;
    std::vector<unsigned char> buffer;
    double loadSeconds = 0, rawSeconds = 0;
    for (auto _ : state)
    {
        const Clock::time_point t0 = Clock::now();
        Arena arena = LoadArena(false);
        const Clock::time_point t1 = Clock::now();
        const size_t bytes = ReadRawBytes(files, buffer);
        const Clock::time_point t2 = Clock::now();
        benchmark::DoNotOptimize(bytes);
        if (!arena.whole)
            state.SkipWithError("the arena did not load whole");
        arena.Destroy();
        loadSeconds += std::chrono::duration<double>(t1 - t0).count();
        rawSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["load_ms"] = 1000 * loadSeconds / n;
    state.counters["raw_ms"] = 1000 * rawSeconds / n;
    state.counters["load_over_raw"] = rawSeconds > 0 ? loadSeconds / rawSeconds : 0;
}
BENCHMARK(BM_ArenaGeometryAgainstRawRead)->Unit(benchmark::kMillisecond);

} // namespace
