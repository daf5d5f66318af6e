/* What the spline plug-in's files share: the module's tables, its error
 * reports and the vertex solver. Included only inside this folder (and by its
 * tests). */
#pragma once

#include <cstdarg>

#include "rpspline.h"

/* Points in the widest solving window: longer splines solve each vertex from ten neighbours. */
#define rpSPLINEMAXWINDOW 10
/* Samples per basis table: u = i / 256 for i = 0 to 256. */
#define rpSPLINETABLESTEPS 256
#define rpSPLINETABLESIZE (rpSPLINETABLESTEPS + 1)
/* Tables: position weights of V(k+3), V(k+2), V(k+1), V(k), then the first and the second
 * derivatives in the same order. */
#define rpSPLINENUMTABLES 12

/* The module's state, kept from its first open to its last close. */
struct rpSplineModule
{
    RwInt32 numInstances;  /* open count */
    RwReal *basisTables;   /* rpSPLINENUMTABLES x rpSPLINETABLESIZE floats, one block */
    RwReal *coefficientMatrices[rpSPLINEMAXWINDOW + 1]; /* w x w, row major, for w = 4 to 10 */
};

extern rpSplineModule _rpSplineModule;

/* The module's error formatter, for RWPLUGINERROR. */
const RwChar *_rpSplineErrorString(RwInt32 code, va_list args);

#define RPSPLINEERROR(...) RWPLUGINERROR(rwID_SPLINEPLUGIN, _rpSplineErrorString, __VA_ARGS__)

/* Fills a block of rpSPLINENUMTABLES x rpSPLINETABLESIZE floats with the basis tables. */
void _splFillBasisTables(RwReal *tables);
/* A new w x w matrix of 6 times the inverse of the open spline's system, or null
 * (E_RW_NOMEM). */
RwReal *_splBuildCoefficientMatrix(RwInt32 w);
/* Term index of the series a, b, 4b - a, ... */
RwInt32 _splBuildSeries(RwInt32 a, RwInt32 b, RwInt32 index);

/* Solves the spline's vertices from its points; the spline, or null (E_RP_SPLINE_INVTYPE,
 * E_RW_NULLP when no matrix fits an open spline). */
RpSpline *_splCreateSpline(RpSpline *spline, const RwV3d *points);
/* RpSplineCreate without its caller checks (streams read 3-point loops too). */
RpSpline *_rpSplineCreate(RwInt32 numCtrlPoints, RwInt32 type, const RwV3d *ctrlPoints);
/* Reads a chunk's payload that may take at most maxLength bytes; the spline, or null. */
RpSpline *_rpSplineStreamReadLimited(RwStream *stream, RwUInt32 maxLength);
