// Fuzz target for COURT.INF: any bytes are read as an arena's court file from
// a patch archive (written to a temporary file, as the game opens its
// archives by name) over a main archive, written once per process, that holds
// the demo arena's world under ARENAS\WORLD and ARENAS\WORLD.DBL, so BSP
// lines can load a real world and lights join it.
// The arena is loaded in singles and in doubles through a recording model
// cache that makes a clump for any prop name, its ball lighting and doors
// are run, and it is destroyed again, leaving nothing behind.
#include "Court.h"
#include "DemoArena.h"
#include "DemoManifest.h"
#include "DemoWriters.h"
#include "FakeCourtHost.h"
#include "FakeCourtModels.h"
#include "PakEngineFiles.h"
#include "PakFile.h"
#include "PakWriter.h"
#include "quiet_engine.h"
#include "trace.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

void Quiet(const char *) {}

bool AttachWorld() { return RpWorldPluginAttach() == TRUE; }

RwTexture *ReadAnyTexture(const RwChar *name, const RwChar *)
{
    RwTexture *texture = RwTextureCreate(nullptr);
    if (texture)
        RwTextureSetName(texture, name);
    return texture;
}

std::string TempName(const char *stem)
{
    std::string pattern = std::string("/tmp/ostelin-court-fuzz-") + stem + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int descriptor = mkstemp(name.data());
    if (descriptor < 0)
        std::abort();
    close(descriptor);
    return name.data();
}

struct Setup {
    std::string path;  // the input's patch archive
    std::string world; // the main archive with the worlds
    // The arena every load goes into and every Destroy empties again, as the
    // game loads one arena after another into its one court. It stays for
    // the process: its models and host are the input's, gone at exit.
    CCourt *court = new CCourt;
    Setup()
    {
        path = TempName("pak");
        SetTraceDebugOutput(Quiet);
        if (!ostelin::test::StartQuietEngine(AttachWorld))
            std::abort();
        RwTextureSetReadCallBack(ReadAnyTexture);
        // The world is written through the engine's own file functions, before they go to the archive.
        std::string worldPath = TempName("bsp");
        std::string error;
        if (!DemoWriteWorld(DemoLinesMesh(), kDemoSectorTriangles, kDemoSectorDepth, worldPath, &error)) {
            std::fprintf(stderr, "court_inf: the demo world: %s\n", error.c_str());
            std::abort();
        }
        std::ifstream in(worldPath, std::ios::binary);
        std::vector<PakSource> sources;
        for (const char *name : {"ARENAS\\WORLD\\ARENA.BSP", "ARENAS\\WORLD.DBL\\ARENA.BSP"}) {
            PakSource source;
            source.name = name;
            source.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            in.clear();
            in.seekg(0);
            sources.push_back(source);
        }
        unlink(worldPath.c_str());
        world = TempName("main");
        if (!PakWriteArchive(world, sources, &error) || !gc_DataPak.OpenArchive(world.c_str())) {
            std::fprintf(stderr, "court_inf: the world archive: %s\n", error.c_str());
            std::abort();
        }
        if (!PakInstallEngineFileFunctions())
            std::abort();
    }
    ~Setup()
    {
        unlink(path.c_str());
        unlink(world.c_str());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Setup setup;
    std::vector<PakSource> sources;
    for (const char *name : {"ARENAS\\FUZZ\\COURT.INF", "ARENAS\\FUZZ.DBL\\COURT.INF"}) {
        PakSource inf;
        inf.name = name;
        inf.data.assign(data, data + size);
        sources.push_back(inf);
    }
    if (!PakWriteArchive(setup.path, sources, nullptr) || !gc_PatchPak.OpenArchive(setup.path.c_str()))
        return 0;

    for (bool singles : {true, false}) {
        FakeCourtModels models;
        models.m_Recording = false;
        FakeCourtHost host;
        RwFrame *view = RwFrameCreate();
        host.m_pView = view;
        host.m_HasBall = true;
        host.m_Ball = {1.0f, 1.0f, 5.0f};
        CCourt *court = setup.court;
        court->SetModels(&models);
        court->SetHost(&host);
        court->CreateBallLights();
        if (court->Load("FUZZ", singles)) {
            court->BeginBallLighting();
            court->SetLightColours(10, 20, 30);
            RwV3d near = {0.0f, 0.0f, 0.0f};
            const RwV3d *players[4] = {&near, nullptr, nullptr, nullptr};
            for (int i = 0; i < 4; i++)
                court->UpdateDoors(0.5f, players);
            court->ShowServeSpeed(150);
            court->DarkenOuterSectors();
        }
        court->RestoreReplacedTextures();
        court->Destroy();
        court->DestroyBallLights();
        if (!models.m_Held.empty())
            std::abort();  // a prop the arena kept past Destroy
        RwFrameDestroy(view);
    }
    gc_PatchPak.CloseArchive();
    return 0;
}
