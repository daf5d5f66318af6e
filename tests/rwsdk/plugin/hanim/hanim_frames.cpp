// Frame trees with hierarchies for the tests and the fuzz seeds, and frame
// lists written to and read from memory.
#include "hanim_test.h"

namespace ostelin::test
{

// Makes a small frame tree with an attached hierarchy and carries frame trees to bytes and back
// through memory streams. WriteFrameList flattens the tree under a root, and ReadFrameList
// rebuilds frames from such bytes and returns the roots, which the caller then owns. All of it
// needs a running engine.
FourBones MakeFourBones(RwInt32 hierarchyFlags)
{
    FourBones bones{};
    bones.root = RwFrameCreate();
    bones.a = RwFrameCreate();
    bones.c = RwFrameCreate();
    bones.b = RwFrameCreate();
    RwFrameAddChild(bones.root, bones.a);
    RwFrameAddChild(bones.a, bones.c);
    RwFrameAddChild(bones.root, bones.b);
    const RwInt32 ids[4] = {100, 101, 102, 103};
    // Depth first, the order that the ids and flags follow too.
    RwFrame *frames[4] = {bones.root, bones.a, bones.c, bones.b};
    for (int i = 0; i < 4; i++)
    {
        RpHAnimFrameSetID(frames[i], ids[i]);
        const RwV3d offset = {static_cast<RwReal>(i), 1, 0};
        RwFrameTranslate(frames[i], &offset, rwCOMBINEREPLACE);
    }
    // The first child pushes the root's matrix before its own child is visited; that leaf pops it
    // again, so the second child starts from the root.
    const RwUInt32 flags[4] = {0, rpHANIMPUSHPARENTMATRIX, rpHANIMPOPPARENTMATRIX, rpHANIMPOPPARENTMATRIX};
    bones.hierarchy = RpHAnimHierarchyCreate(4, flags, ids, hierarchyFlags, sizeof(RpHAnimStdInterpFrame));
    RpHAnimFrameSetHierarchy(bones.root, bones.hierarchy);
    // Attaching finds the frames by id, so the ids are set before this.
    RpHAnimHierarchyAttach(bones.hierarchy);
    return bones;
}

Bytes WriteFrameList(RwFrame *root)
{
    rwFrameList list;
    if (!_rwFrameListInitialize(&list, root))
        return {};
    RwMemory memory{};
    RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &memory);
    const bool written = stream && _rwFrameListStreamWrite(&list, stream);
    // Closing hands the written buffer and its length over to memory, so they are read only
    // afterwards and the buffer is freed here.
    if (stream)
        RwStreamClose(stream, &memory);
    _rwFrameListDeinitialize(&list);
    Bytes bytes;
    if (written)
        bytes.assign(memory.start, memory.start + memory.length);
    if (memory.start)
        RwFree(memory.start);
    return bytes;
}

std::vector<RwFrame *> ReadFrameList(const Bytes &chunk)
{
    RwMemory memory = {const_cast<RwUInt8 *>(chunk.data()), static_cast<RwUInt32>(chunk.size())};
    RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    std::vector<RwFrame *> roots;
    if (!stream)
        return roots;
    rwFrameList list{};
    if (RwStreamFindChunk(stream, rwID_FRAMELIST, nullptr, nullptr) && _rwFrameListStreamRead(stream, &list))
    {
        // The list holds every frame of the tree; those with a parent are reached through their
        // root.
        for (RwInt32 i = 0; i < list.numFrames; i++)
            if (!RwFrameGetParent(list.frames[i]))
                roots.push_back(list.frames[i]);
        // Frees the list's array, not the frames.
        _rwFrameListDeinitialize(&list);
    }
    RwStreamClose(stream, nullptr);
    return roots;
}

} // namespace ostelin::test
