// Render states: the defaults a device starts with on each adapter, the
// write-back caches (what reaches the device and what does not), engine
// states mapped to Direct3D states, z test and z write together, fog on a
// device without fog, texture alpha and vertex alpha on the stages, the
// stage-count message, texture binding with anisotropy, the replay after a
// reset, and the refusal of stage and state numbers beyond the caches.
#include "d3d8_raster_fixture.h"

#include <cstring>

#include "d3d8reset.h"

namespace ostelin::test
{
namespace
{

// Drives the driver's render-state code on a recording test device and checks it from two sides.
// RS, TSS and GetState read back what was requested, while SentRenderStates, LastSentRenderState,
// LastSentStageState and Bindings read what the device actually received. A request stays in the
// cache until _rwD3D8RenderStateFlushCache, so a test on device traffic starts its record first,
// makes its requests, flushes, and then looks at the calls. Tests that bind rasters clear the
// stages they used before those rasters go out of scope.
class D3D8RenderStateTest : public D3D8RasterFixture
{
};

// One row per adapter. The profile and linearFilter shape the adapter before the start; the two
// fog modes are expected results.
struct DefaultsCase
{
    // Becomes the last part of the test's name, so it must be unique among the rows and hold only
    // characters GoogleTest accepts there.
    const char *name;
    D3D8TestProfile profile;
    bool linearFilter;  // the adapter filters linearly when minifying
    DWORD fogTableMode; // table mode with table and W fog, vertex mode otherwise
    DWORD fogVertexMode;
};

// A fixture of its own, because the TEST_F cases in this file take no parameter and should run
// once, not once per adapter.
class D3D8RenderStateDefaultsTest : public D3D8RasterFixture, public ::testing::WithParamInterface<DefaultsCase>
{
};

TEST_P(D3D8RenderStateDefaultsTest, DeviceStartSendsTheDefaults)
{
    const DefaultsCase &c = GetParam();
    // Recording has to be on before the start, because the defaults are sent while the device
    // starts.
    D3D8TestRecord(true);
    StartOn(c.profile, [&](D3D8TestAdapter &a) {
        // Only the minification bit is cleared, yet both filters are expected to become point
        // below: one engine filter mode sets minification and magnification together.
        if (!c.linearFilter)
            a.caps.TextureFilterCaps &= ~static_cast<DWORD>(D3DPTFILTERCAPS_MINFLINEAR);
    });

    const DWORD filter = c.linearFilter ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    // The plain numbers agree with the engine's names read back at the end of this test: shade
    // mode 2 with Gouraud, blends 5 and 6 with source alpha and inverse source alpha, cull mode 2
    // with back-face culling.
    const std::vector<std::pair<DWORD, DWORD>> states = {
        {D3DRS_FOGENABLE, 0},         {D3DRS_FOGTABLEMODE, c.fogTableMode}, {D3DRS_FOGVERTEXMODE, c.fogVertexMode},
        {D3DRS_SHADEMODE, 2},         {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},      {D3DRS_ZWRITEENABLE, 1},
        {D3DRS_ZENABLE, 1},           {D3DRS_SRCBLEND, 5},                  {D3DRS_DESTBLEND, 6},
        {D3DRS_ALPHAFUNC, 5},         {D3DRS_ALPHAREF, 0},                  {D3DRS_ALPHABLENDENABLE, 0},
        {D3DRS_ALPHATESTENABLE, 0},   {D3DRS_LIGHTING, 0},                  {D3DRS_CULLMODE, 2},
        {D3DRS_DITHERENABLE, 1},      {D3DRS_SPECULARENABLE, 0},            {D3DRS_AMBIENT, 0xFFFFFFFFu},
        {D3DRS_NORMALIZENORMALS, 0},  {D3DRS_DIFFUSEMATERIALSOURCE, 0},
    };
    // The lookup gives the last value sent for a state and 0xDEADBEEF for one that was never sent,
    // so a default that stayed in the cache fails here even if its value is right.
    for (const auto &[state, value] : states)
        EXPECT_EQ(value, LastSentRenderState(state)) << "render state " << state;
    // Zero is what the device is taken to hold for the fog colour: nothing needs sending.
    EXPECT_EQ(0xDEADBEEFu, LastSentRenderState(D3DRS_FOGCOLOR));

    // With no texture bound, stage 0 selects its second argument, the diffuse colour, and its
    // alpha operation is off because neither texture nor vertex alpha is in use.
    const std::vector<std::pair<DWORD, DWORD>> stage0 = {
        {D3DTSS_COLOROP, D3DTOP_SELECTARG2}, {D3DTSS_COLORARG2, D3DTA_DIFFUSE}, {D3DTSS_ALPHAOP, D3DTOP_DISABLE},
        {D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},   {D3DTSS_MINFILTER, filter},        {D3DTSS_MAGFILTER, filter},
        {D3DTSS_MIPFILTER, D3DTEXF_NONE},    {D3DTSS_ADDRESSU, 1},              {D3DTSS_ADDRESSV, 1},
        {D3DTSS_BORDERCOLOR, 0xFF000000u},   {D3DTSS_MAXANISOTROPY, 1},
    };
    for (const auto &[type, value] : stage0)
        EXPECT_EQ(value, LastSentStageState(0, type)) << "stage 0 type " << type;
    for (DWORD stage = 1; stage < 8; stage++)
    {
        EXPECT_EQ(static_cast<DWORD>(D3DTOP_DISABLE), LastSentStageState(stage, D3DTSS_COLOROP)) << stage;
        EXPECT_EQ(static_cast<DWORD>(D3DTOP_DISABLE), LastSentStageState(stage, D3DTSS_ALPHAOP)) << stage;
        // Comparing the whole list asks for exactly one bind of null per stage: a missing bind and
        // a repeated one both fail.
        EXPECT_EQ(std::vector<const void *>{nullptr}, Bindings(stage)) << stage;
    }

    // From here on the engine's own view is checked; it must agree with what was sent above.
    EXPECT_EQ(1, GetState(rwRENDERSTATEZTESTENABLE));
    EXPECT_EQ(1, GetState(rwRENDERSTATEZWRITEENABLE));
    EXPECT_EQ(rwSHADEMODEGOURAUD, GetState(rwRENDERSTATESHADEMODE));
    EXPECT_EQ(c.linearFilter ? rwFILTERLINEAR : rwFILTERNEAREST, GetState(rwRENDERSTATETEXTUREFILTER));
    EXPECT_EQ(rwTEXTUREADDRESSWRAP, GetState(rwRENDERSTATETEXTUREADDRESS));
    EXPECT_EQ(rwCULLMODECULLBACK, GetState(rwRENDERSTATECULLMODE));
    EXPECT_EQ(rwBLENDSRCALPHA, GetState(rwRENDERSTATESRCBLEND));
    EXPECT_EQ(rwBLENDINVSRCALPHA, GetState(rwRENDERSTATEDESTBLEND));
    EXPECT_EQ(rwFOGTYPELINEAR, GetState(rwRENDERSTATEFOGTYPE));
    EXPECT_EQ(static_cast<RwInt32>(0xFF000000u), GetState(rwRENDERSTATEBORDERCOLOR));
    // Density is a real number written through the pointer, so it is read directly and not through
    // GetState, which deals in integers. Starting from 0 shows that the 1 was really written.
    RwReal density = 0.0f;
    EXPECT_TRUE(_rwD3D8RWGetRenderState(rwRENDERSTATEFOGDENSITY, &density));
    EXPECT_EQ(1.0f, density);
}

// Minimal expects the two fog modes the other way round from Full. PointFilter is the Full profile
// again with linear minification taken away, so only the filter differs.
INSTANTIATE_TEST_SUITE_P(Profiles, D3D8RenderStateDefaultsTest,
                         ::testing::Values(DefaultsCase{"Full", D3D8TEST_PROFILE_FULL, true, D3DFOG_LINEAR, D3DFOG_NONE},
                                           DefaultsCase{"Minimal", D3D8TEST_PROFILE_MINIMAL, true, D3DFOG_NONE,
                                                        D3DFOG_LINEAR},
                                           DefaultsCase{"PointFilter", D3D8TEST_PROFILE_FULL, false, D3DFOG_LINEAR,
                                                        D3DFOG_NONE}),
                         [](const ::testing::TestParamInfo<DefaultsCase> &info) { return info.param.name; });

// Only requests that differ from what the device holds reach it, once, at the flush.
TEST_F(D3D8RenderStateTest, CacheSendsOnlyChangedValues)
{
    StartOn(D3D8TEST_PROFILE_FULL);

    // After a clear the device is taken to hold 0 for the ambient colour and 0xFFFFFFFF elsewhere.
    rxD3D8RenderStateCacheClear();
    // Starts an empty record, so that the calls made while the device started do not count in the
    // comparison below.
    Record();
    EXPECT_TRUE(RwD3D8SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFFu));
    // The request equals what the device is taken to hold after the clear, so it must not be sent;
    // the ambient request differs from its assumed 0 and must be.
    EXPECT_TRUE(RwD3D8SetRenderState(D3DRS_FOGSTART, 0xFFFFFFFFu));
    _rwD3D8RenderStateFlushCache();
    EXPECT_EQ((std::vector<std::pair<DWORD, DWORD>>{{D3DRS_AMBIENT, 0xFFFFFFFFu}}), SentRenderStates());

    // Set and reverted before the flush: nothing is sent. Changed twice: sent once, last value.
    _rwD3D8RenderStateOpen();
    // Opening has put the defaults back, lighting 0 and cull mode 2 among them. The record starts
    // after it to leave its own calls out.
    Record();
    // Lighting goes 0, 1, 0 and ends where the device already is, so it drops out at the flush.
    // Cull mode goes 2, 1, 3 and is sent once as 3.
    RwD3D8SetRenderState(D3DRS_LIGHTING, 1);
    RwD3D8SetRenderState(D3DRS_CULLMODE, 1);
    RwD3D8SetRenderState(D3DRS_LIGHTING, 0);
    RwD3D8SetRenderState(D3DRS_TEXTUREFACTOR, 5);
    RwD3D8SetRenderState(D3DRS_CULLMODE, 3);
    EXPECT_EQ(3u, RS(D3DRS_CULLMODE)); // the requested value, before any flush
    EXPECT_TRUE(SentRenderStates().empty());
    _rwD3D8RenderStateFlushCache();
    // The comparison covers order and count too: cull mode comes first although its final value
    // was requested after the texture factor.
    EXPECT_EQ((std::vector<std::pair<DWORD, DWORD>>{{D3DRS_CULLMODE, 3}, {D3DRS_TEXTUREFACTOR, 5}}),
              SentRenderStates());
    // The flush must also note the sent values as held by the device; otherwise this second flush
    // would send the same two states again.
    D3D8TestClearCalls();
    _rwD3D8RenderStateFlushCache();
    EXPECT_TRUE(SentRenderStates().empty());

    // The stage caches work the same way, per stage.
    RwD3D8SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    // Back to the value the device is taken to hold for this type, so stage 1 sends nothing. Stage
    // 2 keeps its 1 and gives the only call.
    RwD3D8SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0xFFFFFFFFu);
    RwD3D8SetTextureStageState(2, D3DTSS_TEXCOORDINDEX, 1);
    _rwD3D8RenderStateFlushCache();
    const std::vector<D3D8TestCall> sent = D3D8TestCallsOf(D3D8CALL_SETTEXTURESTAGESTATE);
    ASSERT_EQ(1u, sent.size());
    // The recorded arguments are stage, type and value, in that order.
    EXPECT_EQ((std::vector<DWORD>{2, D3DTSS_TEXCOORDINDEX, 1}), std::vector<DWORD>(sent[0].a, sent[0].a + 3));
    EXPECT_EQ(1u, TSS(2, D3DTSS_TEXCOORDINDEX));
}

// Numbers beyond the caches are refused after the report and nothing is written.
TEST_F(D3D8RenderStateTest, StageAndStateNumbersBeyondTheCachesAreRefused)
{
    StartOn(D3D8TEST_PROFILE_FULL);
    Record();
    // The limit itself is the first number outside the cache, so this catches a check written with
    // <= instead of <.
    EXPECT_FALSE(RwD3D8SetRenderState(MAX_RENDERSTATE_CACHE, 1));
    EXPECT_TRUE(HasAssert("state < MAX_RENDERSTATE_CACHE"));
    RwUInt32 value = 77;
    // The getter returns no result to test, so 77 serves as a marker: it must survive, which shows
    // that a refused read leaves the caller's variable alone.
    RwD3D8GetRenderState(MAX_RENDERSTATE_CACHE + 20, &value);
    EXPECT_EQ(77u, value);

    EXPECT_FALSE(RwD3D8SetTextureStageState(MAX_TEXTURE_STAGES, D3DTSS_COLOROP, 1));
    // The stage is valid here and the type is not, so both halves of the check are exercised.
    EXPECT_FALSE(RwD3D8SetTextureStageState(0, MAX_TEXTURESTAGESTATE_CACHE, 1));
    EXPECT_TRUE(HasAssert("(stage < MAX_TEXTURE_STAGES) && (type < MAX_TEXTURESTAGESTATE_CACHE)"));
    // The getter's report differs from the setter's by one missing space, and the expected text
    // has to match it exactly.
    RwD3D8GetTextureStageState(9, 0, &value);
    EXPECT_TRUE(HasAssert("(stage < MAX_TEXTURE_STAGES) && (type <MAX_TEXTURESTAGESTATE_CACHE)"));
    EXPECT_EQ(77u, value);

    // Emptied so that the count of three below belongs to these three calls alone.
    DebugRecorder::Get().Clear();
    // Even unbinding with a null texture is refused when the stage number is too high.
    EXPECT_FALSE(RwD3D8SetTexture(nullptr, MAX_TEXTURE_STAGES));
    EXPECT_FALSE(_rwD3D8RWSetRasterStage(nullptr, 200));
    EXPECT_EQ(nullptr, _rwD3D8RWGetRasterStage(MAX_TEXTURE_STAGES));
    EXPECT_EQ(3u, DebugRecorder::Get().Count(rwDEBUGASSERT));
    EXPECT_TRUE(HasAssert("stage < MAX_TEXTURE_STAGES"));

    // A refused value that had slipped into a cache would go out at this flush, so an empty record
    // shows that nothing was written.
    _rwD3D8RenderStateFlushCache();
    EXPECT_TRUE(D3D8TestCalls().empty());
}

// The engine's entry points: a camera is needed to set, codes without a state are refused,
// texture perspective cannot be turned off.
TEST_F(D3D8RenderStateTest, EngineEntryPoints)
{
    StartOn(D3D8TEST_PROFILE_FULL);
    EXPECT_FALSE(RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void *>(1)));
    EXPECT_TRUE(HasError("E_RW_NOCAMERA : Cannot render until a Camera has been created"));
    EXPECT_EQ(rwCULLMODECULLBACK, GetState(rwRENDERSTATECULLMODE));

    // RwRenderStateSet is accepted only while a camera is being updated, so the table below runs
    // between begin and end.
    TestCamera cam(320, 240, false);
    ASSERT_NE(nullptr, RwCameraBeginUpdate(cam.camera));
    // The last row is an ordinary state that must succeed, so the refusals above it cannot be
    // blamed on a missing camera.
    const struct
    {
        RwRenderState state;
        RwUIntPtr value;
        RwBool result;
    } cases[] = {
        {rwRENDERSTATEFOGTABLE, 1, FALSE},
        {rwRENDERSTATEALPHAPRIMITIVEBUFFER, 1, FALSE},
        {rwRENDERSTATETEXTUREPERSPECTIVE, 0, FALSE},
        {rwRENDERSTATETEXTUREPERSPECTIVE, 1, TRUE},
        {rwRENDERSTATENARENDERSTATE, 1, FALSE},
        {static_cast<RwRenderState>(29), 1, FALSE},
        {rwRENDERSTATECULLMODE, rwCULLMODECULLNONE, TRUE},
    };
    // The engine call takes the value itself in the pointer argument, not the address of a value;
    // RwUIntPtr gives it the width of a pointer.
    for (const auto &c : cases)
        EXPECT_EQ(c.result, RwRenderStateSet(c.state, reinterpret_cast<void *>(c.value))) << c.state;
    RwInt32 value = -1;
    EXPECT_TRUE(RwRenderStateGet(rwRENDERSTATECULLMODE, &value));
    EXPECT_EQ(rwCULLMODECULLNONE, value);
    // Texture perspective can be set to 1 but not read back. A failed read must leave the marker
    // -1 in place.
    for (RwRenderState state : {rwRENDERSTATETEXTUREPERSPECTIVE, rwRENDERSTATEFOGTABLE,
                                rwRENDERSTATEALPHAPRIMITIVEBUFFER, static_cast<RwRenderState>(40)})
    {
        value = -1;
        EXPECT_FALSE(RwRenderStateGet(state, &value)) << state;
        EXPECT_EQ(-1, value);
    }
    RwCameraEndUpdate(cam.camera);
}

// Each engine state lands on its Direct3D state through its table, and reads back.
TEST_F(D3D8RenderStateTest, EngineStatesMapToDeviceStates)
{
    StartOn(D3D8TEST_PROFILE_FULL);
    // The shade, blend, border, cull and address rows ask for something other than the start-up
    // default, so a set that did nothing would fail.
    const struct
    {
        RwRenderState state;
        RwUInt32 value;
        DWORD d3dState; // render state, or texture-stage type of stage 0 when stageState is set
        bool stageState;
        DWORD expected;
    } cases[] = {
        {rwRENDERSTATESHADEMODE, rwSHADEMODEFLAT, D3DRS_SHADEMODE, false, D3DSHADE_FLAT},
        {rwRENDERSTATESRCBLEND, rwBLENDONE, D3DRS_SRCBLEND, false, D3DBLEND_ONE},
        {rwRENDERSTATEDESTBLEND, rwBLENDDESTCOLOR, D3DRS_DESTBLEND, false, D3DBLEND_DESTCOLOR},
        {rwRENDERSTATEBORDERCOLOR, 0x11223344u, D3DTSS_BORDERCOLOR, true, 0x11223344u},
        {rwRENDERSTATEFOGCOLOR, 0x00FF8000u, D3DRS_FOGCOLOR, false, 0x00FF8000u},
        {rwRENDERSTATECULLMODE, rwCULLMODECULLFRONT, D3DRS_CULLMODE, false, D3DCULL_CCW},
        {rwRENDERSTATETEXTUREADDRESSU, rwTEXTUREADDRESSCLAMP, D3DTSS_ADDRESSU, true, D3DTADDRESS_CLAMP},
        {rwRENDERSTATETEXTUREADDRESSV, rwTEXTUREADDRESSBORDER, D3DTSS_ADDRESSV, true, D3DTADDRESS_BORDER},
        {rwRENDERSTATESTENCILENABLE, 1, D3DRS_STENCILENABLE, false, 1},
        {rwRENDERSTATESTENCILFAIL, rwSTENCILOPERATIONREPLACE, D3DRS_STENCILFAIL, false, D3DSTENCILOP_REPLACE},
        {rwRENDERSTATESTENCILZFAIL, rwSTENCILOPERATIONINCR, D3DRS_STENCILZFAIL, false, D3DSTENCILOP_INCR},
        {rwRENDERSTATESTENCILPASS, rwSTENCILOPERATIONDECR, D3DRS_STENCILPASS, false, D3DSTENCILOP_DECR},
        {rwRENDERSTATESTENCILFUNCTION, rwSTENCILFUNCTIONNOTEQUAL, D3DRS_STENCILFUNC, false, D3DCMP_NOTEQUAL},
        {rwRENDERSTATESTENCILFUNCTIONREF, 7, D3DRS_STENCILREF, false, 7},
        {rwRENDERSTATESTENCILFUNCTIONMASK, 0xF0, D3DRS_STENCILMASK, false, 0xF0},
        {rwRENDERSTATESTENCILFUNCTIONWRITEMASK, 0x0F, D3DRS_STENCILWRITEMASK, false, 0x0F},
    };
    for (const auto &c : cases)
    {
        EXPECT_TRUE(SetState(c.state, c.value)) << c.state;
        // Render states and stage states are numbered separately, so the flag decides which cache
        // the number is looked up in. The border colour, for example, is read from stage 0.
        EXPECT_EQ(c.expected, c.stageState ? TSS(0, c.d3dState) : RS(c.d3dState)) << c.state;
        EXPECT_EQ(static_cast<RwInt32>(c.value), GetState(c.state)) << c.state;
    }

    // Filter modes: (minification and magnification, mip).
    const DWORD filters[7][2] = {{0, 0}, {1, 0}, {2, 0}, {1, 1}, {2, 1}, {1, 2}, {2, 2}};
    // Runs from 6 down to 0; the test before the decrement ends the loop without the unsigned
    // counter going below zero. Each mode differs from the one before it, so a set that did
    // nothing shows. Mode 5, for example, expects 1, 1 and 2.
    for (RwUInt32 mode = 7; mode-- > 0;)
    {
        EXPECT_TRUE(SetState(rwRENDERSTATETEXTUREFILTER, mode));
        EXPECT_EQ(filters[mode][0], TSS(0, D3DTSS_MINFILTER)) << mode;
        EXPECT_EQ(filters[mode][0], TSS(0, D3DTSS_MAGFILTER)) << mode;
        EXPECT_EQ(filters[mode][1], TSS(0, D3DTSS_MIPFILTER)) << mode;
    }

    // Fog types on a device with table and W fog: the table mode, the vertex mode off.
    const DWORD fogModes[4] = {D3DFOG_NONE, D3DFOG_LINEAR, D3DFOG_EXP, D3DFOG_EXP2};
    // Linear, type 1, is the start-up mode and therefore comes last: by then the mode has changed
    // and setting it must have an effect.
    for (RwUInt32 type : {2u, 3u, 0u, 1u})
    {
        EXPECT_TRUE(SetState(rwRENDERSTATEFOGTYPE, type));
        EXPECT_EQ(fogModes[type], RS(D3DRS_FOGTABLEMODE)) << type;
        EXPECT_EQ(static_cast<DWORD>(D3DFOG_NONE), RS(D3DRS_FOGVERTEXMODE)) << type;
    }
    RwReal density = 0.25f;
    // Density goes in by address, unlike the integer states, whose value is passed directly.
    EXPECT_TRUE(_rwD3D8RWSetRenderState(rwRENDERSTATEFOGDENSITY, &density));
    RwUInt32 bits;
    // Direct3D takes float states as a DWORD with the same bits, so 0.25 must arrive as 0x3E800000
    // and not converted to the integer 0.
    std::memcpy(&bits, &density, 4);
    EXPECT_EQ(bits, RS(D3DRS_FOGDENSITY));

    // Values outside a state's table are refused after the report.
    const struct
    {
        RwRenderState state;
        RwUInt32 value;
        // The checked expression as the debug report prints it. 0xFFFFFFFF reads as -1 when
        // signed, so the stencil function row fails at the lower bound rather than the upper.
        const char *text;
    } refused[] = {
        {rwRENDERSTATETEXTUREFILTER, 7, "filterMode < NUMFILTERMODES"},
        {rwRENDERSTATEFOGTYPE, 4, "fogType < NUMFOGMODES"},
        {rwRENDERSTATECULLMODE, 4, "cullMode < NUMCULLMODES"},
        {rwRENDERSTATESHADEMODE, 3, "shadeMode < NUMSHADEMODES"},
        {rwRENDERSTATESRCBLEND, 12, "srcBlend < NUMBLENDMODES"},
        {rwRENDERSTATETEXTUREADDRESS, 5, "addressMode < NUMADDRESSMODES"},
        {rwRENDERSTATESTENCILPASS, 9, "operation < NUMSTENCILOPERATIONS"},
        {rwRENDERSTATESTENCILFUNCTION, 0xFFFFFFFFu, "function >= 0"},
    };
    for (const auto &r : refused)
    {
        // Without this, a report left by an earlier row could satisfy the check for this one.
        DebugRecorder::Get().Clear();
        // Taken before the set, to show that a refused value leaves the previous one in force.
        const RwInt32 before = GetState(r.state);
        EXPECT_FALSE(SetState(r.state, r.value)) << r.text;
        EXPECT_TRUE(HasAssert(r.text)) << r.text;
        EXPECT_EQ(before, GetState(r.state)) << r.text;
    }
}

// The combined address state covers two device states. Setting it writes both U and V; reading it
// has one answer only while they are equal.
TEST_F(D3D8RenderStateTest, AddressingReadsBackOnlyWhenUAndVAgree)
{
    StartOn(D3D8TEST_PROFILE_FULL);
    SetState(rwRENDERSTATETEXTUREADDRESSU, rwTEXTUREADDRESSCLAMP);
    SetState(rwRENDERSTATETEXTUREADDRESSV, rwTEXTUREADDRESSWRAP);
    RwInt32 value = -1;
    EXPECT_FALSE(_rwD3D8RWGetRenderState(rwRENDERSTATETEXTUREADDRESS, &value));
    // This failed read does overwrite the marker, with 0, so a caller has to look at the result
    // and not at the value.
    EXPECT_EQ(0, value);
    SetState(rwRENDERSTATETEXTUREADDRESS, rwTEXTUREADDRESSMIRROR);
    EXPECT_TRUE(_rwD3D8RWGetRenderState(rwRENDERSTATETEXTUREADDRESS, &value));
    EXPECT_EQ(rwTEXTUREADDRESSMIRROR, value);
    EXPECT_EQ(static_cast<RwUInt32>(D3DTADDRESS_MIRROR), TSS(0, D3DTSS_ADDRESSU));
    EXPECT_EQ(static_cast<RwUInt32>(D3DTADDRESS_MIRROR), TSS(0, D3DTSS_ADDRESSV));
}

// The depth buffer is on while either z test or z write is; the comparison follows z test.
TEST_F(D3D8RenderStateTest, ZTestAndZWriteTogether)
{
    struct Step
    {
        RwRenderState state;
        RwUInt32 value;
    };
    // Direct3D writes no depth while D3DRS_ZENABLE is off. Writing without testing therefore keeps
    // it on and uses a comparison that always passes, as in the first row: 1, ALWAYS, 1.
    const struct
    {
        // Applied in order to a state where both test and write are on. The fourth case passes
        // through both being off before the test comes back; the last shows a z write of 5
        // reaching the device as 1.
        std::vector<Step> steps;
        DWORD zEnable, zFunc, zWrite;
    } cases[] = {
        {{{rwRENDERSTATEZTESTENABLE, 0}}, 1, D3DCMP_ALWAYS, 1},
        {{{rwRENDERSTATEZTESTENABLE, 0}, {rwRENDERSTATEZWRITEENABLE, 0}}, 0, D3DCMP_ALWAYS, 0},
        {{{rwRENDERSTATEZWRITEENABLE, 0}}, 1, D3DCMP_LESSEQUAL, 0},
        {{{rwRENDERSTATEZWRITEENABLE, 0}, {rwRENDERSTATEZTESTENABLE, 0}, {rwRENDERSTATEZTESTENABLE, 1}},
         1,
         D3DCMP_LESSEQUAL,
         0},
        {{{rwRENDERSTATEZTESTENABLE, 0}, {rwRENDERSTATEZWRITEENABLE, 0}, {rwRENDERSTATEZWRITEENABLE, 5}},
         1,
         D3DCMP_ALWAYS,
         1},
    };
    StartOn(D3D8TEST_PROFILE_FULL);
    int index = 0;
    for (const auto &c : cases)
    {
        // Puts z test and z write back to on, so that no case inherits what the one before it
        // left.
        _rwD3D8RenderStateOpen();
        for (const Step &step : c.steps)
            EXPECT_TRUE(SetState(step.state, step.value));
        EXPECT_EQ(c.zEnable, RS(D3DRS_ZENABLE)) << index;
        EXPECT_EQ(c.zFunc, RS(D3DRS_ZFUNC)) << index;
        EXPECT_EQ(c.zWrite, RS(D3DRS_ZWRITEENABLE)) << index;
        index++;
    }
}

TEST_F(D3D8RenderStateTest, FogNeedsADeviceWithFog)
{
    // Both fog bits have to go, so that the adapter offers neither vertex nor table fog.
    StartOn(D3D8TEST_PROFILE_MINIMAL, [](D3D8TestAdapter &a) {
        a.caps.RasterCaps &= ~static_cast<DWORD>(D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE);
    });
    // The set reports success although fog stays off; only reading the state back tells the
    // caller.
    EXPECT_TRUE(SetState(rwRENDERSTATEFOGENABLE, 1));
    EXPECT_EQ(0, GetState(rwRENDERSTATEFOGENABLE));
    EXPECT_EQ(0u, RS(D3DRS_FOGENABLE));
    // Without table and W fog the fog type goes to the vertex mode.
    EXPECT_TRUE(SetState(rwRENDERSTATEFOGTYPE, rwFOGTYPEEXPONENTIAL));
    EXPECT_EQ(static_cast<DWORD>(D3DFOG_EXP), RS(D3DRS_FOGVERTEXMODE));
    EXPECT_EQ(static_cast<DWORD>(D3DFOG_NONE), RS(D3DRS_FOGTABLEMODE));
}

// Linear fog runs from the fog distance to the far plane of the camera being updated.
TEST_F(D3D8RenderStateTest, LinearFogTakesTheCameraPlanes)
{
    StartOn(D3D8TEST_PROFILE_FULL);
    EXPECT_TRUE(SetState(rwRENDERSTATEFOGENABLE, 1));
    EXPECT_EQ(1u, RS(D3DRS_FOGENABLE));
    TestCamera cam(320, 240, false);
    // Must come before the fog type is set: the planes are taken from the camera at that moment.
    RwCameraSetFogDistance(cam.camera, 20.0f);
    ASSERT_NE(nullptr, RwCameraBeginUpdate(cam.camera));
    // Linear is already the fog type, so this set matters for its side effect of copying the
    // planes of the camera being updated.
    EXPECT_TRUE(SetState(rwRENDERSTATEFOGTYPE, rwFOGTYPELINEAR));
    RwCameraEndUpdate(cam.camera);
    // 100 is the test camera's far plane. Both values are compared by their bits, since the device
    // states are DWORDs.
    const RwReal start = 20.0f, end = 100.0f;
    RwUInt32 startBits, endBits;
    std::memcpy(&startBits, &start, 4);
    std::memcpy(&endBits, &end, 4);
    EXPECT_EQ(startBits, RS(D3DRS_FOGSTART));
    EXPECT_EQ(endBits, RS(D3DRS_FOGEND));
    // Outside an update there is no camera: the planes stay.
    EXPECT_TRUE(SetState(rwRENDERSTATEFOGTYPE, rwFOGTYPELINEAR));
    EXPECT_EQ(startBits, RS(D3DRS_FOGSTART));
}

// Alpha blending and testing follow texture alpha at stage 0 or vertex alpha; the stage's alpha
// operation combines the two.
TEST_F(D3D8RenderStateTest, TextureAlphaAndVertexAlpha)
{
    StartOn(D3D8TEST_PROFILE_FULL);
    // The two formats differ in having an alpha channel or not, and that alone decides the
    // blending expected below.
    ScopedRaster alpha(16, 16, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    ScopedRaster opaque(16, 16, rwRASTERTYPETEXTURE | rwRASTERFORMAT888);
    ASSERT_NE(nullptr, alpha.raster);
    ASSERT_NE(nullptr, opaque.raster);

    EXPECT_TRUE(_rwD3D8RWSetRenderState(rwRENDERSTATETEXTURERASTER, alpha.raster));
    EXPECT_EQ(1u, RS(D3DRS_ALPHABLENDENABLE));
    EXPECT_EQ(1u, RS(D3DRS_ALPHATESTENABLE));
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_MODULATE), TSS(0, D3DTSS_COLOROP));
    // Vertex alpha is off, so the texture's alpha is used by itself.
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_SELECTARG1), TSS(0, D3DTSS_ALPHAOP));
    EXPECT_EQ(static_cast<DWORD>(D3DTA_TEXTURE), TSS(0, D3DTSS_ALPHAARG1));

    // A second stage modulates the first's alpha only when its own raster has alpha.
    EXPECT_TRUE(_rwD3D8RWSetRasterStage(alpha.raster, 1));
    // CURRENT is the result of the stage before, so alpha is multiplied along the chain: 0.5 from
    // stage 0 and 0.5 here give 0.25.
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_MODULATE), TSS(1, D3DTSS_ALPHAOP));
    EXPECT_EQ(static_cast<DWORD>(D3DTA_CURRENT), TSS(1, D3DTSS_ALPHAARG2));
    // An opaque raster has no alpha to add. Selecting the second argument hands on the alpha of
    // stage 0 unchanged.
    EXPECT_TRUE(_rwD3D8RWSetRasterStage(opaque.raster, 1));
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_SELECTARG2), TSS(1, D3DTSS_ALPHAOP));
    EXPECT_EQ(static_cast<DWORD>(D3DTA_CURRENT), TSS(1, D3DTSS_COLORARG2));

    // With both sources of alpha in use, stage 0 multiplies the texture's by the vertex's.
    EXPECT_TRUE(SetState(rwRENDERSTATEVERTEXALPHAENABLE, 1));
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_MODULATE), TSS(0, D3DTSS_ALPHAOP));
    EXPECT_EQ(static_cast<DWORD>(D3DTA_DIFFUSE), TSS(0, D3DTSS_ALPHAARG2));

    // Unbinding keeps blending while vertex alpha is on, and drops it when that goes off.
    EXPECT_TRUE(_rwD3D8RWSetRenderState(rwRENDERSTATETEXTURERASTER, nullptr));
    EXPECT_EQ(1u, RS(D3DRS_ALPHABLENDENABLE));
    // Only vertex alpha is left, so both operations at stage 0 select the diffuse argument.
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_SELECTARG2), TSS(0, D3DTSS_ALPHAOP));
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_SELECTARG2), TSS(0, D3DTSS_COLOROP));
    // Takes away the last source of alpha, so blending, testing and the stage's alpha operation
    // all go off together.
    EXPECT_TRUE(SetState(rwRENDERSTATEVERTEXALPHAENABLE, 0));
    EXPECT_EQ(0u, RS(D3DRS_ALPHABLENDENABLE));
    EXPECT_EQ(0u, RS(D3DRS_ALPHATESTENABLE));
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_DISABLE), TSS(0, D3DTSS_ALPHAOP));

    // An opaque raster at stage 0 leaves blending off.
    EXPECT_TRUE(_rwD3D8RWSetRenderState(rwRENDERSTATETEXTURERASTER, opaque.raster));
    EXPECT_EQ(0u, RS(D3DRS_ALPHABLENDENABLE));
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_DISABLE), TSS(0, D3DTSS_ALPHAOP));
    // The raster is bound all the same; having no alpha affects only the blending.
    EXPECT_EQ(opaque.raster, _rwD3D8RWGetRasterStage(0));
    // Stage 1 still holds the opaque raster from earlier, so both stages are cleared before the
    // rasters go out of scope.
    _rwD3D8RWSetRasterStage(nullptr, 0);
    _rwD3D8RWSetRasterStage(nullptr, 1);
}

TEST_F(D3D8RenderStateTest, StagesBeyondTheDeviceGiveTheStageCountMessage)
{
    StartOn(D3D8TEST_PROFILE_MINIMAL);
    ScopedRaster raster(16, 16, rwRASTERTYPETEXTURE);
    ASSERT_NE(nullptr, raster.raster);
    // Stage 4 has a place in the caches, so it passes the cache check and is stopped by the two
    // stages of this device. The message counts stages, not indices: stage 4 means 5 stages.
    EXPECT_FALSE(_rwD3D8RWSetRasterStage(raster, 4));
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGMESSAGE, "You are using 5 stages. This video card only supports 2 stages."));
    EXPECT_EQ(nullptr, _rwD3D8RWGetRasterStage(4));
    // Index 1 is the last one a device with two stages accepts.
    EXPECT_TRUE(_rwD3D8RWSetRasterStage(raster, 1));
    EXPECT_EQ(raster.raster, _rwD3D8RWGetRasterStage(1));
    _rwD3D8RWSetRasterStage(nullptr, 1);
}

// Texture binding: addressing and filters from the texture, anisotropy from a texture plug-in's
// byte, the raster bound once.
TEST_F(D3D8RenderStateTest, TextureBindingWithAnisotropy)
{
    // The start is written out step by step because a texture plug-in has to be registered after
    // the engine's initialisation and before RwEngineOpen.
    D3D8TestUseProfile(D3D8TEST_PROFILE_FULL);
    ASSERT_TRUE(Init());
    const RwInt32 offset = RwTextureRegisterPlugin(1, 0xF00D, nullptr, nullptr, nullptr);
    ASSERT_GT(offset, 0);
    // Tells the driver where in each texture to find the anisotropy byte, counted from the start
    // of the texture object.
    _rwD3D8SetTextureAnisotropyOffset(offset);
    ASSERT_TRUE(RwEngineOpen(&m_Window));
    ASSERT_TRUE(RwEngineStart());

    RwTexture *texture = RwTextureCreate(RwRasterCreate(32, 32, 0, rwRASTERTYPETEXTURE | rwRASTERFORMAT565));
    ASSERT_NE(nullptr, texture);
    RwTextureSetAddressingU(texture, rwTEXTUREADDRESSCLAMP);
    RwTextureSetAddressingV(texture, rwTEXTUREADDRESSMIRROR);
    RwTextureSetFilterMode(texture, rwFILTERLINEARMIPLINEAR);
    // The plug-in was registered without a constructor, so the test writes the byte itself before
    // the first bind.
    RwUInt8 *anisotropy = reinterpret_cast<RwUInt8 *>(texture) + offset;
    *anisotropy = 1;

    Record();
    EXPECT_TRUE(RwD3D8SetTexture(texture, 2));
    EXPECT_EQ(static_cast<DWORD>(D3DTADDRESS_CLAMP), TSS(2, D3DTSS_ADDRESSU));
    EXPECT_EQ(static_cast<DWORD>(D3DTADDRESS_MIRROR), TSS(2, D3DTSS_ADDRESSV));
    EXPECT_EQ(static_cast<DWORD>(D3DTEXF_LINEAR), TSS(2, D3DTSS_MINFILTER));
    EXPECT_EQ(static_cast<DWORD>(D3DTEXF_LINEAR), TSS(2, D3DTSS_MIPFILTER));
    // Binding the same texture again succeeds but must not reach the device, so the list below
    // holds a single entry.
    EXPECT_TRUE(RwD3D8SetTexture(texture, 2));
    const void *d3dTexture = RASTEREXTFROMRASTER(RwTextureGetRaster(texture))->texture;
    EXPECT_EQ(std::vector<const void *>{d3dTexture}, Bindings(2));

    *anisotropy = 4;
    // The raster is unchanged, yet the new anisotropy must still take effect: skipping the
    // repeated bind must not skip the stage states.
    EXPECT_TRUE(RwD3D8SetTexture(texture, 2));
    EXPECT_EQ(4u, TSS(2, D3DTSS_MAXANISOTROPY));
    EXPECT_EQ(static_cast<DWORD>(D3DTEXF_ANISOTROPIC), TSS(2, D3DTSS_MINFILTER));
    EXPECT_EQ(static_cast<DWORD>(D3DTEXF_ANISOTROPIC), TSS(2, D3DTSS_MAGFILTER));
    // Anisotropic filtering replaces minification and magnification only; the mip filter still
    // comes from the texture.
    EXPECT_EQ(static_cast<DWORD>(D3DTEXF_LINEAR), TSS(2, D3DTSS_MIPFILTER));

    // Unbinding puts anisotropy back to 1 with the filters of the stage's filter mode.
    EXPECT_TRUE(RwD3D8SetTexture(nullptr, 2));
    EXPECT_EQ(1u, TSS(2, D3DTSS_MAXANISOTROPY));
    EXPECT_EQ(static_cast<DWORD>(D3DTEXF_LINEAR), TSS(2, D3DTSS_MINFILTER));
    // Three binds of the texture and one unbind leave just two calls in the record.
    EXPECT_EQ((std::vector<const void *>{d3dTexture, nullptr}), Bindings(2));
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_DISABLE), TSS(2, D3DTSS_COLOROP));

    // A filter word outside the table (as a file may hold) sends the first entry, not garbage.
    texture->filterAddressing = (texture->filterAddressing & ~0xFFu) | 0x40u;
    *anisotropy = 1;
    // The low byte, which holds the filter mode, is now 64, far past the seven modes. Binding
    // still succeeds, whereas setting such a mode as an engine state is refused.
    EXPECT_TRUE(RwD3D8SetTexture(texture, 2));
    EXPECT_EQ(static_cast<DWORD>(D3DTEXF_NONE), TSS(2, D3DTSS_MINFILTER));
    // Unbound first, so that the stage does not refer to a texture that is being destroyed.
    RwD3D8SetTexture(nullptr, 2);
    RwTextureDestroy(texture);
}

// A reset leaves every stage without texture and re-sends every shadowed state.
TEST_F(D3D8RenderStateTest, ResetReplaysShadowsAndUnbindsStages)
{
    StartOn(D3D8TEST_PROFILE_FULL);
    ScopedRaster raster(16, 16, rwRASTERTYPETEXTURE);
    ASSERT_NE(nullptr, raster.raster);
    TestCamera cam(320, 240, false);
    RwCameraSetFogDistance(cam.camera, 10.0f);
    // The fog start comes from the camera, so linear fog has to be set inside an update for the
    // replay to have a value to preserve.
    ASSERT_NE(nullptr, RwCameraBeginUpdate(cam.camera));
    SetState(rwRENDERSTATEFOGTYPE, rwFOGTYPELINEAR);
    RwCameraEndUpdate(cam.camera);
    // These values differ from the start-up defaults, so the checks after the reset can tell a
    // replay of the current states from a return to the defaults.
    SetState(rwRENDERSTATECULLMODE, rwCULLMODECULLNONE);
    SetState(rwRENDERSTATESTENCILFUNCTIONREF, 9);
    SetState(rwRENDERSTATEZTESTENABLE, 0);
    SetState(rwRENDERSTATEVERTEXALPHAENABLE, 1);
    SetState(rwRENDERSTATETEXTUREADDRESSU, rwTEXTUREADDRESSCLAMP);
    _rwD3D8RWSetRasterStage(raster, 0);
    // Sends everything that is pending before the record starts, so the states recorded below come
    // from the reset and not from a late flush.
    _rwD3D8RenderStateFlushCache();
    const DWORD fogStart = RS(D3DRS_FOGSTART);

    Record();
    // A Direct3D reset loses the device's states, so the driver must send them even though its
    // caches see no change.
    ASSERT_TRUE(D3D8DeviceReset());
    EXPECT_EQ(nullptr, _rwD3D8RWGetRasterStage(0));
    // The loop below would pass on an empty list, so at least one unbinding is required first.
    ASSERT_FALSE(Bindings(0).empty());
    for (const void *bound : Bindings(0))
        EXPECT_EQ(nullptr, bound);
    // With z test off and z write still on, the comparison is ALWAYS and the depth buffer stays
    // enabled. Blending stays on through vertex alpha although the raster is gone. Ambient was
    // never touched here and must be sent all the same.
    const std::vector<std::pair<DWORD, DWORD>> replayed = {
        {D3DRS_CULLMODE, D3DCULL_NONE},   {D3DRS_STENCILREF, 9}, {D3DRS_ZFUNC, D3DCMP_ALWAYS},
        {D3DRS_ZENABLE, 1},               {D3DRS_ALPHABLENDENABLE, 1}, {D3DRS_FOGSTART, fogStart},
        {D3DRS_AMBIENT, 0xFFFFFFFFu},
    };
    for (const auto &[state, value] : replayed)
        EXPECT_EQ(value, LastSentRenderState(state)) << state;
    EXPECT_EQ(static_cast<DWORD>(D3DTADDRESS_CLAMP), LastSentStageState(0, D3DTSS_ADDRESSU));
    // The raster is unbound and vertex alpha is on, so the replay must carry the operation for
    // vertex alpha alone, not the one in force before the reset.
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_SELECTARG2), LastSentStageState(0, D3DTSS_ALPHAOP));

    // The same raster binds again.
    D3D8TestClearCalls();
    // If the driver still took this raster as bound, it would skip the call as a repeat and the
    // stage would stay empty.
    EXPECT_TRUE(_rwD3D8RWSetRasterStage(raster, 0));
    // The texture pointer is read after the reset, so the check also holds if the raster was given
    // a new device texture.
    EXPECT_EQ(std::vector<const void *>{raster.ext()->texture}, Bindings(0));
    _rwD3D8RWSetRasterStage(nullptr, 0);
}

} // namespace
} // namespace ostelin::test
