// Fuzz target: arbitrary bytes read as the body of a Direct3D 8 native texture
// chunk (its struct chunk: formats, sizes, palette and levels) by the
// driver's reader, on the stand-in's null device.
//
// The first byte is the options: bit 0 picks the minimal adapter profile (no
// DXT, no palettes, no cube maps, small square textures) instead of the full
// one, bit 1 turns conversion on, so the direct loads, the conversions and the
// refusals all run. A texture that reads is written back when its body is
// at most 1 MB (a memory stream grows by each write's length, so larger ones
// only cost time): the writer must give exactly the bytes its size function
// announced, and those bytes must read again on the same device. A read outside the input, a stream left
// beyond its end, or a stand-in object left alive is a finding.
#include "chunk_fuzz.h"
#include "driver_fuzz.h"

#include "d3d8nativetex.h"

using namespace ostelin::fuzz;

namespace
{

constexpr RwUInt32 kMaxWriteBack = 1u << 20;

RwTexture *ReadBody(const uint8_t *data, size_t size)
{
    InputStream input(data, size);
    RwTexture *texture = nullptr;
    if (!input.stream || !_rwD3D8NativeTextureRead(input.stream, &texture, static_cast<RwInt32>(size)))
        return nullptr;
    return texture;
}

void WriteBack(RwTexture *texture)
{
    RwUInt32 announced = 0;
    if (!_rwD3D8NativeTextureGetSize(&announced, texture, 0))
        std::abort();
    if (announced > kMaxWriteBack)
        return;
    RwMemory written{};
    RwStream *out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &written);
    if (!out || !_rwD3D8NativeTextureWrite(out, texture, static_cast<RwInt32>(announced)))
        std::abort();
    RwStreamClose(out, &written);
    if (written.length != announced)
        std::abort();
    RwTexture *again = ReadBody(written.start, written.length);
    RwFree(written.start);
    if (!again)
        std::abort();
    RwTextureDestroy(again);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static DriverEngine engine;
    if (size < 1 || size > kMaxChunkInput || !engine.Use(ProfileOf(data[0])))
        return 0;
    _rwD3D8TexDictionaryEnableRasterFormatConversion((data[0] & 2) ? TRUE : FALSE);
    if (RwTexture *texture = ReadBody(data + 1, size - 1))
    {
        WriteBack(texture);
        RwTextureDestroy(texture);
    }
    _rwD3D8TexDictionaryEnableRasterFormatConversion(FALSE);
    engine.CheckNothingLeft();
    return 0;
}
