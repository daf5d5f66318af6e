// The skin tests' fixture and helpers (see skin_test.h).
#include "skin_test.h"

#include "../../src/plcore/stream_test_util.h"

namespace ostelin::test
{

namespace
{

// Holds the plugin choice of the current Start() call. EngineStartForTest takes AttachPlugins as a
// callback without arguments, so the choice has to reach it through this variable and must be
// stored before the engine starts.
SkinPlugins g_Plugins;

void *StandInOpen(void *instance, RwInt32, RwInt32) { return instance; }
void *StandInClose(void *instance, RwInt32, RwInt32) { return instance; }
// Clears the plugin's 4 byte word when an atomic is created. KeepWord has nothing to release, and
// CopyWord carries the word over to a clone.
void *ZeroWord(void *object, RwInt32 offset, RwInt32) { *RWPLUGINOFFSET(RwUInt32, object, offset) = 0; return object; }
void *KeepWord(void *object, RwInt32, RwInt32) { return object; }
void *CopyWord(void *dst, const void *src, RwInt32 offset, RwInt32)
{
    *RWPLUGINOFFSET(RwUInt32, dst, offset) = *RWPLUGINOFFSET(const RwUInt32, const_cast<void *>(src), offset);
    return dst;
}

bool AttachPlugins()
{
    // The world comes before the plugins that extend its objects, and the first failure stops the
    // chain and makes the engine start fail.
    if (!RtAnimInitialize() || !RpWorldPluginAttach() || !RpHAnimPluginAttach() || !RpSkinPluginAttach())
        return false;
    // Registration returns the offset of the plugin's data, negative on failure; 0 is a valid
    // result. The engine part has no data, the atomic part one word.
    if (g_Plugins.matfx && (RwEngineRegisterPlugin(0, rwID_MATFXPLUGIN, StandInOpen, StandInClose) < 0 ||
                            RpAtomicRegisterPlugin(4, rwID_MATFXPLUGIN, ZeroWord, KeepWord, CopyWord) < 0))
        return false;
    if (g_Plugins.toon && RwEngineRegisterPlugin(0, rwID_TOONPLUGIN, StandInOpen, StandInClose) < 0)
        return false;
    return true;
}

} // namespace

void SkinTest::Start(SkinPlugins plugins)
{
    EngineShutdownForTest();
    g_Plugins = plugins;
    FakeWorldPlatform::Get().Reset();
    FakeWorldPlatform::Get().buildPipelines = true;
    ASSERT_TRUE(EngineStartForTest(kFreeListMode, 0, AttachPlugins));
    TakeError();
}

void SkinTest::TearDown()
{
    // Must come before the counts, as the engine's own blocks would otherwise show up as leaks.
    EngineShutdownForTest();
    EXPECT_EQ(TestMemory::Get().live.size(), 0u) << "blocks still allocated after the engine terminated";
    EXPECT_EQ(FakeWorldPlatform::Get().livePipelines, 0);
}

// Reading the error also clears it, so a second call gives 0. E_RW_NOERROR is not 0 itself and is
// mapped to it, which lets callers compare with plain numbers.
RwInt32 SkinTest::TakeError()
{
    RwError error{};
    RwErrorGet(&error);
    return error.errorCode == E_RW_NOERROR ? 0 : error.errorCode;
}

// Makes a geometry without triangles, which the caller must destroy. When asked for, the normals
// all point along +y.
RpGeometry *MakeGeometry(const std::vector<RwV3d> &positions, bool normals)
{
    const auto n = static_cast<RwInt32>(positions.size());
    RpGeometry *geometry = RpGeometryCreate(n, 0, static_cast<RwUInt32>(rpGEOMETRYPOSITIONS) | (normals ? static_cast<RwUInt32>(rpGEOMETRYNORMALS) : 0u));
    if (!geometry)
        return nullptr;
    RpMorphTarget *target = &geometry->morphTarget[0];
    for (RwInt32 i = 0; i < n; i++)
    {
        target->verts[i] = positions[static_cast<size_t>(i)];
        if (normals)
            target->normals[i] = {0.0f, 1.0f, 0.0f};
    }
    return geometry;
}

// Places the vertices one unit apart along x: three give x = 0, 1 and 2.
RpGeometry *MakeGeometry(RwInt32 n, bool normals)
{
    std::vector<RwV3d> positions;
    for (RwInt32 i = 0; i < n; i++)
        positions.push_back({static_cast<RwReal>(i), 0.0f, 0.0f});
    return MakeGeometry(positions, normals);
}

// Slot 0 goes into the lowest byte: {3, 1, 0, 0} gives 0x00000103.
RwUInt32 PackBones(const std::array<RwUInt8, 4> &bones)
{
    return static_cast<RwUInt32>(bones[0]) | (static_cast<RwUInt32>(bones[1]) << 8) |
           (static_cast<RwUInt32>(bones[2]) << 16) | (static_cast<RwUInt32>(bones[3]) << 24);
}

// Takes one row of bones for each row of weights, so bones must be at least as long as weights.
RpSkin *MakeSkin(const std::vector<std::array<RwReal, 4>> &weights, const std::vector<std::array<RwUInt8, 4>> &bones,
                 RwInt32 numBones, const std::vector<RwMatrix> &inverse)
{
    std::vector<RwMatrixWeights> w;
    std::vector<RwUInt32> indices;
    for (size_t i = 0; i < weights.size(); i++)
    {
        w.push_back({weights[i][0], weights[i][1], weights[i][2], weights[i][3]});
        indices.push_back(PackBones(bones[i]));
    }
    std::vector<RwMatrix> matrices = inverse;
    // Bones without a given inverse matrix get the identity, so a test that does not care about
    // matrices can leave them out.
    while (matrices.size() < static_cast<size_t>(numBones))
    {
        RwMatrix identity;
        RwMatrixSetIdentity(&identity);
        matrices.push_back(identity);
    }
    return RpSkinCreate(static_cast<RwInt32>(weights.size()), numBones, w.data(), indices.data(), matrices.data());
}

std::vector<RwUInt8> WriteGeometryChunk(const RpGeometry *geometry)
{
    MemoryWriter writer;
    if (!RpGeometryStreamWrite(geometry, writer.stream))
        return {};
    return writer.Finish();
}

// Null means either that no geometry chunk was found or that its reader refused it. Finding the
// chunk consumes its header, and the read goes on from the contents.
RpGeometry *ReadGeometryChunk(std::vector<RwUInt8> bytes)
{
    MemoryReader reader(bytes);
    if (!reader.stream || !RwStreamFindChunk(reader.stream, rwID_GEOMETRY, nullptr, nullptr))
        return nullptr;
    return RpGeometryStreamRead(reader.stream);
}

RpAtomic *ReadAtomicChunk(std::vector<RwUInt8> bytes)
{
    MemoryReader reader(bytes);
    if (!reader.stream || !RwStreamFindChunk(reader.stream, rwID_ATOMIC, nullptr, nullptr))
        return nullptr;
    return RpAtomicStreamRead(reader.stream);
}

// Returns the bytes of the sub-chunk with this id, without its header. An empty result can also be
// an empty payload, so callers that need to know pass found.
std::vector<RwUInt8> GeometryExtensionPayload(const std::vector<RwUInt8> &chunk, RwUInt32 id, bool *found)
{
    // The geometry chunk: its header, the struct (and the material list), then the extension last.
    auto word = [&](size_t at) {
        return static_cast<RwUInt32>(chunk[at]) | (static_cast<RwUInt32>(chunk[at + 1]) << 8) |
               (static_cast<RwUInt32>(chunk[at + 2]) << 16) | (static_cast<RwUInt32>(chunk[at + 3]) << 24);
    };
    if (found)
        *found = false;
    size_t at = rwCHUNKHEADERSIZE;
    // Steps over a chunk by its header plus the length in its second word: with 12 byte headers, a
    // struct of 40 bytes at 12 leads to 64. The size test comes first, as word() does not check
    // its range.
    while (at + rwCHUNKHEADERSIZE <= chunk.size() && word(at) != rwID_EXTENSION)
        at += rwCHUNKHEADERSIZE + word(at + 4);
    // Also taken for the empty vector of a failed write, which reports the id as not found.
    if (at + rwCHUNKHEADERSIZE > chunk.size())
        return {};
    const size_t end = at + rwCHUNKHEADERSIZE + word(at + 4);
    at += rwCHUNKHEADERSIZE;
    while (at + rwCHUNKHEADERSIZE <= end)
    {
        const RwUInt32 length = word(at + 4);
        if (word(at) == id)
        {
            if (found)
                *found = true;
            return {chunk.begin() + static_cast<long>(at + rwCHUNKHEADERSIZE),
                    chunk.begin() + static_cast<long>(at + rwCHUNKHEADERSIZE + length)};
        }
        at += rwCHUNKHEADERSIZE + length;
    }
    return {};
}

RwMatrix MakeMatrix(RwV3d pos, RwV3d axis, RwReal degrees)
{
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    if (degrees != 0)
        RwMatrixRotate(&m, &axis, degrees, rwCOMBINEREPLACE);
    // Set after the rotation, because rwCOMBINEREPLACE overwrites the whole matrix, position
    // included.
    m.pos = pos;
    // The position was written directly, so the flags still describe the matrix as it was; without
    // this a moved matrix could pass for the identity.
    RwMatrixUpdate(&m);
    return m;
}

} // namespace ostelin::test
