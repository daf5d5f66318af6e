/* Quaternions: the engine's rotation arithmetic for animation.
 *
 * An RtQuat is (x, y, z, w), the vector part first; the rotation by an angle
 * θ about a unit axis a is (a·sin(θ/2), cos(θ/2)). Functions work on values
 * the caller owns: no state, no allocation. Square roots come from the
 * engine's tables (_rwSqrt), so results carry about 12 bits of precision,
 * which the key-frame code relies on matching. "Unit" variants assume a
 * modulus of 1 without checking it. Errors are recorded under the toolkit's
 * plug-in id with the common codes E_RW_NULLP and E_RW_BADPARAM. */
#pragma once

#include "rwcore.h"

/* The toolkit's plug-in id, which its errors carry. */
#define rwID_QUATPLUGIN 0x195

struct RtQuat
{
    RwV3d imag; /* vector part x, y, z */
    RwReal real; /* scalar part w */
};

/* Conversions. */
/* Writes the rotation of an orthonormal matrix; FALSE (nothing recorded) when a pointer is null. */
RwBool RtQuatConvertFromMatrix(RtQuat *qpQuat, const RwMatrix *mpMatrix);
/* The rotation of any quaternion as an orthonormal matrix (position 0, flags 3); the zero
 * quaternion gives the identity rotation. */
void RtQuatConvertToMatrix(const RtQuat *qpQuat, RwMatrix *mpMatrix);
/* As RtQuatConvertToMatrix for a unit quaternion, without the division. */
void RtQuatUnitConvertToMatrix(const RtQuat *qpQuat, RwMatrix *mpMatrix);
/* The engine's matrix tolerances kept for a run of conversions inside one engine call: fetched
 * by the first conversion, and by each later one until a fetch succeeds (a failed fetch reports
 * as every conversion's own would). Start with known FALSE. */
struct RtQuatToleranceCache
{
    RwMatrixTolerance tolerance;
    RwBool known;
    RwBool generous; /* tolerances wide enough that a near-unit quaternion passes every check */
};
/* RtQuatUnitConvertToMatrix for engine code already inside an engine call: the same checks,
 * reported under the public name, without a trace scope of its own. */
void _rtQuatUnitConvertToMatrixInScope(const RtQuat *qpQuat, RwMatrix *mpMatrix, RtQuatToleranceCache *cache);

/* Rotations. */
/* Rotates by angle degrees about axis (any length): replace (0), quat · R (1) or R · quat (2).
 * The quaternion, or null with E_RW_NULLP or E_RW_BADPARAM (quaternion unchanged). */
RtQuat *RtQuatRotate(RtQuat *quat, const RwV3d *axis, RwReal angle, RwOpCombineType combineOp);
/* Unit axis and angle in degrees [0, 180] of the rotation; null with E_RW_NULLP. */
const RtQuat *RtQuatQueryRotate(const RtQuat *quat, RwV3d *unitAxis, RwReal *angle);
/* Rotates count vectors by the quaternion; the output array (in place works too). */
RwV3d *RtQuatTransformVectors(RwV3d *vectorsOut, const RwV3d *vectorsIn, RwInt32 numPoints, const RtQuat *quat);

/* Measures and plain setters. */
RwReal RtQuatModulus(const RtQuat *q);
RwReal RtQuatModulusSquared(const RtQuat *q);
void RtQuatInit(RtQuat *result, RwReal x, RwReal y, RwReal z, RwReal w);
void RtQuatAssign(RtQuat *to, const RtQuat *from);

/* Component-wise algebra; outputs may alias inputs. */
void RtQuatAdd(RtQuat *result, const RtQuat *q1, const RtQuat *q2);
void RtQuatSub(RtQuat *result, const RtQuat *q1, const RtQuat *q2);
void RtQuatIncrement(RtQuat *result, const RtQuat *dq);
void RtQuatIncrementRealPart(RtQuat *result, RwReal s, const RtQuat *q);
void RtQuatDecrementRealPart(RtQuat *result, RwReal s, const RtQuat *q);
void RtQuatNegate(RtQuat *result, const RtQuat *q);
void RtQuatConjugate(RtQuat *result, const RtQuat *q);
void RtQuatScale(RtQuat *result, const RtQuat *q, RwReal s);

/* Products and powers. The product's output should be a third quaternion (reported
 * otherwise, and still computed correctly). */
void RtQuatMultiply(RtQuat *result, const RtQuat *q1, const RtQuat *q2);
/* q⁻¹; the zero quaternion leaves result untouched. */
void RtQuatReciprocal(RtQuat *result, const RtQuat *q);
void RtQuatSquare(RtQuat *result, const RtQuat *q);
void RtQuatSquareRoot(RtQuat *result, const RtQuat *q);
/* Logarithm, exponential and power; a null pointer records E_RW_NULLP and writes nothing. */
void RtQuatLog(RtQuat *result, const RtQuat *q);
void RtQuatExp(RtQuat *result, const RtQuat *q);
void RtQuatPow(RtQuat *result, const RtQuat *q, RwReal e);
/* The same for unit quaternions (UnitExp reads only the vector part). */
void RtQuatUnitLog(RtQuat *result, const RtQuat *q);
void RtQuatUnitExp(RtQuat *result, const RtQuat *q);
void RtQuatUnitPow(RtQuat *result, const RtQuat *q, RwReal e);
