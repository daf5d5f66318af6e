// Single-precision mode and the fast transforms: the control word as set,
// set again and restored, the camera begin update applying the mode again,
// and the fast routines against the engine's portable ones, bit for bit.
#include "d3d8_driver_fixture.h"

#include <cstdint>
#include <cstring>

#include "d3d8fpu.h"
#include "matrix_reference.h"

namespace ostelin::test
{
namespace
{

#if defined(__x86_64__) || defined(__i386__)
void LoadControlWord(RwUInt16 word) { __asm__ __volatile__("fldcw %0" : : "m"(word)); }

TEST_F(D3D8DriverTest, ControlWordIsSetReappliedAndRestored)
{
    const RwUInt16 original = _rwD3D8FPUGetControlWord();
    LoadControlWord(0x027F);
    _rwD3D8FPUSetSinglePrecision();
    EXPECT_EQ(0x007F, _rwD3D8FPUGetControlWord());
    EXPECT_EQ(0x027F, _rwD3D8FPUGetSavedControlWord());

    // Applying again keeps the rounding control of the word found then, and the saved word.
    LoadControlWord(0x0E72);
    _rwD3D8FPUReapplySinglePrecision();
    EXPECT_EQ(0x0C7F, _rwD3D8FPUGetControlWord());
    EXPECT_EQ(0x027F, _rwD3D8FPUGetSavedControlWord());

    _rwD3D8FPURestoreControlWord();
    EXPECT_EQ(0x027F, _rwD3D8FPUGetControlWord());
    // Nothing is saved any more: a second restore leaves the word alone.
    LoadControlWord(0x037F);
    _rwD3D8FPURestoreControlWord();
    EXPECT_EQ(0x037F, _rwD3D8FPUGetControlWord());
    LoadControlWord(original);
}

// Every camera begin update sets the mode again, whatever changed the word since.
TEST_F(D3D8DriverTest, BeginUpdateAppliesTheModeAgain)
{
    const RwUInt16 original = _rwD3D8FPUGetControlWord();
    ASSERT_TRUE(Start());
    {
        TestCamera cam(640, 480, false);
        LoadControlWord(0x037F);
        ASSERT_NE(nullptr, RwCameraBeginUpdate(cam.camera));
        EXPECT_EQ(0x007F, _rwD3D8FPUGetControlWord());
        EXPECT_EQ(0, _rwD3D8FPUGetControlWord() & rwD3D8FPUPRECISIONMASK);
        EXPECT_EQ(original, _rwD3D8FPUGetSavedControlWord());
        RwCameraEndUpdate(cam.camera);
        RwCameraShowRaster(cam.camera, nullptr, 0);
    }
    ASSERT_TRUE(RwEngineStop());
    EXPECT_EQ(original, _rwD3D8FPUGetControlWord());
}
#endif

// Deterministic values spread over several magnitudes, signs and fractions.
class Values
{
  public:
    RwReal Next()
    {
        m_State = m_State * 1664525u + 1013904223u;
        const RwReal unit = static_cast<RwReal>(m_State >> 8) / 16777216.0f; // [0, 1)
        const RwReal scales[] = {0.001f, 0.37f, 1.0f, 13.5f, 4096.0f};
        return (unit - 0.5f) * scales[(m_State >> 3) % 5];
    }
    RwV3d Vector() { return RwV3d{Next(), Next(), Next()}; }

  private:
    std::uint32_t m_State = 12345u;
};

RwMatrix MakeMatrix(Values &values, RwUInt32 flags)
{
    RwMatrix m{};
    m.right = values.Vector();
    m.up = values.Vector();
    m.at = values.Vector();
    m.pos = values.Vector();
    m.flags = flags;
    return m;
}

bool SameBits(const void *a, const void *b, size_t bytes) { return std::memcmp(a, b, bytes) == 0; }

TEST_F(D3D8DriverTest, FastTransformsEqualThePortableOnes)
{
    ASSERT_TRUE(Start());
    Values values;
    constexpr RwInt32 kCount = 257;
    std::vector<RwV3d> in(kCount);
    for (RwV3d &v : in)
        v = values.Vector();

    _rwVectorSetMultFn(nullptr, nullptr);
    for (int trial = 0; trial < 8; trial++)
    {
        const RwMatrix m = MakeMatrix(values, 0);
        std::vector<RwV3d> portablePoints(kCount), portableVectors(kCount), fast(kCount);
        RwV3dTransformPoints(portablePoints.data(), in.data(), kCount, &m);
        RwV3dTransformVectors(portableVectors.data(), in.data(), kCount, &m);

        _rwD3D8FastTransformPoints(fast.data(), in.data(), kCount, &m);
        EXPECT_TRUE(SameBits(fast.data(), portablePoints.data(), sizeof(RwV3d) * kCount)) << trial;
        _rwD3D8FastTransformVectors(fast.data(), in.data(), kCount, &m);
        EXPECT_TRUE(SameBits(fast.data(), portableVectors.data(), sizeof(RwV3d) * kCount)) << trial;

        // In place gives the same points.
        std::vector<RwV3d> inPlace = in;
        _rwD3D8FastTransformPoints(inPlace.data(), inPlace.data(), kCount, &m);
        EXPECT_TRUE(SameBits(inPlace.data(), portablePoints.data(), sizeof(RwV3d) * kCount)) << trial;
        inPlace = in;
        _rwD3D8FastTransformVectors(inPlace.data(), inPlace.data(), kCount, &m);
        EXPECT_TRUE(SameBits(inPlace.data(), portableVectors.data(), sizeof(RwV3d) * kCount)) << trial;
    }

    // A count of 0 writes nothing.
    const RwMatrix m = MakeMatrix(values, 0);
    RwV3d untouched{7.0f, 8.0f, 9.0f};
    _rwD3D8FastTransformPoints(&untouched, in.data(), 0, &m);
    _rwD3D8FastTransformVectors(&untouched, in.data(), 0, &m);
    EXPECT_EQ(7.0f, untouched.x);
    EXPECT_EQ(9.0f, untouched.z);
}

TEST_F(D3D8DriverTest, FastProductEqualsThePortableOne)
{
    ASSERT_TRUE(Start());
    _rwMatrixSetMultFn(nullptr);
    Values values;
    for (int trial = 0; trial < 16; trial++)
    {
        const RwMatrix a = MakeMatrix(values, 0);
        const RwMatrix b = MakeMatrix(values, 0);
        RwMatrix portable{};
        RwMatrixMultiply(&portable, &a, &b);
        RwMatrix fast{};
        fast.flags = 0xA5A5A5A5u;
        fast.pad1 = 0x11111111u;
        fast.pad3 = 0x33333333u;
        _rwD3D8FastMatrixMultiply(&fast, &a, &b);
        EXPECT_TRUE(SameBits(&fast.right, &portable.right, sizeof(RwV3d))) << trial;
        EXPECT_TRUE(SameBits(&fast.up, &portable.up, sizeof(RwV3d))) << trial;
        EXPECT_TRUE(SameBits(&fast.at, &portable.at, sizeof(RwV3d))) << trial;
        EXPECT_TRUE(SameBits(&fast.pos, &portable.pos, sizeof(RwV3d))) << trial;
        // Only the twelve floats are written.
        EXPECT_EQ(0xA5A5A5A5u, fast.flags);
        EXPECT_EQ(0x11111111u, fast.pad1);
        EXPECT_EQ(0x33333333u, fast.pad3);
    }

    // Values whose products show any change of order, against the scalar steps; a destination
    // that is a source is written row by row, so only the apart case is compared there.
    for (const MatrixProductCase &c : MatrixProductCases())
    {
        SCOPED_TRACE(c.name);
        RwMatrix fast{};
        fast.flags = 0xA5A5A5A5u;
        _rwD3D8FastMatrixMultiply(&fast, &c.a, &c.b);
        EXPECT_TRUE(SameMatrixRows(fast, ScalarMatrixProduct(c.a, c.b)));
        EXPECT_EQ(0xA5A5A5A5u, fast.flags);
    }
}

} // namespace
} // namespace ostelin::test
