// The material-effects plug-in's device half for tests and fuzz targets: the
// pipeline creators, the object set-ups and the bump-texture check, recording
// their calls, with switches that make any of them fail. The pipelines are
// empty ones owned by plug-in 0x120; the bump-texture check goes straight to
// the plug-in's mask builder, as a device without compressed rasters does.
#pragma once

#include <string>
#include <vector>

#include "matfxpriv.h"

namespace ostelin::test
{

class FakeMatFXPlatform
{
  public:
    static FakeMatFXPlatform &Get();
    // Every switch off, the record emptied.
    void Reset();

    bool failCreate = false;
    bool failAtomicSetup = false;
    bool failSectorSetup = false;
    bool failBumpTexture = false;

    std::vector<std::string> calls;  // names of the calls made, in order
    RxPipeline *atomicPipe = nullptr;
    RxPipeline *sectorPipe = nullptr;
};

} // namespace ostelin::test
