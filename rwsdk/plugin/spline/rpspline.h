/* Splines: smooth 3D paths through a caller's control points.
 *
 * A spline is a uniform cubic B-spline whose vertices are solved so that the
 * curve passes through every control point: open (from the first point to the
 * last, starting and ending at rest) or closed (a loop). It is sampled at a
 * parameter from 0 to 1 for a position and a unit direction, or for a whole
 * orientation matrix, and lives in its own chunk (rwID_SPLINE) in ".SPL"
 * files. The vertices are always derived from the points: streams carry only
 * the name, the point count, the type and the points.
 *
 * Attach the plug-in with RpSplinePluginAttach between RwEngineInit and
 * RwEngineOpen; its tables are built at engine start. Errors are recorded with
 * the plug-in's id and its own codes (below) or the common ones. */
#pragma once

#include "rwcore.h"

/* The plug-in's id, which its errors carry. */
#define rwID_SPLINEPLUGIN 0x102

/* Bytes of a spline's name as streamed (the record keeps one more, always zero). */
#define rpSPLINENAMELENGTH 32

/* The plug-in's own error codes. */
enum RpSplineError : RwInt32
{
#define RWECODE(name, message) name,
#include "rpsplineerr.def"
#undef RWECODE
    rpSPLINEERRORLAST  /* the table's closing entry, "E_RW_LAST" */
};

/* What the control points describe. */
enum RpSplineType : RwInt32
{
    rpSPLINETYPENA = 0,
    rpSPLINETYPEOPENLOOPBSPLINE = 1,   /* first point to last, at rest at both ends */
    rpSPLINETYPECLOSEDLOOPBSPLINE = 2, /* a loop through every point */
};

/* How a parameter maps onto the curve. */
enum RpSplinePath : RwInt32
{
    rpSPLINEPATHSMOOTH = 10,   /* the parameter as given */
    rpSPLINEPATHNICEENDS = 11, /* eased in and out: 2t² up to 0.5, 1 - 2(1 - t)² above */
};

/* A spline: one allocation holding the record and its vertices; the control points are a
 * second one. */
struct RpSpline
{
    RwObject tType;                          /* type rwID_SPLINE */
    RwInt32 vertexCount;                     /* points + 2 (open) or + 3 (closed) */
    RwInt32 splineType;                      /* RpSplineType */
    void *extraData;                         /* released with the spline; nothing sets it */
    RwV3d *ctrlPoints;                       /* the caller's points, owned */
    RwChar splineName[rpSPLINENAMELENGTH + 1]; /* streamed bytes, then a terminating zero */
    RwV3d vertices[];                        /* vertexCount B-spline vertices */
};

/* --- Plug-in --- */
/* Registers the plug-in with the engine; FALSE when registration fails. */
RwBool RpSplinePluginAttach(void);

/* --- Splines --- */
/* A new spline through the points (at least 4; a closed one takes 3), or null:
 * E_RP_SPLINE_INVTYPE for another type, E_RW_NULLP for an open spline of fewer than 4
 * points, E_RP_SPLINE_INVCONTROLS for a closed one of fewer than 3, E_RW_NOMEM. */
RpSpline *RpSplineCreate(RwInt32 numCtrlPoints, RwInt32 type, const RwV3d *ctrlPoints);
/* Releases the spline, its points and its extra data; TRUE. */
RwBool RpSplineDestroy(RpSpline *spline);
/* A copy with its own points and the same name, or null (E_RW_NOMEM). */
RpSpline *RpSplineClone(const RpSpline *spline);

/* --- Control points --- */
/* The number of control points; 0 with E_RP_SPLINE_INVTYPE for a spline of another type. */
RwInt32 RpSplineGetNumControlPoints(const RpSpline *spline);
/* Copies point index into point; null with E_RW_BADPARAM when the index is out of range. */
RwV3d *RpSplineGetControlPoint(const RpSpline *spline, RwInt32 index, RwV3d *point);
/* Replaces point index and recomputes every vertex; the spline, or null (E_RW_BADPARAM
 * when the index is out of range). */
RpSpline *RpSplineSetControlPoint(RpSpline *spline, RwInt32 index, const RwV3d *point);

/* --- Sampling (t from 0 to 1; its sign is ignored, a closed spline wraps above 1 and an
 * open one stops at 1) --- */
/* The position at t and, when tangent is given, the unit direction there ((0, 1, 0) where
 * the curve is at rest); pos, or null: E_RP_SPLINE_INVTYPE for another path mode,
 * E_RW_BADPARAM for a parameter that is not a finite number. */
RwV3d *RpSplineFindPosition(const RpSpline *spline, RwInt32 path, RwReal t, RwV3d *pos, RwV3d *tangent);
/* The frame at t: position, at along the curve, up from the caller's up vector or else
 * towards the curve's bend. Gives the bend's strength |second derivative × at|, or -1 on
 * the failures of RpSplineFindPosition. */
RwReal RpSplineFindMatrix(const RpSpline *spline, RwInt32 path, RwReal t, const RwV3d *up, RwMatrix *matrix);

/* --- Streams --- */
/* Payload bytes of the spline's chunk: 40 + 12 per point. */
RwUInt32 RpSplineStreamGetSize(const RpSpline *spline);
/* Writes the spline's chunk; the spline, or null when a write fails. */
const RpSpline *RpSplineStreamWrite(const RpSpline *spline, RwStream *stream);
/* Reads a spline chunk's payload (the stream past its header); the spline, or null:
 * E_RP_SPLINE_INVTYPE or E_RP_SPLINE_INVCONTROLS for a record no spline can have, a short
 * read, E_RW_NOMEM. */
RpSpline *RpSplineStreamRead(RwStream *stream);
/* The first spline chunk of the named file, or null (no file, no chunk, E_RW_BADVERSION,
 * a payload that does not fit its chunk, and the failures of RpSplineStreamRead). */
RpSpline *RpSplineRead(const RwChar *name);
/* Writes the spline's chunk as the named file; FALSE when opening or writing fails. */
RwBool RpSplineWrite(const RpSpline *spline, const RwChar *name);
