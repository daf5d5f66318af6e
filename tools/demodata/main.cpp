// demodata: writes the game's demo data into a folder.
//   demodata <folder>
// The engine runs on the tests' stand-in device (nothing is drawn; the
// builder only makes objects and writes them). Any assert or error the engine
// reports stops the build with a non-zero exit, so no partial archive is
// packed.
#include <cstdio>
#include <string>
#include <utility>

#include "DemoManifest.h"
#include "fake_device.h"
#include "rphanim.h"
#include "rpskin.h"
#include "rpworld.h"

namespace {

std::string s_Fault;

void Report(RwDebugType type, const RwChar *text)
{
    if (type == rwDEBUGASSERT || type == rwDEBUGERROR) {
        if (s_Fault.empty())
            s_Fault = text;
        std::fprintf(stderr, "demodata: engine: %s\n", text);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: demodata <folder>\n");
        return 2;
    }
    static int openParams = 0;  // the stand-in device reads nothing from them
    if (!RwEngineInit(nullptr, 0, 0) || (RwDebugSetHandler(Report), !RpWorldPluginAttach()) ||
        !RtAnimInitialize() || !RpHAnimPluginAttach() || !RpSkinPluginAttach() ||
        !RwEngineOpen(&openParams) || !RwEngineStart()) {
        std::fprintf(stderr, "demodata: the engine did not start\n");
        return 1;
    }
    std::string error;
    const bool built = DemoBuild(argv[1], [] { return std::exchange(s_Fault, std::string()); }, &error);
    RwEngineStop();
    RwEngineClose();
    RwEngineTerminate();
    if (!built) {
        std::fprintf(stderr, "demodata: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
