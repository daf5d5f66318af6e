// Fuzz target: arbitrary bytes read as the payload of a collision data
// extension, for an owner with as many triangles as the payload's own count
// claims (so the reader's checks past the counts are reached).
//
// Data that reads must be sound: both walks over the whole tree reach only
// leaves inside the map, the map names only the owner's triangles, and the
// data writes back to a payload of the same size that reads again. A read
// outside the input, a stream left beyond its end, a walk outside the tree or
// a leaked block is a finding.
#include "chunk_fuzz.h"
#include "rpcollis.h"

using namespace ostelin::fuzz;

namespace
{

struct WalkCheck
{
    RwInt32 numTriangles;
    RwInt32 leaves;
};

RwInt32 CheckLeaf(RwInt32 numPolygons, RwInt32 firstPolygon, void *data)
{
    auto *check = static_cast<WalkCheck *>(data);
    if (numPolygons < 0 || firstPolygon < 0 || firstPolygon + numPolygons > check->numTriangles)
        std::abort();
    check->leaves++;
    return 1;
}

void CheckData(RpCollisionData *data)
{
    for (RwInt32 i = 0; i < data->numTriangles; i++)
        if (data->triangleMap[i] >= data->numTriangles)
            std::abort();
    const RwBBox everything{{3e38f, 3e38f, 3e38f}, {-3e38f, -3e38f, -3e38f}};
    WalkCheck boxCheck{data->numTriangles, 0};
    if (!_rpCollBSPTreeForAllBoxLeafNodeIntersections(data->tree, &everything, CheckLeaf, &boxCheck))
        std::abort();
    const RwLine line{{-1e3f, -2e3f, -3e3f}, {3e3f, 2e3f, 1e3f}};
    RwReal grad[6];
    _rpCollBSPTreeLineGradients(&line, grad);
    WalkCheck lineCheck{data->numTriangles, 0};
    if (!_rpCollBSPTreeForAllLineLeafNodeIntersections(data->tree, &line, grad, CheckLeaf, &lineCheck))
        std::abort();

    RwMemory none{};
    RwStream *out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &none);
    if (!out)
        return;
    const bool written = _rpCollisionDataStreamWrite(data, out) != nullptr;
    RwMemory bytes{};
    RwStreamClose(out, &bytes);
    if (written)
    {
        if (bytes.length != static_cast<RwUInt32>(_rpCollisionDataStreamGetSize(data)))
            std::abort();
        InputStream again(bytes.start, bytes.length);
        RpCollisionData *reread = _rpCollisionDataStreamRead(again.stream, bytes.length, data->numTriangles);
        if (!reread)
            std::abort();
        _rpCollisionDataDestroy(reread);
    }
    RwFree(bytes.start);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = StartQuietEngine();
    if (!started || size > kMaxChunkInput)
        return 0;
    RwInt32 owner = 1;
    if (size >= 8)
        owner = static_cast<RwInt32>(data[4] | (data[5] << 8) | (data[6] << 16) | (static_cast<RwUInt32>(data[7]) << 24));
    {
        InputStream input(data, size);
        if (RpCollisionData *read = _rpCollisionDataStreamRead(input.stream, static_cast<RwUInt32>(size), owner))
        {
            CheckData(read);
            _rpCollisionDataDestroy(read);
        }
    }
    ClearEngineError();
    return 0;
}
