// The world plug-in's platform half for tests and fuzz targets: the attach
// hooks and the default-pipeline creators and destroyers of wrldpipe.h,
// recording their calls, with switches that make any of them fail. With
// buildPipelines set, the atomic and sector creators build empty pipelines
// (plug-in id 2) into the platform slots and make them the defaults, as the
// device's half does; otherwise they build nothing and the slots stay null.
// Native data is never written and never read (a 0x510 sub-chunk fails the read).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "rpworld.h"

namespace ostelin::test
{

class FakeWorldPlatform
{
  public:
    static FakeWorldPlatform &Get();
    // Every switch off, no pipelines built, the record and the hook emptied.
    void Reset();

    bool buildPipelines = false;
    bool failPipeAttach = false;
    bool failDeviceAttach = false;
    bool failMaterial = false;
    bool failAtomic = false;
    bool failSector = false;

    // Names of the calls made, in order ("_rpCreatePlatformAtomicPipelines", ...).
    std::vector<std::string> calls;
    // Called with each call's name as it is made (after it is recorded).
    std::function<void(const std::string &)> onCall;
    // Pipelines built and not destroyed yet.
    int livePipelines = 0;

    void Record(const char *name);
};

} // namespace ostelin::test
