// The effects drawn through OpenGL and read back: with a white diffuse colour
// and opaque textures each one-pass or shader form draws what its two-pass
// fallback draws (within 2 levels per channel), the environment brightens the
// base by its coefficient, and the emboss of a bump map turns with its light.
// A 64 x 64 camera; the quad of half-size 4 at depth 10 covers pixels 19..44.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "d3d8_gl_driver_fixture.h"
#include "matfx_gl_scene.h"
#include "matfxd3d8.h"

namespace ostelin::test
{
namespace
{

constexpr RwInt32 kSize = 64;
constexpr RwReal kHalf = 4.0f;
constexpr LONG kInner0 = 22, kInner1 = 42; // inside the quad, away from its edges

int Channel(DWORD c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

/* The largest channel difference over the quad's inside. */
int LargestDifference(const Picture &a, const Picture &b)
{
    int worst = 0;
    for (LONG y = kInner0; y < kInner1; y++)
        for (LONG x = kInner0; x < kInner1; x++)
            for (int shift : {0, 8, 16})
                worst = std::max(worst, std::abs(Channel(a.At(x, y), shift) - Channel(b.At(x, y), shift)));
    return worst;
}

class MatFXGLTest : public D3D8GLDriverTest
{
  protected:
    void TearDown() override
    {
        m_Scene.Destroy();
        D3D8GLDriverTest::TearDown();
    }

    bool Start(D3D8TestProfile profile)
    {
        D3D8TestUseProfile(profile);
        return Init() && RpWorldPluginAttach() && RpMatFXPluginAttach() && RwEngineOpen(&m_Window) &&
               RwEngineStart() && m_Scene.Build(kSize, kSize);
    }

    Picture Draw(RpAtomic *atomic)
    {
        EXPECT_TRUE(m_Scene.Render({atomic}));
        return ReadSurface(_RwD3D8RenderSurface);
    }

    MatFXGLScene m_Scene;
};

/* Switches that turn a one-pass or shader form into its two passes. */
void NoMultiTexture(rpMatFXD3D8Module &m) { m.multiTexture = FALSE; }
void NoMultiplyAdd(rpMatFXD3D8Module &m)
{
    m.multiplyAdd = FALSE;
    m.envAdd = FALSE;
    m.envValidationPending = FALSE;
}
void NoShaders(rpMatFXD3D8Module &m) { std::memset(m.shaders, 0, sizeof(m.shaders)); }

TEST_F(MatFXGLTest, OnePassAndShaderFormsMatchTheirTwoPasses)
{
    ASSERT_TRUE(Start(D3D8TEST_PROFILE_FULL));
    struct Case
    {
        const char *name;
        MatFXCell cell; // Count: a flat environment quad of the three fields below
        void (*fallback)(rpMatFXD3D8Module &);
        RwReal coef = 1.0f;
        bool alpha = false;
        bool withBase = true;
    };
    const Case cases[] = {
        {"environment by multiply-add", MatFXCell::SphereEnvMap, NoMultiplyAdd},
        {"environment at full strength by add", MatFXCell::Count, NoMultiplyAdd},
        {"environment by shader", MatFXCell::Count, NoShaders, 0.5f, true, true},
        {"environment without a base by shader", MatFXCell::Count, NoShaders, 0.5f, true, false},
        {"bump by shader", MatFXCell::BumpShader, NoShaders},
        {"bump and environment by shader", MatFXCell::BumpEnvMap, NoShaders},
        {"dual multiply", MatFXCell::DualMultiply, NoMultiTexture},
        {"dual blend by alpha", MatFXCell::DualBlendAlpha, NoMultiTexture},
        {"dual add", MatFXCell::DualAdd, NoMultiTexture},
        {"dual double multiply", MatFXCell::DualDoubleMultiply, NoMultiTexture},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        RpAtomic *atomic = c.cell == MatFXCell::Count ? m_Scene.AddFlatEnvQuad(c.coef, kHalf, c.alpha, c.withBase)
                                                      : m_Scene.AddCell(c.cell, 0, 0, kHalf);
        ASSERT_NE(atomic, nullptr);
        const Picture one = Draw(atomic);
        const rpMatFXD3D8Module saved = _rpMatFXD3D8Module;
        c.fallback(_rpMatFXD3D8Module);
        D3D8TestClearCalls();
        D3D8TestRecord(true);
        const Picture two = Draw(atomic);
        D3D8TestRecord(false);
        _rpMatFXD3D8Module = saved;
        EXPECT_GE(D3D8TestCountCalls(D3D8CALL_DRAWINDEXEDPRIMITIVE), 2u) << "the fallback draws twice";
        EXPECT_NE(one.At(32, 32), 0x000040u) << "something was drawn";
        EXPECT_LE(LargestDifference(one, two), 2);
    }
}

TEST_F(MatFXGLTest, EnvironmentBrightensByItsCoefficient)
{
    ASSERT_TRUE(Start(D3D8TEST_PROFILE_FULL));
    const Picture base = Draw(m_Scene.AddCell(MatFXCell::BaseOnly, 0, 0, kHalf));
    for (RwReal coef : {0.25f, 0.5f, 1.0f})
    {
        SCOPED_TRACE(coef);
        const Picture lit = Draw(m_Scene.AddFlatEnvQuad(coef, kHalf));
        for (LONG x : {24L, 31L, 40L})
        {
            const DWORD b = base.At(x, 30), e = lit.At(x, 30);
            const RwUInt8 env[3] = {MatFXGLScene::kFlatEnv.blue, MatFXGLScene::kFlatEnv.green,
                                    MatFXGLScene::kFlatEnv.red};
            for (int i = 0; i < 3; i++)
            {
                const int want = std::min(255, Channel(b, 8 * i) + static_cast<int>(coef * env[i] + 0.5f));
                EXPECT_NEAR(Channel(e, 8 * i), want, 4) << "channel " << i << " at x " << x;
            }
        }
    }
}

TEST_F(MatFXGLTest, EmbossTurnsWithTheLight)
{
    ASSERT_TRUE(Start(D3D8TEST_PROFILE_FULL));
    /* The bump square covers texels 5..10 of 16: pixels about 29..35 across the quad. Its two
     * vertical edges are lit and shadowed; with the light on the other side they swap. */
    const Picture fromLeft = Draw(m_Scene.AddBumpQuad(true, kHalf));
    const Picture fromRight = Draw(m_Scene.AddBumpQuad(false, kHalf));
    auto column = [](const Picture &p, LONG x) {
        int sum = 0;
        for (LONG y = 30; y < 35; y++)
            sum += Channel(p.At(x, y), 8);
        return sum;
    };
    int leftDifference = 0, rightDifference = 0;
    for (LONG x = 24; x < 41; x++)
    {
        leftDifference = std::max(leftDifference, column(fromLeft, x) - column(fromRight, x));
        rightDifference = std::max(rightDifference, column(fromRight, x) - column(fromLeft, x));
    }
    EXPECT_GT(leftDifference, 100) << "a ridge lit from the left";
    EXPECT_GT(rightDifference, 100) << "the other ridge lit from the right";
}

} // namespace
} // namespace ostelin::test
