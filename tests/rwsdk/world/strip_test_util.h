// Strip tests' helpers: build meshes from triangle tables, strips decoded back
// into triangles, and random meshes of the shapes stripping finds hard (grids,
// fans, strips, disconnected pieces, edges shared by three triangles,
// degenerate and repeated triangles).
#pragma once

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <vector>

#include "rpworld.h"

namespace ostelin::test
{

struct StripTri
{
    RwUInt16 v0, v1, v2;
    int material;   // index into the caller's materials
};

// A build mesh of the triangles; material numbers are list indices and sort keys.
inline RpBuildMesh *MakeBuildMesh(const std::vector<StripTri> &tris, const std::vector<RpMaterial *> &materials)
{
    RpBuildMesh *mesh = _rpBuildMeshCreate(static_cast<RwUInt32>(tris.size()));
    for (const StripTri &t : tris)
    {
        const auto m = static_cast<RwUInt16>(t.material);
        _rpBuildMeshAddTriangle(mesh, materials[t.material], t.v0, t.v1, t.v2, m, 0, 0, 0);
    }
    return mesh;
}

using Tri = std::array<RwUInt16, 3>;

inline bool Degenerate(const Tri &t) { return t[0] == t[1] || t[1] == t[2] || t[0] == t[2]; }

// The triangle turned so that its smallest index comes first (orientation kept), or sorted.
inline Tri Canonical(Tri t, bool keepWinding)
{
    if (!keepWinding)
    {
        std::sort(t.begin(), t.end());
        return t;
    }
    while (t[0] > t[1] || t[0] > t[2])
        t = {t[1], t[2], t[0]};
    return t;
}

// The non-degenerate triangles a strip draws, in their drawn orientation.
inline std::vector<Tri> DecodeStrip(const RwUInt16 *indices, RwUInt32 count)
{
    std::vector<Tri> out;
    for (RwUInt32 i = 0; i + 2 < count; i++)
    {
        Tri t = (i & 1) ? Tri{indices[i + 1], indices[i], indices[i + 2]}
                        : Tri{indices[i], indices[i + 1], indices[i + 2]};
        if (!Degenerate(t))
            out.push_back(t);
    }
    return out;
}

// Multiset of canonical triangles per material.
using TriCounts = std::map<std::pair<const RpMaterial *, Tri>, int>;

inline TriCounts CountInput(const std::vector<StripTri> &tris, const std::vector<RpMaterial *> &materials,
                            bool keepWinding)
{
    TriCounts counts;
    for (const StripTri &t : tris)
    {
        const Tri tri{t.v0, t.v1, t.v2};
        if (!Degenerate(tri))
            counts[{materials[t.material], Canonical(tri, keepWinding)}]++;
    }
    return counts;
}

inline TriCounts CountHeader(const RpMeshHeader *header, bool keepWinding)
{
    TriCounts counts;
    const auto *mesh = reinterpret_cast<const RpMesh *>(header + 1);
    for (RwUInt32 m = 0; m < header->numMeshes; m++, mesh++)
    {
        for (const Tri &t : DecodeStrip(mesh->indices, mesh->numIndices))
            counts[{mesh->material, Canonical(t, keepWinding)}]++;
    }
    return counts;
}

// Random meshes: a few pieces of different shapes over separate vertex ranges, some pieces
// sharing vertices, a few degenerate and repeated triangles; nMaterials materials.
inline std::vector<StripTri> RandomMesh(std::mt19937 &rng, int nMaterials, bool allowDegenerate = true)
{
    std::vector<StripTri> tris;
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    RwUInt16 base = static_cast<RwUInt16>(pick(4));
    const int pieces = 1 + pick(4);
    for (int p = 0; p < pieces; p++)
    {
        const int material = pick(nMaterials);
        const int shape = pick(6);
        auto add = [&](int a, int b, int c, bool flip) {
            if (flip)
                std::swap(a, b);
            tris.push_back({static_cast<RwUInt16>(a), static_cast<RwUInt16>(b), static_cast<RwUInt16>(c), material});
        };
        const bool mixedWinding = pick(4) == 0;
        if (shape == 0)
        {   // grid of w x h quads
            const int w = 1 + pick(5), h = 1 + pick(5);
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++)
                {
                    const int a = base + y * (w + 1) + x, b = a + 1, c = a + w + 1, d = c + 1;
                    add(a, b, c, mixedWinding && pick(2));
                    add(b, d, c, mixedWinding && pick(2));
                }
            base = static_cast<RwUInt16>(base + (w + 1) * (h + 1));
        }
        else if (shape == 1)
        {   // fan round base, open or closed
            const int n = 2 + pick(7);
            const bool closed = pick(2);
            for (int i = 1; i <= n; i++)
            {
                const int next = (closed && i == n) ? 1 : i + 1;
                add(base, base + i, base + next, mixedWinding && pick(2));
            }
            base = static_cast<RwUInt16>(base + n + 2);
        }
        else if (shape == 2)
        {   // a strip as triangles
            const int n = 1 + pick(9);
            for (int i = 0; i < n; i++)
            {
                if (i & 1)
                    add(base + i + 1, base + i, base + i + 2, mixedWinding && pick(2));
                else
                    add(base + i, base + i + 1, base + i + 2, mixedWinding && pick(2));
            }
            base = static_cast<RwUInt16>(base + n + 2);
        }
        else if (shape == 3)
        {   // three triangles on one edge
            add(base, base + 1, base + 2, false);
            add(base + 1, base, base + 3, false);
            add(base + 1, base, base + 4, mixedWinding);
            base = static_cast<RwUInt16>(base + 5);
        }
        else if (shape == 4)
        {   // scattered triangles over a small vertex range (shared vertices, some duplicates)
            const int n = 1 + pick(10);
            const int range = 4 + pick(6);
            for (int i = 0; i < n; i++)
            {
                int a = base + pick(range), b = base + pick(range), c = base + pick(range);
                if (!allowDegenerate)
                    while (a == b || b == c || a == c)
                        a = base + pick(range), b = base + pick(range), c = base + pick(range);
                add(a, b, c, false);
            }
            base = static_cast<RwUInt16>(base + range);
        }
        else
        {   // a single triangle, maybe repeated
            add(base, base + 1, base + 2, false);
            if (pick(2))
                add(base, base + 1, base + 2, false);
            base = static_cast<RwUInt16>(base + 3);
        }
        if (pick(3) == 0)   // let the next piece share vertices with this one
            base = static_cast<RwUInt16>(base - std::min<int>(base, 2));
    }
    std::shuffle(tris.begin(), tris.end(), rng);
    return tris;
}

} // namespace ostelin::test
