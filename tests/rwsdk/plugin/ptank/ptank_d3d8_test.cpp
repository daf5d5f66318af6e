// The Direct3D 8 back end seen through the calls the stand-in device
// receives, on the full and the minimal adapter: draw runs from a moving base
// vertex, vertex formats, point sprites and their fall-backs, flat unlit
// drawing through the texture factor, the quad axes, and the shared index
// buffer's life (kept, replaced, released, rebuilt after failures).
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <optional>
#include <string>
#include <vector>

#include "ptank_fixture.h"

namespace ostelin::test
{
namespace
{

// Short names to combine in a tank's data flags. SPRITES is not one of those: it goes in the
// separate platform flags argument of Tank.
constexpr RwUInt32 P = rpPTANKDFLAGPOSITION, C = rpPTANKDFLAGCOLOR, S = rpPTANKDFLAGSIZE,
                   UV2 = rpPTANKDFLAGVTX2TEXCOORDS, CR = rpPTANKDFLAGCNS2DROTATE, SPRITES = rpPTANKD3D8FLAGSUSEPOINTSPRITES;

// A reference to the driver's live globals, so a check made after a render or an engine stop sees
// the values of that moment.
const rpPTankD3D8Globals &G = _rpPTankD3D8Globals;

// The last value a render state was sent with before the first draw.
std::optional<DWORD> StateBeforeDraw(DWORD state)
{
    // Stays empty when the state was not sent before the draw, and an empty optional compares
    // unequal to any DWORD, so such a check fails.
    std::optional<DWORD> value;
    for (const D3D8TestCall &call : D3D8TestCalls())
    {
        // Stopping at the first draw keeps out the values the driver sends afterwards to restore
        // the state.
        if (call.kind == D3D8CALL_DRAWPRIMITIVE || call.kind == D3D8CALL_DRAWINDEXEDPRIMITIVE)
            break;
        if (call.kind == D3D8CALL_SETRENDERSTATE && call.a[0] == state)
            value = call.a[1];
    }
    return value;
}

// The same search for texture stage 0: the recorded call holds the stage, the type and the value
// in that order.
std::optional<DWORD> StageStateBeforeDraw(DWORD type)
{
    std::optional<DWORD> value;
    for (const D3D8TestCall &call : D3D8TestCalls())
    {
        if (call.kind == D3D8CALL_DRAWPRIMITIVE || call.kind == D3D8CALL_DRAWINDEXEDPRIMITIVE)
            break;
        if (call.kind == D3D8CALL_SETTEXTURESTAGESTATE && call.a[0] == 0 && call.a[1] == type)
            value = call.a[2];
    }
    return value;
}

// Reads the value RenderWare holds for stage 0 instead of the recorded calls, which shows what is
// in force after a render. The odd start value makes a check fail if the getter writes nothing.
DWORD CachedStage(RwUInt32 type)
{
    RwUInt32 value = 0xDEAD;
    RwD3D8GetTextureStageState(0, type, &value);
    return value;
}

// The render state counterpart of CachedStage.
DWORD CachedState(RwUInt32 state)
{
    RwUInt32 value = 0xDEAD;
    RwD3D8GetRenderState(state, &value);
    return value;
}

// TEST_P cases run once per adapter profile. TEST_F cases share the fixture but pick their own
// profile, and must not call GetParam, which has no value there.
class PTankD3D8Test : public PTankTest, public ::testing::WithParamInterface<D3D8TestProfile>
{
  protected:
    // The profile is chosen before the start so that the engine comes up on that adapter.
    bool StartOn(D3D8TestProfile profile)
    {
        D3D8TestUseProfile(profile);
        return Start();
    }

    // Renders the tank with count active particles, recording what the device receives.
    void Render(RpAtomic *tank, RwInt32 count)
    {
        // The count is set before recording begins and old calls are dropped, so the counts the
        // tests check belong to this one render. The result of RpAtomicRender is not looked at:
        // the tests judge by the calls alone.
        RpPTankAtomicSetActiveParticlesCount(tank, count);
        D3D8TestClearCalls();
        D3D8TestRecord(true);
        RpAtomicRender(tank);
        D3D8TestRecord(false);
    }
};

// 20000 quads need 80000 vertices, more than 16-bit indices can reach, so the draw has to be
// split.
TEST_P(PTankD3D8Test, TwentyThousandQuadsDrawInTwoRuns)
{
    ASSERT_TRUE(StartOn(GetParam()));
    RpAtomic *tank = Tank(20000, P);
    ASSERT_NE(nullptr, tank);
    Render(tank, 20000);
    const auto draws = D3D8TestCallsOf(D3D8CALL_DRAWINDEXEDPRIMITIVE);
    const auto indices = D3D8TestCallsOf(D3D8CALL_SETINDICES);
    ASSERT_EQ(2u, draws.size());
    ASSERT_EQ(2u, indices.size());
    EXPECT_EQ(D3DPT_TRIANGLELIST, draws[0].a[0]);
    EXPECT_EQ(0u, draws[0].a[1]);
    // 65532 vertices are 16383 whole quads, with 6 x 16383 = 98298 indices. The remaining 3617
    // quads give the second run its 14468 vertices and 21702 indices.
    EXPECT_EQ(65532u, draws[0].a[2]);
    EXPECT_EQ(0u, draws[0].a[3]);
    EXPECT_EQ(98298u / 3, draws[0].a[4]);
    EXPECT_EQ(14468u, draws[1].a[2]);
    EXPECT_EQ(21702u / 3, draws[1].a[4]);
    EXPECT_EQ(G.baseIndex, indices[0].a[0]);
    // The second run reuses the same indices from 0 and moves the base vertex on by the 65532
    // vertices already drawn.
    EXPECT_EQ(G.baseIndex + 65532u, indices[1].a[0]);
    EXPECT_EQ(G.indexBuffer, indices[0].object);
    // Both runs share one vertex format, so it is sent once.
    EXPECT_EQ(1u, D3D8TestCountCalls(D3D8CALL_SETVERTEXSHADER));
    EXPECT_EQ(D3DFVF_XYZ, D3D8TestCallsOf(D3D8CALL_SETVERTEXSHADER)[0].a[0]);
}

TEST_P(PTankD3D8Test, TexturedPreLitQuadsUseTheirVertexFormat)
{
    ASSERT_TRUE(StartOn(GetParam()));
    RpAtomic *tank = Tank(10, P | C | UV2);
    ASSERT_NE(nullptr, tank);
    RwTexture *texture = Texture();
    ASSERT_NE(nullptr, texture);
    RpPTankAtomicSetTexture(tank, texture);
    Fill(tank, P, std::vector<RwV3d>{{0, 0, 5}});
    Fill(tank, C, std::vector<RwRGBA>{{0x10, 0x20, 0x30, 0x40}});
    Fill(tank, UV2, std::vector<std::array<RpPTankUV, 2>>{{{{0, 0}, {1, 1}}}});
    Render(tank, 1);
    ASSERT_EQ(1u, D3D8TestCountCalls(D3D8CALL_SETVERTEXSHADER));
    ASSERT_EQ(1u, D3D8TestCountCalls(D3D8CALL_DRAWINDEXEDPRIMITIVE));
    // 0x142 is position (0x002), diffuse colour (0x040) and one set of texture coordinates
    // (0x100): 12 + 4 + 8 = 24 bytes a vertex.
    EXPECT_EQ(0x142u, D3D8TestCallsOf(D3D8CALL_SETVERTEXSHADER)[0].a[0]);
    ASSERT_EQ(1u, D3D8TestCountCalls(D3D8CALL_SETSTREAMSOURCE));
    EXPECT_EQ(24u, D3D8TestCallsOf(D3D8CALL_SETSTREAMSOURCE)[0].a[1]);
    const std::vector<RwUInt8> vertices = DrawnVertices(4, 24);
    // The bytes r, g, b, a = 10, 20, 30, 40 become a Direct3D colour with alpha on top,
    // 0x40102030.
    EXPECT_EQ(0x40102030u, At<RwUInt32>(vertices, 12)) << "the colour follows the position";
    // Vertex 2 starts at byte 48 and its u lies 16 bytes in. It is the corner that takes the
    // second coordinate pair, (1, 1).
    EXPECT_EQ(1.0f, At<RwReal>(vertices, 24 * 2 + 16)) << "texture coordinates after the colour";
    // Without the texture the same tank drops its coordinates.
    RpPTankAtomicSetTexture(tank, nullptr);
    Render(tank, 1);
    ASSERT_EQ(1u, D3D8TestCountCalls(D3D8CALL_SETVERTEXSHADER));
    // Position and diffuse colour only, although the tank still has its coordinate array.
    EXPECT_EQ(0x042u, D3D8TestCallsOf(D3D8CALL_SETVERTEXSHADER)[0].a[0]);
}

// Needs the full adapter: the minimal one turns the sprite request down, as the next test shows.
TEST_F(PTankD3D8Test, PointSpritesWithSizeAndColour)
{
    ASSERT_TRUE(StartOn(D3D8TEST_PROFILE_FULL));
    RpAtomic *tank = Tank(70000, P | S | C, SPRITES);
    ASSERT_NE(nullptr, tank);
    EXPECT_EQ(rpPTankD3D8InsSetup_spr, Record(tank)->insSetupCallBack);
    EXPECT_EQ(rpPTankD3D8InsPosNCPSNR_spr, Record(tank)->insPositionCallBack);
    const RwV2d size{3.0f, 7.0f};
    RpPTankAtomicSetConstantSize(tank, &size);
    Fill(tank, P, std::vector<RwV3d>{{1, 2, 3}});
    Fill(tank, S, std::vector<RwV2d>{{5, 6}});
    Fill(tank, C, std::vector<RwRGBA>{{1, 2, 3, 4}});
    Render(tank, 70000);
    // 0x062 is position (0x002), point size (0x020) and diffuse colour (0x040): 12 + 4 + 4 = 20
    // bytes a vertex.
    EXPECT_EQ(0x062u, D3D8TestCallsOf(D3D8CALL_SETVERTEXSHADER)[0].a[0]);
    EXPECT_EQ(20u, D3D8TestCallsOf(D3D8CALL_SETSTREAMSOURCE)[0].a[1]);
    const auto draws = D3D8TestCallsOf(D3D8CALL_DRAWPRIMITIVE);
    // A run holds at most 65535 points, so 70000 split into 65535 and 4465. Points need no
    // indices: the second run just starts 65535 vertices further on.
    ASSERT_EQ(2u, draws.size());
    EXPECT_EQ(D3DPT_POINTLIST, draws[0].a[0]);
    EXPECT_EQ(G.baseIndex, draws[0].a[1]);
    EXPECT_EQ(65535u, draws[0].a[2]);
    EXPECT_EQ(G.baseIndex + 65535u, draws[1].a[1]);
    EXPECT_EQ(70000u - 65535u, draws[1].a[2]);
    EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_DRAWINDEXEDPRIMITIVE));
    // The constant size is still sent as a state, by its x of 3; the y of 7 is not used. Direct3D
    // takes float states as their bit pattern in a DWORD, hence the casts.
    EXPECT_EQ(std::bit_cast<DWORD>(3.0f), StateBeforeDraw(D3DRS_POINTSIZE));
    EXPECT_EQ(std::bit_cast<DWORD>(0.0f), StateBeforeDraw(D3DRS_POINTSIZE_MIN));
    EXPECT_EQ(std::bit_cast<DWORD>(64.0f), StateBeforeDraw(D3DRS_POINTSIZE_MAX));
    EXPECT_EQ(std::bit_cast<DWORD>(0.5f), StateBeforeDraw(D3DRS_POINTSCALE_C));
    EXPECT_EQ(DWORD{TRUE}, StateBeforeDraw(D3DRS_POINTSPRITEENABLE));
    // Sprites are on for the draw and off again after it, so that later drawing is not affected.
    EXPECT_EQ(DWORD{FALSE}, CachedState(D3DRS_POINTSPRITEENABLE));
    EXPECT_EQ(DWORD{FALSE}, CachedState(D3DRS_POINTSCALEENABLE));
    const std::vector<RwUInt8> vertex = DrawnVertices(1, 20);
    EXPECT_EQ(2.0f, At<RwReal>(vertex, 4));
    // Of the particle's size (5, 6) only x reaches the vertex.
    EXPECT_EQ(5.0f, At<RwReal>(vertex, 12)) << "point size after the position";
    EXPECT_EQ(0x04010203u, At<RwUInt32>(vertex, 16));
}

TEST_F(PTankD3D8Test, SpriteRequestsTheDeviceCannotHonourFallBackToQuads)
{
    ASSERT_TRUE(StartOn(D3D8TEST_PROFILE_MINIMAL)); // maximum point size 1.0
    DebugRecorder::Get().Clear();
    RpAtomic *tank = Tank(10, P, SPRITES);
    ASSERT_NE(nullptr, tank);
    // The text is compared exactly, including the run of 53 spaces inside it.
    EXPECT_EQ(std::vector<std::string>{"Point Sprites not supported by" + std::string(53, ' ') +
                                       "current 3D Hardware"},
              MessagesFrom("SpritesPossible"));
    // The fall-back is settled at creation: the tank already has the quad set-up callback before
    // its first render.
    EXPECT_EQ(rpPTankD3D8InsSetup, Record(tank)->insSetupCallBack);
    Render(tank, 1);
    EXPECT_EQ(1u, D3D8TestCountCalls(D3D8CALL_DRAWINDEXEDPRIMITIVE));
}

TEST_F(PTankD3D8Test, PerParticleSizeNeedsPerVertexPointSize)
{
    // StartOn is not used here because the capability has to be taken away between choosing the
    // profile and starting the engine.
    D3D8TestUseProfile(D3D8TEST_PROFILE_FULL);
    D3D8TestAdapter0().caps.FVFCaps &= ~static_cast<DWORD>(D3DFVFCAPS_PSIZE);
    ASSERT_TRUE(Start());
    DebugRecorder::Get().Clear();
    RpAtomic *sized = Tank(10, P | S, SPRITES);
    ASSERT_NE(nullptr, sized);
    EXPECT_EQ(std::vector<std::string>{"dataFlag not valid for Point Sprites"}, MessagesFrom("SpritesPossible"));
    EXPECT_EQ(rpPTankD3D8InsSetup, Record(sized)->insSetupCallBack);

    // Without a size per particle the sprites need no point size in the vertex, so the same
    // adapter accepts this tank.
    DebugRecorder::Get().Clear();
    RpAtomic *plain = Tank(10, P | rpPTANKDFLAGCNSCENTER, SPRITES);
    ASSERT_NE(nullptr, plain);
    EXPECT_TRUE(MessagesFrom("SpritesPossible").empty());
    const RwV2d size{6.0f, 1.0f};
    const RwV2d centre{1.0f, 2.0f};
    RpPTankAtomicSetConstantSize(plain, &size);
    RpPTankAtomicSetConstantCenter(plain, &centre);
    Fill(plain, P, std::vector<RwV3d>{{0, 0, 5}});
    Render(plain, 1);
    ASSERT_EQ(1u, D3D8TestCountCalls(D3D8CALL_SETVERTEXSHADER));
    EXPECT_EQ(DWORD{D3DFVF_XYZ}, D3D8TestCallsOf(D3D8CALL_SETVERTEXSHADER)[0].a[0]);
    // The constant size's x goes out as a render state, which is why the vertex holds a position
    // and nothing else.
    EXPECT_EQ(std::bit_cast<DWORD>(6.0f), StateBeforeDraw(D3DRS_POINTSIZE));
    const std::vector<RwUInt8> vertex = DrawnVertices(1, 12);
    // The particle at (0, 0, 5) is moved by the centre (1, 2) to x 1, y 2.
    EXPECT_EQ(1.0f, At<RwReal>(vertex, 0)) << "the centre is added in world x and y";
    EXPECT_EQ(2.0f, At<RwReal>(vertex, 4));
}

// With no vertex colour and no lighting, the constant colour travels in the texture factor, which
// the stage selects as its second argument.
TEST_P(PTankD3D8Test, UnlitTanksWithoutColourDrawFlatInTheTextureFactor)
{
    ASSERT_TRUE(StartOn(GetParam()));
    RpAtomic *tank = Tank(10, P | UV2);
    ASSERT_NE(nullptr, tank);
    const RwRGBA colour{0x11, 0x22, 0x33, 0x80};
    RpPTankAtomicSetConstantColor(tank, &colour);
    RpPTankAtomicSetVertexAlpha(tank, TRUE);
    RpPTankAtomicSetBlendModes(tank, rwBLENDONE, rwBLENDONE);
    // The blend modes in force differ from the tank's own ONE and ONE, so the checks can tell the
    // tank's modes during the draw from the restored ones after it.
    RwRenderStateSet(rwRENDERSTATESRCBLEND, reinterpret_cast<void *>(rwBLENDSRCALPHA));
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, reinterpret_cast<void *>(rwBLENDINVSRCALPHA));
    const DWORD shadeBefore = CachedState(D3DRS_SHADEMODE);

    Render(tank, 1);
    EXPECT_EQ(DWORD{FALSE}, CachedState(D3DRS_LIGHTING));
    // The constant colour with alpha on top: 0x80 from a, then 11, 22, 33.
    EXPECT_EQ(0x80112233u, StateBeforeDraw(D3DRS_TEXTUREFACTOR));
    EXPECT_EQ(DWORD{D3DSHADE_FLAT}, StateBeforeDraw(D3DRS_SHADEMODE));
    // The operations are left as the tank set them, while the arguments go back to diffuse after
    // the draw.
    EXPECT_EQ(DWORD{D3DTOP_SELECTARG2}, CachedStage(D3DTSS_COLOROP)) << "the operations stay as set";
    EXPECT_EQ(DWORD{D3DTOP_SELECTARG2}, CachedStage(D3DTSS_ALPHAOP));
    EXPECT_EQ(DWORD{D3DTA_TFACTOR}, StageStateBeforeDraw(D3DTSS_COLORARG2));
    EXPECT_EQ(DWORD{D3DTA_TFACTOR}, StageStateBeforeDraw(D3DTSS_ALPHAARG2));
    EXPECT_EQ(DWORD{D3DBLEND_ONE}, StateBeforeDraw(D3DRS_SRCBLEND));
    EXPECT_EQ(DWORD{D3DBLEND_ONE}, StateBeforeDraw(D3DRS_DESTBLEND));
    // Restored after the draw: shade mode, arguments, blending.
    EXPECT_EQ(shadeBefore, CachedState(D3DRS_SHADEMODE));
    EXPECT_EQ(DWORD{D3DTA_DIFFUSE}, CachedStage(D3DTSS_COLORARG2));
    EXPECT_EQ(DWORD{D3DTA_DIFFUSE}, CachedStage(D3DTSS_ALPHAARG2));
    RwInt32 src = 0, dst = 0;
    RwRenderStateGet(rwRENDERSTATESRCBLEND, &src);
    RwRenderStateGet(rwRENDERSTATEDESTBLEND, &dst);
    EXPECT_EQ(rwBLENDSRCALPHA, src);
    EXPECT_EQ(rwBLENDINVSRCALPHA, dst);

    // A texture turns selection into modulation.
    RpPTankAtomicSetTexture(tank, Texture());
    // The texture is now multiplied by the constant colour instead of being absent from the stage.
    Render(tank, 1);
    EXPECT_EQ(DWORD{D3DTOP_MODULATE}, CachedStage(D3DTSS_COLOROP));
    EXPECT_EQ(DWORD{D3DTOP_MODULATE}, CachedStage(D3DTSS_ALPHAOP));
}

TEST_P(PTankD3D8Test, LitTanksTakeTheConstantColourThroughTheMaterial)
{
    ASSERT_TRUE(StartOn(GetParam()));
    // The corner with the larger coordinates comes first, as RwBBox has it.
    RwBBox box{{50, 50, 50}, {-50, -50, -50}};
    RpWorld *world = RpWorldCreate(&box);
    ASSERT_NE(nullptr, world);
    RpLight *ambient = RpLightCreate(rpLIGHTTYPEAMBIENT);
    const RwRGBAReal white{1, 1, 1, 1};
    RpLightSetColor(ambient, &white);
    RpWorldAddLight(world, ambient);
    // The camera joins the world between updates: the world becomes current at the next begin.
    RwCameraEndUpdate(m_Camera->camera);
    RpWorldAddCamera(world, m_Camera->camera);
    ASSERT_NE(nullptr, RwCameraBeginUpdate(m_Camera->camera));

    RpAtomic *tank = Tank(4, P | rpPTANKDFLAGNORMAL);
    ASSERT_NE(nullptr, tank);
    // The sum 0x02 + 0x04 + 0x10 + 0x20 + 0x40; the mask leaves out the bits above the low byte.
    EXPECT_EQ(0x76u, RpAtomicGetGeometry(tank)->flags & 0xFFu) << "positions, textured, normals, light, modulate";
    const RwRGBA colour{200, 100, 50, 255};
    RpPTankAtomicSetConstantColor(tank, &colour);
    Render(tank, 4);
    // Vertex colours are off and both sources point at the material, so the constant colour can
    // only arrive through SetMaterial, checked below.
    EXPECT_EQ(DWORD{TRUE}, CachedState(D3DRS_LIGHTING));
    EXPECT_EQ(DWORD{FALSE}, CachedState(D3DRS_COLORVERTEX));
    EXPECT_EQ(DWORD{D3DMCS_MATERIAL}, CachedState(D3DRS_EMISSIVEMATERIALSOURCE));
    EXPECT_EQ(DWORD{D3DMCS_MATERIAL}, CachedState(D3DRS_DIFFUSEMATERIALSOURCE));
    // A normal but no diffuse colour in the vertex.
    EXPECT_EQ(DWORD{D3DFVF_XYZ | D3DFVF_NORMAL}, D3D8TestCallsOf(D3D8CALL_SETVERTEXSHADER)[0].a[0]);
    const auto materials = D3D8TestCallsOf(D3D8CALL_SETMATERIAL);
    ASSERT_FALSE(materials.empty());
    // The material holds colours as fractions, so 200 becomes about 0.784 and 50 about 0.196.
    EXPECT_NEAR(200.0f / 255.0f, materials.back().material.Diffuse.r, 1e-3f);
    EXPECT_NEAR(50.0f / 255.0f, materials.back().material.Diffuse.b, 1e-3f);

    // The tank goes and the update ends before the camera leaves the world. The camera and the
    // light are taken out before the world is destroyed, and m_Updating records that no update is
    // open any more.
    DestroyTank(tank);
    RwCameraEndUpdate(m_Camera->camera);
    m_Updating = false;
    RpWorldRemoveCamera(world, m_Camera->camera);
    RpWorldRemoveLight(world, ambient);
    RpLightDestroy(ambient);
    RpWorldDestroy(world);
}

// Reads the quad's first edge back from the vertices: from corner 0 to corner 1 it is the quad's
// right axis times its width.
TEST_F(PTankD3D8Test, QuadAxesFollowTheCameraAndTheConstantAngle)
{
    ASSERT_TRUE(StartOn(D3D8TEST_PROFILE_FULL));
    const RwV2d size{2.0f, 2.0f};
    const struct
    {
        RwUInt32 flags;
        RwReal angle;
        RwV3d right; // q1 - q0 = size.x x right
    } cases[] = {{P, 0.0f, {-1, 0, 0}}, {P | CR, 1.57079632679f, {0, -1, 0}}};
    // The camera looks along +z and its right is -x, so an unturned quad of width 2 has the edge
    // (-2, 0, 0). A quarter turn makes it (0, -2, 0).
    for (const auto &c : cases)
    {
        RpAtomic *tank = Tank(1, c.flags);
        ASSERT_NE(nullptr, tank);
        RpPTankAtomicSetConstantSize(tank, &size);
        RpPTankAtomicSetConstantRotate(tank, c.angle);
        Render(tank, 1);
        const std::vector<RwUInt8> v = DrawnVertices(4, 12);
        const RwV3d q0 = At<RwV3d>(v, 0), q1 = At<RwV3d>(v, 12);
        EXPECT_NEAR(2 * c.right.x, q1.x - q0.x, 1e-6f) << c.flags;
        EXPECT_NEAR(2 * c.right.y, q1.y - q0.y, 1e-6f) << c.flags;
        EXPECT_NEAR(2 * c.right.z, q1.z - q0.z, 1e-6f) << c.flags;
        DestroyTank(tank);
    }
}

// The buffer is made when a tank is created, not when it is drawn: nothing is rendered in this
// test.
TEST_F(PTankD3D8Test, OneIndexBufferGrowsWithTheLargestTankAndLeavesAtStop)
{
    ASSERT_TRUE(StartOn(D3D8TEST_PROFILE_FULL));
    ASSERT_NE(nullptr, Tank(100, P));
    void *first = G.indexBuffer;
    EXPECT_NE(nullptr, first);
    // Six indices a quad: 100 quads take 600, and the 200 further down take 1200.
    EXPECT_EQ(600u, G.indexBufferSize);
    ASSERT_NE(nullptr, Tank(50, P));
    EXPECT_EQ(first, G.indexBuffer) << "a smaller tank keeps it";
    ASSERT_NE(nullptr, Tank(200, P));
    EXPECT_EQ(1200u, G.indexBufferSize) << "a larger one replaces it";
    // Quad i: (4i, 4i+1, 4i+2), (4i, 4i+2, 4i+3).
    auto *buffer = static_cast<IDirect3DIndexBuffer8 *>(G.indexBuffer);
    // Offset 0 and size 0 lock the whole buffer.
    BYTE *bytes = nullptr;
    ASSERT_EQ(D3D_OK, buffer->Lock(0, 0, &bytes, D3DLOCK_READONLY));
    // Quad 7 has indices 42 to 47 (7 x 6 onwards) and its vertices start at 7 x 4 = 28.
    std::vector<RwUInt16> quad7(reinterpret_cast<RwUInt16 *>(bytes) + 42, reinterpret_cast<RwUInt16 *>(bytes) + 48);
    buffer->Unlock();
    EXPECT_EQ((std::vector<RwUInt16>{28, 29, 30, 28, 30, 31}), quad7);

    BeforeStop();
    RwEngineStop();
    // The buffer and its recorded size are cleared together, so no later size check can match a
    // buffer that is gone.
    EXPECT_EQ(nullptr, G.indexBuffer);
    EXPECT_EQ(0u, G.indexBufferSize);
    EXPECT_EQ(1.0f, G.maxPointSize);
}

TEST_P(PTankD3D8Test, FailedIndexBuffersDrawNothingAndAreRebuilt)
{
    ASSERT_TRUE(StartOn(GetParam()));
    RpAtomic *small = Tank(4, P);
    ASSERT_NE(nullptr, small);
    // With the vertex buffer already there, the creation failures set up below hit the index
    // buffer and not the vertex buffer.
    Render(small, 4); // the dynamic vertex buffer exists from here on

    // Creation of the larger buffer fails: the tank is made, the old buffer is gone.
    D3D8TestFailNext(D3D8TEST_FAIL_CREATE_RESOURCE, D3DERR_OUTOFVIDEOMEMORY);
    RpAtomic *large = Tank(100, P);
    ASSERT_NE(nullptr, large);
    // Four quads had 24 indices and 100 need 600, so the old buffer is released before the new one
    // is tried, and the failure leaves none.
    EXPECT_EQ(nullptr, G.indexBuffer);
    EXPECT_EQ(0u, G.indexBufferSize);

    // A render that cannot make it either draws nothing.
    D3D8TestFailNext(D3D8TEST_FAIL_CREATE_RESOURCE, D3DERR_OUTOFVIDEOMEMORY);
    // The render tries again to make the missing buffer, and the second failure is met here.
    Render(large, 100);
    EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_DRAWINDEXEDPRIMITIVE));
    EXPECT_EQ(nullptr, G.indexBuffer);

    // A failed fill leaves no buffer either.
    D3D8TestFailNext(D3D8TEST_FAIL_LOCK, D3DERR_INVALIDCALL, 1); // the vertex lock passes, the index lock fails
    Render(large, 100);
    EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_DRAWINDEXEDPRIMITIVE));
    // The buffer was created this time, but one that could not be filled is dropped instead of
    // being kept with unset indices.
    EXPECT_EQ(nullptr, G.indexBuffer);

    // The next render rebuilds it.
    Render(large, 100);
    // No failure is pending now, so the same tank draws without having to be made anew.
    ASSERT_EQ(1u, D3D8TestCountCalls(D3D8CALL_DRAWINDEXEDPRIMITIVE));
    EXPECT_EQ(600u, G.indexBufferSize);
    // The draw uses the rebuilt buffer, the one the globals now hold.
    EXPECT_EQ(G.indexBuffer, D3D8TestCallsOf(D3D8CALL_SETINDICES).back().object);
}

TEST_P(PTankD3D8Test, AFailedVertexLockDrawsNothing)
{
    ASSERT_TRUE(StartOn(GetParam()));
    RpAtomic *tank = Tank(10, P | C);
    ASSERT_NE(nullptr, tank);
    // The indices were filled when the tank was created, so the next lock is the one for the
    // vertices.
    D3D8TestFailNext(D3D8TEST_FAIL_LOCK, D3DERR_INVALIDCALL);
    DebugRecorder::Get().Clear();
    Render(tank, 10);
    EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_DRAWINDEXEDPRIMITIVE));
    // The failure passes without an assertion message.
    EXPECT_EQ(0u, DebugRecorder::Get().Count(rwDEBUGASSERT));
    // The failure applied to one lock only; drawing again shows that it left nothing in the way of
    // the next render.
    Render(tank, 10);
    EXPECT_EQ(1u, D3D8TestCountCalls(D3D8CALL_DRAWINDEXEDPRIMITIVE));
}

// Runs the TEST_P cases on both adapters; the TEST_F cases run once.
INSTANTIATE_TEST_SUITE_P(Profiles, PTankD3D8Test,
                         ::testing::Values(D3D8TEST_PROFILE_FULL, D3D8TEST_PROFILE_MINIMAL),
                         [](const ::testing::TestParamInfo<D3D8TestProfile> &info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and each must be unique.
                             return std::string(info.param == D3D8TEST_PROFILE_FULL ? "Full" : "Minimal");
                         });

} // namespace
} // namespace ostelin::test
