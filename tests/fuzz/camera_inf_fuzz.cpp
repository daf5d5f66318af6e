// Fuzz target for CAMERA.INF: any bytes are read as an arena's camera file,
// with the demo spline files beside it in an archive (written to a temporary
// file, as the game opens its archive by name). Then view 0 enters the
// default camera and every definition in turn and runs 60 behaviour updates
// on a fake game state with players, a ball, an umpire and the camera button
// held, so switches, spline ends, glides and events all run.
#include "Camera.h"
#include "CameraDemo.h"
#include "FakeCameraHosts.h"
#include "PakEngineFiles.h"
#include "PakFile.h"
#include "PakWriter.h"
#include "quiet_engine.h"
#include "rpspline.h"
#include "trace.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

void Quiet(const char *) {}

bool AttachSpline() { return RpSplinePluginAttach() != FALSE; }

struct Setup {
    std::string path;
    Setup()
    {
        char pattern[] = "/tmp/ostelin-camera-fuzz-XXXXXX";
        int descriptor = mkstemp(pattern);
        if (descriptor < 0)
            std::abort();
        close(descriptor);
        path = pattern;
        SetTraceDebugOutput(Quiet);
        if (!ostelin::test::StartQuietEngine(AttachSpline) || !PakInstallEngineFileFunctions())
            std::abort();
    }
    ~Setup() { unlink(path.c_str()); }
};

struct Hosts {
    FakeCameraPlayer players[4] = {{"One", {1, 1.8f, -11}}, {"Two", {-1, 1.8f, -10}},
                                   {"Three", {2, 1.7f, 11}}, {"Four", {-2, 1.7f, 10}}};
    FakeCameraGame game;
    FakeCameraCourt court;
    FakeCameraApp app;
    Hosts()
    {
        game.m_Players[0][0] = &players[0];
        game.m_Players[0][1] = &players[1];
        game.m_Players[1][0] = &players[2];
        game.m_Players[1][1] = &players[3];
        game.m_Onscreen = true;
        game.m_HasBall = true;
        game.m_Ball = {0.5f, 2.5f, 3};
        court.m_HasUmpire = true;
        court.m_Umpire = {-7, 0, 0};
        app.m_ButtonDown = true;
        app.m_Controllers = 2;
        app.m_ViewPlayers[0] = &players[2];
    }
};

void Run(CCamera &camera, FakeCameraGame &game)
{
    for (int i = 0; i < 60; i++) {
        game.m_Ball.z = -12.0f + 0.4f * (float)i;
        camera.Process(1.0f / 60.0f);
        if (i % 20 == 19)
            camera.ProcessPadInput(0);
        if (i == 30) {
            camera.PushCamera();
            camera.PopCamera(true);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Setup setup;
    std::vector<PakSource> sources(1);
    sources[0].name = "ARENAS\\FUZZ\\CAMERA.INF";
    sources[0].data.assign(data, data + size);
    for (const auto &[name, bytes] : DemoCameraSplines()) {
        PakSource spline;
        spline.name = "ARENAS\\FUZZ\\" + name;
        spline.data.assign(bytes.begin(), bytes.end());
        sources.push_back(spline);
    }
    if (size == 0 || !PakWriteArchive(setup.path, sources, nullptr) || !gc_DataPak.OpenArchive(setup.path.c_str()))
        return 0;

    for (bool singles : {true, false}) {
        Hosts hosts;
        hosts.game.m_Singles = singles;
        CCamera camera;
        camera.SetHosts(&hosts.game, &hosts.court, &hosts.app);
        if (camera.Create(nullptr, nullptr, 0) && camera.LoadCameraInf("ARENAS\\FUZZ\\CAMERA.INF")) {
            camera.SelectDefaultCamera();
            Run(camera, hosts.game);
            int entered = 0;
            for (CCameraDef *def = camera.GetFirstCameraDef(); def != nullptr && entered < 16;
                 def = def->GetNext(), entered++) {
                camera.SetCamera(def->GetName(), true, 1, true);
                Run(camera, hosts.game);
                camera.RestoreSavedCamera();
            }
        }
        camera.DestroyCameraDefs();
        camera.Destroy(0);
    }
    gc_DataPak.CloseArchive();
    return 0;
}
