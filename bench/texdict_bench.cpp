// Reading a 4 MB texture dictionary (64 textures of 64 KB each) from a
// memory stream, against memcpy of the same bytes. The engine runs on the
// fake device whose native texture slot reads each body's struct chunk
// straight into a buffer, so what is measured is the dictionary reader:
// chunk search, counts, textures and dictionary made and destroyed.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "quiet_engine.h"
#include "rwcore.h"

namespace
{

constexpr RwUInt32 kTextures = 64;
constexpr RwUInt32 kBody = 64 * 1024;
std::vector<RwUInt8> s_Sink(kBody);

RwBool BodyRead(void *stream, void *textureOut, RwInt32)
{
    RwUInt32 size = 0;
    if (!RwStreamFindChunk(static_cast<RwStream *>(stream), rwID_STRUCT, &size, nullptr) || size != kBody ||
        RwStreamRead(static_cast<RwStream *>(stream), s_Sink.data(), size) != size)
        return FALSE;
    *static_cast<RwTexture **>(textureOut) = RwTextureCreate(nullptr);
    return *static_cast<RwTexture **>(textureOut) != nullptr;
}

bool EngineStarted()
{
    static const bool started = [] {
        if (!ostelin::test::StartQuietEngine())
            return false;
        RWSRCGLOBAL(stdFunc)[rwSTANDARDNATIVETEXTUREREAD] = BodyRead;
        return true;
    }();
    return started;
}

void Put(std::vector<RwUInt8> &bytes, std::initializer_list<RwUInt32> words)
{
    for (RwUInt32 w : words)
        for (int i = 0; i < 4; i++)
            bytes.push_back(static_cast<RwUInt8>(w >> (8 * i)));
}

std::vector<RwUInt8> Dictionary()
{
    const RwUInt32 stamp = 0x1400FFFF;
    std::vector<RwUInt8> bytes;
    Put(bytes, {rwID_STRUCT, 4, stamp, kTextures});
    for (RwUInt32 t = 0; t < kTextures; t++)
    {
        Put(bytes, {rwID_TEXTURENATIVE, 12 + kBody + 12, stamp, rwID_STRUCT, kBody, stamp});
        bytes.insert(bytes.end(), kBody, static_cast<RwUInt8>(t));
        Put(bytes, {rwID_EXTENSION, 0, stamp});
    }
    Put(bytes, {rwID_EXTENSION, 0, stamp});
    return bytes;
}

void BM_TexDictionaryRead(benchmark::State &state)
{
    if (!EngineStarted())
    {
        state.SkipWithError("engine did not start");
        return;
    }
    std::vector<RwUInt8> bytes = Dictionary();
    for (auto _ : state)
    {
        RwMemory memory{bytes.data(), static_cast<RwUInt32>(bytes.size())};
        RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
        RwTexDictionary *dict = RwTexDictionaryStreamRead(stream);
        if (!dict)
            state.SkipWithError("read failed");
        else
            RwTexDictionaryDestroy(dict);
        RwStreamClose(stream, nullptr);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_TexDictionaryRead);

void BM_MemcpySameBytes(benchmark::State &state)
{
    std::vector<RwUInt8> bytes = Dictionary();
    std::vector<RwUInt8> destination(bytes.size());
    for (auto _ : state)
    {
        std::memcpy(destination.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_MemcpySameBytes);

} // namespace
