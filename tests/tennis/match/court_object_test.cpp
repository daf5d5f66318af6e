// The court object: a frame placed at the court centre plus a court-relative
// position, and the clump it takes.
#include "CourtObject.h"

#include "BallFixture.h"

#include <gtest/gtest.h>

namespace {

// Checks how a court object turns its own position into a frame translation, and how it takes a
// position from a clump. The fixture makes a frame, puts it in a test clump and installs the
// static query that finds a clump's frame. A single test then runs a table of steps, each with a
// new object but all on that one frame. The default court bounds are checked apart, without the
// fixture.
class CourtObject : public ostelin::test::EngineTest {
protected:
    void SetUp() override
    {
        // The engine has to be up before RwFrameCreate; TearDown goes in reverse, so the frame is
        // destroyed while the engine still runs.
        EngineTest::SetUp();
        CCourtObject::SetClumpFrameQuery(TestClumpFrame);
        m_Clump.frame = RwFrameCreate();
    }
    void TearDown() override
    {
        RwFrameDestroy(m_Clump.frame);
        // The query is static, so it would outlive this fixture and stay set for later tests in
        // the process.
        CCourtObject::SetClumpFrameQuery(nullptr);
        EngineTest::TearDown();
    }
    TestClump m_Clump{};
};

// A step runs only if it has both a row in the table and a branch in the switch.
enum class Step { NoFrameSetPosition, SetPositionTranslates, UpdateKeepsRotation, NullClump, ClumpPosition };

struct Case {
    const char *name;
    Step step;
};

TEST_F(CourtObject, Cases)
{
    const Case cases[] = {
        {"a position setter without a frame changes nothing", Step::NoFrameSetPosition},
        {"set position makes a pure translation to origin + position", Step::SetPositionTranslates},
        {"an update keeping the rotation moves only the position", Step::UpdateKeepsRotation},
        {"a null clump changes nothing, not even the frame", Step::NullClump},
        {"a clump's frame position becomes the position", Step::ClumpPosition},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CCourtObject object;
        object.Init(10.0f, 0.5f, -20.0f);
        RwMatrix *m = RwFrameGetMatrix(m_Clump.frame);
        // The frame is shared by the cases, so the rotation or translation left by the last one is
        // cleared here.
        RwFrameSetIdentity(m_Clump.frame);
        switch (c.step) {
        case Step::NoFrameSetPosition:
            object.SetPosition(1.0f, 2.0f, 3.0f);
            object.SetX(4.0f);
            EXPECT_EQ(object.GetPosition()->x, 0.0f);
            EXPECT_EQ(object.GetPosition()->z, 0.0f);
            break;
        case Step::SetPositionTranslates: {
            RwV3d axis = {0.0f, 1.0f, 0.0f};
            // This rotation is there to be lost: SetPosition must leave right.x and at.z at 1,
            // with x at 10 + 1 = 11.
            RwFrameRotate(m_Clump.frame, &axis, 30.0f, rwCOMBINEREPLACE);
            object.SetClump(AsClump(&m_Clump));
            object.SetPosition(1.0f, 2.0f, 3.0f);
            EXPECT_FLOAT_EQ(m->pos.x, 11.0f);
            EXPECT_FLOAT_EQ(m->pos.y, 2.5f);
            EXPECT_FLOAT_EQ(m->pos.z, -17.0f);
            EXPECT_FLOAT_EQ(m->right.x, 1.0f);
            EXPECT_FLOAT_EQ(m->at.z, 1.0f);
            RwMatrix *ltm = RwFrameGetLTM(m_Clump.frame);
            EXPECT_FLOAT_EQ(ltm->pos.x, 11.0f);
            break;
        }
        case Step::UpdateKeepsRotation: {
            object.SetClump(AsClump(&m_Clump));
            object.SetPosition(1.0f, 2.0f, 3.0f);
            RwV3d axis = {0.0f, 1.0f, 0.0f};
            // Replacing the matrix also wipes the translation, so UpdateFrame has to write it
            // again from the origin and the position: x is 10 + 2 = 12.
            RwFrameRotate(m_Clump.frame, &axis, 90.0f, rwCOMBINEREPLACE);
            object.GetPosition()->x = 2.0f;
            object.UpdateFrame(true);
            EXPECT_FLOAT_EQ(m->pos.x, 12.0f);
            EXPECT_FLOAT_EQ(m->pos.z, -17.0f);
            EXPECT_NEAR(m->right.z, -1.0f, 1e-6f);
            EXPECT_NEAR(m->at.x, 1.0f, 1e-6f);
            break;
        }
        case Step::NullClump:
            object.SetClump(nullptr);
            EXPECT_EQ(object.GetFrame(), nullptr);
            object.SetPosition(1.0f, 1.0f, 1.0f);
            EXPECT_EQ(object.GetPosition()->y, 0.0f);
            break;
        case Step::ClumpPosition: {
            RwV3d at = {4.0f, 5.0f, 6.0f};
            RwFrameTranslate(m_Clump.frame, &at, rwCOMBINEREPLACE);
            // The frame's translation is taken as it stands: x becomes 4, not 4 - 10 = -6 relative
            // to the origin.
            object.SetClump(AsClump(&m_Clump));
            EXPECT_EQ(object.GetFrame(), m_Clump.frame);
            EXPECT_EQ(object.GetPosition()->x, 4.0f);
            EXPECT_EQ(object.GetPosition()->y, 5.0f);
            EXPECT_EQ(object.GetPosition()->z, 6.0f);
            EXPECT_EQ(m->pos.x, 4.0f); // the frame is not moved
            break;
        }
        }
    }
}

// Needs no frame, since Init alone sets the bounds: x runs from -9.9865 to 11.9865 and z from
// -19.17 to 23.17.
TEST(CourtObjectBounds, InitDerivesTheDefaultCourtAboutTheOrigin)
{
    CCourtObject object;
    object.Init(1.0f, 0.0f, 2.0f);
    EXPECT_FLOAT_EQ(object.GetMinX(), 1.0f - 10.9865f);
    EXPECT_FLOAT_EQ(object.GetMaxX(), 1.0f + 10.9865f);
    EXPECT_FLOAT_EQ(object.GetMinZ(), 2.0f - 21.17f);
    EXPECT_FLOAT_EQ(object.GetMaxZ(), 2.0f + 21.17f);
}

} // namespace
