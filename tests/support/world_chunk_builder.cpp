// The world chunk builder: words, nested chunks and whole model chunks from
// their descriptions (see world_chunk_builder.h).
#include "world_chunk_builder.h"

#include <cstring>

namespace ostelin::test
{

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

ChunkWriter &ChunkWriter::Begin(RwUInt32 type, RwUInt32 stamp)
{
    m_Open.push_back(bytes.size());
    return Header(type, 0, stamp);
}

ChunkWriter &ChunkWriter::End()
{
    if (m_Open.empty())
        return *this;
    const size_t header = m_Open.back();
    m_Open.pop_back();
    const auto size = static_cast<RwUInt32>(bytes.size() - header - rwCHUNKHEADERSIZE);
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
        out.V3d(frame.right).V3d(frame.up).V3d(frame.at).V3d(frame.pos);
        out.U32(static_cast<RwUInt32>(frame.parent)).U32(frame.matrixFlags);
    }
    out.End();
    for (size_t i = 0; i < frames.size(); i++)
        out.Extension();
    out.End();
}

void WriteLightContents(ChunkWriter &out, const LightDesc &light)
{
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
    if (chunk.size() < rwCHUNKHEADERSIZE)
        return {};
    return std::vector<RwUInt8>(chunk.begin() + rwCHUNKHEADERSIZE, chunk.end());
}

} // namespace ostelin::test
