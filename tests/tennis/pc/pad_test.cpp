// Pads: press edges and the consume bit, pressure emulation, the pause and
// camera controls on their input's press (a key's or a pad's, held through a
// failed read too), sticks at rest, the joystick test's dead zone and the
// joystick a pad reads, bindings that point outside the input tables,
// presets and vibration.
#include "Pad.h"

#include "InputFixture.h"
#include "VirtualJoystick.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

class Pads : public InputFixture {
protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        SetDefaultBindingTables();
    }
    void TearDown() override
    {
        SetDefaultBindingTables();
        InputFixture::TearDown();
    }
    // A key changes, the input is polled and the pad updated.
    void Step(int code, bool down)
    {
        Key(code, down);
        m_Pad.Update();
    }
    void Step()
    {
        PollInput();
        m_Pad.Update();
    }
    CPad m_Pad;
};

TEST_F(Pads, SpaceIsPressedForOneUpdateAndConsumedOnce)
{
    Step(DIK_SPACE, true);
    EXPECT_EQ(1, m_Pad.Action1Pressed(false));
    EXPECT_EQ(1, m_Pad.Action1Pressed(true));
    EXPECT_EQ(0, m_Pad.Action1Pressed(true));
    EXPECT_EQ(1, m_Pad.Action1Pressed(false)); // still down for non-consuming callers
    Step();                                    // held: the mask no longer has it
    EXPECT_EQ(0, m_Pad.Action1Pressed(false));
    EXPECT_EQ(0, m_Pad.Action1Pressed(true));
    Step(DIK_SPACE, false);
    Step(DIK_SPACE, true); // a new press clears the consume bit
    EXPECT_EQ(1, m_Pad.Action1Pressed(true));
}

TEST_F(Pads, MenuKeysDriveTheirButtons)
{
    const struct {
        int code;
        int (CPad::*query)(bool);
    } keys[] = {
        {DIK_RETURN, &CPad::EnterPressed}, {DIK_ESCAPE, &CPad::EscapePressed}, {DIK_UP, &CPad::UpPressed},
        {DIK_DOWN, &CPad::DownPressed},    {DIK_LEFT, &CPad::LeftPressed},     {DIK_RIGHT, &CPad::RightPressed},
        {DIK_TAB, &CPad::Action2Pressed},  {DIK_F1, &CPad::Action3Pressed},
    };
    for (const auto &k : keys) {
        Step(k.code, true);
        EXPECT_EQ(1, (m_Pad.*k.query)(false)) << k.code;
        Step(k.code, false);
        EXPECT_EQ(0, (m_Pad.*k.query)(false)) << k.code;
    }
}

TEST_F(Pads, AnyButtonStopsAtTheFirstHitAndIgnoresEnterAndEscape)
{
    Step(DIK_RETURN, true);
    EXPECT_FALSE(m_Pad.AnyButtonPressed(false));
    DInputTestKey(DIK_UP, TRUE);
    DInputTestKey(DIK_SPACE, TRUE);
    Step();
    EXPECT_TRUE(m_Pad.AnyButtonPressed(true)); // consumes Up only
    EXPECT_EQ(0, m_Pad.UpPressed(true));
    EXPECT_EQ(1, m_Pad.Action1Pressed(true));
    EXPECT_FALSE(m_Pad.AnyButtonPressed(true));
}

TEST_F(Pads, PressureRisesWhileHeldAndFallsAfterRelease)
{
    m_Pad.SetDefaultBindings(0, false); // control 2 is the Up arrow
    for (int i = 0; i < 10; i++)
        Step(DIK_UP, true);
    EXPECT_EQ(160, m_Pad.GetUpPressure());
    EXPECT_EQ(0, m_Pad.GetDownPressure());
    const int falling[] = {128, 96, 64, 32, 0};
    Step(DIK_UP, false);
    for (int expected : falling) {
        EXPECT_EQ(expected, m_Pad.GetUpPressure());
        Step();
    }
    for (int i = 0; i < 20; i++)
        Step(DIK_UP, true);
    EXPECT_EQ(255, m_Pad.GetUpPressure());
}

TEST_F(Pads, PressuresFollowTheirControls)
{
    m_Pad.SetDefaultBindings(0, false);
    const struct {
        int code;
        int (CPad::*pressure)() const;
    } controls[] = {
        {203, &CPad::GetLeftPressure},    {205, &CPad::GetRightPressure},   {208, &CPad::GetDownPressure},
        {28, &CPad::GetAction1Pressure},  {44, &CPad::GetAction2Pressure},  {45, &CPad::GetAction3Pressure},
        {46, &CPad::GetAction4Pressure},  {211, &CPad::GetExtra1Pressure},
    };
    for (const auto &c : controls) {
        Step(c.code, true);
        EXPECT_EQ(16, (m_Pad.*c.pressure)()) << c.code;
        Step(c.code, false);
        Step();
    }
    DInputTestKey(1, TRUE); // the pause control has no pressure; Extra2 to 4 are never down
    Step();
    EXPECT_EQ(0, m_Pad.GetExtra2Pressure() + m_Pad.GetExtra3Pressure() + m_Pad.GetExtra4Pressure());
}

// A court starting: the Enter that chose it is still down, Z was let go a
// moment ago. Neither reads as pressed on the court until a new press.
TEST_F(Pads, InputsHeldBackReadUpUntilReleasedAndPressedAgain)
{
    const int kKeyZ = 44;
    m_Pad.SetDefaultBindings(0, false); // Enter is action 1, Z action 2, Up control 2
    for (int i = 0; i < 4; i++)
        Step(kKeyZ, true);
    DInputTestKey(DIK_RETURN, TRUE);
    Step(kKeyZ, false);
    ASSERT_EQ(32, m_Pad.GetAction2Pressure());
    ASSERT_EQ(16, m_Pad.GetAction1Pressure());

    m_Pad.HoldBackHeldInputs();
    EXPECT_EQ(0, m_Pad.GetAction1Pressure() + m_Pad.GetAction2Pressure());
    DInputTestKey(DIK_UP, TRUE); // goes down before the court's first update
    for (int i = 0; i < 5; i++) {
        Step();
        EXPECT_EQ(0, m_Pad.GetAction1Pressure()) << "Enter still held, update " << i;
        EXPECT_EQ(0, m_Pad.GetUpPressure()) << "Up still held, update " << i;
        EXPECT_EQ(0, m_Pad.GetAction2Pressure());
    }
    // Z was up at the court's first update: its next press counts at once.
    Step(kKeyZ, true);
    EXPECT_EQ(16, m_Pad.GetAction2Pressure());
    // Enter and Up count again once let go and pressed anew.
    DInputTestKey(DIK_UP, FALSE);
    Step(DIK_RETURN, false);
    EXPECT_EQ(0, m_Pad.GetAction1Pressure() + m_Pad.GetUpPressure());
    DInputTestKey(DIK_UP, TRUE);
    Step(DIK_RETURN, true);
    EXPECT_EQ(16, m_Pad.GetAction1Pressure());
    EXPECT_EQ(16, m_Pad.GetUpPressure());
}

TEST_F(Pads, PauseControlReportsTheEscapePressNotTheHold)
{
    m_Pad.SetBindingTable(0);
    Key(DIK_ESCAPE, true);
    EXPECT_TRUE(m_Pad.PauseControlPressed());
    Key(DIK_ESCAPE, true);
    EXPECT_FALSE(m_Pad.PauseControlPressed());
    Key(DIK_DELETE, true);
    EXPECT_TRUE(m_Pad.CameraControlPressed());
}

TEST_F(Pads, BindingsOutsideTheInputTablesAreNeverDown)
{
    // A pad not yet bound to a table has no control down.
    Key(DIK_ESCAPE, true);
    EXPECT_FALSE(m_Pad.PauseControlPressed());
    DInputTestKey(DIK_ESCAPE, FALSE);

    // Kind 0 with a code beyond the 256 key states, kind 1 with no such button,
    // an unknown kind, and a joystick table on a pad whose slot has no joystick.
    GbindingTables[0].m_Entries[CONTROL_UP] = {BINDING_KEYBOARD, 300};
    GbindingTables[0].m_Entries[CONTROL_DOWN] = {BINDING_KEYBOARD, -5};
    GbindingTables[0].m_Entries[CONTROL_LEFT] = {BINDING_JOYSTICK, 99};
    GbindingTables[0].m_Entries[CONTROL_RIGHT] = {7, 200};
    m_Pad.SetBindingTable(0);
    DInputTestKey(200, TRUE);
    for (int i = 0; i < 3; i++)
        Step();
    EXPECT_EQ(0, m_Pad.GetUpPressure() + m_Pad.GetDownPressure() + m_Pad.GetLeftPressure() +
                     m_Pad.GetRightPressure());

    GbindingTables[3].m_Entries[0] = {BINDING_JOYSTICK, 0};
    m_Pad.Open(0, 9);
    m_Pad.SetBindingTable(3);
    int x = 5, y = 5, z = 5;
    uint8_t buttons[32], previous[32];
    memset(previous, 1, sizeof(previous));
    m_Pad.ReadJoystick(&x, &y, &z, buttons, previous);
    EXPECT_EQ(0, x | y | z);
    EXPECT_EQ(0, previous[0] | previous[31]);
}

TEST_F(Pads, SticksStayAtRest)
{
    for (int i = 0; i < 3; i++) {
        Step(DIK_LEFT, i == 0);
        EXPECT_EQ(0.0f, m_Pad.GetStickX());
        EXPECT_EQ(0.0f, m_Pad.GetStickY());
        EXPECT_EQ(0.0f, m_Pad.GetRightStickX());
        EXPECT_EQ(0.0f, m_Pad.GetRightStickY());
    }
}

TEST_F(Pads, JoystickNearTheCentreGivesNoDirection)
{
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    VirtualJoystick joystick;
    ASSERT_TRUE(joystick.Ok());
    InitializeJoystick();
    ASSERT_EQ(1, GetJoystickCount());
    m_Pad.SetDefaultBindings(0, true);
    // Axis values in SDL's range; the input layer gives the pad 0..255.
    const struct {
        Sint16 value;
        int x;
    } cases[] = {{0, 0}, {5000, 0}, {-5000, 0}, {32767, 1}, {-32768, -1}};
    for (const auto &c : cases) {
        joystick.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, c.value);
        PollInput();
        int x, y, z;
        uint8_t buttons[32];
        m_Pad.ReadJoystick(&x, &y, &z, buttons);
        EXPECT_EQ(c.x, x) << c.value;
        EXPECT_EQ(0, y) << c.value;
        m_Pad.Update();
        EXPECT_EQ(c.x == -1 ? 16 : 0, m_Pad.GetLeftPressure()) << c.value;
        m_Pad.Update();
    }
}

// Every control the controls page binds, and the pause control, on a key, a
// pad button and a pad direction, each taken by the page's capture (the pause
// control, which the page does not bind, set directly). Held for a while, a
// control read on its press (the camera, pause) fires once, and again only on
// a new press; a held control's pressure holds at full while the input is
// down and drops once it is let go.
TEST_F(Pads, EveryControlFiresOncePerPressOrHoldsOnAKeyAPadButtonAndAPadDirection)
{
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    VirtualJoystick joystick;
    ASSERT_TRUE(joystick.Ok());
    InitializeJoystick();
    ASSERT_EQ(1, GetJoystickCount());

    const int kKeyJ = 36;
    const struct {
        const char *name;
        int kind;
        int code; // -1: whichever button the capture takes
        std::function<void(bool)> hold;
    } inputs[] = {
        {"key J", BINDING_KEYBOARD, kKeyJ, [](bool down) { DInputTestKey(kKeyJ, down ? TRUE : FALSE); }},
        {"pad button", BINDING_JOYSTICK, -1,
         [&joystick](bool down) { joystick.SetButton(SDL_CONTROLLER_BUTTON_A, down); }},
        {"pad pushed right", BINDING_JOYSTICK, JOYSTICK_RIGHT,
         [&joystick](bool down) { joystick.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, down ? 32767 : 0); }},
    };
    const struct {
        int control;
        int (CPad::*pressure)() const; // null: no pressure
        bool (CPad::*pressed)();       // null: not read on its press
    } controls[] = {
        {CONTROL_LEFT, &CPad::GetLeftPressure, nullptr},
        {CONTROL_RIGHT, &CPad::GetRightPressure, nullptr},
        {CONTROL_UP, &CPad::GetUpPressure, nullptr},
        {CONTROL_DOWN, &CPad::GetDownPressure, nullptr},
        {CONTROL_ACTION1, &CPad::GetAction1Pressure, nullptr},
        {CONTROL_ACTION2, &CPad::GetAction2Pressure, nullptr},
        {CONTROL_ACTION3, &CPad::GetAction3Pressure, nullptr},
        {CONTROL_ACTION4, &CPad::GetAction4Pressure, nullptr},
        {CONTROL_CAMERA, &CPad::GetExtra1Pressure, &CPad::CameraControlPressed},
        {CONTROL_PAUSE, nullptr, &CPad::PauseControlPressed},
    };
    GcurrentBindingSet = 1;
    for (const auto &input : inputs) {
        for (const auto &c : controls) {
            SCOPED_TRACE(testing::Message() << input.name << ", control " << c.control);
            for (BindingEntry &entry : GbindingTables[0].m_Entries)
                entry = {BINDING_NONE, BINDING_NONE};
            m_Pad.SetBindingTable(0);
            input.hold(true);
            PollInput();
            if (c.control < BINDING_NAMES) {
                ASSERT_STRNE("UNDEFINED", CaptureBinding(c.control));
            } else {
                int x, y, z;
                uint8_t buttons[32];
                m_Pad.ReadJoystick(&x, &y, &z, buttons);
                int button = 0;
                while (button < 31 && buttons[button] == 0)
                    button++;
                GbindingTables[0].m_Entries[c.control] = {input.kind, input.code >= 0 ? input.code : button};
            }
            const BindingEntry bound = GbindingTables[0].m_Entries[c.control];
            EXPECT_EQ(input.kind, bound.m_Kind);
            if (input.code >= 0)
                EXPECT_EQ(input.code, bound.m_Code);
            input.hold(false);
            for (int i = 0; i < 10; i++)
                Step();

            for (int press = 1; press <= 2; press++) {
                int fired = 0;
                input.hold(true);
                for (int i = 0; i < 30; i++) {
                    Step();
                    if (c.pressed != nullptr && (m_Pad.*c.pressed)())
                        fired++;
                    if (c.pressure != nullptr && i >= 16)
                        EXPECT_EQ(255, (m_Pad.*c.pressure)()) << "held, update " << i;
                }
                EXPECT_EQ(c.pressed != nullptr ? 1 : 0, fired) << "press " << press;
                input.hold(false);
                for (int i = 0; i < 8; i++) {
                    Step();
                    EXPECT_FALSE(c.pressed != nullptr && (m_Pad.*c.pressed)()) << "let go, update " << i;
                }
                if (c.pressure != nullptr)
                    EXPECT_EQ(0, (m_Pad.*c.pressure)()) << "let go";
            }
        }
    }
}

// A pad's joystick inputs are read on the joystick its slot names (the one
// the controls page shows, "JOY1_..."), whatever its set's first control is
// bound to: player 1 with his keys and one shot on the second pad.
TEST_F(Pads, JoystickInputsAreReadOnThePadsSlotWhateverTheFirstControl)
{
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    VirtualJoystick first, second;
    ASSERT_TRUE(first.Ok() && second.Ok());
    InitializeJoystick();
    ASSERT_EQ(2, GetJoystickCount());
    GbindingTables[0].m_Entries[CONTROL_ACTION1] = {BINDING_JOYSTICK, 0};
    m_Pad.SetBindingTable(0);
    const struct {
        int slot;
        VirtualJoystick *pressed;
        int pressure; // after one update
    } cases[] = {{1, &second, 16}, {1, &first, 0}, {0, &first, 16}, {0, &second, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << ", " << (c.pressed == &first ? "first" : "second"));
        m_Pad.Open(0, c.slot);
        c.pressed->SetButton(SDL_CONTROLLER_BUTTON_A, true);
        Step();
        EXPECT_EQ(c.pressure, m_Pad.GetAction1Pressure());
        c.pressed->SetButton(SDL_CONTROLLER_BUTTON_A, false);
        for (int i = 0; i < 8; i++)
            Step();
        Step(DIK_LEFT, true); // the keys stay the keyboard's
        EXPECT_EQ(16, m_Pad.GetLeftPressure());
        Step(DIK_LEFT, false);
        for (int i = 0; i < 8; i++)
            Step();
    }
}

// A camera button held on two pads while the first pad's read fails (lost,
// then unplugged and plugged in again): each pad's camera steps once for the
// one press, and nothing of the lost pad stays down meanwhile.
TEST_F(Pads, AButtonHeldThroughAFailedReadIsOnePress)
{
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    auto first = std::make_unique<VirtualJoystick>();
    VirtualJoystick second;
    ASSERT_TRUE(first->Ok() && second.Ok());
    InitializeJoystick();
    ASSERT_EQ(2, GetJoystickCount());
    CPad pads[2];
    for (int n = 0; n < 2; n++) {
        GbindingTables[2 + n].m_Entries[CONTROL_CAMERA] = {BINDING_JOYSTICK, 0};
        pads[n].SetBindingTable(2 + n);
        pads[n].Open(0, n);
    }
    int fired[2] = {};
    auto step = [&] {
        PollInput();
        for (int n = 0; n < 2; n++) {
            pads[n].Update();
            fired[n] += pads[n].CameraControlPressed() ? 1 : 0;
        }
    };
    first->SetButton(SDL_CONTROLLER_BUTTON_A, true);
    second.SetButton(SDL_CONTROLLER_BUTTON_A, true);
    for (int i = 0; i < 3; i++)
        step();
    DInputTestFail(DINPUT_TEST_GET_DEVICE_STATE, 0, DIERR_INPUTLOST);
    step();
    // 48 after three updates held, 32 less for the read that failed.
    EXPECT_EQ(16, pads[0].GetExtra1Pressure()) << "the lost pad's button is up for the failed read";
    EXPECT_EQ(64, pads[1].GetExtra1Pressure());
    for (int i = 0; i < 3; i++)
        step();
    first.reset(); // unplugged with the button down
    for (int i = 0; i < 20; i++)
        step();
    EXPECT_EQ(0, pads[0].GetExtra1Pressure()) << "nothing of the unplugged pad stays down";
    EXPECT_EQ(255, pads[1].GetExtra1Pressure()) << "the other pad plays on";
    first = std::make_unique<VirtualJoystick>(); // plugged in again
    ASSERT_TRUE(first->Ok());
    first->SetButton(SDL_CONTROLLER_BUTTON_A, true);
    for (int i = 0; i < 3; i++)
        step();
    EXPECT_EQ(48, pads[0].GetExtra1Pressure()) << "read again";
    EXPECT_EQ(1, fired[0]);
    EXPECT_EQ(1, fired[1]);
}

TEST_F(Pads, DefaultBindingPresets)
{
    const struct {
        int player;
        bool joystick;
        int table;
        int codes[CONTROL_COUNT];
    } presets[] = {
        {0, false, 0, {203, 205, 200, 208, 28, 44, 45, 46, 211, 1}},
        {1, false, 1, {30, 32, 17, 31, 20, 21, 34, 35, 2, 3}},
        {0, true, 0, {32, 33, 34, 35, 0, 1, 2, 3, 211, 1}},
        {1, true, 1, {32, 33, 34, 35, 0, 1, 2, 3, 2, 3}},
    };
    for (const auto &p : presets) {
        SetDefaultBindingTables();
        m_Pad.SetBindingTable(3);
        m_Pad.SetDefaultBindings(p.player, p.joystick);
        EXPECT_EQ(&GbindingTables[p.table], m_Pad.GetBindingTable());
        for (int c = 0; c < CONTROL_COUNT; c++) {
            EXPECT_EQ(p.codes[c], GbindingTables[p.table].m_Entries[c].m_Code) << p.player << p.joystick << c;
            EXPECT_EQ(p.joystick && c < 8 ? 1 : 0, GbindingTables[p.table].m_Entries[c].m_Kind);
        }
    }
    for (int n : {-1, 0, 1, 2, 3, 4}) {
        m_Pad.SetBindingTable(n);
        EXPECT_EQ(&GbindingTables[n >= 1 && n <= 3 ? n : 0], m_Pad.GetBindingTable()) << n;
    }
}

TEST_F(Pads, VibrationNeverStartsOnThisPlatform)
{
    VirtualJoystick joystick;
    ASSERT_TRUE(joystick.Ok());
    InitializeJoystick();
    DInputTestClearEffectCalls();
    for (bool enabled : {false, true}) {
        m_Pad.SetVibrationEnabled(enabled);
        m_Pad.StartVibration(0, 100, 10);
        EXPECT_EQ(0, m_Pad.GetMotorTimer(0));
        Step();
    }
    EXPECT_TRUE(DInputTestEffectCalls().empty());
    EXPECT_TRUE(joystick.Rumbles().empty());
    EXPECT_EQ(0, m_Pad.GetControlConfig());
    EXPECT_FALSE(m_Pad.IsOnMultitap());
}

} // namespace
