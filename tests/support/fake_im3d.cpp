// The recording Im3D table: index buffers in memory, refused vertex-buffer
// locks, and draws from the caller's memory copied into the record.
#include "fake_im3d.h"

#include "im3dd3d8.h"

namespace ostelin::test
{
namespace
{

// Answers the Im3D device calls with fixed success results, apart from the refused vertex-buffer
// lock, and keeps no state beyond one index array and the list of draws. Index locks hand out
// pointers into g_IndexData. Vertices arrive through the two entries that take a pointer to the
// caller's array; both use VertexCount to learn how much of it to read, then append to the
// FakeIm3D singleton. Install empties that list before it hands the table over.
int g_IndexBuffer;                                  // its address stands for the buffer
std::vector<RwUInt8> g_IndexData(65535u * 2u);

// Vertices a Direct3D primitive count covers.
RwUInt32 VertexCount(RwUInt32 type, RwUInt32 primitives)
{
    // After its first triangle a strip or fan adds one vertex per primitive, so 4 triangles cover
    // 4 + 2 = 6 vertices, where a list of 4 triangles covers 12.
    switch (type)
    {
    case 1: return primitives;          // points
    case 2: return primitives * 2;      // lines
    case 3: return primitives + 1;      // line strip
    case 4: return primitives * 3;      // triangles
    default: return primitives + 2;     // strips and fans
    }
}

// Entries are matched to the struct's members by position alone, so their order must follow
// RwD3D8Im3DDevice.
const RwD3D8Im3DDevice g_Table = {
    []() -> RwUInt32 { return 0; },
    [](RwUInt32, RwUInt32, RwUInt32, RwUInt32, void **buffer) -> RwInt32 {
        *buffer = &g_IndexBuffer;
        return 0;
    },
    [](void *, RwUInt32 offset, RwUInt32, RwUInt8 **data, RwUInt32) -> RwInt32 {
        *data = g_IndexData.data() + offset;
        return 0;
    },
    [](void *) -> RwInt32 { return 0; },
    [](void *) {},
    [](RwBool) {},
    [](const RwMatrix *) -> RwBool { return TRUE; },
    [](RwUInt32, RwUInt32) -> RwBool { return TRUE; },
    [](RwUInt32) -> RwBool { return TRUE; },
    [](RwUInt32) -> RwBool { return TRUE; },
    [](RwUInt32, RwUInt32, void **, void **, RwUInt32 *) -> RwBool { return FALSE; },
    [](void *) -> RwBool { return TRUE; },
    [](RwUInt32, void *, RwUInt32) -> RwBool { return TRUE; },
    [](void *, RwUInt32) -> RwBool { return TRUE; },
    []() {},
    [](RwUInt32, RwUInt32, RwUInt32) -> RwInt32 { return 0; },
    [](RwUInt32, RwUInt32, RwUInt32, RwUInt32, RwUInt32) -> RwInt32 { return 0; },
    [](RwUInt32 type, RwUInt32, RwUInt32 numVertices, RwUInt32 primitives, const void *indexData, RwUInt32,
       const void *vertexData, RwUInt32) -> RwInt32 {
        const auto *indices = static_cast<const RwImVertexIndex *>(indexData);
        const auto *vertices = static_cast<const RwIm3DVertex *>(vertexData);
        Im3DDraw draw{type, {}};
        // Follows the indices, so the record holds vertices in drawing order with shared ones
        // repeated. An index at or past numVertices is skipped, which leaves the record shorter
        // than VertexCount.
        for (RwUInt32 i = 0; i < VertexCount(type, primitives); i++)
            if (indices[i] < numVertices)
                draw.vertices.push_back(vertices[indices[i]]);
        FakeIm3D::Get().draws.push_back(std::move(draw));
        return 0;
    },
    [](RwUInt32 type, RwUInt32 primitives, const void *vertexData, RwUInt32) -> RwInt32 {
        const auto *vertices = static_cast<const RwIm3DVertex *>(vertexData);
        FakeIm3D::Get().draws.push_back({type, std::vector<RwIm3DVertex>(vertices, vertices + VertexCount(type, primitives))});
        return 0;
    },
    [](RwInt32 result, const RwChar *, const RwChar *, RwUInt32) -> RwInt32 { return result; },
};

} // namespace

FakeIm3D &FakeIm3D::Get()
{
    static FakeIm3D table;
    return table;
}

void FakeIm3D::Install()
{
    draws.clear();
    _rwD3D8Im3DSetDevice(&g_Table);
}

// Leaves draws alone, so a test can still read them until the next Install.
void FakeIm3D::Remove() { _rwD3D8Im3DSetDevice(nullptr); }

} // namespace ostelin::test
