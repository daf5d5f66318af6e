// Device system tests: the device record, adapter choice, the mode list and
// its refresh-rate merging, present parameters and the depth-buffer choice,
// behaviour flags, start, finalize, stop and close on both adapter profiles,
// sub-systems, and the requests the driver does not serve.
#include "d3d8_driver_fixture.h"

#include <algorithm>

#include "d3d8fpu.h"

namespace ostelin::test
{
namespace
{

class D3D8DeviceTest : public D3D8DriverTest
{
};

class D3D8ProfileTest : public D3D8DriverTest, public ::testing::WithParamInterface<D3D8TestProfile>
{
};

std::string ProfileName(const ::testing::TestParamInfo<D3D8TestProfile> &info)
{
    return info.param == D3D8TEST_PROFILE_FULL ? "Full" : "Minimal";
}

D3DDISPLAYMODE Mode(UINT width, UINT height, UINT rate, D3DFORMAT format)
{
    return D3DDISPLAYMODE{width, height, rate, format};
}

TEST_F(D3D8DeviceTest, RecordIsCopiedAtRegister)
{
    ASSERT_TRUE(Open());
    const RwDeviceRecord &record = RWSRCGLOBAL(dOpenDevice);
    EXPECT_EQ(1.0f, record.gammaCorrection);
    EXPECT_EQ(&D3D8System, record.fpSystem);
    EXPECT_EQ(0.0f, record.zBufferNear);
    EXPECT_EQ(1.0f, record.zBufferFar);
    EXPECT_NE(nullptr, record.fpRenderStateSet);
    EXPECT_NE(nullptr, record.fpIm2DRenderIndexedPrimitive);
    for (void *reserved : record.fpReserved)
        EXPECT_EQ(nullptr, reserved);
    EXPECT_EQ(m_Window, WindowHandle);
}

TEST_F(D3D8DeviceTest, OpenFailsWithoutDirect3D)
{
    ASSERT_TRUE(Init());
    D3D8TestFailNext(D3D8TEST_FAIL_CREATE_OBJECT, E_FAIL);
    EXPECT_FALSE(RwEngineOpen(&m_Window));
    EXPECT_EQ(rwENGINESTATUSINITED, RWSRCGLOBAL(engineStatus));
}

// Adapter choice: the first adapter with a hardware device, else the reference rasteriser.
TEST_F(D3D8DeviceTest, AdapterChoice)
{
    struct Case
    {
        std::vector<bool> hardware;
        RwUInt32 adapter;
        D3DDEVTYPE type;
        bool message;
    } cases[] = {
        {{true, true}, 0, D3DDEVTYPE_HAL, false},
        {{false, true}, 1, D3DDEVTYPE_HAL, false},
        {{false, false}, 0, D3DDEVTYPE_REF, true},
    };
    for (const Case &c : cases)
    {
        D3D8TestConfig &config = D3D8TestGetConfig();
        config.adapters.clear();
        for (bool hardware : c.hardware)
        {
            D3D8TestAdapter adapter = D3D8TestMakeAdapter(D3D8TEST_PROFILE_FULL);
            adapter.hardware = hardware;
            config.adapters.push_back(adapter);
        }
        ASSERT_TRUE(Open());
        EXPECT_EQ(c.adapter, _RwD3DAdapterIndex);
        EXPECT_EQ(c.type, _RwD3DAdapterType);
        const std::string text = "Hardware acceleration not supported in this adapter.Using reference rasterizer.";
        EXPECT_EQ(c.message, DebugRecorder::Get().Has(rwDEBUGERROR, text));
        ASSERT_TRUE(RwEngineStart());
        Shutdown();
    }
}

// The desktop first as the windowed mode, then each size and format once with its highest rate.
TEST_F(D3D8DeviceTest, ModeListMergesRefreshRates)
{
    D3D8TestAdapter &adapter = D3D8TestAdapter0();
    adapter.desktop = Mode(1024, 768, 60, D3DFMT_X8R8G8B8);
    adapter.modes = {Mode(640, 480, 60, D3DFMT_X8R8G8B8), Mode(640, 480, 85, D3DFMT_X8R8G8B8),
                     Mode(640, 480, 75, D3DFMT_X8R8G8B8), Mode(640, 480, 70, D3DFMT_R5G6B5),
                     Mode(1024, 768, 75, D3DFMT_X8R8G8B8)};
    ASSERT_TRUE(Open());
    ASSERT_EQ(4, RwEngineGetNumVideoModes());

    struct Expected
    {
        RwInt32 width, height, depth, flags, rate, format;
    } expected[] = {
        {1024, 768, 32, 0, 60, rwRASTERFORMAT888},
        {640, 480, 32, rwVIDEOMODEEXCLUSIVE, 85, rwRASTERFORMAT888},
        {640, 480, 16, rwVIDEOMODEEXCLUSIVE, 70, rwRASTERFORMAT565},
        {1024, 768, 32, rwVIDEOMODEEXCLUSIVE, 75, rwRASTERFORMAT888},
    };
    for (RwInt32 i = 0; i < 4; i++)
    {
        RwVideoModeRecord info{};
        ASSERT_NE(nullptr, RwEngineGetVideoModeInfo(&info, i));
        EXPECT_EQ(expected[i].width, info.width) << i;
        EXPECT_EQ(expected[i].height, info.height) << i;
        EXPECT_EQ(expected[i].depth, info.depth) << i;
        EXPECT_EQ(expected[i].flags, info.flags) << i;
        EXPECT_EQ(expected[i].rate, info.refRate) << i;
        EXPECT_EQ(expected[i].format, info.format) << i;
    }
    RwVideoModeRecord info{};
    EXPECT_EQ(nullptr, RwEngineGetVideoModeInfo(&info, 4));
    EXPECT_EQ(nullptr, RwEngineGetVideoModeInfo(&info, -1));
}

// Without windowed rendering, or with a desktop the engine cannot draw into, entry 0 is the
// first exclusive mode and a later one of the same size and format is not merged with it.
TEST_F(D3D8DeviceTest, ModeListWithoutWindowedDesktop)
{
    struct Case
    {
        D3DFORMAT desktop;
        bool canRenderWindowed;
    } cases[] = {{D3DFMT_X8R8G8B8, false}, {D3DFMT_R8G8B8, true}};
    for (const Case &c : cases)
    {
        D3D8TestAdapter &adapter = D3D8TestAdapter0();
        adapter.desktop = Mode(1024, 768, 60, c.desktop);
        if (!c.canRenderWindowed)
            adapter.caps.Caps2 &= ~static_cast<DWORD>(D3DCAPS2_CANRENDERWINDOWED);
        adapter.modes = {Mode(640, 480, 60, D3DFMT_X8R8G8B8), Mode(640, 480, 85, D3DFMT_X8R8G8B8),
                         Mode(800, 600, 60, D3DFMT_X8R8G8B8), Mode(800, 600, 75, D3DFMT_X8R8G8B8)};
        ASSERT_TRUE(Open());
        ASSERT_EQ(3, RwEngineGetNumVideoModes());
        RwVideoModeRecord info{};
        RwEngineGetVideoModeInfo(&info, 0);
        EXPECT_EQ(rwVIDEOMODEEXCLUSIVE, info.flags);
        EXPECT_EQ(60, info.refRate);
        RwEngineGetVideoModeInfo(&info, 1);
        EXPECT_EQ(640, info.width);
        EXPECT_EQ(85, info.refRate);
        RwEngineGetVideoModeInfo(&info, 2);
        EXPECT_EQ(75, info.refRate);
        if (c.desktop == D3DFMT_R8G8B8)
        {
            EXPECT_EQ(0u, _RwD3D8AdapterInformation.displayDepth);
        }
        Shutdown();
        D3D8TestReset();
    }
}

TEST_P(D3D8ProfileTest, ModeCountsOfTheProfiles)
{
    D3D8TestUseProfile(GetParam());
    ASSERT_TRUE(Open());
    // Full: the windowed desktop and 5 sizes in 2 formats; minimal: the desktop and 2 sizes.
    EXPECT_EQ(GetParam() == D3D8TEST_PROFILE_FULL ? 11 : 3, RwEngineGetNumVideoModes());
    RwVideoModeRecord info{};
    RwEngineGetVideoModeInfo(&info, 1);
    EXPECT_EQ(GetParam() == D3D8TEST_PROFILE_FULL ? 85 : 75, info.refRate);
}

// Without memory for the mode list the requests fail instead of writing through null.
TEST_F(D3D8DeviceTest, ModeListWithoutMemory)
{
    ASSERT_TRUE(Open());
    TestMemory::Get().FailAllocation(1);
    EXPECT_EQ(-1, RwEngineGetNumVideoModes());
    EXPECT_EQ(nullptr, DisplayModes);
    EXPECT_TRUE(DebugRecorder::Get().Count(rwDEBUGERROR) > 0);
    EXPECT_EQ(11, RwEngineGetNumVideoModes());
}

// Choosing a mode before start; a started device refuses and keeps its mode.
TEST_F(D3D8DeviceTest, UseModeOnlyBeforeStart)
{
    ASSERT_TRUE(Open());
    ASSERT_GT(RwEngineGetNumVideoModes(), 2);
    EXPECT_FALSE(RwEngineSetVideoMode(RwEngineGetNumVideoModes()));
    EXPECT_FALSE(RwEngineSetVideoMode(-1));
    ASSERT_TRUE(RwEngineSetVideoMode(2));
    EXPECT_EQ(2, RwEngineGetCurrentVideoMode());
    EXPECT_EQ(rwVIDEOMODEEXCLUSIVE, _RwD3D8AdapterInformation.flags);
    ASSERT_TRUE(RwEngineSetVideoMode(0));
    ASSERT_TRUE(RwEngineStart());
    EXPECT_FALSE(RwEngineSetVideoMode(2));
    EXPECT_EQ(0, RwEngineGetCurrentVideoMode());
    EXPECT_EQ(0u, _RwD3D8AdapterInformation.flags);
}

// Behaviour flags from the capabilities; a refused device fails the start and names the flags.
TEST_F(D3D8DeviceTest, BehaviourFlagsAndRefusedDevice)
{
    struct Case
    {
        DWORD devCaps;
        const char *flags;
    } cases[] = {
        {D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE,
         "D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE"},
        {D3DDEVCAPS_HWTRANSFORMANDLIGHT, "D3DCREATE_HARDWARE_VERTEXPROCESSING"},
        {0, "D3DCREATE_SOFTWARE_VERTEXPROCESSING"},
    };
    for (const Case &c : cases)
    {
        D3DCAPS8 &caps = D3D8TestAdapter0().caps;
        caps.DevCaps = (caps.DevCaps & ~static_cast<DWORD>(D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE)) |
                       c.devCaps;
        ASSERT_TRUE(Open());
        D3D8TestFailNext(D3D8TEST_FAIL_CREATE_DEVICE, D3DERR_NOTAVAILABLE);
        EXPECT_FALSE(RwEngineStart());
        EXPECT_FALSE(SystemStarted);
        EXPECT_EQ(nullptr, _RwD3DDevice);
        const std::string call = std::string("IDirect3D8_CreateDevice (_RwDirect3DObject, _RwD3DAdapterIndex, "
                                             "_RwD3DAdapterType, WindowHandle, ") +
                                 c.flags + ", &Present, &_RwD3DDevice)";
        bool reported = false;
        for (const DebugMessage &m : DebugRecorder::Get().messages)
            reported |= m.type == rwDEBUGERROR && m.function == call &&
                        m.text == "This device does not support the queried technique.";
        EXPECT_TRUE(reported) << c.flags;
        // The same flags are accepted by a device that can be made.
        ASSERT_TRUE(RwEngineStart()) << c.flags;
        Shutdown();
    }
}

// Windowed start on both profiles: present parameters, depth format, report and surfaces.
TEST_P(D3D8ProfileTest, WindowedStartAndStop)
{
    D3D8TestUseProfile(GetParam());
    const bool full = GetParam() == D3D8TEST_PROFILE_FULL;
    ASSERT_TRUE(Start());
    EXPECT_TRUE(SystemStarted);
    ASSERT_NE(nullptr, _RwD3DDevice);
    EXPECT_EQ(TRUE, Present.Windowed);
    EXPECT_EQ(D3DSWAPEFFECT_COPY, Present.SwapEffect);
    EXPECT_EQ(D3D8TestAdapter0().desktop.Format, Present.BackBufferFormat);
    EXPECT_EQ(0u, Present.FullScreen_RefreshRateInHz);
    EXPECT_EQ(m_Window, Present.hDeviceWindow);
    EXPECT_EQ(TRUE, Present.EnableAutoDepthStencil);
    EXPECT_EQ(full ? D3DFMT_D24S8 : D3DFMT_D16, Present.AutoDepthStencilFormat);
    EXPECT_EQ(full ? 32u : 16u, ZBufferDepth);
    EXPECT_EQ(full ? TRUE : FALSE, HasStencilBuffer);
    // The mode takes the window's client size.
    EXPECT_EQ(640u, _RwD3D8AdapterInformation.mode.Width);
    EXPECT_EQ(480u, _RwD3D8AdapterInformation.mode.Height);
    EXPECT_NE(nullptr, _RwD3D8RenderSurface);
    EXPECT_NE(nullptr, _RwD3D8DepthStencilSurface);
    EXPECT_EQ(full ? 2048 : 256, RwEngineGetMaxTextureSize());

    ASSERT_TRUE(RwEngineStop());
    EXPECT_FALSE(SystemStarted);
    EXPECT_EQ(nullptr, _RwD3DDevice);
    EXPECT_EQ(nullptr, DisplayModes);
    ASSERT_TRUE(RwEngineClose());
    EXPECT_EQ(nullptr, _RwDirect3DObject);
    EXPECT_EQ(0, D3D8TestLiveObjects());
}

// Full screen: flip, no vertical sync, the mode's rate under the ceiling.
TEST_F(D3D8DeviceTest, FullScreenStartTakesTheModeAndTheRateCeiling)
{
    D3D8TestAdapter &adapter = D3D8TestAdapter0();
    adapter.modes = {Mode(640, 480, 60, D3DFMT_X8R8G8B8), Mode(640, 480, 85, D3DFMT_X8R8G8B8)};
    ASSERT_TRUE(Open());
    ASSERT_EQ(2, RwEngineGetNumVideoModes());
    ASSERT_TRUE(RwEngineSetVideoMode(1));
    MaxRefreshRate = 60;
    const bool started = RwEngineStart();
    MaxRefreshRate = 0xFFFFFFFFu;
    ASSERT_TRUE(started);
    EXPECT_EQ(FALSE, Present.Windowed);
    EXPECT_EQ(D3DSWAPEFFECT_FLIP, Present.SwapEffect);
    EXPECT_EQ(D3DPRESENT_INTERVAL_IMMEDIATE, Present.FullScreen_PresentationInterval);
    EXPECT_EQ(60u, Present.FullScreen_RefreshRateInHz);
    EXPECT_EQ(640u, Present.BackBufferWidth);
    EXPECT_EQ(1u, Present.BackBufferCount);
    EXPECT_TRUE(std::find(PlainLines().begin(), PlainLines().end(), "   Resolution: 640x480x32 60Hz") !=
                PlainLines().end());
}

// The depth-stencil choice for a 32-bit back buffer falls down to the 16-bit formats.
TEST_F(D3D8DeviceTest, DepthFormatFallback)
{
    struct Case
    {
        std::vector<D3DFORMAT> allowed;
        D3DFORMAT chosen;
        RwUInt32 bits;
        RwBool stencil;
    } cases[] = {
        {{D3DFMT_D24S8, D3DFMT_D16}, D3DFMT_D24S8, 32, TRUE},
        {{D3DFMT_D24X4S4, D3DFMT_D16}, D3DFMT_D24X4S4, 32, TRUE},
        {{D3DFMT_D32, D3DFMT_D16}, D3DFMT_D32, 32, FALSE},
        {{D3DFMT_D24X8, D3DFMT_D16}, D3DFMT_D24X8, 32, FALSE},
        {{D3DFMT_D15S1, D3DFMT_D16}, D3DFMT_D15S1, 16, TRUE},
        {{D3DFMT_D16}, D3DFMT_D16, 16, FALSE},
    };
    const D3DFORMAT all[] = {D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D15S1, D3DFMT_D16};
    for (const Case &c : cases)
    {
        D3D8TestAdapter &adapter = D3D8TestAdapter0();
        for (D3DFORMAT f : all)
            D3D8TestAllowFormat(adapter, D3DRTYPE_SURFACE, f, D3DUSAGE_DEPTHSTENCIL, false);
        for (D3DFORMAT f : c.allowed)
            D3D8TestAllowFormat(adapter, D3DRTYPE_SURFACE, f, D3DUSAGE_DEPTHSTENCIL, true);
        ASSERT_TRUE(Start()) << c.chosen;
        EXPECT_EQ(c.chosen, Present.AutoDepthStencilFormat);
        EXPECT_EQ(c.bits, ZBufferDepth);
        EXPECT_EQ(c.stencil, HasStencilBuffer);
        Shutdown();
        D3D8TestReset();
    }
}

// A window with no width or height gets a one-pixel back buffer in that direction.
TEST_F(D3D8DeviceTest, ZeroSizeWindowGetsOnePixelBackBuffer)
{
    Win32WindowDestroy(m_Window);
    m_Window = Win32WindowCreateVirtual(0, 300, WS_POPUP | WS_VISIBLE, 0);
    ASSERT_TRUE(Start());
    EXPECT_EQ(1u, Present.BackBufferWidth);
    EXPECT_EQ(300u, Present.BackBufferHeight); // Direct3D filled in the client height
}

// The device report at start: the chosen adapter, its mode and depth buffer, and its capabilities.
TEST_F(D3D8DeviceTest, DeviceReportAtStart)
{
    ASSERT_TRUE(Open());
    DebugRecorder::Get().Clear();
    ASSERT_TRUE(RwEngineStart());
    const std::vector<std::string> lines = PlainLines();
    ASSERT_GE(lines.size(), 12u);
    const std::vector<std::string> head = {
        "\nDevice Selected Info: Ostelin full 3D adapter",
        std::string(78, '-'),
        "   Windowed: 1",
        "   Resolution: 1024x768x32 0Hz",
        "   ZBuffer format: 75 (32 bits)",
        "   Hardware T&L: 1",
        "   Pure Device: 1",
        "   DeviceType: 1",
        "   AdapterOrdinal: 0",
        "   Driver version: 6.14.10.4523",
    };
    for (size_t i = 0; i < head.size(); i++)
        EXPECT_EQ(head[i], lines[i]) << i;
    EXPECT_EQ(0u, lines[10].rfind("   Caps: ", 0));
    EXPECT_EQ("   MaxTextureWidth: 2048", lines[10 + 19]);
    EXPECT_EQ(0u, lines[10 + 25].rfind("   MaxVertexW: ", 0));
    EXPECT_EQ(10u + 50u + 1u, lines.size()); // 50 capability lines, then the closing line break
    EXPECT_EQ(0u, lines[59].rfind("   MaxPixelShaderValue: ", 0));
    EXPECT_EQ("\n", lines.back());
    for (const std::string &line : lines)
        EXPECT_EQ(std::string::npos, line.find("LineCaps"));
    // The report's buffer came from the engine and went back.
    EXPECT_NE(std::find(TestMemory::Get().sizes.begin(), TestMemory::Get().sizes.end(), 1024u),
              TestMemory::Get().sizes.end());
}

TEST_F(D3D8DeviceTest, SubSystems)
{
    D3D8TestConfig &config = D3D8TestGetConfig();
    D3D8TestAdapter second = D3D8TestMakeAdapter(D3D8TEST_PROFILE_MINIMAL);
    // A description longer than a sub-system name: cut to 79 characters and terminated.
    second.description = std::string(100, 'x');
    config.adapters.push_back(second);
    ASSERT_TRUE(Open());
    EXPECT_EQ(2, RwEngineGetNumSubSystems());
    EXPECT_EQ(0, RwEngineGetCurrentSubSystem());

    RwSubSystemInfo info;
    ASSERT_NE(nullptr, RwEngineGetSubSystemInfo(&info, 0));
    EXPECT_STREQ("Ostelin full 3D adapter", info.name);
    ASSERT_NE(nullptr, RwEngineGetSubSystemInfo(&info, 1));
    EXPECT_EQ(std::string(79, 'x'), std::string(info.name));
    // Indices outside the adapters are refused.
    EXPECT_EQ(FALSE, D3D8System(rwDEVICESYSTEMGETSUBSYSTEMINFO, &info, nullptr, 2));
    EXPECT_EQ(FALSE, D3D8System(rwDEVICESYSTEMGETSUBSYSTEMINFO, &info, nullptr, -1));
    EXPECT_EQ(FALSE, D3D8System(rwDEVICESYSTEMSETSUBSYSTEM, nullptr, nullptr, 2));
    EXPECT_EQ(0, RwEngineGetCurrentSubSystem());

    // Switching rebuilds the mode list from the other adapter.
    ASSERT_EQ(11, RwEngineGetNumVideoModes());
    ASSERT_TRUE(RwEngineSetSubSystem(1));
    EXPECT_EQ(1, RwEngineGetCurrentSubSystem());
    EXPECT_EQ(800u, _RwD3D8AdapterInformation.mode.Width);
    EXPECT_EQ(3, RwEngineGetNumVideoModes());
}

TEST_F(D3D8DeviceTest, RequestsNotServed)
{
    ASSERT_TRUE(Start());
    RwInt32 value = 1234;
    const RwInt32 requests[] = {rwDEVICESYSTEMINITPIPELINE, rwDEVICESYSTEMGETTEXMEMSIZE, rwDEVICESYSTEMINITIATESTOP,
                                rwDEVICESYSTEMNUMREQUESTS, 99};
    for (RwInt32 request : requests)
    {
        EXPECT_EQ(FALSE, D3D8System(request, &value, nullptr, 0)) << request;
        EXPECT_EQ(1234, value) << request;
    }
    // The core answers the texture memory size with its request error.
    EXPECT_EQ(-1, RwEngineGetTextureMemorySize());
}

TEST_F(D3D8DeviceTest, MaximumTextureSizeIsTheLargerLimit)
{
    D3D8TestAdapter0().caps.MaxTextureWidth = 2048;
    D3D8TestAdapter0().caps.MaxTextureHeight = 1024;
    ASSERT_TRUE(Start());
    EXPECT_EQ(2048, RwEngineGetMaxTextureSize());
}

// Focus: refused without a device; a full-screen device hides and restores its window.
TEST_F(D3D8DeviceTest, Focus)
{
    ASSERT_TRUE(Open());
    EXPECT_FALSE(RwEngineSetFocus(TRUE));
    ASSERT_GT(RwEngineGetNumVideoModes(), 1);
    ASSERT_TRUE(RwEngineSetVideoMode(1));
    ASSERT_TRUE(RwEngineStart());
    ASSERT_TRUE(RwEngineSetFocus(FALSE));
    EXPECT_EQ(FALSE, ShowWindow(m_Window, SW_HIDE)); // it was hidden
    ASSERT_TRUE(RwEngineSetFocus(TRUE));
    EXPECT_EQ(TRUE, ShowWindow(m_Window, SW_RESTORE)); // it was shown again
}

// The mode is set when the start is final, and undone at stop.
TEST_F(D3D8DeviceTest, FinalizeSetsSinglePrecisionAndStopRestoresIt)
{
    const RwUInt16 before = _rwD3D8FPUGetControlWord();
    const RwUInt32 csrBefore = _rwD3D8FPUGetMXCSR();
    ASSERT_TRUE(Start());
#if defined(__x86_64__) || defined(__i386__)
    const RwUInt16 word = _rwD3D8FPUGetControlWord();
    EXPECT_EQ(0, word & rwD3D8FPUPRECISIONMASK);
    EXPECT_EQ(rwD3D8FPUEXCEPTIONMASKS, word & rwD3D8FPUEXCEPTIONMASKS);
    EXPECT_EQ((before & ~0x0300) | 0x3F, word);
    EXPECT_EQ(before, _rwD3D8FPUGetSavedControlWord());
    ASSERT_TRUE(CpuFlags.SSE);
    EXPECT_NE(0u, _rwD3D8FPUGetMXCSR() & rwD3D8MXCSRFLUSHTOZERO);
#endif
    ASSERT_TRUE(RwEngineStop());
    EXPECT_EQ(before, _rwD3D8FPUGetControlWord());
    // The control bits are back (the low six bits are sticky exception flags).
    EXPECT_EQ(csrBefore & ~static_cast<RwUInt32>(rwD3D8MXCSRFLUSHTOZERO | 0x3F), _rwD3D8FPUGetMXCSR() & ~0x3Fu);
}

void *FailingOpen(void *instance, RwInt32 offset, RwInt32 size) { return nullptr; }
void *NothingToClose(void *instance, RwInt32 offset, RwInt32 size) { return instance; }

// A start whose modules fail to open stops the device before its finalize step: the stop must
// not load a control word that was never saved.
TEST_F(D3D8DeviceTest, StopWithoutFinalizeKeepsTheControlWord)
{
    ASSERT_TRUE(Init());
    ASSERT_GE(RwEngineRegisterPlugin(0, 0xF0F0, FailingOpen, NothingToClose), 0);
    ASSERT_TRUE(RwEngineOpen(&m_Window));
    const RwUInt16 before = _rwD3D8FPUGetControlWord();
    EXPECT_FALSE(RwEngineStart());
    EXPECT_EQ(nullptr, _RwD3DDevice);
    EXPECT_EQ(before, _rwD3D8FPUGetControlWord());
}

INSTANTIATE_TEST_SUITE_P(Profiles, D3D8ProfileTest,
                         ::testing::Values(D3D8TEST_PROFILE_FULL, D3D8TEST_PROFILE_MINIMAL), ProfileName);

} // namespace
} // namespace ostelin::test
