/* Matrix blending: every vertex's bind-pose position and normal, moved by up
 * to four weighted bone matrices, written into locked vertex memory.
 *
 * The skin's weight count picks one of four variants: one matrix for every
 * vertex (one used bone), the matrix of index byte 0 (one weight), two
 * weights, or up to four. A vertex whose w0 is 1.0 or more takes its first
 * bone alone; the third weight counts only when positive, the fourth only
 * when the third and the fourth are. Weight tests read the raw bits.
 *
 * Two routes give the same results up to rounding. The generic one works on
 * transposed slots and adds the weighted results of each matrix; the SSE one
 * first forms the weighted sum of the matrices as four-float rows and moves
 * the vertex once. Blended normals are not renormalised here. */
#include "skinpriv.h"

#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace
{

// The bits of 1.0f, signed like the result of Bits, so a weight with its sign bit set compares as
// smaller instead of as a huge unsigned number.
constexpr RwInt32 kWeightOne = 0x3F800000;

inline RwInt32 Bits(RwReal weight)
{
    RwInt32 bits;
    std::memcpy(&bits, &weight, sizeof(bits));
    return bits;
}

// Views a matrix as consecutive floats, four to a row: words 0 to 3 start at right, 4 to 7 at up,
// 8 to 11 at at. In a transposed slot every fourth word holds a translation component.
inline const RwReal *Words(const RwMatrix *matrix)
{
    return &matrix->right.x;
}

// Shifts byte k down and masks it: indices 0x00050704 with k = 1 give 7. The mask keeps the result
// within 0 to 255, the range of the matrix cache.
inline const RwMatrix *Bone(const RwMatrix *matrices, RwUInt32 indices, RwInt32 k)
{
    return &matrices[(indices >> (8 * k)) & 0xFF];
}

// Writes exactly 12 bytes, so whatever follows in the vertex stays intact. memcpy makes no demand
// on the alignment of dst.
inline void Store(RwUInt8 *dst, RwReal x, RwReal y, RwReal z)
{
    const RwReal v[3] = {x, y, z};
    std::memcpy(dst, v, sizeof(v));
}

/* ---- Generic route: slots hold rows (right_k, up_k, at_k, pos_k) ---- */

struct Sum
{
    // All six sums must begin at zero, because AddWeighted only adds to them.
    RwReal px = 0, py = 0, pz = 0, nx = 0, ny = 0, nz = 0;
};

/* Adds weight x (M p) and weight x (M n) to the sums. */
inline void AddWeighted(Sum &sum, const RwMatrix *matrix, RwReal weight, const RwV3d &p, const RwV3d *n)
{
    const RwReal *m = Words(matrix);
    // Each line is one row of the transposed slot times the point, plus that row's translation in
    // the fourth word. The translation is weighted too, so the weights should add up to 1 or the
    // vertex drifts toward the origin.
    sum.px += weight * (m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3]);
    sum.py += weight * (m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7]);
    sum.pz += weight * (m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]);
    // Normals are directions, so the translation word is left out.
    if (n)
    {
        sum.nx += weight * (m[0] * n->x + m[1] * n->y + m[2] * n->z);
        sum.ny += weight * (m[4] * n->x + m[5] * n->y + m[6] * n->z);
        sum.nz += weight * (m[8] * n->x + m[9] * n->y + m[10] * n->z);
    }
}

/* One matrix alone (no weight). */
inline void TransformGeneric(const RwMatrix *matrix, const RwV3d &p, const RwV3d *n, RwUInt8 *dstVertex,
                             RwUInt8 *dstNormal)
{
    const RwReal *m = Words(matrix);
    Store(dstVertex, m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
          m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]);
    // Testing dstNormal is enough to allow reading n, because Walk passes both or neither.
    if (dstNormal)
        Store(dstNormal, m[0] * n->x + m[1] * n->y + m[2] * n->z, m[4] * n->x + m[5] * n->y + m[6] * n->z,
              m[8] * n->x + m[9] * n->y + m[10] * n->z);
}

inline void StoreSum(const Sum &sum, RwUInt8 *dstVertex, RwUInt8 *dstNormal)
{
    Store(dstVertex, sum.px, sum.py, sum.pz);
    if (dstNormal)
        Store(dstNormal, sum.nx, sum.ny, sum.nz);
}

/* ---- SSE route: slots are matrices whose fourth words are zero ---- */

#if defined(__SSE__)
typedef __m128 Row;
// Reads four floats although RwV3d has three, taking in the word after it, so it must be given a
// row of a matrix and not a loose vector. The address has to be 16-byte aligned or _mm_load_ps
// faults.
inline Row Load(const RwV3d *row) { return _mm_load_ps(&row->x); }
inline Row Splat(RwReal value) { return _mm_set1_ps(value); }
inline Row Add(Row a, Row b) { return _mm_add_ps(a, b); }
inline Row Mul(Row a, Row b) { return _mm_mul_ps(a, b); }
// Stores x and y as one pair, then moves z to the lowest lane and stores it alone, 12 bytes in
// all. A full four-float store would overwrite the next 4 bytes of the vertex.
inline void Store3(RwUInt8 *dst, Row v)
{
    _mm_storel_pi(reinterpret_cast<__m64 *>(dst), v);
    _mm_store_ss(reinterpret_cast<float *>(dst + 8), _mm_movehl_ps(v, v));
}
#else
struct Row
{
    RwReal v[4];
};
inline Row Load(const RwV3d *row) { return {{row->x, row->y, row->z, 0.0f}}; }
inline Row Splat(RwReal value) { return {{value, value, value, value}}; }
inline Row Add(Row a, Row b) { return {{a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3]}}; }
inline Row Mul(Row a, Row b) { return {{a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3]}}; }
inline void Store3(RwUInt8 *dst, Row v) { Store(dst, v.v[0], v.v[1], v.v[2]); }
#endif

// A bone matrix, or a weighted sum of several, held as four rows ready for TransformRows.
struct Rows
{
    Row right, up, at, pos;
};

inline Rows LoadRows(const RwMatrix *matrix)
{
    return {Load(&matrix->right), Load(&matrix->up), Load(&matrix->at), Load(&matrix->pos)};
}

/* rows += weight x matrix */
inline void AddRows(Rows &rows, const RwMatrix *matrix, RwReal weight)
{
    // The weight fills all four lanes, so one multiply scales a whole row.
    const Row w = Splat(weight);
    rows.right = Add(rows.right, Mul(w, Load(&matrix->right)));
    rows.up = Add(rows.up, Mul(w, Load(&matrix->up)));
    rows.at = Add(rows.at, Mul(w, Load(&matrix->at)));
    rows.pos = Add(rows.pos, Mul(w, Load(&matrix->pos)));
}

// Starts a blend with the first bone directly, which saves clearing the rows and adding to zero.
inline Rows WeightedRows(const RwMatrix *matrix, RwReal weight)
{
    const Row w = Splat(weight);
    return {Mul(w, Load(&matrix->right)), Mul(w, Load(&matrix->up)), Mul(w, Load(&matrix->at)),
            Mul(w, Load(&matrix->pos))};
}

inline void TransformRows(const Rows &rows, const RwV3d &p, const RwV3d *n, RwUInt8 *dstVertex, RwUInt8 *dstNormal)
{
    // Computes x * right + y * up + z * at + pos. Summing matrices first is equivalent to summing
    // transformed points: with weights 0.75 and 0.25 and pos.x of 10 and 2, the blended pos.x is
    // 7.5 + 0.5 = 8 either way. The vertex is transformed once however many bones it has.
    const Row v = Add(Add(Mul(Splat(p.x), rows.right), Mul(Splat(p.y), rows.up)),
                      Add(Mul(Splat(p.z), rows.at), rows.pos));
    Store3(dstVertex, v);
    // pos is left out for the normal, as in the generic route.
    if (dstNormal)
        Store3(dstNormal,
               Add(Add(Mul(Splat(n->x), rows.right), Mul(Splat(n->y), rows.up)), Mul(Splat(n->z), rows.at)));
}

/* ---- Vertex walk shared by every variant ---- */

template <typename PerVertex>
inline void Walk(RwInt32 numVertices, const rpSkinBlendTarget *dst, const RwV3d *srcVertices,
                 const RwV3d *srcNormals, PerVertex perVertex)
{
    RwUInt8 *vertex = dst->vertices;
    // Normals are written only if the source has them and the target has a place for them. If
    // either is missing, the callback gets null for both the source and the destination.
    RwUInt8 *normal = srcNormals ? dst->normals : nullptr;
    for (RwInt32 i = 0; i < numVertices; i++)
    {
        perVertex(i, srcVertices[i], normal ? &srcNormals[i] : nullptr, vertex, normal);
        // Positions and normals advance by the same stride, as in interleaved vertex memory: at
        // stride 32, vertex 3 is written 96 bytes from the start.
        vertex += dst->stride;
        // A null pointer must not be advanced, or it would stop being null and the next vertex
        // would write a normal to a bad address.
        if (normal)
            normal += dst->stride;
    }
}

} // namespace

/* ---- Generic variants ---- */

void _rpSkinGenericMatrixBlend1Matrix(RwInt32 numVertices, const RwMatrix *matrix, const rpSkinBlendTarget *dst,
                                      const RwV3d *srcVertices, const RwV3d *srcNormals)
{
    // Takes the one matrix already chosen by the caller, so neither indices nor weights are read.
    Walk(numVertices, dst, srcVertices, srcNormals,
         [&](RwInt32, const RwV3d &p, const RwV3d *n, RwUInt8 *dv, RwUInt8 *dn) {
             TransformGeneric(matrix, p, n, dv, dn);
         });
}

// Takes no weights: the bone in index byte 0 is applied in full, whatever w0 holds.
void _rpSkinGenericMatrixBlend1Weight(RwInt32 numVertices, const RwUInt32 *indices, const RwMatrix *matrices,
                                      const rpSkinBlendTarget *dst, const RwV3d *srcVertices,
                                      const RwV3d *srcNormals)
{
    Walk(numVertices, dst, srcVertices, srcNormals,
         [&](RwInt32 i, const RwV3d &p, const RwV3d *n, RwUInt8 *dv, RwUInt8 *dn) {
             TransformGeneric(Bone(matrices, indices[i], 0), p, n, dv, dn);
         });
}

void _rpSkinGenericMatrixBlend2Weights(RwInt32 numVertices, const RwMatrixWeights *weights,
                                       const RwUInt32 *indices, const RwMatrix *matrices,
                                       const rpSkinBlendTarget *dst, const RwV3d *srcVertices,
                                       const RwV3d *srcNormals)
{
    Walk(numVertices, dst, srcVertices, srcNormals,
         [&](RwInt32 i, const RwV3d &p, const RwV3d *n, RwUInt8 *dv, RwUInt8 *dn) {
             const RwMatrixWeights &w = weights[i];
             // A full first weight needs one plain transform and skips the sums.
             if (Bits(w.w0) >= kWeightOne)
             {
                 TransformGeneric(Bone(matrices, indices[i], 0), p, n, dv, dn);
                 return;
             }
             Sum sum;
             // The second weight is added without a test, since a zero weight adds nothing.
             // Weights 0.75 and 0.25 give three quarters of the first bone's result plus a quarter
             // of the second's.
             AddWeighted(sum, Bone(matrices, indices[i], 0), w.w0, p, n);
             AddWeighted(sum, Bone(matrices, indices[i], 1), w.w1, p, n);
             StoreSum(sum, dv, dn);
         });
}

void _rpSkinGenericMatrixBlend(RwInt32 numVertices, const RwMatrixWeights *weights, const RwUInt32 *indices,
                               const RwMatrix *matrices, const rpSkinBlendTarget *dst, const RwV3d *srcVertices,
                               const RwV3d *srcNormals)
{
    Walk(numVertices, dst, srcVertices, srcNormals,
         [&](RwInt32 i, const RwV3d &p, const RwV3d *n, RwUInt8 *dv, RwUInt8 *dn) {
             const RwMatrixWeights &w = weights[i];
             if (Bits(w.w0) >= kWeightOne)
             {
                 TransformGeneric(Bone(matrices, indices[i], 0), p, n, dv, dn);
                 return;
             }
             Sum sum;
             AddWeighted(sum, Bone(matrices, indices[i], 0), w.w0, p, n);
             AddWeighted(sum, Bone(matrices, indices[i], 1), w.w1, p, n);
             // The nested tests rely on the descending order made by _rpSkinInitialize: once the
             // third weight is zero the fourth must be too, so it need not be looked at. For 0.5,
             // 0.3, 0.2, 0 three matrices are added.
             if (Bits(w.w2) > 0)
             {
                 AddWeighted(sum, Bone(matrices, indices[i], 2), w.w2, p, n);
                 if (Bits(w.w3) > 0)
                     AddWeighted(sum, Bone(matrices, indices[i], 3), w.w3, p, n);
             }
             StoreSum(sum, dv, dn);
         });
}

/* ---- SSE variants ---- */

void _rpSkinIntelSSEMatrixBlend1Matrix(RwInt32 numVertices, const RwMatrix *matrix, const rpSkinBlendTarget *dst,
                                       const RwV3d *srcVertices, const RwV3d *srcNormals)
{
    // Every vertex uses the same matrix, so its rows are loaded once, outside the walk.
    const Rows rows = LoadRows(matrix);
    Walk(numVertices, dst, srcVertices, srcNormals,
         [&](RwInt32, const RwV3d &p, const RwV3d *n, RwUInt8 *dv, RwUInt8 *dn) { TransformRows(rows, p, n, dv, dn); });
}

void _rpSkinIntelSSEMatrixBlend1Weight(RwInt32 numVertices, const RwUInt32 *indices, const RwMatrix *matrices,
                                       const rpSkinBlendTarget *dst, const RwV3d *srcVertices,
                                       const RwV3d *srcNormals)
{
    Walk(numVertices, dst, srcVertices, srcNormals,
         [&](RwInt32 i, const RwV3d &p, const RwV3d *n, RwUInt8 *dv, RwUInt8 *dn) {
             // The matrix can differ from vertex to vertex, so the rows are loaded inside the
             // walk.
             TransformRows(LoadRows(Bone(matrices, indices[i], 0)), p, n, dv, dn);
         });
}

void _rpSkinIntelSSEMatrixBlend2Weights(RwInt32 numVertices, const RwMatrixWeights *weights,
                                        const RwUInt32 *indices, const RwMatrix *matrices,
                                        const rpSkinBlendTarget *dst, const RwV3d *srcVertices,
                                        const RwV3d *srcNormals)
{
    Walk(numVertices, dst, srcVertices, srcNormals,
         [&](RwInt32 i, const RwV3d &p, const RwV3d *n, RwUInt8 *dv, RwUInt8 *dn) {
             const RwMatrixWeights &w = weights[i];
             // This route compares as floats where the generic one compares bits; for ordinary
             // weights both tests choose the same branch.
             if (w.w0 >= 1.0f)
             {
                 TransformRows(LoadRows(Bone(matrices, indices[i], 0)), p, n, dv, dn);
                 return;
             }
             // The rows are summed completely before the vertex is touched, unlike the generic
             // variant, which transforms it once per bone.
             Rows rows = WeightedRows(Bone(matrices, indices[i], 0), w.w0);
             AddRows(rows, Bone(matrices, indices[i], 1), w.w1);
             TransformRows(rows, p, n, dv, dn);
         });
}

void _rpSkinIntelSSEMatrixBlend(RwInt32 numVertices, const RwMatrixWeights *weights, const RwUInt32 *indices,
                                const RwMatrix *matrices, const rpSkinBlendTarget *dst, const RwV3d *srcVertices,
                                const RwV3d *srcNormals)
{
    Walk(numVertices, dst, srcVertices, srcNormals,
         [&](RwInt32 i, const RwV3d &p, const RwV3d *n, RwUInt8 *dv, RwUInt8 *dn) {
             const RwMatrixWeights &w = weights[i];
             if (w.w0 >= 1.0f)
             {
                 TransformRows(LoadRows(Bone(matrices, indices[i], 0)), p, n, dv, dn);
                 return;
             }
             Rows rows = WeightedRows(Bone(matrices, indices[i], 0), w.w0);
             AddRows(rows, Bone(matrices, indices[i], 1), w.w1);
             // As in the generic variant, the fourth weight is considered only after a positive
             // third, which depends on the weights being sorted.
             if (w.w2 > 0.0f)
             {
                 AddRows(rows, Bone(matrices, indices[i], 2), w.w2);
                 if (w.w3 > 0.0f)
                     AddRows(rows, Bone(matrices, indices[i], 3), w.w3);
             }
             TransformRows(rows, p, n, dv, dn);
         });
}

/* ---- Choice ---- */

void _rpSkinBlendVariant(const RpSkin *skin, const RwMatrix *matrices, const rpSkinBlendTarget *dst,
                         const RwV3d *srcVertices, const RwV3d *srcNormals)
{
    RWFUNCTION();
    RWASSERTRET(skin && matrices && dst && srcVertices);
    // The matrices must already be in the layout this route expects: transposed for the generic
    // variants, plain for the SSE ones. _rpSkinMatBlendAtomic tests the same route when it
    // prepares them, so the route must not change in between.
    const bool sse = _rpSkinGetRoute() == rpSKINROUTESSE;
    const RwInt32 n = skin->numVertices;
    const RwMatrixWeights *weights = skin->vertexMaps.matrixWeights;
    const RwUInt32 *indices = skin->vertexMaps.matrixIndices;
    // A count of 0 is handled like 1.
    if (skin->maxWeightCount <= 1)
    {
        // With a single used bone, entry 0 of the used list names the matrix for the whole skin.
        // An empty list takes the other branch, which goes by the index bytes.
        if (skin->numUsedBones == 1)
        {
            const RwMatrix *matrix = &matrices[skin->boneData.usedBoneList[0]];
            (sse ? _rpSkinIntelSSEMatrixBlend1Matrix : _rpSkinGenericMatrixBlend1Matrix)(n, matrix, dst, srcVertices,
                                                                                         srcNormals);
        }
        else
            (sse ? _rpSkinIntelSSEMatrixBlend1Weight : _rpSkinGenericMatrixBlend1Weight)(n, indices, matrices, dst,
                                                                                         srcVertices, srcNormals);
    }
    else if (skin->maxWeightCount == 2)
        (sse ? _rpSkinIntelSSEMatrixBlend2Weights : _rpSkinGenericMatrixBlend2Weights)(n, weights, indices, matrices,
                                                                                       dst, srcVertices, srcNormals);
    else
        (sse ? _rpSkinIntelSSEMatrixBlend : _rpSkinGenericMatrixBlend)(n, weights, indices, matrices, dst, srcVertices,
                                                                       srcNormals);
}

// Settled when the code is compiled, not by asking the processor. OpenModule stores the result as
// the route at the first open.
rpSkinRoute _rpSkinDefaultRoute(void)
{
#if defined(__SSE__)
    return rpSKINROUTESSE;
#else
    return rpSKINROUTEGENERIC;
#endif
}

// Blends an atomic's first morph target into dst and returns TRUE once the vertices are written.
// Each FALSE return comes before the blend starts, so the target memory is then untouched and the
// caller must not draw from it as if it were filled.
RwBool _rpSkinMatBlendAtomic(RpAtomic *atomic, const rpSkinBlendTarget *dst)
{
    RWFUNCTION();
    RWASSERTRET(NULL != atomic, FALSE);
    RWASSERTRET(dst && dst->vertices, FALSE);
    RpGeometry *geometry = atomic->geometry;
    RWASSERTRET(NULL != geometry, FALSE);
    RpSkin *skin = *RPSKINGEOMETRYGETDATA(geometry);
    RpHAnimHierarchy *hierarchy = *RPSKINATOMICGETDATA(atomic);
    // An atomic with no skin or no hierarchy linked is an ordinary case, so it returns FALSE
    // without a report.
    if (!skin || !hierarchy)
        return FALSE;
    // The skin's count drives the walk over the geometry's vertices, so the two are compared again
    // here and not just when the skin is set.
    if (skin->numVertices != geometry->numVertices || geometry->numMorphTargets < 1 ||
        !geometry->morphTarget[0].verts)
        return FALSE;
    const RwV3d *srcNormals = (geometry->flags & rpGEOMETRYNORMALS) ? geometry->morphTarget[0].normals : nullptr;
    // dst is const, so normals are switched off in a local copy and the caller's description stays
    // unchanged.
    rpSkinBlendTarget target = *dst;
    if (!srcNormals)
        target.normals = nullptr;
    // The SSE route needs plain matrices with rows right, up, at and pos; the generic one needs
    // them transposed. Exchanging the two would not fail but would give wrong positions.
    RwMatrix *matrices = _rpSkinGetRoute() == rpSKINROUTESSE ? _rwD3D8SkinPrepareMatrix(atomic, skin, hierarchy)
                                                              : _rwD3D8SkinPrepareMatrixTransposed(atomic, skin,
                                                                                                   hierarchy);
    if (!matrices)
        return FALSE;
    // Source normals are passed only when the target takes them, so both sides agree before Walk
    // makes its own check.
    _rpSkinBlendVariant(skin, matrices, &target, geometry->morphTarget[0].verts,
                        target.normals ? srcNormals : nullptr);
    return TRUE;
}
