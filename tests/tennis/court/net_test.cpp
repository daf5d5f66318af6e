// The net: its shape in singles and doubles, the contact rule over heights,
// velocities and kinds, the ripple and bulge, drawing by camera distance, the
// shadow's alpha, the posts, and no allocation per frame.
#include "FakeNetHost.h"
#include "Net.h"
#include "PropsFixture.h"
#include "test_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Drives CNet through a fake host and checks the vertices it builds, the ball state it rewrites
// and the draw calls it issues. Width, sag, host and random source are static in CNet, so the
// fixture resets them before each test, and tests that build several nets reset them again where a
// clean start matters. A net goes from BuildMesh, Create or a changing SetDoubles to BallContact,
// which turns the ball and may latch the net; Update then runs the movement down, and Render draws
// through a recording device. Expected numbers are written out by hand, so a change of a court
// dimension or contact factor must be made here too.
int s_RandomValue = 3;
// Stands in for the random source, so every contact sees the same value and the velocities in the
// tables can be exact.
int FixedRandom() { return s_RandomValue; }

class NetTest : public PropsTest {
protected:
    // The shared state is reset before the host and random source go in, so nothing left by an
    // earlier test's net reaches this one.
    void SetUp() override
    {
        PropsTest::SetUp();
        CNet::ResetShared();
        CNet::SetHost(&m_Host);
        CNet::SetRandom(FixedRandom);
        s_RandomValue = 3;
    }
    void TearDown() override
    {
        // The net goes first, while the host, the clumps and the lights it may refer to still
        // exist; the host is taken away last.
        m_Net.reset();
        for (RpLight *light : m_Lights) {
            RwFrame *frame = RpLightGetFrame(light);
            // A light does not own its frame, so the frame is detached and destroyed by hand.
            // Detaching first keeps the light from pointing at a frame that is gone.
            RpLightSetFrame(light, nullptr);
            RwFrameDestroy(frame);
            RpLightDestroy(light);
        }
        for (RpClump *clump : m_Clumps)
            RpClumpDestroy(clump);
        CNet::SetHost(nullptr);
        CNet::SetRandom(nullptr);
        PropsTest::TearDown();
    }
    CNet &Net()
    {
        // Made on first use, after SetUp has installed the host. Tests that need several nets, or
        // a new one for each row, use locals instead.
        if (!m_Net)
            m_Net = std::make_unique<CNet>();
        return *m_Net;
    }
    RpClump *MakeClump(const char *name)
    {
        RpClump *clump = RpClumpCreate();
        RwFrame *frame = RwFrameCreate();
        RpClumpSetFrame(clump, frame);
        m_Clumps.push_back(clump);
        // The host finds the clump by this file name, so the call must come before the Create or
        // CreatePosts that loads it. The fixture keeps ownership and destroys the clump in
        // TearDown.
        m_Host.m_Models[name] = clump;
        return clump;
    }
    // A directional light shining along `at` (unit, in the x-y plane) with a grey colour.
    RpLight *MakeLight(int type, RwV3d at, float grey)
    {
        RpLight *light = RpLightCreate(type);
        RwFrame *frame = RwFrameCreate();
        // The rows are written directly and must stay orthonormal, with right = up x at. For at =
        // (0.6, -0.8, 0), up is (0.8, 0.6, 0) and their cross product is (0, 0, -1). An at that is
        // not of unit length would break this.
        RwMatrix *m = RwFrameGetMatrix(frame);
        *RwMatrixGetAt(m) = at;
        *RwMatrixGetUp(m) = {-at.y, at.x, 0.0f};
        *RwMatrixGetRight(m) = {0.0f, 0.0f, -1.0f};
        // Needed after writing rows by pointer: it tells RenderWare that the matrix changed, so
        // stale flags such as identity are not relied on.
        RwMatrixUpdate(m);
        RpLightSetFrame(light, frame);
        const RwRGBAReal colour = {grey, grey, grey, 1.0f};
        RpLightSetColor(light, &colour);
        m_Lights.push_back(light);
        return light;
    }
    // Camera placed so that (distance x FOV)^2 = q.
    void PlaceCamera(float q) { m_Host.m_Camera = {0.0f, 0.0f, std::sqrt(q) / m_Host.m_FOV}; }
    void AddNetTextures()
    {
        for (const char *name : {"netnew1", "netnew2", "netnew3", "netnew4", "netnew5", "Net_midNEW1a", "NetTop",
                                 "NetTop2"})
            ASSERT_NE(AddTexture(name), nullptr) << name;
        // Makes the dictionary current, so that textures looked up by name during Create are found
        // in it. It must run before Create.
        RwTexDictionarySetCurrent(m_Dictionary);
    }
    std::vector<RwRaster *> BoundRasters()
    {
        // Keeps the order of binding and any repeats, so a comparison with a list also checks
        // which part was drawn first. Call ClearRecord before the Render of interest, or earlier
        // binds are included.
        std::vector<RwRaster *> rasters;
        for (const auto &set : ostelin::test::FakeDevice::Get().renderStateSets)
            if (set.first == rwRENDERSTATETEXTURERASTER)
                rasters.push_back(static_cast<RwRaster *>(set.second));
        return rasters;
    }
    RwRaster *Raster(const char *name)
    {
        return RwTextureGetRaster(RwTexDictionaryFindNamedTexture(m_Dictionary, name));
    }

    FakeNetHost m_Host;
    std::unique_ptr<CNet> m_Net;
    // Owns every light made by MakeLight. The host's list of the same name only borrows them, so
    // replacing that list in a test leaks nothing.
    std::vector<RpLight *> m_Lights;
    std::vector<RpClump *> m_Clumps;
};

// Both rows follow from the width: the post stands at W/2 and its outer edge 0.06 further out, so
// 10.058 gives 5.029 and 5.089. The sag falls linearly from 0.156 at the centre to 0 at the posts,
// which is why W/4 gives half of it, 0.078.
TEST_F(NetTest, ShapeInSinglesAndDoubles)
{
    EXPECT_EQ(CNet::GetSag(0.0f), 0.0f) << "before the first build";
    const struct {
        bool doubles;
        float width, post, outer;
    } rows[] = {{false, 10.058f, 5.029f, 5.089f}, {true, 12.802f, 6.401f, 6.461f}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.doubles);
        CNet net;
        net.SetDoubles(row.doubles);
        net.BuildMesh();
        const float W = row.width;
        EXPECT_FLOAT_EQ(CNet::GetWidth(), W);
        EXPECT_FLOAT_EQ(net.GetPostX(false), row.post);
        EXPECT_FLOAT_EQ(net.GetPostX(true), row.outer);
        EXPECT_FLOAT_EQ(CNet::GetSag(0.0f), 0.156f);
        EXPECT_NEAR(CNet::GetSag(W / 2), 0.0f, 1e-6f);
        EXPECT_NEAR(CNet::GetSag(-W / 2), 0.0f, 1e-6f);
        EXPECT_FLOAT_EQ(CNet::GetSag(-W / 4), 0.078f);
        ASSERT_EQ(net.GetVertCount(), 60);
        EXPECT_EQ(net.GetBandVertCount(), 20);
        EXPECT_EQ(net.GetStrapVertCount(), 10);
        // The top row: 1.057 at the posts, 0.901 at the centre.
        float top[3] = {-1, -1, -1};
        for (int i = 0; i < 60; i++) {
            const RwIm3DVertex &v = net.GetRestVerts()[i];
            // Exact comparison works because the outer columns are expected at exactly half the
            // width. If no vertex stood in a column, its top would stay at -1 and fail below.
            if (v.x == -W / 2)
                top[0] = std::max(top[0], v.y);
            if (v.x == 0.0f)
                top[1] = std::max(top[1], v.y);
            if (v.x == W / 2)
                top[2] = std::max(top[2], v.y);
        }
        EXPECT_FLOAT_EQ(top[0], 1.057f);
        EXPECT_FLOAT_EQ(top[1], 0.901f);
        EXPECT_FLOAT_EQ(top[2], 1.057f);
        // The band's upper edge: 1.067 at x = +-(W/2 - 0.075), 0.911 at the centre.
        for (int i = 0; i < 20; i++) {
            const RwIm3DVertex &v = net.GetBandVerts()[i];
            // Keeps just the band's upper edge. At the centre the sag brings that edge down to
            // 1.067 - 0.156 = 0.911, so the limit there is 0.9; elsewhere it is 1.05. The x
            // checked below is 4.954 in singles and 6.326 in doubles.
            if (v.z != 0.0f || v.y < 0.9f || v.y < (v.x == 0 ? 0.9f : 1.05f))
                continue;
            EXPECT_FLOAT_EQ(v.y, v.x == 0.0f ? 0.911f : 1.067f) << i;
            if (v.x != 0.0f) {
                EXPECT_FLOAT_EQ(std::fabs(v.x), W / 2 - 0.075f) << i;
            }
        }
        // The strap reaches 1.017 - 0.156 = 0.861.
        EXPECT_FLOAT_EQ(net.GetStrapVerts()[2].y, 0.861f);
        // Clears the shared width and sag, so that the doubles row does not start from the singles
        // values.
        CNet::ResetShared();
    }
}

// The width is shared but the vertices belong to each net. A build skipped because the shared
// width is already 10.058 would leave the second net with no vertices, and there is deliberately
// no reset between the two.
TEST_F(NetTest, ANetMadeAfterAnotherWasBuiltHasItsOwnMesh)
{
    CNet first;
    first.BuildMesh();
    CNet second;
    second.BuildMesh();
    EXPECT_EQ(second.GetVertCount(), 60);
    EXPECT_EQ(second.GetBandVertCount(), 20);
    EXPECT_FLOAT_EQ(second.GetRestVerts()[0].x, -5.029f);
}

// A new net is a singles net without a mesh. SetDoubles builds by itself, but just when the kind
// changes, so asking for singles first leaves the width at 0 and the vertex count at 0. The outer
// column then moves from -12.802 / 2 = -6.401 to -5.029 on the way back.
TEST_F(NetTest, SetDoublesRebuildsOnlyOnAChange)
{
    CNet net;
    net.SetDoubles(false);
    EXPECT_EQ(CNet::GetWidth(), 0.0f) << "singles on a singles net does nothing";
    EXPECT_EQ(net.GetVertCount(), 0);
    net.SetDoubles(true);
    EXPECT_FLOAT_EQ(CNet::GetWidth(), 12.802f);
    EXPECT_FLOAT_EQ(net.GetRestVerts()[0].x, -6.401f);
    net.SetDoubles(true);
    net.SetDoubles(false);
    EXPECT_FLOAT_EQ(CNet::GetWidth(), 10.058f);
    EXPECT_FLOAT_EQ(net.GetRestVerts()[0].x, -5.029f);
    EXPECT_TRUE(net.IsSingles());
}

TEST_F(NetTest, ContactRuleOverHeightsVelocitiesAndKinds)
{
    const struct {
        const char *name;
        int type;
        // For the tape, the height picks the outcome. Above 1 the ball goes on over with nine
        // tenths of its x and z speed, -20 becoming -18; at 1 or below it comes back, -20 becoming
        // 2.5. The row at 1.0001 also shows that a ball already rising keeps its y speed of 3.
        float y;
        RwV3d vel;
        // For a real contact the flag picks the side the ball is put on, even against the
        // velocity, as in the row at exactly 1. The simulated mesh row passes false with a z
        // velocity of +20 and still expects -0.045, so there the side comes from the velocity.
        bool real, fromNegativeZ;
        RwV3d wantVel;
        float wantZ, wantStrength;
        // A net latches for a real contact with the tape, strap or mesh. Simulated contacts still
        // set a strength but do not latch, and a post gives neither.
        bool wantLatched;
    } rows[] = {
        {"tape, rolls over", 0, 1.02f, {1, -2, -20}, true, false, {0.9f, 1, -18}, 0.07f, 0.8f, true},
        {"tape, bounces back", 0, 0.95f, {1, -2, -20}, true, false, {0.7f, 1.4f, 2.5f}, 0.07f, 0.8f, true},
        {"tape at exactly 1 bounces back", 0, 1.0f, {1, -2, -20}, true, true, {0.7f, 1.4f, 2.5f}, -0.07f, 0.8f, true},
        {"tape just above 1, rising", 0, 1.0001f, {-1, 3, 20}, true, true, {-0.9f, 3, 18}, -0.07f, 0.8f, true},
        {"tape, simulated", 0, 1.02f, {1, -2, -20}, false, false, {0.9f, 1, -18}, 0.07f, 0.8f, false},
        {"strap from +z", 1, 0.5f, {1, -2, -20}, true, false, {1, -0.5f, 2}, 0.045f, 0.5f, true},
        {"strap from -z", 1, 0.5f, {1, -2, 20}, true, true, {1, -0.5f, -2}, -0.045f, 0.5f, true},
        {"mesh", 2, 0.4f, {1, -2, -20}, true, false, {0.22f, -0.625f, 2.4f}, 0.045f, 0.8f, true},
        {"mesh, simulated", 2, 0.4f, {1, -2, 20}, false, false, {0.22f, -0.625f, -2.4f}, -0.045f, 0.8f, false},
        {"post", 3, 0.6f, {1, -2, -20}, true, false, {0.8f, -1.8f, 16}, 0.07f, 0.0f, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // A new net for each row, because a net still latched by the row before would ignore the
        // next real contact.
        CNet net;
        net.BuildMesh();
        // The starting z of 0.01 differs from every expected z, so the check fails if the contact
        // leaves z alone.
        RwV3d pos = {1.5f, row.y, 0.01f}, vel = row.vel;
        net.BallContact(&pos, &vel, row.type, row.real, row.fromNegativeZ);
        EXPECT_FLOAT_EQ(vel.x, row.wantVel.x);
        EXPECT_FLOAT_EQ(vel.y, row.wantVel.y);
        EXPECT_FLOAT_EQ(vel.z, row.wantVel.z);
        EXPECT_FLOAT_EQ(pos.z, row.wantZ);
        EXPECT_EQ(pos.x, 1.5f);
        EXPECT_EQ(pos.y, row.y);
        EXPECT_FLOAT_EQ(net.GetStrength(), row.wantStrength);
        EXPECT_EQ(net.IsLatched(), row.wantLatched);
        EXPECT_EQ(net.GetContactType(), row.type);
    }
}

// The update in between shows that the latch outlasts a frame. Every contact type is then tried as
// a real one, and neither the ball nor the stored contact type may change.
TEST_F(NetTest, ASecondContactWhileLatchedLeavesTheBallUnchanged)
{
    CNet &net = Net();
    net.BuildMesh();
    RwV3d pos = {0, 0.95f, 0}, vel = {1, -2, -20};
    net.BallContact(&pos, &vel, 0, true, false);
    net.Update(1.0f / 60);
    RwV3d pos2 = {2, 0.5f, 0.3f}, vel2 = {3, 4, 5};
    for (int type = 0; type < 4; type++) {
        net.BallContact(&pos2, &vel2, type, true, true);
        EXPECT_EQ(pos2.x, 2.0f);
        EXPECT_EQ(pos2.z, 0.3f);
        EXPECT_EQ(vel2.x, 3.0f);
        EXPECT_EQ(vel2.y, 4.0f);
        EXPECT_EQ(vel2.z, 5.0f);
    }
    EXPECT_EQ(net.GetContactType(), 0);
}

// A flight projected while the net still shows the last ball's contact meets
// the net all the same (a serve into the mesh comes back, it does not fly on
// into the service box to be called a let), and the net goes on showing the
// contact it latched.
TEST_F(NetTest, AProjectedContactWhileLatchedStillTurnsTheBall)
{
    CNet &net = Net();
    net.BuildMesh();
    RwV3d pos = {0, 0.95f, 0}, vel = {1, -2, -20};
    net.BallContact(&pos, &vel, ncTOPBAND, true, false);
    ASSERT_TRUE(net.IsLatched());
    struct Row {
        int type;
        float y;
    } rows[] = {{ncTOPBAND, 0.95f}, {ncSTRAP, 0.5f}, {ncMESH, 0.86f}, {ncPOST, 0.5f}};
    // Each ball flies towards +z from the negative side, so coming back means a negative z
    // velocity and a negative z. The tape row uses 0.95 because above 1 the ball would roll over
    // instead of turning.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.type);
        RwV3d p = {0.2f, row.y, 0.01f}, v = {0.5f, -1.0f, 30.0f};
        net.BallContact(&p, &v, row.type, false, true);
        EXPECT_LT(v.z, 0.0f) << "the ball comes back off the net";
        EXPECT_LT(p.z, 0.0f) << "on the hitter's side";
        EXPECT_TRUE(net.IsLatched());
        // On an unlatched net a simulated contact does replace the contact type; here the latched
        // one has to survive.
        EXPECT_EQ(net.GetContactType(), ncTOPBAND);
    }
}

// Frames of movement after a contact: whether any drawn vertex left its rest place.
bool Moved(const CNet &net)
{
    // Compares exactly, so a net counts as at rest when each coordinate is back at its rest value
    // to the bit. A net without vertices counts as unmoved.
    for (int i = 0; i < net.GetVertCount(); i++) {
        const RwIm3DVertex &a = net.GetVerts()[i], &b = net.GetRestVerts()[i];
        if (a.x != b.x || a.y != b.y || a.z != b.z)
            return true;
    }
    return false;
}

// Posts are left out because they give no strength, so there would be nothing to run down.
TEST_F(NetTest, ARealContactMovesTheNetUntilItsStrengthRunsOutAndASimulatedOneDoesNot)
{
    for (int type = 0; type < 3; type++) {
        for (bool real : {false, true}) {
            SCOPED_TRACE(testing::Message() << "type " << type << (real ? " real" : " simulated"));
            CNet::ResetShared();
            CNet net;
            net.BuildMesh();
            RwV3d pos = {1.5f, type == 0 ? 1.02f : 0.4f, 0}, vel = {1, -2, -20};
            net.BallContact(&pos, &vel, type, real, false);
            bool moved = false;
            int frames = 0;
            // The strength falls by the frame time, so it is in effect the seconds left: 0.8 lasts
            // about 48 frames at 1/60 and the strap's 0.5 about 30. The cap of 200 ends the loop
            // if the strength never runs out.
            while (net.GetStrength() > 0.0f && frames < 200) {
                net.Update(1.0f / 60);
                moved |= Moved(net);
                frames++;
            }
            // The strap only counts down; the tape and the mesh move.
            EXPECT_EQ(moved, real && type != 1);
            // The latch and the last displacement may still be there when the strength reaches
            // zero; one more update has to clear both.
            net.Update(1.0f / 60);
            EXPECT_FALSE(net.IsLatched());
            EXPECT_FALSE(Moved(net));
            if (real) {
                // One frame of slack, since subtracting 1/60 repeatedly in floats may reach zero a
                // frame early or late.
                EXPECT_NEAR(frames, (type == 1 ? 0.5f : 0.8f) * 60, 1);
            }
        }
    }
}

TEST_F(NetTest, TheTapeRippleMovesOnlyTheLowestRowsAndTheBulgeLeansAwayFromTheBall)
{
    CNet &net = Net();
    net.BuildMesh();
    RwV3d pos = {0, 1.02f, 0}, vel = {0, -2, -20};
    net.BallContact(&pos, &vel, 0, true, false);
    bool moved = false;
    // Forty frames are about 0.67 s, inside the 0.8 s the tape contact lasts, so the limits are
    // checked while the ripple is running.
    for (int frame = 0; frame < 40; frame++) {
        net.Update(1.0f / 60);
        for (int i = 0; i < net.GetVertCount(); i++) {
            const RwIm3DVertex &a = net.GetVerts()[i], &b = net.GetRestVerts()[i];
            EXPECT_EQ(a.x, b.x);
            EXPECT_EQ(a.z, b.z);
            EXPECT_GE(a.y, b.y);
            // Rows at height 0 and one band up; every higher row stays.
            if (b.y > 0.25f) {
                EXPECT_EQ(a.y, b.y) << i;
            }
            moved |= a.y != b.y;
        }
    }
    // Without this the limits above would also hold for a net that did not move at all.
    EXPECT_TRUE(moved);

    // The mesh part starts again with a net of its own, as the first one is still latched and
    // would refuse a second real contact.
    CNet::ResetShared();
    CNet mesh;
    mesh.BuildMesh();
    RwV3d pos2 = {2.0f, 0.4f, 0}, vel2 = {0, -2, -20};
    mesh.BallContact(&pos2, &vel2, 2, true, false);
    mesh.Update(1.0f / 60);
    mesh.Update(1.0f / 60);
    // The bulge lies on the side opposite the sign of the ball's z velocity,
    // a quarter as far across the centre from the contact.
    float nearZ = 0, farZ = 0;
    for (int i = 0; i < mesh.GetVertCount(); i++) {
        const RwIm3DVertex &v = mesh.GetVerts()[i];
        EXPECT_GE(v.y, mesh.GetRestVerts()[i].y);
        // The ball's z velocity is -20, so the bulge may lean only towards +z.
        EXPECT_GE(v.z, 0.0f);
        if (v.x > 2.0f)
            nearZ = std::max(nearZ, v.z);
        if (v.x < -2.0f)
            farZ = std::max(farZ, v.z);
    }
    EXPECT_GT(nearZ, 0.0f);
    EXPECT_LT(farZ, nearZ);
}

// The alphas fit 255 less one and a half times the whole part of q, rounded down: 9.5 gives 255 -
// 13 = 242 and 60.5 gives 255 - 90 = 165. They stop at 135, as the row at 500 shows. The rows are
// out of order on purpose of coverage: each choice must depend on the present distance, not on the
// one before.
TEST_F(NetTest, DrawsItsTexturesByCameraDistance)
{
    AddNetTextures();
    CNet &net = Net();
    net.Create(0, 0, 0);
    const struct {
        float q;
        const char *mesh, *band;
        unsigned alpha;
    } rows[] = {{60.5f, "netnew4", "NetTop2", 165}, {2.5f, "netnew1", "NetTop", 252},
                {9.5f, "netnew2", "NetTop", 242},   {19.5f, "netnew3", "NetTop", 227},
                {30.5f, "netnew3", "NetTop2", 210}, {500.0f, "netnew4", "NetTop2", 135}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.q);
        PlaceCamera(row.q);
        ClearRecord();
        net.Render();
        // The order is fixed: mesh, then strap, then band. The list of bound rasters below relies
        // on it.
        ASSERT_EQ(Draws().size(), 3u);
        EXPECT_EQ(Draws()[0].vertices.size(), 60u);
        EXPECT_EQ(Draws()[0].vertices[1].color, row.alpha << 24 | 0xFFFFFFu);
        EXPECT_EQ(Draws()[1].vertices.size(), 10u);
        EXPECT_EQ(Draws()[2].vertices.size(), 20u);
        EXPECT_EQ(BoundRasters(), (std::vector<RwRaster *>{Raster(row.mesh), Raster("Net_midNEW1a"), Raster(row.band)}));
        EXPECT_EQ(LastSet(rwRENDERSTATESRCBLEND), rwBLENDSRCALPHA);
        EXPECT_EQ(LastSet(rwRENDERSTATEDESTBLEND), rwBLENDINVSRCALPHA);
        // Depth writing has to be on again after the last part, whatever Render used while
        // drawing.
        EXPECT_EQ(LastSet(rwRENDERSTATEZWRITEENABLE), 1);
    }
    m_Host.m_Hidden = true;
    ClearRecord();
    net.Render();
    EXPECT_TRUE(Draws().empty());
}

TEST_F(NetTest, MissingTexturesAreReportedAndTheirPartsNotDrawn)
{
    ASSERT_NE(AddTexture("netnew1"), nullptr);
    RwTexDictionarySetCurrent(m_Dictionary);
    CNet &net = Net();
    net.Create(1, 2, 3);
    // Create lifts the net by 0.001 above the height it is given.
    EXPECT_FLOAT_EQ(net.GetPosition().y, 2.001f);
    // The newline after NetTop keeps that text from being satisfied by the message for NetTop2.
    for (const char *text : {"Failed To load net Texture Net_midNew1a", "Failed To load net Texture NetTop\n",
                             "Failed To load net Texture NetTop2"})
        EXPECT_TRUE(Traced(text)) << text;
    ClearRecord();
    net.Render();
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].vertices.size(), 60u);
    // Create asks the host for both models even for a singles net. Neither exists here, and the
    // mesh is drawn all the same.
    EXPECT_EQ(m_Host.m_Calls, (std::vector<std::string>{"dir MODELS", "load NETNEW.DFF", "load NETSTRAP.DFF"}));
}

TEST_F(NetTest, DoublesDrawsTheModelNetWhileTheSwitchIsOn)
{
    AddNetTextures();
    RpClump *model = MakeClump("NETNEW.DFF");
    RpClump *strap = MakeClump("NETSTRAP.DFF");
    CNet &net = Net();
    net.Create(0, 0, 0);
    // Create has already loaded both models, so the change to doubles needs no second load. With
    // the switch on they go through the host and the device sees no draws.
    net.SetDoubles(true);
    ClearRecord();
    net.Render();
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(m_Host.m_Rendered, (std::vector<RpClump *>{model, strap}));
    m_Host.m_ModelNet = false;
    net.Render();
    EXPECT_EQ(Draws().size(), 3u);
    // Releasing hands both clumps back to the host, whose fake just records them; the fixture
    // still destroys them.
    net.ReleaseClumps();
    EXPECT_EQ(m_Host.m_Unloaded, (std::vector<RpClump *>{model, strap}));
}

// In the grey row ambient makes up 0.2 of 0.8, a quarter; 255 / 4 rounds down to 63, and 255 - 63
// = 192. Without ambient the shadow is full, 255. The black rows cover a sum of zero, where that
// share is undefined and the alpha must be 0.
TEST_F(NetTest, ShadowAlphaFromTheLightsAndTheClouds)
{
    m_Host.m_ShadowRaster = RwTextureGetRaster(AddTexture("shadow"));
    const RwV3d at = {0.6f, -0.8f, 0.0f};
    const struct {
        const char *name;
        float ambient, light, cloud;
        bool withAmbient;
        int alpha;
    } rows[] = {{"grey", 0.2f, 0.6f, 0.0f, true, 192},      {"clouds", 0.2f, 0.6f, 0.5f, true, 129},
                {"no ambient light", 0.0f, 0.6f, 0.0f, false, 255},
                {"both black", 0.0f, 0.0f, 0.0f, true, 0},  {"both black, no ambient", 0.0f, 0.0f, 0.0f, false, 0}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        m_Host.m_Lights = {MakeLight(rpLIGHTTYPEDIRECTIONAL, at, row.light)};
        m_Host.m_Ambient = row.withAmbient ? MakeLight(rpLIGHTTYPEAMBIENT, at, row.ambient) : nullptr;
        m_Host.m_CloudShade = row.cloud;
        CNet net;
        net.BuildMesh();
        ClearRecord();
        net.RenderShadow();
        EXPECT_EQ(net.GetShadowAlpha(), row.alpha);
        ASSERT_EQ(Draws().size(), 1u);
        EXPECT_EQ(Draws()[0].vertices[4].color, (unsigned)row.alpha << 24 | 0xFFFFFFu);
        // The cord's shadow lies where the light's ray through the cord's top meets the ground.
        const float s = 1.067f / at.y;
        // With at.y = -0.8, s is -1.33375, so the shadow's middle lies at x = 0.6 * 1.33375, about
        // 0.80, and its left end 5.15 further left, at about -4.35.
        EXPECT_FLOAT_EQ(net.GetShadowVerts()[1].x, at.x * -s);
        EXPECT_FLOAT_EQ(net.GetShadowVerts()[0].x, at.x * -s - 5.15f);
        EXPECT_FLOAT_EQ(net.GetShadowVerts()[5].x, 5.15f);
        EXPECT_EQ(LastSet(rwRENDERSTATETEXTURERASTER), (std::intptr_t)m_Host.m_ShadowRaster);
    }
    // Two lights, or a doubles net: no shadow.
    m_Host.m_Lights.push_back(m_Host.m_Lights[0]);
    CNet net;
    ClearRecord();
    net.RenderShadow();
    EXPECT_TRUE(Draws().empty());
    m_Host.m_Lights.pop_back();
    net.SetDoubles(true);
    ClearRecord();
    net.Render();
    EXPECT_TRUE(Draws().empty());
}

// A missing model is reported and leaves the posts null, and a later call can still succeed. The
// posts stand at half the doubles width, and the second is turned half round about the y axis, so
// its right and at point the other way. Its rows are compared with a tolerance because the turn
// need not be exact in floats.
TEST_F(NetTest, PostsStandAtTheNetsEnds)
{
    CNet &net = Net();
    net.CreatePosts();
    EXPECT_TRUE(Traced("No NETPOSTS.DFF"));
    EXPECT_EQ(net.GetPost(0), nullptr);
    MakeClump("NETPOSTS.DFF");
    net.SetDoubles(true);
    net.CreatePosts();
    ASSERT_TRUE(net.GetPost(0) && net.GetPost(1));
    const RwMatrix *a = RwFrameGetLTM(RpClumpGetFrame(net.GetPost(0)));
    const RwMatrix *b = RwFrameGetLTM(RpClumpGetFrame(net.GetPost(1)));
    EXPECT_FLOAT_EQ(a->pos.x, 6.401f);
    EXPECT_FLOAT_EQ(b->pos.x, -6.401f);
    EXPECT_FLOAT_EQ(a->right.x, 1.0f);
    EXPECT_NEAR(b->right.x, -1.0f, 1e-6f);
    EXPECT_NEAR(b->at.z, -1.0f, 1e-6f);
    net.CreatePosts();  // again: the earlier clones go first
    net.DestroyPosts();
    EXPECT_EQ(net.GetPost(1), nullptr);
}

TEST_F(NetTest, NoEngineAllocationPerFrame)
{
    AddNetTextures();
    m_Host.m_Lights = {MakeLight(rpLIGHTTYPEDIRECTIONAL, {0.6f, -0.8f, 0.0f}, 0.5f)};
    CNet &net = Net();
    net.Create(0, 0, 0);
    RwV3d pos = {1, 0.4f, 0}, vel = {0, -1, -10};
    net.BallContact(&pos, &vel, 2, true, false);
    // One update and one draw come before the count, so allocations made on first use are left
    // out. The mesh contact lasts 0.8 s and the loop 0.5 s, so the net is moving in every counted
    // frame.
    net.Update(1.0f / 60);
    net.Render();
    const int before = ostelin::test::TestMemory::Get().allocations;
    for (int frame = 0; frame < 30; frame++) {
        net.Update(1.0f / 60);
        net.Render();
    }
    EXPECT_EQ(ostelin::test::TestMemory::Get().allocations, before);
}

} // namespace
