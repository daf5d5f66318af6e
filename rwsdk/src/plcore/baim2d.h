/* Immediate-mode 2D drawing: vertices already in screen space (pixels, depth
 * and reciprocal w, see RwIm2DVertex) drawn as lines, triangles or whole
 * primitives, indexed or not, with the current render states. Each call
 * checks its arguments and hands them to the open device's 2D functions. */
#pragma once

#include "baimmedi.h"
#include "rwengine.h"

/* The screen depth of the near and far clip planes on the open device. */
RwReal RwIm2DGetNearScreenZ(void);
RwReal RwIm2DGetFarScreenZ(void);
/* Draws the line between two of the vertices; FALSE for indices outside the array or when the
 * device does not draw it. */
RwBool RwIm2DRenderLine(RwIm2DVertex *vertices, RwInt32 numVertices, RwInt32 vert1, RwInt32 vert2);
/* Draws the triangle of three of the vertices; FALSE as for lines. */
RwBool RwIm2DRenderTriangle(RwIm2DVertex *vertices, RwInt32 numVertices, RwInt32 vert1, RwInt32 vert2,
                            RwInt32 vert3);
/* Draws the vertices as one primitive; FALSE without vertices or when the device does not draw. */
RwBool RwIm2DRenderPrimitive(RwPrimitiveType primType, RwIm2DVertex *vertices, RwInt32 numVertices);
/* Draws the primitive that the 16-bit indices make of the vertices; FALSE for an index outside
 * the vertices, missing arrays or when the device does not draw. */
RwBool RwIm2DRenderIndexedPrimitive(RwPrimitiveType primType, RwIm2DVertex *vertices, RwInt32 numVertices,
                                    RwImVertexIndex *indices, RwInt32 numIndices);
