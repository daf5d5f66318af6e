// The world chunk builder: words, nested chunks and whole model chunks from
// their descriptions (see world_chunk_builder.h).
#include "world_chunk_builder.h"

#include <cstring>

namespace ostelin::test
{

// Packs version and build into one word. Adding 0x10000 makes a 0x3xxxx version overflow the
// 32-bit shift, which drops its leading 3: 0x35000 becomes 0x45000, shifts to 0x14000000, and with
// build 0xFFFF gives 0x1400FFFF, the value of kCurrentStamp. The low six bits of the version go to
// bits 16-21, so 0x33002 gives 0x0C02FFFF; bits 6 and 7 have no place and are lost.
RwUInt32 ChunkStamp(RwUInt32 version, RwUInt32 build)
{
    return (((version + 0x10000u) << 14) & 0xFFC00000u) | ((version & 0x3Fu) << 16) | (build & 0xFFFFu);
}

ChunkWriter &ChunkWriter::U8(RwUInt8 value)
{
    bytes.push_back(value);
    return *this;
}

ChunkWriter &ChunkWriter::U16(RwUInt16 value)
{
    bytes.push_back(static_cast<RwUInt8>(value));
    bytes.push_back(static_cast<RwUInt8>(value >> 8));
    return *this;
}

ChunkWriter &ChunkWriter::U32(RwUInt32 value)
{
    for (int i = 0; i < 4; i++)
        bytes.push_back(static_cast<RwUInt8>(value >> (8 * i)));
    return *this;
}

// Copies the float's bit pattern instead of converting its value, so 1.0f is stored as 00 00 80 3F
// and not as the integer 1.
ChunkWriter &ChunkWriter::Real(RwReal value)
{
    RwUInt32 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return U32(bits);
}

ChunkWriter &ChunkWriter::V3d(const RwV3d &value) { return Real(value.x).Real(value.y).Real(value.z); }

ChunkWriter &ChunkWriter::Fill(size_t count, RwUInt8 value)
{
    bytes.insert(bytes.end(), count, value);
    return *this;
}

ChunkWriter &ChunkWriter::Raw(const std::vector<RwUInt8> &more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
}

ChunkWriter &ChunkWriter::Header(RwUInt32 type, RwUInt32 size, RwUInt32 stamp)
{
    return U32(type).U32(size).U32(stamp);
}

// Remembers where the header starts before writing it with size 0. The offsets form a stack, so
// chunks nest and each End closes the innermost open one.
ChunkWriter &ChunkWriter::Begin(RwUInt32 type, RwUInt32 stamp)
{
    m_Open.push_back(bytes.size());
    return Header(type, 0, stamp);
}

ChunkWriter &ChunkWriter::End()
{
    // An End with nothing open changes nothing, and the call chain goes on.
    if (m_Open.empty())
        return *this;
    const size_t header = m_Open.back();
    m_Open.pop_back();
    // The size leaves out the chunk's own header but counts nested chunks with theirs. One U32
    // inside a chunk begun at offset 0 gives 16 - 0 - 12 = 4.
    const auto size = static_cast<RwUInt32>(bytes.size() - header - rwCHUNKHEADERSIZE);
    // The size is the second word of the header, hence the 4 bytes skipped after the type.
    for (int i = 0; i < 4; i++)
        bytes[header + 4 + static_cast<size_t>(i)] = static_cast<RwUInt8>(size >> (8 * i));
    return *this;
}

ChunkWriter &ChunkWriter::Extension(const std::vector<RwUInt8> &subChunks)
{
    return Begin(rwID_EXTENSION).Raw(subChunks).End();
}

void WriteFrameList(ChunkWriter &out, const std::vector<FrameDesc> &frames)
{
    out.Begin(rwID_FRAMELIST);
    out.Begin(rwID_STRUCT).U32(static_cast<RwUInt32>(frames.size()));
    for (const FrameDesc &frame : frames)
    {
        // A frame takes 56 bytes: twelve floats, the parent and the flags. A parent of -1 is
        // stored as 0xFFFFFFFF.
        out.V3d(frame.right).V3d(frame.up).V3d(frame.at).V3d(frame.pos);
        out.U32(static_cast<RwUInt32>(frame.parent)).U32(frame.matrixFlags);
    }
    out.End();
    // The extensions follow the struct in frame order, one for each frame, so they pair with the
    // frames by position.
    for (size_t i = 0; i < frames.size(); i++)
        out.Extension();
    out.End();
}

void WriteLightContents(ChunkWriter &out, const LightDesc &light)
{
    // The complete 24-byte payload is built aside, then copied up to structSize. A size of 20
    // loses flags and type, while 28 adds four bytes of 0xEE. The header states the same
    // structSize, so the chunk stays well framed either way.
    ChunkWriter full;
    full.Real(light.radius).Real(light.red).Real(light.green).Real(light.blue).Real(light.minusCosAngle);
    full.U16(light.flags).U16(light.type);
    out.Header(rwID_STRUCT, light.structSize, light.structStamp);
    for (RwUInt32 i = 0; i < light.structSize; i++)
        out.U8(i < full.Size() ? full.bytes[i] : 0xEE);
    if (light.withExtension)
        out.Extension(light.extension);
}

void WriteLight(ChunkWriter &out, const LightDesc &light)
{
    out.Begin(rwID_LIGHT);
    WriteLightContents(out, light);
    out.End();
}

std::vector<RwUInt8> ChunkContents(const std::vector<RwUInt8> &chunk)
{
    // Input too short to hold a header gives an empty result, which also keeps the begin iterator
    // from passing the end.
    if (chunk.size() < rwCHUNKHEADERSIZE)
        return {};
    return std::vector<RwUInt8>(chunk.begin() + rwCHUNKHEADERSIZE, chunk.end());
}

// The stamp given covers the list and its struct only; each material carries its own, and the
// extensions keep the current one.
void WriteMaterialList(ChunkWriter &out, const std::vector<MaterialDesc> &materials, RwUInt32 stamp)
{
    out.Begin(rwID_MATLIST, stamp).Begin(rwID_STRUCT, stamp).U32(static_cast<RwUInt32>(materials.size()));
    for (size_t i = 0; i < materials.size(); i++)
        out.U32(0xFFFFFFFFu);
    out.End();
    for (const MaterialDesc &m : materials)
    {
        // The full struct is 28 bytes with the three coefficients last, so a structSize of 16 ends
        // exactly before ambient.
        ChunkWriter full;
        full.U32(0).U8(m.color.red).U8(m.color.green).U8(m.color.blue).U8(m.color.alpha);
        full.U32(0).U32(0).Real(m.ambient).Real(m.specular).Real(m.diffuse);
        out.Begin(rwID_MATERIAL, m.stamp).Header(rwID_STRUCT, m.structSize, m.stamp);
        for (RwUInt32 i = 0; i < m.structSize; i++)
            out.U8(i < full.Size() ? full.bytes[i] : 0xEE);
        out.Extension().End();
    }
    out.End();
}

void WriteGeometry(ChunkWriter &out, const GeometryDesc &g)
{
    // The struct is gathered in its own writer because its final length, after structSizeDelta,
    // must be known when the header is written.
    ChunkWriter body;
    body.U32(g.format);
    body.U32(static_cast<RwUInt32>(g.setNumTriangles ? g.numTriangles : static_cast<RwInt32>(g.triangles.size())));
    body.U32(static_cast<RwUInt32>(g.numVertices));
    body.U32(static_cast<RwUInt32>(g.setNumMorphTargets ? g.numMorphTargets
                                                        : static_cast<RwInt32>(g.morphTargets.size())));
    if (g.structVersion <= 0x34000)
        body.Real(g.coefficients.ambient).Real(g.coefficients.specular).Real(g.coefficients.diffuse);
    // Colours and coordinates are written whatever format says, so a test has to keep the two in
    // step for a well-formed chunk.
    for (const RwRGBA &c : g.prelit)
        body.U8(c.red).U8(c.green).U8(c.blue).U8(c.alpha);
    for (const std::vector<RwReal> &set : g.texCoordSets)
        for (RwReal r : set)
            body.Real(r);
    // Two words per triangle: vertices 1, 2, 3 with material 0 give 0x00010002 and 0x00030000. The
    // cast of matIndex to 16 bits stops a negative index from sign-extending over v2.
    for (const TriangleDesc &t : g.triangles)
        body.U32((static_cast<RwUInt32>(t.v0) << 16) | t.v1)
            .U32((static_cast<RwUInt32>(t.v2) << 16) | static_cast<RwUInt16>(t.matIndex));
    for (const MorphTargetDesc &m : g.morphTargets)
    {
        // The two presence words are stored as given and do not decide whether the arrays below
        // are written.
        body.V3d(m.sphere.center).Real(m.sphere.radius).U32(m.positionsPresent).U32(m.normalsPresent);
        for (const RwV3d &v : m.positions)
            body.V3d(v);
        for (const RwV3d &v : m.normals)
            body.V3d(v);
    }
    std::vector<RwUInt8> structBytes = body.bytes;
    // A negative delta must not exceed the bytes gathered, or the unsigned subtraction wraps. With
    // the default description the body is 40 bytes, so -4 leaves 36 and +4 makes 44.
    if (g.structSizeDelta < 0)
        structBytes.resize(structBytes.size() - static_cast<size_t>(-g.structSizeDelta));
    else
        structBytes.insert(structBytes.end(), static_cast<size_t>(g.structSizeDelta), 0xEE);

    // Only the struct carries structVersion's stamp; the enclosing geometry chunk keeps the
    // current one.
    out.Begin(rwID_GEOMETRY).Header(rwID_STRUCT, static_cast<RwUInt32>(structBytes.size()),
                                          ChunkStamp(g.structVersion));
    out.Raw(structBytes);
    WriteMaterialList(out, g.materials, ChunkStamp(g.matListVersion));
    out.Extension(g.extension).End();
}

void WriteAtomic(ChunkWriter &out, const AtomicDesc &a)
{
    ChunkWriter full;
    full.U32(a.frameIndex).U32(a.geometryIndex).U32(a.flags).U32(a.unused);
    out.Begin(rwID_ATOMIC).Header(rwID_STRUCT, a.structSize);
    for (RwUInt32 i = 0; i < a.structSize; i++)
        out.U8(i < full.Size() ? full.bytes[i] : 0xEE);
    // The atomic's own geometry goes between the struct and the extension.
    if (a.withGeometry)
        WriteGeometry(out, a.geometry);
    out.Extension(a.extension).End();
}

void WriteClump(ChunkWriter &out, const ClumpDesc &c)
{
    const bool legacy = c.structVersion <= 0x33000;
    ChunkWriter full;
    // setCounts replaces all three counts at once, so a test that sets it must fill in each.
    // Without it cameras are 0, as the description has no camera array.
    full.U32(static_cast<RwUInt32>(c.setCounts ? c.numAtomics : static_cast<RwInt32>(c.atomics.size())));
    full.U32(static_cast<RwUInt32>(c.setCounts ? c.numLights : static_cast<RwInt32>(c.lights.size())));
    full.U32(static_cast<RwUInt32>(c.setCounts ? c.numCameras : 0));
    // All 12 bytes of counts are built in either form; the old form's size of 4 lets the loop
    // below copy just the atomic count.
    const RwUInt32 structSize = c.structSize >= 0 ? static_cast<RwUInt32>(c.structSize) : (legacy ? 4u : 12u);
    out.Begin(rwID_CLUMP).Header(rwID_STRUCT, structSize, ChunkStamp(c.structVersion));
    for (RwUInt32 i = 0; i < structSize; i++)
        out.U8(i < full.Size() ? full.bytes[i] : 0xEE);
    WriteFrameList(out, c.frames);
    if (c.withGeometryList)
    {
        out.Begin(rwID_GEOMETRYLIST).Begin(rwID_STRUCT);
        out.U32(static_cast<RwUInt32>(c.setGeometryCount ? c.geometryCount
                                                         : static_cast<RwInt32>(c.geometries.size())));
        out.End();
        for (const GeometryDesc &g : c.geometries)
            WriteGeometry(out, g);
        out.End();
    }
    for (const AtomicDesc &a : c.atomics)
        WriteAtomic(out, a);
    for (const ClumpLightDesc &l : c.lights)
    {
        // Each light chunk is preceded by a small struct of its own holding the frame index.
        out.Begin(rwID_STRUCT).U32(l.frameIndex).End();
        WriteLight(out, l.light);
    }
    out.Extension(c.extension).End();
}

} // namespace ostelin::test
