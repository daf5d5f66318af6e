/* Single-precision floating-point mode and the fast transform routines.
 *
 * While the device runs, the x87 unit computes with a 24-bit mantissa and
 * every exception masked, and the SSE unit flushes results that would be
 * denormal to zero. The mode is set when the device finishes starting, set
 * again at every camera begin update (something may have changed it in
 * between) and undone when the device stops. The transform routines replace
 * the engine's portable ones through its function slots; they compute the
 * same single-precision values step by step. */
#pragma once

#include "rwcore.h"
#include "bamatrix.h"
#include "bavector.h"

/* x87 control word: precision control (bits 8-9) and the six exception masks (bits 0-5). */
#define rwD3D8FPUPRECISIONMASK 0x0300
#define rwD3D8FPUEXCEPTIONMASKS 0x003F
/* MXCSR flush-to-zero bit. */
#define rwD3D8MXCSRFLUSHTOZERO 0x8000

/* Saves the control word and sets single precision with every exception masked. */
void _rwD3D8FPUSetSinglePrecision(void);
/* Sets single precision again on the word current now; the saved word stays. */
void _rwD3D8FPUReapplySinglePrecision(void);
/* Loads the word saved by _rwD3D8FPUSetSinglePrecision; nothing when none was saved since the
 * last restore. */
void _rwD3D8FPURestoreControlWord(void);
/* The live control word, and the saved one (0 where the processor has no x87 unit). */
RwUInt16 _rwD3D8FPUGetControlWord(void);
RwUInt16 _rwD3D8FPUGetSavedControlWord(void);
/* Sets or clears the flush-to-zero bit of the SSE control register (nothing without SSE). */
void _rwD3D8FPUSetFlushToZero(RwBool enable);
/* The SSE control register (0 without SSE). */
RwUInt32 _rwD3D8FPUGetMXCSR(void);

/* The fast routines of the transform-points, transform-vectors and multiply slots. */
RwV3d *_rwD3D8FastTransformPoints(RwV3d *pointsOut, const RwV3d *pointsIn, RwInt32 numPoints,
                                  const RwMatrix *matrix);
RwV3d *_rwD3D8FastTransformVectors(RwV3d *vectorsOut, const RwV3d *vectorsIn, RwInt32 numPoints,
                                   const RwMatrix *matrix);
void _rwD3D8FastMatrixMultiply(RwMatrix *dstMat, const RwMatrix *srcMat1, const RwMatrix *srcMat2);
