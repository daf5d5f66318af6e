// Fuzz target: arbitrary bytes read as a geometry chunk or a stand-alone atomic
// chunk, with the skin plug-in's geometry extension in every form and the
// older atomic form.
//
// Every skin read is given a hierarchy of as many nodes as it has bones (at
// most 256) and blended once on each route into a vertex buffer of the
// geometry's size; the geometry is then written back and must read again
// with a skin. A read outside the input, a blend outside its buffers, a block
// left allocated or a written skin that does not read is a finding.
#include <vector>

#include "chunk_fuzz.h"
#include "skinpriv.h"

using namespace ostelin::fuzz;

namespace
{

constexpr size_t kMaxInput = 1u << 20;
constexpr RwUInt32 kStride = 32;

void *StandInOpen(void *instance, RwInt32, RwInt32) { return instance; }
void *StandInClose(void *instance, RwInt32, RwInt32) { return instance; }
void *ZeroWord(void *object, RwInt32 offset, RwInt32)
{
    *RWPLUGINOFFSET(RwUInt32, object, offset) = 0;
    return object;
}
void *CopyWord(void *dst, const void *, RwInt32, RwInt32) { return dst; }

/* The material-effects plug-in stands in as an engine plug-in with a 4-byte atomic extension. */
bool AttachPlugins()
{
    return RtAnimInitialize() && RpWorldPluginAttach() && RpHAnimPluginAttach() && RpSkinPluginAttach() &&
           RwEngineRegisterPlugin(0, rwID_MATFXPLUGIN, StandInOpen, StandInClose) >= 0 &&
           RpAtomicRegisterPlugin(4, rwID_MATFXPLUGIN, ZeroWord, ZeroWord, CopyWord) >= 0;
}

void Blend(RpAtomic *atomic, RpSkin *skin)
{
    const RwInt32 nodes = skin->numBones < rpSKINMAXNUMBEROFMATRICES ? skin->numBones : rpSKINMAXNUMBEROFMATRICES;
    std::vector<RwUInt32> flags(static_cast<size_t>(nodes), 0);
    flags.back() = rpHANIMPOPPARENTMATRIX;
    RpHAnimHierarchy *hierarchy = RpHAnimHierarchyCreate(nodes, flags.data(), nullptr, 0,
                                                         static_cast<RwInt32>(sizeof(RpHAnimStdInterpFrame)));
    if (!hierarchy)
        return;
    for (RwInt32 i = 0; i < nodes; i++)
        RwMatrixSetIdentity(&hierarchy->pMatrixArray[i]);
    RpSkinAtomicSetHAnimHierarchy(atomic, hierarchy);
    std::vector<RwUInt8> buffer(static_cast<size_t>(RpAtomicGetGeometry(atomic)->numVertices) * kStride);
    const rpSkinBlendTarget target = {buffer.data(), buffer.data() + 12, kStride};
    for (rpSkinRoute route : {rpSKINROUTEGENERIC, rpSKINROUTESSE})
    {
        _rpSkinSetRoute(route);
        _rpSkinMatBlendAtomic(atomic, &target);
    }
    RpSkinAtomicSetHAnimHierarchy(atomic, nullptr);
    RpHAnimHierarchyDestroy(hierarchy);
}

/* Written back, a skinned geometry must read again with its skin. */
void WriteBack(const RpGeometry *geometry)
{
    RwMemory memory{};
    RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &memory);
    if (!stream)
        return;
    const bool written = RpGeometryStreamWrite(geometry, stream) != nullptr;
    RwStreamClose(stream, &memory);
    if (written)
    {
        stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
        RpGeometry *again = nullptr;
        if (stream && RwStreamFindChunk(stream, rwID_GEOMETRY, nullptr, nullptr))
            again = RpGeometryStreamRead(stream);
        if (stream)
            RwStreamClose(stream, nullptr);
        if (!again || !RpSkinGeometryGetSkin(again))
            std::abort();
        RpGeometryDestroy(again);
    }
    if (memory.start)
        RwFree(memory.start);
}

void Exercise(RpAtomic *atomic)
{
    RpGeometry *geometry = RpAtomicGetGeometry(atomic);
    RpSkin *skin = geometry ? RpSkinGeometryGetSkin(geometry) : nullptr;
    if (!skin)
        return;
    Blend(atomic, skin);
    WriteBack(geometry);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = StartQuietEngine(AttachPlugins);
    if (!started || size > kMaxInput)
        return 0;
    RpAtomic *atomic = nullptr;
    {
        InputStream input(data, size);
        RwUInt32 type = 0;
        if (!input.stream || !_rwStreamReadChunkHeader(input.stream, &type, nullptr, nullptr, nullptr))
        {
            ClearEngineError();
            return 0;
        }
        if (type == rwID_GEOMETRY)
        {
            RpGeometry *geometry = RpGeometryStreamRead(input.stream);
            if (geometry)
            {
                atomic = RpAtomicCreate();
                if (atomic)
                    RpAtomicSetGeometry(atomic, geometry, 0);
                RpGeometryDestroy(geometry);
            }
        }
        else if (type == rwID_ATOMIC)
            atomic = RpAtomicStreamRead(input.stream);
    }
    if (atomic)
    {
        Exercise(atomic);
        RpAtomicDestroy(atomic);
    }
    ClearEngineError();
    return 0;
}
