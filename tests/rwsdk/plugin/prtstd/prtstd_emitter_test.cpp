// Emitters and the standard behaviour: the alive flag, batch recycling,
// clones, the generator, emission counts and limits, interpolation and
// compaction into the tank, colour bytes, the constant rotation, and the
// tank the standard classes make or are linked to.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "prtstd_fixture.h"

namespace ostelin::test
{
namespace
{

// Steps emitters by a fixed time and checks what lands in their particle batches and in the tank.
// The dust tests start the engine, make an emitter, overwrite fields of its standard property,
// step it and then read the batches or a locked tank array back. Changes to counts, gaps and lives
// have to come before the step, because a burst takes them from the property while it is emitted.
// Other tests build their own classes to reach tank creation, linking, failing callbacks and
// reference counts.
constexpr RwReal kDt = 1.0f / 60.0f;

// The base fixture destroys m_Atomic before the engine stops, and m_Emt is reached through that
// atomic, so neither is freed here. Step needs m_Atomic and Particle needs m_Emt, set by MakeDust
// or by the test itself.
class PrtStdEmitterTest : public PrtStdTest
{
  protected:
    RpAtomic *m_Atomic = nullptr;
    RpPrtStdEmitter *m_Emt = nullptr;

    // The dust emitter, started; its first emission happens in the first update.
    void MakeDust()
    {
        ASSERT_TRUE(Start(false));
        m_Atomic = Dust();
        ASSERT_NE(nullptr, m_Atomic);
        m_Emt = RpPrtStdAtomicGetEmitter(m_Atomic);
    }

    // The update takes the time step by address and returns null on failure, which becomes false
    // here.
    bool Step(RwReal dt = kDt) { return RpPrtStdAtomicUpdate(m_Atomic, &dt) != nullptr; }

    // Particles lie in one block behind the batch header: the first is prtOffset bytes from the
    // batch's start and each next one objSize bytes further. The index is not checked, and a
    // pointer names a slot rather than a particle, since compaction moves survivors to lower
    // slots.
    RpPrtStdParticleStd *Particle(RpPrtStdParticleBatch *batch, RwInt32 i)
    {
        return reinterpret_cast<RpPrtStdParticleStd *>(reinterpret_cast<RwUInt8 *>(batch) + batch->prtOffset +
                                                       i * m_Emt->prtClass->objSize);
    }

    // The batches form a closed ring through next, so the walk ends on meeting the head again, not
    // on null. The do loop counts the head before that comparison; an empty list is a null head
    // and gives 0.
    static RwInt32 RingSize(RpPrtStdParticleBatch *head)
    {
        if (!head)
            return 0;
        RwInt32 n = 0;
        RpPrtStdParticleBatch *b = head;
        do
        {
            n++;
            b = b->next;
        } while (b != head);
        return n;
    }
};

// One draw multiplies the state, adds 907633515 and maps the new state from 0..2^32 to -1..1. From
// seed 1 the state 0x41CCE7A0 is about 0.257033 of 2^32, and 2 x 0.257033 - 1 gives -0.485934. The
// second half runs the step backwards, taking off the increment and multiplying by the inverse, to
// find the seed whose next state is 0xFFFFFFFF.
TEST_F(PrtStdEmitterTest, GeneratorFirstDraw)
{
    RwUInt32 s = 1;
    const RwReal r = _rpPrtStdRand(&s);
    EXPECT_EQ(0x41CCE7A0u, s);
    EXPECT_NEAR(-0.485934f, r, 1e-6f);
    // The largest states round to 2^32 in single precision and give exactly 1.
    s = 0xFFFFFFFFu - 907633515u;
    s = static_cast<RwUInt32>(s * 592883229u); // inverse of the multiplier
    const RwReal top = _rpPrtStdRand(&s);
    EXPECT_EQ(0xFFFFFFFFu, s);
    EXPECT_EQ(1.0f, top);
}

// nextEmitTime starts at 0, so the first step already emits. The emission is stamped with the time
// after the step, kDt, and the next one falls a gap of 0.05 +- 0.02 s later.
TEST_F(PrtStdEmitterTest, CreateDefaultsAndFirstEmission)
{
    MakeDust();
    EXPECT_EQ(0x7Fu, m_Emt->flag);
    RpPrtStdEmitterStd *s = Std(m_Emt);
    EXPECT_EQ(1u, s->seed);
    EXPECT_EQ(0.0f, s->nextEmitTime);
    ASSERT_TRUE(Step());
    EXPECT_GT(m_Emt->prtCount, 0);
    // The same count is kept in three places, the emitter, its tank property and the tank itself,
    // and they must agree after an update.
    EXPECT_EQ(m_Emt->prtCount, TankProp(m_Emt)->prtCount);
    EXPECT_EQ(m_Emt->prtCount, RpPTankAtomicGetActiveParticlesCount(TankProp(m_Emt)->pTank));
    EXPECT_EQ(kDt, s->prevEmitTime);
    EXPECT_GE(s->nextEmitTime, kDt + 0.05f - 0.02f);
    EXPECT_LE(s->nextEmitTime, kDt + 0.05f + 0.02f);
    // The property holds the address of the frame's own matrix, not a copy, so this compares
    // pointers.
    EXPECT_EQ(RwFrameGetLTM(RpAtomicGetFrame(m_Atomic)), s->ltm);
}

// Clearing the alive flag is a pause, not an error: update and render still return non-null, while
// the particle count and ages stay as they were.
TEST_F(PrtStdEmitterTest, NotAliveNeitherUpdatesNorRenders)
{
    MakeDust();
    ASSERT_TRUE(Step());
    const RwInt32 count = m_Emt->prtCount;
    // Copied by value because an update ages particles in place; a pointer would compare the
    // particle with itself.
    RpPrtStdParticleStd before = *Particle(m_Emt->activeBatches, 0);
    m_Emt->flag &= ~rpPRTSTDEMITTERFLAGALIVE;
    ASSERT_TRUE(Step());
    EXPECT_EQ(count, m_Emt->prtCount);
    EXPECT_EQ(before.currTime, Particle(m_Emt->activeBatches, 0)->currTime);
    EXPECT_EQ(m_Emt, _rpPrtStdEmitterRender(m_Atomic, m_Emt, nullptr));
}

// The expected set fits a bias that is cut toward zero before it is added to 3. With r = -1 the
// bias 2r is -2 and gives 1; r between -1 and -0.5 gives 2, r within 0.5 of zero gives 3, and r
// from 0.5 up gives 4. Only r = 1 exactly would give 5, and no seed listed here draws it.
TEST_F(PrtStdEmitterTest, EmissionCountsStayWithinTheirRange)
{
    MakeDust();
    RpPrtStdEmitterStd *s = Std(m_Emt);
    std::set<RwInt32> seen;
    // With these two flags off a step still emits, and it does so on every pass of the loop below
    // without nextEmitTime being set back.
    m_Emt->flag &= ~(rpPRTSTDEMITTERFLAGUPDATE | rpPRTSTDEMITTERFLAGUPDATEPARTICLE);
    // Seed 2526741217 draws state 0, r = -1: the one way to a single particle.
    std::vector<RwUInt32> seeds = {2526741217u};
    for (RwUInt32 seed = 1; seed < 400; seed++)
        seeds.push_back(seed);
    for (RwUInt32 seed : seeds)
    {
        // Dropping the batches clears the emitter's count but not the tank property's, which is
        // cleared by hand. Otherwise 400 bursts would soon fill the 200 places and later seeds
        // would emit nothing.
        RpPrtStdEmitterDestroyParticleBatch(m_Emt);
        TankProp(m_Emt)->prtCount = 0;
        s->seed = seed;
        ASSERT_TRUE(Step());
        seen.insert(m_Emt->prtCount);
    }
    EXPECT_EQ((std::set<RwInt32>{1, 2, 3, 4}), seen);
}

// An emission that is due but finds no room returns the emitter as a success and draws no random
// number, so a full tank does not shift the sequence of later bursts.
TEST_F(PrtStdEmitterTest, FullTankTakesNothingAndKeepsTheSeed)
{
    MakeDust();
    _rpPrtStdEmitterGetPropOffset(m_Emt);
    ASSERT_TRUE(Step());
    RpPrtStdEmitterPTank *tank = TankProp(m_Emt);
    // Lowering the limit to the present count makes the tank full without having to emit 200
    // particles.
    tank->maxPrt = m_Emt->prtCount;
    RpPrtStdEmitterStd *s = Std(m_Emt);
    // Makes an emission due, so that the full tank is the only reason left for emitting nothing.
    s->currTime = s->nextEmitTime;
    const RwUInt32 seed = s->seed;
    const RwInt32 count = m_Emt->prtCount;
    ASSERT_EQ(m_Emt, RpPrtStdEmitterStdEmitCB(m_Atomic, m_Emt, nullptr));
    EXPECT_EQ(count, m_Emt->prtCount);
    EXPECT_EQ(seed, s->seed);
}

TEST_F(PrtStdEmitterTest, DroppedBatchesLeaveTheTankFullUntilItEmpties)
{
    // Particles written last frame stay in the tank after the emitter's batches are dropped;
    // the next emission must not append past the tank's blocks.
    MakeDust();
    // One burst of exactly 6 fills a tank of 6, so no place is left for the second emission.
    Std(m_Emt)->maxPrt = 6;
    Std(m_Emt)->emtCount = 6;
    Std(m_Emt)->emtCountBias = 0;
    ASSERT_TRUE(Step());
    ASSERT_EQ(6, TankProp(m_Emt)->prtCount);
    // Setting the class again drops the batches, which puts the emitter's count at 0 while the
    // tank property still says 6. Room is judged by the tank's count, so the emission forced below
    // adds nothing.
    RpPrtStdEmitterSetPClass(m_Emt, m_Emt->prtClass, 20);
    EXPECT_EQ(0, m_Emt->prtCount);
    Std(m_Emt)->nextEmitTime = 0.0f;
    ASSERT_TRUE(Step());
    EXPECT_EQ(6, TankProp(m_Emt)->prtCount);
    EXPECT_EQ(0, m_Emt->prtCount);
}

// A burst is not split over two batches. The first batch holds 3 of 4, so a burst of 7 does not
// fit its one free slot; a new batch goes to the head of the ring and takes 4, and the other 3 are
// lost. The total is therefore 3 + 4 = 7, not 10.
TEST_F(PrtStdEmitterTest, BurstTooBigGoesToANewBatchCutToItsCapacity)
{
    MakeDust();
    RpPrtStdEmitterSetPClass(m_Emt, m_Emt->prtClass, 4);
    RpPrtStdEmitterStd *s = Std(m_Emt);
    s->emtCount = 3;
    s->emtCountBias = 0;
    ASSERT_TRUE(Step());
    EXPECT_EQ(1, RingSize(m_Emt->activeBatches));
    s->emtCount = 7;
    s->nextEmitTime = 0.0f;
    ASSERT_TRUE(Step());
    EXPECT_EQ(2, RingSize(m_Emt->activeBatches));
    EXPECT_EQ(4, m_Emt->activeBatches->prtCount);
    // newPrtIndex is the slot where the latest burst begins, which is 0 in a batch that was empty.
    EXPECT_EQ(0, m_Emt->activeBatches->newPrtIndex);
    EXPECT_EQ(7, m_Emt->prtCount);
}

// A batch whose last particle dies moves from the active ring to the free list after its destroy
// callback. Asking for a new batch takes it from there, at the same address, and runs the create
// callback again, so the callbacks must cope with running more than once on one batch.
TEST_F(PrtStdEmitterTest, EmptiedBatchIsRecycledWithItsCallbacksRerun)
{
    MakeDust();
    // Static because lambdas that become plain function pointers cannot capture locals. They are
    // reset explicitly since statics outlive one run of the test.
    static int s_Creates, s_Destroys;
    s_Creates = s_Destroys = 0;
    RpPrtStdParticleCallBackArray cb = {RpPrtStdParticleStdUpdateCB,
                                        nullptr,
                                        [](RpPrtStdEmitter *, RpPrtStdParticleBatch *b, void *) {
                                            s_Creates++;
                                            return b;
                                        },
                                        [](RpPrtStdEmitter *, RpPrtStdParticleBatch *b, void *) {
                                            s_Destroys++;
                                            return b;
                                        },
                                        nullptr,
                                        nullptr,
                                        nullptr};
    // The callbacks are set before the first step, since the first batch is made there and its
    // creation has to be counted.
    RpPrtStdPClassSetCallBack(m_Emt->prtClass, 1, &cb);
    RpPrtStdEmitterStd *s = Std(m_Emt);
    s->emtCountBias = 0;
    s->prtLifeBias = 0.0f;
    // A gap of 100 s prevents a second burst that would keep the batch alive. Every particle lives
    // exactly 0.3 s, about 18 steps, so the 30 steps allowed below are enough to empty it.
    s->emtGap = 100.0f;
    s->emtGapBias = 0.0f;
    ASSERT_TRUE(Step());
    RpPrtStdParticleBatch *first = m_Emt->activeBatches;
    EXPECT_EQ(1, s_Creates);
    for (int i = 0; i < 30 && m_Emt->activeBatches; i++)
        ASSERT_TRUE(Step());
    EXPECT_EQ(nullptr, m_Emt->activeBatches);
    EXPECT_EQ(first, m_Emt->freeBatches);
    EXPECT_EQ(1, s_Destroys);
    EXPECT_EQ(first, RpPrtStdEmitterNewParticleBatch(m_Emt));
    EXPECT_EQ(nullptr, m_Emt->freeBatches);
    EXPECT_EQ(2, s_Creates);
}

// A clone copies settings, not contents: it shares the particle class and repeats the standard
// property byte for byte, seed included, but starts without batches and without a tank. Because
// its tank pointer is null, destroying the clone cannot destroy the source's tank.
TEST_F(PrtStdEmitterTest, CloneHasNoParticlesAndTheSameState)
{
    MakeDust();
    ASSERT_TRUE(Step());
    RpPrtStdEmitter *copy = RpPrtStdEmitterClone(m_Emt);
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(0, copy->prtCount);
    EXPECT_EQ(nullptr, copy->activeBatches);
    EXPECT_EQ(m_Emt->flag, copy->flag);
    EXPECT_EQ(m_Emt->prtPerBatch, copy->prtPerBatch);
    EXPECT_EQ(m_Emt->prtClass, copy->prtClass);
    EXPECT_EQ(0, std::memcmp(Std(m_Emt), Std(copy), sizeof(RpPrtStdEmitterStd)));
    EXPECT_EQ(nullptr, TankProp(copy)->pTank);
    EXPECT_EQ(TankProp(m_Emt)->updateFlags, TankProp(copy)->updateFlags);
    EXPECT_TRUE(RpPrtStdEmitterDestroy(copy));
}

// Three particles are rewritten by hand to cover truncation, death and the end of life in one
// update. Age is tested before it is advanced: life 0 dies at once, since 0 is not below 0, while
// life kDt / 2 is still alive at age 0, is aged past its end and is drawn once more at its end
// values.
TEST_F(PrtStdEmitterTest, InterpolationStopsAtTheEndAndColoursTruncateAndWrap)
{
    MakeDust();
    RpPrtStdEmitterStd *s = Std(m_Emt);
    s->emtCount = 3;
    s->emtCountBias = 0;
    s->emtGap = 100.0f;
    ASSERT_TRUE(Step());
    ASSERT_EQ(3, m_Emt->prtCount);
    RpPrtStdParticleBatch *batch = m_Emt->activeBatches;
    const RwInt32 colOffset = RpPrtStdPropTabGetPropOffset(m_Emt->prtClass->propTab, 2);
    struct Case
    {
        RwReal life;   // endTime; 0 kills the particle at the next update
        RwReal start;  // red at the start
        RwReal delta;  // red change over life
        RwUInt8 red;   // the tank's red after one update
    };
    // Red 254.9 is cut to 254, not rounded to 255. The last particle has an age of twice its life
    // after the step; without the hold at 1 its red would be 200 + 2 x 56.7 = 313.4, which wraps
    // to 57 instead of 0.
    const Case cases[] = {{10.0f, 254.9f, 0.0f, 254}, {0.0f, 0.0f, 0.0f, 0}, {kDt / 2, 200.0f, 56.7f, 0}};
    for (RwInt32 i = 0; i < 3; i++)
    {
        RpPrtStdParticleStd *p = Particle(batch, i);
        p->currTime = 0.0f;
        p->endTime = cases[i].life;
        // The inverse is stored beside the life and has to be changed with it; the zero life gets
        // 0 to avoid a division by zero.
        p->invEndTime = cases[i].life > 0.0f ? 1.0f / cases[i].life : 0.0f;
        auto *col = reinterpret_cast<RpPrtStdParticleColor *>(reinterpret_cast<RwUInt8 *>(p) + colOffset);
        col->startCol.red = cases[i].start;
        col->deltaCol.red = cases[i].delta;
    }
    // Read back before the step because compaction then moves this particle from slot 2 to slot 1.
    const RwReal third = Particle(batch, 2)->endTime;
    ASSERT_TRUE(Step());
    // The middle one died: the others stay packed in order, first in the tank.
    ASSERT_EQ(2, batch->prtCount);
    EXPECT_EQ(10.0f, Particle(batch, 0)->endTime);
    EXPECT_EQ(third, Particle(batch, 1)->endTime);
    ASSERT_EQ(2, TankProp(m_Emt)->prtCount);
    RpPTankLockRecord rec{};
    ASSERT_TRUE(RpPTankAtomicLock(TankProp(m_Emt)->pTank, &rec, rpPTANKDFLAGCOLOR, rpPTANKLFLAGREAD));
    EXPECT_EQ(254, rec.data[0]);
    // t held at 1: 200 + 56.7 = 256.7 wraps to 0.
    EXPECT_EQ(0, rec.data[rec.stride]);
    EXPECT_GT(Particle(batch, 1)->currTime, Particle(batch, 1)->endTime);
    // The particle already past its end is removed at the start of this step, leaving only the one
    // with life 10.
    ASSERT_TRUE(Step());
    EXPECT_EQ(1, batch->prtCount);
}

// With the particle update off a step only appends. Bursts of 2 come at every step because the gap
// is 0, so the tank goes from 2 to 4 and the two positions written first must keep their exact
// bytes.
TEST_F(PrtStdEmitterTest, WithoutParticleUpdateTheTankKeepsLastFrame)
{
    MakeDust();
    RpPrtStdEmitterStd *s = Std(m_Emt);
    s->emtCount = 2;
    s->emtCountBias = 0;
    s->emtGap = 0.0f;
    s->emtGapBias = 0.0f;
    ASSERT_TRUE(Step());
    RpPTankLockRecord rec{};
    RpAtomic *tank = TankProp(m_Emt)->pTank;
    RpPTankAtomicLock(tank, &rec, rpPTANKDFLAGPOSITION, rpPTANKLFLAGREAD);
    RwV3d first[2];
    std::memcpy(first, rec.data, sizeof(first));
    m_Emt->flag &= ~rpPRTSTDEMITTERFLAGUPDATEPARTICLE;
    ASSERT_TRUE(Step());
    EXPECT_EQ(4, TankProp(m_Emt)->prtCount);
    EXPECT_EQ(4, RpPTankAtomicGetActiveParticlesCount(tank));
    EXPECT_EQ(0, std::memcmp(first, rec.data, sizeof(first)));
}

// The update writes a tank matrix's rows by hand before multiplying it by the
// emitter's matrix, and nothing ever writes its flags word: a word that
// happens to claim the identity must not turn the product into a copy.
TEST_F(PrtStdEmitterTest, ATankMatrixIsMultipliedWhateverItsFlagsWordHolds)
{
    ASSERT_TRUE(Start(false));
    RpPrtStdEClass *eClass = RpPrtStdEClassStdCreate(rpPRTSTDEMITTERDATAFLAGSTANDARD | rpPRTSTDEMITTERDATAFLAGPRTSIZE |
                                                     rpPRTSTDEMITTERDATAFLAGPTANK | rpPRTSTDEMITTERDATAFLAGPRTMATRIX);
    RpPrtStdPClass *pClass = RpPrtStdPClassStdCreate(0x01 | rpPRTSTDPARTICLEDATAFLAGSIZE);
    m_Atomic = Atomic(eClass);
    ASSERT_NE(nullptr, m_Atomic);
    m_Emt = RpPrtStdAtomicGetEmitter(m_Atomic);
    RpPrtStdEmitterSetPClass(m_Emt, pClass, 4);
    // The emitter holds its own references to both classes, so these calls give up only the
    // test's.
    RpPrtStdEClassDestroy(eClass);
    RpPrtStdPClassDestroy(pClass);
    RpPrtStdEmitterStd *s = Std(m_Emt);
    s->maxPrt = 4;
    // One particle with a life and a gap of 10 s keeps a single matrix in the tank during both
    // steps.
    s->emtCount = 1;
    s->emtCountBias = 0;
    s->emtGap = 10.0f;
    s->prtLife = 10.0f;
    auto *size = Prop<RpPrtStdEmitterPrtSize>(m_Emt, rpPRTSTDPROPERTYCODEEMITTERPRTSIZE);
    // Growing from 1 to 2 over 10 s changes the scale by about 0.0017 per step of 1/60 s, hence
    // the bounds of 1 and 1.01 further down.
    size->prtStartSize = {1.0f, 1.0f};
    size->prtEndSize = {2.0f, 2.0f};
    // Every particle matrix is turned a quarter about y: x goes to -z.
    auto *mtx = Prop<RpPrtStdEmitterPrtMatrix>(m_Emt, rpPRTSTDPROPERTYCODEEMITTERPRTMATRIX);
    ASSERT_NE(nullptr, mtx);
    const RwV3d yAxis = {0.0f, 1.0f, 0.0f};
    RwMatrixRotate(&mtx->prtCnsMtx, &yAxis, 90.0f, rwCOMBINEREPLACE);
    mtx->prtPosMtxAt = {0.0f, 0.0f, 1.0f};
    mtx->prtPosMtxUp = {0.0f, 1.0f, 0.0f};
    mtx->flags = 1;

    ASSERT_TRUE(Step());
    RpPTankLockRecord rec{};
    ASSERT_TRUE(RpPTankAtomicLock(TankProp(m_Emt)->pTank, &rec, rpPTANKDFLAGMATRIX, rpPTANKLFLAGREAD));
    auto *m = reinterpret_cast<RwMatrix *>(rec.data);
    // Copied because the next step overwrites the tank's matrix in place, and the check needs the
    // row from before it.
    const RwV3d right = m->right;
    ASSERT_GT(RwV3dLength(&right), 0.5f);
    // Plants the false identity claim. A multiplication that believed it would skip the product,
    // and the row would miss its quarter turn.
    m->flags = rwMATRIXINTERNALIDENTITY | rwMATRIXTYPEORTHONORMAL;
    DebugRecorder::Get().Clear();
    ASSERT_TRUE(Step());
    // right' = sx right turned: (x, y, z) goes to (z, y, -x) scaled by sx (a little over 1).
    const RwReal sx = -m->right.z / right.x;
    EXPECT_GT(sx, 1.0f);
    EXPECT_LT(sx, 1.01f);
    EXPECT_NEAR(m->right.x, right.z * sx, 1e-5f);
    EXPECT_NEAR(m->right.y, right.y * sx, 1e-5f);
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 0u);
}

TEST_F(PrtStdEmitterTest, ConstantRotationTurnsAndWraps)
{
    MakeDust();
    // The speed is set before the first step because the tank is made there, and it carries a
    // constant rotation only if the speed is already above the threshold.
    Std(m_Emt)->prtRotSpeed = 0.5f;
    ASSERT_TRUE(Step());
    RpAtomic *tank = TankProp(m_Emt)->pTank;
    ASSERT_TRUE(RpPTankAtomicGetDataFormat(tank)->dataFlags & rpPTANKDFLAGCNS2DROTATE);
    RpPTankAtomicSetConstantRotate(tank, 3.0f);
    ASSERT_TRUE(Step(1.0f));
    EXPECT_FLOAT_EQ(static_cast<RwReal>(3.5f - 6.2831854820251465), RpPTankAtomicGetConstantRotate(tank));
}

struct TankCase
{
    const char *name;
    RwInt32 eFlags;
    bool texture;
    RwReal rotSpeed;
    RwUInt32 expected; // per-particle and constant kinds the tank carries
};

// Adds a parameter to the emitter fixture, so each case runs as its own test with a fresh engine.
class PrtStdTankKindsTest : public PrtStdEmitterTest, public ::testing::WithParamInterface<TankCase>
{
};

TEST_P(PrtStdTankKindsTest, CreatedFromTheClass)
{
    const TankCase &c = GetParam();
    ASSERT_TRUE(Start(false));
    RpPrtStdEClass *e = RpPrtStdEClassStdCreate(c.eFlags);
    RpPrtStdPClass *p = RpPrtStdPClassStdCreate(0x65);
    RpAtomic *atomic = Atomic(e);
    ASSERT_NE(nullptr, atomic);
    RpPrtStdEmitter *emt = RpPrtStdAtomicGetEmitter(atomic);
    RpPrtStdEmitterSetPClass(emt, p, 10);
    // The tank's capacity comes from this field, so it must be set before the tank is made.
    Std(emt)->maxPrt = 50;
    Std(emt)->prtRotSpeed = c.rotSpeed;
    if (c.texture)
    {
        Std(emt)->texture = Texture();
        ASSERT_NE(nullptr, Std(emt)->texture);
    }
    _rpPrtStdEmitterGetPropOffset(emt);
    ASSERT_EQ(emt, _rpPrtStdEmitterCreatePTank(emt));
    RpAtomic *tank = TankProp(emt)->pTank;
    // Keeps the low 24 bits and leaves out the constant centre, whose value is checked separately
    // below.
    const RwUInt32 mask = 0x00FFFFFF & ~rpPTANKDFLAGCNSCENTER;
    EXPECT_EQ(c.expected, RpPTankAtomicGetDataFormat(tank)->dataFlags & mask);
    EXPECT_EQ(50, RpPTankAtomicGetMaximumParticlesCount(tank));
    EXPECT_EQ(0.0f, RpPTankAtomicGetConstantCenter(tank)->x);
    EXPECT_EQ(-1, TankProp(emt)->platFlags);
    // The emitter does not own a texture it did not read; the tank keeps its own reference.
    Std(emt)->texture = nullptr;
    RpPrtStdEClassDestroy(e);
    RpPrtStdPClassDestroy(p);
}

// The matrix case expects no separate position, size or rotation although its speed is 0.5,
// because the matrix takes their place. A speed of 0.00001 counts as no rotation and 0.00002 as
// one. Where the class has rotation per particle, that kind is used instead of the constant even
// at speed 1.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PrtStdTankKindsTest,
    ::testing::Values(
        TankCase{"Dust", 0x33, false, 0.0f, rpPTANKDFLAGPOSITION | rpPTANKDFLAGCOLOR | rpPTANKDFLAGSIZE},
        TankCase{"DustTextured", 0x33, true, 0.0f,
                 rpPTANKDFLAGPOSITION | rpPTANKDFLAGCOLOR | rpPTANKDFLAGSIZE | rpPTANKDFLAGCNSVTX2TEXCOORDS},
        TankCase{"Matrix", 0x7B, false, 0.5f, rpPTANKDFLAGMATRIX | rpPTANKDFLAGCOLOR},
        TankCase{"RotationAtThreshold", 0x21, false, 0.00001f, rpPTANKDFLAGPOSITION},
        TankCase{"RotationAboveThreshold", 0x21, false, 0.00002f, rpPTANKDFLAGPOSITION | rpPTANKDFLAGCNS2DROTATE},
        TankCase{"PerParticleRotation", 0x29, false, 1.0f, rpPTANKDFLAGPOSITION | rpPTANKDFLAG2DROTATE}),
    [](const ::testing::TestParamInfo<TankCase> &info) { return std::string(info.param.name); });

// A refused link returns null and leaves the emitter free to take a suitable tank afterwards. A
// successful one copies the tank's capacity into the property and hands the tank over, and a
// further link is then refused.
TEST_F(PrtStdEmitterTest, LinkRefusesTanksTheCallbacksCannotNumber)
{
    ASSERT_TRUE(Start(false));
    RpPrtStdEClass *e = RpPrtStdEClassStdCreate(0x33);
    RpPrtStdEmitter *emt = RpPrtStdEmitterCreate(e);
    ASSERT_NE(nullptr, emt);
    for (RwUInt32 kind : {rpPTANKDFLAGNORMAL, rpPTANKDFLAGVTXCOLOR, rpPTANKDFLAGVTX4TEXCOORDS})
    {
        RpAtomic *tank = Tank(10, rpPTANKDFLAGPOSITION | kind);
        ASSERT_NE(nullptr, tank);
        EXPECT_EQ(nullptr, RpPrtStdEmitterLinkPTank(emt, tank)) << kind;
    }
    // Created directly since the emitter will destroy it; a second owner would destroy it twice.
    RpAtomic *good = RpPTankAtomicCreate(10, rpPTANKDFLAGPOSITION | rpPTANKDFLAGCOLOR, 0);
    EXPECT_EQ(emt, RpPrtStdEmitterLinkPTank(emt, good));
    EXPECT_EQ(10, TankProp(emt)->maxPrt);
    EXPECT_EQ(nullptr, RpPrtStdEmitterLinkPTank(emt, Tank(10, rpPTANKDFLAGPOSITION)));
    EXPECT_TRUE(RpPrtStdEmitterDestroy(emt)); // destroys the linked tank
    RpPrtStdEClassDestroy(e);
}

TEST_F(PrtStdEmitterTest, BeginUpdateWithoutAFrameFails)
{
    ASSERT_TRUE(Start(false));
    RpPrtStdEClass *e = RpPrtStdEClassStdCreate(0x33);
    RpPrtStdPClass *p = RpPrtStdPClassStdCreate(0x65);
    // Made without the Atomic helper, which would add a frame. For the same reason it is not on
    // the fixture's list and is destroyed here by hand.
    RpAtomic *atomic = RpPrtStdAtomicCreate(e, nullptr);
    ASSERT_NE(nullptr, atomic);
    RpPrtStdEmitterSetPClass(RpPrtStdAtomicGetEmitter(atomic), p, 10);
    Std(RpPrtStdAtomicGetEmitter(atomic))->maxPrt = 10;
    RwReal dt = kDt;
    EXPECT_EQ(nullptr, RpPrtStdAtomicUpdate(atomic, &dt));
    RpAtomicDestroy(atomic);
    RpPrtStdEClassDestroy(e);
    RpPrtStdPClassDestroy(p);
}

} // namespace
} // namespace ostelin::test

namespace ostelin::test
{
namespace
{

// A late attach must not disturb the offset at which atomics store their emitter. Making an
// emitter atomic afterwards shows that the first registration still works.
TEST_F(PrtStdEmitterTest, RefusedAttachReportsFailureAndKeepsTheWorkingOne)
{
    ASSERT_TRUE(Start(false));
    const RwInt32 offset = rpPrtStdGlobals.atomicOffset;
    EXPECT_FALSE(RpPrtStdPluginAttach()); // registries are closed once the engine runs
    EXPECT_EQ(offset, rpPrtStdGlobals.atomicOffset);
    RpPrtStdEClass *e = RpPrtStdEClassStdCreate(0x33);
    ASSERT_NE(nullptr, Atomic(e));
    RpPrtStdEClassDestroy(e);
}

TEST_F(PrtStdEmitterTest, FailingCreateCallbacksLeaveNothingBehind)
{
    ASSERT_TRUE(Start(false));
    RpPrtStdEClass *e = RpPrtStdEClassStdCreate(0x33);
    RpPrtStdPClass *p = RpPrtStdPClassStdCreate(0x65);
    // An emitter class whose create callback fails: the record is freed, the class released.
    RpPrtStdEmitterCallBackArray ecb = {};
    ecb[rpPRTSTDEMITTERCALLBACKCREATE] = [](RpAtomic *, RpPrtStdEmitter *, void *) -> RpPrtStdEmitter * {
        return nullptr;
    };
    RpPrtStdEmitterCallBackArray *kept = e->callBack;
    RwInt32 keptCount = e->numCallBack;
    // The old callbacks are copied by value before they are replaced, because kept points at the
    // class's own storage, which the replacement may change.
    RpPrtStdEmitterCallBackArray saved;
    std::memcpy(saved, kept[0], sizeof(saved));
    RpPrtStdEClassSetCallBack(e, 1, &ecb);
    EXPECT_EQ(nullptr, RpPrtStdEmitterCreate(e));
    // Only the test's reference remains, so the failed creation gave back the one it took.
    EXPECT_EQ(1, e->refCount);
    RpPrtStdEClassSetCallBack(e, keptCount, &saved);
    // A particle class whose batch create callback fails: no batch is made or kept.
    RpPrtStdParticleCallBackArray pcb = {};
    pcb[rpPRTSTDPARTICLECALLBACKCREATE] = [](RpPrtStdEmitter *, RpPrtStdParticleBatch *,
                                             void *) -> RpPrtStdParticleBatch * { return nullptr; };
    // From here on batch creation fails both when called directly and through the emitter, and the
    // emitter's ring must stay empty.
    RpPrtStdPClassSetCallBack(p, 1, &pcb);
    EXPECT_EQ(nullptr, RpPrtStdParticleBatchCreate(p, 10));
    RpPrtStdEmitter *emt = RpPrtStdEmitterCreate(e);
    ASSERT_NE(nullptr, emt);
    RpPrtStdEmitterSetPClass(emt, p, 10);
    EXPECT_EQ(nullptr, RpPrtStdEmitterNewParticleBatch(emt));
    EXPECT_EQ(nullptr, emt->activeBatches);
    // No room per batch is refused rather than allocated.
    RpPrtStdEmitterSetPClass(emt, p, 0);
    EXPECT_EQ(nullptr, RpPrtStdEmitterNewParticleBatch(emt));
    EXPECT_TRUE(RpPrtStdEmitterDestroy(emt));
    RpPrtStdEClassDestroy(e);
    RpPrtStdPClassDestroy(p);
}

// The search for the tank's arrays must stop by itself when the format promises two more than
// exist. The true count is put back before the unlock, so only the search sees the wrong one.
TEST_F(PrtStdEmitterTest, LockSearchEndsWhenTheFormatCountsTooManyBlocks)
{
    MakeDust();
    ASSERT_TRUE(Step());
    RpPrtStdEmitterPTank *tank = TankProp(m_Emt);
    RpPTankFormatDescriptor *format = RpPTankAtomicGetDataFormat(tank->pTank);
    const RwInt32 real = format->pieceCount;
    format->pieceCount = real + 2; // the arrays were made for the real count; only real blocks are found
    EXPECT_EQ(tank, _rpPrtStdPTankGetDataPtr(tank));
    format->pieceCount = real;
    EXPECT_EQ(static_cast<RwUInt32>(rpPTANKDFLAGPOSITION | rpPTANKDFLAGCOLOR | rpPTANKDFLAGSIZE), tank->dataFlags);
    RpPTankAtomicUnlock(tank->pTank);
}

} // namespace
} // namespace ostelin::test

namespace ostelin::test
{
namespace
{

TEST_F(PrtStdEmitterTest, LinkedKindsWithoutRangesTakeTheConstants)
{
    // Emitter class 0x21 (standard and tank only) with particles carrying colour, texture
    // coordinates, size and rotation, linked to a tank that wants them all.
    ASSERT_TRUE(Start(false));
    RpPrtStdEClass *e = RpPrtStdEClassStdCreate(0x21);
    RpPrtStdPClass *p = RpPrtStdPClassStdCreate(0x7C);
    RpAtomic *atomic = Atomic(e);
    ASSERT_NE(nullptr, atomic);
    RpPrtStdEmitter *emt = RpPrtStdAtomicGetEmitter(atomic);
    RpPrtStdEmitterSetPClass(emt, p, 10);
    RpPrtStdEmitterStd *s = Std(emt);
    s->emtCount = 1;
    // A life of 10 s keeps the particle alive for the second update, which has to write the same
    // constants again.
    s->prtLife = 10.0f;
    s->prtSize = {0.5f, 0.25f};
    s->prtColor = {10, 20, 30, 40};
    s->prtUV[0] = {0.125f, 0.25f};
    s->prtUV[1] = {0.5f, 0.75f};
    RpAtomic *tank = RpPTankAtomicCreate(10, rpPTANKDFLAGPOSITION | rpPTANKDFLAGCOLOR | rpPTANKDFLAGSIZE |
                                                 rpPTANKDFLAG2DROTATE | rpPTANKDFLAGVTX2TEXCOORDS, 0);
    // Linked before the first update, so the emitter uses this tank and does not make one from its
    // class.
    ASSERT_EQ(emt, RpPrtStdEmitterLinkPTank(emt, tank));
    RwReal dt = kDt;
    ASSERT_NE(nullptr, RpPrtStdAtomicUpdate(atomic, &dt));
    ASSERT_EQ(1, TankProp(emt)->prtCount);
    RpPTankLockRecord rec{};
    ASSERT_TRUE(RpPTankAtomicLock(tank, &rec, rpPTANKDFLAGCOLOR, rpPTANKLFLAGREAD));
    EXPECT_EQ(0, std::memcmp(rec.data, &s->prtColor, 4));
    ASSERT_TRUE(RpPTankAtomicLock(tank, &rec, rpPTANKDFLAGSIZE, rpPTANKLFLAGREAD));
    EXPECT_EQ(0, std::memcmp(rec.data, &s->prtSize, 8));
    ASSERT_TRUE(RpPTankAtomicLock(tank, &rec, rpPTANKDFLAGVTX2TEXCOORDS, rpPTANKLFLAGREAD));
    const RwReal uv[4] = {0.125f, 0.25f, 0.5f, 0.75f};
    EXPECT_EQ(0, std::memcmp(rec.data, uv, sizeof(uv)));
    ASSERT_TRUE(RpPTankAtomicLock(tank, &rec, rpPTANKDFLAG2DROTATE, rpPTANKLFLAGREAD));
    EXPECT_EQ(0.0f, *reinterpret_cast<RwReal *>(rec.data));
    // The particle starts at the constants and keeps them: the next update writes them again.
    ASSERT_NE(nullptr, RpPrtStdAtomicUpdate(atomic, &dt));
    ASSERT_TRUE(RpPTankAtomicLock(tank, &rec, rpPTANKDFLAGCOLOR, rpPTANKLFLAGREAD));
    EXPECT_EQ(0, std::memcmp(rec.data, &s->prtColor, 4));
    ASSERT_TRUE(RpPTankAtomicLock(tank, &rec, rpPTANKDFLAGSIZE, rpPTANKLFLAGREAD));
    EXPECT_EQ(0, std::memcmp(rec.data, &s->prtSize, 8));
    RpPrtStdEClassDestroy(e);
    RpPrtStdPClassDestroy(p);
}

} // namespace
} // namespace ostelin::test

namespace ostelin::test
{
namespace
{

// The stream-read flag marks an emitter that owns its texture reference. Unowned, the count stays
// at 1 throughout. Owned, it goes from 2 to 3 with the clone, back to 2 when the clone is
// destroyed and to 1 with the source, so only the test's reference is left.
TEST_F(PrtStdEmitterTest, ClonesHoldATextureReferenceOnlyWhereTheSourceOwnsOne)
{
    ASSERT_TRUE(Start(false));
    RwTexture *texture = Texture();
    ASSERT_NE(nullptr, texture);
    RpPrtStdEClass *e = RpPrtStdEClassStdCreate(0x33);
    for (const bool owned : {false, true})
    {
        RpPrtStdEmitter *emt = RpPrtStdEmitterCreate(e);
        ASSERT_NE(nullptr, emt);
        Std(emt)->texture = texture;
        if (owned)
        {
            emt->flag |= rpPRTSTDEMITTERFLAGSTREAMREAD;
            RwTextureAddRef(texture);
        }
        const RwInt32 refs = texture->refCount;
        RpPrtStdEmitter *copy = RpPrtStdEmitterClone(emt);
        ASSERT_NE(nullptr, copy);
        EXPECT_EQ(refs + (owned ? 1 : 0), texture->refCount) << owned;
        EXPECT_TRUE(RpPrtStdEmitterDestroy(copy));
        EXPECT_EQ(refs, texture->refCount) << owned;
        EXPECT_TRUE(RpPrtStdEmitterDestroy(emt));
    }
    EXPECT_EQ(1, texture->refCount);
    RpPrtStdEClassDestroy(e);
}

// Without the plug-in an atomic has no room for its emitter: the atomic is
// refused instead of written past its end.
TEST_F(PTankTest, EmitterAtomicNeedsThePlugin)
{
    ASSERT_TRUE(Start(false));
    RpPrtStdEClass *eClass = RpPrtStdEClassStdCreate(0x33);
    ASSERT_NE(eClass, nullptr);
    // This fixture attaches the tanks but not the standard particles, so no offset for the emitter
    // was ever registered.
    EXPECT_EQ(RpPrtStdAtomicCreate(eClass, nullptr), nullptr);
    RpPrtStdEClassDestroy(eClass);
    // The plug-in's close would empty its registries; it was never attached.
    _rpPrtStdGlobalsTeardown();
}

} // namespace
} // namespace ostelin::test
