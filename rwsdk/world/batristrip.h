// Triangle strips: the strip-method registry that _rpMeshOptimise asks for the
// builder of tri-strip owners, the bin stripper with its variants, the trivial
// method, and the cost-driven method over strip meshes.
//
// Every strip method takes a build mesh with at least one triangle and gives a
// new tri-strip mesh header (one mesh per material in the sort order of the
// triangle-list builder; the trivial method one mesh per triangle) or null. It
// never frees the build mesh. Every working record is made and freed inside one
// call; any failed allocation ends the call with null, nothing kept.
//
// A strip mesh (RpTriStripMesh) is the graph of one material's triangles: a
// polygon per non-degenerate triangle and an edge per pair of polygons sharing
// two vertices (or per border side). Strip callbacks mark edges as strip edges;
// the strips are the chains of polygons joined by them. polygonEndList holds the
// polygons with fewer than two strip edges.
#pragma once

#include "bamesh.h"

// A strip method: the mesh header for the build mesh, or null.
typedef RpMeshHeader *(*RpTriStripMeshCallBack)(RpBuildMesh *buildMesh, void *data);

struct RpTriStripEdge;

struct RpTriStripPolygon
{
    RwLLLink inEndLink;          // in polygonEndList while it has fewer than two strip edges
    RwLLLink inPolygonLink;      // in polygonList
    RwLLLink binLink;            // in a bin of RpTriStripMeshQuick; both null when in none
    RwUInt32 numEdges;           // always 3
    RpTriStripEdge *edges[3];    // edge k joins vertices k and (k + 1) mod 3
    RwUInt16 vertIndex[3];       // in the triangle's winding
    RwUInt32 testID;             // tag of the last walk or pricing that visited it; 0 none
};

struct RpTriStripEdge
{
    RwLLLink inEdgeLink;         // in edgeList
    RpTriStripPolygon *poly1;
    RpTriStripPolygon *poly2;    // null on a border
    RwUInt16 vert1, vert2;       // vert1 the smaller
    RwUInt32 strip;              // 1 when it joins two consecutive triangles of a strip
};

struct RpTriStripMesh
{
    RwUInt32 numPolygons;        // triangles given, degenerate ones included
    RwLinkList polygonEndList;
    RwLinkList polygonList;      // every non-degenerate polygon
    RwLinkList edgeList;
};

// Prices the strip that ends at the polygon, tagging its polygons with testID.
typedef RwUInt32 (*RpTriStripCostCallBack)(RpTriStripPolygon *polygon, RwUInt32 testID, void *data);

// The data of RpTriStripMeshTunnel.
struct RpTriStripTunnelData
{
    RwReal effort;               // the improvement threshold is 0.001 to this power
    RwUInt32 lengthLimit;        // the longest tunnel tried; 0 switches tunnelling off
    RpTriStripCostCallBack costCB;
    void *costData;
};

// A strip callback: sets strip edges in the mesh; the mesh, or null when it could not finish
// (the strip method then fails).
typedef RpTriStripMesh *(*RpTriStripMeshStripCallBack)(RpTriStripMesh *mesh, void *data);

// The data of RpBuildMeshGenerateTriStrip.
struct RpTriStripData
{
    RwBool ignoreWinding;        // 0 keeps every triangle's orientation
    RpTriStripMeshStripCallBack stripCB;
    void *data;                  // for stripCB
};

// --- Registry ---
// Makes the method current (null: the default method with data 0); TRUE.
RwBool RpMeshSetTriStripMethod(RpTriStripMeshCallBack method, void *data);
// Stores the current method and data where given; TRUE.
RwBool RpMeshGetTriStripMethod(RpTriStripMeshCallBack *method, void **data);

// --- Bin stripper methods and the trivial one (data ignored) ---
RpMeshHeader *RpBuildMeshGenerateDefaultTriStrip(RpBuildMesh *buildMesh, void *data);
RpMeshHeader *RpBuildMeshGenerateDefaultIgnoreWindingTriStrip(RpBuildMesh *buildMesh, void *data);
RpMeshHeader *RpBuildMeshGeneratePreprocessTriStrip(RpBuildMesh *buildMesh, void *data);
RpMeshHeader *RpBuildMeshGeneratePreprocessIgnoreWindingTriStrip(RpBuildMesh *buildMesh, void *data);
RpMeshHeader *RpBuildMeshGenerateExhaustiveTriStrip(RpBuildMesh *buildMesh, void *data);
RpMeshHeader *RpBuildMeshGenerateExhaustiveIgnoreWindingTriStrip(RpBuildMesh *buildMesh, void *data);
// One three-index mesh per triangle in build order, serial number 0; null above 0xFFFF triangles.
RpMeshHeader *RpBuildMeshGenerateTrivialTriStrip(RpBuildMesh *buildMesh, void *data);

// --- Cost-driven method (data: an RpTriStripData); serial number 0 ---
RpMeshHeader *RpBuildMeshGenerateTriStrip(RpBuildMesh *buildMesh, void *data);

// --- Strip meshes and their callbacks ---
// Quick stripping, strip by strip from the polygons with fewest free neighbours; the mesh.
RpTriStripMesh *RpTriStripMeshQuick(RpTriStripMesh *mesh, void *data);
// Improves the strip edges by tunnelling (data: an RpTriStripTunnelData); the mesh, or null
// when its working memory cannot be had (the mesh is then unchanged).
RpTriStripMesh *RpTriStripMeshTunnel(RpTriStripMesh *mesh, void *data);
// 40000 per strip, 10000 per four consecutive polygons round one vertex, plus the shorter run
// of windows before the first or after the last such turn.
RwUInt32 RpTriStripDefaultCost(RpTriStripPolygon *polygon, RwUInt32 testID, void *data);
// The next polygon of curr's strip that is not prev, or null at a strip end.
RpTriStripPolygon *RpTriStripPolygonFollowStrip(RpTriStripPolygon *curr, RpTriStripPolygon *prev);

// --- Inside the world plug-in ---
// Pointers to the build mesh's triangles in drawing order (ties in build order), from
// RwMalloc; null when they cannot be allocated (nothing recorded).
const RpBuildMeshTriangle **_rpMeshSortBuildTriangles(const RpBuildMesh *buildMesh);
// A strip mesh of the triangles (one block; RwFree releases it), or null.
RpTriStripMesh *_rpTriStripMeshCreate(const RpBuildMeshTriangle *const *triangles, RwUInt32 numTriangles);
// Releases a strip mesh.
void _rpTriStripMeshDestroy(RpTriStripMesh *mesh);
// The number of the polygon's strip edges.
RwUInt32 _rpTriStripPolygonNumStripEdges(const RpTriStripPolygon *polygon);
// Writes the strips of the mesh into outMesh->indices (room for six per polygon given in
// capacity) and sets numIndices; empties polygonEndList. FALSE when the strips would not fit
// (only a callback that broke the strip invariants can cause that).
RwBool _rpTriStripMeshCreateOutput(RpTriStripMesh *inMesh, RpMesh *outMesh, RwUInt32 capacity,
                                   const RpTriStripData *data);
