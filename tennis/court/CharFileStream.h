// Field-by-field reading and writing of character-file records. A reader
// never passes the end of the chunk it reads (the stream's byte count gives
// the position), and a text field is always terminated at its last byte.
#pragma once

#include "rwcore.h"

#include <cstdint>
#include <cstring>

namespace charfile {

// Bytes left before end, or 0 when the stream is already past it.
inline uint32_t Remaining(const RwStream *stream, uint32_t end)
{
    return stream->position < end ? end - stream->position : 0;
}

inline bool ReadBytes(RwStream *stream, uint32_t end, void *out, uint32_t size)
{
    if (Remaining(stream, end) < size)
        return false;
    return RwStreamRead(stream, out, size) == size;
}

inline bool ReadText(RwStream *stream, uint32_t end, char *out, uint32_t size)
{
    if (!ReadBytes(stream, end, out, size)) {
        out[0] = '\0';
        return false;
    }
    out[size - 1] = '\0';
    return true;
}

inline bool ReadI32(RwStream *stream, uint32_t end, int32_t *out)
{
    uint8_t b[4];
    if (!ReadBytes(stream, end, b, 4))
        return false;
    *out = (int32_t)((uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24);
    return true;
}

inline bool ReadI16(RwStream *stream, uint32_t end, int16_t *out)
{
    uint8_t b[2];
    if (!ReadBytes(stream, end, b, 2))
        return false;
    *out = (int16_t)((uint16_t)b[0] | (uint16_t)(b[1] << 8));
    return true;
}

inline bool ReadF32(RwStream *stream, uint32_t end, float *out)
{
    int32_t bits;
    if (!ReadI32(stream, end, &bits))
        return false;
    std::memcpy(out, &bits, 4);
    return true;
}

inline bool ReadV3d(RwStream *stream, uint32_t end, RwV3d *out)
{
    return ReadF32(stream, end, &out->x) && ReadF32(stream, end, &out->y) && ReadF32(stream, end, &out->z);
}

inline bool WriteI32(RwStream *stream, int32_t value)
{
    uint8_t b[4] = {(uint8_t)value, (uint8_t)((uint32_t)value >> 8), (uint8_t)((uint32_t)value >> 16),
                    (uint8_t)((uint32_t)value >> 24)};
    return RwStreamWrite(stream, b, 4) != nullptr;
}

inline bool WriteI16(RwStream *stream, int16_t value)
{
    uint8_t b[2] = {(uint8_t)value, (uint8_t)((uint16_t)value >> 8)};
    return RwStreamWrite(stream, b, 2) != nullptr;
}

inline bool WriteF32(RwStream *stream, float value)
{
    int32_t bits;
    std::memcpy(&bits, &value, 4);
    return WriteI32(stream, bits);
}

inline bool WriteV3d(RwStream *stream, const RwV3d &v)
{
    return WriteF32(stream, v.x) && WriteF32(stream, v.y) && WriteF32(stream, v.z);
}

// Writes the field's full size: the text, then zero bytes.
inline bool WriteText(RwStream *stream, const char *text, uint32_t size)
{
    char field[256] = {};
    if (size > sizeof(field))
        return false;
    size_t length = strnlen(text, size - 1);
    std::memcpy(field, text, length);
    return RwStreamWrite(stream, field, size) != nullptr;
}

// Stream bytes of the records in the given version.
uint32_t ShotRecordSize(int version);
uint32_t SequenceRecordSize(int version);
uint32_t ClumpRecordSize(int version);
// Without the clump names (80 bytes each from 126 on).
uint32_t CharacterRecordSize(int version);

// True when text starts with "Head", ignoring case.
bool IsHeadName(const char *text);
// Writes "%s%s%s" into buf; false (buf emptied) when the result does not fit.
bool JoinPath(char *buf, size_t size, const char *a, const char *b, const char *c);
// Replaces the last three characters by ext (three letters); false when text is shorter.
bool ReplaceExtension(char *text, const char *ext);

} // namespace charfile
