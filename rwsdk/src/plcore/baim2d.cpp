/* Im2D entry points: each checks its arguments and forwards to the open
 * device's 2D functions (the device record). Vertex numbers and indices come
 * from the caller and index the caller's arrays in the device, so a call with
 * one outside the array is refused after the report instead of drawn. */
#include "rwcore.h"

// Read straight from the device record on each call, so the value follows whichever device is
// open; nothing is cached here.
RwReal RwIm2DGetNearScreenZ(void) { return RWSRCGLOBAL(dOpenDevice).zBufferNear; }

RwReal RwIm2DGetFarScreenZ(void) { return RWSRCGLOBAL(dOpenDevice).zBufferFar; }

RwBool RwIm2DRenderLine(RwIm2DVertex *vertices, RwInt32 numVertices, RwInt32 vert1, RwInt32 vert2)
{
    RWAPIFUNCTION();
    RWASSERTRETM(vertices, "vertices", FALSE);
    RWASSERTRETM(numVertices > 0, "numVertices > 0", FALSE);
    // Vertex numbers are signed, so both ends are tested: with 4 vertices, 3 passes while 4 and -1
    // are refused, although the message names only the upper bound.
    RWASSERTRETM(vert1 >= 0 && vert1 < numVertices, "vert1 < numVertices", FALSE);
    RWASSERTRETM(vert2 >= 0 && vert2 < numVertices, "vert2 < numVertices", FALSE);
    RwIm2DRenderLineFunction draw = RWSRCGLOBAL(dOpenDevice).fpIm2DRenderLine;
    // A device record without a line function makes the call return FALSE instead of jumping
    // through null.
    RWASSERTRET(draw != nullptr, FALSE);
    return draw(vertices, numVertices, vert1, vert2);
}

RwBool RwIm2DRenderTriangle(RwIm2DVertex *vertices, RwInt32 numVertices, RwInt32 vert1, RwInt32 vert2,
                            RwInt32 vert3)
{
    RWAPIFUNCTION();
    RWASSERTRETM(vertices, "vertices", FALSE);
    RWASSERTRETM(numVertices > 0, "numVertices > 0", FALSE);
    // Each corner is tested alone and not against the others, so 0, 0, 1 still reaches the device.
    RWASSERTRETM(vert1 >= 0 && vert1 < numVertices, "vert1 < numVertices", FALSE);
    RWASSERTRETM(vert2 >= 0 && vert2 < numVertices, "vert2 < numVertices", FALSE);
    RWASSERTRETM(vert3 >= 0 && vert3 < numVertices, "vert3 < numVertices", FALSE);
    RwIm2DRenderTriangleFunction draw = RWSRCGLOBAL(dOpenDevice).fpIm2DRenderTriangle;
    RWASSERTRET(draw != nullptr, FALSE);
    return draw(vertices, numVertices, vert1, vert2, vert3);
}

RwBool RwIm2DRenderPrimitive(RwPrimitiveType primType, RwIm2DVertex *vertices, RwInt32 numVertices)
{
    RWAPIFUNCTION();
    RWASSERTRETM(vertices, "vertices", FALSE);
    // An empty array is refused here, whereas the indexed call accepts a count of zero; primType
    // goes to the device untested.
    RWASSERTRETM(numVertices > 0, "numVertices", FALSE);
    RwIm2DRenderPrimitiveFunction draw = RWSRCGLOBAL(dOpenDevice).fpIm2DRenderPrimitive;
    RWASSERTRET(draw != nullptr, FALSE);
    return draw(primType, vertices, numVertices);
}

RwBool RwIm2DRenderIndexedPrimitive(RwPrimitiveType primType, RwIm2DVertex *vertices, RwInt32 numVertices,
                                    RwImVertexIndex *indices, RwInt32 numIndices)
{
    RWAPIFUNCTION();
    RWASSERTRETM(0 <= numVertices, "0 <= numVertices", FALSE);
    // A null array is accepted only with a zero count, so an empty call still reaches the device.
    RWASSERTRETM((0 == numVertices) || (nullptr != vertices), "(0 == numVertices) || (NULL != vertices)", FALSE);
    RWASSERTRETM(0 <= numIndices, "0 <= numIndices", FALSE);
    RWASSERTRETM((0 == numIndices) || (nullptr != indices), "(0 == numIndices) || (NULL != indices)", FALSE);
    RwBool valid = TRUE;
    for (RwInt32 i = 0; i < numIndices; i++)
    {
        // Only the upper bound is tested, which relies on RwImVertexIndex being unsigned. With
        // zero vertices any index fails.
        if (indices[i] >= numVertices)
        {
            RWASSERTM(FALSE, "validIndex");
            valid = FALSE;
        }
    }
    // Refusal waits until the scan ends so that every bad index is reported: with 4 vertices,
    // indices 0, 1, 4, 7 give two reports, then FALSE with nothing drawn.
    if (!valid)
        return FALSE;
    RwIm2DRenderIndexedPrimitiveFunction draw = RWSRCGLOBAL(dOpenDevice).fpIm2DRenderIndexedPrimitive;
    RWASSERTRETM(nullptr != draw, "NULL != fpIm2DRenderIndexedPrimitive", FALSE);
    return draw(primType, vertices, numVertices, indices, numIndices);
}
