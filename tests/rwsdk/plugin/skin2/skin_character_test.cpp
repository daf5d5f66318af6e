// A whole skinned character: an atomic on frame C, two bones R and B played by
// a one-second animation, four vertices, blended after 56 and after 80 ticks
// of 1/64 s (the second a lap later, past one loop). The expected places are
// worked out from the animation's angles here, not through the engine.
#include <cmath>
#include <cstring>

#include "skin_test.h"

using namespace ostelin::test;

namespace
{

constexpr RwUInt32 kStride = 32;
constexpr double kPi = 3.14159265358979323846;

struct Expected
{
    RwV3d v[4];
    RwV3d n1, n2;
};

// Bone 0 (R) stands at (0, 2t, 0); bone 1 (B) at (1, 0, 0) from R, turned by angle degrees about z.
// Vertex positions in the bind pose: v0 (0.5, 0, 0) on R; v1 (2, 0, 0), v3 (2, 0.5, 0) on B; v2
// (1.5, 0, 0) half and half; normals (0, 1, 0).
Expected Derive(double t, double angleDegrees)
{
    const double a = angleDegrees * kPi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const double rise = 2.0 * t;
    auto onR = [&](double x, double y) { return std::array<double, 2>{x, y + rise}; };
    auto onB = [&](double x, double y) {
        const double lx = x - 1.0;  // bind pose to B's space
        return std::array<double, 2>{1.0 + c * lx - s * y, rise + s * lx + c * y};
    };
    auto v = [](std::array<double, 2> p) { return RwV3d{static_cast<RwReal>(p[0]), static_cast<RwReal>(p[1]), 0}; };
    const auto r2 = onR(1.5, 0), b2 = onB(1.5, 0);
    Expected e;
    e.v[0] = v(onR(0.5, 0));
    e.v[1] = v(onB(2, 0));
    e.v[2] = v({0.5 * r2[0] + 0.5 * b2[0], 0.5 * r2[1] + 0.5 * b2[1]});
    e.v[3] = v(onB(2, 0.5));
    e.n1 = {static_cast<RwReal>(-s), static_cast<RwReal>(c), 0};
    e.n2 = {static_cast<RwReal>(0.5 * -s), static_cast<RwReal>(0.5 + 0.5 * c), 0};
    return e;
}

RtAnimInterpolator *CountLoop(RtAnimInterpolator *interpolator, void *data)
{
    ++*static_cast<int *>(data);
    return interpolator;
}

struct Variant
{
    rpSkinRoute route;
    RwInt32 hierarchyFlags;
};

class SkinCharacterTest : public SkinTest, public ::testing::WithParamInterface<Variant>
{
};

TEST_P(SkinCharacterTest, BonesMoveTheVerticesInTheAtomicsSpace)
{
    _rpSkinSetRoute(GetParam().route);

    // Frames: C at (10, 0, 0) turned 30 degrees about y; R (id 1) below C; B (id 2) below R at (1, 0, 0).
    RwFrame *c = RwFrameCreate();
    RwFrame *r = RwFrameCreate();
    RwFrame *b = RwFrameCreate();
    *RwFrameGetMatrix(c) = MakeMatrix({10, 0, 0}, {0, 1, 0}, 30);
    *RwFrameGetMatrix(b) = MakeMatrix({1, 0, 0});
    RwFrameAddChild(c, r);
    RwFrameAddChild(r, b);
    RwFrameUpdateObjects(c);
    RpHAnimFrameSetID(r, 1);
    RpHAnimFrameSetID(b, 2);
    const RwInt32 ids[2] = {1, 2};
    const RwUInt32 nodeFlags[2] = {0, rpHANIMPOPPARENTMATRIX};
    RpHAnimHierarchy *hierarchy =
        RpHAnimHierarchyCreate(2, nodeFlags, ids, GetParam().hierarchyFlags, sizeof(RpHAnimStdInterpFrame));
    ASSERT_NE(hierarchy, nullptr);
    RpHAnimFrameSetHierarchy(r, hierarchy);
    RpHAnimHierarchyAttach(hierarchy);

    // One second: R rises from (0, 0, 0) to (0, 2, 0); B turns about z 0, 90, 0 degrees at 0, 0.5, 1.
    RtAnimAnimation *anim = RtAnimAnimationCreate(rpHANIMSTDKEYFRAMETYPEID, 5, 0, 1.0f);
    ASSERT_NE(anim, nullptr);
    auto *keys = static_cast<RpHAnimStdKeyFrame *>(anim->pFrames);
    const float h = std::sqrt(0.5f);
    const RtQuat none = {{0, 0, 0}, 1};
    const RtQuat quarter = {{0, 0, h}, h};
    keys[0] = {nullptr, 0.0f, none, {0, 0, 0}};
    keys[1] = {nullptr, 0.0f, none, {1, 0, 0}};
    keys[2] = {&keys[0], 1.0f, none, {0, 2, 0}};
    keys[3] = {&keys[1], 0.5f, quarter, {1, 0, 0}};
    keys[4] = {&keys[3], 1.0f, none, {1, 0, 0}};
    ASSERT_TRUE(RpHAnimHierarchySetCurrentAnim(hierarchy, anim));
    int loops = 0;
    RpHAnimHierarchySetAnimLoopCallBack(hierarchy, CountLoop, &loops);

    // The skin: inverse bind matrices the identity and a move by (-1, 0, 0).
    RpGeometry *geometry = MakeGeometry({{0.5f, 0, 0}, {2, 0, 0}, {1.5f, 0, 0}, {2, 0.5f, 0}}, true);
    RpSkin *skin = MakeSkin({{1, 0, 0, 0}, {1, 0, 0, 0}, {0.5f, 0.5f, 0, 0}, {1, 0, 0, 0}},
                            {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}}, 2,
                            {MakeMatrix({0, 0, 0}), MakeMatrix({-1, 0, 0})});
    ASSERT_EQ(RpSkinGeometrySetSkin(geometry, skin), geometry);
    RpAtomic *atomic = RpAtomicCreate();
    RpAtomicSetGeometry(atomic, geometry, 0);
    RpAtomicSetFrame(atomic, c);
    RpSkinAtomicSetHAnimHierarchy(atomic, hierarchy);

    struct Step
    {
        int ticks;
        double t, angle;
        int loops;
    };
    const Step steps[] = {{56, 0.875, 22.5, 0}, {24, 0.25, 45.0, 1}};
    for (const Step &step : steps)
    {
        SCOPED_TRACE(step.t);
        for (int i = 0; i < step.ticks; i++)
            RpHAnimHierarchyAddAnimTime(hierarchy, 1.0f / 64.0f);
        ASSERT_TRUE(RpHAnimHierarchyUpdateMatrices(hierarchy));
        RWSRCGLOBAL(renderFrame)++;  // a new camera update
        std::vector<RwUInt8> buffer(4 * kStride);
        const rpSkinBlendTarget target = {buffer.data(), buffer.data() + 12, kStride};
        ASSERT_TRUE(_rpSkinMatBlendAtomic(atomic, &target));
        const Expected e = Derive(step.t, step.angle);
        auto at = [&](size_t offset) {
            RwV3d v;
            std::memcpy(&v, &buffer[offset], sizeof(v));
            return v;
        };
        auto expectNear = [](RwV3d got, RwV3d want) {
            EXPECT_NEAR(got.x, want.x, 1e-3);
            EXPECT_NEAR(got.y, want.y, 1e-3);
            EXPECT_NEAR(got.z, want.z, 1e-3);
        };
        for (size_t i = 0; i < 4; i++)
            expectNear(at(i * kStride), e.v[i]);
        expectNear(at(kStride + 12), e.n1);
        expectNear(at(2 * kStride + 12), e.n2);
        EXPECT_EQ(loops, step.loops);
    }
    // The figures the derivation gives, against the written ones, so the derivation itself is checked.
    const Expected first = Derive(0.875, 22.5);
    EXPECT_NEAR(first.v[1].x, 1.9238795f, 1e-6f);
    EXPECT_NEAR(first.v[3].y, 2.5946232f, 1e-6f);
    EXPECT_NEAR(Derive(0.25, 45).v[2].y, 0.6767767f, 1e-6f);

    RpAtomicDestroy(atomic);
    RpGeometryDestroy(geometry);
    RpHAnimHierarchyDestroy(hierarchy);
    RtAnimAnimationDestroy(anim);
    RwFrameDestroyHierarchy(c);
}

INSTANTIATE_TEST_SUITE_P(RoutesAndSpaces, SkinCharacterTest,
                         ::testing::Values(Variant{rpSKINROUTEGENERIC, 0}, Variant{rpSKINROUTESSE, 0},
                                           Variant{rpSKINROUTEGENERIC, rpHANIMHIERARCHYLOCALSPACEMATRICES},
                                           Variant{rpSKINROUTESSE, rpHANIMHIERARCHYLOCALSPACEMATRICES}),
                         [](const ::testing::TestParamInfo<Variant> &info) {
                             return std::string(info.param.route == rpSKINROUTESSE ? "SSE" : "Generic") +
                                    (info.param.hierarchyFlags ? "LocalSpace" : "WorldSpace");
                         });

} // namespace
