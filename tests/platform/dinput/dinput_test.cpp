// The DirectInput stand-in: the keyboard from scripted keys and from SDL key
// events pushed through the window pump, foreground rules, buffered events,
// SDL virtual joysticks read through the standard record, and constant force
// reaching the rumble motors.
#include "VirtualJoystick.h"
#include "dinput.h"
#include "dinput_testctl.h"
#include "win32_testctl.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Drops one COM reference instead of deleting the object. unique_ptr skips its deleter for a null
// pointer, so an empty Ref needs no check here.
template <typename T> struct Releaser {
    void operator()(T *p) const { p->Release(); }
};
// A Ref takes over the one reference that a create call hands out. Two Refs built from the same
// raw pointer would release it twice.
template <typename T> using Ref = std::unique_ptr<T, Releaser<T>>;

// Uses EXPECT because gtest's ASSERT macros only work in functions that return void. A failed
// create is recorded, and the caller gets an empty Ref if out stayed null.
Ref<IDirectInput8A> MakeInput()
{
    void *out = nullptr;
    EXPECT_EQ(DI_OK, DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &out, nullptr));
    return Ref<IDirectInput8A>(static_cast<IDirectInput8A *>(out));
}

// How says how object is read: DIPH_DEVICE with 0 means the whole device, DIPH_BYOFFSET means an
// offset into the data format.
HRESULT SetDword(IDirectInputDevice8A *device, const GUID *property, DWORD how, DWORD object, DWORD value)
{
    DIPROPDWORD p{};
    // The header's fields run dwSize, dwHeaderSize, dwObj, dwHow, so object comes before how, the
    // reverse of this function's parameters. dwSize covers the whole DIPROPDWORD, which tells the
    // device that a value follows the header.
    p.diph = {sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), object, how};
    p.dwData = value;
    return device->SetProperty(property, &p.diph);
}

// The axis is named by its offset in the data format, so the device needs its format before this
// call.
HRESULT SetRange(IDirectInputDevice8A *device, DWORD offset, LONG min, LONG max)
{
    DIPROPRANGE p{};
    p.diph = {sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), offset, DIPH_BYOFFSET};
    p.lMin = min;
    p.lMax = max;
    return device->SetProperty(DIPROP_RANGE, &p.diph);
}

// Gives each test a foreground keyboard with a ten-event buffer, fully set up but not acquired.
// Every test acquires it itself, which leaves the unacquired state open to testing.
class DInputKeyboard : public ::testing::Test {
protected:
    // Virtual windows are switched on before the window is made, and the format, level and buffer
    // size are set before any Acquire, since an acquired device refuses such changes. When an
    // ASSERT fails here, gtest skips the test body but still runs TearDown.
    void SetUp() override
    {
        DInputTestReset();
        Win32TestCreateVirtualWindows(TRUE);
        m_Window = Win32WindowCreateVirtual(640, 448, 0, 0);
        m_Input = MakeInput();
        IDirectInputDevice8A *keyboard = nullptr;
        ASSERT_EQ(DI_OK, m_Input->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr));
        m_Keyboard.reset(keyboard);
        ASSERT_EQ(DI_OK, keyboard->SetDataFormat(&c_dfDIKeyboard));
        ASSERT_EQ(DI_OK, keyboard->SetCooperativeLevel(m_Window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_NOWINKEY));
        // The overflow test counts on this size of 10.
        ASSERT_EQ(DI_OK, SetDword(keyboard, DIPROP_BUFFERSIZE, DIPH_DEVICE, 0, 10));
    }
    // Undoes SetUp backwards: the device goes before the window it was tied to, and the switches
    // shared by the whole process are put back for the next test.
    void TearDown() override
    {
        m_Keyboard.reset();
        m_Input.reset();
        Win32WindowDestroy(m_Window);
        Win32TestCreateVirtualWindows(FALSE);
        DInputTestReset();
    }
    // Every call is a fresh read of the whole keyboard, and a read uses up a tap. A key pressed
    // and released beforehand would show as down only in the first call.
    BYTE Key(int code)
    {
        BYTE state[256];
        EXPECT_EQ(DI_OK, m_Keyboard->GetDeviceState(256, state));
        return state[code];
    }

    HWND m_Window = nullptr;
    Ref<IDirectInput8A> m_Input;
    Ref<IDirectInputDevice8A> m_Keyboard;
};

TEST_F(DInputKeyboard, ReadsKeyStateAndBufferedChangesWhileAcquired)
{
    BYTE state[256];
    EXPECT_EQ(DIERR_NOTACQUIRED, m_Keyboard->GetDeviceState(256, state));
    ASSERT_EQ(DI_OK, m_Keyboard->Acquire());
    // A second Acquire changes nothing and says so with DI_NOEFFECT, which is a success code, not
    // an error.
    EXPECT_EQ(DI_NOEFFECT, m_Keyboard->Acquire());
    EXPECT_EQ(DIERR_ACQUIRED, m_Keyboard->SetDataFormat(&c_dfDIKeyboard));

    DInputTestKey(DIK_UP, TRUE);
    DInputTestKey(DIK_RETURN, TRUE);
    DInputTestKey(DIK_RETURN, FALSE);
    // Nothing happens between the two reads, so any difference between them comes from reading
    // alone.
    BYTE first[256], second[256];
    ASSERT_EQ(DI_OK, m_Keyboard->GetDeviceState(256, first));
    ASSERT_EQ(DI_OK, m_Keyboard->GetDeviceState(256, second));
    // A key tapped between two reads reads as down once (a press is never
    // lost to a slow frame); a held key reads as down until it is let go.
    EXPECT_EQ(0x80, first[DIK_UP]);
    EXPECT_EQ(0x80, first[DIK_RETURN]);
    EXPECT_EQ(0x80, second[DIK_UP]);
    EXPECT_EQ(0x00, second[DIK_RETURN]);

    DIDEVICEOBJECTDATA events[10];
    DWORD count = 10;
    // Count goes in as the room in the array and comes out as the number of events delivered. The
    // two state reads above took nothing from the buffer: all three changes are still there, in
    // order.
    ASSERT_EQ(DI_OK, m_Keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), events, &count, 0));
    ASSERT_EQ(3u, count);
    const DWORD expected[3][2] = {{DIK_UP, 0x80}, {DIK_RETURN, 0x80}, {DIK_RETURN, 0}};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(expected[i][0], events[i].dwOfs) << i;
        EXPECT_EQ(expected[i][1], events[i].dwData) << i;
    }
    EXPECT_LT(events[0].dwSequence, events[2].dwSequence);
    // The last call overwrote count with 3, so the room must be stated again. Flags of 0 removed
    // the events as they were read, hence none are left.
    count = 10;
    ASSERT_EQ(DI_OK, m_Keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), events, &count, 0));
    EXPECT_EQ(0u, count);
}

TEST_F(DInputKeyboard, BufferKeepsTheSetNumberOfEventsAndReportsTheOverflow)
{
    ASSERT_EQ(DI_OK, m_Keyboard->Acquire());
    // Six taps make 12 events, two more than the buffer of 10 holds.
    for (int i = 0; i < 6; i++) {
        DInputTestKey(DIK_A, TRUE);
        DInputTestKey(DIK_A, FALSE);
    }
    // The array has room for all 12 events, so a count of 10 can only come from the buffer's
    // limit.
    DIDEVICEOBJECTDATA events[20];
    DWORD count = 20;
    EXPECT_EQ(DI_BUFFEROVERFLOW, m_Keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), events, &count, 0));
    EXPECT_EQ(10u, count);
    EXPECT_EQ(0x80u, events[0].dwData); // the oldest are kept
}

TEST_F(DInputKeyboard, ForegroundDeviceReadsNothingInTheBackground)
{
    ASSERT_EQ(DI_OK, m_Keyboard->Acquire());
    DInputTestKey(DIK_UP, TRUE);
    DInputTestSetForeground(FALSE);
    BYTE state[256];
    // The loss is reported by the first read after the change. From then on Acquire is refused
    // until the window is in front again.
    EXPECT_EQ(DIERR_INPUTLOST, m_Keyboard->GetDeviceState(256, state));
    EXPECT_EQ(DIERR_OTHERAPPHASPRIO, m_Keyboard->Acquire());
    DInputTestKey(DIK_DOWN, TRUE); // not buffered: nobody holds the device
    DInputTestSetForeground(TRUE);
    ASSERT_EQ(DI_OK, m_Keyboard->Acquire());
    EXPECT_EQ(0x80, Key(DIK_UP)); // state follows the keyboard, also keys held before
    EXPECT_EQ(0x80, Key(DIK_DOWN));
    DWORD count = 10;
    DIDEVICEOBJECTDATA events[10];
    ASSERT_EQ(DI_OK, m_Keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), events, &count, 0));
    // The press of DIK_UP was buffered before the loss, yet it is gone too: events do not carry
    // over from one acquisition to the next.
    EXPECT_EQ(0u, count);
}

TEST_F(DInputKeyboard, InjectedLossUnacquiresUntilAcquiredAgain)
{
    ASSERT_EQ(DI_OK, m_Keyboard->Acquire());
    // The injected error strikes once. The first read returns it and drops the acquisition, the
    // second fails only because the device is no longer held, and after Acquire reading works
    // again.
    DInputTestFail(DINPUT_TEST_GET_DEVICE_STATE, DINPUT_TEST_KEYBOARD, DIERR_INPUTLOST);
    BYTE state[256];
    EXPECT_EQ(DIERR_INPUTLOST, m_Keyboard->GetDeviceState(256, state));
    EXPECT_EQ(DIERR_NOTACQUIRED, m_Keyboard->GetDeviceState(256, state));
    ASSERT_EQ(DI_OK, m_Keyboard->Acquire());
    EXPECT_EQ(DI_OK, m_Keyboard->GetDeviceState(256, state));
}

TEST(DInputCreate, RefusesWrongVersionsAndInjectedFailures)
{
    DInputTestReset();
    // Starts as a non-null value so that the null check below proves the failed call cleared it.
    void *out = reinterpret_cast<void *>(1);
    EXPECT_EQ(DIERR_OLDDIRECTINPUTVERSION, DirectInput8Create(nullptr, 0x0700, IID_IDirectInput8A, &out, nullptr));
    EXPECT_EQ(nullptr, out);
    // A device GUID stands where an interface id belongs, with the right version, so only the
    // interface can be refused.
    EXPECT_EQ(DIERR_NOINTERFACE, DirectInput8Create(nullptr, 0x0800, GUID_SysKeyboard, &out, nullptr));
    DInputTestFail(DINPUT_TEST_CREATE, DINPUT_TEST_ANY_DEVICE, E_OUTOFMEMORY);
    EXPECT_EQ(E_OUTOFMEMORY, DirectInput8Create(nullptr, 0x0800, IID_IDirectInput8A, &out, nullptr));
    // Succeeds only because the injected creation failure was used up by the call before.
    Ref<IDirectInput8A> input = MakeInput();
    DInputTestFail(DINPUT_TEST_CREATE_DEVICE, DINPUT_TEST_KEYBOARD, DIERR_DEVICENOTREG);
    IDirectInputDevice8A *keyboard = reinterpret_cast<IDirectInputDevice8A *>(1);
    EXPECT_EQ(DIERR_DEVICENOTREG, input->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr));
    EXPECT_EQ(nullptr, keyboard);
    // GUID_XAxis names a kind of object, not a device, so this refusal comes from the lookup
    // itself and needs no injected failure.
    EXPECT_EQ(DIERR_DEVICENOTREG, input->CreateDevice(GUID_XAxis, &keyboard, nullptr));
}

// ---- SDL: key events through the window pump, virtual joysticks ----

class DInputSdl : public ::testing::Test {
protected:
    // Uses a real SDL window so that events travel through the pump. The pushed focus event puts
    // the window in the foreground without waiting for the desktop to do it.
    void SetUp() override
    {
        DInputTestReset();
        ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER)) << SDL_GetError();
        m_Window = Win32WindowCreate("input", 320, 240, WS_OVERLAPPEDWINDOW, 0);
        ASSERT_NE(nullptr, m_Window);
        m_Input = MakeInput();
        Focus(true);
    }
    // The window is destroyed while SDL still runs, so SDL_Quit comes last.
    void TearDown() override
    {
        m_Input.reset();
        Win32WindowDestroy(m_Window);
        Win32TestResetMessages();
        DInputTestReset();
        SDL_Quit();
    }
    // Pumps at once, so the focus has changed on return. The event carries the window's id to show
    // which window it is for.
    void Focus(bool gained)
    {
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_WINDOWEVENT;
        e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        e.window.windowID = SDL_GetWindowID(static_cast<SDL_Window *>(Win32WindowGetSDLWindow(m_Window)));
        SDL_PushEvent(&e);
        Win32PumpEvents();
    }
    // Only queues the event. The device has to run the pump, through Poll or GetDeviceState,
    // before the key counts.
    static void PushKey(SDL_Scancode code, bool down, bool repeat = false)
    {
        SDL_Event e;
        SDL_zero(e);
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.scancode = code;
        SDL_PushEvent(&e);
    }

    HWND m_Window = nullptr;
    Ref<IDirectInput8A> m_Input;
};

TEST_F(DInputSdl, PushedKeyEventsGiveScanCodesWithoutAMessageLoop)
{
    IDirectInputDevice8A *raw = nullptr;
    ASSERT_EQ(DI_OK, m_Input->CreateDevice(GUID_SysKeyboard, &raw, nullptr));
    Ref<IDirectInputDevice8A> keyboard(raw);
    ASSERT_EQ(DI_OK, keyboard->SetDataFormat(&c_dfDIKeyboard));
    ASSERT_EQ(DI_OK, keyboard->SetCooperativeLevel(m_Window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND));
    ASSERT_EQ(DI_OK, SetDword(keyboard.get(), DIPROP_BUFFERSIZE, DIPH_DEVICE, 0, 10));
    ASSERT_EQ(DI_OK, keyboard->Acquire());

    // Expected codes are written as numbers to check the DIK values themselves. Extended keys are
    // the plain code plus 128: Return is 28 and keypad Enter is 28 + 128 = 156.
    const struct {
        SDL_Scancode sdl;
        int dik;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, 1},     {SDL_SCANCODE_A, 30},        {SDL_SCANCODE_RETURN, 28},
        {SDL_SCANCODE_SPACE, 57},     {SDL_SCANCODE_F1, 59},       {SDL_SCANCODE_F12, 88},
        {SDL_SCANCODE_KP_0, 82},      {SDL_SCANCODE_NONUSBACKSLASH, 86}, {SDL_SCANCODE_F13, 100},
        {SDL_SCANCODE_KP_ENTER, 156}, {SDL_SCANCODE_RCTRL, 157},   {SDL_SCANCODE_KP_DIVIDE, 181},
        {SDL_SCANCODE_PRINTSCREEN, 183}, {SDL_SCANCODE_RALT, 184}, {SDL_SCANCODE_PAUSE, 197},
        {SDL_SCANCODE_UP, 200},       {SDL_SCANCODE_LEFT, 203},    {SDL_SCANCODE_RIGHT, 205},
        {SDL_SCANCODE_DOWN, 208},     {SDL_SCANCODE_DELETE, 211},  {SDL_SCANCODE_LGUI, 219},
        {SDL_SCANCODE_APPLICATION, 221}, {SDL_SCANCODE_AUDIOMUTE, 160}, {SDL_SCANCODE_VOLUMEUP, 176},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.dik, DInputKeyFromSDLScancode(c.sdl)) << c.sdl;
        PushKey(c.sdl, true);
        BYTE state[256];
        ASSERT_EQ(DI_OK, keyboard->GetDeviceState(256, state)); // runs the pump itself
        // Checks all 256 codes, so a key that also sets another one fails. This needs the previous
        // key released, which the end of each round sees to.
        for (int code = 0; code < 256; code++)
            EXPECT_EQ(code == c.dik ? 0x80 : 0, state[code]) << "SDL " << c.sdl << " code " << code;
        PushKey(c.sdl, false);
        ASSERT_EQ(DI_OK, keyboard->Poll());
        ASSERT_EQ(DI_OK, keyboard->GetDeviceState(256, state));
        EXPECT_EQ(0, state[c.dik]);
    }
    EXPECT_EQ(0, DInputKeyFromSDLScancode(SDL_SCANCODE_AGAIN)); // no such key on a PC keyboard

    // Repeats are not new presses; losing the focus stops the reading.
    DWORD count = 100;
    // Empties the buffer before counting. The 24 keys above made 48 events for a buffer of 10, so
    // the result may be the overflow code and is not checked.
    keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), nullptr, &count, 0);
    PushKey(SDL_SCANCODE_A, true);
    PushKey(SDL_SCANCODE_A, true, true);
    ASSERT_EQ(DI_OK, keyboard->Poll());
    count = 10;
    // With no array the events are only counted: the press gives one, the repeat none.
    EXPECT_EQ(DI_OK, keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), nullptr, &count, 0));
    EXPECT_EQ(1u, count);
    Focus(false);
    BYTE state[256];
    EXPECT_EQ(DIERR_INPUTLOST, keyboard->GetDeviceState(256, state));
}

struct JoystickFixture : DInputSdl {
    // Finds the attached pad and returns it configured and acquired. The pad must exist before the
    // call, and exactly one may be attached, or the count below fails.
    Ref<IDirectInputDevice8A> OpenFirst()
    {
        GUID found{};
        int seen = 0;
        // The callback is a plain function pointer, so its lambda cannot capture and gets its
        // results through this context.
        struct Found {
            GUID *guid;
            int *seen;
        } context{&found, &seen};
        EXPECT_EQ(DI_OK, m_Input->EnumDevices(
                             DI8DEVCLASS_GAMECTRL,
                             [](const DIDEVICEINSTANCEA *instance, void *c) -> BOOL {
                                 Found *f = static_cast<Found *>(c);
                                 // Keeps the first device's GUID but goes on enumerating, so that
                                 // seen counts every device.
                                 if ((*f->seen)++ == 0)
                                     *f->guid = instance->guidInstance;
                                 return DIENUM_CONTINUE;
                             },
                             &context, DIEDFL_ATTACHEDONLY));
        EXPECT_EQ(1, seen);
        IDirectInputDevice8A *raw = nullptr;
        EXPECT_EQ(DI_OK, m_Input->CreateDevice(found, &raw, nullptr));
        Ref<IDirectInputDevice8A> device(raw);
        // The checks above do not stop the function, so a failed create returns an empty Ref,
        // which callers test with ASSERT_TRUE.
        if (!raw)
            return device;
        EXPECT_EQ(DI_OK, raw->SetDataFormat(&c_dfDIJoystick));
        // Force feedback needs exclusive access, so the rumble test depends on this level.
        EXPECT_EQ(DI_OK, raw->SetCooperativeLevel(m_Window, DISCL_EXCLUSIVE | DISCL_FOREGROUND));
        for (DWORD axis : {DWORD(DIJOFS_X), DWORD(DIJOFS_Y)}) {
            EXPECT_EQ(DI_OK, SetRange(raw, axis, 0, 255));
            // The dead zone is in ten-thousandths of the axis travel: 2000 is 20 %.
            EXPECT_EQ(DI_OK, SetDword(raw, DIPROP_DEADZONE, DIPH_BYOFFSET, axis, 2000));
        }
        EXPECT_EQ(DI_OK, raw->Acquire());
        return device;
    }
    DIJOYSTATE Read(IDirectInputDevice8A *device)
    {
        DIJOYSTATE state;
        // Filled with a pattern so that a field the device leaves unwritten does not pass for a
        // zero.
        std::memset(&state, 0x55, sizeof(state));
        EXPECT_EQ(DI_OK, device->Poll());
        EXPECT_EQ(DI_OK, device->GetDeviceState(sizeof(state), &state));
        return state;
    }
};

TEST_F(JoystickFixture, VirtualPadReportsAxesInTheSetRangeButtonsAndDpad)
{
    VirtualJoystick pad;
    ASSERT_TRUE(pad.Ok()) << SDL_GetError();
    Ref<IDirectInputDevice8A> joystick = OpenFirst();
    ASSERT_TRUE(joystick);

    DIJOYSTATE rest = Read(joystick.get());
    // The middle of 0..255 is 127.5, read here as 128. A hat at rest reads as all ones, since 0
    // would mean up.
    EXPECT_EQ(128, rest.lX);
    EXPECT_EQ(128, rest.lY);
    EXPECT_EQ(0xFFFFFFFFu, rest.rgdwPOV[0]);
    EXPECT_EQ(0, rest.rgbButtons[0]);

    // 6000 of 32768 is about 18 %, inside the dead zone, so it reads as centre. For 16384, (50 -
    // 20) / 80 = 37.5 % of the 128 steps from the centre to the end gives 48.
    const struct {
        Sint16 raw;
        LONG expected;
    } axes[] = {{-32768, 0}, {32767, 255}, {6000, 128} /* inside the 20 % dead zone */, {-6000, 128},
                {16384, 128 + 48} /* 50 % is 37.5 % past the dead zone */};
    for (const auto &a : axes) {
        pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, a.raw);
        pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTY, a.raw);
        DIJOYSTATE state = Read(joystick.get());
        // One step of tolerance covers rounding, as the centre does not fall on a whole number.
        EXPECT_NEAR(a.expected, state.lX, 1) << a.raw;
        EXPECT_NEAR(a.expected, state.lY, 1) << a.raw;
    }
    pad.SetButton(SDL_CONTROLLER_BUTTON_A, true);
    pad.SetButton(SDL_CONTROLLER_BUTTON_Y, true);
    pad.SetButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    DIJOYSTATE pressed = Read(joystick.get());
    EXPECT_EQ(0x80, pressed.rgbButtons[0]);
    // B was not pressed. Its zero between A and Y shows that the buttons keep their places.
    EXPECT_EQ(0, pressed.rgbButtons[1]);
    EXPECT_EQ(0x80, pressed.rgbButtons[3]);
    // Hats count hundredths of a degree clockwise from up, so left is 270 degrees, or 27000.
    EXPECT_EQ(27000u, pressed.rgdwPOV[0]);
    EXPECT_EQ(0xFFFFFFFFu, pressed.rgdwPOV[1]);
}

TEST_F(JoystickFixture, DeviceOutlivesItsDirectInputObject)
{
    VirtualJoystick pad;
    ASSERT_TRUE(pad.Ok()) << SDL_GetError();
    Ref<IDirectInputDevice8A> joystick = OpenFirst();
    ASSERT_TRUE(joystick);
    // Drops the test's only reference to the parent. The device must keep alive whatever it still
    // needs to be polled.
    m_Input.reset();
    pad.SetButton(SDL_CONTROLLER_BUTTON_B, true);
    EXPECT_EQ(0x80, Read(joystick.get()).rgbButtons[1]);
}

TEST_F(JoystickFixture, ConstantForceReachesTheRumbleMotors)
{
    VirtualJoystick pad;
    ASSERT_TRUE(pad.Ok()) << SDL_GetError();
    Ref<IDirectInputDevice8A> joystick = OpenFirst();
    ASSERT_TRUE(joystick);

    int actuators = 0;
    ASSERT_EQ(DI_OK, joystick->EnumObjects(
                         [](const DIDEVICEOBJECTINSTANCEA *object, void *c) -> BOOL {
                             EXPECT_NE(0u, object->dwFlags & DIDOI_FFACTUATOR);
                             ++*static_cast<int *>(c);
                             return DIENUM_CONTINUE;
                         },
                         &actuators, DIDFT_AXIS | DIDFT_FFACTUATOR));
    EXPECT_EQ(2, actuators);

    // The effect structure points at axes, direction and force instead of holding copies, so they
    // must live through each call that takes it. Changing them later changes what the next
    // SetParameters passes.
    DWORD axes[2] = {DIJOFS_X, DIJOFS_Y};
    LONG direction[2] = {0, 0};
    DICONSTANTFORCE force = {0};
    DIEFFECT effect{};
    effect.dwSize = sizeof(effect);
    effect.dwFlags = DIEFF_CARTESIAN | DIEFF_OBJECTOFFSETS;
    // Runs until stopped, so the motors cannot fall silent by themselves before the checks.
    effect.dwDuration = INFINITE;
    effect.dwGain = DI_FFNOMINALMAX;
    effect.dwTriggerButton = DIEB_NOTRIGGER;
    effect.cAxes = 2;
    effect.rgdwAxes = axes;
    effect.rglDirection = direction;
    effect.cbTypeSpecificParams = sizeof(force);
    effect.lpvTypeSpecificParams = &force;
    IDirectInputEffect *made = nullptr;
    ASSERT_EQ(DI_OK, joystick->CreateEffect(GUID_ConstantForce, &effect, &made, nullptr));

    direction[0] = direction[1] = 10000;
    force.lMagnitude = 5000;
    // The flags pick which fields are read. DIEP_START also starts the effect, which is why the
    // call list below has no separate start.
    ASSERT_EQ(DI_OK, made->SetParameters(&effect, DIEP_DIRECTION | DIEP_TYPESPECIFICPARAMS | DIEP_START));
    ASSERT_FALSE(pad.Rumbles().empty());
    // 5000 of the nominal 10000 is half force, and half of 0xFFFF, rounded down, is 0x7FFF for
    // both motors.
    EXPECT_EQ(std::make_pair(0x7FFF, 0x7FFF), pad.Rumbles().back());
    ASSERT_EQ(DI_OK, made->Stop());
    EXPECT_EQ(std::make_pair(0, 0), pad.Rumbles().back());
    // Released by hand before the list is fetched, so that the release is its fourth entry.
    made->Release();

    std::vector<DInputTestEffectCall> calls = DInputTestEffectCalls();
    ASSERT_EQ(4u, calls.size());
    EXPECT_EQ("Create", calls[0].call);
    EXPECT_EQ("SetParameters", calls[1].call);
    EXPECT_EQ(10000, calls[1].direction[0]);
    EXPECT_EQ(5000, calls[1].magnitude);
    EXPECT_EQ(0x7FFF, calls[1].rumble);
    EXPECT_EQ("Stop", calls[2].call);
    EXPECT_EQ("Release", calls[3].call);
}

} // namespace
