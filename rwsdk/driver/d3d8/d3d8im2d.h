/* Im2D drawing on Direct3D 8 (private part): the device record's four Im2D
 * functions and the opening and closing of their buffers with the device. */
#pragma once

#include "rwcore.h"

RwBool _rwD3D8Im2DRenderLine(RwIm2DVertex *vertices, RwInt32 numVertices, RwInt32 vert1, RwInt32 vert2);
RwBool _rwD3D8Im2DRenderTriangle(RwIm2DVertex *vertices, RwInt32 numVertices, RwInt32 vert1, RwInt32 vert2,
                                 RwInt32 vert3);
RwBool _rwD3D8Im2DRenderPrimitive(RwPrimitiveType primType, RwIm2DVertex *vertices, RwInt32 numVertices);
RwBool _rwD3D8Im2DRenderIndexedPrimitive(RwPrimitiveType primType, RwIm2DVertex *vertices, RwInt32 numVertices,
                                         RwImVertexIndex *indices, RwInt32 numIndices);
/* Device start and after a reset: the Im2D buffers; FALSE when they cannot be made. */
RwBool _rwD3D8Im2DRenderOpen(void);
/* Device stop and before a reset. */
void _rwD3D8Im2DRenderClose(void);
