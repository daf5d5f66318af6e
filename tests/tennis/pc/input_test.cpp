// The input layer: key edges and the menu-key mask, the background, lost
// devices, start-up failures, joysticks on SDL virtual pads (at most four,
// failed reads, unplugged and plugged in again) and the force-feedback effect.
#include "InputFixture.h"
#include "VirtualJoystick.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using InputKeys = InputFixture;

TEST_F(InputKeys, MenuMaskHasEachKeysBitInTheFirstPollOnly)
{
    const struct {
        int code;
        unsigned int bit;
    } keys[] = {{203, 0x1}, {205, 0x2}, {200, 0x4}, {208, 0x8}, {28, 0x10},
                {1, 0x20},  {15, 0x40}, {57, 0x80}, {59, 0x100}};
    for (const auto &k : keys) {
        Key(k.code, true);
        EXPECT_EQ(k.bit, GetKeyboardButtons()) << k.code;
        EXPECT_TRUE(KeyWentDown(k.code));
        Key(k.code, true); // still held
        EXPECT_EQ(0u, GetKeyboardButtons()) << k.code;
        EXPECT_FALSE(KeyWentDown(k.code));
        EXPECT_TRUE(IsKeyDown(k.code));
        Key(k.code, false);
        EXPECT_FALSE(IsKeyDown(k.code));
    }
    Key(30, true); // A is no menu key
    EXPECT_EQ(0u, GetKeyboardButtons());
    EXPECT_FALSE(IsKeyDown(-1));
    EXPECT_FALSE(KeyWentDown(256));
}

TEST_F(InputKeys, FindPressedKeyGivesTheLowestNewKey)
{
    DInputTestKey(40, TRUE);
    DInputTestKey(30, TRUE);
    PollInput();
    EXPECT_EQ(30, FindPressedKey());
    DInputTestKey(20, TRUE);
    PollInput();
    EXPECT_EQ(20, FindPressedKey()); // 30 and 40 are held, not new
    PollInput();
    EXPECT_EQ(-1, FindPressedKey());
    EXPECT_TRUE(IsAnyInputDown());
}

TEST_F(InputKeys, NothingIsReadOrReportedInTheBackground)
{
    Key(DIK_UP, true);
    Gforeground = 0;
    EXPECT_EQ(-1, FindPressedKey());
    EXPECT_EQ(0u, GetKeyboardButtons());
    EXPECT_FALSE(IsAnyInputDown());
    DInputTestKey(DIK_DOWN, TRUE);
    PollInput();
    Gforeground = 1;
    EXPECT_EQ(DIK_UP, FindPressedKey()); // the last state stayed as it was
    EXPECT_FALSE(IsKeyDown(DIK_DOWN));
    PollInput();
    EXPECT_TRUE(IsKeyDown(DIK_DOWN));
}

TEST_F(InputKeys, LostKeyboardIsAcquiredAgainAndReadAgain)
{
    for (HRESULT lost : {DIERR_INPUTLOST, DIERR_NOTACQUIRED}) {
        DInputTestFail(DINPUT_TEST_GET_DEVICE_STATE, DINPUT_TEST_KEYBOARD, lost);
        Key(DIK_SPACE, true);
        EXPECT_TRUE(IsKeyDown(DIK_SPACE)) << lost;
        Key(DIK_SPACE, false);
    }
}

TEST_F(InputKeys, CaptureSilencesTheMenuMask)
{
    SetInputCaptureActive(true);
    Key(DIK_RETURN, true);
    EXPECT_EQ(0u, GetKeyboardButtons());
    SetInputCaptureActive(false);
    EXPECT_EQ(unsigned(MENU_KEY_ENTER), GetKeyboardButtons());
}

TEST_F(InputKeys, KeyboardStartFailuresReleaseEverything)
{
    const struct {
        DInputTestCall call;
        HRESULT result;
        bool started;
    } cases[] = {
        {DINPUT_TEST_CREATE, E_OUTOFMEMORY, false},
        {DINPUT_TEST_CREATE_DEVICE, DIERR_DEVICENOTREG, false},
        {DINPUT_TEST_SET_DATA_FORMAT, DIERR_INVALIDPARAM, false},
        {DINPUT_TEST_SET_DATA_FORMAT, DIERR_ACQUIRED, true}, // accepted
        {DINPUT_TEST_SET_COOPERATIVE_LEVEL, DIERR_INVALIDPARAM, false},
        {DINPUT_TEST_SET_PROPERTY, DIERR_UNSUPPORTED, true}, // the buffer size is not checked
    };
    for (const auto &c : cases) {
        ShutdownInput();
        DInputTestFail(c.call, c.call == DINPUT_TEST_CREATE ? DINPUT_TEST_ANY_DEVICE : DINPUT_TEST_KEYBOARD,
                       c.result);
        EXPECT_EQ(c.started, InitializeKeyboard()) << c.call;
        EXPECT_EQ(c.started, GetKeyboardDevice() != nullptr) << c.call;
    }
}

// ---- Joysticks ----

class InputJoysticks : public InputFixture {
protected:
    void Attach(int count)
    {
        for (int i = 0; i < count; i++) {
            m_Pads.push_back(std::make_unique<VirtualJoystick>());
            ASSERT_TRUE(m_Pads.back()->Ok()) << SDL_GetError();
        }
    }
    void TearDown() override
    {
        InputFixture::TearDown(); // the devices go before their virtual joysticks
        m_Pads.clear();
    }
    std::vector<DInputTestEffectCall> Calls(const char *name)
    {
        std::vector<DInputTestEffectCall> found;
        for (const DInputTestEffectCall &c : DInputTestEffectCalls()) {
            if (c.call == name)
                found.push_back(c);
        }
        return found;
    }
    std::vector<std::unique_ptr<VirtualJoystick>> m_Pads;
};

TEST_F(InputJoysticks, OpensAtMostFourControllers)
{
    Attach(5);
    InitializeJoystick();
    EXPECT_EQ(4, GetJoystickCount());
    EXPECT_EQ(4u, Calls("Create").size());
    EXPECT_EQ(nullptr, GetJoystickState(4));
}

TEST_F(InputJoysticks, ReadsSticksAndButtonsInTheGamesRange)
{
    Attach(2);
    InitializeJoystick();
    ASSERT_EQ(2, GetJoystickCount());
    PollInput();
    EXPECT_EQ(128, GetJoystickState(0)->lX);
    EXPECT_EQ(128, GetJoystickState(1)->lY);
    EXPECT_FALSE(IsAnyInputDown());

    m_Pads[1]->SetAxis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    m_Pads[1]->SetButton(SDL_CONTROLLER_BUTTON_B, true);
    m_Pads[0]->SetButton(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    m_Pads[0]->SetButton(SDL_CONTROLLER_BUTTON_A, true);
    PollInput();
    EXPECT_EQ(0, GetJoystickState(1)->lX);
    EXPECT_EQ(0x80, GetJoystickState(1)->rgbButtons[1]);
    EXPECT_EQ(0xFFFFFFFFu, GetJoystickState(0)->rgdwPOV[0]); // joystick 0's hat never reports
    EXPECT_TRUE(IsAnyInputDown());
    PollInput();
    EXPECT_EQ(0x80, GetPreviousJoystickButtons()[0]);
}

// A failed read leaves that joystick at rest for the poll (nothing of it
// stays held) and the next one is still read; its last good read stays the
// one its next read is compared with, so a button held through it is no new
// press. A lost one is acquired again and its effect restarted.
TEST_F(InputJoysticks, AFailedReadRestsThatJoystickAloneAndALostOneRestartsItsEffect)
{
    Attach(2);
    InitializeJoystick();
    for (auto &pad : m_Pads) {
        pad->SetButton(SDL_CONTROLLER_BUTTON_A, true);
        pad->SetAxis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    }
    PollInput();
    DInputTestClearEffectCalls();

    const struct {
        HRESULT result;
        size_t restarts; // effect restarts so far
    } cases[] = {{DIERR_INPUTLOST, 1}, {DIERR_NOTACQUIRED, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.result);
        DInputTestFail(DINPUT_TEST_GET_DEVICE_STATE, 0, c.result);
        PollInput();
        EXPECT_EQ(0, GetJoystickState(0)->rgbButtons[0]) << "the failed one rests";
        EXPECT_EQ(128, GetJoystickState(0)->lX);
        EXPECT_EQ(0xFFFFFFFFu, GetJoystickState(0)->rgdwPOV[0]);
        EXPECT_EQ(0x80, GetJoystickState(1)->rgbButtons[0]) << "the next one is read";
        EXPECT_EQ(0, GetJoystickState(1)->lX);
        EXPECT_EQ(0x80, GetPreviousJoystickState(0)->rgbButtons[0]) << "the last good read";
        EXPECT_EQ(0x80, GetPreviousJoystickButtons()[0]);
        PollInput();
        EXPECT_EQ(0x80, GetJoystickState(0)->rgbButtons[0]);
        EXPECT_EQ(0x80, GetPreviousJoystickState(0)->rgbButtons[0]) << "held through: no new press";
        std::vector<DInputTestEffectCall> restarts = Calls("SetParameters");
        ASSERT_EQ(c.restarts, restarts.size()) << "only a lost device is restarted";
        EXPECT_EQ(0, restarts[0].magnitude);
        EXPECT_EQ(DWORD(DIEP_DIRECTION | DIEP_TYPESPECIFICPARAMS | DIEP_START), restarts[0].flags);
    }
}

// A pad unplugged reads at rest while the others go on; plugged in again (a
// new SDL device of the same kind) it is read again on the same joystick.
TEST_F(InputJoysticks, APadUnpluggedRestsAndIsReadAgainOncePluggedBackIn)
{
    Attach(2);
    InitializeJoystick();
    ASSERT_EQ(2, GetJoystickCount());
    m_Pads[0]->SetButton(SDL_CONTROLLER_BUTTON_A, true);
    m_Pads[1]->SetButton(SDL_CONTROLLER_BUTTON_B, true);
    PollInput();
    ASSERT_EQ(0x80, GetJoystickState(0)->rgbButtons[0]);

    m_Pads[0].reset(); // unplugged
    for (int poll = 0; poll < 3; poll++) {
        PollInput();
        EXPECT_EQ(0, GetJoystickState(0)->rgbButtons[0]) << poll;
        EXPECT_EQ(0x80, GetJoystickState(1)->rgbButtons[1]) << poll;
    }
    EXPECT_TRUE(IsAnyInputDown()); // the second pad's button

    m_Pads[0] = std::make_unique<VirtualJoystick>(); // plugged in again
    ASSERT_TRUE(m_Pads[0]->Ok());
    m_Pads[0]->SetAxis(SDL_CONTROLLER_AXIS_LEFTY, 32767);
    PollInput();
    PollInput();
    EXPECT_EQ(2, GetJoystickCount());
    EXPECT_EQ(255, GetJoystickState(0)->lY) << "read again";
    EXPECT_EQ(0, GetJoystickState(0)->rgbButtons[0]);
    EXPECT_EQ(0x80, GetJoystickState(1)->rgbButtons[1]);
}

TEST_F(InputJoysticks, ForceFeedbackOnATwoAxisDevice)
{
    Attach(1);
    InitializeJoystick();
    std::vector<DInputTestEffectCall> made = Calls("Create");
    ASSERT_EQ(1u, made.size());
    EXPECT_EQ(2u, made[0].axes);
    EXPECT_EQ(2, CountForceFeedbackAxes());

    ForceFeedbackControl(FORCE_FEEDBACK_START, 3900);
    ASSERT_FALSE(m_Pads[0]->Rumbles().empty());
    EXPECT_EQ(3900 * 0xFFFF / 10000, m_Pads[0]->Rumbles().back().first);
    ForceFeedbackControl(FORCE_FEEDBACK_STOP, 0);
    EXPECT_EQ(0, m_Pads[0]->Rumbles().back().first);
    ForceFeedbackControl(FORCE_FEEDBACK_STOP_TOO, 0);
    ForceFeedbackControl(FORCE_FEEDBACK_RELEASE, 0);
    ForceFeedbackControl(FORCE_FEEDBACK_START, 3900); // released: nothing left to start
    std::vector<DInputTestEffectCall> calls = DInputTestEffectCalls();
    ASSERT_EQ(5u, calls.size());
    EXPECT_EQ("SetParameters", calls[1].call);
    EXPECT_EQ(10000, calls[1].direction[0]);
    EXPECT_EQ(10000, calls[1].direction[1]);
    EXPECT_EQ(3900, calls[1].magnitude);
    EXPECT_EQ("Stop", calls[2].call);
    EXPECT_EQ("Stop", calls[3].call);
    EXPECT_EQ("Release", calls[4].call);

    ShutdownInput(); // no current joystick: nothing happens
    DInputTestClearEffectCalls();
    for (int operation = 0; operation <= 4; operation++)
        ForceFeedbackControl(operation, 1000);
    EXPECT_TRUE(DInputTestEffectCalls().empty());
}

TEST_F(InputJoysticks, ShutdownReleasesEffectsAndDevices)
{
    Attach(2);
    InitializeJoystick();
    DInputTestClearEffectCalls();
    ShutdownInput();
    EXPECT_EQ(2u, Calls("Release").size());
    EXPECT_EQ(0, GetJoystickCount());
    EXPECT_EQ(nullptr, GetKeyboardDevice());
}

TEST_F(InputJoysticks, DeviceSetUpFailuresSkipOrStop)
{
    Attach(3);
    // Joystick 0 cannot be made (skipped); joystick 1 refuses its range: the enumeration stops.
    DInputTestFail(DINPUT_TEST_CREATE_DEVICE, 0, DIERR_DEVICENOTREG);
    DInputTestFail(DINPUT_TEST_SET_PROPERTY, 1, DIERR_INVALIDPARAM);
    InitializeJoystick();
    EXPECT_EQ(0, GetJoystickCount());
    EXPECT_TRUE(Contains("IDirectInput7::CreateDeviceEx FAILED\n"));
    EXPECT_TRUE(Contains("IDirectInputDevice7::SetProperty(DIPH_RANGE) FAILED\n"));
}

} // namespace
