/* The geometry chunk (type 0x0F): a struct with the counts, the vertex
 * arrays, the triangles and every morph target, then the material list and
 * the geometry plug-ins' extension chunk (the mesh header among them).
 *
 * The reader takes its data straight from game files, so nothing from the
 * struct's header is trusted before it is checked: counts must not be
 * negative, there must be at least one morph target and at most eight
 * coordinate sets, and the struct chunk must be as long as its header says
 * (computed in 64 bits) before anything is allocated; any excess is skipped.
 * A memory stream must also still hold the whole struct.
 * Presence words that announce positions or normals the geometry has no array
 * for are refused, and a word of 0 leaves the array zeroed. Once the material
 * list is read, every vertex index must be below the vertex count and every
 * material index -1 (none) or inside the list.
 *
 * Structs of version 0x34000 or older carry the geometry's three surface
 * coefficients; while such a geometry's equally old material list is read
 * they are the defaults old material structs take. */
#include "bageomet.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "bapipew.h"
#include "rpworldpriv.h"
#include "rwbytes.h"

namespace
{

/* Bytes of the struct header, and of the coefficients older structs add after it. */
constexpr RwUInt32 kHeaderBytes = 16;
constexpr RwUInt32 kCoefficientBytes = 12;
/* The last version whose struct carries the coefficients. */
constexpr RwUInt32 kLastVersionWithCoefficients = 0x34000;
/* Sphere and two presence words before each morph target's vertices. */
constexpr RwUInt32 kMorphTargetRecordBytes = 24;
/* Triangles are packed in two 32-bit words. */
constexpr RwUInt32 kTriangleBytes = 8;
static_assert(sizeof(RpTriangle) == kTriangleBytes, "triangles are decoded in place");
static_assert(sizeof(RwV3d) == 12 && sizeof(RwTexCoords) == 8 && sizeof(RwRGBA) == 4,
              "vertex arrays are read in place");

bool VersionSupported(RwUInt32 version)
{
    return version >= rwLIBRARYBASEVERSION && version <= rwLIBRARYCURRENTVERSION;
}

/* The coordinate-set count a format word gives, as RpGeometryCreate derives it. */
RwUInt64 SetsOfFormat(RwUInt32 format)
{
    RwUInt64 sets = (format & rpGEOMETRYTEXCOORDSETSMASK) >> 16;
    if (sets == 0)
        sets = (format & rpGEOMETRYTEXTURED2) ? 2 : ((format & rpGEOMETRYTEXTURED) ? 1 : 0);
    return sets;
}

/* Struct bytes of a geometry with these counts whose targets hold every array they have. */
RwUInt64 StructBytes(RwUInt32 flags, RwUInt64 numSets, RwUInt64 numVertices, RwUInt64 numTriangles,
                     RwUInt64 numMorphTargets)
{
    RwUInt64 bytes = kHeaderBytes;
    RwUInt64 perTarget = kMorphTargetRecordBytes;
    if (!(flags & rpGEOMETRYNATIVE))
    {
        if (numVertices > 0)
        {
            if (flags & rpGEOMETRYPRELIT)
                bytes += 4 * numVertices;
            bytes += 8 * (numVertices * numSets + numTriangles);
        }
        perTarget += 12 * numVertices;
        if (flags & rpGEOMETRYNORMALS)
            perTarget += 12 * numVertices;
    }
    return bytes + perTarget * numMorphTargets;
}

/* The struct header, as read. */
struct StructHeader
{
    RwUInt32 format;
    RwInt32 numTriangles;
    RwInt32 numVertices;
    RwInt32 numMorphTargets;
    RwSurfaceProperties surfaceProps;   // only in old structs
};

/* Reads the header (and the coefficients of an old struct); false when the stream runs short. */
bool ReadHeader(RwStream *stream, bool withCoefficients, StructHeader *header)
{
    RwUInt8 bytes[kHeaderBytes + kCoefficientBytes];
    const RwUInt32 wanted = kHeaderBytes + (withCoefficients ? kCoefficientBytes : 0);
    if (RwStreamRead(stream, bytes, wanted) != wanted)
        return false;
    const RwUInt8 *p = bytes;
    header->format = _rwBytesGetUInt32(p);
    header->numTriangles = static_cast<RwInt32>(_rwBytesGetUInt32(p));
    header->numVertices = static_cast<RwInt32>(_rwBytesGetUInt32(p));
    header->numMorphTargets = static_cast<RwInt32>(_rwBytesGetUInt32(p));
    header->surfaceProps = {1.0f, 1.0f, 1.0f};
    if (withCoefficients)
    {
        header->surfaceProps.ambient = _rwBytesGetReal(p);
        header->surfaceProps.specular = _rwBytesGetReal(p);
        header->surfaceProps.diffuse = _rwBytesGetReal(p);
    }
    return true;
}

/* Refuses a header whose counts cannot make a geometry or whose struct is shorter than they say. */
bool HeaderFits(const StructHeader &header, RwUInt32 structSize, RwUInt32 headerBytes)
{
    if (header.numTriangles < 0 || header.numVertices < 0 || header.numMorphTargets < 1)
        return false;
    const RwUInt64 sets = SetsOfFormat(header.format);
    if (sets > rwMAXTEXTURECOORDS)
        return false;
    const bool native = (header.format & rpGEOMETRYNATIVE) != 0;
    /* Triangles need vertices to name. */
    if (!native && header.numTriangles > 0 && header.numVertices == 0)
        return false;
    const RwUInt64 needed = StructBytes(header.format, sets, static_cast<RwUInt64>(header.numVertices),
                                        static_cast<RwUInt64>(header.numTriangles),
                                        static_cast<RwUInt64>(header.numMorphTargets)) +
                            (headerBytes - kHeaderBytes);
    return needed <= structSize;
}

/* A memory stream knows how much it still holds: a struct claiming more cannot be read, so it is
 * refused before its counts drive any allocation. Other streams find out when they run short. */
bool StructCanBeThere(const RwStream *stream, RwUInt32 bytesLeftInStruct)
{
    if (stream->type != rwSTREAMMEMORY)
        return true;
    return bytesLeftInStruct <= stream->Type.memory.nSize - stream->Type.memory.position;
}

bool ReadReals(RwStream *stream, void *data, RwUInt64 bytes)
{
    return bytes == 0 || RwStreamReadReal(stream, static_cast<RwReal *>(data), static_cast<RwUInt32>(bytes));
}

/* What the one pass over the triangles learns: the largest vertex index, the range of material
 * indices, and each material's vertex range (what the sort check adds up), so that neither the
 * checks after the material list nor the sort check walk the triangles again. */
class TriangleSurvey
{
  public:
    TriangleSurvey() = default;
    TriangleSurvey(const TriangleSurvey &) = delete;
    TriangleSurvey &operator=(const TriangleSurvey &) = delete;
    ~TriangleSurvey()
    {
        if (ranges_ != local_)
            RwFree(ranges_);
    }

    /* Unpacks count triangles of the stream's two words each from raw into triangles (raw may be
     * the triangle array itself), surveying them on the way. */
    void Unpack(const RwUInt8 *raw, RpTriangle *triangles, RwInt32 count);

    /* Every triangle names a vertex below numVertices and a material in the list, or none (-1). */
    bool Fits(RwInt32 numVertices, RwInt32 numMaterials) const
    {
        return !surveyed_ || (highestVertex_ < numVertices && lowestMaterial_ >= -1 &&
                              highestMaterial_ < numMaterials);
    }

    /* The sort check's answer for the surveyed triangles once they fit: each material's triangles
     * keep to a vertex range of their own. False in *known when the survey ran out of memory. */
    bool Sorted(RwInt32 numVertices, bool *known) const
    {
        *known = !failed_;
        RwUInt64 total = 0;
        for (RwInt32 m = 0; m < numRanges_; m++)
        {
            if (ranges_[m].highest >= ranges_[m].lowest)
                total += static_cast<RwUInt64>(ranges_[m].highest - ranges_[m].lowest) + 1;
        }
        return static_cast<RwUInt64>(numVertices) >= total;
    }

  private:
    struct Range
    {
        RwUInt16 lowest;
        RwUInt16 highest;
    };
    static constexpr RwInt32 kLocalRanges = 32;

    /* Widens the range of material m (0 or more) by [low, high]. The range of a run of one
     * material is kept here and stored when the material changes. */
    void Widen(RwInt32 m, RwUInt16 low, RwUInt16 high)
    {
        if (m != current_)
            Switch(m);
        runLowest_ = std::min(runLowest_, low);
        runHighest_ = std::max(runHighest_, high);
    }
    void Switch(RwInt32 m);
    void Store()
    {
        if (current_ >= 0)
            ranges_[current_] = {runLowest_, runHighest_};
    }
    /* One triangle already unpacked, outside a block of one material. */
    void Survey(const RpTriangle &triangle)
    {
        const RwUInt16 a = triangle.vertIndex[0], b = triangle.vertIndex[1], c = triangle.vertIndex[2];
        const RwUInt16 low = std::min(a, std::min(b, c)), high = std::max(a, std::max(b, c));
        highestVertex_ = std::max(highestVertex_, high);
        lowestMaterial_ = std::min(lowestMaterial_, triangle.matIndex);
        highestMaterial_ = std::max(highestMaterial_, triangle.matIndex);
        if (triangle.matIndex >= 0)
            Widen(triangle.matIndex, low, high);
    }

    bool surveyed_ = false;
    bool failed_ = false;
    RwUInt16 highestVertex_ = 0;
    RwInt16 lowestMaterial_ = 0x7FFF;
    RwInt16 highestMaterial_ = -0x8000;
    Range local_[kLocalRanges];
    Range *ranges_ = local_;
    RwInt32 capacity_ = kLocalRanges;
    RwInt32 numRanges_ = 0;      // materials 0 .. numRanges_ - 1 have a range
    RwInt32 current_ = -1;       // the material of the run, or -1
    RwUInt16 runLowest_ = 0xFFFF;
    RwUInt16 runHighest_ = 0;
};

void TriangleSurvey::Switch(RwInt32 m)
{
    Store();
    current_ = -1;
    if (m >= capacity_)
    {
        /* Material indices are 16-bit, so this stops at 32768 ranges. */
        const RwInt32 capacity = std::max(2 * capacity_, m + 1);
        auto *grown = static_cast<Range *>(RwMalloc(sizeof(Range) * static_cast<size_t>(capacity)));
        if (!grown)
        {
            failed_ = true;
            return;
        }
        std::memcpy(grown, ranges_, sizeof(Range) * static_cast<size_t>(numRanges_));
        if (ranges_ != local_)
            RwFree(ranges_);
        ranges_ = grown;
        capacity_ = capacity;
    }
    for (; numRanges_ <= m; numRanges_++)
        ranges_[numRanges_] = {0xFFFF, 0};
    current_ = m;
    runLowest_ = ranges_[m].lowest;
    runHighest_ = ranges_[m].highest;
}

void TriangleSurvey::Unpack(const RwUInt8 *raw, RpTriangle *triangles, RwInt32 count)
{
    surveyed_ = count > 0;
    RwInt32 t = 0;
#if defined(__SSE2__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    /* Each little-endian word (second << 16 | first) becomes (first, second) in memory: the
     * halves of every 32-bit word swap, two triangles a vector. A block's lowest and highest
     * values are kept per lane, the vertex lanes offset by 0x8000 so that they compare as signed
     * 16-bit numbers (the only kind the base vector unit compares); a block of one material
     * widens its range at once, any other block is surveyed triangle by triangle. */
    constexpr RwInt32 kBlock = 32;
    const __m128i offset = _mm_set_epi16(0, -0x8000, -0x8000, -0x8000, 0, -0x8000, -0x8000, -0x8000);
    auto *out = reinterpret_cast<RwUInt8 *>(triangles);
    for (; count - t >= kBlock; t += kBlock)
    {
        __m128i low = _mm_set1_epi16(0x7FFF), high = _mm_set1_epi16(-0x8000);
        const RwUInt8 *from = raw + kTriangleBytes * static_cast<size_t>(t);
        RwUInt8 *to = out + kTriangleBytes * static_cast<size_t>(t);
        for (RwInt32 k = 0; k < kBlock / 2; k++)
        {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + 16 * k));
            v = _mm_or_si128(_mm_srli_epi32(v, 16), _mm_slli_epi32(v, 16));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(to + 16 * k), v);
            v = _mm_xor_si128(v, offset);
            low = _mm_min_epi16(low, v);
            high = _mm_max_epi16(high, v);
        }
        alignas(16) RwInt16 lows[8], highs[8];
        _mm_store_si128(reinterpret_cast<__m128i *>(lows), low);
        _mm_store_si128(reinterpret_cast<__m128i *>(highs), high);
        const RwInt16 lowestMaterial = std::min(lows[3], lows[7]);
        const RwInt16 highestMaterial = std::max(highs[3], highs[7]);
        if (lowestMaterial != highestMaterial)
        {
            for (RwInt32 k = t; k < t + kBlock; k++)
                Survey(triangles[k]);
            continue;
        }
        RwInt16 lowest = lows[0], highest = highs[0];
        for (int lane : {1, 2, 4, 5, 6})
        {
            lowest = std::min(lowest, lows[lane]);
            highest = std::max(highest, highs[lane]);
        }
        const auto lowestVertex = static_cast<RwUInt16>(static_cast<RwUInt16>(lowest) ^ 0x8000);
        const auto highestVertex = static_cast<RwUInt16>(static_cast<RwUInt16>(highest) ^ 0x8000);
        highestVertex_ = std::max(highestVertex_, highestVertex);
        lowestMaterial_ = std::min(lowestMaterial_, lowestMaterial);
        highestMaterial_ = std::max(highestMaterial_, highestMaterial);
        if (lowestMaterial >= 0)
            Widen(lowestMaterial, lowestVertex, highestVertex);
    }
#endif
    for (; t < count; t++)
    {
        const RwUInt8 *p = raw + kTriangleBytes * static_cast<size_t>(t);
        const RwUInt32 word0 = _rwBytesGetUInt32(p);
        const RwUInt32 word1 = _rwBytesGetUInt32(p);
        RpTriangle &triangle = triangles[t];
        triangle.vertIndex[0] = static_cast<RwUInt16>(word0 >> 16);
        triangle.vertIndex[1] = static_cast<RwUInt16>(word0);
        triangle.vertIndex[2] = static_cast<RwUInt16>(word1 >> 16);
        triangle.matIndex = static_cast<RwInt16>(word1 & 0xFFFF);
        Survey(triangle);
    }
    Store();
}

/* Reads the packed triangles into the triangle array, unpacked and surveyed; a memory stream's
 * bytes are unpacked where they lie. */
bool ReadTriangles(RwStream *stream, RpGeometry *geometry, TriangleSurvey *survey)
{
    const RwUInt32 bytes = kTriangleBytes * static_cast<RwUInt32>(geometry->numTriangles);
    if (bytes == 0)
        return true;
    const RwUInt8 *raw = _rwStreamReadInPlace(stream, bytes);
    if (!raw)
    {
        if (RwStreamRead(stream, geometry->triangles, bytes) != bytes)
            return false;
        raw = reinterpret_cast<const RwUInt8 *>(geometry->triangles);
    }
    survey->Unpack(raw, geometry->triangles, geometry->numTriangles);
    return true;
}

/* Reads one target's record and vertices; *bytesRead gets what was consumed. False when the
 * stream runs short or the presence words name an array the geometry does not have. */
bool ReadMorphTarget(RwStream *stream, RpGeometry *geometry, RpMorphTarget *target, RwUInt64 *bytesRead)
{
    RwUInt8 bytes[kMorphTargetRecordBytes];
    if (RwStreamRead(stream, bytes, sizeof(bytes)) != sizeof(bytes))
        return false;
    const RwUInt8 *p = bytes;
    RwSphere sphere;
    sphere.center = _rwBytesGetV3d(p);
    sphere.radius = _rwBytesGetReal(p);
    const bool positions = _rwBytesGetUInt32(p) != 0;
    const bool normals = _rwBytesGetUInt32(p) != 0;
    RpMorphTargetSetBoundingSphere(target, &sphere);
    *bytesRead = kMorphTargetRecordBytes;

    const RwUInt64 arrayBytes = sizeof(RwV3d) * static_cast<RwUInt64>(geometry->numVertices);
    if (arrayBytes == 0)
        return true;
    if ((positions && !target->verts) || (normals && !target->normals))
    {
        RWMESSAGE("RpGeometryStreamRead: morph target data for arrays the geometry does not have");
        return false;
    }
    if (positions && normals)
    {
        RWASSERTM((target->normals - target->verts) == geometry->numVertices,
                  "(morphTarget->normals - morphTarget->verts) == geometry->numVertices");
        *bytesRead += 2 * arrayBytes;
        return ReadReals(stream, target->verts, 2 * arrayBytes);
    }
    if (target->verts && !positions)
        std::memset(target->verts, 0, static_cast<size_t>(arrayBytes));
    if (target->normals && !normals)
        std::memset(target->normals, 0, static_cast<size_t>(arrayBytes));
    if (positions)
    {
        *bytesRead += arrayBytes;
        return ReadReals(stream, target->verts, arrayBytes);
    }
    if (normals)
    {
        *bytesRead += arrayBytes;
        return ReadReals(stream, target->normals, arrayBytes);
    }
    return true;
}

/* Reads the prelight colours, coordinate sets, triangles and morph targets after the header;
 * *bytesRead gets what was consumed. */
bool ReadVertexData(RwStream *stream, RpGeometry *geometry, TriangleSurvey *survey, RwUInt64 *bytesRead)
{
    const RwUInt64 numVertices = static_cast<RwUInt64>(geometry->numVertices);
    *bytesRead = 0;
    if (!(geometry->flags & rpGEOMETRYNATIVE) && numVertices > 0)
    {
        if (geometry->preLitLum)
        {
            const RwUInt32 bytes = static_cast<RwUInt32>(sizeof(RwRGBA) * numVertices);
            if (RwStreamRead(stream, geometry->preLitLum, bytes) != bytes)
                return false;
            *bytesRead += bytes;
        }
        for (RwInt32 i = 0; i < geometry->numTexCoordSets; i++)
        {
            if (!ReadReals(stream, geometry->texCoords[i], sizeof(RwTexCoords) * numVertices))
                return false;
            *bytesRead += sizeof(RwTexCoords) * numVertices;
        }
        if (!ReadTriangles(stream, geometry, survey))
            return false;
        *bytesRead += kTriangleBytes * static_cast<RwUInt64>(geometry->numTriangles);
    }
    for (RwInt32 i = 0; i < geometry->numMorphTargets; i++)
    {
        RwUInt64 targetBytes = 0;
        if (!ReadMorphTarget(stream, geometry, &geometry->morphTarget[i], &targetBytes))
            return false;
        *bytesRead += targetBytes;
    }
    return true;
}

/* Finds and reads the material list; an old list takes an old struct's coefficients as the
 * material defaults while it is read, and the defaults are 1, 1, 1 again afterwards. */
bool ReadMaterialList(RwStream *stream, RpGeometry *geometry, RwUInt32 structVersion,
                      const RwSurfaceProperties &surfaceProps)
{
    RwUInt32 version = 0;
    if (!RwStreamFindChunk(stream, rwID_MATLIST, nullptr, &version))
        return false;
    if (!VersionSupported(version))
    {
        RWWORLDERROR(E_RW_BADVERSION);
        return false;
    }
    const bool installDefaults =
        structVersion <= kLastVersionWithCoefficients && version <= kLastVersionWithCoefficients;
    if (installDefaults)
        _rpMaterialSetDefaultSurfaceProperties(&surfaceProps);
    const bool ok = _rpMaterialListStreamRead(stream, &geometry->matList) != nullptr;
    if (installDefaults)
        _rpMaterialSetDefaultSurfaceProperties(nullptr);
    return ok;
}

const RwChar *StreamTypeName(RwStreamType type)
{
    switch (type)
    {
    case rwNASTREAM:
        return "rwNASTREAM";
    case rwSTREAMFILE:
        return "rwSTREAMFILE";
    case rwSTREAMFILENAME:
        return "rwSTREAMFILENAME";
    case rwSTREAMMEMORY:
        return "rwSTREAMMEMORY";
    default:
        return "Unknown";
    }
}

/* Writes the colours, coordinate sets and triangles of a geometry that is not native. */
bool WriteVertexArrays(const RpGeometry *geometry, RwStream *stream)
{
    const RwUInt32 numVertices = static_cast<RwUInt32>(geometry->numVertices);
    if ((geometry->flags & rpGEOMETRYPRELIT) && geometry->preLitLum &&
        !RwStreamWrite(stream, geometry->preLitLum, sizeof(RwRGBA) * numVertices))
        return false;
    for (RwInt32 i = 0; i < geometry->numTexCoordSets; i++)
    {
        RWASSERTRETM(geometry->texCoords[i], "geometry->texCoords[i]", false);
        if (!RwStreamWriteReal(stream, &geometry->texCoords[i]->u, sizeof(RwTexCoords) * numVertices))
            return false;
    }
    /* Packed a block at a time. */
    constexpr RwInt32 kBlock = 512;
    RwUInt8 bytes[kBlock * kTriangleBytes];
    for (RwInt32 first = 0; first < geometry->numTriangles; first += kBlock)
    {
        const RwInt32 count = geometry->numTriangles - first < kBlock ? geometry->numTriangles - first : kBlock;
        RwUInt8 *p = bytes;
        for (RwInt32 t = first; t < first + count; t++)
        {
            const RpTriangle &triangle = geometry->triangles[t];
            _rwBytesPutUInt32(p, (static_cast<RwUInt32>(triangle.vertIndex[0]) << 16) | triangle.vertIndex[1]);
            _rwBytesPutUInt32(p, (static_cast<RwUInt32>(triangle.vertIndex[2]) << 16) |
                                     static_cast<RwUInt16>(triangle.matIndex));
        }
        if (!RwStreamWrite(stream, bytes, static_cast<RwUInt32>(p - bytes)))
            return false;
    }
    return true;
}

bool WriteMorphTarget(const RpGeometry *geometry, const RpMorphTarget *target, RwStream *stream)
{
    const bool native = (geometry->flags & rpGEOMETRYNATIVE) != 0;
    const bool positions = !native && target->verts;
    const bool normals = !native && target->normals;
    RwUInt8 bytes[kMorphTargetRecordBytes];
    RwUInt8 *p = bytes;
    _rwBytesPutV3d(p, target->boundingSphere.center);
    _rwBytesPutReal(p, target->boundingSphere.radius);
    _rwBytesPutUInt32(p, positions ? 1 : 0);
    _rwBytesPutUInt32(p, normals ? 1 : 0);
    if (!RwStreamWrite(stream, bytes, sizeof(bytes)))
        return false;
    const RwUInt32 arrayBytes = static_cast<RwUInt32>(sizeof(RwV3d) * static_cast<RwUInt32>(geometry->numVertices));
    if (positions && !RwStreamWriteReal(stream, &target->verts->x, arrayBytes))
        return false;
    if (normals && !RwStreamWriteReal(stream, &target->normals->x, arrayBytes))
        return false;
    return true;
}

} // namespace

RwUInt32 GeometryStreamGetSizeActual(const RpGeometry *geometry)
{
    RWFUNCTION();
    RPGEOMETRYCHECK(geometry, 0);
    const bool native = (geometry->flags & rpGEOMETRYNATIVE) != 0;
    const RwUInt64 numVertices = static_cast<RwUInt64>(geometry->numVertices);
    RwUInt64 bytes = kHeaderBytes;
    if (!native && numVertices > 0)
    {
        if (geometry->flags & rpGEOMETRYPRELIT)
            bytes += 4 * numVertices;
        bytes += 8 * (numVertices * static_cast<RwUInt64>(geometry->numTexCoordSets) +
                      static_cast<RwUInt64>(geometry->numTriangles));
    }
    for (RwInt32 i = 0; i < geometry->numMorphTargets; i++)
    {
        const RpMorphTarget &target = geometry->morphTarget[i];
        bytes += kMorphTargetRecordBytes;
        if (!native && target.verts)
            bytes += 12 * numVertices;
        if (!native && target.normals)
            bytes += 12 * numVertices;
    }
    return static_cast<RwUInt32>(bytes);
}

RwUInt32 RpGeometryStreamGetSize(const RpGeometry *geometry)
{
    RWAPIFUNCTION();
    RPGEOMETRYCHECK(geometry, 0);
    return GeometryStreamGetSizeActual(geometry) + rwCHUNKHEADERSIZE +
           _rpMaterialListStreamGetSize(&geometry->matList) + rwCHUNKHEADERSIZE +
           static_cast<RwUInt32>(_rwPluginRegistryGetSize(&geometryTKList, geometry)) + rwCHUNKHEADERSIZE;
}

const RpGeometry *RpGeometryStreamWrite(const RpGeometry *geometry, RwStream *stream)
{
    RWAPIFUNCTION();
    RPGEOMETRYCHECK(geometry, nullptr);
    RWASSERTRET(stream, nullptr);

    if (geometry->matList.numMaterials > 1)
    {
        RwBool sorted = FALSE;
        if (!RpGeometryIsCorrectlySorted(geometry, &sorted))
            return nullptr;
        if (!sorted)
        {
            RWWORLDERROR(E_RX_MESHES_RANGES_OVERLAP, static_cast<const void *>(stream), StreamTypeName(stream->type));
            return nullptr;
        }
    }

    if (!RwStreamWriteChunkHeader(stream, rwID_GEOMETRY, RpGeometryStreamGetSize(geometry)) ||
        !RwStreamWriteChunkHeader(stream, rwID_STRUCT, GeometryStreamGetSizeActual(geometry)))
        return nullptr;

    RWASSERTM(((geometry->flags & rpGEOMETRYTEXTURED) != 0) == (geometry->numTexCoordSets == 1),
              "(geometry->flags & rpGEOMETRYTEXTURED) == (geometry->numTexCoordSets == 1)");
    RWASSERTM(((geometry->flags & rpGEOMETRYTEXTURED2) != 0) == (geometry->numTexCoordSets > 1),
              "(geometry->flags & rpGEOMETRYTEXTURED2) == (geometry->numTexCoordSets > 1)");
    RwUInt8 header[kHeaderBytes];
    RwUInt8 *p = header;
    _rwBytesPutUInt32(p, geometry->flags | (static_cast<RwUInt32>(geometry->numTexCoordSets) << 16));
    _rwBytesPutUInt32(p, static_cast<RwUInt32>(geometry->numTriangles));
    _rwBytesPutUInt32(p, static_cast<RwUInt32>(geometry->numVertices));
    _rwBytesPutUInt32(p, static_cast<RwUInt32>(geometry->numMorphTargets));
    if (!RwStreamWrite(stream, header, sizeof(header)))
        return nullptr;

    if (!(geometry->flags & rpGEOMETRYNATIVE) && geometry->numVertices > 0 && !WriteVertexArrays(geometry, stream))
        return nullptr;
    for (RwInt32 i = 0; i < geometry->numMorphTargets; i++)
    {
        if (!WriteMorphTarget(geometry, &geometry->morphTarget[i], stream))
            return nullptr;
    }
    if (!_rpMaterialListStreamWrite(&geometry->matList, stream))
        return nullptr;
    if (!_rwPluginRegistryWriteDataChunks(&geometryTKList, stream, geometry))
        return nullptr;
    return geometry;
}

RpGeometry *RpGeometryStreamRead(RwStream *stream)
{
    RWAPIFUNCTION();
    RWASSERTRET(stream, nullptr);

    RwUInt32 structSize = 0;
    RwUInt32 version = 0;
    if (!RwStreamFindChunk(stream, rwID_STRUCT, &structSize, &version))
        return nullptr;
    if (!VersionSupported(version))
    {
        RWWORLDERROR(E_RW_BADVERSION);
        return nullptr;
    }
    const bool withCoefficients = version <= kLastVersionWithCoefficients;
    const RwUInt32 headerBytes = kHeaderBytes + (withCoefficients ? kCoefficientBytes : 0);
    StructHeader header;
    if (structSize < headerBytes || !ReadHeader(stream, withCoefficients, &header) ||
        !HeaderFits(header, structSize, headerBytes) || !StructCanBeThere(stream, structSize - headerBytes))
    {
        RWWORLDERROR(E_RW_READ);
        return nullptr;
    }

    /* Every triangle is read over, so the array is not cleared first. */
    RpGeometry *geometry = _rpGeometryCreateToRead(header.numVertices, header.numTriangles, header.format);
    if (!geometry)
        return nullptr;
    bool ok = header.numMorphTargets == 1 || RpGeometryAddMorphTargets(geometry, header.numMorphTargets - 1) >= 0;
    RwUInt64 bytesRead = 0;
    TriangleSurvey survey;
    if (ok && !ReadVertexData(stream, geometry, &survey, &bytesRead))
    {
        RWWORLDERROR(E_RW_READ);
        ok = false;
    }
    bytesRead += headerBytes;
    if (ok && bytesRead < structSize && !RwStreamSkip(stream, static_cast<RwUInt32>(structSize - bytesRead)))
        ok = false;
    ok = ok && ReadMaterialList(stream, geometry, version, header.surfaceProps);
    if (ok && !survey.Fits(geometry->numVertices, geometry->matList.numMaterials))
    {
        RWMESSAGE("RpGeometryStreamRead: a triangle names a vertex or material the geometry does not have");
        RWWORLDERROR(E_RW_READ);
        ok = false;
    }
    ok = ok && _rwPluginRegistryReadDataChunks(&geometryTKList, stream, geometry) != nullptr;
    ok = ok && RpGeometryUnlock(geometry) != nullptr;
    if (!ok)
    {
        RpGeometryDestroy(geometry);
        return nullptr;
    }

    /* The sort check, answered from the survey of the triangles as read (nothing since has
     * changed them); asked of the geometry only when the survey ran out of memory. */
    bool known = false;
    RwBool sorted = survey.Sorted(geometry->numVertices, &known) ? TRUE : FALSE;
    if (!known && !RpGeometryIsCorrectlySorted(geometry, &sorted))
        sorted = TRUE;
    if (!sorted)
        RWWORLDERROR(E_RX_MESHES_RANGES_OVERLAP, static_cast<const void *>(stream), StreamTypeName(stream->type));
    return geometry;
}

RpGeometryChunkInfo *_rpGeometryChunkInfoRead(RwStream *stream, RpGeometryChunkInfo *geometryChunkInfo,
                                              RwInt32 *bytesRead)
{
    RWFUNCTION();
    RWASSERTRET(stream, nullptr);
    RWASSERTRET(geometryChunkInfo, nullptr);
    RWASSERTRET(bytesRead, nullptr);

    RwUInt32 size = 0;
    if (!RwStreamFindChunk(stream, rwID_STRUCT, &size, nullptr))
        return nullptr;
    RWASSERTRETM(size >= kHeaderBytes, "size >= sizeof(RpGeometryChunkInfo)", nullptr);
    *geometryChunkInfo = {};
    StructHeader header;
    if (!ReadHeader(stream, false, &header))
        return nullptr;
    if (size > kHeaderBytes && !RwStreamSkip(stream, size - kHeaderBytes))
        return nullptr;
    geometryChunkInfo->format = header.format;
    geometryChunkInfo->numTriangles = header.numTriangles;
    geometryChunkInfo->numVertices = header.numVertices;
    geometryChunkInfo->numMorphTargets = header.numMorphTargets;
    *bytesRead = static_cast<RwInt32>(size + rwCHUNKHEADERSIZE);
    return geometryChunkInfo;
}
