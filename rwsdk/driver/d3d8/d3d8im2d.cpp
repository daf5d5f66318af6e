/* Im2D drawing on Direct3D 8.
 *
 * Not built yet: every draw is refused and the buffers are neither made nor
 * released. The device record and the device's start, stop and reset
 * already reach these entry points. */
#include "d3d8im2d.h"

RwBool _rwD3D8Im2DRenderLine(RwIm2DVertex *vertices, RwInt32 numVertices, RwInt32 vert1, RwInt32 vert2)
{
    return FALSE;
}

RwBool _rwD3D8Im2DRenderTriangle(RwIm2DVertex *vertices, RwInt32 numVertices, RwInt32 vert1, RwInt32 vert2,
                                 RwInt32 vert3)
{
    return FALSE;
}

RwBool _rwD3D8Im2DRenderPrimitive(RwPrimitiveType primType, RwIm2DVertex *vertices, RwInt32 numVertices)
{
    return FALSE;
}

RwBool _rwD3D8Im2DRenderIndexedPrimitive(RwPrimitiveType primType, RwIm2DVertex *vertices, RwInt32 numVertices,
                                         RwImVertexIndex *indices, RwInt32 numIndices)
{
    return FALSE;
}

RwBool _rwD3D8Im2DRenderOpen(void) { return TRUE; }

void _rwD3D8Im2DRenderClose(void) {}
