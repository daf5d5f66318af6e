// Fuzz target: arbitrary bytes read as a DDS file by the Direct3D 8 driver,
// on the stand-in's null device: from a memory stream, and by name through
// the engine's file functions (the file held in memory), both plainly and
// behind an image search path.
//
// The first byte is the options: bit 0 picks the minimal adapter profile (no
// DXT, no cube maps), so DXT levels are either loaded as stored or decoded.
// Every level of a raster that reads is locked for reading. A read outside the
// input, a file left open, or a stand-in object left alive is a finding.
#include "chunk_fuzz.h"
#include "driver_fuzz.h"
#include "memory_files.h"

#include "rwd3d8.h"

using namespace ostelin::fuzz;
using ostelin::test::MemoryFiles;

namespace
{

void InstallFiles() { MemoryFiles::Get().Install(); }

void LockEveryLevel(RwRaster *raster)
{
    for (RwInt32 level = 0; level < RwRasterGetNumLevels(raster); level++)
        if (RwRasterLock(raster, static_cast<RwUInt8>(level), rwRASTERLOCKREAD))
            RwRasterUnlock(raster);
}

void ReadByName(const char *name, const char *path)
{
    RwImageSetPath(path);
    if (RwTexture *texture = RwD3D8DDSTextureRead(name))
    {
        LockEveryLevel(RwTextureGetRaster(texture));
        RwTextureDestroy(texture);
    }
    if (MemoryFiles::Get().openHandles != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static DriverEngine engine(InstallFiles);
    if (size < 1 || size > kMaxChunkInput || !engine.Use(ProfileOf(data[0])))
        return 0;
    {
        InputStream input(data + 1, size - 1);
        if (RwRaster *raster = input.stream ? RwD3D8RasterStreamReadDDS(input.stream) : nullptr)
        {
            LockEveryLevel(raster);
            RwRasterDestroy(raster);
        }
    }
    MemoryFiles &files = MemoryFiles::Get();
    files.files.clear();
    const std::vector<std::uint8_t> bytes(data + 1, data + size);
    files.Put("ball.dds", bytes);
    files.Put("textures\\court.dds", bytes);
    ReadByName("ball", "");
    ReadByName("court", "none\\;textures\\");
    RwImageSetPath("");
    engine.CheckNothingLeft();
    return 0;
}
