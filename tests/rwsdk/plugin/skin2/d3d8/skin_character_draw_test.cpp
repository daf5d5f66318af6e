// Skinned characters drawn through RpAtomicRender in camera updates on both
// adapter profiles: the blend test's character (an atomic on frame C, bones R
// and B played by a one-second animation) read back from the vertex buffer,
// and two atomics sharing one geometry in different poses in one update.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "skin_d3d8_fixture.h"

namespace ostelin::test
{
namespace
{

constexpr double kPi = 3.14159265358979323846;
// A vertex here is a 12-byte position followed by a 12-byte normal, because the default SkinShape
// flags ask for no colours or texture coordinates.
constexpr size_t kStride = 24;

RwMatrix Turned(RwV3d pos, RwV3d axis, RwReal degrees)
{
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    // The turn replaces the matrix and the move is applied after it, so pos is kept as given; in
    // the other order the turn would swing the offset about the origin too.
    RwMatrixRotate(&m, &axis, degrees, rwCOMBINEREPLACE);
    RwMatrixTranslate(&m, &pos, rwCOMBINEPOSTCONCAT);
    RwMatrixUpdate(&m);
    return m;
}

struct Expected
{
    RwV3d v[4];
    RwV3d n1, n2;
};

// Bone R stands at (0, 2t, 0); bone B at (1, 0, 0) from R, turned by angle degrees about z. Bind
// pose: v0 (0.5, 0, 0) on R; v1 (2, 0, 0), v3 (2, 0.5, 0) on B; v2 (1.5, 0, 0) half and half.
Expected Derive(double t, double angleDegrees)
{
    const double a = angleDegrees * kPi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const double rise = 2.0 * t;
    auto v = [](double x, double y) { return RwV3d{static_cast<RwReal>(x), static_cast<RwReal>(y), 0}; };
    // Takes B's bind offset off x, turns about z, then adds B's place and R's rise. With t 0.25
    // and 45 degrees, c = s = 0.7071 and rise = 0.5, so vertex 1 at (2, 0) lands on (1.7071,
    // 1.2071).
    auto onB = [&](double x, double y) { return v(1.0 + c * (x - 1.0) - s * y, rise + s * (x - 1.0) + c * y); };
    Expected e;
    e.v[0] = v(0.5, rise);
    e.v[1] = onB(2, 0);
    const RwV3d b2 = onB(1.5, 0);
    // Half of R's result (1.5, rise) plus half of B's. In the same pose b2 is (1.3536, 0.8536),
    // which gives (1.4268, 0.6768).
    e.v[2] = v(0.5 * 1.5 + 0.5 * b2.x, 0.5 * rise + 0.5 * b2.y);
    e.v[3] = onB(2, 0.5);
    e.n1 = v(-s, c);
    // The blended normal is not brought back to unit length: at 45 degrees it is (-0.3536,
    // 0.8536), about 0.92 long, so a blend that normalised would not match.
    e.n2 = v(0.5 * -s, 0.5 + 0.5 * c);
    return e;
}

void ExpectNear(RwV3d got, RwV3d want)
{
    EXPECT_NEAR(got.x, want.x, 1e-3);
    EXPECT_NEAR(got.y, want.y, 1e-3);
    EXPECT_NEAR(got.z, want.z, 1e-3);
}

class SkinCharacterDrawTest : public SkinD3D8Test, public ::testing::WithParamInterface<D3D8TestProfile>
{
  protected:
    void SetUp() override
    {
        SkinD3D8Test::SetUp();
        ASSERT_TRUE(StartOn(GetParam()));
    }

    void BeforeStop() override
    {
        for (RtAnimAnimation *anim : m_Anims)
            RtAnimAnimationDestroy(anim);
        m_Anims.clear();
        SkinD3D8Test::BeforeStop();
    }

    // The character's geometry: four vertices with normals (0, 1, 0), two triangles, two bones.
    RpGeometry *CharacterGeometry()
    {
        const RwMatrixWeights weights[4] = {{1, 0, 0, 0}, {1, 0, 0, 0}, {0.5f, 0.5f, 0, 0}, {1, 0, 0, 0}};
        // Each weight has one index byte, lowest first: 0x100 pairs vertex 2's first weight with
        // bone 0 and its second with bone 1.
        const RwUInt32 bones[4] = {0, 1, 0x100, 1};
        const RwMatrix inverse[2] = {Translation({0, 0, 0}), Translation({-1, 0, 0})};
        RpSkin *skin = RpSkinCreate(4, 2, weights, bones, inverse);
        SkinShape shape;
        shape.positions = {{0.5f, 0, 0}, {2, 0, 0}, {1.5f, 0, 0}, {2, 0.5f, 0}};
        return MakeGeometry(shape, skin);
    }

    // Frames C (turned 30 degrees about y at (10, 0, 0)), R (id 1) and B (id 2, at (1, 0, 0));
    // a world-space hierarchy on R playing the animation; an atomic of the geometry on C.
    RpAtomic *Character(RpGeometry *geometry, RpHAnimHierarchy **hierarchyOut)
    {
        RwFrame *c = RwFrameCreate();
        RwFrame *r = RwFrameCreate();
        RwFrame *b = RwFrameCreate();
        *RwFrameGetMatrix(c) = Turned({10, 0, 0}, {0, 1, 0}, 30);
        *RwFrameGetMatrix(b) = Translation({1, 0, 0});
        RwFrameAddChild(c, r);
        RwFrameAddChild(r, b);
        // Tear-down destroys m_Frames from front to back, so children go in ahead of their
        // parents: B, R, and C at the end of this method.
        m_Frames.push_back(b);
        m_Frames.push_back(r);
        RpHAnimFrameSetID(r, 1);
        RpHAnimFrameSetID(b, 2);
        const RwInt32 ids[2] = {1, 2};
        const RwUInt32 nodeFlags[2] = {0, rpHANIMPOPPARENTMATRIX};
        // Without the local-space flag that MakeHierarchy passes, the matrices carry C's turn and
        // offset. Derive knows nothing of C, so the poses match only if the blend takes the
        // atomic's own transform out again.
        RpHAnimHierarchy *hierarchy = RpHAnimHierarchyCreate(2, nodeFlags, ids, 0, sizeof(RpHAnimStdInterpFrame));
        m_Hierarchies.push_back(hierarchy);
        RpHAnimFrameSetHierarchy(r, hierarchy);
        // Attaching looks the nodes' frames up by id below the hierarchy's frame, so the ids and
        // the hierarchy must be set on the frames first.
        RpHAnimHierarchyAttach(hierarchy);

        RtAnimAnimation *anim = RtAnimAnimationCreate(rpHANIMSTDKEYFRAMETYPEID, 5, 0, 1.0f);
        m_Anims.push_back(anim);
        auto *keys = static_cast<RpHAnimStdKeyFrame *>(anim->pFrames);
        const float h = std::sqrt(0.5f);
        const RtQuat none = {{0, 0, 0}, 1};
        const RtQuat quarter = {{0, 0, h}, h};
        // The first two keys are the starting keys of the nodes, in node order; each later key
        // points back to the previous one of its node. R rises from 0 to 2 over the second, while
        // B turns to 90 degrees at 0.5 and back to 0 at 1.0. At 0.875 B has done three quarters of
        // the way back, which leaves 22.5 degrees.
        keys[0] = {nullptr, 0.0f, none, {0, 0, 0}};
        keys[1] = {nullptr, 0.0f, none, {1, 0, 0}};
        keys[2] = {&keys[0], 1.0f, none, {0, 2, 0}};
        keys[3] = {&keys[1], 0.5f, quarter, {1, 0, 0}};
        keys[4] = {&keys[3], 1.0f, none, {1, 0, 0}};
        RpHAnimHierarchySetCurrentAnim(hierarchy, anim);

        RpAtomic *atomic = MakeAtomic(geometry, hierarchy);
        RwFrame *own = RpAtomicGetFrame(atomic);
        RpAtomicSetFrame(atomic, c);
        // MakeAtomic listed its own frame for tear-down; it must leave the list before it is
        // destroyed here, or it would be destroyed twice.
        m_Frames.erase(std::find(m_Frames.begin(), m_Frames.end(), own));
        RwFrameDestroy(own);
        m_Frames.push_back(c);
        *hierarchyOut = hierarchy;
        return atomic;
    }

    static void Pose(RpHAnimHierarchy *hierarchy, RwReal seconds)
    {
        RpHAnimHierarchySetCurrentAnimTime(hierarchy, seconds);
        // Setting the time only moves the interpolated keys; the matrices the skin blends with
        // keep the earlier pose until this call.
        RpHAnimHierarchyUpdateMatrices(hierarchy);
    }

    static void ExpectPose(const std::vector<RwUInt8> &bytes, const Expected &e)
    {
        ASSERT_EQ(bytes.size(), 4 * kStride);
        for (size_t i = 0; i < 4; i++)
            ExpectNear(VectorAt(bytes, i * kStride), e.v[i]);
        ExpectNear(VectorAt(bytes, kStride + 12), e.n1);
        ExpectNear(VectorAt(bytes, 2 * kStride + 12), e.n2);
    }

    std::vector<RtAnimAnimation *> m_Anims;
};

TEST_P(SkinCharacterDrawTest, TheCharacterIsBlendedIntoTheVertexBufferUnderItsWorldMatrix)
{
    RpHAnimHierarchy *hierarchy = nullptr;
    RpAtomic *atomic = Character(CharacterGeometry(), &hierarchy);
    struct Step
    {
        RwReal seconds;
        double t, angle;
    };
    // The second step goes back in time and redraws the same atomic, so vertices left over from
    // the first step would show up as a mismatch.
    for (const Step &step : {Step{0.875f, 0.875, 22.5}, Step{0.25f, 0.25, 45.0}})
    {
        SCOPED_TRACE(step.t);
        Pose(hierarchy, step.seconds);
        ASSERT_TRUE(DrawFrame({atomic}));
        ExpectPose(ReadVertices(atomic), Derive(step.t, step.angle));

        const RwMatrix *ltm = RwFrameGetLTM(RpAtomicGetFrame(atomic));
        D3DMATRIX world;
        RwD3D8GetTransform(D3DTS_WORLD, &world);
        // C's turn and offset must arrive through the world matrix, since the vertices were
        // checked in the atomic's space. The turn about y is what makes _13 and _31 non-zero.
        EXPECT_FLOAT_EQ(world._11, ltm->right.x);
        EXPECT_FLOAT_EQ(world._13, ltm->right.z);
        EXPECT_FLOAT_EQ(world._31, ltm->at.x);
        EXPECT_FLOAT_EQ(world._41, ltm->pos.x);
        EXPECT_FLOAT_EQ(world._41, 10.0f);
    }
}

// The vertices each draw hands to the device, read back when the render callback runs.
std::vector<std::vector<RwUInt8>> gSeen;

// The two atomics share one resource entry, so a read after the frame could not give both poses.
// Reading before the default callback catches the vertices each draw is about to use.
void ReadBackThenRender(RwResEntry *entry, void *object, RwUInt8 type, RwUInt32 flags)
{
    gSeen.push_back(SkinD3D8Test::ReadEntryVertices(entry, static_cast<RpAtomic *>(object)->geometry));
    _rxD3D8DefaultRenderCallback(entry, object, type, flags);
}

TEST_P(SkinCharacterDrawTest, TwoAtomicsOfOneGeometryDrawTheirOwnPosesInOneUpdate)
{
    RpGeometry *geometry = CharacterGeometry();
    RpHAnimHierarchy *first = nullptr;
    RpHAnimHierarchy *second = nullptr;
    RpAtomic *a = Character(geometry, &first);
    RpAtomic *b = Character(geometry, &second);
    // Both poses are set before either draw, so blending with the wrong hierarchy cannot pass
    // unnoticed.
    Pose(first, 0.875f);
    Pose(second, 0.25f);

    auto *data = static_cast<rxSkinD3D8AtomicAllInOneNodeData *>(_rpSkinGlobals.pipelines[0]->nodes[0].privateData);
    // The callback belongs to the pipeline's node and not to an atomic, so setting it once covers
    // both draws.
    data->renderCallback = ReadBackThenRender;
    // The list is global and the test runs once per profile, so blocks from an earlier run in the
    // same process must go.
    gSeen.clear();
    D3D8TestRecord(true);
    ASSERT_TRUE(DrawFrame({a, b}));
    D3D8TestRecord(false);
    ASSERT_EQ(gSeen.size(), 2u);
    ExpectPose(gSeen[0], Derive(0.875, 22.5));
    ExpectPose(gSeen[1], Derive(0.25, 45.0));
    EXPECT_EQ(D3D8TestCountCalls(D3D8CALL_DRAWINDEXEDPRIMITIVE), 2u);
    EXPECT_EQ(geometry->repEntry, EntryOf(a));
}

INSTANTIATE_TEST_SUITE_P(Profiles, SkinCharacterDrawTest,
                         ::testing::Values(D3D8TEST_PROFILE_FULL, D3D8TEST_PROFILE_MINIMAL),
                         [](const ::testing::TestParamInfo<D3D8TestProfile> &info) {
                             return std::string(info.param == D3D8TEST_PROFILE_FULL ? "Full" : "Minimal");
                         });

} // namespace
} // namespace ostelin::test
