// The kit dictionaries. The builder runs on the stand-in device, which has no
// native texture form of its own, so while a dictionary is written the
// engine's native-texture size and write slots are pointed at a writer of the
// Direct3D 8 driver's body (platform 8, texture part, raster part, levels) for
// these textures: one level of A8R8G8B8 texels, stored blue, green, red,
// alpha. The dictionary chunk around it is the engine's own.
#include "CharsDemoKits.h"

#include <cstring>
#include <map>

#include "rwengine.h"
#include "rwstream.h"

namespace {

constexpr int kSide = 16;
constexpr RwUInt32 kBodyHeader = 12, kTexturePart = 72, kRasterPart = 16;
constexpr RwUInt32 kLevelBytes = kSide * kSide * 4;
constexpr RwUInt32 kBodySize = kBodyHeader + kTexturePart + kRasterPart + 4 + kLevelBytes;
constexpr RwUInt32 kPlatformD3D8 = 8;
constexpr RwUInt32 kFormat8888 = 0x0500;

// The level bytes of each texture being written.
std::map<const RwTexture *, std::vector<uint8_t>> s_Levels;

void Put32(uint8_t *at, RwUInt32 v)
{
    for (int i = 0; i < 4; i++)
        at[i] = (uint8_t)(v >> (8 * i));
}

std::vector<uint8_t> Level(const CDemoKitTexture &t)
{
    std::vector<uint8_t> texels;
    const bool given = t.m_Texels.size() == (size_t)(kSide * kSide);
    for (int y = 0; y < kSide; y++)
        for (int x = 0; x < kSide; x++) {
            const bool edge = x == 0 || y == 0 || x == kSide - 1 || y == kSide - 1;
            const int shift = edge ? 1 : 0;
            const RwRGBA c = given ? t.m_Texels[(size_t)(y * kSide + x)]
                                   : RwRGBA{(RwUInt8)(t.m_Colour.red >> shift), (RwUInt8)(t.m_Colour.green >> shift),
                                            (RwUInt8)(t.m_Colour.blue >> shift), 255};
            texels.insert(texels.end(), {c.blue, c.green, c.red, 255});
        }
    return texels;
}

RwBool BodySize(void *sizeOut, void *, RwInt32)
{
    *static_cast<RwUInt32 *>(sizeOut) = kBodySize;
    return TRUE;
}

RwBool BodyWrite(void *streamIn, void *textureIn, RwInt32)
{
    auto *stream = static_cast<RwStream *>(streamIn);
    auto *texture = static_cast<RwTexture *>(textureIn);
    auto level = s_Levels.find(texture);
    if (level == s_Levels.end() || !_rwStreamWriteVersionedChunkHeader(stream, rwID_STRUCT, kBodySize - kBodyHeader,
                                                                        rwLIBRARYCURRENTVERSION, rwLIBRARYBUILDNUM))
        return FALSE;
    uint8_t part[kTexturePart + kRasterPart + 4] = {};
    Put32(part, kPlatformD3D8);
    Put32(part + 4, (RwUInt32)rwFILTERLINEAR | ((RwUInt32)rwTEXTUREADDRESSWRAP << 8) |
                        ((RwUInt32)rwTEXTUREADDRESSWRAP << 12));
    std::memcpy(part + 8, texture->name, 32);
    std::memcpy(part + 40, texture->mask, 32);
    uint8_t *raster = part + kTexturePart;
    Put32(raster, kFormat8888);
    Put32(raster + 4, 0); // opaque
    raster[8] = kSide;
    raster[10] = kSide;
    raster[12] = 32;
    raster[13] = 1; // levels
    raster[14] = rwRASTERTYPETEXTURE;
    raster[15] = 0; // not compressed
    Put32(raster + kRasterPart, kLevelBytes);
    return RwStreamWrite(stream, part, sizeof(part)) != nullptr &&
           RwStreamWrite(stream, level->second.data(), kLevelBytes) != nullptr;
}

} // namespace

std::vector<uint8_t> DemoKitDictionary(const std::vector<CDemoKitTexture> &textures)
{
    RwTexDictionary *dict = RwTexDictionaryCreate();
    if (dict == nullptr)
        return {};
    for (const CDemoKitTexture &t : textures) {
        RwTexture *texture = RwTextureCreate(nullptr);
        if (texture == nullptr)
            continue;
        RwTextureSetName(texture, t.m_Name.c_str());
        RwTextureSetFilterMode(texture, rwFILTERLINEAR);
        RwTexDictionaryAddTexture(dict, texture);
        s_Levels[texture] = Level(t);
    }
    RwStandardFunc &size = RWSRCGLOBAL(stdFunc)[rwSTANDARDNATIVETEXTUREGETSIZE];
    RwStandardFunc &write = RWSRCGLOBAL(stdFunc)[rwSTANDARDNATIVETEXTUREWRITE];
    const RwStandardFunc savedSize = size, savedWrite = write;
    size = BodySize;
    write = BodyWrite;
    RwMemory none = {nullptr, 0};
    RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &none);
    const bool written = stream != nullptr && RwTexDictionaryStreamWrite(dict, stream) != nullptr;
    size = savedSize;
    write = savedWrite;
    std::vector<uint8_t> bytes;
    RwMemory memory = {};
    if (stream != nullptr && RwStreamClose(stream, &memory)) {
        if (written)
            bytes.assign(memory.start, memory.start + memory.length);
        RwFree(memory.start);
    }
    s_Levels.clear();
    RwTexDictionaryDestroy(dict);
    return bytes;
}
