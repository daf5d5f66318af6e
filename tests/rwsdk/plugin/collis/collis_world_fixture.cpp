// Random worlds for the world query tests.
#include "collis_world_fixture.h"

#include <algorithm>
#include <numeric>

namespace ostelin::test
{

namespace
{

// Turns a mesh into the description of a random world and lists the sectors and polygons of a
// built one. RandomWorld sets the box and hands all triangle numbers to AddNode, which splits them
// recursively at the median centre and appends nodes parent first. AllPolygons builds on
// AllSectors, so its entries are grouped by sector.
RwReal Centre(const Mesh &mesh, RwInt32 t, RwUInt32 axis)
{
    return (Coord(mesh.Vertex(t, 0), axis) + Coord(mesh.Vertex(t, 1), axis) + Coord(mesh.Vertex(t, 2), axis)) / 3;
}

int AddNode(WorldDesc &world, const Mesh &mesh, std::vector<RwInt32> triangles, int depth, Random &random)
{
    const int index = static_cast<int>(world.nodes.size());
    // The slot is taken before the children are added, so a parent precedes them and the root is
    // node 0. It is filled through the index at the end, since the recursion grows the vector and
    // would invalidate a reference.
    world.nodes.emplace_back();
    if (depth == 0 || triangles.size() < 8)
    {
        SectorNodeDesc leaf;
        // Starts inside out, sup below inf, so the first vertex sets both corners; a leaf without
        // triangles gets a zero box instead.
        RwBBox tight{{-1e30f, -1e30f, -1e30f}, {1e30f, 1e30f, 1e30f}};
        for (RwInt32 t : triangles)
        {
            const auto first = static_cast<RwUInt16>(leaf.vertices.size());
            for (int k = 0; k < 3; k++)
            {
                const RwV3d &v = mesh.Vertex(t, k);
                leaf.vertices.push_back(v);
                tight.sup = {std::max(tight.sup.x, v.x), std::max(tight.sup.y, v.y), std::max(tight.sup.z, v.z)};
                tight.inf = {std::min(tight.inf.x, v.x), std::min(tight.inf.y, v.y), std::min(tight.inf.z, v.z)};
            }
            leaf.polygons.push_back({0, first, static_cast<RwUInt16>(first + 1), static_cast<RwUInt16>(first + 2)});
        }
        leaf.tight = triangles.empty() ? RwBBox{{0, 0, 0}, {0, 0, 0}} : tight;
        world.nodes[index] = leaf;
        return index;
    }
    // Gives 0, 4 or 8, the byte offsets that Coord takes.
    const RwUInt32 axis = 4 * (random.Next() % 3);
    std::sort(triangles.begin(), triangles.end(),
              [&](RwInt32 a, RwInt32 b) { return Centre(mesh, a, axis) < Centre(mesh, b, axis); });
    // At least eight triangles get here, so neither half is empty and right.front() exists. Nine
    // split into 4 and 5, and the plane goes through the lowest centre on the right.
    const size_t half = triangles.size() / 2;
    const std::vector<RwInt32> left(triangles.begin(), triangles.begin() + static_cast<std::ptrdiff_t>(half));
    const std::vector<RwInt32> right(triangles.begin() + static_cast<std::ptrdiff_t>(half), triangles.end());
    SectorNodeDesc plane;
    plane.plane = true;
    plane.type = static_cast<RwInt32>(axis);
    plane.value = Centre(mesh, right.front(), axis);
    plane.leftValue = -1e30f;
    for (RwInt32 t : left)
        for (int k = 0; k < 3; k++)
            plane.leftValue = std::max(plane.leftValue, Coord(mesh.Vertex(t, k), axis));
    plane.rightValue = 1e30f;
    for (RwInt32 t : right)
        for (int k = 0; k < 3; k++)
            plane.rightValue = std::min(plane.rightValue, Coord(mesh.Vertex(t, k), axis));
    // No gap between the sides: a point between them would belong to neither.
    plane.leftValue = std::max(plane.leftValue, plane.value);
    // The front triangle's smallest coordinate is at most its mean, so this changes rightValue by
    // rounding at most.
    plane.rightValue = std::min(plane.rightValue, plane.value);
    plane.left = AddNode(world, mesh, left, depth - 1, random);
    plane.right = AddNode(world, mesh, right, depth - 1, random);
    world.nodes[index] = plane;
    return index;
}

RpWorldSector *CollectSector(RpWorldSector *sector, void *data)
{
    // Returning the sector keeps the iteration going; null would end it early.
    static_cast<std::vector<RpWorldSector *> *>(data)->push_back(sector);
    return sector;
}

} // namespace

WorldDesc RandomWorld(const Mesh &mesh, int depth, Random &random)
{
    WorldDesc world;
    // AddNode appends, so the root becomes node 0 only if the list starts empty.
    world.nodes.clear();
    world.materials = {MaterialDesc{}};
    // Needs at least one vertex; vertices that no triangle uses still widen the box.
    RwBBox box{mesh.vertices[0], mesh.vertices[0]};
    for (const RwV3d &v : mesh.vertices)
    {
        box.sup = {std::max(box.sup.x, v.x), std::max(box.sup.y, v.y), std::max(box.sup.z, v.z)};
        box.inf = {std::min(box.inf.x, v.x), std::min(box.inf.y, v.y), std::min(box.inf.z, v.z)};
    }
    world.box = box;
    std::vector<RwInt32> triangles(static_cast<size_t>(mesh.NumTriangles()));
    std::iota(triangles.begin(), triangles.end(), 0);
    AddNode(world, mesh, triangles, depth, random);
    return world;
}

std::vector<RpWorldSector *> AllSectors(RpWorld *world)
{
    std::vector<RpWorldSector *> sectors;
    RpWorldForAllWorldSectors(world, CollectSector, &sectors);
    return sectors;
}

std::vector<WorldPolygon> AllPolygons(RpWorld *world)
{
    std::vector<WorldPolygon> polygons;
    for (RpWorldSector *sector : AllSectors(world))
        for (RwInt32 p = 0; p < sector->numPolygons; p++)
            polygons.push_back({sector, p});
    return polygons;
}

} // namespace ostelin::test
