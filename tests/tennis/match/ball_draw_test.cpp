// The ball's drawing: the squash, the shadow quads and the trail as plain
// geometry, then the shadow and the trail drawn on the fake device, whose
// Im3D record and render-state list are read back.
#include "BallDraw.h"
#include "BallFixture.h"
#include "GameState.h"
#include "fake_device.h"
#include "fake_im3d.h"
#include "fake_rasters.h"
#include "ScreenCamera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

using ostelin::test::FakeDevice;
using ostelin::test::FakeIm3D;

// The rows fit a squash of 0.2 - y that ends at y 0.2: the amount comes off the vertical axis,
// goes onto z and leaves x alone, all multiplied by the ball's scale. At y 0.04 the amount is
// 0.16, so scale 0.9 gives 0.9 * 0.84 = 0.756 and 0.9 * 1.16 = 1.044. The last two rows hold the
// edge of the range and a ball well above it, where the three axes stay equal.
TEST(BallDrawing, TheModelSquashesNearTheCourt)
{
    const struct {
        float y, scale;
        RwV3d want;
    } rows[] = {{0.04f, 1.0f, {1.0f, 0.84f, 1.16f}}, {0.04f, 0.9f, {0.9f, 0.756f, 1.044f}},
                {0.0f, 1.0f, {1.0f, 0.8f, 1.2f}},    {0.2f, 0.9f, {0.9f, 0.9f, 0.9f}},
                {1.5f, 0.9f, {0.9f, 0.9f, 0.9f}}};
    for (const auto &row : rows) {
        const RwV3d s = BallModelScale(row.y, row.scale);
        EXPECT_FLOAT_EQ(s.x, row.want.x) << row.y;
        EXPECT_FLOAT_EQ(s.y, row.want.y) << row.y;
        EXPECT_FLOAT_EQ(s.z, row.want.z) << row.y;
    }
}

// Runs the shadow builder twice over: first for the counts with different light sets, then for the
// corner positions, alphas and index order of the blob and two light quads.
TEST(BallDrawing, ShadowQuadsByLightsAndReplay)
{
    const float s = BALL_MODEL_SHADOW_SIZE;
    // A light slanting down along +x, given as a direction and as a point light
    // five metres back along its ray from the ball.
    const RwV3d ball = {1.0f, 0.5f, 2.0f};
    const SBallLight directional = {0x01, {0, 0, 0}, {0.6f, -0.8f, 0.0f}};
    // The position is the ball minus five times the directional light's vector: 1 - 3 = -2 and 0.5
    // + 4 = 4.5. The direction given here differs on purpose from that ray; both lights are
    // expected to cast the same quad, so a point light's shadow has to come from its position.
    const SBallLight point = {0x81, {-2.0f, 4.5f, 2.0f}, {0, 0, 1}};
    const SBallLight lights[5] = {directional, point, directional, directional, directional};
    // A quad takes 4 vertices and 6 indices. The blob's vertices count even when it is not drawn,
    // so the replay row has 12 vertices but only 2 * 6 = 12 indices. Five lights are cut to four:
    // 4 * (1 + 4) = 20 vertices and 30 indices.
    const struct {
        const char *name;
        bool blob;
        int lights;
        int vertices, indices;
    } rows[] = {{"no court light: the blob only", true, 0, 4, 6},
                {"two lights", true, 2, 12, 18},
                {"during a replay: the lights' shadows only", false, 2, 12, 12},
                {"at most four lights", true, 5, 20, 30}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        RwIm3DVertex v[BALL_SHADOW_VERTICES] = {};
        RwImVertexIndex idx[BALL_SHADOW_INDICES] = {};
        // Starts at a value no build can return, so a count that was never written shows up as a
        // failure.
        int n = -1;
        EXPECT_EQ(BuildBallShadow(ball, 0.25f, s, row.blob, lights, row.lights, v, idx, &n), row.vertices);
        EXPECT_EQ(n, row.indices);
        // The blob keeps vertices 0 to 3 in either case, so without it the index list begins at
        // the first light's quad, vertex 4.
        EXPECT_EQ(idx[0], row.blob ? 0 : 4);
        // Vertices lie 0.003 above the court height passed in, 0.25 here. The blob's four are
        // checked too when it is left out, so they must still be filled in.
        for (int i = 0; i < row.vertices; i++)
            EXPECT_FLOAT_EQ(v[i].y, 0.253f);
    }

    RwIm3DVertex v[BALL_SHADOW_VERTICES];
    RwImVertexIndex idx[BALL_SHADOW_INDICES];
    int n = 0;
    BuildBallShadow(ball, 0.0f, s, true, lights, 2, v, idx, &n);
    // The blob: half size (1 + 0.33 y) S, alpha 198.
    const float h = (1.0f + 0.33f * 0.5f) * s;
    // Corner 0 is at -x, +z and corner 3 diagonally opposite at +x, -z, so these two fix both the
    // centre and the half size.
    EXPECT_FLOAT_EQ(v[0].x, 1.0f - h);
    EXPECT_FLOAT_EQ(v[0].z, 2.0f + h);
    EXPECT_FLOAT_EQ(v[3].x, 1.0f + h);
    EXPECT_FLOAT_EQ(v[3].z, 2.0f - h);
    // Alpha is the top byte of the packed colour.
    EXPECT_EQ(v[0].color >> 24, 198u);
    // Each light's shadow: centred where its ray through the ball meets the
    // court (1.375, 2), 0.75 S f along the light and S f across, alpha 104.
    const float want[4][2] = {{1.4196429f, 1.9404757f}, {1.4196429f, 2.0595243f}, {1.3303571f, 1.9404757f}, {1.3303571f, 2.0595243f}};
    // Quad 0 is the blob, so light j starts at vertex 4 * j. The centre follows from the ball's
    // height: falling 0.5 at 0.8 down per 0.6 along moves the shadow 0.375 in x, from 1 to 1.375.
    // Both lights are held to the same four corners.
    for (int j = 1; j <= 2; j++)
        for (int c = 0; c < 4; c++) {
            EXPECT_NEAR(v[4 * j + c].x, want[c][0], 1e-5f) << j << " " << c;
            EXPECT_NEAR(v[4 * j + c].z, want[c][1], 1e-5f) << j << " " << c;
            EXPECT_EQ(v[4 * j + c].color >> 24, 104u);
        }
    // The first light's quad as two triangles sharing the diagonal from its corner 0 to its corner
    // 3, with 4 added to each index to step over the blob's vertices.
    EXPECT_EQ((std::vector<int>(idx + 6, idx + 12)), (std::vector<int>{4, 5, 7, 4, 7, 6}));
    // High above the court the blob stops growing.
    BuildBallShadow({0, 40.0f, 0}, 0.0f, 1.0f, true, lights, 0, v, idx, &n);
    // The ball is at x 0, so the corner's x is the half size itself. Growth by height alone would
    // give 1 + 0.33 * 40 = 14.2 here.
    EXPECT_FLOAT_EQ(v[3].x, 0.15f);
}

TEST(BallDrawing, TrailLengthBySpeed)
{
    // The low and high columns bound the section count, and indices of -1 means 24 for each gap
    // between sections. The 12 m/s row states its 0 outright because two sections are built but no
    // indices are written, which the formula would put at 24. The row at sample 3 shows a fast
    // ball held back by how few samples exist.
    const struct {
        float speed;
        int n, low, high, indices;
    } rows[] = {{12.0f, 30, 2, 2, 0}, {30.0f, 30, 5, 6, -1}, {80.0f, 60, 11, 11, 240}, {80.0f, 3, 3, 4, -1}, {30.0f, 0, 0, 0, 0}};
    // One more sample than the largest n, because sample n itself is read as the newest section.
    FlightPathSample samples[61] = {};
    for (int i = 0; i <= 60; i++)
        samples[i].position = {0.0f, 1.0f, 10.0f - 0.5f * static_cast<float>(i)};
    for (const auto &row : rows) {
        SCOPED_TRACE(std::to_string(row.speed) + " m/s at sample " + std::to_string(row.n));
        const int sections = CountBallTrailSections(row.speed, row.n);
        EXPECT_GE(sections, row.low);
        EXPECT_LE(sections, row.high);
        RwIm3DVertex v[4 * BALL_TRAIL_SECTIONS];
        RwImVertexIndex idx[BALL_TRAIL_INDICES];
        int n = -1;
        // The builder has to return the same section count as the separate counting function,
        // since the drawing test further down predicts its vertex total from that function.
        EXPECT_EQ(BuildBallTrail(samples, row.n, row.speed, RwRGBA{10, 20, 30, 255}, v, idx, &n), sections);
        EXPECT_EQ(n, row.indices >= 0 ? row.indices : 24 * (sections - 1));
        // With no sections the vertex array is never written, so it must not be read.
        if (sections >= 1) {
            // The newest section first: sample n, 4 cm thick, alpha 48 and 57.
            EXPECT_FLOAT_EQ(v[0].z, samples[row.n].position.z);
            // The sample is at y 1 and x 0, so corner 0 sits 0.04 below it and corner 1 sits 0.04
            // to its +x side.
            EXPECT_FLOAT_EQ(v[0].y, 0.96f);
            EXPECT_FLOAT_EQ(v[1].x, 0.04f);
            EXPECT_EQ(v[0].color >> 24, 48u);
            EXPECT_EQ(v[1].color >> 24, 57u);
        }
        if (n > 0) {
            // Joins section 0 (vertices 0 to 3) to section 1 (4 to 7) with four sides of two
            // triangles, 4 * 2 * 3 = 24 indices. The last side wraps from corner 3 back to corner
            // 0 to close the tube.
            EXPECT_EQ((std::vector<int>(idx, idx + 24)),
                      (std::vector<int>{0, 1, 5, 0, 5, 4, 1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7}));
        }
    }
}

// The ball on the fake device with the Im3D record, a camera in its update
// and a shadow texture.
class BallDrawDevice : public BallTest {
protected:
    void SetUp() override
    {
        // The Im3D record goes in before the base fixture starts the engine and comes out after
        // the engine has stopped, so the two nest.
        FakeIm3D::Get().Install();
        BallTest::SetUp();
        ostelin::test::FakeRasters::Get().Install();
        BeginScreenCamera(m_Frame, m_Camera, m_CameraRaster);
        // A fatal assertion inside a helper only leaves that helper, so the failure has to be
        // looked for here before going on without a camera.
        if (HasFatalFailure())
            return;
        m_ShadowRaster = RwRasterCreate(32, 32, 32, rwRASTERTYPETEXTURE);
        m_Shadow = RwTextureCreate(m_ShadowRaster);
        ASSERT_NE(m_Shadow, nullptr);
        m_Ball->SetShadowTexture(m_Shadow);
        SetBallHost(&m_Host);
        // Setting up may draw and set states of its own; both records are emptied so that a test
        // sees only what it causes.
        FakeIm3D::Get().draws.clear();
        FakeDevice::Get().renderStateSets.clear();
    }
    void TearDown() override
    {
        // Destroying the texture also releases the raster attached to it, so m_ShadowRaster is not
        // destroyed separately. This has to come before the engine is stopped by the base fixture.
        RwTextureDestroy(m_Shadow);
        EndScreenCamera(m_Frame, m_Camera, m_CameraRaster);
        BallTest::TearDown();
        FakeIm3D::Get().Remove();
    }
    // The device records each value as a pointer. Turning them into integers lets enum values,
    // flags and raster addresses be compared in one ordered list.
    static std::vector<std::pair<RwRenderState, std::uintptr_t>> States()
    {
        std::vector<std::pair<RwRenderState, std::uintptr_t>> states;
        for (const auto &set : FakeDevice::Get().renderStateSets)
            states.push_back({set.first, reinterpret_cast<std::uintptr_t>(set.second)});
        return states;
    }
    static std::pair<RwRenderState, std::uintptr_t> State(RwRenderState state, std::uintptr_t value) { return {state, value}; }

    // Reports as many lights as the test asks for, each the same slanting directional light
    // whatever the index, so only the count changes the drawing.
    class LitArena : public FakeBallArena {
    public:
        int GetLightCount() override { return m_Lights; }
        bool GetLight(int, SBallLight *light) override
        {
            *light = {0x01, {0, 0, 0}, {0.6f, -0.8f, 0.0f}};
            return true;
        }
        int m_Lights = 0;
    };

    RwFrame *m_Frame = nullptr;
    RwCamera *m_Camera = nullptr;
    RwRaster *m_CameraRaster = nullptr;
    RwRaster *m_ShadowRaster = nullptr;
    RwTexture *m_Shadow = nullptr;
    LitArena m_Lit;
};

TEST_F(BallDrawDevice, ShadowStatesAndQuads)
{
    SetBallArena(&m_Lit);
    // The drawn column is 6 per quad: two lights with the blob give 3 * 6 = 18, the same lights in
    // a replay 12, and four lights with the blob 5 * 6 = 30.
    const struct {
        int lights;
        bool replaying;
        size_t drawn; // vertices the indexed list reads
    } rows[] = {{0, false, 6}, {2, false, 18}, {2, true, 12}, {4, false, 30}};
    m_Ball->SetPosition(0.0f, 0.5f, 3.0f);
    m_Ball->SetVisible(true);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.lights);
        m_Lit.m_Lights = row.lights;
        m_Host.m_Replaying = row.replaying;
        FakeIm3D::Get().draws.clear();
        FakeDevice::Get().renderStateSets.clear();
        m_Ball->RenderShadow();
        ASSERT_EQ(FakeIm3D::Get().draws.size(), 1u);
        EXPECT_EQ(FakeIm3D::Get().draws[0].primitiveType, 4u);
        EXPECT_EQ(FakeIm3D::Get().draws[0].vertices.size(), row.drawn);
        const auto states = States();
        const decltype(states) want = {State(rwRENDERSTATECULLMODE, rwCULLMODECULLNONE),
                                       State(rwRENDERSTATETEXTURERASTER, reinterpret_cast<std::uintptr_t>(m_ShadowRaster)),
                                       State(rwRENDERSTATESHADEMODE, rwSHADEMODEFLAT),
                                       State(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA),
                                       State(rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA),
                                       State(rwRENDERSTATEVERTEXALPHAENABLE, TRUE),
                                       State(rwRENDERSTATETEXTUREADDRESS, rwTEXTUREADDRESSWRAP)};
        // The seven states that open the drawing are compared in order and the two that close it
        // are read from the end. Anything set in between is left unchecked, hence a minimum size
        // and not an exact one.
        ASSERT_GE(states.size(), want.size() + 2);
        EXPECT_TRUE(std::equal(want.begin(), want.end(), states.begin()));
        EXPECT_EQ(states[states.size() - 2], State(rwRENDERSTATESHADEMODE, rwSHADEMODEGOURAUD));
        EXPECT_EQ(states.back(), State(rwRENDERSTATETEXTURERASTER, 0)); // the raster bound before
    }
    // Nothing in split screen, nor for a hidden ball.
    FakeIm3D::Get().draws.clear();
    m_Host.m_Replaying = false;
    m_Host.m_SplitScreen = true;
    m_Ball->RenderShadow();
    // Split screen is switched off again before the ball is hidden, so each condition has to stop
    // the drawing by itself. Four lights are still on, so their shadows must be missing as well.
    m_Host.m_SplitScreen = false;
    m_Ball->SetVisible(false);
    m_Ball->RenderShadow();
    EXPECT_TRUE(FakeIm3D::Get().draws.empty());
    SetBallArena(&m_Arena);
}

TEST_F(BallDrawDevice, TrailOfAFastBall)
{
    const struct {
        int shotType;
        RwRGBA colour;
    } rows[] = {{bst_NORMAL, {216, 242, 51, 255}}, {bst_SMASH, {255, 0, 0, 255}}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.shotType);
        // Each row starts from a reset ball, so the twenty steps below match the sample number 20
        // used to count the sections.
        m_Ball->Reset();
        m_Ball->SetPosition(0.0f, 1.0f, 11.0f);
        // Headings run from +x toward +z, so -90 degrees sends the ball down -z, away from its
        // start at z 11.
        m_Ball->SetBallDirection(-90.0f);
        m_Ball->Launch(0, 4.0f, 40.0f, 0.0f, 0.0f, ceBOTTOM, -1, 0.9f, row.shotType);
        for (int i = 0; i < 20; i++)
            m_Ball->Process(1.0f / 60.0f);
        FakeIm3D::Get().draws.clear();
        FakeDevice::Get().renderStateSets.clear();
        m_Ball->RenderTrail();
        ASSERT_EQ(FakeIm3D::Get().draws.size(), 1u);
        const auto &draw = FakeIm3D::Get().draws[0];
        // Speed is taken after the flight steps, not from the launch values, because the trail's
        // length depends on how fast the ball is moving when it is drawn.
        const float speed = std::sqrt(m_Ball->GetVelocity()->x * m_Ball->GetVelocity()->x +
                                      m_Ball->GetVelocity()->y * m_Ball->GetVelocity()->y +
                                      m_Ball->GetVelocity()->z * m_Ball->GetVelocity()->z);
        const int sections = CountBallTrailSections(speed, 20);
        // At least three sections are needed for the formula on the next line, as a trail of two
        // has no indices.
        EXPECT_GE(sections, 3);
        EXPECT_EQ(draw.vertices.size(), static_cast<size_t>(24 * (sections - 1)));
        // Alpha is masked off because it varies along the trail. What is left is red, green and
        // blue from the high byte down, so the smash row expects 0xff0000.
        EXPECT_EQ(draw.vertices[0].color & 0xffffffu,
                  static_cast<RwUInt32>(row.colour.red) << 16 | static_cast<RwUInt32>(row.colour.green) << 8 | row.colour.blue);
        const auto states = States();
        const decltype(states) want = {State(rwRENDERSTATETEXTURERASTER, 0), State(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA),
                                       State(rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA),
                                       State(rwRENDERSTATESHADEMODE, rwSHADEMODEGOURAUD),
                                       State(rwRENDERSTATEVERTEXALPHAENABLE, TRUE)};
        // The whole list is compared, so the trail must set these five states in this order and
        // put nothing back afterwards, unlike the shadow.
        EXPECT_EQ(states, want);
    }
    // Not for a ball at rest, nor for the replay ball.
    FakeIm3D::Get().draws.clear();
    m_Ball->ClearLaunched();
    m_Ball->RenderTrail();
    EXPECT_TRUE(FakeIm3D::Get().draws.empty());
}

TEST_F(BallDrawDevice, TheModelFrameSquashesAndSpins)
{
    TestClump model{RwFrameCreate()};
    m_Ball->SetModel(2, AsClump(&model), model.frame);
    // Height 0.04 is inside the squash range, which gives the factors 0.84 and 1.16 expected
    // below.
    m_Ball->SetPosition(1.0f, 0.04f, 2.0f);
    m_Ball->UpdateModelFrame();
    const RwMatrix *m = RwFrameGetMatrix(model.frame);
    const float scale = m_Ball->GetScale();
    EXPECT_NEAR(m->pos.x, 1.0f, 1e-6f);
    EXPECT_NEAR(m->pos.y, 0.04f, 1e-6f);
    EXPECT_NEAR(m->pos.z, 2.0f, 1e-6f);
    // With no spin and no heading the axes carry the squash alone.
    EXPECT_NEAR(m->right.x, scale, 1e-5f);
    EXPECT_NEAR(m->up.y, 0.84f * scale, 1e-5f);
    EXPECT_NEAR(m->at.z, 1.16f * scale, 1e-5f);
    // Heading along +x turns the model a quarter about y.
    m_Ball->SetBallDirectionXZ(1.0f, 0.0f);
    m_Ball->SetPosition(1.0f, 1.0f, 2.0f);
    m_Ball->UpdateModelFrame();
    // At y 1 there is no squash, so the turned axis has the plain scale as its length. The
    // absolute value accepts a quarter turn either way.
    EXPECT_NEAR(std::fabs(m->at.x), scale, 1e-5f);
    EXPECT_NEAR(m->at.z, 0.0f, 1e-5f);
    // The ball lives on until the fixture is torn down, so it has to let go of the model before
    // the frame is destroyed.
    m_Ball->SetModel(2, nullptr, nullptr);
    RwFrameDestroy(model.frame);
}

TEST_F(BallDrawDevice, ModelsFromTheCacheAndTheShadowSize)
{
    TestClump model{RwFrameCreate()};
    m_Host.m_Model = AsClump(&model);
    m_Host.m_ModelFrame = model.frame;
    // Only the third name is given, so one load is expected, and it fills slot 2, the slot
    // rendered below.
    m_Ball->SetModels(nullptr, nullptr, "ballm.dff", nullptr, m_Shadow, 3);
    EXPECT_EQ(m_Host.m_ModelsLoaded, std::vector<std::string>{"ballm.dff"});
    EXPECT_EQ(m_Ball->GetFrame(), model.frame);

    // The replay ball takes the match ball's model and shadow.
    CBall replay(false, true);
    replay.SetDefaultModels(m_Ball.get());
    // The second load shows that the replay ball asks the host for the model itself.
    EXPECT_EQ(m_Host.m_ModelsLoaded.size(), 2u);

    m_Ball->SetVisible(true);
    m_Ball->Render(1); // an empty slot: nothing drawn, the full shadow size
    // The shadow size is static, shared by all balls, and follows the slot rendered last: slot 1
    // sets it to 1 and slot 2 to the model's size.
    EXPECT_FLOAT_EQ(CBall::GetShadowSize(), 1.0f);
    EXPECT_TRUE(m_Host.m_ModelsDrawn.empty());
    m_Ball->Render(2);
    EXPECT_FLOAT_EQ(CBall::GetShadowSize(), BALL_MODEL_SHADOW_SIZE);
    EXPECT_EQ(m_Host.m_ModelsDrawn, std::vector<RpClump *>{AsClump(&model)});
    m_Ball->SetVisible(false);
    m_Ball->Render(2); // hidden: not drawn
    EXPECT_EQ(m_Host.m_ModelsDrawn.size(), 1u);

    // The frame keeps following the ball's position.
    m_Ball->SetVisible(true);
    m_Ball->SetPosition(2.0f, 1.0f, -3.0f);
    m_Ball->Process(1.0f / 60.0f);
    // The ball was not launched, so a step leaves it at z -3, and the model's frame must have been
    // moved there with it.
    EXPECT_NEAR(RwFrameGetMatrix(model.frame)->pos.z, -3.0f, 1e-6f);
    m_Ball->SetModel(2, nullptr, nullptr);
    // The replay ball is a local destroyed only after this body ends, later than the frame, so it
    // too must drop the model first.
    replay.SetModel(2, nullptr, nullptr);
    m_Host.m_Model = nullptr;
    RwFrameDestroy(model.frame);
}

TEST_F(BallDrawDevice, CourtLinesDrawnAsNineBlackLines)
{
    CGameState state;
    state.RenderCourtLines();
    // Nine lines of two vertices each go out in a single draw, which gives the 18 checked below.
    ASSERT_EQ(FakeIm3D::Get().draws.size(), 1u);
    const auto &draw = FakeIm3D::Get().draws[0];
    EXPECT_EQ(draw.primitiveType, 2u); // a line list
    ASSERT_EQ(draw.vertices.size(), 18u);
    float widest = 0.0f, deepest = 0.0f;
    for (const RwIm3DVertex &v : draw.vertices) {
        EXPECT_EQ(v.color, 0xFF000000u);
        EXPECT_FLOAT_EQ(v.y, 0.001f);
        // Keeps the furthest distance from the centre on either side, so the two limits below are
        // half extents of the drawn court.
        widest = std::max(widest, std::fabs(v.x));
        deepest = std::max(deepest, std::fabs(v.z));
    }
    EXPECT_FLOAT_EQ(widest, 5.5325f);
    EXPECT_FLOAT_EQ(deepest, 11.98f);
    // The centre service line: the last line, from -6.495 to 6.495 at x 0.
    EXPECT_EQ(draw.vertices[16].x, 0.0f);
    EXPECT_FLOAT_EQ(draw.vertices[16].z, -6.495f);
    // Vertices 16 and 17 are the ninth pair, so this check also fixes the order in which the lines
    // are written.
    EXPECT_FLOAT_EQ(draw.vertices[17].z, 6.495f);
}

} // namespace
