// Fuzz target: arbitrary bytes read as a frame list with bone-hierarchy
// extensions.
//
// Every hierarchy read is attached to its frames, given the standard key
// frames where its interpolator can hold them, and has its matrices built in
// the array form, with world and modelling matrices, in local space and in
// the frames-only form; sub-hierarchies are cut at its first nodes and
// updated too. The frame list is then written back and must read again. A
// read outside the input, a stack walked past its ends, a block left
// allocated or a written list that does not read is a finding.
#include "chunk_fuzz.h"
#include "rphanim.h"

using namespace ostelin::fuzz;

namespace
{

constexpr size_t kMaxInput = 1u << 16;
constexpr RwInt32 kMaxSubHierarchies = 64;

bool AttachPlugins() { return RtAnimInitialize() && RpHAnimPluginAttach(); }

void Exercise(RpHAnimHierarchy *hierarchy)
{
    RpHAnimHierarchyAttach(hierarchy);
    RpHAnimHierarchySetKeyFrameCallBacks(hierarchy, rpHANIMSTDKEYFRAMETYPEID);
    const RwInt32 original = hierarchy->flags;
    const RwInt32 variants[] = {
        original,
        rpHANIMHIERARCHYUPDATEMODELLINGMATRICES | rpHANIMHIERARCHYUPDATELTMS,
        rpHANIMHIERARCHYLOCALSPACEMATRICES | rpHANIMHIERARCHYUPDATELTMS,
    };
    for (RwInt32 flags : variants)
    {
        /* The frames-only form is only for hierarchies read without a matrix array. */
        hierarchy->flags = (flags & ~rpHANIMHIERARCHYNOMATRICES) | (original & rpHANIMHIERARCHYNOMATRICES);
        RpHAnimHierarchyUpdateMatrices(hierarchy);
    }
    hierarchy->flags = original;
    const RwInt32 subs = hierarchy->numNodes < kMaxSubHierarchies ? hierarchy->numNodes : kMaxSubHierarchies;
    for (RwInt32 node = 0; node < subs; node++)
    {
        RpHAnimHierarchy *sub = RpHAnimHierarchyCreateSubHierarchy(hierarchy, node, original, -1);
        if (!sub)
            continue;
        RpHAnimHierarchySetKeyFrameCallBacks(sub, rpHANIMSTDKEYFRAMETYPEID);
        RpHAnimHierarchyUpdateMatrices(sub);
        RpHAnimHierarchyDestroy(sub);
    }
}

/* The frame list as a chunk in memory; false when a write fails. */
bool WriteBack(rwFrameList *list, RwMemory *memory)
{
    RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, memory);
    if (!stream)
        return false;
    const bool written = _rwFrameListStreamWrite(list, stream) != nullptr;
    RwStreamClose(stream, memory);
    return written;
}

void DestroyRoots(rwFrameList *list)
{
    for (RwInt32 i = list->numFrames - 1; i >= 0; i--)
        if (!RwFrameGetParent(list->frames[i]))
            RwFrameDestroyHierarchy(list->frames[i]);
    _rwFrameListDeinitialize(list);
}

/* Reads a frame list from the stream; false when it does not read. */
bool ReadList(RwStream *stream, rwFrameList *list)
{
    return stream && RwStreamFindChunk(stream, rwID_FRAMELIST, nullptr, nullptr) &&
           _rwFrameListStreamRead(stream, list) != nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = StartQuietEngine(AttachPlugins);
    if (!started || size > kMaxInput)
        return 0;
    rwFrameList list{};
    {
        InputStream input(data, size);
        if (!ReadList(input.stream, &list))
        {
            ClearEngineError();
            return 0;
        }
    }
    for (RwInt32 i = 0; i < list.numFrames; i++)
    {
        RpHAnimHierarchy *hierarchy = RpHAnimFrameGetHierarchy(list.frames[i]);
        if (hierarchy && hierarchy->parentFrame == list.frames[i])
            Exercise(hierarchy);
    }

    /* Written back from its first frame's tree, the list must read again. */
    rwFrameList written{};
    RwMemory memory{};
    if (_rwFrameListInitialize(&written, list.frames[0]))
    {
        if (!WriteBack(&written, &memory))
            std::abort();
        _rwFrameListDeinitialize(&written);
        RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
        rwFrameList again{};
        if (!ReadList(stream, &again))
            std::abort();
        RwStreamClose(stream, nullptr);
        DestroyRoots(&again);
        RwFree(memory.start);
    }
    DestroyRoots(&list);
    ClearEngineError();
    return 0;
}
