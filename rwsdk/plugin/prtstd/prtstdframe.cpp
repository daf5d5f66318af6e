/* The standard per-frame callbacks: begin and end update, render, emission
 * and the particle update with its compaction.
 *
 * Both passes walk the locked tank's blocks with pointer and stride pairs
 * and write only the kinds the tank link selects; life is interpolated with
 * the stored reciprocal, so no particle costs a division per frame. Parts of
 * a particle or a tank entry that the emitter gives no range for start from
 * the emitter's constants with no change over life. */
#include <cmath>
#include <cstring>

#include "prtstdprv.h"

namespace
{

constexpr RwReal kPi = 3.1415927f;
// The single-precision value of two pi held as a double, so that wrapping an angle subtracts in
// double and rounds to single once.
constexpr double kTwoPi = 6.2831854820251465;

// The order matters: Blocks numbers the tank's blocks in this sequence, and position has to come
// before matrix for the two to share a block.
enum Kind
{
    kPos,
    kCol,
    kSize,
    kMtx,
    kRot,
    kUV,
    kKinds
};
constexpr RwUInt32 kKindBits[kKinds] = {rpPTANKDFLAGPOSITION, rpPTANKDFLAGCOLOR, rpPTANKDFLAGSIZE,
                                        rpPTANKDFLAGMATRIX, rpPTANKDFLAG2DROTATE, rpPTANKDFLAGVTX2TEXCOORDS};

/* Block of each kind in the tank's numbering (-1: absent); position and matrix share one. */
void Blocks(const RpPrtStdEmitterPTank *tank, RwInt32 block[kKinds])
{
    // Absent kinds use up no number. With position, colour, matrix and texture coordinates
    // present, position gets 0, colour 1, matrix 0 again and texture coordinates 2, while size and
    // rotation stay at -1.
    RwInt32 k = 0;
    for (int kind = 0; kind < kKinds; kind++)
    {
        block[kind] = -1;
        if (tank->dataFlags & kKindBits[kind])
            block[kind] = kind == kMtx && block[kPos] >= 0 ? block[kPos] : k++;
    }
}

// Turns a cached offset into a pointer, or null when the class lacks the property. Offset 0 is
// valid, so only negative values mean absent.
template <typename T> T *Prop(void *record, RwInt32 offset)
{
    return offset >= 0 ? _rpPrtStdAt<T>(record, offset) : nullptr;
}

// Each call advances the seed. The order of the calls therefore decides which draw each value
// gets, and reordering them changes the particles that a given seed produces.
RwReal Ranged(RwUInt32 *seed, RwReal base, RwReal bias) { return base + _rpPrtStdRand(seed) * bias; }

// Corrects by one turn at most: 4.0 becomes 4.0 - 6.283185 = -2.283185. An angle more than a turn
// outside the range is brought closer but not fully into it.
RwReal WrapAngle(RwReal rot)
{
    if (rot > kPi)
        rot = static_cast<RwReal>(rot - kTwoPi);
    if (rot < -kPi)
        rot = static_cast<RwReal>(rot + kTwoPi);
    return rot;
}

/* Integer part, low 8 bits kept (so 256.7 wraps to 0); the remainder keeps values beyond the
 * integers defined, and what is not a number gives 0. */
RwUInt8 ColourByte(RwReal value)
{
    // Negative values wrap through the mask: -1.5 truncates to -1 and gives 255, and 300 gives 44.
    // An infinite value has no remainder, so it takes the path for what is not a number.
    const RwReal rest = std::fmod(value, 256.0f);
    if (!(rest == rest))
        return 0;
    return static_cast<RwUInt8>(static_cast<RwInt32>(rest) & 0xFF);
}

/* The integer part held to the int32 range; 0 for what is not a number. */
RwInt32 TruncToInt32(RwReal value)
{
    if (!(value == value))
        return 0;
    // 2147483648 is exact in single precision and is the first value too large for an int32.
    // Testing it before the cast matters because converting a value out of range is undefined.
    if (value >= 2147483648.0f)
        return 0x7FFFFFFF;
    if (value <= -2147483648.0f)
        return static_cast<RwInt32>(0x80000000u);
    return static_cast<RwInt32>(value);
}

RwReal Dist2(const RwV3d &a, const RwV3d &b)
{
    // Left squared so that the update can compare distances without a root per particle.
    const RwReal dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

/* ---- Update and render ---- */

RpPrtStdEmitter *RpPrtStdEmitterStdBeginUpdateCB(RpAtomic *atomic, RpPrtStdEmitter *emt, void *data)
{
    RWAPIFUNCTION();
    RpPrtStdGlobals &g = rpPrtStdGlobals;
    RWASSERTRETM(g.offsetEmtStd >= 0, "rpPrtStdGlobals.offsetEmtStd >= 0", nullptr);
    RWASSERTRETM(data, "data", nullptr);
    RwFrame *frame = atomic ? RpAtomicGetFrame(atomic) : nullptr;
    RWASSERTRETM(frame, "RpAtomicGetFrame(atomic)", nullptr);
    const RwReal dt = *static_cast<const RwReal *>(data);
    auto *s = _rpPrtStdAt<RpPrtStdEmitterStd>(emt, g.offsetEmtStd);
    // The matrix pointer is borrowed from the frame and refreshed on each update. Emission and the
    // particle update read it from the emitter, so this callback has to run before them.
    s->ltm = RwFrameGetLTM(frame);
    s->currTime += dt;
    RpPrtStdEmitterPTank *tank = Prop<RpPrtStdEmitterPTank>(emt, g.offsetEmtPTank);
    // Applies when all particles share one rotation kept in the tank itself. The angle is held
    // within half a turn either way, so it does not lose precision as time goes by.
    if (tank && (tank->updateFlags & rpPTANKDFLAGCNS2DROTATE) && tank->pTank)
    {
        RwReal rot = RpPTankAtomicGetConstantRotate(tank->pTank) + dt * s->prtRotSpeed;
        if (rot > kPi)
            rot = static_cast<RwReal>(rot - kTwoPi);
        else if (rot < -kPi)
            rot = static_cast<RwReal>(rot + kTwoPi);
        RpPTankAtomicSetConstantRotate(tank->pTank, rot);
    }
    return emt;
}

RpPrtStdEmitter *RpPrtStdEmitterStdEndUpdateCB(RpAtomic *, RpPrtStdEmitter *emt, void *)
{
    RWAPIFUNCTION();
    RWASSERTRETM(rpPrtStdGlobals.offsetEmtStd >= 0, "rpPrtStdGlobals.offsetEmtStd >= 0", nullptr);
    auto *s = _rpPrtStdAt<RpPrtStdEmitterStd>(emt, rpPrtStdGlobals.offsetEmtStd);
    // Runs after emission, which tests the same pair of times. Setting the next time any earlier
    // would make the emission callback find it in the future and emit nothing.
    if (s->currTime >= s->nextEmitTime)
    {
        s->prevEmitTime = s->currTime;
        const RwReal r = _rpPrtStdRand(&s->seed);
        // Counted from the current time, not from the time that was due, so a long frame causes
        // one emission and no catching up. At time 2.0 with a gap of 0.5, a bias of 0.1 and a draw
        // of 0.5, the next emission is due at 2.55.
        s->nextEmitTime = s->currTime + s->emtGap + r * s->emtGapBias;
    }
    return emt;
}

RpPrtStdEmitter *RpPrtStdEmitterStdRenderCB(RpAtomic *, RpPrtStdEmitter *emt, void *)
{
    RWAPIFUNCTION();
    // An emitter with no particles succeeds before its tank is looked at, so it may lack one. With
    // particles, a missing tank is a failure.
    if (emt->prtCount <= 0)
        return emt;
    RpPrtStdEmitterPTank *tank = Prop<RpPrtStdEmitterPTank>(emt, rpPrtStdGlobals.offsetEmtPTank);
    if (!tank)
        return nullptr;
    RWASSERTRETM(tank->pTank, "emtPTank->pTank != NULL", nullptr);
    if (tank->prtCount != 0 && !RpAtomicRender(tank->pTank))
        return nullptr;
    return emt;
}

/* ---- Emission ---- */

namespace
{

// Everything EmitOne needs, gathered once per emission. A null property pointer means the emitter
// gives no range for that part, and the constants in the standard property are used.
struct Emission
{
    RpPrtStdEmitterStd *s;
    RpPrtStdEmitterPrtColor *col;
    RpPrtStdEmitterPrtTexCoords *tex;
    RpPrtStdEmitterPrt2DRotate *rot;
    RpPrtStdEmitterPrtSize *size;
    RpPrtStdEmitterPrtMatrix *mtx;
    RpPrtStdEmitterPTank *tank;
    RwUInt8 *out[kKinds];   /* write positions of the kinds written, else null */
    RwInt32 stride[kKinds];
};

/* One new particle in record prt at point p; writes its tank entries. */
void EmitOne(Emission &e, RwUInt8 *prt, RwUInt32 *seed)
{
    const RpPrtStdGlobals &g = rpPrtStdGlobals;
    const RpPrtStdEmitterStd *s = e.s;
    auto *std = _rpPrtStdAt<RpPrtStdParticleStd>(prt, g.offsetPrtStd);
    // A life of zero or less makes a particle that is dropped on its first update, before its
    // reciprocal is read.
    std->endTime = Ranged(seed, s->prtLife, s->prtLifeBias);
    std->currTime = 0.0f;
    std->invEndTime = 1.0f / std->endTime;

    RwV3d *vel = Prop<RwV3d>(prt, g.offsetPrtVel);
    if (vel)
    {
        // The direction is normalised in the emitter's space and then turned by its matrix, so
        // scaling in that matrix also changes the speed. A class without velocity takes none of
        // these draws.
        RwV3d d = {Ranged(seed, s->prtDir.x, s->prtDirBias.x), 0.0f, 0.0f};
        d.y = Ranged(seed, s->prtDir.y, s->prtDirBias.y);
        d.z = Ranged(seed, s->prtDir.z, s->prtDirBias.z);
        RwV3dNormalize(&d, &d);
        if (s->ltm)
            RwV3dTransformVectors(&d, &d, 1, s->ltm);
        const RwReal speed = Ranged(seed, s->prtSpeed, s->prtSpeedBias);
        RwV3dScale(vel, &d, speed);
    }
    RwV3d p = {Ranged(seed, s->emtPos.x, s->emtSize.x), 0.0f, 0.0f};
    p.y = Ranged(seed, s->emtPos.y, s->emtSize.y);
    p.z = Ranged(seed, s->emtPos.z, s->emtSize.z);
    // The start point is taken to world space once. Particles already emitted therefore do not
    // follow the emitter when it moves later.
    if (s->ltm)
        RwV3dTransformPoints(&p, &p, 1, s->ltm);
    if (RwV3d *pos = Prop<RwV3d>(prt, g.offsetPrtPos))
        *pos = p;
    // The particle's own matrix is applied to its tank entry on each update; identity leaves the
    // orientation unchanged until something sets it.
    if (RwMatrix *m = Prop<RwMatrix>(prt, g.offsetPrtMtx))
        RwMatrixSetIdentity(m);

    // The start size is needed even when the particle stores none, because the tank entry and the
    // matrix rows are written from it.
    RwV2d wh = s->prtSize;
    RwV2d end = wh;
    RpPrtStdParticleSize *psz = Prop<RpPrtStdParticleSize>(prt, g.offsetPrtSze);
    if (e.size)
    {
        wh.x = Ranged(seed, e.size->prtStartSize.x, e.size->prtStartSizeBias.x);
        wh.y = Ranged(seed, e.size->prtStartSize.y, e.size->prtStartSizeBias.y);
        end = wh;
        // End values are drawn only if the particle has somewhere to keep them. Otherwise end
        // equals start and no random numbers are spent.
        if (psz)
        {
            end.x = Ranged(seed, e.size->prtEndSize.x, e.size->prtEndSizeBias.x);
            end.y = Ranged(seed, e.size->prtEndSize.y, e.size->prtEndSizeBias.y);
        }
    }
    if (psz)
    {
        psz->startSize = wh;
        psz->currSize = wh;
        // The update computes start + t * delta. From 2 to 5 the delta is 3, and half way through
        // life the size is 3.5.
        psz->deltaSize = {end.x - wh.x, end.y - wh.y};
    }

    RwRGBAReal c = {static_cast<RwReal>(s->prtColor.red), static_cast<RwReal>(s->prtColor.green),
                    static_cast<RwReal>(s->prtColor.blue), static_cast<RwReal>(s->prtColor.alpha)};
    RpPrtStdParticleColor *pcol = Prop<RpPrtStdParticleColor>(prt, g.offsetPrtCol);
    RwRGBAReal cEnd = c;
    if (e.col)
    {
        c.red = Ranged(seed, e.col->prtStartCol.red, e.col->prtStartColBias.red);
        c.green = Ranged(seed, e.col->prtStartCol.green, e.col->prtStartColBias.green);
        c.blue = Ranged(seed, e.col->prtStartCol.blue, e.col->prtStartColBias.blue);
        c.alpha = Ranged(seed, e.col->prtStartCol.alpha, e.col->prtStartColBias.alpha);
        cEnd = c;
        if (pcol)
        {
            cEnd.red = Ranged(seed, e.col->prtEndCol.red, e.col->prtEndColBias.red);
            cEnd.green = Ranged(seed, e.col->prtEndCol.green, e.col->prtEndColBias.green);
            cEnd.blue = Ranged(seed, e.col->prtEndCol.blue, e.col->prtEndColBias.blue);
            cEnd.alpha = Ranged(seed, e.col->prtEndCol.alpha, e.col->prtEndColBias.alpha);
        }
    }
    if (pcol)
    {
        pcol->startCol = c;
        // Kept as reals, so a channel may run below 0 or above 255 during life; it is cut to a
        // byte only on the way to the tank.
        pcol->deltaCol = {cEnd.red - c.red, cEnd.green - c.green, cEnd.blue - c.blue, cEnd.alpha - c.alpha};
    }

    RwReal rot = 0.0f, rotEnd = 0.0f;
    RpPrtStdParticle2DRotate *prot = Prop<RpPrtStdParticle2DRotate>(prt, g.offsetPrt2DRot);
    if (e.rot)
    {
        // Only the start angle is wrapped. The end is used as drawn, so the change over life can
        // cover more than one turn.
        rot = WrapAngle(Ranged(seed, e.rot->prtStart2DRotate, e.rot->prtStart2DRotateBias));
        rotEnd = rot;
        if (prot)
            rotEnd = Ranged(seed, e.rot->prtEnd2DRotate, e.rot->prtEnd2DRotateBias);
    }
    if (prot)
    {
        prot->initRotate = rot;
        prot->deltaRotate = rotEnd - rot;
    }

    RwReal uv[4] = {s->prtUV[0].u, s->prtUV[0].v, s->prtUV[1].u, s->prtUV[1].v};
    RpPrtStdParticleTexCoords *ptex = Prop<RpPrtStdParticleTexCoords>(prt, g.offsetPrtTex);
    RwReal uvEnd[4] = {uv[0], uv[1], uv[2], uv[3]};
    if (e.tex)
    {
        const RpPrtStdEmitterPrtTexCoords &t = *e.tex;
        const RwReal start[4] = {t.prtStartUV0.u, t.prtStartUV0.v, t.prtStartUV1.u, t.prtStartUV1.v};
        const RwReal startBias[4] = {t.prtStartUV0Bias.u, t.prtStartUV0Bias.v, t.prtStartUV1Bias.u,
                                     t.prtStartUV1Bias.v};
        const RwReal stop[4] = {t.prtEndUV0.u, t.prtEndUV0.v, t.prtEndUV1.u, t.prtEndUV1.v};
        const RwReal stopBias[4] = {t.prtEndUV0Bias.u, t.prtEndUV0Bias.v, t.prtEndUV1Bias.u, t.prtEndUV1Bias.v};
        // End takes the start value first, which leaves a zero delta when the particle stores no
        // coordinates and the second loop is skipped.
        for (int k = 0; k < 4; k++)
            uv[k] = uvEnd[k] = Ranged(seed, start[k], startBias[k]);
        if (ptex)
            for (int k = 0; k < 4; k++)
                uvEnd[k] = Ranged(seed, stop[k], stopBias[k]);
    }
    if (ptex)
    {
        ptex->startUV0 = {uv[0], uv[1]};
        ptex->startUV1 = {uv[2], uv[3]};
        ptex->deltaUV0 = {uvEnd[0] - uv[0], uvEnd[1] - uv[1]};
        ptex->deltaUV1 = {uvEnd[2] - uv[2], uvEnd[3] - uv[3]};
    }

    // The particle record is complete at this point. The rest only mirrors it into the tank, so an
    // emitter without one still has working particles.
    if (!e.tank)
        return;
    // The name is a reference to the stored write position, so advancing it moves the next
    // particle of this emission to the next entry. Kinds not selected for emission have a null
    // position and are skipped.
    if (RwUInt8 *&o = e.out[kPos]; o)
    {
        std::memcpy(o, &p, sizeof(p));
        o += e.stride[kPos];
    }
    if (RwUInt8 *&o = e.out[kMtx]; o)
    {
        RwMatrix m;
        RwMatrixSetIdentity(&m);
        if (e.mtx)
        {
            RwV3d a = {Ranged(seed, e.mtx->prtPosMtxAt.x, e.mtx->prtPosMtxAtBias.x), 0.0f, 0.0f};
            a.y = Ranged(seed, e.mtx->prtPosMtxAt.y, e.mtx->prtPosMtxAtBias.y);
            a.z = Ranged(seed, e.mtx->prtPosMtxAt.z, e.mtx->prtPosMtxAtBias.z);
            RwV3d u = {Ranged(seed, e.mtx->prtPosMtxUp.x, e.mtx->prtPosMtxUpBias.x), 0.0f, 0.0f};
            u.y = Ranged(seed, e.mtx->prtPosMtxUp.y, e.mtx->prtPosMtxUpBias.y);
            u.z = Ranged(seed, e.mtx->prtPosMtxUp.z, e.mtx->prtPosMtxUpBias.z);
            RwV3dNormalize(&a, &a);
            RwV3dNormalize(&u, &u);
            m.at = a;
            // Right and up are rebuilt from the at direction, so the three rows stay perpendicular
            // even if the drawn up vector was not. With at (0,0,1) and up (0,1,0), right becomes
            // (-1,0,0) and up comes back as (0,1,0).
            RwV3dCrossProduct(&m.right, &a, &u);
            RwV3dCrossProduct(&m.up, &m.right, &a);
        }
        auto *dst = reinterpret_cast<RwMatrix *>(o);
        // Width and height are carried in the lengths of these two rows. The update relies on that
        // when it rescales them by the ratio of new to old size.
        RwV3dScale(&dst->right, &m.right, wh.x);
        RwV3dScale(&dst->up, &m.up, wh.y);
        dst->at = m.at;
        dst->pos = p;
        o += e.stride[kMtx];
    }
    if (RwUInt8 *&o = e.out[kSize]; o)
    {
        std::memcpy(o, &wh, sizeof(wh));
        o += e.stride[kSize];
    }
    if (RwUInt8 *&o = e.out[kCol]; o)
    {
        const RwRGBA bytes = {ColourByte(c.red), ColourByte(c.green), ColourByte(c.blue), ColourByte(c.alpha)};
        std::memcpy(o, &bytes, sizeof(bytes));
        o += e.stride[kCol];
    }
    if (RwUInt8 *&o = e.out[kUV]; o)
    {
        std::memcpy(o, uv, sizeof(uv));
        o += e.stride[kUV];
    }
    if (RwUInt8 *&o = e.out[kRot]; o)
    {
        std::memcpy(o, &rot, sizeof(rot));
        o += e.stride[kRot];
    }
}

} // namespace

RpPrtStdEmitter *RpPrtStdEmitterStdEmitCB(RpAtomic *, RpPrtStdEmitter *emt, void *)
{
    RWAPIFUNCTION();
    const RpPrtStdGlobals &g = rpPrtStdGlobals;
    RWASSERTRETM(g.offsetEmtStd >= 0, "rpPrtStdGlobals.offsetEmtStd >= 0", nullptr);
    RWASSERTRETM(g.offsetPrtStd >= 0, "rpPrtStdGlobals.offsetPrtStd >= 0", nullptr);
    Emission e{};
    e.s = _rpPrtStdAt<RpPrtStdEmitterStd>(emt, g.offsetEmtStd);
    // Most frames can end here, before any draw, so the seed stays as it was.
    if (e.s->currTime < e.s->nextEmitTime)
        return emt;
    e.col = Prop<RpPrtStdEmitterPrtColor>(emt, g.offsetEmtPrtCol);
    e.tex = Prop<RpPrtStdEmitterPrtTexCoords>(emt, g.offsetEmtPrtTex);
    e.rot = Prop<RpPrtStdEmitterPrt2DRotate>(emt, g.offsetEmtPrt2DRot);
    e.size = Prop<RpPrtStdEmitterPrtSize>(emt, g.offsetEmtPrtSze);
    e.mtx = Prop<RpPrtStdEmitterPrtMatrix>(emt, g.offsetEmtPrtMtx);
    e.tank = Prop<RpPrtStdEmitterPTank>(emt, g.offsetEmtPTank);

    // Works on a copy that is stored only after particles were made. Leaving early keeps the old
    // seed, so the next attempt draws the same count.
    RwUInt32 seed = e.s->seed;
    const RwReal r = _rpPrtStdRand(&seed);
    // Summed in 64 bits so that two large values cannot overflow. With a count of 20, a bias of 10
    // and a draw of 0.55, the product 5.5 is cut to 5 and 25 particles are asked for.
    RwInt64 count = static_cast<RwInt64>(e.s->emtCount) + TruncToInt32(r * static_cast<RwReal>(e.s->emtCountBias));
    if (e.tank)
    {
        /* Room left in the tank: it may still hold particles of batches already dropped. */
        const RwInt32 used = emt->prtCount > e.tank->prtCount ? emt->prtCount : e.tank->prtCount;
        // The request is cut to the free entries: with 100 in all and 90 used, 25 becomes 10. A
        // full tank gives zero or less, which ends the emission as a success.
        if (count > static_cast<RwInt64>(e.tank->maxPrt) - used)
            count = static_cast<RwInt64>(e.tank->maxPrt) - used;
    }
    if (count <= 0)
        return emt;
    RwInt32 n = count > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<RwInt32>(count);
    RpPrtStdParticleBatch *batch = emt->activeBatches;
    // Only the newest batch is tried, and a group is not split across batches. With 40 of 50
    // places taken and 20 wanted, a new batch is started; with 80 wanted, the new batch takes 50
    // and the other 30 are not emitted.
    if (!batch || static_cast<RwInt64>(batch->prtCount) + n > batch->capacity)
    {
        batch = RpPrtStdEmitterNewParticleBatch(emt);
        if (!batch)
            return nullptr;
        batch->newPrtIndex = 0;
        batch->prtCount = 0;
        if (n > batch->capacity)
            n = batch->capacity;
        if (n <= 0)
            return emt;
    }
    RwInt32 block[kKinds];
    if (e.tank)
    {
        Blocks(e.tank, block);
        for (int kind = 0; kind < kKinds; kind++)
            if (block[kind] >= 0 && (e.tank->emitFlags & kKindBits[kind]))
            {
                // Positions start where the update left the write pointers, just past the last
                // survivor, so new entries follow without a gap.
                e.out[kind] = e.tank->dataOut[block[kind]];
                e.stride[kind] = e.tank->dataStride[block[kind]];
            }
    }
    const size_t size = static_cast<size_t>(emt->prtClass->objSize);
    RwUInt8 *first = reinterpret_cast<RwUInt8 *>(batch) + batch->prtOffset;
    // New records go after the ones already in the batch. The count is raised only after the loop,
    // so the index stays right throughout.
    for (RwInt32 i = 0; i < n; i++)
        EmitOne(e, first + static_cast<size_t>(batch->prtCount + i) * size, &seed);
    if (e.tank)
    {
        e.tank->prtCount += n;
        // The advanced positions go back to the tank, so a further emission callback of this
        // emitter would continue behind these entries.
        for (int kind = 0; kind < kKinds; kind++)
            if (e.out[kind])
                e.tank->dataOut[block[kind]] = e.out[kind];
    }
    // Set from the old count, so the new particles are those from this index up to the new count.
    batch->newPrtIndex = batch->prtCount;
    batch->prtCount += n;
    emt->prtCount += n;
    e.s->seed = seed;
    return emt;
}

/* ---- Particle update ---- */

namespace
{

// Separate read and write positions into the same tank entries. The read side passes every
// particle of the batch, the write side only the survivors.
struct TankWalk
{
    RwInt32 block[kKinds];
    RwUInt8 *in[kKinds] = {};
    RwUInt8 *out[kKinds] = {};
    RwInt32 stride[kKinds] = {};
    bool write[kKinds] = {};
};

void UpdateMatrix(TankWalk &w, const RwMatrix *prtMtx, const RwMatrix *me, const RwV3d &move, bool hasSize,
                  RwReal sx, RwReal sy)
{
    auto *in = reinterpret_cast<RwMatrix *>(w.in[kMtx]);
    auto *out = reinterpret_cast<RwMatrix *>(w.out[kMtx]);
    // The particle's own matrix wins over the emitter's constant one. With neither, the entry is
    // only moved and rescaled.
    const RwMatrix *m = prtMtx ? prtMtx : me;
    if (m)
    {
        // The position is saved and zeroed so that the product turns only the orientation about
        // the particle itself. It is added back below together with the step and whatever
        // translation the applied matrix has.
        const RwV3d pos = in->pos;
        in->pos = {0.0f, 0.0f, 0.0f};
        if (hasSize)
        {
            RwV3dScale(&in->right, &in->right, sx);
            RwV3dScale(&in->up, &in->up, sy);
        }
        /* The rows were just written by hand and no one keeps the tank's flags
         * word: a stale identity bit there would make the product a copy. */
        RwMatrixUpdate(in);
        // Input and output are the same entry until the first particle has been dropped, so the
        // product goes through a temporary.
        RwMatrix tmp;
        RwMatrixMultiply(&tmp, in, m);
        RwMatrixCopy(out, &tmp);
        out->pos = {out->pos.x + pos.x + move.x, out->pos.y + pos.y + move.y, out->pos.z + pos.z + move.z};
        return;
    }
    // Needed only when entries are being closed up; otherwise the rows are already in place.
    if (out != in)
    {
        out->right = in->right;
        out->flags = in->flags;
        out->up = in->up;
        out->at = in->at;
    }
    if (hasSize)
    {
        RwV3dScale(&out->right, &out->right, sx);
        RwV3dScale(&out->up, &out->up, sy);
    }
    out->pos = {in->pos.x + move.x, in->pos.y + move.y, in->pos.z + move.z};
}

} // namespace

RpPrtStdParticleBatch *RpPrtStdParticleStdUpdateCB(RpPrtStdEmitter *emt, RpPrtStdParticleBatch *prtBatch, void *data)
{
    RWAPIFUNCTION();
    const RpPrtStdGlobals &g = rpPrtStdGlobals;
    RWASSERTRETM(g.offsetEmtStd >= 0, "rpPrtStdGlobals.offsetEmtStd >= 0", nullptr);
    RWASSERTRETM(g.offsetPrtStd >= 0, "rpPrtStdGlobals.offsetPrtStd >= 0", nullptr);
    RWASSERTRETM(data, "data", nullptr);
    const RwReal dt = *static_cast<const RwReal *>(data);
    const RpPrtStdEmitterStd *s = _rpPrtStdAt<RpPrtStdEmitterStd>(emt, g.offsetEmtStd);
    const RpPrtStdEmitterPrtMatrix *em = Prop<RpPrtStdEmitterPrtMatrix>(emt, g.offsetEmtPrtMtx);
    // The constant matrix counts only when its flags are set; otherwise it is treated as absent.
    const RwMatrix *me = em && em->flags ? &em->prtCnsMtx : nullptr;
    const RwV3d centre = s->ltm ? s->ltm->pos : RwV3d{0.0f, 0.0f, 0.0f};
    RwReal d2 = 0.0f;
    RpPrtStdEmitterPTank *tank = Prop<RpPrtStdEmitterPTank>(emt, g.offsetEmtPTank);
    TankWalk w;
    if (tank)
    {
        Blocks(tank, w.block);
        for (int kind = 0; kind < kKinds; kind++)
            if (w.block[kind] >= 0)
            {
                const bool update = (tank->updateFlags & kKindBits[kind]) != 0;
                w.in[kind] = tank->dataIn[w.block[kind]];
                w.out[kind] = tank->dataOut[w.block[kind]];
                // A kind that is not updated gets a stride of 0, so its positions stay put through
                // the walk and go back to the tank unchanged.
                w.stride[kind] = update ? tank->dataStride[w.block[kind]] : 0;
                w.write[kind] = update && w.in[kind] && w.out[kind];
            }
    }
    const size_t size = static_cast<size_t>(emt->prtClass->objSize);
    RwUInt8 *first = reinterpret_cast<RwUInt8 *>(prtBatch) + prtBatch->prtOffset;
    RwInt32 live = 0;
    for (RwInt32 i = 0; i < prtBatch->prtCount; i++)
    {
        RwUInt8 *prt = first + static_cast<size_t>(i) * size;
        auto *std = _rpPrtStdAt<RpPrtStdParticleStd>(prt, g.offsetPrtStd);
        // Age is tested before it is advanced, so a particle shows its end values for one frame.
        // With a life of 1.0, an age of 0.98 and a step of 0.033, t is held at 1; on the next
        // update the particle is dropped.
        if (std->currTime < std->endTime)
        {
            std->currTime += dt;
            RwReal t = std->currTime * std->invEndTime;
            if (t > 1.0f)
                t = 1.0f;
            RwV3d *vel = Prop<RwV3d>(prt, g.offsetPrtVel);
            RwV3d *pos = Prop<RwV3d>(prt, g.offsetPrtPos);
            RpPrtStdParticleSize *sz = Prop<RpPrtStdParticleSize>(prt, g.offsetPrtSze);
            RwV2d before = {0.0f, 0.0f};
            // Velocity takes up the force first, and the position then moves with the new
            // velocity. The tank step further down uses the same value, so record and tank stay
            // together.
            if (vel)
                *vel = {vel->x + dt * s->force.x, vel->y + dt * s->force.y, vel->z + dt * s->force.z};
            if (vel && pos)
                *pos = {pos->x + dt * vel->x, pos->y + dt * vel->y, pos->z + dt * vel->z};
            if (sz)
            {
                // The old size is kept because the matrix rows still carry it and the ratio below
                // needs both.
                before = sz->currSize;
                sz->currSize = {sz->startSize.x + t * sz->deltaSize.x, sz->startSize.y + t * sz->deltaSize.y};
            }
            // Survivors close up over dropped particles. If particle 1 of 0, 1 and 2 has expired,
            // particle 2 moves to slot 1, and its tank entries move the same way.
            RwUInt8 *slot = first + static_cast<size_t>(live) * size;
            if (slot != prt)
            {
                std::memmove(slot, prt, size);
                prt = slot;
                // Pointers used later have to be taken again after the move, since the old ones
                // name the slot the particle has left.
                vel = Prop<RwV3d>(prt, g.offsetPrtVel);
                sz = Prop<RpPrtStdParticleSize>(prt, g.offsetPrtSze);
            }
            const RwV3d move = vel ? RwV3d{dt * vel->x, dt * vel->y, dt * vel->z} : RwV3d{0.0f, 0.0f, 0.0f};
            if (tank)
            {
                if (w.write[kPos])
                {
                    auto *in = reinterpret_cast<RwV3d *>(w.in[kPos]);
                    auto *out = reinterpret_cast<RwV3d *>(w.out[kPos]);
                    if (vel)
                    {
                        *out = {in->x + move.x, in->y + move.y, in->z + move.z};
                        const RwReal dd = Dist2(*out, centre);
                        // Keeps the largest squared distance in this batch for the emitter's
                        // bounding radius.
                        d2 = dd > d2 ? dd : d2;
                    }
                    else if (out != in)
                        *out = *in;
                    w.out[kPos] += w.stride[kPos];
                }
                if (w.write[kMtx])
                {
                    // The rows are already as long as the old size, so they are multiplied by new
                    // over old: growing from 2 to 3 gives 1.5. An old size of zero gives 1 rather
                    // than a division by zero.
                    const RwReal sx = sz && before.x != 0.0f ? sz->currSize.x / before.x : 1.0f;
                    const RwReal sy = sz && before.y != 0.0f ? sz->currSize.y / before.y : 1.0f;
                    UpdateMatrix(w, Prop<RwMatrix>(prt, g.offsetPrtMtx), me, move, sz != nullptr, sx, sy);
                    const RwReal dd = Dist2(reinterpret_cast<RwMatrix *>(w.out[kMtx])->pos, centre);
                    d2 = dd > d2 ? dd : d2;
                    w.out[kMtx] += w.stride[kMtx];
                }
                if (w.write[kSize])
                {
                    if (sz)
                    {
                        const RwV2d v = {sz->startSize.x + t * sz->deltaSize.x, sz->startSize.y + t * sz->deltaSize.y};
                        std::memcpy(w.out[kSize], &v, sizeof(v));
                    }
                    else if (w.out[kSize] != w.in[kSize])
                        std::memcpy(w.out[kSize], w.in[kSize], sizeof(RwV2d));
                    w.out[kSize] += w.stride[kSize];
                }
                if (w.write[kCol])
                {
                    if (const auto *c = Prop<RpPrtStdParticleColor>(prt, g.offsetPrtCol))
                    {
                        // Recomputed from the start colour each frame rather than added up, so
                        // rounding to bytes does not build up over the particle's life.
                        const RwRGBA v = {ColourByte(c->startCol.red + t * c->deltaCol.red),
                                          ColourByte(c->startCol.green + t * c->deltaCol.green),
                                          ColourByte(c->startCol.blue + t * c->deltaCol.blue),
                                          ColourByte(c->startCol.alpha + t * c->deltaCol.alpha)};
                        std::memcpy(w.out[kCol], &v, sizeof(v));
                    }
                    else if (w.out[kCol] != w.in[kCol])
                        std::memcpy(w.out[kCol], w.in[kCol], sizeof(RwRGBA));
                    w.out[kCol] += w.stride[kCol];
                }
                if (w.write[kUV])
                {
                    if (const auto *x = Prop<RpPrtStdParticleTexCoords>(prt, g.offsetPrtTex))
                    {
                        const RwReal v[4] = {x->startUV0.u + t * x->deltaUV0.u, x->startUV0.v + t * x->deltaUV0.v,
                                             x->startUV1.u + t * x->deltaUV1.u, x->startUV1.v + t * x->deltaUV1.v};
                        std::memcpy(w.out[kUV], v, sizeof(v));
                    }
                    else if (w.out[kUV] != w.in[kUV])
                        std::memcpy(w.out[kUV], w.in[kUV], 16);
                    w.out[kUV] += w.stride[kUV];
                }
                if (w.write[kRot])
                {
                    if (const auto *x = Prop<RpPrtStdParticle2DRotate>(prt, g.offsetPrt2DRot))
                    {
                        const RwReal v = x->initRotate + t * x->deltaRotate;
                        std::memcpy(w.out[kRot], &v, sizeof(v));
                    }
                    else if (w.out[kRot] != w.in[kRot])
                        std::memcpy(w.out[kRot], w.in[kRot], sizeof(RwReal));
                    w.out[kRot] += w.stride[kRot];
                }
            }
            live++;
        }
        // The read side moves on for expired particles too, while the write side moved only for
        // survivors. That difference is what removes dead entries from the tank.
        for (int kind = 0; kind < kKinds; kind++)
            if (w.in[kind])
                w.in[kind] += w.stride[kind];
    }
    // May become zero; the batch is then retired by the next particle update pass unless emission
    // fills it first.
    prtBatch->prtCount = live;
    if (tank)
    {
        // Adds to the count instead of setting it, because each batch runs this callback in turn
        // on the same tank. The positions written back let the next batch go on where this one
        // ended.
        tank->prtCount += live;
        for (int kind = 0; kind < kKinds; kind++)
            if (w.block[kind] >= 0)
            {
                tank->dataIn[w.block[kind]] = w.in[kind];
                tank->dataOut[w.block[kind]] = w.out[kind];
            }
    }
    // Still squared, like the field it is compared with during the pass, so the widest batch
    // decides the radius.
    if (d2 > emt->boundRadius)
        emt->boundRadius = d2;
    return prtBatch;
}
