/*
 * Turns a description of a world into the bytes of one world chunk. The sector tree is walked
 * twice from node 0: first to total its planes, sectors, vertices and polygons, since the world
 * record precedes the tree, then to write the nodes depth first, left child before right. The
 * material list goes between record and tree. The tree must have a root, valid child indices and
 * no cycles, because neither walk checks them.
 */
#include "world_stream_builder.h"

namespace ostelin::test
{

namespace
{

struct Counts
{
    RwInt32 polygons = 0, vertices = 0, planes = 0, sectors = 0;
};

void CountNode(const WorldDesc &w, int index, Counts &c)
{
    const SectorNodeDesc &n = w.nodes[static_cast<size_t>(index)];
    if (n.plane)
    {
        c.planes++;
        CountNode(w, n.left, c);
        CountNode(w, n.right, c);
        return;
    }
    // Totals come from the arrays, so a sector's numVertices or numPolygons override does not
    // reach the world record.
    c.sectors++;
    c.vertices += static_cast<RwInt32>(n.vertices.size());
    c.polygons += static_cast<RwInt32>(n.polygons.size());
}

// An explicit count in bits 16-23 wins over the flags: 0x00030084 gives 3, while 0x84 gives 2 and
// 0x04 gives 1.
RwInt32 SetsOf(RwUInt32 format)
{
    const RwInt32 sets = static_cast<RwInt32>((format >> 16) & 0xFF);
    if (sets)
        return sets;
    return (format & 0x80) ? 2 : (format & 0x04) ? 1 : 0;
}

void WriteNode(ChunkWriter &out, const WorldDesc &w, int index)
{
    const SectorNodeDesc &n = w.nodes[static_cast<size_t>(index)];
    if (n.plane)
    {
        const auto isLeaf = [&](int child) { return w.nodes[static_cast<size_t>(child)].plane ? 0u : 1u; };
        out.Begin(rwID_PLANESECT).Begin(rwID_STRUCT);
        // The plane record is 24 bytes; planeStructSize cuts or pads it as the other builders do.
        ChunkWriter record;
        record.U32(static_cast<RwUInt32>(n.type)).Real(n.value).U32(isLeaf(n.left)).U32(isLeaf(n.right));
        record.Real(n.leftValue).Real(n.rightValue);
        for (RwUInt32 i = 0; i < n.planeStructSize; i++)
            out.U8(i < record.Size() ? record.bytes[i] : 0xEE);
        out.End();
        // Both children are written before the plane's End, so its size covers its whole subtree.
        WriteNode(out, w, n.left);
        WriteNode(out, w, n.right);
        out.End();
        return;
    }
    out.Begin(rwID_ATOMICSECT).Begin(rwID_STRUCT);
    out.U32(static_cast<RwUInt32>(n.materialBase));
    out.U32(static_cast<RwUInt32>(n.numPolygons.value_or(static_cast<RwInt32>(n.polygons.size()))));
    out.U32(static_cast<RwUInt32>(n.numVertices.value_or(static_cast<RwInt32>(n.vertices.size()))));
    out.V3d(n.tight.inf).V3d(n.tight.sup).U32(0).U32(0);
    // With this format bit the sector holds only its counts and box, though the counts still
    // follow the arrays.
    if (!(w.format & 0x01000000))
    {
        for (const RwV3d &v : n.vertices)
            out.V3d(v);
        // Short attribute arrays are filled with zeros to one entry per vertex, which keeps the
        // arrays after them at the right offset.
        if (w.format & 0x10)
            for (size_t v = 0; v < n.vertices.size(); v++)
                for (int k = 0; k < 4; k++)
                    out.U8(v < n.normals.size() ? n.normals[v][static_cast<size_t>(k)] : 0);
        if (w.format & 0x08)
            for (size_t v = 0; v < n.vertices.size(); v++)
            {
                const RwRGBA c = v < n.prelit.size() ? n.prelit[v] : RwRGBA{0, 0, 0, 0};
                out.U8(c.red).U8(c.green).U8(c.blue).U8(c.alpha);
            }
        for (RwInt32 set = 0; set < SetsOf(w.format) && !n.vertices.empty(); set++)
            for (size_t v = 0; v < n.vertices.size(); v++)
            {
                const bool have = static_cast<size_t>(set) < n.texCoords.size() && v < n.texCoords[static_cast<size_t>(set)].size();
                const UVDesc t = have ? n.texCoords[static_cast<size_t>(set)][v] : UVDesc{0.0f, 0.0f};
                out.Real(t.u).Real(t.v);
            }
        for (const PolygonDesc &p : n.polygons)
            out.U16(p.matIndex).U16(p.v0).U16(p.v1).U16(p.v2);
    }
    out.End();
    out.Extension(n.extension);
    out.End();
}

} // namespace

void WriteWorld(ChunkWriter &out, const WorldDesc &w)
{
    Counts c;
    CountNode(w, 0, c);
    // A given count is stored as it is, even a negative one: -1 becomes 0xFFFFFFFF.
    const auto word = [](std::optional<RwInt32> given, RwInt32 own) { return static_cast<RwUInt32>(given.value_or(own)); };
    out.Begin(rwID_WORLD).Begin(rwID_STRUCT, ChunkStamp(w.structVersion));
    out.U32(w.nodes[0].plane ? 0u : 1u).V3d(w.invOrigin);
    const bool old = w.structVersion <= 0x34000;
    // The old record has three filler words here and no box at its end: 52 bytes against 64.
    if (old)
        out.U32(0xDEAD0001u).U32(0xDEAD0002u).U32(0xDEAD0003u);
    out.U32(word(w.numPolygons, c.polygons)).U32(word(w.numVertices, c.vertices));
    out.U32(word(w.numPlaneSectors, c.planes)).U32(word(w.numWorldSectors, c.sectors));
    out.U32(static_cast<RwUInt32>(w.colSectorSize)).U32(w.format);
    if (!old)
        out.V3d(w.box.sup).V3d(w.box.inf);
    // The padding is written before End and so counts in the struct's size.
    out.Fill(w.recordPadding, 0xEE);
    out.End();
    WriteMaterialList(out, w.materials);
    WriteNode(out, w, 0);
    out.Extension(w.extension);
    out.End();
}

std::vector<RwUInt8> WorldChunk(const WorldDesc &world)
{
    ChunkWriter out;
    WriteWorld(out, world);
    return out.bytes;
}

} // namespace ostelin::test
