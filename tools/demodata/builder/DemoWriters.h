// Writing demo meshes and pictures as the game's files, through the engine's
// own writers: clumps with RpClumpStreamWrite, worlds with RpWorldStreamWrite
// (sectors from DemoSplitTriangles), images as 24-bit BMP (RtBMPImageWrite) or
// PNG (libpng, unfiltered rows) by the name's extension. The engine must be
// started with the world plug-in.
// Every call checks the engine's results and says what failed in *error.
#pragma once

#include <string>
#include <vector>

#include "DemoMesh.h"
#include "DemoSplitter.h"

// One clump, one atomic per mesh, each atomic on its own frame under the
// clump's frame at the origin.
bool DemoWriteClump(const std::vector<CDemoMesh> &atomics, const std::string &path, std::string *error);

// One world of the mesh, its sectors split from it (at most maxTriangles a
// sector, at least minDepth planes deep), textured, pre-lit and with normals.
bool DemoWriteWorld(const CDemoMesh &mesh, size_t maxTriangles, int minDepth, const std::string &path,
                    std::string *error);

// The picture as a PNG (32-bit) or, for a name ending in ".bmp", a 24-bit BMP.
bool DemoWriteImage(const CDemoImage &picture, const std::string &path, std::string *error);
