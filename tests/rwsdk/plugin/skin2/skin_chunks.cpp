// Skin data as model streams hold it (see skin_chunks.h).
#include "skin_chunks.h"

#include <cstring>

namespace ostelin::test
{

// The matrix is four rows of four words, so the diagonal ones sit at words 0, 5 and 10, and the
// flags fill the fourth word of the first row. Word 15 stays 0 like the other unset words.
std::array<RwUInt32, 16> IdentityWords(RwUInt32 flags)
{
    const RwReal one = 1.0f;
    RwUInt32 bits;
    // Copying the bytes gives the float's bit pattern, 0x3F800000 for 1.0f; a numeric cast would
    // give the integer 1.
    std::memcpy(&bits, &one, sizeof(bits));
    std::array<RwUInt32, 16> words{};
    words[0] = bits;
    words[3] = flags;
    words[5] = bits;
    words[10] = bits;
    return words;
}

// The number of weight entries fixes the vertex count. Missing bone entries are written as zeros
// and surplus ones are ignored, so a description may leave the bones out.
std::vector<RwUInt8> SkinPayload(const SkinDesc &skin)
{
    ChunkWriter out;
    const size_t n = skin.weights.size();
    auto matrix = [&](size_t i) { return i < skin.matrices.size() ? skin.matrices[i] : IdentityWords(); };
    // All bone indices come first and then all weights, not vertex by vertex: two vertices give 8
    // bytes of indices followed by 32 bytes of weights.
    auto vertices = [&]() {
        for (size_t v = 0; v < n; v++)
        {
            const std::array<RwUInt8, 4> b = v < skin.bones.size() ? skin.bones[v] : std::array<RwUInt8, 4>{};
            out.U8(b[0]).U8(b[1]).U8(b[2]).U8(b[3]);
        }
        for (const auto &w : skin.weights)
            out.Real(w[0]).Real(w[1]).Real(w[2]).Real(w[3]);
    };
    switch (skin.form)
    {
    case SkinForm::Current:
        out.U8(skin.numBones).U8(static_cast<RwUInt8>(skin.used.size())).U8(skin.maxWeights).U8(0);
        for (RwUInt8 b : skin.used)
            out.U8(b);
        vertices();
        for (size_t i = 0; i < skin.numBones; i++)
            for (RwUInt32 word : matrix(i))
                out.U32(word);
        // These three words are written even when all are zero, and the block after them is not
        // checked against them.
        out.U32(static_cast<RwUInt32>(skin.splitBoneLimit))
            .U32(static_cast<RwUInt32>(skin.splitMeshes))
            .U32(static_cast<RwUInt32>(skin.splitRuns))
            .Raw(skin.splitBlock);
        break;
    case SkinForm::OlderGeometry:
        // The zero third byte, where the current form has its weight count, tells the older form
        // apart. The number of used bones is still written, but the list itself is not.
        out.U8(skin.numBones).U8(static_cast<RwUInt8>(skin.used.size())).U8(0).U8(0);
        vertices();
        for (size_t i = 0; i < skin.numBones; i++)
        {
            out.U32(0xABCDEF01u);
            for (RwUInt32 word : matrix(i))
                out.U32(word);
        }
        break;
    case SkinForm::OlderAtomic:
    {
        // The count may disagree with numBones or be negative: -1 is written as 0xFFFFFFFF and the
        // loop below then adds no matrices.
        const RwInt32 count = skin.setOlderAtomicBones ? skin.olderAtomicBones : skin.numBones;
        out.U32(static_cast<RwUInt32>(count)).U32(0x12345678u);
        vertices();
        for (RwInt32 i = 0; i < count; i++)
        {
            out.U32(1).U32(2).U32(3);
            for (RwUInt32 word : matrix(static_cast<size_t>(i)))
                out.U32(word);
        }
        break;
    }
    }
    std::vector<RwUInt8> bytes = out.bytes;
    // Comparing first keeps the unsigned subtraction from wrapping; a cut as long as the payload
    // or longer leaves it empty.
    bytes.resize(bytes.size() > skin.cut ? bytes.size() - skin.cut : 0);
    return bytes;
}

std::vector<RwUInt8> SkinSubChunk(const SkinDesc &skin)
{
    // The payload is built, and cut, before the header, so the length in the header matches the
    // bytes that follow.
    const std::vector<RwUInt8> payload = SkinPayload(skin);
    ChunkWriter out;
    out.Header(0x116, static_cast<RwUInt32>(payload.size())).Raw(payload);
    return out.bytes;
}

std::vector<RwUInt8> NativeSkinSubChunk(RwUInt32 platform, RwUInt32 numBones, RwUInt32 stamp)
{
    ChunkWriter out;
    // The stamp goes on the inner struct only; the outer chunk keeps the default.
    out.Begin(0x116).Begin(rwID_STRUCT, stamp).U32(platform).U32(numBones).End().End();
    return out.bytes;
}

GeometryDesc SkinnedGeometryDesc(size_t numVertices, const std::vector<RwUInt8> &extension)
{
    GeometryDesc geometry;
    geometry.format = 0x00000002 | 0x10;
    MorphTargetDesc target;
    target.normalsPresent = 1;
    for (size_t i = 0; i < numVertices; i++)
    {
        target.positions.push_back({static_cast<RwReal>(i), 0.0f, 0.0f});
        target.normals.push_back({0.0f, 1.0f, 0.0f});
    }
    geometry.morphTargets = {target};
    geometry.numVertices = static_cast<RwInt32>(numVertices);
    geometry.extension = extension;
    return geometry;
}

std::vector<RwUInt8> SkinnedAtomicChunk(bool skinned, const std::vector<RwUInt8> &atomicExtension)
{
    // Only the weight limit is changed from the defaults, so numBones stays 2 and both matrices
    // are identities. Each vertex follows one bone with full weight.
    SkinDesc skin;
    skin.bones = {{0, 0, 0, 0}, {1, 0, 0, 0}};
    skin.weights = {{1, 0, 0, 0}, {1, 0, 0, 0}};
    skin.maxWeights = 1;
    AtomicDesc atomic;
    atomic.withGeometry = true;
    atomic.geometry = SkinnedGeometryDesc(2, skinned ? SkinSubChunk(skin) : std::vector<RwUInt8>{});
    atomic.extension = atomicExtension;
    ChunkWriter out;
    WriteAtomic(out, atomic);
    return out.bytes;
}

std::vector<RwUInt8> RightsSubChunk(RwUInt32 pluginID, RwUInt32 extraData)
{
    ChunkWriter out;
    out.Header(rwID_RIGHTTORENDER, 8).U32(pluginID).U32(extraData);
    return out.bytes;
}

} // namespace ostelin::test
