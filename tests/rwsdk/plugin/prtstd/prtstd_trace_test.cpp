// A 30-frame run of the court's dust emitter at 60 frames a second against a
// stored trace: per frame the live count, the generator state, the next
// emission time and a hash of the tank's live positions, colours and sizes.
// A clone run beside it must give the same trace.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "prtstd_fixture.h"

namespace ostelin::test
{
namespace
{

// count, seed, next emission time (bits), FNV-1a of the tank's live data; frames 1 to 30.
const char *const kTrace =
#include "prtstd_dust_trace.inc"
    ;

RwUInt32 Hash(RpAtomic *tank, RwInt32 count)
{
    RwUInt32 h = 2166136261u;
    for (RwUInt32 kind : {rpPTANKDFLAGPOSITION, rpPTANKDFLAGCOLOR, rpPTANKDFLAGSIZE})
    {
        RpPTankLockRecord rec{};
        if (!RpPTankAtomicLock(tank, &rec, kind, rpPTANKLFLAGREAD))
            continue;
        const size_t bytes = kind == rpPTANKDFLAGPOSITION ? 12 : kind == rpPTANKDFLAGCOLOR ? 4 : 8;
        for (RwInt32 i = 0; i < count; i++)
            for (size_t b = 0; b < bytes; b++)
                h = (h ^ rec.data[static_cast<size_t>(i) * static_cast<size_t>(rec.stride) + b]) * 16777619u;
    }
    return h;
}

std::string Line(RpPrtStdEmitter *emt, const RpPrtStdEmitterStd *s, const RpPrtStdEmitterPTank *t)
{
    RwUInt32 next = 0;
    std::memcpy(&next, &s->nextEmitTime, 4);
    char line[80];
    std::snprintf(line, sizeof(line), "%d %08X %08X %08X\n", emt->prtCount, s->seed, next,
                  t->pTank ? Hash(t->pTank, t->prtCount) : 0u);
    return line;
}

class PrtStdTraceTest : public PrtStdTest
{
};

TEST_F(PrtStdTraceTest, DustRunMatchesTheStoredTraceAndSoDoesItsClone)
{
    ASSERT_TRUE(Start(false));
    RpAtomic *dust = Dust();
    ASSERT_NE(nullptr, dust);
    RpAtomic *twin = RpAtomicClone(dust);
    ASSERT_NE(nullptr, twin);
    RwFrame *frame = RwFrameCreate();
    RwMatrixSetIdentity(RwFrameGetMatrix(frame));
    RpAtomicSetFrame(twin, frame);
    m_Atomics.push_back(twin);
    RpPrtStdEmitter *a = RpPrtStdAtomicGetEmitter(dust);
    RpPrtStdEmitter *b = RpPrtStdAtomicGetEmitter(twin);
    std::string trace, twinTrace;
    for (int i = 0; i < 30; i++)
    {
        RwReal dt = 1.0f / 60.0f;
        ASSERT_NE(nullptr, RpPrtStdAtomicUpdate(dust, &dt));
        ASSERT_NE(nullptr, RpPrtStdAtomicUpdate(twin, &dt));
        trace += Line(a, Std(a), TankProp(a));
        twinTrace += Line(b, Std(b), TankProp(b));
        EXPECT_EQ(TankProp(a)->prtCount, a->prtCount);
        EXPECT_LE(a->prtCount, 200);
    }
    EXPECT_EQ(kTrace, trace);
    EXPECT_EQ(trace, twinTrace);
    // The bounding sphere holds the particles reached from the emitter's frame.
    EXPECT_GT(RpAtomicGetBoundingSphere(dust)->radius, 0.0f);
}

} // namespace
} // namespace ostelin::test
