// Memory-backed raster slots for engine tests: installed over the fake
// device's standard functions (after the engine started), they give rasters
// real pixel storage, mip levels and palettes the way a device would, so
// raster, texture and image code can be tested without the Direct3D 8 driver.
// Every call is still recorded in FakeDevice::standardCalls.
//
// Create (slot 4) takes the type, creation flags and format from the flags,
// picks a depth from the format when none is given (32 by default), allocates
// width x height pixels (and the lower mip levels down to 1 x 1 with
// rwRASTERFORMATMIPMAP, a 16- or 256-entry palette of 4-byte entries with
// rwRASTERFORMATPAL4/PAL8) unless rwRASTERDONTALLOCATE is set or a side is 0.
// Lock (15) of a sub-raster points into its top-level raster's level 0.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "rwcore.h"

namespace ostelin::test
{

class FakeRasters
{
  public:
    static FakeRasters &Get();

    // Forgets every storage and failure and installs slots 4, 5, 8, 11, 12, 15, 16, 23, 24 and 28
    // into the running engine's table.
    void Install();

    // A slot that answers FALSE without doing anything from now on (true) or works again (false).
    void Fail(RwInt32 slot, bool fail = true);
    bool Fails(RwInt32 slot) const;

    // Storage of a raster's mip level (top-level rasters only); null when it has none.
    std::vector<RwUInt8> *Level(const RwRaster *raster, RwInt32 level);
    // Rasters with storage alive now.
    size_t LiveCount() const { return storage.size(); }
    // The raster the set-context slot was last given.
    RwRaster *context = nullptr;

    struct Storage
    {
        std::vector<std::vector<RwUInt8>> levels;  // level 0 first
        std::vector<RwInt32> widths;
        std::vector<RwInt32> heights;
        std::vector<RwUInt8> palette;
    };
    std::map<const RwRaster *, Storage> storage;  // per top-level raster with storage

  private:
    bool m_Fail[rwSTANDARDNUMOFSTANDARD] = {};
};

} // namespace ostelin::test
