// Reading an arena's CAMERA.INF at court start: the demo file (singles and
// doubles forms) with its two spline files and inline spline, from the main
// archive, into camera definitions. The baseline reads the same three files
// from the same archive and only scans the INF's tokens, so the difference is
// the cost of the definitions and splines themselves. The goal is under 1 ms.
#include "Camera.h"
#include "CameraDemo.h"
#include "PakEngineFiles.h"
#include "PakFile.h"
#include "PakWriter.h"
#include "Script.h"
#include "quiet_engine.h"
#include "rpspline.h"
#include "trace.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

void Quiet(const char *) {}

bool AttachSpline() { return RpSplinePluginAttach() != FALSE; }

std::string g_Folder;  // removed at exit

// The engine on the fake device and an archive with both arenas, made once.
void Prepare()
{
    static bool ready = [] {
        SetTraceDebugOutput(Quiet);
        if (!ostelin::test::StartQuietEngine(AttachSpline) || !PakInstallEngineFileFunctions())
            abort();
        std::string pattern = (std::filesystem::temp_directory_path() / "ostelin-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            abort();
        g_Folder = pattern;
        std::vector<PakSource> sources;
        for (const char *arena : {"ARENAS\\DEMO", "ARENAS\\DEMO.DBL"}) {
            PakSource inf;
            inf.name = std::string(arena) + "\\CAMERA.INF";
            std::string text = DemoCameraInf(std::string(arena).find(".DBL") != std::string::npos);
            inf.data.assign(text.begin(), text.end());
            sources.push_back(inf);
            for (const auto &[name, bytes] : DemoCameraSplines()) {
                PakSource spline;
                spline.name = std::string(arena) + "\\" + name;
                spline.data = std::vector<unsigned char>(bytes.begin(), bytes.end());
                sources.push_back(spline);
            }
        }
        std::string archive = g_Folder + "/DATAPC.PAK";
        if (!PakWriteArchive(archive, sources, nullptr) || !gc_DataPak.OpenArchive(archive.c_str()))
            abort();
        atexit([] { std::filesystem::remove_all(g_Folder); });
        return true;
    }();
    (void)ready;
}

const char *Path(bool doubles) { return doubles ? "ARENAS\\DEMO.DBL\\CAMERA.INF" : "ARENAS\\DEMO\\CAMERA.INF"; }

void BM_LoadCameraInf(benchmark::State &state)
{
    Prepare();
    const bool doubles = state.range(0) != 0;
    CCamera camera;
    for (auto _ : state) {
        if (!camera.LoadCameraInf(Path(doubles)))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(camera.GetFirstCameraDef());
    }
    camera.DestroyCameraDefs();
    state.SetLabel(doubles ? "doubles" : "singles");
}
BENCHMARK(BM_LoadCameraInf)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same files read from the archive: the INF's tokens scanned, the splines' bytes read.
void BM_ReadFilesOnly(benchmark::State &state)
{
    Prepare();
    const bool doubles = state.range(0) != 0;
    const std::string folder = doubles ? "ARENAS\\DEMO.DBL\\" : "ARENAS\\DEMO\\";
    CScriptReader reader;
    std::vector<unsigned char> buffer(4096);
    for (auto _ : state) {
        int tokens = 0;
        if (!reader.Open(Path(doubles)))
            state.SkipWithError("open failed");
        char token[SCRIPT_TOKEN_SIZE];
        while (reader.GetPosition() < reader.GetSize()) {
            reader.ReadToken(token);
            tokens++;
        }
        reader.Close();
        for (const char *name : {"CAMPAN.SPL", "CAMSWEEP.SPL"}) {
            void *file = RwFopen((folder + name).c_str(), "rb");
            if (file == nullptr)
                state.SkipWithError("spline missing");
            tokens += (int)RwFread(buffer.data(), 1, buffer.size(), file);
            RwFclose(file);
        }
        benchmark::DoNotOptimize(tokens);
    }
    state.SetLabel(doubles ? "doubles" : "singles");
}
BENCHMARK(BM_ReadFilesOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
