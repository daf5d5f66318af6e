// The court's particle emitter over the engine's standard particles, on the
// Direct3D 8 driver over the stand-in device: the clay dust's settings land
// in the emitter's properties, bursts come only from Emit (two in a frame are
// two), a zero step leaves a burst where it started, drawing puts the render
// states back, and nothing is made without the particle table.
#include <gtest/gtest.h>

#include <cmath>

#include "ParticleEmitter.h"
#include "ParticleEngine.h"
#include "StandardParticles.h"
#include "prtstd_fixture.h"

namespace {

using namespace ostelin::test;

// These tests drive one dust emitter that the fixture holds as a member. Set-up installs the
// particle engine after the base's own set-up, and the emitter is destroyed ahead of the base's
// stop step. A test calls Start, creates the emitter from the clay dust's parameters, then reads
// results back through property pointers, the particle count or the raw particle batches. The
// engine pointer is shared state, so tear-down clears it for the next test.
class ParticleEmitterTest : public PrtStdTest {
protected:
    void SetUp() override
    {
        PrtStdTest::SetUp();
        UseStandardParticles();
    }
    void BeforeStop() override
    {
        // This runs after every test, including one that has already destroyed the emitter, so
        // Destroy must accept an emitter that holds nothing.
        m_Dust.Destroy();
        PrtStdTest::BeforeStop();
    }
    void TearDown() override
    {
        PrtStdTest::TearDown();
        SetParticleEngine(nullptr);
    }

    // Every live particle's position.
    std::vector<RwV3d> Positions()
    {
        std::vector<RwV3d> out;
        RpPrtStdEmitter *emitter = m_Dust.GetEmitter();
        // Where the position sits inside a particle is looked up in the class's property table; a
        // negative offset means the particles carry no position.
        RwInt32 offset = RpPrtStdPropTabGetPropOffset(emitter->prtClass->propTab, rpPRTSTDPROPERTYCODEPARTICLEPOSITION);
        RpPrtStdParticleBatch *head = emitter->activeBatches;
        if (!head || offset < 0)
            return out;
        RpPrtStdParticleBatch *batch = head;
        // The batches form a ring, so the walk ends on coming back to the head. The test sits at
        // the bottom because a lone batch is its own next.
        do {
            for (RwInt32 i = 0; i < batch->prtCount; i++)
                out.push_back(*reinterpret_cast<RwV3d *>(reinterpret_cast<RwUInt8 *>(batch) + batch->prtOffset +
                                                         i * emitter->prtClass->objSize + offset));
            batch = batch->next;
        } while (batch != head);
        return out;
    }

    CParticleEmitter m_Dust;
};

TEST_F(ParticleEmitterTest, ClayDustSettingsReachTheProperties)
{
    ASSERT_TRUE(Start(false));
    RwTexture *texture = reinterpret_cast<RwTexture *>(0x1234);  // kept, never read here
    ParticleEmitterParams params = ClayDustParams(texture);
    // The made-up address must not reach the emitter, so it is cleared before Create; the last
    // check only compares the pointer in the parameters.
    params.texture = nullptr;
    ASSERT_TRUE(m_Dust.Create(params));
    const RpPrtStdEmitterStd *s = m_Dust.GetStdProp();
    EXPECT_EQ(s->maxPrt, 50);
    EXPECT_EQ(s->emtCount, 8);
    EXPECT_EQ(s->emtCountBias, 2);
    EXPECT_EQ(s->emtSize.x, 0.25f);
    EXPECT_EQ(s->emtSize.z, 0.25f);
    EXPECT_EQ(s->force.y, 0.15f);
    EXPECT_EQ(s->prtLife, 0.5f);
    EXPECT_EQ(s->prtLifeBias, 0.2f);
    EXPECT_EQ(s->prtSpeed, 0.05f);
    EXPECT_EQ(s->prtDir.y, 0.25f);
    EXPECT_EQ(s->prtColor.red, 240);
    EXPECT_EQ(s->prtColor.alpha, 18);
    EXPECT_EQ(s->prtUV[1].u, 1.0f);
    const RpPrtStdEmitterPrtSize *size = m_Dust.GetSizeProp();
    EXPECT_EQ(size->prtStartSizeBias.x, 0.05f);
    EXPECT_EQ(size->prtEndSize.x, 1.35f);
    EXPECT_EQ(size->prtEndSizeBias.y, 0.35f);
    const RpPrtStdEmitterPrtColor *colour = m_Dust.GetColourProp();
    EXPECT_EQ(colour->prtStartCol.green, 180.0f);
    EXPECT_EQ(colour->prtEndCol.blue, 140.0f);
    EXPECT_EQ(colour->prtEndCol.alpha, 0.0f);
    EXPECT_EQ(m_Dust.GetEmitCount(), 8);
    EXPECT_EQ(ClayDustParams(texture).texture, texture);
}

TEST_F(ParticleEmitterTest, BurstsComeOnlyFromEmit)
{
    ASSERT_TRUE(Start(false));
    ASSERT_TRUE(m_Dust.Create(ClayDustParams(nullptr)));
    m_Dust.Emit(3.0f, 0.0f, 4.0f);
    int first = m_Dust.GetParticleCount();
    // The count is 8 with a bias of 2, so a burst holds 6 to 10 particles.
    EXPECT_GE(first, 6);
    EXPECT_LE(first, 10);
    // Where they started: a 0.5 by 0.5 patch around the point.
    for (const RwV3d &p : Positions()) {
        // The emitter's size of 0.25 is a half extent: x runs from 2.75 to 3.25, with a little
        // room for float rounding.
        EXPECT_LE(std::fabs(p.x - 3.0f), 0.25f + 1e-5f);
        EXPECT_LE(std::fabs(p.z - 4.0f), 0.25f + 1e-5f);
        EXPECT_EQ(p.y, 0.0f);
    }
    m_Dust.Emit(3.0f, 0.0f, 4.0f);
    int second = m_Dust.GetParticleCount();
    EXPECT_GE(second - first, 6);
    // The two steps add up to 0.04 seconds, well under the shortest life of 0.5 - 0.2 = 0.3, so no
    // particle may die and none may appear.
    m_Dust.Update(0.02f);
    m_Dust.Update(0.02f);
    EXPECT_EQ(m_Dust.GetParticleCount(), second);
    // A burst never passes the maximum.
    for (int i = 0; i < 10; i++)
        m_Dust.Emit(0.0f, 0.0f, 0.0f);
    // Twelve bursts of at least 6 ask for 72 or more, so the limit of 50 is really reached.
    EXPECT_LE(m_Dust.GetParticleCount(), 50);
}

TEST_F(ParticleEmitterTest, RenderPutsTheStatesBack)
{
    ASSERT_TRUE(Start(true));
    ASSERT_TRUE(m_Dust.Create(ClayDustParams(nullptr)));
    m_Dust.Emit(0.0f, 0.0f, 5.0f);
    RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void *>(static_cast<intptr_t>(rwCULLMODECULLBACK)));
    // One and zero differ from the tank's own blend modes, so a state that Render left behind
    // would show.
    RwRenderStateSet(rwRENDERSTATESRCBLEND, reinterpret_cast<void *>(static_cast<intptr_t>(rwBLENDONE)));
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, reinterpret_cast<void *>(static_cast<intptr_t>(rwBLENDZERO)));
    m_Dust.Render();
    // Starting from zero means the TRUE expected of both depth states has to come from the engine.
    RwInt32 cull = 0, src = 0, dst = 0, zwrite = 0, ztest = 0;
    RwRenderStateGet(rwRENDERSTATECULLMODE, &cull);
    RwRenderStateGet(rwRENDERSTATESRCBLEND, &src);
    RwRenderStateGet(rwRENDERSTATEDESTBLEND, &dst);
    RwRenderStateGet(rwRENDERSTATEZWRITEENABLE, &zwrite);
    RwRenderStateGet(rwRENDERSTATEZTESTENABLE, &ztest);
    EXPECT_EQ(cull, rwCULLMODECULLBACK);
    EXPECT_EQ(src, rwBLENDONE);
    EXPECT_EQ(dst, rwBLENDZERO);
    EXPECT_EQ(zwrite, TRUE);
    EXPECT_EQ(ztest, TRUE);
    // The tank draws blended with vertex alpha.
    RpAtomic *tank = m_Dust.GetTankProp()->pTank;
    ASSERT_NE(tank, nullptr);
    RwBlendFunction tankSrc, tankDst;
    RpPTankAtomicGetBlendModes(tank, &tankSrc, &tankDst);
    EXPECT_EQ(tankSrc, rwBLENDSRCALPHA);
    EXPECT_EQ(tankDst, rwBLENDINVSRCALPHA);
    EXPECT_TRUE(RpPTankAtomicGetVertexAlpha(tank));
}

TEST_F(ParticleEmitterTest, NothingWithoutTheTableAndDestroyTwice)
{
    ASSERT_TRUE(Start(false));
    SetParticleEngine(nullptr);
    EXPECT_FALSE(m_Dust.Create(ClayDustParams(nullptr)));
    // With no emitter made, these three calls must simply do nothing.
    m_Dust.Emit(0.0f, 0.0f, 0.0f);
    m_Dust.Update(0.02f);
    m_Dust.Render();
    EXPECT_FALSE(m_Dust.Exists());
    UseStandardParticles();
    // The same object can be created after a failed Create, once the table is back.
    ASSERT_TRUE(m_Dust.Create(ClayDustParams(nullptr)));
    // A second Create replaces the first without leaking it (the fixture
    // checks the engine's memory).
    ASSERT_TRUE(m_Dust.Create(ClayDustParams(nullptr)));
    m_Dust.Destroy();
    m_Dust.Destroy();
    EXPECT_FALSE(m_Dust.Exists());
}

} // namespace
