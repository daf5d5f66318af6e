// Matrix blending: the four variants on both routes against a double-precision
// reference, the routes against each other on random skins, when the cache
// is refilled, what enters a slot for each kind of hierarchy, and the slot
// clamps for hierarchies that do not match their skin.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "skin_test.h"

using namespace ostelin::test;

namespace
{

// Tests skin blending at two levels. The variant tests build a bare RpSkin on the stack, put the
// bone matrices into slots with Fill and call the blend function directly, comparing with a
// reference or between the two routes. The other tests go through Blend, which blends a real
// atomic by way of the matrix cache in the skin globals. That cache is shared by the tests and
// tied to the hierarchy and the render frame counter, so the tests step the counter when they need
// the slots prepared afresh.
constexpr RwUInt32 kStride = 32;

// A local set of matrix slots with room for the largest skin. The 16-byte alignment is what
// aligned SSE loads require.
struct alignas(16) Slots
{
    RwMatrix m[rpSKINMAXNUMBEROFMATRICES];
};

// The bones' matrices in the form the route blends from.
void Fill(Slots &slots, rpSkinRoute route, const std::vector<RwMatrix> &bones)
{
    for (size_t i = 0; i < bones.size(); i++)
    {
        // The two routes read different layouts, so slots filled for one must not be blended by
        // the other: the generic route gets each matrix transposed, the SSE route gets it as
        // stored.
        if (route == rpSKINROUTEGENERIC)
            _rwD3D8MatrixCopyTranspose(&slots.m[i], &bones[i]);
        else
        {
            slots.m[i] = bones[i];
            // These four fields are the fourth word of each matrix row. They are integers, so they
            // are cleared to keep their bits from being read as floats in the fourth lane of a
            // vector register.
            slots.m[i].flags = slots.m[i].pad1 = slots.m[i].pad2 = slots.m[i].pad3 = 0;
        }
    }
}

// Double precision, so the reference adds next to no rounding of its own to the comparison.
struct V3
{
    double x, y, z;
};

// m applied to p (with its translation when point).
V3 Apply(const RwMatrix &m, const RwV3d &p, bool point)
{
    // Vectors are rows: x scales right, y scales up, z scales at, and pos is added. A normal takes
    // t = 0 and so ignores the translation.
    const double t = point ? 1.0 : 0.0;
    return {p.x * m.right.x + p.y * m.up.x + p.z * m.at.x + t * m.pos.x,
            p.x * m.right.y + p.y * m.up.y + p.z * m.at.y + t * m.pos.y,
            p.x * m.right.z + p.y * m.up.z + p.z * m.at.z + t * m.pos.z};
}

RwV3d At(const std::vector<RwUInt8> &buffer, size_t offset)
{
    RwV3d v;
    // Copied bytewise, as the buffer holds raw bytes and the offset is chosen by the caller.
    std::memcpy(&v, &buffer[offset], sizeof(v));
    return v;
}

const rpSkinRoute kRoutes[] = {rpSKINROUTEGENERIC, rpSKINROUTESSE};
const char *RouteName(rpSkinRoute route) { return route == rpSKINROUTESSE ? "SSE" : "generic"; }

// Holds one atomic with its frame and geometry, and the hierarchies made for it. TearDown releases
// them before the base class shuts down, the atomic ahead of the geometry and frame it refers to.
// The members may be null, as the variant tests never make an atomic.
class SkinBlendTest : public SkinTest
{
  protected:
    void TearDown() override
    {
        for (RpHAnimHierarchy *h : m_Hierarchies)
            RpHAnimHierarchyDestroy(h);
        if (m_Atomic)
            RpAtomicDestroy(m_Atomic);
        if (m_Geometry)
            RpGeometryDestroy(m_Geometry);
        // Destroys child frames as well, so a bone frame added below the atomic's frame needs no
        // release of its own.
        if (m_Frame)
            RwFrameDestroyHierarchy(m_Frame);
        SkinTest::TearDown();
    }

    // A skinned atomic on a frame at (10, 0, 0) turned 30 degrees about y: vertex i at the origin,
    // on bone i alone; inverse matrices the identity.
    void MakeAtomic(RwInt32 numBones)
    {
        // The members are simply overwritten, so a test that calls this twice must destroy the
        // earlier atomic, geometry and frame first.
        m_Frame = RwFrameCreate();
        *RwFrameGetMatrix(m_Frame) = MakeMatrix({10, 0, 0}, {0, 1, 0}, 30);
        RwFrameUpdateObjects(m_Frame);
        std::vector<std::array<RwReal, 4>> weights;
        std::vector<std::array<RwUInt8, 4>> bones;
        for (RwInt32 i = 0; i < numBones; i++)
        {
            // Full weight on one bone and a vertex at the origin: the blended position of vertex i
            // is just the translation of the matrix in slot i, which makes the expected values
            // easy to read.
            weights.push_back({1, 0, 0, 0});
            bones.push_back({static_cast<RwUInt8>(i), 0, 0, 0});
        }
        m_Geometry = MakeGeometry(std::vector<RwV3d>(static_cast<size_t>(numBones), RwV3d{0, 0, 0}));
        RpSkinGeometrySetSkin(m_Geometry, MakeSkin(weights, bones, numBones));
        m_Atomic = RpAtomicCreate();
        RpAtomicSetGeometry(m_Atomic, m_Geometry, 0);
        RpAtomicSetFrame(m_Atomic, m_Frame);
    }

    // A hierarchy of n nodes (a chain) whose matrix i moves by (i + 1, offset, 0).
    RpHAnimHierarchy *MakeHierarchy(RwInt32 n, RwInt32 flags = 0, RwReal offset = 0)
    {
        std::vector<RwUInt32> nodeFlags(static_cast<size_t>(n), 0);
        // The last node closes the chain by popping its parent's matrix; the nodes before it each
        // go one level deeper.
        nodeFlags.back() = rpHANIMPOPPARENTMATRIX;
        RpHAnimHierarchy *h = RpHAnimHierarchyCreate(n, nodeFlags.data(), nullptr, flags, sizeof(RpHAnimStdInterpFrame));
        // A hierarchy created with rpHANIMHIERARCHYNOMATRICES has no array, so nothing is written
        // for it. Otherwise, with an offset of 5, matrix 1 moves by (2, 5, 0).
        for (RwInt32 i = 0; h && h->pMatrixArray && i < n; i++)
            h->pMatrixArray[i] = MakeMatrix({static_cast<RwReal>(i + 1), offset, 0});
        m_Hierarchies.push_back(h);
        return h;
    }

    // Blends the atomic with this hierarchy; the positions, or an empty list when it fails.
    std::vector<RwV3d> Blend(RpHAnimHierarchy *hierarchy)
    {
        RpSkinAtomicSetHAnimHierarchy(m_Atomic, hierarchy);
        const auto n = static_cast<size_t>(m_Geometry->numVertices);
        std::vector<RwUInt8> buffer(n * kStride, 0xEE);
        // The null second pointer asks for positions only.
        const rpSkinBlendTarget target = {buffer.data(), nullptr, kStride};
        // The tests make atomics with at least one vertex, so an empty list can only mean that the
        // blend refused.
        if (!_rpSkinMatBlendAtomic(m_Atomic, &target))
            return {};
        std::vector<RwV3d> out;
        for (size_t i = 0; i < n; i++)
            out.push_back(At(buffer, i * kStride));
        return out;
    }

    // Where the atomic's space puts a world point.
    RwV3d InAtomicSpace(RwV3d world)
    {
        RwMatrix inverse;
        // Inverts the atomic's world matrix and applies it to the point. World (2, 0, 0) is (-8,
        // 0, 0) as seen from the frame's place at (10, 0, 0), and the 30 degree turn about y is
        // then undone.
        RwMatrixInvert(&inverse, RwFrameGetLTM(m_Frame));
        const V3 v = Apply(inverse, world, true);
        return {static_cast<RwReal>(v.x), static_cast<RwReal>(v.y), static_cast<RwReal>(v.z)};
    }

    RwFrame *m_Frame = nullptr;
    RpGeometry *m_Geometry = nullptr;
    RpAtomic *m_Atomic = nullptr;
    std::vector<RpHAnimHierarchy *> m_Hierarchies;
};

void ExpectNear(const RwV3d &a, const RwV3d &b, float tol = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Builds the expected position and normal from the listed contributions in double precision, then
// runs the blend on both routes.
TEST_F(SkinBlendTest, EachVariantUsesTheBonesAndWeightsItsRulesName)
{
    const std::vector<RwMatrix> bones = {
        MakeMatrix({1, 2, 3}, {0, 0, 1}, 40), MakeMatrix({-2, 0.5f, 1}, {1, 0, 0}, 75),
        MakeMatrix({0, -3, 2}, {0, 1, 0}, -20), MakeMatrix({4, 4, -1}, {0.6f, 0.8f, 0}, 130)};
    struct Contribution
    {
        RwUInt8 bone;
        double weight;
    };
    struct Case
    {
        const char *name;
        RwInt32 maxWeights;
        // used is the skin's list of used bones; its length alone can select a variant. expected
        // names the bones and weights that should count, which may be fewer than those given.
        std::vector<RwUInt8> used;
        std::array<RwReal, 4> weights;
        std::array<RwUInt8, 4> indices;
        std::vector<Contribution> expected;
    };
    // Several rows have weights that do not add up to 1, to show which ones are read. With w0 =
    // 1.0 the 0.3 beside it is ignored, not added to make 1.3. Two weights of 0.5 and 0.3 out of
    // three give a sum scaled by 0.8, since nothing is renormalised. In the first row the only
    // used bone is 3, so index byte 1 is overruled.
    const Case cases[] = {
        {"one used bone wins over the index bytes", 1, {3}, {1, 0, 0, 0}, {1, 2, 0, 0}, {{3, 1}}},
        {"one weight takes index byte 0", 1, {1, 2}, {1, 0, 0, 0}, {2, 1, 0, 0}, {{2, 1}}},
        {"two weights: w0 of 1.0 alone", 2, {1, 2}, {1.0f, 0.3f, 0, 0}, {1, 2, 0, 0}, {{1, 1}}},
        {"two weights blended", 2, {0, 3}, {0.25f, 0.75f, 0, 0}, {0, 3, 0, 0}, {{0, 0.25}, {3, 0.75}}},
        {"two weights never read the third", 2, {0, 1, 2}, {0.5f, 0.3f, 0.2f, 0}, {0, 1, 2, 0}, {{0, 0.5}, {1, 0.3}}},
        {"general: w0 of 1.0 alone", 4, {1, 2}, {1.0f, 0.3f, 0, 0}, {2, 1, 0, 0}, {{2, 1}}},
        {"general: a zero third hides the fourth", 4, {0, 1, 2, 3}, {0.5f, 0.5f, 0, 0.2f}, {0, 1, 2, 3},
         {{0, 0.5}, {1, 0.5}}},
        {"general: three weights", 3, {1, 2, 3}, {0.5f, 0.3f, 0.2f, 0}, {3, 2, 1, 0}, {{3, 0.5}, {2, 0.3}, {1, 0.2}}},
        {"general: four weights", 4, {0, 1, 2, 3}, {0.4f, 0.3f, 0.2f, 0.1f}, {0, 1, 2, 3},
         {{0, 0.4}, {1, 0.3}, {2, 0.2}, {3, 0.1}}},
    };
    const RwV3d p = {0.3f, -1.2f, 2.0f};
    const RwV3d n = {0.0f, 0.6f, 0.8f};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        // A modifiable copy, because the skin's pointers are not const. The list, weights and
        // indices are locals that the skin only points at, so they must outlive the blend calls
        // below.
        std::vector<RwUInt8> used = c.used;
        RwMatrixWeights weights = {c.weights[0], c.weights[1], c.weights[2], c.weights[3]};
        RwUInt32 indices = PackBones(c.indices);
        RpSkin skin{};
        skin.numVertices = 1;
        skin.numBones = 4;
        skin.numUsedBones = static_cast<RwInt32>(used.size());
        skin.boneData.usedBoneList = used.data();
        skin.maxWeightCount = c.maxWeights;
        skin.vertexMaps.matrixIndices = &indices;
        skin.vertexMaps.matrixWeights = &weights;
        V3 position{0, 0, 0}, normal{0, 0, 0};
        for (const Contribution &k : c.expected)
        {
            const V3 pk = Apply(bones[k.bone], p, true);
            const V3 nk = Apply(bones[k.bone], n, false);
            position = {position.x + k.weight * pk.x, position.y + k.weight * pk.y, position.z + k.weight * pk.z};
            // The normal is summed like the position but without translation, and is not brought
            // back to unit length.
            normal = {normal.x + k.weight * nk.x, normal.y + k.weight * nk.y, normal.z + k.weight * nk.z};
        }
        for (rpSkinRoute route : kRoutes)
        {
            SCOPED_TRACE(RouteName(route));
            // The route is set before filling and blending so that the slots' layout matches the
            // code that reads them.
            _rpSkinSetRoute(route);
            Slots slots;
            Fill(slots, route, bones);
            std::vector<RwUInt8> buffer(kStride, 0xEE);
            // A 32-byte vertex: the position in bytes 0 to 11, the normal in 12 to 23, and the
            // rest still at 0xEE to reveal a write that goes too far.
            const rpSkinBlendTarget target = {buffer.data(), buffer.data() + 12, kStride};
            _rpSkinBlendVariant(&skin, slots.m, &target, &p, &n);
            const RwV3d outP = At(buffer, 0);
            const RwV3d outN = At(buffer, 12);
            EXPECT_NEAR(outP.x, position.x, 1e-5);
            EXPECT_NEAR(outP.y, position.y, 1e-5);
            EXPECT_NEAR(outP.z, position.z, 1e-5);
            EXPECT_NEAR(outN.x, normal.x, 1e-5);
            EXPECT_NEAR(outN.y, normal.y, 1e-5);
            EXPECT_NEAR(outN.z, normal.z, 1e-5);
            EXPECT_EQ(buffer[24], 0xEE);  // nothing past the normal
        }
    }
}

TEST_F(SkinBlendTest, RoutesAgreeOnRandomSkins)
{
    // A fixed seed, so a failure can be repeated.
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    constexpr RwInt32 kBones = 40;
    constexpr RwInt32 kVertices = 500;
    std::vector<RwMatrix> bones;
    for (RwInt32 i = 0; i < kBones; i++)
        bones.push_back(MakeMatrix({5 * unit(random), 5 * unit(random), 5 * unit(random)},
                                   {unit(random), unit(random), 1.5f}, 180 * unit(random)));
    std::vector<RwMatrixWeights> weights;
    std::vector<RwUInt32> indices;
    std::vector<RwV3d> positions, normals;
    for (RwInt32 v = 0; v < kVertices; v++)
    {
        // Vertices cycle through one, two, three and four weights, so each variant meets vertices
        // with fewer weights than it handles and, below four, with more.
        const int count = 1 + v % 4;
        float w[4] = {0, 0, 0, 0};
        float sum = 0;
        for (int k = 0; k < count; k++)
            sum += (w[k] = 0.1f + std::fabs(unit(random)));
        // Largest first, which also moves the unused zeros to the end, where a zero ends the list.
        // Dividing by the sum afterwards makes the weights add up to 1.
        std::sort(w, w + 4, [](float a, float b) { return a > b; });
        weights.push_back({w[0] / sum, w[1] / sum, w[2] / sum, w[3] / sum});
        std::array<RwUInt8, 4> b;
        for (auto &bone : b)
            bone = static_cast<RwUInt8>(random() % kBones);
        indices.push_back(PackBones(b));
        positions.push_back({3 * unit(random), 3 * unit(random), 3 * unit(random)});
        normals.push_back({unit(random), unit(random), unit(random)});
    }
    RwUInt8 used = 0;
    RpSkin skin{};
    skin.numVertices = kVertices;
    skin.numBones = kBones;
    // With 40 used bones the variant for a single used bone is out of play, so maxWeightCount
    // alone picks the variant in the loop below.
    skin.numUsedBones = kBones;
    skin.boneData.usedBoneList = &used;
    skin.vertexMaps.matrixIndices = indices.data();
    skin.vertexMaps.matrixWeights = weights.data();
    // For a maximum below a vertex's own count the sum falls short of 1; only the agreement of the
    // routes matters here, not the position itself.
    for (RwInt32 maxWeights = 1; maxWeights <= 4; maxWeights++)
    {
        SCOPED_TRACE(maxWeights);
        skin.maxWeightCount = maxWeights;
        std::vector<RwUInt8> out[2];
        for (rpSkinRoute route : kRoutes)
        {
            _rpSkinSetRoute(route);
            Slots slots;
            Fill(slots, route, bones);
            // The route value is the index, so this relies on the two routes being numbered 0 and
            // 1.
            std::vector<RwUInt8> &buffer = out[route];
            buffer.assign(kVertices * kStride, 0);
            const rpSkinBlendTarget target = {buffer.data(), buffer.data() + 12, kStride};
            _rpSkinBlendVariant(&skin, slots.m, &target, positions.data(), normals.data());
        }
        // Steps through the position and normal of each vertex: 0, 12, 32, 44 and so on, adding 12
        // from a position and 20 from a normal.
        for (size_t offset = 0; offset < out[0].size(); offset += (offset % kStride == 0 ? 12 : kStride - 12))
        {
            const RwV3d a = At(out[0], offset), b = At(out[1], offset);
            // The tolerance grows with the size of the vector: when the absolute coordinates add
            // up to 10 it is 1e-4, and below 1 it stays at 1e-5.
            const float scale = std::max(1.0f, std::fabs(a.x) + std::fabs(a.y) + std::fabs(a.z));
            ASSERT_NEAR(a.x, b.x, 1e-5f * scale) << "byte " << offset;
            ASSERT_NEAR(a.y, b.y, 1e-5f * scale) << "byte " << offset;
            ASSERT_NEAR(a.z, b.z, 1e-5f * scale) << "byte " << offset;
        }
    }
}

// Changes the matrices behind the cache's back and uses the result to tell whether the slots were
// prepared again.
TEST_F(SkinBlendTest, TheCacheIsRefilledForAnotherHierarchyOrRenderFrame)
{
    MakeAtomic(2);
    for (rpSkinRoute route : kRoutes)
    {
        SCOPED_TRACE(RouteName(route));
        _rpSkinSetRoute(route);
        RwUInt16 &frame = RWSRCGLOBAL(renderFrame);
        // Starts each route on a new render frame, so slots prepared for the other route, in the
        // other layout, are not reused.
        frame++;
        // Local-space matrices keep the atomic's own transform out, so the expected values are the
        // translations themselves.
        RpHAnimHierarchy *a = MakeHierarchy(2, rpHANIMHIERARCHYLOCALSPACEMATRICES);
        RpHAnimHierarchy *b = MakeHierarchy(2, rpHANIMHIERARCHYLOCALSPACEMATRICES, 5);
        const std::vector<RwV3d> first = Blend(a);
        ASSERT_EQ(first.size(), 2u);
        ExpectNear(first[1], {2, 0, 0});

        // A, A: the second blend reuses the slots, so a change of A's matrices is not seen.
        a->pMatrixArray[1].pos = {7, 7, 7};
        ExpectNear(Blend(a)[1], {2, 0, 0});
        // A new render frame prepares again.
        frame++;
        ExpectNear(Blend(a)[1], {7, 7, 7});

        // A, B, A: three preparations.
        a->pMatrixArray[1].pos = {8, 8, 8};
        // The frame counter is not stepped here; the other hierarchy alone is enough to refill the
        // slots.
        ExpectNear(Blend(b)[1], {2, 5, 0});
        // Seeing the 8s shows that going over to B dropped A's slots: the cache remembers the last
        // hierarchy only.
        ExpectNear(Blend(a)[1], {8, 8, 8});
    }
}

TEST_F(SkinBlendTest, WhatEntersASlotForEachKindOfHierarchy)
{
    MakeAtomic(2);
    // Matrices in world space: the atomic's world matrix is taken out.
    RpHAnimHierarchy *world = MakeHierarchy(2);
    // Vertex 1 follows matrix 1, which moves to world (2, 0, 0); the blend writes positions in the
    // atomic's space, so the same point is expected there.
    ExpectNear(Blend(world)[1], InAtomicSpace({2, 0, 0}));
    // Local-space matrices: nothing of the atomic's matrix enters.
    RWSRCGLOBAL(renderFrame)++;
    RpHAnimHierarchy *local = MakeHierarchy(2, rpHANIMHIERARCHYLOCALSPACEMATRICES);
    ExpectNear(Blend(local)[1], {2, 0, 0});

    // Without a matrix array the bones' frames give their world matrices; a node without a frame
    // stands at the identity.
    RpHAnimHierarchy *frames = MakeHierarchy(2, rpHANIMHIERARCHYNOMATRICES);
    RwFrame *bone = RwFrameCreate();
    *RwFrameGetMatrix(bone) = MakeMatrix({0, 3, 1});
    // As a child, the bone has its world matrix built on top of the atomic's. Taking the atomic's
    // matrix out again leaves the bone's own (0, 3, 1), in spite of the frame's move and turn.
    RwFrameAddChild(m_Frame, bone);
    RwFrameUpdateObjects(bone);
    frames->pNodeInfo[1].pFrame = bone;
    frames->pNodeInfo[0].pFrame = nullptr;
    for (rpSkinRoute route : kRoutes)
    {
        SCOPED_TRACE(RouteName(route));
        _rpSkinSetRoute(route);
        RWSRCGLOBAL(renderFrame)++;
        const std::vector<RwV3d> out = Blend(frames);
        ASSERT_EQ(out.size(), 2u);
        // Node 0 has no frame, so its vertex stays at the world origin, not at the origin of the
        // atomic.
        ExpectNear(out[0], InAtomicSpace({0, 0, 0}));
        ExpectNear(out[1], {0, 3, 1});  // the bone is a child of the atomic's frame
    }

    // No hierarchy, or no skin: nothing is blended.
    EXPECT_TRUE(Blend(nullptr).empty());
}

// A figure drawn before its skeleton's first build: the skin reads matrices
// nothing has written yet. They are identities, so every vertex stays where
// the bind pose puts it, and no product trusts a stale identity flag.
TEST_F(SkinBlendTest, AHierarchyNeverBuiltBlendsThroughIdentities)
{
    MakeAtomic(2);
    for (rpSkinRoute route : kRoutes)
    {
        SCOPED_TRACE(RouteName(route));
        _rpSkinSetRoute(route);
        RWSRCGLOBAL(renderFrame)++;
        std::vector<RwUInt32> nodeFlags = {0, rpHANIMPOPPARENTMATRIX};
        // Created directly, because MakeHierarchy would write the matrices and this test needs
        // them as creation leaves them.
        RpHAnimHierarchy *h = RpHAnimHierarchyCreate(2, nodeFlags.data(), nullptr, 0, sizeof(RpHAnimStdInterpFrame));
        ASSERT_NE(h, nullptr);
        m_Hierarchies.push_back(h);
        // Cleared after the setup, so the count at the end covers the blend alone.
        DebugRecorder::Get().Clear();
        const std::vector<RwV3d> out = Blend(h);
        ASSERT_EQ(out.size(), 2u);
        // The matrices are taken as world-space identities, which puts both vertices at the world
        // origin; seen from the atomic's space that is not (0, 0, 0).
        for (const RwV3d &v : out)
            ExpectNear(v, InAtomicSpace({0, 0, 0}));
        EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 0u)
            << (DebugRecorder::Get().messages.empty() ? "" : DebugRecorder::Get().messages[0].line);
    }
}

// Runs both kinds of mismatch on both routes: a hierarchy larger than its skin, then one smaller.
TEST_F(SkinBlendTest, SlotsAreClampedToTheBonesTheSkinHas)
{
    for (rpSkinRoute route : kRoutes)
    {
        SCOPED_TRACE(RouteName(route));
        _rpSkinSetRoute(route);
        // More nodes than bones: only the skin's two inverse matrices are read.
        MakeAtomic(2);
        RWSRCGLOBAL(renderFrame)++;
        const std::vector<RwV3d> many = Blend(MakeHierarchy(5, rpHANIMHIERARCHYLOCALSPACEMATRICES));
        ASSERT_EQ(many.size(), 2u);
        ExpectNear(many[1], {2, 0, 0});
        // Destroyed by hand, because the next MakeAtomic overwrites the members. The hierarchies
        // stay listed and are released by TearDown.
        RpAtomicDestroy(m_Atomic);
        RpGeometryDestroy(m_Geometry);
        RwFrameDestroyHierarchy(m_Frame);

        // Fewer nodes than bones: the slots past the nodes are the identity.
        MakeAtomic(3);
        RWSRCGLOBAL(renderFrame)++;
        _rpSkinGlobals.matrixCache.matrices[2].pos = {9, 9, 9};  // stale from an earlier character
        const std::vector<RwV3d> few = Blend(MakeHierarchy(1, rpHANIMHIERARCHYLOCALSPACEMATRICES));
        ASSERT_EQ(few.size(), 3u);
        // The single node moves vertex 0 by (1, 0, 0). Slots 1 and 2 have no node, so their
        // vertices stay at the origin where they were made.
        ExpectNear(few[0], {1, 0, 0});
        ExpectNear(few[1], {0, 0, 0});
        ExpectNear(few[2], {0, 0, 0});
        RpAtomicDestroy(m_Atomic);
        RpGeometryDestroy(m_Geometry);
        RwFrameDestroyHierarchy(m_Frame);
        // Cleared so that TearDown does not destroy the same objects again after the last route.
        m_Atomic = nullptr;
        m_Geometry = nullptr;
        m_Frame = nullptr;
    }
}

} // namespace
