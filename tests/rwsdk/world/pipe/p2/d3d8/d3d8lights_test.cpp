// Device lights: slots handed out and recycled, copies, the device-light
// records of directional, point and spot lights, lights refused, the device's
// limit and enabling by difference between objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "d3d8lights.h"
#include "d3d8worldlights.h"
#include "world_d3d8_fixture.h"

namespace ostelin::test
{
namespace
{

constexpr RwReal kPi = 3.1415927f;

// Each test runs with a world, the lights module open and its lights held in m_Lights, which owns
// them until Forget. Tests call Start themselves, since the device's limit and the free lists must
// be chosen before the module opens.
class LightsTest : public WorldD3D8Test
{
  protected:
    void BeforeStop() override
    {
        // Lights go first, while the module is open to take back their slots; the module closes
        // next, and the base class ends the rest.
        for (RpLight *light : m_Lights)
            DestroyLight(light);
        m_Lights.clear();
        _rwD3D8LightsClose();
        WorldD3D8Test::BeforeStop();
    }

    // lightLimit: the device's maximum of active lights (0: none).
    bool Start(DWORD lightLimit = 8, bool freeLists = true)
    {
        // The limit must be in the caps before the start-up below; the lights module opens only if
        // the rest came up.
        D3D8TestAdapter0().caps.MaxActiveLights = lightLimit;
        return StartWith({.world = true, .freeLists = freeLists}) && _rwD3D8LightsOpen();
    }

    // A light on its own frame at the position, looking along the frame's at (+z).
    RpLight *Light(RwInt32 type, RwReal radius = 10.0f, RwV3d position = {0.0f, 0.0f, 0.0f})
    {
        RpLight *light = RpLightCreate(type);
        RwFrame *frame = RwFrameCreate();
        RwFrameTranslate(frame, &position, rwCOMBINEREPLACE);
        RpLightSetFrame(light, frame);
        RpLightSetRadius(light, radius);
        m_Lights.push_back(light);
        return light;
    }

    void DestroyLight(RpLight *light)
    {
        // The frame is fetched and detached before it is destroyed, so that the light does not
        // point at a dead frame while it is taken down.
        RwFrame *frame = RpLightGetFrame(light);
        RpLightSetFrame(light, nullptr);
        RwFrameDestroy(frame);
        RpLightDestroy(light);
    }

    // For a light that a test destroys itself: left in the list, it would be destroyed a second
    // time by BeforeStop.
    void Forget(RpLight *light) { std::erase(m_Lights, light); }

    static RwInt32 Slot(RpLight *light)
    {
        return *RWPLUGINOFFSET(RwInt32, light, RpLightGetPluginOffset(rwID_LIGHTMODULE));
    }

    // The slots switched on (TRUE) or off by the recorded LightEnable calls, in order.
    static std::vector<std::pair<DWORD, DWORD>> LightEnables()
    {
        std::vector<std::pair<DWORD, DWORD>> calls;
        for (const D3D8TestCall &call : D3D8TestCallsOf(D3D8CALL_LIGHTENABLE))
            calls.emplace_back(call.a[0], call.a[1]);
        return calls;
    }

    std::vector<RpLight *> m_Lights;
};

TEST_F(LightsTest, SlotsAreRecycledLastFreedFirst)
{
    ASSERT_TRUE(Start());
    RpLight *lights[4];
    for (RpLight *&light : lights)
    {
        light = Light(rpLIGHTTYPEPOINT);
        EXPECT_EQ(-1, Slot(light)) << "no slot before the first enable";
        ASSERT_TRUE(_rwD3D8LightLocalEnable(light));
    }
    EXPECT_EQ(2, Slot(lights[2]));

    // One destroyed: its slot is the next given out.
    Forget(lights[1]);
    DestroyLight(lights[1]);
    RpLight *next = Light(rpLIGHTTYPEPOINT);
    ASSERT_TRUE(_rwD3D8LightLocalEnable(next));
    EXPECT_EQ(1, Slot(next));

    // Two destroyed: given back in reverse order of destruction.
    Forget(lights[0]);
    DestroyLight(lights[0]);
    Forget(lights[3]);
    DestroyLight(lights[3]);
    RpLight *first = Light(rpLIGHTTYPEPOINT);
    RpLight *second = Light(rpLIGHTTYPEPOINT);
    // Slot 0 was freed, then slot 3; the free slots work as a stack, so 3 comes out first.
    ASSERT_TRUE(_rwD3D8LightLocalEnable(first));
    ASSERT_TRUE(_rwD3D8LightLocalEnable(second));
    EXPECT_EQ(3, Slot(first));
    EXPECT_EQ(0, Slot(second));
    RpLight *fresh = Light(rpLIGHTTYPEPOINT);
    ASSERT_TRUE(_rwD3D8LightLocalEnable(fresh));
    EXPECT_EQ(4, Slot(fresh));
}

// A copy takes its own slot, so destroying both frees two different slots.
TEST_F(LightsTest, ACopyGetsItsOwnSlot)
{
    ASSERT_TRUE(Start());
    RpLight *source = Light(rpLIGHTTYPEPOINT);
    const RpD3D8AttenuationParams params{2.0f, 3.0f, 4.0f};
    RpD3D8LightSetAttenuationParams(source, &params);
    ASSERT_TRUE(_rwD3D8LightLocalEnable(source));
    RpLight *copy = Light(rpLIGHTTYPEPOINT);
    // Runs the copy step of each plugin attached to lights. Attenuation is carried over, but the
    // slot is not: a plain copy of the plugin data would leave both lights writing to one device
    // light.
    _rwPluginRegistryCopyObject(&lightTKList, copy, source);
    RpD3D8AttenuationParams copied{};
    RpD3D8LightGetAttenuationParams(copy, &copied);
    EXPECT_EQ(3.0f, copied.linear);
    EXPECT_EQ(-1, Slot(copy));
    ASSERT_TRUE(_rwD3D8LightLocalEnable(copy));
    EXPECT_NE(Slot(source), Slot(copy));

    // Both slots go on the free list; had the lights shared one, it would be in the list twice and
    // a and b would receive the same slot.
    for (RpLight *light : {source, copy})
    {
        Forget(light);
        DestroyLight(light);
    }
    RpLight *a = Light(rpLIGHTTYPEPOINT);
    RpLight *b = Light(rpLIGHTTYPEPOINT);
    ASSERT_TRUE(_rwD3D8LightLocalEnable(a));
    ASSERT_TRUE(_rwD3D8LightLocalEnable(b));
    EXPECT_NE(Slot(a), Slot(b));
}

// The device-light record of each kind of light, as the device received it.
TEST_F(LightsTest, DeviceLightRecords)
{
    ASSERT_TRUE(Start());
    // The linear coefficient is divided by the radius and the quadratic one by its square: the
    // defaults 1, 0, 5 at radius 10 give 1, 0, 0.05, and 2, 4, 8 at radius 2 give 2, 2, 2. Phi is
    // twice the cone angle, held to pi: pi/4 gives pi/2, while the creation cone of pi would give
    // 2 pi. Theta equals phi for a spot but is kept 0.001 below pi, and is 0 for a soft spot,
    // whose light fades from the centre out.
    const struct
    {
        const char *what;
        RwInt32 type;
        RwReal cone; // < 0: the creation cone (pi)
        RwReal radius;
        RpD3D8AttenuationParams params; // constant < 0: the defaults
        D3DLIGHTTYPE deviceType;
        RwReal theta, phi;
        RwReal attenuation[3];
    } cases[] = {
        {"point, default coefficients", rpLIGHTTYPEPOINT, -1, 10.0f, {-1, 0, 0}, D3DLIGHT_POINT, 0, 0, {1.0f, 0.0f, 0.05f}},
        {"point, own coefficients", rpLIGHTTYPEPOINT, -1, 2.0f, {2, 4, 8}, D3DLIGHT_POINT, 0, 0, {2.0f, 2.0f, 2.0f}},
        {"spot of pi/4", rpLIGHTTYPESPOT, kPi / 4, 10.0f, {-1, 0, 0}, D3DLIGHT_SPOT, kPi / 2, kPi / 2, {1.0f, 0.0f, 0.05f}},
        {"spot of pi/2: doubled reaches pi", rpLIGHTTYPESPOT, kPi / 2, 10.0f, {-1, 0, 0}, D3DLIGHT_SPOT, kPi - 0.001f, kPi,
         {1.0f, 0.0f, 0.05f}},
        {"spot keeping its creation cone", rpLIGHTTYPESPOT, -1, 10.0f, {-1, 0, 0}, D3DLIGHT_SPOT, kPi - 0.001f, kPi,
         {1.0f, 0.0f, 0.05f}},
        {"soft spot of pi/4", rpLIGHTTYPESOFTSPOT, kPi / 4, 10.0f, {-1, 0, 0}, D3DLIGHT_SPOT, 0.0f, kPi / 2,
         {1.0f, 0.0f, 0.05f}},
        {"soft spot keeping its creation cone", rpLIGHTTYPESOFTSPOT, -1, 10.0f, {-1, 0, 0}, D3DLIGHT_SPOT, 0.0f, kPi,
         {1.0f, 0.0f, 0.05f}},
    };
    D3D8TestRecord(true);
    for (const auto &c : cases)
    {
        RpLight *light = Light(c.type, c.radius, {1.0f, 2.0f, 3.0f});
        const RwRGBAReal colour{0.25f, 0.5f, 0.75f, 0.5f};
        RpLightSetColor(light, &colour);
        // Negative entries leave the light as created, so the defaults themselves are tested and
        // not values set to equal them.
        if (c.cone >= 0)
        {
            ASSERT_TRUE(RpLightSetConeAngle(light, c.cone)) << c.what;
        }
        if (c.params.constant >= 0)
            RpD3D8LightSetAttenuationParams(light, &c.params);
        D3D8TestClearCalls();
        ASSERT_TRUE(_rwD3D8LightLocalEnable(light)) << c.what;
        const auto sets = D3D8TestCallsOf(D3D8CALL_SETLIGHT);
        ASSERT_EQ(1u, sets.size()) << c.what;
        EXPECT_EQ(D3D_OK, sets[0].result) << c.what;
        EXPECT_EQ(static_cast<DWORD>(Slot(light)), sets[0].a[0]) << c.what;
        const D3DLIGHT8 &l = sets[0].light;
        EXPECT_EQ(c.deviceType, l.Type) << c.what;
        EXPECT_FLOAT_EQ(c.theta, l.Theta) << c.what;
        EXPECT_FLOAT_EQ(c.phi, l.Phi) << c.what;
        EXPECT_FLOAT_EQ(c.attenuation[0], l.Attenuation0) << c.what;
        EXPECT_FLOAT_EQ(c.attenuation[1], l.Attenuation1) << c.what;
        EXPECT_FLOAT_EQ(c.attenuation[2], l.Attenuation2) << c.what;
        EXPECT_EQ(c.radius, l.Range) << c.what;
        EXPECT_EQ(1.0f, l.Falloff) << c.what;
        // The light's own alpha of 0.5 does not reach the device; diffuse alpha is written as 1.
        EXPECT_EQ((std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}),
                  (std::vector<float>{l.Diffuse.r, l.Diffuse.g, l.Diffuse.b, l.Diffuse.a}))
            << c.what;
        EXPECT_EQ((std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1}),
                  (std::vector<float>{l.Specular.r, l.Specular.g, l.Specular.b, l.Specular.a, l.Ambient.r,
                                      l.Ambient.g, l.Ambient.b, l.Ambient.a}))
            << c.what;
        EXPECT_EQ((std::vector<float>{1, 2, 3}), (std::vector<float>{l.Position.x, l.Position.y, l.Position.z})) << c.what;
        // Only spots have a direction here; for a point light the field stays zero although its
        // frame has an at vector.
        const float z = c.deviceType == D3DLIGHT_SPOT ? 1.0f : 0.0f;
        EXPECT_EQ((std::vector<float>{0, 0, z}), (std::vector<float>{l.Direction.x, l.Direction.y, l.Direction.z}))
            << c.what;
    }

    // A directional light: its colour along its frame's at, nothing else.
    RpLight *sun = Light(rpLIGHTTYPEDIRECTIONAL);
    const RwV3d xAxis{1.0f, 0.0f, 0.0f};
    // Turning 90 degrees about x takes the frame's at from (0, 0, 1) to (0, -1, 0). The rotation
    // goes through sines and cosines, hence the comparison with a tolerance.
    RwFrameRotate(RpLightGetFrame(sun), &xAxis, 90.0f, rwCOMBINEREPLACE);
    D3D8TestClearCalls();
    ASSERT_TRUE(_rwD3D8LightDirectionalEnable(sun));
    const auto sets = D3D8TestCallsOf(D3D8CALL_SETLIGHT);
    ASSERT_EQ(1u, sets.size());
    const D3DLIGHT8 &l = sets[0].light;
    EXPECT_EQ(D3DLIGHT_DIRECTIONAL, l.Type);
    EXPECT_NEAR(0.0f, l.Direction.x, 1e-6f);
    EXPECT_NEAR(-1.0f, l.Direction.y, 1e-6f);
    EXPECT_NEAR(0.0f, l.Direction.z, 1e-6f);
    EXPECT_EQ(0.0f, l.Range + l.Falloff + l.Attenuation0 + l.Theta + l.Phi);
    EXPECT_EQ(1.0f, l.Diffuse.r);
}

// Lights the device cannot have are not enabled: no slot programmed, FALSE.
TEST_F(LightsTest, RefusedLocalLightsAreNotEnabled)
{
    ASSERT_TRUE(Start());
    // The first three are turned down before the device is asked. A negative radius passes that
    // check, and the failing SetLight is what refuses the light, hence one call.
    const struct
    {
        const char *what;
        RwInt32 type;
        RwReal radius;
        size_t setLightCalls;
    } cases[] = {
        {"radius 0", rpLIGHTTYPEPOINT, 0.0f, 0},
        {"ambient type", rpLIGHTTYPEAMBIENT, 10.0f, 0},
        {"unknown local type", 0x83, 10.0f, 0},
        {"negative radius (the device refuses it)", rpLIGHTTYPEPOINT, -5.0f, 1},
    };
    D3D8TestRecord(true);
    for (const auto &c : cases)
    {
        RpLight *light = Light(c.type);
        // Written straight into the field, so the value reaches the module just as the table gives
        // it, without going through RpLightSetRadius.
        light->radius = c.radius; // as a light chunk may hold it
        D3D8TestClearCalls();
        EXPECT_FALSE(_rwD3D8LightLocalEnable(light)) << c.what;
        EXPECT_EQ(c.setLightCalls, D3D8TestCountCalls(D3D8CALL_SETLIGHT)) << c.what;
        // Ends the object's gathering: a refused light that had still been added to the list would
        // show up here as a LightEnable call.
        _rwD3D8LightsEnable(TRUE, 1);
        EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_LIGHTENABLE)) << c.what;
    }
}

TEST_F(LightsTest, MoreLightsThanTheDeviceTakesAreDropped)
{
    // A limit of 0 stands for no limit: all nine lights are enabled and only a performance message
    // is given. At exactly eight neither message appears.
    const struct
    {
        const char *what;
        DWORD limit;
        int lights;
        RwUInt32 objectType;
        std::string message;
        size_t enabled;
    } cases[] = {
        {"atomic over the limit", 8, 10, 1, "There are 10 lights attached to this atomic.This video card only supports 8.", 8},
        {"sector over the limit", 8, 10, 0xFF,
         "There are 10 lights attached to this world sector.This video card only supports 8.", 8},
        {"no limit", 0, 9, 1, "Setting more than 8 lights is going to degrade performance seriously.", 9},
        {"eight", 8, 8, 1, "", 8},
    };
    for (const auto &c : cases)
    {
        ASSERT_TRUE(Start(c.limit)) << c.what;
        std::vector<RwInt32> slots;
        for (int i = 0; i < c.lights; i++)
        {
            RpLight *light = Light(rpLIGHTTYPEPOINT, 10.0f + static_cast<RwReal>(i));
            // Gathering accepts lights beyond the limit; the cut comes later, in
            // _rwD3D8LightsEnable, which keeps the first ones gathered.
            ASSERT_TRUE(_rwD3D8LightLocalEnable(light));
            slots.push_back(Slot(light));
        }
        D3D8TestRecord(true);
        DebugRecorder::Get().Clear();
        _rwD3D8LightsEnable(TRUE, c.objectType);
        const std::vector<std::string> messages = MessagesFrom("_rwD3D8LightsEnable");
        const std::vector<std::string> expected =
            c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message};
        EXPECT_EQ(expected, messages) << c.what;
        const auto enables = LightEnables();
        ASSERT_EQ(c.enabled, enables.size()) << c.what;
        for (size_t i = 0; i < c.enabled; i++)
            EXPECT_EQ(std::make_pair(static_cast<DWORD>(slots[i]), static_cast<DWORD>(TRUE)), enables[i]) << c.what;
        // The surplus lights are not sent to the device at all, rather than sent and refused.
        EXPECT_EQ(0, std::count_if(D3D8TestCalls().begin(), D3D8TestCalls().end(),
                                   [](const D3D8TestCall &call) { return FAILED(call.result); }))
            << c.what;
        // The limit is set through Start, so each case ends with a full tear-down and a fresh
        // set-up; the last pair leaves the fixture ready for the framework's own TearDown.
        TearDown();
        SetUp();
    }
}

// Between objects only the slots that change are switched; no lights switch lighting off and
// leave the device's lights as they were.
TEST_F(LightsTest, LightsAreEnabledByDifference)
{
    ASSERT_TRUE(Start());
    RpLight *lights[4];
    for (int i = 0; i < 4; i++)
        lights[i] = Light(rpLIGHTTYPEPOINT, 10.0f + static_cast<RwReal>(i));
    // Gathers one object's lights; the _rwD3D8LightsEnable call after it closes the list and
    // compares it with the previous object's.
    const auto light = [&](std::initializer_list<int> which) {
        for (int i : which)
            ASSERT_TRUE(_rwD3D8LightLocalEnable(lights[i]));
    };
    D3D8TestRecord(true);
    light({0, 1, 2});
    _rwD3D8LightsEnable(TRUE, 1);
    EXPECT_EQ((std::vector<std::pair<DWORD, DWORD>>{{0, TRUE}, {1, TRUE}, {2, TRUE}}), LightEnables());
    RwUInt32 lighting = 0;
    RwD3D8GetRenderState(D3DRS_LIGHTING, &lighting);
    EXPECT_EQ(static_cast<RwUInt32>(TRUE), lighting);

    D3D8TestClearCalls();
    light({2, 3, 1});
    _rwD3D8LightsEnable(TRUE, 1);
    // The previous list was 0, 1, 2 and the new one is 2, 3, 1: only 0 leaves and only 3 enters,
    // so 1 and 2 need no call.
    EXPECT_EQ((std::vector<std::pair<DWORD, DWORD>>{{0, FALSE}, {3, TRUE}}), LightEnables());

    D3D8TestClearCalls();
    _rwD3D8LightsEnable(FALSE, 1);
    // Switching lighting off hides the enabled lights without a LightEnable call, and the list 2,
    // 3, 1 stays on record as what the device has on.
    EXPECT_TRUE(LightEnables().empty());
    RwD3D8GetRenderState(D3DRS_LIGHTING, &lighting);
    EXPECT_EQ(static_cast<RwUInt32>(FALSE), lighting);

    // The object after one without lights still switches off what the one before used.
    light({0});
    _rwD3D8LightsEnable(TRUE, 1);
    // None of 2, 3, 1 is in the new list, so they go off in the order they were gathered, before 0
    // goes on.
    EXPECT_EQ((std::vector<std::pair<DWORD, DWORD>>{{2, FALSE}, {3, FALSE}, {1, FALSE}, {0, TRUE}}), LightEnables());

    // An object gathering no light switches off every slot of the previous one.
    D3D8TestClearCalls();
    _rwD3D8LightsEnable(TRUE, 1);
    // With TRUE and an empty list the comparison still runs, unlike with FALSE, so what was on is
    // switched off.
    EXPECT_EQ((std::vector<std::pair<DWORD, DWORD>>{{0, FALSE}}), LightEnables());
}

// Lists that cannot grow keep what they hold: a light is left out of its object, a freed slot
// is lost (a later light takes a new one).
TEST_F(LightsTest, ListsThatCannotGrowLoseOnlyTheirNewEntry)
{
    ASSERT_TRUE(Start(8, false));
    RpLight *a = Light(rpLIGHTTYPEPOINT, 10.0f);
    RpLight *b = Light(rpLIGHTTYPEPOINT, 11.0f);
    ASSERT_TRUE(_rwD3D8LightLocalEnable(a));
    ASSERT_TRUE(_rwD3D8LightLocalEnable(b));
    _rwD3D8LightsEnable(TRUE, 1);

    // The next object's list is empty and must grow for its first light.
    DebugRecorder::Get().Clear();
    TestMemory::Get().FailAllocation(1);
    // The light already has a slot; what fails is only its place in this object's list, so the
    // call returns FALSE and reports one error.
    EXPECT_FALSE(_rwD3D8LightLocalEnable(a));
    TestMemory::Get().FailAllocation(0);
    EXPECT_EQ(1u, DebugRecorder::Get().Count(rwDEBUGERROR));
    ASSERT_TRUE(_rwD3D8LightLocalEnable(b));
    D3D8TestRecord(true);
    _rwD3D8LightsEnable(TRUE, 1);
    // The list now holds b alone. b was on before and stays on, while a, left out, is switched
    // off.
    EXPECT_EQ((std::vector<std::pair<DWORD, DWORD>>{{static_cast<DWORD>(Slot(a)), FALSE}}), LightEnables());

    // The slot of a destroyed light cannot be kept: it is lost, never handed out twice.
    const RwInt32 lost = Slot(a);
    Forget(a);
    TestMemory::Get().FailAllocation(1);
    // Putting the slot on the free list needs memory, which is refused; the destruction itself
    // still goes through.
    DestroyLight(a);
    TestMemory::Get().FailAllocation(0);
    RpLight *c = Light(rpLIGHTTYPEPOINT);
    ASSERT_TRUE(_rwD3D8LightLocalEnable(c));
    EXPECT_EQ(2, Slot(c));
    EXPECT_NE(lost, Slot(c));
}

// Slots belong to one opening of the module: a light destroyed after the close gives nothing
// back (the tear-down finds no block left).
TEST_F(LightsTest, LightsOutlivingTheModuleGiveNothingBack)
{
    ASSERT_TRUE(Start());
    RpLight *light = Light(rpLIGHTTYPEPOINT);
    ASSERT_TRUE(_rwD3D8LightLocalEnable(light));
    _rwD3D8LightsEnable(FALSE, 1);
    // Closed here with the light still alive; BeforeStop will close once more, so a repeated close
    // has to be accepted too.
    _rwD3D8LightsClose();
    const size_t liveBlocks = TestMemory::Get().live.size();
    DebugRecorder::Get().Clear();
    Forget(light);
    DestroyLight(light);
    // A slot put on the closed module's free list would need a block that nobody frees, and would
    // show up as a higher count.
    EXPECT_EQ(liveBlocks, TestMemory::Get().live.size());
    EXPECT_EQ(0u, DebugRecorder::Get().Count(rwDEBUGASSERT));
}

TEST_F(LightsTest, AttenuationParamsAreTheLightsOwn)
{
    ASSERT_TRUE(Start());
    RpLight *light = Light(rpLIGHTTYPEPOINT);
    RpD3D8AttenuationParams params{};
    RpD3D8LightGetAttenuationParams(light, &params);
    EXPECT_EQ((std::vector<float>{1.0f, 0.0f, 5.0f}), (std::vector<float>{params.constant, params.linear, params.quadratic}));
    DebugRecorder::Get().Clear();
    RpD3D8LightGetAttenuationParams(light, nullptr);
    RpD3D8LightSetAttenuationParams(nullptr, &params);
    EXPECT_EQ((std::vector<std::string>{"light && params", "light && params"}), DebugRecorder::Get().Texts(rwDEBUGASSERT));
}

} // namespace
} // namespace ostelin::test

namespace ostelin::test
{
namespace
{

// The current world's global lights: ambient ones summed, directional ones programmed, each
// only when its flags share a bit with the mask; the device's ambient state says whether any did.
TEST_F(LightsTest, GlobalLightsOfTheCurrentWorld)
{
    ASSERT_TRUE(Start());
    RwBBox box{{10.0f, 10.0f, 10.0f}, {-10.0f, -10.0f, -10.0f}};
    RpWorld *world = RpWorldCreate(&box);
    ASSERT_NE(nullptr, world);
    const auto ambientState = [] {
        RwUInt32 value = 0xDEAD;
        RwD3D8GetRenderState(D3DRS_AMBIENT, &value);
        return value;
    };

    // No current world, then a world without lights.
    AmbientColorSum = RwRGBAReal{0.5f, 0.5f, 0.5f, 0.5f};
    RwD3D8SetRenderState(D3DRS_AMBIENT, 0x12345678u);
    EXPECT_FALSE(_rwD3D8LightsGlobalEnable(rpLIGHTFLAGATOMICS));
    EXPECT_EQ(0u, ambientState());
    EXPECT_EQ((std::vector<float>{0, 0, 0, 1}), (std::vector<float>{AmbientColorSum.red, AmbientColorSum.green,
                                                                    AmbientColorSum.blue, AmbientColorSum.alpha}));
    RWSRCGLOBAL(curWorld) = world;
    RwD3D8SetRenderState(D3DRS_AMBIENT, 0x12345678u);
    EXPECT_FALSE(_rwD3D8LightsGlobalEnable(rpLIGHTFLAGATOMICS));
    EXPECT_EQ(0u, ambientState());

    const auto globalLight = [&](RwInt32 type, RwUInt32 flags, RwRGBAReal colour) {
        RpLight *light = Light(type);
        RpLightSetFlags(light, flags);
        RpLightSetColor(light, &colour);
        RpWorldAddLight(world, light);
        return light;
    };
    // The colours are sums of powers of two, so the totals are exact and can be compared for
    // equality: red 0.125 + 0.25 = 0.375, blue 0.5 + 0.25 = 0.75. Only the second light also has
    // the world flag, which leaves 0.25 for sectors.
    globalLight(rpLIGHTTYPEAMBIENT, rpLIGHTFLAGATOMICS, {0.125f, 0.25f, 0.5f, 1.0f});
    globalLight(rpLIGHTTYPEAMBIENT, rpLIGHTFLAGATOMICS | rpLIGHTFLAGWORLD, {0.25f, 0.25f, 0.25f, 1.0f});
    RpLight *firstSun = globalLight(rpLIGHTTYPEDIRECTIONAL, rpLIGHTFLAGATOMICS, {1.0f, 1.0f, 1.0f, 1.0f});
    RpLight *secondSun = globalLight(rpLIGHTTYPEDIRECTIONAL, rpLIGHTFLAGATOMICS, {1.0f, 0.5f, 1.0f, 1.0f});
    const struct
    {
        const char *what;
        RwUInt32 mask;
        RwBool found;
        RwReal red, green, blue;
        size_t directional;
    } cases[] = {
        {"atomics", rpLIGHTFLAGATOMICS, TRUE, 0.375f, 0.5f, 0.75f, 2},
        {"world sectors", rpLIGHTFLAGWORLD, TRUE, 0.25f, 0.25f, 0.25f, 0},
        {"no common bit", 0x04, FALSE, 0.0f, 0.0f, 0.0f, 0},
    };
    D3D8TestRecord(true);
    for (const auto &c : cases)
    {
        D3D8TestClearCalls();
        EXPECT_EQ(c.found, _rwD3D8LightsGlobalEnable(c.mask)) << c.what;
        EXPECT_EQ(c.found ? 0xFFFFFFFFu : 0u, ambientState()) << c.what;
        EXPECT_EQ((std::vector<float>{c.red, c.green, c.blue, 1.0f}),
                  (std::vector<float>{AmbientColorSum.red, AmbientColorSum.green, AmbientColorSum.blue,
                                      AmbientColorSum.alpha}))
            << c.what;
        _rwD3D8LightsEnable(c.found, 1);
        size_t enabled = 0;
        // Only switches to on are counted, because the sector case also switches off the two suns
        // of the case before.
        for (const auto &[slot, on] : LightEnables())
            enabled += on ? 1 : 0;
        EXPECT_EQ(c.directional, enabled) << c.what;
    }
    // The most recently added light comes first.
    EXPECT_EQ(0, Slot(secondSun));
    EXPECT_EQ(1, Slot(firstSun));

    // The global must let go of the world before it is destroyed, and the lights must leave the
    // world, since m_Lights destroys them only later in BeforeStop.
    RWSRCGLOBAL(curWorld) = nullptr;
    for (RpLight *light : m_Lights)
        RpWorldRemoveLight(world, light);
    RpWorldDestroy(world);
}

} // namespace
} // namespace ostelin::test
