// Fuzz target: arbitrary bytes read as the payload of a collision data
// extension, for an owner with as many triangles as the payload's own count
// claims (so the reader's checks past the counts are reached): on its own,
// and (for owners of up to 4,096 triangles) as the collision sub-chunk of a
// geometry chunk and of a world sector, read by their own readers with the
// collision plug-in attached; a geometry or world that reads is queried with
// a line, a sphere and a box, and every triangle reported must be its own.
//
// Data that reads must be sound: both walks over the whole tree reach only
// leaves inside the map, the map names only the owner's triangles, and the
// data writes back to a payload of the same size that reads again. A read
// outside the input, a stream left beyond its end, a walk outside the tree or
// a leaked block is a finding.
#include <vector>

#include "chunk_fuzz.h"
#include "rpcollis.h"
#include "world_chunk_builder.h"
#include "world_stream_builder.h"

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

/* Owners at most this large are wrapped in geometry and world chunks. */
constexpr RwInt32 kMaxWrappedOwner = 4096;

bool Attach() { return RpWorldPluginAttach() && RpCollisionPluginAttach(); }

struct QueryCheck
{
    RwInt32 numTriangles;
};

RpCollisionTriangle *CheckTriangle(RpIntersection *, RpCollisionTriangle *triangle, RwReal, void *data)
{
    if (triangle->index < 0 || triangle->index >= static_cast<QueryCheck *>(data)->numTriangles)
        std::abort();
    return triangle;
}

RpCollisionTriangle *CheckPolygon(RpIntersection *, RpWorldSector *sector, RpCollisionTriangle *triangle, RwReal,
                                  void *)
{
    if (triangle->index < 0 || triangle->index >= sector->numPolygons)
        std::abort();
    return triangle;
}

RpIntersection *Queries()
{
    static RpIntersection queries[3] = {};
    queries[0].type = rpINTERSECTLINE;
    queries[0].t.line = {{-5.0f, -4.0f, -3.0f}, {5.0f, 4.0f, 3.0f}};
    queries[1].type = rpINTERSECTSPHERE;
    queries[1].t.sphere = {{0.5f, 0.5f, 0.0f}, 2.0f};
    queries[2].type = rpINTERSECTBOX;
    queries[2].t.box = {{3.0f, 3.0f, 3.0f}, {-3.0f, -3.0f, -3.0f}};
    return queries;
}

void QueryWorld(RpWorld *world)
{
    for (int i = 0; i < 3; i++)
        if (!RpCollisionWorldForAllIntersections(world, &Queries()[i], CheckPolygon, nullptr))
            std::abort();
}

void QueryGeometry(RpGeometry *geometry)
{
    QueryCheck check{geometry->numTriangles};
    for (int i = 0; i < 3; i++)
        if (!RpCollisionGeometryForAllIntersections(geometry, &Queries()[i], CheckTriangle, &check))
            std::abort();
}

/* Triangles of an owner: a fan over a ring of vertices, so trees built or read have something
 * to divide. */
std::vector<ostelin::test::TriangleDesc> OwnerTriangles(RwInt32 count, std::vector<RwV3d> &vertices)
{
    vertices.clear();
    for (int v = 0; v < 16; v++)
        vertices.push_back({static_cast<RwReal>(v % 4), static_cast<RwReal>(v / 4), static_cast<RwReal>(v % 3)});
    std::vector<ostelin::test::TriangleDesc> triangles;
    for (RwInt32 t = 0; t < count; t++)
        triangles.push_back({static_cast<RwUInt16>(t % 14), static_cast<RwUInt16>(t % 14 + 1),
                             static_cast<RwUInt16>(t % 14 + 2), 0});
    return triangles;
}

std::vector<RwUInt8> SubChunk(const uint8_t *data, size_t size)
{
    ostelin::test::ChunkWriter out;
    out.Header(rwID_COLLISPLUGIN, static_cast<RwUInt32>(size));
    out.bytes.insert(out.bytes.end(), data, data + size);
    return out.bytes;
}

void ReadThroughGeometry(const uint8_t *data, size_t size, RwInt32 owner, bool payloadReads)
{
    std::vector<RwV3d> vertices;
    ostelin::test::GeometryDesc desc;
    desc.triangles = OwnerTriangles(owner, vertices);
    desc.numVertices = static_cast<RwInt32>(vertices.size());
    desc.morphTargets[0].positions = vertices;
    desc.materials = {ostelin::test::MaterialDesc{}};
    desc.extension = SubChunk(data, size);
    ostelin::test::ChunkWriter out;
    WriteGeometry(out, desc);
    const std::vector<RwUInt8> contents = ostelin::test::ChunkContents(out.bytes);
    InputStream input(contents.data(), contents.size());
    if (RpGeometry *geometry = RpGeometryStreamRead(input.stream))
    {
        /* An empty sub-chunk gives no data; any other that reads gives data. */
        if (RpCollisionGeometryQueryData(geometry) != (size > 0))
            std::abort();
        if (size > 0)
            CheckData(*_rpCollisionGeometryDataSlot(geometry));
        QueryGeometry(geometry);
        RpGeometryDestroy(geometry);
    }
    else if (payloadReads)
    {
        std::abort(); /* a payload that reads alone must read inside its owner */
    }
}

void ReadThroughWorldSector(const uint8_t *data, size_t size, RwInt32 owner, bool payloadReads)
{
    std::vector<RwV3d> vertices;
    ostelin::test::WorldDesc desc;
    desc.materials = {ostelin::test::MaterialDesc{}};
    desc.box = {{4.0f, 4.0f, 4.0f}, {0.0f, 0.0f, 0.0f}};
    ostelin::test::SectorNodeDesc &sector = desc.nodes[0];
    for (const ostelin::test::TriangleDesc &t : OwnerTriangles(owner, vertices))
        sector.polygons.push_back({0, t.v0, t.v1, t.v2});
    sector.vertices = vertices;
    sector.tight = desc.box;
    sector.extension = SubChunk(data, size);
    const std::vector<RwUInt8> contents = ostelin::test::ChunkContents(ostelin::test::WorldChunk(desc));
    InputStream input(contents.data(), contents.size());
    RpWorld *world = RpWorldStreamRead(input.stream);
    if (!world && payloadReads)
        std::abort();
    if (world)
    {
        QueryWorld(world);
        RpWorldDestroy(world);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = StartQuietEngine(Attach);
    if (!started || size > kMaxChunkInput)
        return 0;
    RwInt32 owner = 1;
    bool payloadReads = size == 0;
    if (size >= 8)
        owner = static_cast<RwInt32>(data[4] | (data[5] << 8) | (data[6] << 16) | (static_cast<RwUInt32>(data[7]) << 24));
    {
        InputStream input(data, size);
        if (RpCollisionData *read = _rpCollisionDataStreamRead(input.stream, static_cast<RwUInt32>(size), owner))
        {
            payloadReads = true;
            CheckData(read);
            _rpCollisionDataDestroy(read);
        }
    }
    if (owner >= 1 && owner <= kMaxWrappedOwner)
    {
        ReadThroughGeometry(data, size, owner, payloadReads);
        ReadThroughWorldSector(data, size, owner, payloadReads);
    }
    ClearEngineError();
    return 0;
}
