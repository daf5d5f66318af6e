/* Little-endian packing of fixed-size records.
 *
 * Stream records are built and decoded field by field in a byte buffer, never
 * by copying a struct, so their layout does not depend on the compiler's
 * padding or the machine's byte order. Each call moves the cursor past what it
 * packed or unpacked; the caller owns the buffer and its bounds. */
#pragma once

#include <cstring>

#include "bavector.h"
#include "rwtypes.h"

inline void _rwBytesPutUInt32(RwUInt8 *&p, RwUInt32 value)
{
    p[0] = static_cast<RwUInt8>(value);
    p[1] = static_cast<RwUInt8>(value >> 8);
    p[2] = static_cast<RwUInt8>(value >> 16);
    p[3] = static_cast<RwUInt8>(value >> 24);
    p += 4;
}

inline RwUInt32 _rwBytesGetUInt32(const RwUInt8 *&p)
{
    const RwUInt32 value = static_cast<RwUInt32>(p[0]) | (static_cast<RwUInt32>(p[1]) << 8) |
                           (static_cast<RwUInt32>(p[2]) << 16) | (static_cast<RwUInt32>(p[3]) << 24);
    p += 4;
    return value;
}

inline RwUInt16 _rwBytesGetUInt16(const RwUInt8 *&p)
{
    const auto value = static_cast<RwUInt16>(p[0] | (p[1] << 8));
    p += 2;
    return value;
}

inline void _rwBytesPutReal(RwUInt8 *&p, RwReal value)
{
    RwUInt32 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    _rwBytesPutUInt32(p, bits);
}

inline RwReal _rwBytesGetReal(const RwUInt8 *&p)
{
    const RwUInt32 bits = _rwBytesGetUInt32(p);
    RwReal value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

inline void _rwBytesPutV3d(RwUInt8 *&p, const RwV3d &v)
{
    _rwBytesPutReal(p, v.x);
    _rwBytesPutReal(p, v.y);
    _rwBytesPutReal(p, v.z);
}

inline RwV3d _rwBytesGetV3d(const RwUInt8 *&p)
{
    RwV3d v;
    v.x = _rwBytesGetReal(p);
    v.y = _rwBytesGetReal(p);
    v.z = _rwBytesGetReal(p);
    return v;
}
