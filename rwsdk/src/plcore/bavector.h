/* Vectors: 2D and 3D vector arithmetic, the engine's own square root and
 * inverse square root, and the replaceable routines that transform arrays of
 * points and direction vectors by a matrix.
 *
 * The square roots are table driven: two 4,096-entry tables built when the
 * module opens turn a single-precision number into its root with a few integer
 * operations. The input is rounded to 11 fraction bits first, so results carry
 * a relative error of about 1 part in 8,000; every length and normalisation in
 * the engine goes through them, and that precision is part of the engine's
 * behaviour. The transform routines sit behind function slots so that a
 * device can install faster ones; every engine start installs the defaults. */
#pragma once

#include "rwtypes.h"

struct RwMatrix;

/* 2D and 3D vectors: 32-bit floats, no padding. */
struct RwV2d
{
    RwReal x;
    RwReal y;
};

struct RwV3d
{
    RwReal x;
    RwReal y;
    RwReal z;
};

/* Transform routine of the two slots: out[i] = in[i] transformed by matrix;
 * out may be the same array as in. Returns out. */
typedef RwV3d *(*rwVectorMultFn)(RwV3d *pointsOut, const RwV3d *pointsIn, RwInt32 numPoints,
                                 const RwMatrix *matrix);

/* Each half of a root table covers one octave [1,2) or [2,4) with this many
 * entries; the index is the lowest exponent bit and the top 11 fraction bits. */
#define rwSQRTTABLESIZE 2048
#define rwSQRTTABLESHIFT 12

/* 2D arithmetic. Output may be an input except where noted. */
void RwV2dAssign(RwV2d *target, const RwV2d *source);
void RwV2dAdd(RwV2d *out, const RwV2d *ina, const RwV2d *inb);
void RwV2dSub(RwV2d *out, const RwV2d *ina, const RwV2d *inb);
void RwV2dScale(RwV2d *out, const RwV2d *in, RwReal scalar);
RwReal RwV2dDotProduct(const RwV2d *ina, const RwV2d *inb);
/* Table square root of x² + y². */
RwReal RwV2dLength(const RwV2d *in);
/* out = in scaled to unit length; returns the length, 0 with E_RW_ZEROLENGTH for a zero vector. */
RwReal RwV2dNormalize(RwV2d *out, const RwV2d *in);
/* Unit normal (ina.y - inb.y, inb.x - ina.x) of the line ina-inb; zero for equal points. */
void RwV2dLineNormal(RwV2d *out, const RwV2d *ina, const RwV2d *inb);
/* out = (-in.y, in.x). */
void RwV2dPerp(RwV2d *out, const RwV2d *in);

/* 3D arithmetic. Output may be an input except where noted. */
void RwV3dAssign(RwV3d *target, const RwV3d *source);
void RwV3dAdd(RwV3d *out, const RwV3d *ina, const RwV3d *inb);
void RwV3dSub(RwV3d *out, const RwV3d *ina, const RwV3d *inb);
void RwV3dScale(RwV3d *out, const RwV3d *in, RwReal scalar);
/* out += in × scalar. */
void RwV3dIncrementScaled(RwV3d *out, const RwV3d *in, RwReal scalar);
void RwV3dNegate(RwV3d *out, const RwV3d *in);
RwReal RwV3dDotProduct(const RwV3d *ina, const RwV3d *inb);
/* out = ina × inb; out must differ from both inputs. */
void RwV3dCrossProduct(RwV3d *out, const RwV3d *ina, const RwV3d *inb);
/* Table square root of x² + y² + z². */
RwReal RwV3dLength(const RwV3d *in);
/* out = in scaled to unit length; returns the length, 0 with E_RW_ZEROLENGTH for a zero vector. */
RwReal RwV3dNormalize(RwV3d *out, const RwV3d *in);
/* out = in × inverse length, no zero check; returns the inverse length (0 for a zero vector). */
RwReal _rwV3dNormalize(RwV3d *out, const RwV3d *in);

/* Array transforms through the installed routines; both return the output array. */
RwV3d *RwV3dTransformPoints(RwV3d *pointsOut, const RwV3d *pointsIn, RwInt32 numPoints,
                            const RwMatrix *matrix);
RwV3d *RwV3dTransformVectors(RwV3d *vectorsOut, const RwV3d *vectorsIn, RwInt32 numPoints,
                             const RwMatrix *matrix);

/* Table roots of a number at least 0; both give 0 for +0. */
RwReal _rwSqrt(RwReal num);
RwReal _rwInvSqrt(RwReal num);

/* Installs transform routines; NULL selects the portable default. Returns TRUE. */
RwBool _rwVectorSetMultFn(rwVectorMultFn multPoint, rwVectorMultFn multVector);

/* Module open and close (module 0x401); the instance block, or NULL when the tables
 * cannot be allocated. */
void *_rwVectorOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rwVectorClose(void *instance, RwInt32 offset, RwInt32 size);
