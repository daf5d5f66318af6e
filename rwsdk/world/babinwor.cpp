/* The binary world stream: a world chunk holds the world record, the material
 * list, the sector tree depth first (plane sectors and atomic sectors) and the
 * world's plug-in data. The reader builds the world in one memory block sized
 * from the record's counts; every take from the block is checked against its
 * end, the tree's depth is bounded by the walks' stack, and the counts read
 * must add up to the record's, so a file that lies about itself is refused
 * before anything is written outside the block. Failures release what the
 * read made (materials, plug-in data, registration, block). */
#include <cstring>
#include <initializer_list>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "rpworldpriv.h"
#include "rwbytes.h"

// Reads and writes a world as a chunk stream, and gives the per-object callbacks for the rights
// and mesh sub-chunks. RpWorldStreamRead checks the record, makes one block, then lets ReadSector
// recurse through the tree while a WorldReader carries the cursor into the block and the running
// totals. The writing side walks the same tree in the same order, but computes a chunk's size
// before its header goes out, so the size functions and WriteSector must agree byte for byte. The
// rights callbacks do not touch the object they are called for: they leave their value in the
// module's data, where the reading function collects it after the extension is read.
RwModuleInfo _rpBinWorldModule;

namespace
{

// The sum of the fields ReadWorldRecord takes: 4 for the root flag, 12 for the origin, 20 for five
// counts, 4 for the format and 24 for the box make 64.
constexpr RwUInt32 kWorldRecordBytes = 64;
// The older layout has 12 extra bytes after the origin and no box at the end: 4 + 12 + 12 + 20 + 4
// = 52.
constexpr RwUInt32 kOldWorldRecordBytes = 52;
// Three counts (12), two corners (24) and two unused words (8). The sector's arrays follow in the
// same struct chunk, so this is also the offset of the first vertex.
constexpr RwUInt32 kSectorHeaderBytes = 44;
constexpr RwUInt32 kPlaneRecordBytes = 24;
constexpr RwUInt32 kRightsBytes = 8;
constexpr size_t kAlign = 8;

struct Rights
{
    // Zero means that no right was read; the readers then skip the call to the plug-in.
    RwUInt32 pluginID;
    RwUInt32 extraData;
};

/* The module's data: the right-to-render sub-chunk last read for the world and for the sector
 * being read, handed to the named plug-in once the object's extension is complete. */
struct rpBinWorldGlobals
{
    Rights worldRights;
    Rights sectorRights;
};

// Resolves through the module's globalsOffset, so it is usable once _rpBinaryWorldOpen has stored
// the offset.
#define RPBINWORLDGLOBAL(var) (RWMODULEGLOBAL(rpBinWorldGlobals, _rpBinWorldModule)->var)

// Rounds up to a multiple of 8, which works by masking because kAlign is a power of two: 13
// becomes 20 & ~7 = 16, while 16 and 0 stay as they are.
size_t Aligned(size_t bytes) { return (bytes + kAlign - 1) & ~(kAlign - 1); }

/* Reads up to `wanted` bytes of a payload of `length` into a cleared buffer and skips the rest;
 * false on a short read. */
bool ReadRecord(RwStream *stream, RwUInt32 length, RwUInt8 *buffer, RwUInt32 wanted)
{
    // Clearing first makes the fields a short payload lacks read as zero. A plane record of 16
    // bytes, for example, gives type, value and both child flags, and leaves leftValue and
    // rightValue 0.
    std::memset(buffer, 0, wanted);
    const RwUInt32 take = length < wanted ? length : wanted;
    if (RwStreamRead(stream, buffer, take) != take)
        return false;
    // The stream must end up exactly behind the payload whatever its length, since the next chunk
    // header is looked for from there.
    return length == take || RwStreamSkip(stream, length - take);
}

// Fills *info from either layout of the record and leaves the stream behind the struct chunk.
// *info is reset before anything is read, so after a failure it holds cleared values and not the
// caller's old ones.
bool ReadWorldRecord(RwStream *stream, RwUInt32 length, RwUInt32 version, RpWorldChunkInfo *info)
{
    *info = RpWorldChunkInfo{};
    RwUInt8 bytes[kWorldRecordBytes];
    const bool current = version >= 0x34001;
    // With the old layout just the first 52 bytes of the buffer are cleared and filled; the
    // parsing below stays within them because it reads no box in that case.
    if (!ReadRecord(stream, length, bytes, current ? kWorldRecordBytes : kOldWorldRecordBytes))
        return false;
    const RwUInt8 *p = bytes;
    info->rootIsWorldSector = _rwBytesGetUInt32(p);
    info->invWorldOrigin = _rwBytesGetV3d(p);
    // These 12 bytes of the old layout are passed over so that the counts after them are read from
    // the right place.
    if (!current)
        p += 12;
    info->numPolygons = static_cast<RwInt32>(_rwBytesGetUInt32(p));
    info->numVertices = static_cast<RwInt32>(_rwBytesGetUInt32(p));
    info->numPlaneSectors = static_cast<RwInt32>(_rwBytesGetUInt32(p));
    info->numWorldSectors = static_cast<RwInt32>(_rwBytesGetUInt32(p));
    info->colSectorSize = static_cast<RwInt32>(_rwBytesGetUInt32(p));
    info->format = _rwBytesGetUInt32(p);
    if (current)
    {
        // The world's box is stored sup first, while a sector header stores inf first (see
        // ReadSectorHeader). RpWorldStreamWrite keeps the same two orders.
        info->boundingBox.sup = _rwBytesGetV3d(p);
        info->boundingBox.inf = _rwBytesGetV3d(p);
    }
    return true;
}

// Unlike the other two record readers this one does not skip the rest of the payload, because the
// sector's arrays come next and the caller needs them. It also refuses a payload below 44 bytes,
// which lets callers subtract kSectorHeaderBytes from the length without wrapping round.
bool ReadSectorHeader(RwStream *stream, RwUInt32 length, RpWorldSectorChunkInfo *info)
{
    if (length < kSectorHeaderBytes)
        return false;
    RwUInt8 bytes[kSectorHeaderBytes];
    if (RwStreamRead(stream, bytes, sizeof(bytes)) != sizeof(bytes))
        return false;
    const RwUInt8 *p = bytes;
    info->matListWindowBase = static_cast<RwInt32>(_rwBytesGetUInt32(p));
    info->numPolygons = static_cast<RwInt32>(_rwBytesGetUInt32(p));
    info->numVertices = static_cast<RwInt32>(_rwBytesGetUInt32(p));
    info->inf = _rwBytesGetV3d(p);
    info->sup = _rwBytesGetV3d(p);
    info->unused1 = _rwBytesGetUInt32(p);
    info->unused2 = _rwBytesGetUInt32(p);
    return true;
}

// Leaves *info untouched when the read fails. The type and the values are not judged here;
// PlaneSectorStreamRead checks the type.
bool ReadPlaneRecord(RwStream *stream, RwUInt32 length, RpPlaneSectorChunkInfo *info)
{
    RwUInt8 bytes[kPlaneRecordBytes];
    if (!ReadRecord(stream, length, bytes, kPlaneRecordBytes))
        return false;
    const RwUInt8 *p = bytes;
    info->type = static_cast<RwInt32>(_rwBytesGetUInt32(p));
    info->value = _rwBytesGetReal(p);
    info->leftIsWorldSector = _rwBytesGetUInt32(p);
    info->rightIsWorldSector = _rwBytesGetUInt32(p);
    info->leftValue = _rwBytesGetReal(p);
    info->rightValue = _rwBytesGetReal(p);
    return true;
}

// Bits 16 to 23 of the format hold the number of sets when it is not zero, so 0x00030000 gives 3
// whatever the texture flags say. With a zero there, the flags decide between 2, 1 and 0. The
// result can be as high as 255, so the caller has to compare it with rpMAXTEXCOORDSETS before
// indexing texCoords.
RwInt32 TexCoordSetsOf(RwUInt32 format)
{
    const RwInt32 sets = static_cast<RwInt32>((format >> 16) & 0xFF);
    if (sets)
        return sets;
    if (format & rpWORLDTEXTURED2)
        return 2;
    return (format & rpWORLDTEXTURED) ? 1 : 0;
}

/* Bytes of one vertex's arrays in a sector. */
RwUInt64 VertexBytes(RwUInt32 format, RwInt32 sets)
{
    // With normals, prelighting and two sets a vertex takes 12 + 4 + 4 + 2 * 8 = 36 bytes. The
    // result is 64 bits wide so that multiplying it by a world's vertex count cannot overflow. The
    // block's size, a sector's array check and the written chunk sizes all rest on this one sum.
    return sizeof(RwV3d) + ((format & rpWORLDHASNORMALS) ? sizeof(RpVertexNormal) : 0) +
           ((format & rpWORLDHASPRELIT) ? sizeof(RwRGBA) : 0) + sizeof(RwTexCoords) * static_cast<RwUInt64>(sets);
}

// The state of one read, passed by reference down the recursion. The first six members are filled
// by position in RpWorldStreamRead, so their order here must not change without that initializer.
// Between takes the cursor stays a multiple of 8 from the block's start.
struct WorldReader
{
    RwStream *stream;
    RpWorld *world;
    RwUInt8 *cursor;
    RwUInt8 *end;
    RwUInt32 format;
    RwInt32 sets;
    RwInt64 worldSectors = 0;   // read so far
    RwInt64 planeSectors = 0;
    RwInt64 vertices = 0;
    RwInt64 polygons = 0;
    // Not part of the block: a separate table with room for maxWorldSectors entries, of which the
    // first numConstructed are valid. It is freed at the end of a good read or by AbandonRead.
    RpWorldSector **constructed = nullptr;   // sectors whose plug-in data exists, for a failure's clean-up
    RwInt64 maxWorldSectors = 0;
    RwInt64 numConstructed = 0;

    /* The next `bytes` of the block, cleared unless the caller fills them all, or null
     * (reported) when the block has no room. */
    void *Take(size_t bytes, bool clear = true)
    {
        bytes = Aligned(bytes);
        // Compares with the room left instead of computing cursor + bytes, which could run past
        // the end of the address range. A take of 0 bytes succeeds and returns the cursor unmoved,
        // as happens for a sector with neither vertices nor polygons.
        if (bytes > static_cast<size_t>(end - cursor))
        {
            RWMESSAGE("RpWorldStreamRead: the world's counts do not match its sectors");
            return nullptr;
        }
        void *taken = cursor;
        if (clear)
            std::memset(taken, 0, bytes);
        cursor += bytes;
        return taken;
    }
};

/* Each material's lowest and highest vertex among a sector's polygons, for the warning when
 * the ranges overlap. A material no polygon uses keeps 0xFFFF, 0, as the sum below expects. */
class SectorRanges
{
  public:
    // A count of 0 makes no table, so Made() is then false just as it is when the memory could not
    // be had. ReadPolygons tells the two cases apart by its own `ordered` flag.
    explicit SectorRanges(RwInt32 numMaterials) : count_(numMaterials)
    {
        if (count_ > 0)
            ranges_ = static_cast<RwUInt16 *>(RwMalloc(Bytes()));
        for (RwInt32 m = 0; ranges_ && m < count_; m++)
        {
            ranges_[2 * m] = 0xFFFF;
            ranges_[2 * m + 1] = 0;
        }
    }
    SectorRanges(const SectorRanges &) = delete;
    SectorRanges &operator=(const SectorRanges &) = delete;
    ~SectorRanges()
    {
        if (ranges_)
            RwFree(ranges_);
    }
    bool Made() const { return ranges_ != nullptr; }
    size_t Bytes() const { return 2 * sizeof(RwUInt16) * static_cast<size_t>(count_); }

    /* Widens material m's range (m below the count) by [low, high]; the range of a run of one
     * material is kept here and stored when the material changes. */
    void Widen(RwInt32 m, RwUInt16 low, RwUInt16 high)
    {
        if (m != current_)
        {
            Store();
            current_ = m;
            // Loads what earlier runs stored for this material, so a material that comes back
            // after another one goes on widening its old range. With current_ starting at -1, the
            // first call takes this path too and Store has nothing to write.
            runLowest_ = ranges_[2 * m];
            runHighest_ = ranges_[2 * m + 1];
        }
        runLowest_ = low < runLowest_ ? low : runLowest_;
        runHighest_ = high > runHighest_ ? high : runHighest_;
    }
    bool IsCurrent(RwInt32 m) const { return m == current_; }

    /* The sum over every material of highest - lowest + 1. */
    RwInt32 Sum()
    {
        // The last run is still held in the members at this point; without this store its range
        // would be missing from the sum.
        Store();
        RwInt32 sum = 0;
        for (RwInt32 m = 0; m < count_; m++)
            sum += static_cast<RwInt32>(ranges_[2 * m + 1]) - static_cast<RwInt32>(ranges_[2 * m]) + 1;
        return sum;
    }

  private:
    void Store()
    {
        if (current_ >= 0)
        {
            ranges_[2 * current_] = runLowest_;
            ranges_[2 * current_ + 1] = runHighest_;
        }
    }

    RwInt32 count_;
    RwUInt16 *ranges_ = nullptr;   // from the engine's memory, two values a material
    RwInt32 current_ = -1;
    RwUInt16 runLowest_ = 0xFFFF;
    RwUInt16 runHighest_ = 0;
};

/* Reads the sector's polygons (a memory stream's bytes where they lie) into its array, refuses
 * a polygon that names a vertex of no sector vertex or a material outside the world's list,
 * and with more than one material warns when the materials' vertex ranges overlap. */
bool ReadPolygons(RwStream *stream, const RpWorld *world, RpWorldSector *sector)
{
    const RwUInt32 numPolygons = sector->numPolygons;
    const RwUInt32 bytes = numPolygons * 8;
    // Gives a pointer to the bytes where the stream can offer one; otherwise the bytes are read
    // into the sector's own array, and source and destination below are the same memory.
    const RwUInt8 *raw = _rwStreamReadInPlace(stream, bytes);
    if (!raw)
    {
        if (RwStreamRead(stream, sector->polygons, bytes) != bytes)
            return false;
        raw = reinterpret_cast<const RwUInt8 *>(sector->polygons);
    }
    const RwInt32 numMaterials = world->matList.numMaterials;
    // A polygon's matIndex counts from this base, so the index into the world's list is base +
    // matIndex. With base 10 and 12 materials, matIndex 1 fits (11) and matIndex 2 is refused
    // (12).
    const RwInt32 base = sector->matListWindowBase;
    const RwUInt32 numVertices = sector->numVertices;
    const bool ordered = numMaterials > 1;
    SectorRanges ranges(ordered ? numMaterials : 0);
    // When the table could not be made, the polygons are still copied and checked; the memory
    // error is reported after that check.
    const bool widen = ordered && ranges.Made();
    RpPolygon *polygons = sector->polygons;
    /* Materials are checked where they change, vertices once through the largest. */
    bool fits = true;
    RwUInt16 highestVertex = 0;
    RwInt32 current = -1;    // the material last checked
    /* The polygon's material, checked, and its range widened; false when it is outside the list. */
    auto material = [&](RwInt32 m, RwUInt16 low, RwUInt16 high) {
        if (m != current)
        {
            // The base is not negative, so passing this test also proves m < numMaterials, which
            // is what Widen needs to index its table.
            if (base + m >= numMaterials)
                return false;
            current = m;
        }
        if (widen)
            ranges.Widen(m, low, high);
        return true;
    };
    RwUInt32 p = 0;
#if defined(__SSE2__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    /* Two polygons a vector, copied as they lie (machine order is stream order here). A block's
     * lowest and highest values are kept per lane, offset by 0x8000 so that they compare as signed
     * 16-bit numbers (the only kind the base vector unit compares); a block of one material is
     * checked and widened at once, any other polygon by polygon. */
    constexpr RwUInt32 kBlock = 32;
    // Flipping the top bit maps 0 to the lowest signed value and 0xFFFF to the highest, so
    // unsigned order becomes signed order: 0x7FFF and 0x8000 turn into -1 and 0. The same flip
    // undoes it before the lanes are read out.
    const __m128i offset = _mm_set1_epi16(-0x8000);
    for (; fits && numPolygons - p >= kBlock; p += kBlock)
    {
        // The starting values are the flipped forms of 0xFFFF and 0, so the first vector replaces
        // both.
        __m128i low = _mm_set1_epi16(0x7FFF), high = _mm_set1_epi16(-0x8000);
        const RwUInt8 *from = raw + 8 * static_cast<size_t>(p);
        auto *to = reinterpret_cast<RwUInt8 *>(polygons + p);
        for (RwUInt32 k = 0; k < kBlock / 2; k++)
        {
            // Loads are unaligned because a stream's own bytes can start at any address. The load
            // comes before the store to the same position, so the loop also works when raw is the
            // polygon array itself.
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + 16 * k));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(to + 16 * k), v);
            v = _mm_xor_si128(v, offset);
            low = _mm_min_epi16(low, v);
            high = _mm_max_epi16(high, v);
        }
        alignas(16) RwInt16 lows[8], highs[8];
        _mm_store_si128(reinterpret_cast<__m128i *>(lows), _mm_xor_si128(low, offset));
        _mm_store_si128(reinterpret_cast<__m128i *>(highs), _mm_xor_si128(high, offset));
        const auto u = [](RwInt16 value) { return static_cast<RwUInt16>(value); };
        RwUInt16 lowest = u(lows[1]), highest = u(highs[1]);
        // A vector holds two polygons of four values each: lanes 0 and 4 are the materials, the
        // other six are vertex indices. Lane 1 is the starting value above, so it is absent from
        // this list.
        for (int lane : {2, 3, 5, 6, 7})
        {
            lowest = u(lows[lane]) < lowest ? u(lows[lane]) : lowest;
            highest = u(highs[lane]) > highest ? u(highs[lane]) : highest;
        }
        const RwUInt16 lowestMaterial = u(lows[0]) < u(lows[4]) ? u(lows[0]) : u(lows[4]);
        const RwUInt16 highestMaterial = u(highs[0]) > u(highs[4]) ? u(highs[0]) : u(highs[4]);
        highestVertex = highest > highestVertex ? highest : highestVertex;
        // Equal lowest and highest mean that all 32 polygons share one material, so a single call
        // with the block's vertex range does the work of 32.
        if (lowestMaterial == highestMaterial)
        {
            fits = material(lowestMaterial, lowest, highest);
            continue;
        }
        // The polygons were copied above, so they are read back from the array. highestVertex
        // already covers the block and needs no update here; what is left is the material check
        // and the range of each polygon.
        for (RwUInt32 k = p; fits && k < p + kBlock; k++)
        {
            const RpPolygon &polygon = polygons[k];
            const RwUInt16 a = polygon.vertIndex[0], b = polygon.vertIndex[1], c = polygon.vertIndex[2];
            fits = material(polygon.matIndex, a < b ? (a < c ? a : c) : (b < c ? b : c),
                            a > b ? (a > c ? a : c) : (b > c ? b : c));
        }
    }
#endif
    // Takes what the vector loop leaves, or the whole array where that loop is not built. With 70
    // polygons the vector loop does 64 and this one the last 6.
    for (; fits && p < numPolygons; p++)
    {
        const RwUInt8 *from = raw + 8 * static_cast<size_t>(p);
        RpPolygon polygon;
        polygon.matIndex = _rwBytesGetUInt16(from);
        polygon.vertIndex[0] = _rwBytesGetUInt16(from);
        polygon.vertIndex[1] = _rwBytesGetUInt16(from);
        polygon.vertIndex[2] = _rwBytesGetUInt16(from);
        // Stored after the whole 8-byte record has been decoded into a local, so decoding also
        // works in place, and on a machine whose byte order differs from the stream's.
        polygons[p] = polygon;
        const RwUInt16 a = polygon.vertIndex[0], b = polygon.vertIndex[1], c = polygon.vertIndex[2];
        const RwUInt16 high = a > b ? (a > c ? a : c) : (b > c ? b : c);
        highestVertex = high > highestVertex ? high : highestVertex;
        fits = material(polygon.matIndex, a < b ? (a < c ? a : c) : (b < c ? b : c), high);
    }
    // The indices are compared after the copy, through the largest one. A sector with polygons but
    // no vertices fails here as well, since even index 0 is not below 0. On refusal the bad
    // polygons stay in the block, which the caller's failure path releases.
    if (!fits || (numPolygons > 0 && highestVertex >= numVertices))
    {
        RWMESSAGE("RpWorldStreamRead: a polygon names a vertex or material the world does not have");
        return false;
    }
    if (!ordered)
        return true;
    if (!ranges.Made())
    {
        RWWORLDERROR(E_RW_NOMEM, static_cast<RwInt32>(ranges.Bytes()));
        return false;
    }
    // If the materials use separate vertex ranges, the sum cannot pass the number of vertices: 0
    // to 9 and 10 to 19 give 10 + 10 = 20 for 20 vertices. If the first reached to 12, the sum
    // would be 13 + 10 = 23 and the warning would appear. It is a warning alone; the sector is
    // still accepted.
    if (ranges.Sum() > static_cast<RwInt32>(numVertices))
        RWMESSAGE("Warning: World sector is in an invalid format for RxPipeline rendering. There may be visible "
                  "artifacts and/or decreased performance.");
    return true;
}

RpSector *ReadSector(WorldReader &reader, bool worldSector, RwInt32 depth);

// Reads one leaf of the tree: header, arrays, then the extension. On failure it returns null and
// frees nothing, because the record and arrays lie in the shared block and AbandonRead releases
// the rest. The caller has already found the atomic sector chunk.
RpWorldSector *WorldSectorStreamRead(WorldReader &reader)
{
    RwStream *stream = reader.stream;
    RwUInt32 length = 0;
    RwUInt32 version = 0;
    RpWorldSectorChunkInfo info{};
    if (!RwStreamFindChunk(stream, rwID_STRUCT, &length, &version) || !ReadSectorHeader(stream, length, &info))
        return nullptr;
    // These three are stored in 16-bit members below, so a larger value would be cut off there.
    // The limit also keeps the products with the vertex and polygon sizes small.
    if (info.numVertices < 0 || info.numVertices > 0xFFFF || info.numPolygons < 0 || info.numPolygons > 0xFFFF ||
        info.matListWindowBase < 0 || info.matListWindowBase > 0xFFFF)
    {
        RWMESSAGE("RpWorldStreamRead: a sector's counts are out of range");
        return nullptr;
    }
    // This bound protects the `constructed` table: a sector is entered there at most once and
    // after worldSectors was raised, so numConstructed stays below maxWorldSectors whenever an
    // entry is written.
    if (reader.worldSectors >= reader.maxWorldSectors)
    {
        RWMESSAGE("RpWorldStreamRead: the world's counts do not match its sectors");
        return nullptr;
    }
    // Taken with sizeOfStruct and not sizeof, so the room for plug-in data behind the record is
    // included. The record comes cleared, which leaves the array pointers, the mesh and the
    // pipeline null until something sets them.
    auto *sector = static_cast<RpWorldSector *>(reader.Take(static_cast<size_t>(sectorTKList.sizeOfStruct)));
    if (!sector)
        return nullptr;
    sector->type = rpWORLDSECTOR;
    sector->tightBoundingBox.inf = info.inf;
    sector->tightBoundingBox.sup = info.sup;
    sector->matListWindowBase = static_cast<RwUInt16>(info.matListWindowBase);
    sector->numPolygons = static_cast<RwUInt16>(info.numPolygons);
    sector->numVertices = static_cast<RwUInt16>(info.numVertices);
    rwLinkListInitialize(&sector->collAtomicsInWorldSector);
    rwLinkListInitialize(&sector->noCollAtomicsInWorldSector);
    rwLinkListInitialize(&sector->lightsInWorldSector);
    reader.worldSectors++;
    // Added for native worlds too, whose sectors keep their counts but have no arrays here, so the
    // final comparison with the world record works for both kinds.
    reader.vertices += info.numVertices;
    reader.polygons += info.numPolygons;

    RwUInt32 payloadLeft = length - kSectorHeaderBytes;
    if (!(reader.format & rpWORLDNATIVE))
    {
        const RwUInt32 numVertices = sector->numVertices;
        const RwUInt32 numPolygons = sector->numPolygons;
        // For 100 vertices with normals and one coordinate set, and 50 polygons: 100 * 24 + 50 * 8
        // = 2800 bytes, so the struct chunk must be at least 2844 long.
        const RwUInt64 arrays = numVertices * VertexBytes(reader.format, reader.sets) + 8ull * numPolygons;
        if (arrays > payloadLeft)
        {
            RWMESSAGE("RpWorldStreamRead: a sector's arrays are longer than its struct chunk");
            return nullptr;
        }
        /* Every array is read over whole, or the read fails and the block goes. */
        auto *block = static_cast<RwUInt8 *>(reader.Take(static_cast<size_t>(arrays), false));
        if (!block)
            return nullptr;
        // The arrays lie one after another in the order of the stream: vertices, normals, prelight
        // colours, coordinate sets, polygons. `block` has to move past each array that is present,
        // or the polygons would land on top of vertex data. Without vertices these pointers stay
        // null.
        if (numVertices)
        {
            sector->vertices = reinterpret_cast<RwV3d *>(block);
            block += numVertices * sizeof(RwV3d);
            if (!RwStreamReadReal(stream, &sector->vertices->x, numVertices * static_cast<RwUInt32>(sizeof(RwV3d))))
                return nullptr;
            if (reader.format & rpWORLDHASNORMALS)
            {
                sector->normals = reinterpret_cast<RpVertexNormal *>(block);
                block += numVertices * sizeof(RpVertexNormal);
                if (RwStreamRead(stream, sector->normals, numVertices * 4) != numVertices * 4)
                    return nullptr;
            }
            if (reader.format & rpWORLDHASPRELIT)
            {
                sector->preLitLum = reinterpret_cast<RwRGBA *>(block);
                block += numVertices * sizeof(RwRGBA);
                if (RwStreamRead(stream, sector->preLitLum, numVertices * 4) != numVertices * 4)
                    return nullptr;
            }
            for (RwInt32 set = 0; set < reader.sets; set++)
            {
                sector->texCoords[set] = reinterpret_cast<RwTexCoords *>(block);
                block += numVertices * sizeof(RwTexCoords);
                if (!RwStreamReadReal(stream, &sector->texCoords[set]->u,
                                      numVertices * static_cast<RwUInt32>(sizeof(RwTexCoords))))
                    return nullptr;
            }
        }
        if (numPolygons)
        {
            sector->polygons = reinterpret_cast<RpPolygon *>(block);
            if (!ReadPolygons(stream, reader.world, sector))
                return nullptr;
        }
        payloadLeft -= static_cast<RwUInt32>(arrays);
    }
    // Passes over what the arrays did not use, such as the payload of a native sector, so that the
    // extension chunk is found next.
    if (payloadLeft && !RwStreamSkip(stream, payloadLeft))
        return nullptr;

    if (!_rwPluginRegistryInitObject(&sectorTKList, sector))
        return nullptr;
    // Entered after the plug-in data was set up and before the extension is read: AbandonRead thus
    // undoes a sector whose extension fails halfway, and leaves alone one whose set-up failed.
    reader.constructed[reader.numConstructed++] = sector;
    // Cleared for each sector, or one without a rights sub-chunk would take over the right of the
    // sector read before it.
    RPBINWORLDGLOBAL(sectorRights) = {};
    if (!_rwPluginRegistryReadDataChunks(&sectorTKList, stream, sector))
        return nullptr;
    const Rights rights = RPBINWORLDGLOBAL(sectorRights);
    if (rights.pluginID)
        _rwPluginRegistryInvokeRights(&sectorTKList, rights.pluginID, sector, rights.extraData);
    return sector;
}

// Reads the plane's record, takes its place in the block and then reads the left and right
// subtrees in that order, which is how WriteSector stores them. Both children must exist; a null
// from either ends the whole read.
RpPlaneSector *PlaneSectorStreamRead(WorldReader &reader, RwInt32 depth)
{
    RwStream *stream = reader.stream;
    RwUInt32 length = 0;
    RwUInt32 version = 0;
    RpPlaneSectorChunkInfo info{};
    if (!RwStreamFindChunk(stream, rwID_STRUCT, &length, &version) || !ReadPlaneRecord(stream, length, &info))
        return nullptr;
    // A type below zero marks a world sector wherever the tree is walked, so the check also keeps
    // a plane record from being taken for a leaf.
    if (info.type != 0 && info.type != 4 && info.type != 8)
    {
        RWMESSAGE("RpWorldStreamRead: a plane sector splits on no axis (type %d)", info.type);
        return nullptr;
    }
    // The root plane has depth 1, and a tree with rpWORLDMAXBSPDEPTH planes on one path is still
    // accepted. The test comes before the children are read, so it limits this function's own
    // recursion as well.
    if (depth > rpWORLDMAXBSPDEPTH)
    {
        RWMESSAGE("RpWorldStreamRead: the sector tree is deeper than %d planes", rpWORLDMAXBSPDEPTH);
        return nullptr;
    }
    auto *plane = static_cast<RpPlaneSector *>(reader.Take(sizeof(RpPlaneSector)));
    if (!plane)
        return nullptr;
    reader.planeSectors++;
    plane->type = info.type;
    plane->value = info.value;
    // Without the flag the record's two extra values are not used, and both sides end at the
    // splitting plane itself. Worlds written by RpWorldStreamWrite have the flag set.
    const bool extents = (reader.format & rpWORLDPLANEVALUES) != 0;
    plane->leftValue = extents ? info.leftValue : info.value;
    plane->rightValue = extents ? info.rightValue : info.value;
    plane->leftSubTree = ReadSector(reader, info.leftIsWorldSector != 0, depth);
    if (!plane->leftSubTree)
        return nullptr;
    plane->rightSubTree = ReadSector(reader, info.rightIsWorldSector != 0, depth);
    if (!plane->rightSubTree)
        return nullptr;
    return plane;
}

/* A child: an atomic sector chunk or a plane sector chunk one level deeper. */
RpSector *ReadSector(WorldReader &reader, bool worldSector, RwInt32 depth)
{
    RwUInt32 length = 0;
    RwUInt32 version = 0;
    // The parent's flag, or the world record's for the root, decides which kind of chunk is looked
    // for; the child does not describe itself before its chunk is found.
    if (!RwStreamFindChunk(reader.stream, worldSector ? rwID_ATOMICSECT : rwID_PLANESECT, &length, &version))
        return nullptr;
    if (worldSector)
        return reinterpret_cast<RpSector *>(WorldSectorStreamRead(reader));
    return reinterpret_cast<RpSector *>(PlaneSectorStreamRead(reader, depth + 1));
}

/* Undoes a read that failed after the block was made. */
void AbandonRead(WorldReader &reader, bool worldConstructed)
{
    RpWorld *world = reader.world;
    // Meshes and resource entries are released per sector because they are not part of the block,
    // and before the plug-in data goes. In a failure before the first sector was completed the
    // table is empty and this loop does nothing.
    for (RwInt64 i = 0; i < reader.numConstructed; i++)
    {
        RpWorldSector *sector = reader.constructed[i];
        if (sector->mesh)
            _rpMeshDestroy(sector->mesh);
        if (sector->repEntry)
            RwResourcesFreeResEntry(sector->repEntry);
        _rwPluginRegistryDeInitObject(&sectorTKList, sector);
    }
    // True just when the world's own plug-in data was set up, that is, when reading the world's
    // extension failed. Taking it down without the set-up would undo something that was not done.
    if (worldConstructed)
        _rwPluginRegistryDeInitObject(&worldTKList, world);
    _rpMaterialListDeinitialize(&world->matList);
    _rpWorldUnregisterWorld(world);
    RwFree(reader.constructed);
    // Comes last: the sectors, the material list and the world record used above all lie in this
    // block.
    RwFree(world);
}

/* --- Writing --- */

struct Counts
{
    RwInt32 polygons = 0;
    RwInt32 vertices = 0;
    RwInt32 planeSectors = 0;
    RwInt32 worldSectors = 0;
};

// Recounts the tree for the world record by adding up its leaves. The record written must match,
// since RpWorldStreamRead compares these four numbers with what it reads.
void CountTree(const RpSector *sector, Counts *counts)
{
    if (!sector)
        return;
    if (sector->type < 0)
    {
        const auto *worldSector = reinterpret_cast<const RpWorldSector *>(sector);
        counts->worldSectors++;
        counts->polygons += worldSector->numPolygons;
        counts->vertices += worldSector->numVertices;
        return;
    }
    const auto *plane = reinterpret_cast<const RpPlaneSector *>(sector);
    counts->planeSectors++;
    CountTree(plane->leftSubTree, counts);
    CountTree(plane->rightSubTree, counts);
}

// The length of the sector's struct chunk without its own header. It has to follow the same
// conditions as the writes in WriteSector; an array added there and not here would make the chunk
// lengths wrong for the reader.
RwUInt32 SectorStructSize(const RpWorld *world, const RpWorldSector *sector)
{
    if (world->flags & rpWORLDNATIVE)
        return kSectorHeaderBytes;
    return kSectorHeaderBytes +
           static_cast<RwUInt32>(sector->numVertices * VertexBytes(world->flags, world->numTexCoordSets)) +
           8u * sector->numPolygons;
}

RwUInt32 SectorChunkSize(const RpWorld *world, const RpSector *sector)
{
    if (sector->type < 0)
    {
        const auto *worldSector = reinterpret_cast<const RpWorldSector *>(sector);
        // The 24 are two chunk headers of 12 bytes, for the struct and for the extension. The
        // atomic sector's own header is not in the sum; the parent counts it.
        return 24 + SectorStructSize(world, worldSector) +
               static_cast<RwUInt32>(_rwPluginRegistryGetSize(&sectorTKList, worldSector));
    }
    const auto *plane = reinterpret_cast<const RpPlaneSector *>(sector);
    // 12 for the struct's header, 24 for the plane record and 12 for each child's header make 60.
    return 60 + SectorChunkSize(world, plane->leftSubTree) + SectorChunkSize(world, plane->rightSubTree);
}

// Writes a sector depth first, so that ReadSector meets the chunks in the order it asks for them.
// The header of a plane needs the size of everything below it, which SectorChunkSize finds by
// walking that subtree again at every plane. A failure stops the walk and leaves what was already
// written in the stream.
bool WriteSector(const RpWorld *world, const RpSector *sector, RwStream *stream)
{
    if (sector->type >= 0)
    {
        const auto *plane = reinterpret_cast<const RpPlaneSector *>(sector);
        RwUInt8 bytes[kPlaneRecordBytes];
        RwUInt8 *p = bytes;
        _rwBytesPutUInt32(p, static_cast<RwUInt32>(plane->type));
        _rwBytesPutReal(p, plane->value);
        // Tells the reader which chunk to expect for each child, so the flags must be taken from
        // the children's types and not from the plane.
        _rwBytesPutUInt32(p, plane->leftSubTree->type < 0 ? 1 : 0);
        _rwBytesPutUInt32(p, plane->rightSubTree->type < 0 ? 1 : 0);
        _rwBytesPutReal(p, plane->leftValue);
        _rwBytesPutReal(p, plane->rightValue);
        return RwStreamWriteChunkHeader(stream, rwID_PLANESECT, SectorChunkSize(world, sector)) &&
               RwStreamWriteChunkHeader(stream, rwID_STRUCT, kPlaneRecordBytes) &&
               RwStreamWrite(stream, bytes, sizeof(bytes)) && WriteSector(world, plane->leftSubTree, stream) &&
               WriteSector(world, plane->rightSubTree, stream);
    }
    const auto *worldSector = reinterpret_cast<const RpWorldSector *>(sector);
    RwUInt8 bytes[kSectorHeaderBytes];
    RwUInt8 *p = bytes;
    _rwBytesPutUInt32(p, worldSector->matListWindowBase);
    _rwBytesPutUInt32(p, worldSector->numPolygons);
    _rwBytesPutUInt32(p, worldSector->numVertices);
    _rwBytesPutV3d(p, worldSector->tightBoundingBox.inf);
    _rwBytesPutV3d(p, worldSector->tightBoundingBox.sup);
    _rwBytesPutUInt32(p, 0);
    _rwBytesPutUInt32(p, 0);
    if (!RwStreamWriteChunkHeader(stream, rwID_ATOMICSECT, SectorChunkSize(world, sector)) ||
        !RwStreamWriteChunkHeader(stream, rwID_STRUCT, SectorStructSize(world, worldSector)) ||
        !RwStreamWrite(stream, bytes, sizeof(bytes)))
        return false;
    if (!(world->flags & rpWORLDNATIVE))
    {
        const RwUInt32 numVertices = worldSector->numVertices;
        if (numVertices)
        {
            if (!RwStreamWriteReal(stream, &worldSector->vertices->x, numVertices * 12))
                return false;
            if ((world->flags & rpWORLDHASNORMALS) && !RwStreamWrite(stream, worldSector->normals, numVertices * 4))
                return false;
            if ((world->flags & rpWORLDHASPRELIT) && !RwStreamWrite(stream, worldSector->preLitLum, numVertices * 4))
                return false;
            for (RwInt32 set = 0; set < world->numTexCoordSets; set++)
            {
                RWASSERTRETM(worldSector->texCoords[set], "sector->texCoords[set]", false);
                if (!RwStreamWriteReal(stream, &worldSector->texCoords[set]->u, numVertices * 8))
                    return false;
            }
        }
        // Polygons are written as four 16-bit values each, matIndex and then three vertex indices,
        // the layout that ReadPolygons decodes.
        if (worldSector->numPolygons &&
            !RwStreamWriteInt16(stream, reinterpret_cast<const RwInt16 *>(worldSector->polygons),
                                8u * worldSector->numPolygons))
            return false;
    }
    return _rwPluginRegistryWriteDataChunks(&sectorTKList, stream, worldSector) != nullptr;
}

} // namespace

const RwInt32 _rpBinaryWorldModuleDataSize = sizeof(rpBinWorldGlobals);

/* --- Module --- */

void *_rpBinaryWorldOpen(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    // Stored before the two lines below, because the macro finds the module's data through this
    // offset.
    _rpBinWorldModule.globalsOffset = offset;
    RPBINWORLDGLOBAL(worldRights) = {};
    RPBINWORLDGLOBAL(sectorRights) = {};
    _rpBinWorldModule.numInstances++;
    return instance;
}

void *_rpBinaryWorldClose(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    _rpBinWorldModule.numInstances--;
    return instance;
}

/* --- Reading --- */

RpWorld *RpWorldStreamRead(RwStream *stream)
{
    RWAPIFUNCTION();
    // The stream must stand inside the world chunk, its header already read: the search starts
    // with the struct chunk, although RpWorldStreamWrite writes the world's header itself.
    RWASSERTM(_rpBinWorldModule.numInstances, "binWorldModule.numInstances");
    RWASSERTRET(stream, nullptr);

    RwUInt32 length = 0;
    RwUInt32 version = 0;
    RpWorldChunkInfo info;
    if (!RwStreamFindChunk(stream, rwID_STRUCT, &length, &version) || !ReadWorldRecord(stream, length, version, &info))
        return nullptr;
    // Kept because `version` is overwritten when the material list's chunk is found, while the
    // choice of bounding box further down depends on the version of the world's struct.
    const RwUInt32 structVersion = version;
    if (info.colSectorSize > 0)
    {
        RWWORLDERROR(E_RW_BADVERSION);
        RWMESSAGE("The BSP has not been exported since VI3.03, and contains collision data that is incompatible "
                  "with the current version.");
        return nullptr;
    }
    const RwInt32 sets = TexCoordSetsOf(info.format);
    // In a tree where each plane has two children there is one plane fewer than there are leaves,
    // so 5 sectors need 4 planes. The divisions catch totals no set of 16-bit sector counts could
    // reach: 300000 vertices in 3 sectors give 4 > 3. They round down, so a total slightly too
    // high passes here and fails at the comparison after the tree.
    if (sets > rpMAXTEXCOORDSETS || info.numPolygons < 0 || info.numVertices < 0 || info.numPlaneSectors < 0 ||
        info.numWorldSectors < 1 || info.numPlaneSectors != info.numWorldSectors - 1 ||
        info.numVertices / 0xFFFF > info.numWorldSectors || info.numPolygons / 0xFFFF > info.numWorldSectors)
    {
        RWMESSAGE("RpWorldStreamRead: the world record's counts or coordinate sets are out of range");
        return nullptr;
    }

    /* Each sector record and each sector's arrays start 8-aligned in the block. */
    RwUInt64 blockSize = Aligned(static_cast<size_t>(worldTKList.sizeOfStruct)) +
                         static_cast<RwUInt64>(info.numWorldSectors) *
                             (Aligned(static_cast<size_t>(sectorTKList.sizeOfStruct)) + kAlign) +
                         static_cast<RwUInt64>(info.numPlaneSectors) * Aligned(sizeof(RpPlaneSector));
    // A native sector keeps its data outside these arrays, and WorldSectorStreamRead takes no room
    // for them, so the two conditions must stay the same.
    if (!(info.format & rpWORLDNATIVE))
        blockSize += static_cast<RwUInt64>(info.numVertices) * VertexBytes(info.format, sets) +
                     8ull * static_cast<RwUInt64>(info.numPolygons);
    // Done in 64 bits and before the cast to size_t, which may be narrower. It also limits the
    // number of sectors, and with it the table allocated next.
    if (blockSize > static_cast<RwUInt64>(std::numeric_limits<RwInt32>::max()))
    {
        RWWORLDERROR(E_RW_NOMEM, std::numeric_limits<RwInt32>::max());
        return nullptr;
    }
    auto *block = static_cast<RwUInt8 *>(RwMalloc(static_cast<size_t>(blockSize)));
    if (!block)
    {
        RWWORLDERROR(E_RW_NOMEM, static_cast<RwInt32>(blockSize));
        return nullptr;
    }
    const size_t tableBytes = sizeof(RpWorldSector *) * static_cast<size_t>(info.numWorldSectors);
    auto *constructed = static_cast<RpWorldSector **>(RwMalloc(tableBytes));
    if (!constructed)
    {
        RWWORLDERROR(E_RW_NOMEM, static_cast<RwInt32>(tableBytes));
        RwFree(block);
        return nullptr;
    }
    /* Only what is taken is cleared, so a block sized from lying counts is never touched
     * beyond what the sectors read fill. */
    std::memset(block, 0, Aligned(static_cast<size_t>(worldTKList.sizeOfStruct)));

    auto *world = reinterpret_cast<RpWorld *>(block);
    WorldReader reader{stream, world, block + Aligned(static_cast<size_t>(worldTKList.sizeOfStruct)),
                       block + blockSize, info.format, sets};
    reader.constructed = constructed;
    reader.maxWorldSectors = info.numWorldSectors;

    rwObjectInitialize(world, rwWORLDTYPE, 0);
    rwObjectSetPrivateFlags(world, rpWORLDSINGLEMALLOC);
    // The world has to be registered before its sectors are read, because _rpReadSectorMesh asks
    // RpWorldSectorGetWorld for it while the tree is still being built.
    _rpWorldRegisterWorld(world, static_cast<RwUInt32>(blockSize));
    world->flags = info.format;
    world->renderOrder = 2;
    // The record holds the negated origin; RpWorldStreamWrite negates it again, so a world that is
    // read and written keeps its value.
    world->worldOrigin = {-info.invWorldOrigin.x, -info.invWorldOrigin.y, -info.invWorldOrigin.z};
    world->numTexCoordSets = sets;
    _rpMaterialListInitialize(&world->matList);
    rwLinkListInitialize(&world->clumpList);
    rwLinkListInitialize(&world->lightList);
    rwLinkListInitialize(&world->directionalLightList);
    world->currentClumpLink = rwLinkListGetTerminator(&world->clumpList);
    world->renderCallBack = _rpSectorDefaultRenderCallBack;

    // The materials come before the sectors in the stream and must be complete by then, as
    // ReadPolygons checks its indices against the length of this list.
    if (!RwStreamFindChunk(stream, rwID_MATLIST, &length, &version) ||
        !_rpMaterialListStreamRead(stream, &world->matList))
    {
        AbandonRead(reader, false);
        return nullptr;
    }
    world->rootSector = ReadSector(reader, info.rootIsWorldSector != 0, 0);
    // A tree can be well formed and still hold less than the record promised, so the totals must
    // match exactly. The message is limited to that case, where a root was returned.
    if (!world->rootSector || reader.worldSectors != info.numWorldSectors ||
        reader.planeSectors != info.numPlaneSectors || reader.vertices != info.numVertices ||
        reader.polygons != info.numPolygons)
    {
        if (world->rootSector)
            RWMESSAGE("RpWorldStreamRead: the world's counts do not match its sectors");
        AbandonRead(reader, false);
        return nullptr;
    }

    // For older versions the box is computed from the world just read. That includes versions
    // 0x34001 and 0x34002, whose record has a box that ReadWorldRecord reads but this function
    // does not use.
    if (structVersion >= 0x34003)
        world->boundingBox = info.boundingBox;
    else
        _rpWorldFindBBox(world, &world->boundingBox);
    _rpWorldSetupSectorBoundingBoxes(world);

    // Set up after the tree and the boxes, so the world's plug-ins start with a world that has its
    // sectors and materials.
    if (!_rwPluginRegistryInitObject(&worldTKList, world))
    {
        AbandonRead(reader, false);
        return nullptr;
    }
    RPBINWORLDGLOBAL(worldRights) = {};
    if (!_rwPluginRegistryReadDataChunks(&worldTKList, stream, world))
    {
        AbandonRead(reader, true);
        return nullptr;
    }
    // Handed over after the extension has been read in full, so the order of the sub-chunks within
    // it does not matter to the named plug-in.
    const Rights rights = RPBINWORLDGLOBAL(worldRights);
    if (rights.pluginID)
        _rwPluginRegistryInvokeRights(&worldTKList, rights.pluginID, world, rights.extraData);
    // From here on the clean-up table is gone, so a failure has to go through RpWorldDestroy and
    // no longer through AbandonRead.
    RwFree(constructed);

    if (!RpWorldUnlock(world))
    {
        RpWorldDestroy(world);
        return nullptr;
    }
    return world;
}

/* --- Writing --- */

RwUInt32 RpWorldStreamGetSize(const RpWorld *world)
{
    RWAPIFUNCTION();
    RWASSERTRET(world, 0);
    // 12 for the struct's header, 64 for the record and 12 each for the headers of the material
    // list, the root sector and the extension make 112. The world chunk's own header is left out,
    // as a chunk's length does not count it.
    return 112 + _rpMaterialListStreamGetSize(&world->matList) + SectorChunkSize(world, world->rootSector) +
           static_cast<RwUInt32>(_rwPluginRegistryGetSize(&worldTKList, world));
}

const RpWorld *RpWorldStreamWrite(const RpWorld *world, RwStream *stream)
{
    RWAPIFUNCTION();
    RWASSERTM(_rpBinWorldModule.numInstances, "binWorldModule.numInstances");
    RWASSERTRET(world, nullptr);
    RWASSERTRET(stream, nullptr);
    Counts counts;
    CountTree(world->rootSector, &counts);
    RwUInt8 bytes[kWorldRecordBytes];
    RwUInt8 *p = bytes;
    _rwBytesPutUInt32(p, world->rootSector->type < 0 ? 1 : 0);
    _rwBytesPutV3d(p, {-world->worldOrigin.x, -world->worldOrigin.y, -world->worldOrigin.z});
    _rwBytesPutUInt32(p, static_cast<RwUInt32>(counts.polygons));
    _rwBytesPutUInt32(p, static_cast<RwUInt32>(counts.vertices));
    _rwBytesPutUInt32(p, static_cast<RwUInt32>(counts.planeSectors));
    _rwBytesPutUInt32(p, static_cast<RwUInt32>(counts.worldSectors));
    // The place of colSectorSize; RpWorldStreamRead refuses a world with a value above zero here.
    _rwBytesPutUInt32(p, 0);
    // Writes the number of sets into bits 16 to 23 even if the world was read from a format that
    // had just the texture flags, so TexCoordSetsOf finds it directly next time. The plane values
    // flag is added because WriteSector stores both values of a plane.
    _rwBytesPutUInt32(p, world->flags | ((static_cast<RwUInt32>(world->numTexCoordSets) & 0xFF) << 16) |
                             rpWORLDPLANEVALUES);
    _rwBytesPutV3d(p, world->boundingBox.sup);
    _rwBytesPutV3d(p, world->boundingBox.inf);
    if (!RwStreamWriteChunkHeader(stream, rwID_WORLD, RpWorldStreamGetSize(world)) ||
        !RwStreamWriteChunkHeader(stream, rwID_STRUCT, kWorldRecordBytes) ||
        !RwStreamWrite(stream, bytes, sizeof(bytes)) || !_rpMaterialListStreamWrite(&world->matList, stream) ||
        !WriteSector(world, world->rootSector, stream) ||
        !_rwPluginRegistryWriteDataChunks(&worldTKList, stream, world))
        return nullptr;
    return world;
}

/* --- Right to render --- */

namespace
{

RwStream *ReadRights(RwStream *stream, RwInt32 length, Rights *rights)
{
    RWASSERTM(length == 4 || length == 8, "(binaryLength == 4) || (binaryLength == 8)");
    // Cleared so that a sub-chunk of 4 bytes, which has the plug-in's ID alone, gives extraData 0.
    RwUInt8 bytes[kRightsBytes] = {};
    const RwUInt32 wanted = length == 8 ? 8 : 4;
    if (RwStreamRead(stream, bytes, wanted) != wanted)
        return nullptr;
    if (static_cast<RwUInt32>(length) > wanted && !RwStreamSkip(stream, static_cast<RwUInt32>(length) - wanted))
        return nullptr;
    const RwUInt8 *p = bytes;
    rights->pluginID = _rwBytesGetUInt32(p);
    rights->extraData = _rwBytesGetUInt32(p);
    return stream;
}

RwStream *WriteRights(RwStream *stream, const RxPipeline *pipeline)
{
    RWASSERTRET(pipeline, nullptr);
    RwUInt8 bytes[kRightsBytes];
    RwUInt8 *p = bytes;
    _rwBytesPutUInt32(p, pipeline->pluginId);
    _rwBytesPutUInt32(p, pipeline->pluginValue);
    return RwStreamWrite(stream, bytes, sizeof(bytes));
}

} // namespace

// The object's pointer is not used: the right is parked in the module's data until
// RpWorldStreamRead has finished the extension and passes it on.
RwStream *_rpReadWorldRights(RwStream *stream, RwInt32 length, void *, RwInt32, RwInt32)
{
    RWFUNCTION();
    return ReadRights(stream, length, &RPBINWORLDGLOBAL(worldRights));
}

RwStream *_rpWriteWorldRights(RwStream *stream, RwInt32, const void *object, RwInt32, RwInt32)
{
    RWFUNCTION();
    return WriteRights(stream, static_cast<const RpWorld *>(object)->pipeline);
}

RwInt32 _rpSizeWorldRights(const void *object, RwInt32, RwInt32)
{
    RWFUNCTION();
    const RxPipeline *pipeline = static_cast<const RpWorld *>(object)->pipeline;
    // Zero says there is no right to store, both without a pipeline and with one that no plug-in
    // has claimed. The 8 must equal what WriteRights puts out.
    return (pipeline && pipeline->pluginId) ? 8 : 0;
}

RwStream *_rpReadSectRights(RwStream *stream, RwInt32 length, void *, RwInt32, RwInt32)
{
    RWFUNCTION();
    // Uses its own slot, which WorldSectorStreamRead clears before a sector's extension and copies
    // out straight after it, ahead of the next sector.
    return ReadRights(stream, length, &RPBINWORLDGLOBAL(sectorRights));
}

RwStream *_rpWriteSectRights(RwStream *stream, RwInt32, const void *object, RwInt32, RwInt32)
{
    RWFUNCTION();
    return WriteRights(stream, static_cast<const RpWorldSector *>(object)->pipeline);
}

RwInt32 _rpSizeSectRights(const void *object, RwInt32, RwInt32)
{
    RWFUNCTION();
    const RxPipeline *pipeline = static_cast<const RpWorldSector *>(object)->pipeline;
    return (pipeline && pipeline->pluginId) ? 8 : 0;
}

/* --- The sector's bin-mesh sub-chunk (its world owns the materials) --- */

RwStream *_rpReadSectorMesh(RwStream *stream, RwInt32, void *object, RwInt32, RwInt32)
{
    RWFUNCTION();
    auto *sector = static_cast<RpWorldSector *>(object);
    RpWorld *world = RpWorldSectorGetWorld(sector);
    RWASSERTRET(world, nullptr);
    // The vertex count is already set here, because a sector's struct chunk is read before its
    // extension.
    RpMeshHeader *header = _rpMeshRead(stream, world, &world->matList, sector->numVertices);
    if (!header)
        return nullptr;
    // Replaced after the new mesh was read, so a failed read leaves the sector's old mesh in
    // place, and a second mesh sub-chunk does not leak the first mesh.
    if (sector->mesh)
        _rpMeshDestroy(sector->mesh);
    sector->mesh = header;
    return stream;
}

RwStream *_rpWriteSectorMesh(RwStream *stream, RwInt32, const void *object, RwInt32, RwInt32)
{
    RWFUNCTION();
    const auto *sector = static_cast<const RpWorldSector *>(object);
    RpWorld *world = RpWorldSectorGetWorld(sector);
    RWASSERTRET(world && sector->mesh, nullptr);
    return _rpMeshWrite(sector->mesh, world, stream, &world->matList);
}

RwInt32 _rpSizeSectorMesh(const void *object, RwInt32, RwInt32)
{
    RWFUNCTION();
    const auto *sector = static_cast<const RpWorldSector *>(object);
    // Tells a sector without a mesh apart from a size by a negative value; _rpWriteSectorMesh
    // refuses such a sector.
    if (!sector->mesh)
        return -1;
    RpWorld *world = RpWorldSectorGetWorld(sector);
    return world ? _rpMeshSize(sector->mesh, world) : -1;
}

/* --- Chunk information --- */

RpWorldChunkInfo *_rpWorldChunkInfoRead(RwStream *stream, RpWorldChunkInfo *info, RwInt32 *bytesRead)
{
    RWFUNCTION();
    RWASSERTRET(stream && info && bytesRead, nullptr);
    RwUInt32 length = 0;
    RwUInt32 version = 0;
    // Leaves the stream behind the struct chunk. The count given back is the payload plus its
    // 12-byte header, so a 64-byte record gives 76; it is not set when the read fails.
    if (!RwStreamFindChunk(stream, rwID_STRUCT, &length, &version) || !ReadWorldRecord(stream, length, version, info))
        return nullptr;
    *bytesRead = static_cast<RwInt32>(length + 12);
    return info;
}

RpWorldSectorChunkInfo *_rpWorldSectorChunkInfoRead(RwStream *stream, RpWorldSectorChunkInfo *info,
                                                    RwInt32 *bytesRead)
{
    RWFUNCTION();
    RWASSERTRET(stream && info && bytesRead, nullptr);
    RwUInt32 length = 0;
    RwUInt32 version = 0;
    *info = RpWorldSectorChunkInfo{};
    if (!RwStreamFindChunk(stream, rwID_STRUCT, &length, &version) || !ReadSectorHeader(stream, length, info))
        return nullptr;
    // ReadSectorHeader stops after 44 bytes, so the vertex and polygon arrays are skipped here and
    // the stream ends behind the chunk, as it does for the other two records.
    if (length > kSectorHeaderBytes && !RwStreamSkip(stream, length - kSectorHeaderBytes))
        return nullptr;
    *bytesRead = static_cast<RwInt32>(length + 12);
    return info;
}

RpPlaneSectorChunkInfo *_rpPlaneSectorChunkInfoRead(RwStream *stream, RpPlaneSectorChunkInfo *info,
                                                    RwInt32 *bytesRead)
{
    RWFUNCTION();
    RWASSERTRET(stream && info && bytesRead, nullptr);
    RwUInt32 length = 0;
    RwUInt32 version = 0;
    // No skip is needed as in the sector's case, because ReadPlaneRecord goes through ReadRecord,
    // which passes over a longer payload itself.
    if (!RwStreamFindChunk(stream, rwID_STRUCT, &length, &version) || !ReadPlaneRecord(stream, length, info))
        return nullptr;
    *bytesRead = static_cast<RwInt32>(length + 12);
    return info;
}
