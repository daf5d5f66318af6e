// Instancing shared by the back ends: quad corners from every position
// instancer, the piece instancers' vertex order and colour form, the slot
// choice for the data flags, the step runner's order and skips, and the
// geometry back end.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "ptank_fixture.h"

namespace ostelin::test
{
namespace
{

// Checks how a particle becomes the four vertices of a quad, mostly by calling the shared
// instancers directly and at the end by rendering a tank. InstanceTest::Custom makes tanks whose
// create callback settles their steps: SelectOnly picks them from the data flags, while
// GeometryCreate builds the geometry back end. Instancers called directly write into a
// Destination, and the rendered tank writes into its geometry. The step order test puts logging
// steps in the record, and these share g_Steps, which has to be cleared before the run.
constexpr RwUInt32 P = rpPTANKDFLAGPOSITION, C = rpPTANKDFLAGCOLOR, S = rpPTANKDFLAGSIZE, M = rpPTANKDFLAGMATRIX,
                   N = rpPTANKDFLAGNORMAL, R = rpPTANKDFLAG2DROTATE, VC = rpPTANKDFLAGVTXCOLOR,
                   UV2 = rpPTANKDFLAGVTX2TEXCOORDS, UV4 = rpPTANKDFLAGVTX4TEXCOORDS, CM = rpPTANKDFLAGCNSMATRIX,
                   CR = rpPTANKDFLAGCNS2DROTATE, CVC = rpPTANKDFLAGCNSVTXCOLOR, CUV2 = rpPTANKDFLAGCNSVTX2TEXCOORDS,
                   CUV4 = rpPTANKDFLAGCNSVTX4TEXCOORDS, CC = rpPTANKDFLAGCNSCENTER, ARRAY = rpPTANKDFLAGARRAY;

// A quarter turn makes the rotated quads easy to check by hand. Its cosine is not exactly zero in
// single precision, so the corners are compared within 1e-6.
constexpr RwReal kHalfPi = 1.57079632679f;

// A custom tank whose create callback only chooses the shared steps.
RwBool SelectOnly(RpAtomic *atomic, RpPTankData *, RwInt32, RwUInt32, RwUInt32)
{
    // Fills the record's instancing slots from the tank's data flags. The callback adds no storage
    // or drawing of its own, so a test can read the slots or call the instancers itself.
    _rpPTankGENInstanceSelectCB(atomic);
    return TRUE;
}

class InstanceTest : public PTankTest
{
  protected:
    // Adds the array layout to the flags and keeps the tank for tear-down. A refused creation
    // returns null and is not kept, so a test may expect null without leaving an entry that
    // BeforeStop would try to destroy.
    RpAtomic *Custom(RwInt32 max, RwUInt32 flags, RpPTankCreateCallBack create = SelectOnly)
    {
        // The instance and render callbacks stay null, so tanks made here are for creation and
        // direct calls. A test that renders has to build its own callback set.
        const RpPTankCallBacks callbacks{nullptr, create, nullptr, nullptr};
        RpAtomic *tank = _rpPTankAtomicCreateCustom(max, flags | ARRAY, 0, &callbacks);
        if (tank)
            m_Tanks.push_back(tank);
        return tank;
    }
};

// Destination of n particles' quads, 16 bytes a vertex so the stride is honoured.
struct Destination
{
    // Four vertices of 16 bytes for each particle, filled with 0xCD so that a byte no instancer
    // wrote can be told from a written zero.
    explicit Destination(int particles) : bytes(static_cast<size_t>(particles) * 4 * 16, 0xCD) {}
    // The record points into bytes, so the Destination must outlive each use of it.
    RpPTankLockRecord Record() { return {bytes.data(), 16}; }
    // Reads a value at a vertex index counted across the quads: vertex 5 is the second corner of
    // particle 1 and starts at byte 80. Copying the bytes out avoids reading a T through a pointer
    // to raw storage.
    template <typename T> T At(int vertex, size_t offset = 0) const
    {
        T value;
        std::memcpy(&value, bytes.data() + static_cast<size_t>(vertex) * 16 + offset, sizeof(T));
        return value;
    }
    std::vector<RwUInt8> bytes;
};

struct CornerCase
{
    const char *name;
    rpPTankInsPosCallBack instancer;
    RwUInt32 flags;
    RwV3d position;
    RwV2d size; // the particle's, or the constant one without S
    RwReal angle;
    RwV2d centre;
    RwV3d corners[4];
};

class CornerTest : public InstanceTest, public ::testing::WithParamInterface<CornerCase>
{
};

// Tests two things for each case: that the flags lead to the expected instancer, and that this
// instancer puts the corners in the right places. The instancer is called from the case and not
// from the slot, so a wrong choice does not hide the result of the arithmetic.
TEST_P(CornerTest, QuadCorners)
{
    const CornerCase &c = GetParam();
    ASSERT_TRUE(Start(false));
    RpAtomic *tank = Custom(1, c.flags);
    ASSERT_NE(nullptr, tank);
    // A matrix tank has no position piece, so the particle's place goes into the matrix. Right has
    // length 2 and up length 4, which makes the quad 2 wide and 4 high by the matrix alone.
    if (c.flags & M)
    {
        RwMatrix m;
        RwMatrixSetIdentity(&m);
        m.right = {2.0f, 0.0f, 0.0f};
        m.up = {0.0f, 4.0f, 0.0f};
        m.pos = c.position;
        Fill(tank, M, std::vector<RwMatrix>{m});
    }
    else
    {
        Fill(tank, P, std::vector<RwV3d>{c.position});
    }
    // Without a size piece the size goes in as the tank's constant. The matrix cases get a
    // constant of 9 by 9 this way, and their expected corners show that it has no effect.
    if (c.flags & S)
        Fill(tank, S, std::vector<RwV2d>{c.size});
    else
        RpPTankAtomicSetConstantSize(tank, &c.size);
    if (c.flags & R)
        Fill(tank, R, std::vector<RwReal>{c.angle});
    // Set for every case, but the cases without the centre flag leave it at zero, so it moves
    // nothing there.
    RpPTankAtomicSetConstantCenter(tank, &c.centre);
    EXPECT_EQ(c.instancer, Record(tank)->insPositionCallBack) << "the slot the flags choose";

    Destination dst(1);
    RpPTankLockRecord rec = dst.Record();
    // Plain unit axes replace the camera's, which is why this test starts without a camera and why
    // corner 0 lies at negative x in the cases without a matrix.
    RwV3d right{1.0f, 0.0f, 0.0f}, up{0.0f, 1.0f, 0.0f};
    c.instancer(&rec, &right, &up, 1, &Record(tank)->publicData);
    for (int k = 0; k < 4; k++)
    {
        const RwV3d v = dst.At<RwV3d>(k);
        EXPECT_NEAR(c.corners[k].x, v.x, 1e-6f) << "corner " << k;
        EXPECT_NEAR(c.corners[k].y, v.y, 1e-6f) << "corner " << k;
        EXPECT_NEAR(c.corners[k].z, v.z, 1e-6f) << "corner " << k;
        // A position takes bytes 0 to 11 of the vertex, so byte 12 must still hold the fill value.
        // An instancer that wrote a fourth component would overwrite data of the next element in a
        // real vertex.
        EXPECT_EQ(0xCDu, dst.bytes[static_cast<size_t>(k) * 16 + 12]) << "nothing past the position";
    }
}

// Corners run -right-up, +right-up, +right+up, -right+up, each by half the size: size (2, 1) gives
// (-1, -0.5) first. A quarter turn sends right to (0, -1) and up to (1, 0), so the same corner
// becomes (-0.5, 1). The centre is added along the turned axes and is not scaled by the size: (0,
// 1) moves that corner to (0.5, 1). Matrix quads start at +right instead, so x is 1, and a centre
// of (1, 0) adds the whole right vector, giving 3.
INSTANTIATE_TEST_SUITE_P(
    Instancers, CornerTest,
    ::testing::Values(
        CornerCase{"ConstantSize", rpPTankGENInsPosNCCSNR, P, {0, 0, 0}, {2, 1}, 0, {0, 0},
                   {{-1, -0.5f, 0}, {1, -0.5f, 0}, {1, 0.5f, 0}, {-1, 0.5f, 0}}},
        CornerCase{"Rotated", rpPTankGENInsPosNCCSPR, P | R, {0, 0, 0}, {2, 1}, kHalfPi, {0, 0},
                   {{-0.5f, 1, 0}, {-0.5f, -1, 0}, {0.5f, -1, 0}, {0.5f, 1, 0}}},
        CornerCase{"CentreAlongRight", rpPTankGENInsPosCCCSNR, P | CC, {0, 0, 0}, {2, 1}, 0, {1, 0},
                   {{0, -0.5f, 0}, {2, -0.5f, 0}, {2, 0.5f, 0}, {0, 0.5f, 0}}},
        CornerCase{"CentreAlongRotatedAxis", rpPTankGENInsPosCCCSPR, P | R | CC, {0, 0, 0}, {2, 1}, kHalfPi, {1, 0},
                   {{-0.5f, 0, 0}, {-0.5f, -2, 0}, {0.5f, -2, 0}, {0.5f, 0, 0}}},
        CornerCase{"ParticleSize", rpPTankGENInsPosNCPSNR, P | S, {5, 0, 1}, {2, 1}, 0, {0, 0},
                   {{4, -0.5f, 1}, {6, -0.5f, 1}, {6, 0.5f, 1}, {4, 0.5f, 1}}},
        CornerCase{"ParticleSizeCentre", rpPTankGENInsPosCCPSNR, P | S | CC, {0, 0, 0}, {4, 2}, 0, {0, 1},
                   {{-2, 0, 0}, {2, 0, 0}, {2, 2, 0}, {-2, 2, 0}}},
        CornerCase{"ParticleSizeRotated", rpPTankGENInsPosNCPSPR, P | S | R, {0, 0, 0}, {2, 1}, kHalfPi, {0, 0},
                   {{-0.5f, 1, 0}, {-0.5f, -1, 0}, {0.5f, -1, 0}, {0.5f, 1, 0}}},
        CornerCase{"EverythingPerParticle", rpPTankGENInsPosCCPSPR, P | S | R | CC, {0, 0, 0}, {2, 1}, kHalfPi,
                   {0, 1}, {{0.5f, 1, 0}, {0.5f, -1, 0}, {1.5f, -1, 0}, {1.5f, 1, 0}}},
        CornerCase{"Matrix", rpPTankGENInsPosNCPM, M, {0, 0, 0}, {9, 9}, 0, {0, 0},
                   {{1, -2, 0}, {-1, -2, 0}, {-1, 2, 0}, {1, 2, 0}}},
        CornerCase{"MatrixCentre", rpPTankGENInsPosCCPM, M | CC, {0, 0, 0}, {9, 9}, 0, {1, 0},
                   {{3, -2, 0}, {1, -2, 0}, {1, 2, 0}, {3, 2, 0}}}),
    [](const ::testing::TestParamInfo<CornerCase> &info) { return std::string(info.param.name); });

// Runs the instancers one after another into the same destination, so each check relies on values
// that differ from what the previous instancer left. The tank carries rival pieces, such as both
// texture coordinate forms, because the functions are called directly and the slot choice plays no
// part.
TEST_F(InstanceTest, PieceInstancersWriteFourVerticesAParticle)
{
    ASSERT_TRUE(Start(false));
    RpAtomic *tank = Custom(2, P | C | VC | UV2 | UV4 | N);
    ASSERT_NE(nullptr, tank);
    RpPTankData *data = &Record(tank)->publicData;
    Fill(tank, UV2, std::vector<std::array<RpPTankUV, 2>>{{{{0, 0}, {1, 1}}}, {{{0.25f, 0.5f}, {0.75f, 1}}}});
    Fill(tank, UV4, std::vector<std::array<RpPTankUV, 4>>{{{{1, 2}, {3, 4}, {5, 6}, {7, 8}}}, {}});
    Fill(tank, C, std::vector<RwRGBA>{{0x11, 0x22, 0x33, 0x44}, {1, 2, 3, 4}});
    Fill(tank, VC, std::vector<std::array<RwRGBA, 4>>{{{{1, 0, 0, 255}, {0, 1, 0, 255}, {0, 0, 1, 255}, {9, 9, 9, 9}}}, {}});
    Fill(tank, N, std::vector<RwV3d>{{0, 0, -1}, {1, 0, 0}});
    const RwRGBA constant{0xAA, 0xBB, 0xCC, 0xDD};
    RpPTankAtomicSetConstantColor(tank, &constant);

    Destination dst(2);
    RpPTankLockRecord rec = dst.Record();
    rpPTankGENInsUV2(&rec, 2, data);
    // Two pairs span the quad: the vertices take (u0, v1), (u1, v1), (u1, v0), (u0, v0). For
    // particle 1, pairs (0.25, 0.5) and (0.75, 1) therefore start with (0.25, 1).
    const RpPTankUV uv2[8] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}, {0.25f, 1}, {0.75f, 1}, {0.75f, 0.5f}, {0.25f, 0.5f}};
    for (int v = 0; v < 8; v++)
    {
        EXPECT_EQ(uv2[v].u, dst.At<RpPTankUV>(v).u) << v;
        EXPECT_EQ(uv2[v].v, dst.At<RpPTankUV>(v).v) << v;
    }
    // The four-pair form copies its pairs in vertex order, so vertex 2 takes (5, 6) and vertex 3
    // takes (7, 8).
    rpPTankGENInsUV4(&rec, 1, data);
    EXPECT_EQ(5.0f, dst.At<RpPTankUV>(2).u);
    EXPECT_EQ(8.0f, dst.At<RpPTankUV>(3).v);
    rpPTankGENInsUV2C(&rec, 1, data);
    EXPECT_EQ(1.0f, dst.At<RpPTankUV>(0).v) << "(u0, v1) from the constant pairs (0, 0), (0, 1)";
    // The tank still has its default constants, whose fourth pair is (1, 0). The previous call
    // left u at 0 in vertex 3, so reading 1 shows that this call wrote it.
    rpPTankGENInsUV4C(&rec, 1, data);
    EXPECT_EQ(1.0f, dst.At<RpPTankUV>(3).u);

    // Colours come out as one word with alpha in the top byte, then red, green and blue: bytes 11
    // 22 33 44 become 0x44112233. The last row stays opaque black because setting the constant
    // colour does not touch the four constant vertex colours.
    const struct
    {
        const char *name;
        rpPTankInsCallBack instancer;
        RwUInt32 expected[8];
    } colours[] = {
        {"per particle", rpPTankGENInsColorPP,
         {0x44112233, 0x44112233, 0x44112233, 0x44112233, 0x04010203, 0x04010203, 0x04010203, 0x04010203}},
        {"per vertex", rpPTankGENInsColorPV,
         {0xFF010000, 0xFF000100, 0xFF000001, 0x09090909, 0, 0, 0, 0}},
        {"constant", rpPTankGENInsColorPPC,
         {0xDDAABBCC, 0xDDAABBCC, 0xDDAABBCC, 0xDDAABBCC, 0xDDAABBCC, 0xDDAABBCC, 0xDDAABBCC, 0xDDAABBCC}},
        {"constant per vertex", rpPTankGENInsColorPVC,
         {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000}},
    };
    for (const auto &c : colours)
    {
        c.instancer(&rec, 2, data);
        for (int v = 0; v < 8; v++)
            EXPECT_EQ(c.expected[v], dst.At<RwUInt32>(v)) << c.name << " vertex " << v;
    }
    rpPTankGENInsNormals(&rec, 2, data);
    // One normal is repeated over its quad. Vertex 3 closes particle 0, while 4 and 7 are the
    // first and last of particle 1, so a shift by one vertex would show.
    EXPECT_EQ(-1.0f, dst.At<RwV3d>(3).z);
    EXPECT_EQ(1.0f, dst.At<RwV3d>(4).x);
    EXPECT_EQ(1.0f, dst.At<RwV3d>(7).x);
}

// Each row is a set of flags with the four slots it must lead to. Several rows ask for rival forms
// at once, which fixes the order of preference and not merely the mapping.
TEST_F(InstanceTest, SlotsChosenFromTheDataFlags)
{
    ASSERT_TRUE(Start(false));
    // A matrix piece wins over size and rotation. The constant matrix flag picks no matrix
    // instancer, but it does turn size and rotation pieces off. Texture coordinates prefer two
    // pairs, then four, then the constant two, then the constant four. Colours go from particle to
    // vertex to constant vertex, and fall back to the constant colour, so that slot is filled in
    // every row, while texture coordinates and normals may be null.
    const struct
    {
        RwUInt32 flags;
        rpPTankInsPosCallBack position;
        rpPTankInsCallBack uv, colour, normal;
    } table[] = {
        {P, rpPTankGENInsPosNCCSNR, nullptr, rpPTankGENInsColorPPC, nullptr},
        {P | CC, rpPTankGENInsPosCCCSNR, nullptr, rpPTankGENInsColorPPC, nullptr},
        {M | S | R | CM, rpPTankGENInsPosNCPM, nullptr, rpPTankGENInsColorPPC, nullptr},
        {M | CC, rpPTankGENInsPosCCPM, nullptr, rpPTankGENInsColorPPC, nullptr},
        {P | CM | S | R, rpPTankGENInsPosNCCSNR, nullptr, rpPTankGENInsColorPPC, nullptr},
        {P | CM | CC, rpPTankGENInsPosCCCSNR, nullptr, rpPTankGENInsColorPPC, nullptr},
        {P | R | S, rpPTankGENInsPosNCPSPR, nullptr, rpPTankGENInsColorPPC, nullptr},
        {P | R | S | CC, rpPTankGENInsPosCCPSPR, nullptr, rpPTankGENInsColorPPC, nullptr},
        {P | R, rpPTankGENInsPosNCCSPR, nullptr, rpPTankGENInsColorPPC, nullptr},
        {P | R | CC, rpPTankGENInsPosCCCSPR, nullptr, rpPTankGENInsColorPPC, nullptr},
        {P | S, rpPTankGENInsPosNCPSNR, nullptr, rpPTankGENInsColorPPC, nullptr},
        {P | S | CC | CR, rpPTankGENInsPosCCPSNR, nullptr, rpPTankGENInsColorPPC, nullptr},
        {P | UV2 | UV4 | CUV2 | CUV4 | C | VC | CVC | N, rpPTankGENInsPosNCCSNR, rpPTankGENInsUV2,
         rpPTankGENInsColorPP, rpPTankGENInsNormals},
        {P | UV4 | CUV2 | VC | CVC, rpPTankGENInsPosNCCSNR, rpPTankGENInsUV4, rpPTankGENInsColorPV, nullptr},
        {P | CUV2 | CUV4 | CVC, rpPTankGENInsPosNCCSNR, rpPTankGENInsUV2C, rpPTankGENInsColorPVC, nullptr},
        {P | CUV4, rpPTankGENInsPosNCCSNR, rpPTankGENInsUV4C, rpPTankGENInsColorPPC, nullptr},
    };
    for (const auto &row : table)
    {
        RpAtomic *tank = Custom(1, row.flags);
        ASSERT_NE(nullptr, tank);
        const RpPTankRecord *record = Record(tank);
        EXPECT_EQ(row.position, record->insPositionCallBack) << std::hex << row.flags;
        EXPECT_EQ(row.uv, record->insUVCallBack) << std::hex << row.flags;
        EXPECT_EQ(row.colour, record->insColorCallBack) << std::hex << row.flags;
        EXPECT_EQ(row.normal, record->insNormalCallBack) << std::hex << row.flags;
        EXPECT_EQ(rpPTankGENInsSetup, record->insSetupCallBack);
        EXPECT_EQ(rpPTankGENInsEnding, record->insEndingCallBack);
        // Takes the tank off the kept list before destroying it, so tear-down does not destroy it
        // again.
        DestroyTank(tank);
    }
}

// Steps that log their order; the set-up provides positions and colours only.
std::vector<std::string> g_Steps;

// Fills two of the output records and leaves the texture coordinates and normals null, which is
// the runner's sign to skip those steps.
void LogSetup(rpPTankInstanceData *data, RpAtomic *, RpPTankData *, RwInt32, RwUInt32)
{
    g_Steps.push_back("setup");
    EXPECT_EQ(nullptr, data->UVs.data) << "the record is zeroed before the set-up";
    // Static because the later steps receive this pointer after the function has returned. The
    // logging steps write nothing through it, so 64 bytes need not hold three quads.
    static RwUInt8 scratch[64];
    data->positions = {scratch, 16};
    data->colors = {scratch, 16};
}
void LogPosition(RpPTankLockRecord *, RwV3d *, RwV3d *, RwInt32 n, RpPTankData *)
{
    // The count goes into the log to show that the runner hands on the number it was given, not
    // the tank's maximum.
    g_Steps.push_back("position " + std::to_string(n));
}
void LogUV(RpPTankLockRecord *, RwInt32, RpPTankData *) { g_Steps.push_back("uv"); }
void LogColour(RpPTankLockRecord *, RwInt32, RpPTankData *) { g_Steps.push_back("colour"); }
void LogNormal(RpPTankLockRecord *, RwInt32, RpPTankData *) { g_Steps.push_back("normal"); }
void LogEnding(rpPTankInstanceData *, RpAtomic *, RpPTankData *, RwInt32, RwUInt32) { g_Steps.push_back("ending"); }

TEST_F(InstanceTest, StepsRunInOrderAndSkipWhatTheSetupLeftNull)
{
    ASSERT_TRUE(Start(false));
    RpAtomic *tank = Custom(4, P);
    ASSERT_NE(nullptr, tank);
    // All six slots are filled, so a missing entry in the log can only come from a null output
    // record and not from a null callback.
    RpPTankRecord *record = Record(tank);
    record->insSetupCallBack = LogSetup;
    record->insPositionCallBack = LogPosition;
    record->insUVCallBack = LogUV;
    record->insColorCallBack = LogColour;
    record->insNormalCallBack = LogNormal;
    record->insEndingCallBack = LogEnding;
    g_Steps.clear();
    // Three particles in a tank made for four: the log must read 3. Texture coordinates would run
    // between position and colour, and normals after colour, had the set-up provided them.
    EXPECT_TRUE(_rpPTankGENInstance(tank, &record->publicData, 3, 0));
    EXPECT_EQ((std::vector<std::string>{"setup", "position 3", "colour", "ending"}), g_Steps);
}

// Adapts the geometry back end's creation to the create callback's signature. Its result decides
// whether the tank is made at all.
RwBool GeometryCreate(RpAtomic *atomic, RpPTankData *, RwInt32 max, RwUInt32 flags, RwUInt32)
{
    return _rpPTankGenCreate(atomic, max, flags);
}

// Takes the place of the atomic's own render callback, so a rendered tank is instanced without
// being sent down a pipeline.
RpAtomic *NoDraw(RpAtomic *atomic) { return atomic; }

TEST_F(InstanceTest, GeometryBackEndRefusesWhatItCannotIndex)
{
    ASSERT_TRUE(Start(false));
    const size_t liveBefore = TestMemory::Get().live.size();
    // 16,384 particles need 65,536 vertices: more than 16-bit indices reach.
    EXPECT_EQ(nullptr, Custom(16384, P, GeometryCreate));
    // The refusal comes from inside the create callback, when parts of the tank may already exist,
    // so the live count shows that they were freed.
    EXPECT_EQ(liveBefore, TestMemory::Get().live.size());

    RpAtomic *tank = Custom(3, P | C, GeometryCreate);
    ASSERT_NE(nullptr, tank);
    const RpGeometry *geometry = RpAtomicGetGeometry(tank);
    ASSERT_NE(nullptr, geometry);
    // Three particles give 3 x 4 vertices and 3 x 2 triangles, sized by the maximum and not by the
    // active count, which is still zero.
    EXPECT_EQ(12, geometry->numVertices);
    EXPECT_EQ(6, geometry->numTriangles);
    EXPECT_EQ(0x0Eu, geometry->flags & 0xFFu);
    // Triangles go in pairs, so index 3 is the second one of particle 1. That particle owns
    // vertices 4 to 7, and corners 3, 2 and 0 of its quad become 7, 6 and 4.
    const RpTriangle &second = geometry->triangles[3];
    EXPECT_EQ((std::vector<RwUInt16>{7, 6, 4}),
              (std::vector<RwUInt16>{second.vertIndex[0], second.vertIndex[1], second.vertIndex[2]}));
    EXPECT_EQ(1.0f, geometry->morphTarget[0].boundingSphere.radius);
    // The flags alone would choose rpPTankGENInsColorPP, which writes packed words. Geometry
    // colours are stored as RwRGBA, so this back end has to put another instancer in the slot.
    EXPECT_EQ(rpPTankGENInsColorPPRGBA, Record(tank)->insColorCallBack);
}

TEST_F(InstanceTest, GeometryBackEndWritesPreLightBytesAndHidesInactiveParticles)
{
    ASSERT_TRUE(Start());
    // Built by hand because Custom leaves the last two callbacks null, and this test needs them
    // for RpAtomicRender. The array flag and the entry in m_Tanks are therefore added here too.
    const RpPTankCallBacks callbacks{nullptr, GeometryCreate, _rpPTankGENInstance, _rpPTankGENRenderCallBack};
    RpAtomic *tank = _rpPTankAtomicCreateCustom(3, P | C | ARRAY, 0, &callbacks);
    ASSERT_NE(nullptr, tank);
    m_Tanks.push_back(tank);
    Record(tank)->defaultRenderCallBack = NoDraw;
    Fill(tank, P, std::vector<RwV3d>{{1, 2, 3}, {4, 5, 6}});
    Fill(tank, C, std::vector<RwRGBA>{{10, 20, 30, 40}, {50, 60, 70, 80}});
    // The count starts at zero and a tank without active particles is not instanced. Two of three
    // leaves one particle to hide.
    RpPTankAtomicSetActiveParticlesCount(tank, 2);
    RpAtomicRender(tank);

    // Vertex 7 is the last corner of particle 1, so it must carry that particle's colour.
    const RpGeometry *geometry = RpAtomicGetGeometry(tank);
    const RwRGBA expected{50, 60, 70, 80};
    EXPECT_EQ(0, std::memcmp(&expected, &geometry->preLitLum[7], 4)) << "RwRGBA bytes, not a packed word";
    // Camera right (1, 0, 0) negated: corner 0 lies at +x of the particle.
    EXPECT_EQ(1.5f, geometry->morphTarget[0].verts[0].x);
    // Particle 2 owns vertices 8 to 11. Its corners are all put at one far point, which leaves
    // triangles without area, so the triangle list need not change with the active count.
    EXPECT_EQ(-666.0f, geometry->morphTarget[0].verts[8].x) << "particle 2 is beyond the active count";
    EXPECT_EQ(-666.0f, geometry->morphTarget[0].verts[11].z);
}

} // namespace
} // namespace ostelin::test
