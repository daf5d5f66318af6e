// Spline chunks built byte by byte for the stream tests and the fuzz seeds.
#include <cstring>

#include "spline_test.h"

namespace ostelin::test
{

namespace
{

void Put32(Bytes &bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; i++)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutReal(Bytes &bytes, float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    Put32(bytes, bits);
}

} // namespace

Bytes SplineChunk(const std::string &name, std::int32_t n, std::int32_t type, const std::vector<RwV3d> &points,
                  std::uint32_t version, std::int64_t payloadLength)
{
    Bytes bytes;
    const std::uint32_t length =
        payloadLength < 0 ? static_cast<std::uint32_t>(40 + 12 * points.size()) : static_cast<std::uint32_t>(payloadLength);
    Put32(bytes, rwID_SPLINE);
    Put32(bytes, length);
    // The stamp: the version's upper bits in the top ten, its low six in bits 16-21, build 0xFFFF.
    Put32(bytes, (((version + 0x10000u) << 14) & 0xFFC00000u) | ((version & 0x3Fu) << 16) | 0xFFFFu);
    Bytes nameBytes(32, 0);
    std::memcpy(nameBytes.data(), name.data(), name.size() < 32 ? name.size() : 32);
    bytes.insert(bytes.end(), nameBytes.begin(), nameBytes.end());
    Put32(bytes, static_cast<std::uint32_t>(n));
    Put32(bytes, static_cast<std::uint32_t>(type));
    for (const RwV3d &p : points)
    {
        PutReal(bytes, p.x);
        PutReal(bytes, p.y);
        PutReal(bytes, p.z);
    }
    return bytes;
}

} // namespace ostelin::test
