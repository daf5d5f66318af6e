// Chunk headers and typed binary data on streams.
//
// A header is three little-endian words: type, payload length and a stamp
// that packs the format version and build. Stamps with no bit above 15 set
// are an older form holding the bare version shifted right by 8. Typed reads
// succeed only when every byte arrived, so a truncated file never leaves
// stale bytes in an array that is then used. On this little-endian machine
// the order converters change nothing; the big-endian branch swaps in place.
#include <bit>
#include <cstring>

#include "rwcore.h"

namespace
{

// Frames binary data as chunks and converts it between stream and machine byte order. Reading goes
// header first: _rwStreamReadChunkHeader pulls three words and unpacks the stamp,
// RwStreamFindChunk repeats that while skipping payloads until the wanted type turns up, and the
// typed reads then fill arrays from the payload. Writing mirrors this, with the payload length
// given up front in the header. Sizes are in bytes, not elements. No position is kept here, so the
// stream must already stand at a header when one is read.
constexpr bool rwBIGENDIAN = std::endian::native == std::endian::big;

// Bytes of the scratch buffer real arrays are written through.
constexpr RwUInt32 rwSTREAMSCRATCHSIZE = 256;

// The formats this library reads: a version above 0x30000 whose offset from it is below
// 0x40000 with bits 6 and 7 clear, and a 16-bit build.
bool VersionIsValid(RwUInt32 version)
{
    // At exactly 0x30000 the upper half of the stamp would be zero and ChunkStampDecode would take
    // it for the older form, hence the strict comparison. Bits 6 and 7 have no place in the stamp
    // and could not be read back.
    return version > 0x30000u && ((version - 0x30000u) & 0xFFFC00C0u) == 0;
}

RwUInt32 ChunkStampMake(RwUInt32 version, RwUInt32 buildNum)
{
    // Adding 0x10000 equals subtracting 0x30000 here, because the shift by 14 pushes bit 18 and
    // above out of the word. Version 0x36003 becomes 0x46003, shifts to 0x1800C000 and masks to
    // 0x18000000; its low six bits add 0x00030000, and build 0xFFFF completes the stamp
    // 0x1803FFFF.
    return (((version + 0x10000u) << 14) & 0xFFC00000u) | ((version & 0x3Fu) << 16) | (buildNum & 0xFFFFu);
}

void ChunkStampDecode(RwUInt32 stamp, RwUInt32 *version, RwUInt32 *buildNum)
{
    // Undoes ChunkStampMake: 0x1803FFFF yields 0x6000 from the upper bits, plus 0x30000, plus the
    // low 3, so 0x36003. In the older form 0x0310 becomes 0x31000, with no build to give.
    if (stamp & 0xFFFF0000u)
    {
        *version = (((stamp >> 14) & 0x3FF00u) + 0x30000u) | ((stamp >> 16) & 0x3Fu);
        *buildNum = stamp & 0xFFFFu;
    }
    else
    {
        *version = stamp << 8;
        *buildNum = 0;
    }
}

// Types whose payload is made of further chunks.
RwBool ChunkIsComplex(RwUInt32 type)
{
    // A type missing from this list counts as plain data, so a new container type must be added
    // for RwStreamReadChunkHeaderInfo to flag it.
    switch (type)
    {
        case rwID_CAMERA:
        case rwID_TEXTURE:
        case rwID_MATERIAL:
        case rwID_MATLIST:
        case rwID_ATOMICSECT:
        case rwID_PLANESECT:
        case rwID_WORLD:
        case rwID_FRAMELIST:
        case rwID_GEOMETRY:
        case rwID_CLUMP:
        case rwID_LIGHT:
        case rwID_ATOMIC:
        case rwID_GEOMETRYLIST: return TRUE;
        default: return FALSE;
    }
}

// Reverses each group of four bytes, 01 02 03 04 becoming 04 03 02 01; a shorter tail is left as
// it is. The calls sit in branches dropped on little-endian builds, so the function may go unused.
[[maybe_unused]] void SwapUnits32(void *mem, RwUInt32 size)
{
    RwUInt8 *bytes = static_cast<RwUInt8 *>(mem);
    for (RwUInt32 i = 0; i + 4 <= size; i += 4)
    {
        RwUInt8 b0 = bytes[i], b1 = bytes[i + 1];
        bytes[i] = bytes[i + 3];
        bytes[i + 1] = bytes[i + 2];
        bytes[i + 2] = b1;
        bytes[i + 3] = b0;
    }
}

[[maybe_unused]] void SwapUnits16(void *mem, RwUInt32 size)
{
    RwUInt8 *bytes = static_cast<RwUInt8 *>(mem);
    for (RwUInt32 i = 0; i + 2 <= size; i += 2)
    {
        RwUInt8 b0 = bytes[i];
        bytes[i] = bytes[i + 1];
        bytes[i + 1] = b0;
    }
}

// Writes an array through the scratch buffer, converted to stream order a slice at a time.
RwStream *StreamWriteConverted(RwStream *stream, const void *data, RwUInt32 numBytes,
                               void *(*convert)(void *, RwUInt32))
{
    // The caller's array is const and must keep machine order, so the conversion works on a copy.
    alignas(4) RwUInt8 scratch[rwSTREAMSCRATCHSIZE];
    const RwUInt8 *src = static_cast<const RwUInt8 *>(data);
    while (numBytes > 0)
    {
        // A 600-byte array goes out as 256, 256 and 88 bytes. The buffer size must stay a multiple
        // of 4, or an element would be split between slices and converted wrongly on a big-endian
        // machine.
        RwUInt32 slice = numBytes < rwSTREAMSCRATCHSIZE ? numBytes : rwSTREAMSCRATCHSIZE;
        std::memcpy(scratch, src, slice);
        convert(scratch, slice);
        if (!RwStreamWrite(stream, scratch, slice))
            return nullptr;
        src += slice;
        numBytes -= slice;
    }
    return stream;
}

// Reads numBytes into the array and converts it to machine order; null unless all arrived.
RwStream *StreamReadConverted(RwStream *stream, void *data, RwUInt32 numBytes,
                              void *(*convert)(void *, RwUInt32))
{
    // An empty array must succeed before the read, since a count of 0 is treated as a failure
    // below.
    if (numBytes == 0)
        return stream;
    RwUInt32 n = RwStreamRead(stream, data, numBytes);
    if (n == 0)
    {
        RWERROR(E_RW_READ);
        return nullptr;
    }
    if (n != numBytes)
        return nullptr;  // the stream has recorded why
    // Conversion waits for the full count; after a short read the array may mix new and old bytes
    // and must not be used.
    convert(data, numBytes);
    return stream;
}

}  // namespace

void *RwMemLittleEndian32(void *mem, RwUInt32 size)
{
    RWAPIFUNCTION();
    RWASSERTRET(mem, mem);
    RWASSERT((size & 0x00000003L) == 0);
    if constexpr (rwBIGENDIAN)
        SwapUnits32(mem, size);
    return mem;
}

void *RwMemLittleEndian16(void *mem, RwUInt32 size)
{
    RWAPIFUNCTION();
    RWASSERTRET(mem, mem);
    RWASSERT((size & 0x00000001L) == 0);
    if constexpr (rwBIGENDIAN)
        SwapUnits16(mem, size);
    return mem;
}

// The same swap as RwMemLittleEndian32, since reversing bytes undoes itself; the name marks the
// direction, this one being for data just read.
void *RwMemNative32(void *mem, RwUInt32 size)
{
    RWAPIFUNCTION();
    RWASSERTRET(mem, mem);
    RWASSERT((size & 0x00000003L) == 0);
    if constexpr (rwBIGENDIAN)
        SwapUnits32(mem, size);
    return mem;
}

void *RwMemNative16(void *mem, RwUInt32 size)
{
    RWAPIFUNCTION();
    RWASSERTRET(mem, mem);
    RWASSERT((size & 0x00000001L) == 0);
    if constexpr (rwBIGENDIAN)
        SwapUnits16(mem, size);
    return mem;
}

RwBool _rwStreamReadChunkHeader(RwStream *stream, RwUInt32 *type, RwUInt32 *length, RwUInt32 *version,
                                RwUInt32 *buildNum)
{
    RWFUNCTION();
    RWASSERTRET(stream, FALSE);
    RwUInt32 words[3];
    if (RwStreamRead(stream, words, rwCHUNKHEADERSIZE) != rwCHUNKHEADERSIZE)
    {
        RWERROR(E_RW_READ);
        return FALSE;
    }
    RwMemNative32(words, sizeof(words));
    // ChunkStampDecode writes through both pointers without a check, so it gets locals; the caller
    // may pass null for any value it does not need.
    RwUInt32 readVersion, readBuild;
    ChunkStampDecode(words[2], &readVersion, &readBuild);
    if (type)
        *type = words[0];
    if (length)
        *length = words[1];
    if (version)
        *version = readVersion;
    if (buildNum)
        *buildNum = readBuild;
    return TRUE;
}

RwStream *_rwStreamWriteVersionedChunkHeader(RwStream *stream, RwUInt32 type, RwUInt32 length,
                                             RwUInt32 version, RwUInt32 buildNum)
{
    RWFUNCTION();
    RWASSERTRET(stream, nullptr);
    // These two checks report and carry on. ChunkStampMake drops bits that do not fit, so a header
    // written after a failed check can read back with other values.
    RWASSERTM(VersionIsValid(version), "VersionIsValidMacro(version)");
    RWASSERT((buildNum & ~0xffff) == 0);
    RwUInt32 words[3] = {type, length, ChunkStampMake(version, buildNum)};
    RwMemLittleEndian32(words, sizeof(words));
    return RwStreamWrite(stream, words, rwCHUNKHEADERSIZE);
}

RwBool RwStreamFindChunk(RwStream *stream, RwUInt32 type, RwUInt32 *lengthOut, RwUInt32 *versionOut)
{
    RWAPIFUNCTION();
    RWASSERTRET(stream, FALSE);
    RwUInt32 readType, readLength, readVersion;
    if (!_rwStreamReadChunkHeader(stream, &readType, &readLength, &readVersion, nullptr))
        return FALSE;
    // Searches one level only: skipping readLength bytes passes over a chunk with everything
    // nested in it and lands on the next header, so a length must count the payload without its
    // header. Versions of skipped chunks are not looked at. The loop ends at a match or when a
    // skip or header read fails.
    while (readType != type)
    {
        if (!RwStreamSkip(stream, readLength))
            return FALSE;
        if (!_rwStreamReadChunkHeader(stream, &readType, &readLength, &readVersion, nullptr))
            return FALSE;
    }

    // The header is already consumed here, so after a version failure the stream stands at the
    // payload and the output arguments are unset.
    if (readVersion < rwLIBRARYBASEVERSION)
    {
        RWERROR(E_RW_BADVERSION);
        RWMESSAGE("Old version 0x%x < rwLIBRARYBASEVERSION 0x%x, and should be converted with an older library",
                  readVersion, static_cast<RwUInt32>(rwLIBRARYBASEVERSION));
        return FALSE;
    }
    if (readVersion > rwLIBRARYCURRENTVERSION)
    {
        RWERROR(E_RW_BADVERSION);
        RWMESSAGE("Version 0x%x is newer than rwLIBRARYCURRENTVERSION 0x%x", readVersion,
                  static_cast<RwUInt32>(rwLIBRARYCURRENTVERSION));
        return FALSE;
    }
    // Versions up to 0x33000 that passed the base check are accepted with a complaint: the error
    // is recorded, yet the result is TRUE. A caller has to judge success by the result, not by
    // RwErrorGet.
    if (readVersion <= 0x33000u)
    {
        RWERROR(E_RW_BADVERSION);
        RWMESSAGE("Old version 0x%0x < rwLIBRARYCURRENTVERSION 0x%x; content may be sub-optimal", readVersion,
                  static_cast<RwUInt32>(rwLIBRARYCURRENTVERSION));
    }
    if (lengthOut)
        *lengthOut = readLength;
    if (versionOut)
        *versionOut = readVersion;
    return TRUE;
}

RwStream *RwStreamReadChunkHeaderInfo(RwStream *stream, RwChunkHeaderInfo *chunkHeaderInfo)
{
    RWAPIFUNCTION();
    RWASSERTRET(stream, nullptr);
    RWASSERTRET(chunkHeaderInfo, nullptr);
    // Locals keep *chunkHeaderInfo unchanged when the read fails. Unlike RwStreamFindChunk, this
    // accepts any version and leaves the range check to the caller.
    RwUInt32 type, length, version, buildNum;
    if (!_rwStreamReadChunkHeader(stream, &type, &length, &version, &buildNum))
        return nullptr;
    chunkHeaderInfo->type = type;
    chunkHeaderInfo->length = length;
    chunkHeaderInfo->version = version;
    chunkHeaderInfo->buildNum = buildNum;
    chunkHeaderInfo->isComplex = ChunkIsComplex(type);
    return stream;
}

RwStream *RwStreamWriteReal(RwStream *stream, const RwReal *reals, RwUInt32 numBytes)
{
    RWAPIFUNCTION();
    RWASSERTRET(stream, nullptr);
    RWASSERTRET(reals, nullptr);
    RWASSERT((numBytes & 0x00000003) == 0);
    return StreamWriteConverted(stream, reals, numBytes, RwMemLittleEndian32);
}

RwStream *RwStreamWriteInt32(RwStream *stream, const RwInt32 *ints, RwUInt32 numBytes)
{
    RWAPIFUNCTION();
    RWASSERTRET(stream, nullptr);
    RWASSERTRET(ints, nullptr);
    RWASSERT((numBytes & 0x00000003) == 0);
    // Only big-endian machines need the converted copy; elsewhere the array already has stream
    // order and goes out in a single call.
    if constexpr (rwBIGENDIAN)
        return StreamWriteConverted(stream, ints, numBytes, RwMemLittleEndian32);
    if (numBytes == 0)
        return stream;
    return RwStreamWrite(stream, ints, numBytes);
}

RwStream *RwStreamWriteInt16(RwStream *stream, const RwInt16 *ints, RwUInt32 numBytes)
{
    RWAPIFUNCTION();
    RWASSERTRET(stream, nullptr);
    RWASSERTRET(ints, nullptr);
    RWASSERT((numBytes & 0x00000001) == 0);
    // The converter must match the element size: swapping these in groups of four would also
    // exchange neighbouring elements.
    if constexpr (rwBIGENDIAN)
        return StreamWriteConverted(stream, ints, numBytes, RwMemLittleEndian16);
    if (numBytes == 0)
        return stream;
    return RwStreamWrite(stream, ints, numBytes);
}

RwStream *RwStreamReadReal(RwStream *stream, RwReal *reals, RwUInt32 numBytes)
{
    RWAPIFUNCTION();
    RWASSERTRET(stream, nullptr);
    RWASSERTRET(reals, nullptr);
    // A size that is not a multiple of 4 is reported only after a full read, by the check in
    // RwMemNative32.
    return StreamReadConverted(stream, reals, numBytes, RwMemNative32);
}

RwStream *RwStreamReadInt32(RwStream *stream, RwInt32 *ints, RwUInt32 numBytes)
{
    RWAPIFUNCTION();
    RWASSERTRET(stream, nullptr);
    RWASSERTRET(ints, nullptr);
    return StreamReadConverted(stream, ints, numBytes, RwMemNative32);
}

RwStream *RwStreamReadInt16(RwStream *stream, RwInt16 *ints, RwUInt32 numBytes)
{
    RWAPIFUNCTION();
    RWASSERTRET(stream, nullptr);
    RWASSERTRET(ints, nullptr);
    RWASSERT((numBytes & 0x00000001) == 0);
    return StreamReadConverted(stream, ints, numBytes, RwMemNative16);
}
