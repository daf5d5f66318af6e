// Fuzz target: arbitrary bytes read as a camera chunk.
//
// Each input is read twice through a memory stream: as the contents of a
// camera chunk (struct, then the extension chunk with a camera plug-in that
// reads exactly four bytes) into a new camera, and by the chunk-info reader.
// The engine is started once on the fake device with a handler that drops
// every message. A read outside the input, a damaged plug-in block, a stream
// left beyond its end or a camera left alive is a finding.
#include "chunk_fuzz.h"

using namespace ostelin::fuzz;

namespace
{

constexpr RwUInt32 kPluginID = 0xFF40;
RwInt32 s_PluginOffset = -1;
int s_LiveCameras = 0;

RwStream *PluginRead(RwStream *stream, RwInt32 length, void *object, RwInt32 offset, RwInt32 size)
{
    return RwStreamReadInt32(stream, RWPLUGINOFFSET(RwInt32, object, offset), sizeof(RwInt32));
}

RwStream *PluginWrite(RwStream *stream, RwInt32 length, const void *object, RwInt32 offset, RwInt32 size)
{
    return stream;
}

RwInt32 PluginSize(const void *object, RwInt32 offset, RwInt32 size) { return 0; }

void *PluginConstruct(void *object, RwInt32 offset, RwInt32 size)
{
    s_LiveCameras++;
    return object;
}

void *PluginDestruct(void *object, RwInt32 offset, RwInt32 size)
{
    s_LiveCameras--;
    return object;
}

bool RegisterPlugin()
{
    s_PluginOffset = RwCameraRegisterPlugin(sizeof(RwInt32), kPluginID, PluginConstruct, PluginDestruct, nullptr);
    RwCameraRegisterPluginStream(kPluginID, PluginRead, PluginWrite, PluginSize);
    return s_PluginOffset >= 0;
}

void ReadCamera(const uint8_t *data, size_t size)
{
    InputStream input(data, size);
    RwCamera *camera = RwCameraStreamRead(input.stream);
    if (camera)
    {
        if (!RwCameraValidatePlugins(camera))
            std::abort();
        RwCameraDestroy(camera);
    }
}

void ReadChunkInfo(const uint8_t *data, size_t size)
{
    InputStream input(data, size);
    RwCameraChunkInfo info;
    RwInt32 bytesRead = 0;
    RwCameraChunkInfoRead(input.stream, &info, &bytesRead);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = StartQuietEngine(RegisterPlugin);
    if (!started || size > kMaxChunkInput)
        return 0;
    ReadCamera(data, size);
    ReadChunkInfo(data, size);
    if (s_LiveCameras != 0)
        std::abort();
    ClearEngineError();
    return 0;
}
