// Fuzz target: arbitrary bytes read as a texture dictionary chunk, a
// texture chunk and a texture chunk's modes.
//
// The engine runs once on the fake device, whose native texture slot is
// replaced by a small body reader (a struct chunk of a 32-byte name and a
// mode word, over a 4 x 4 raster), so the dictionary reader's own walk,
// counts, version checks, extension chunks and clean-up are what is
// exercised; texture chunks resolve their names through a read callback
// that makes a texture of any name. A read outside the input, a stream left
// beyond its end, or a texture or dictionary left alive is a finding.
#include "chunk_fuzz.h"

using namespace ostelin::fuzz;

namespace
{

int s_LiveTextures = 0;

void *TextureConstruct(void *object, RwInt32, RwInt32)
{
    s_LiveTextures++;
    return object;
}

void *TextureDestruct(void *object, RwInt32, RwInt32)
{
    s_LiveTextures--;
    return object;
}

RwBool BodyRead(void *stream, void *textureOut, RwInt32)
{
    auto *in = static_cast<RwStream *>(stream);
    RwUInt32 size = 0;
    if (!RwStreamFindChunk(in, rwID_STRUCT, &size, nullptr) || size != 36)
        return FALSE;
    RwChar name[32];
    RwInt32 word = 0;
    if (RwStreamRead(in, name, sizeof(name)) != sizeof(name) || !RwStreamReadInt32(in, &word, sizeof(word)))
        return FALSE;
    name[31] = '\0';
    RwTexture *texture = RwTextureCreate(nullptr);
    if (!texture)
        return FALSE;
    RwTextureSetName(texture, name);
    RwTextureSetFilterMode(texture, word);
    *static_cast<RwTexture **>(textureOut) = texture;
    return TRUE;
}

RwTexture *AnyName(const RwChar *name, const RwChar *mask)
{
    RwTexture *texture = RwTextureCreate(nullptr);
    if (texture)
        RwTextureSetName(texture, name);
    return texture;
}

bool RegisterPlugin()
{
    return RwTextureRegisterPlugin(0, 0xFF41, TextureConstruct, TextureDestruct, nullptr) >= 0;
}

bool StartEngine()
{
    if (!StartQuietEngine(RegisterPlugin))
        return false;
    RWSRCGLOBAL(stdFunc)[rwSTANDARDNATIVETEXTUREREAD] = BodyRead;
    RwTextureSetReadCallBack(AnyName);
    RwTexDictionarySetCurrent(nullptr);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = StartEngine();
    if (!started || size > kMaxChunkInput)
        return 0;
    {
        InputStream input(data, size);
        if (RwTexDictionary *dict = RwTexDictionaryStreamRead(input.stream))
            RwTexDictionaryDestroy(dict);
    }
    {
        InputStream input(data, size);
        if (RwTexture *texture = RwTextureStreamRead(input.stream))
            RwTextureDestroy(texture);
    }
    {
        InputStream input(data, size);
        RwTextureChunkInfo info;
        RwInt32 bytesRead = 0;
        _rwTextureChunkInfoRead(input.stream, &info, &bytesRead);
    }
    if (s_LiveTextures != 0)
        std::abort();
    ClearEngineError();
    return 0;
}
