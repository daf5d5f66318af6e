// CPad: the game's view of one controller, shaped like a console pad. On the
// PC the digital buttons come from the menu-key mask (so a button is down for
// exactly the update in which its key went down), the pressures and the camera
// and pause controls from the pad's binding table, and the sticks stay at rest.
//
// Button states keep bit 0 for down and bit 7 for "this press was consumed":
// a consuming query sees a press once. Pressures rise by 16 per update while
// the bound input is down and fall by 32 once it is up. A binding whose code
// or joystick number lies outside the input layer's tables is never down.
#pragma once

#include "Bindings.h"

#include <cstdint>

class CPad {
public:
    // The fourteen digital buttons, in the order of their state bytes.
    enum Button {
        BUTTON_ENTER, BUTTON_ESCAPE, BUTTON_UP, BUTTON_DOWN, BUTTON_LEFT, BUTTON_RIGHT,
        BUTTON_EXTRA1, BUTTON_EXTRA2, BUTTON_ACTION2, BUTTON_ACTION3, BUTTON_ACTION4,
        BUTTON_ACTION1, BUTTON_EXTRA3, BUTTON_EXTRA4, BUTTON_COUNT
    };
    // The twelve pressures.
    enum Pressure {
        PRESSURE_UP, PRESSURE_DOWN, PRESSURE_LEFT, PRESSURE_RIGHT, PRESSURE_ACTION1, PRESSURE_ACTION2,
        PRESSURE_ACTION3, PRESSURE_ACTION4, PRESSURE_EXTRA1, PRESSURE_EXTRA2, PRESSURE_EXTRA3,
        PRESSURE_EXTRA4, PRESSURE_COUNT
    };

    CPad();
    CPad(const CPad &) = delete;
    CPad &operator=(const CPad &) = delete;

    bool Open(int port, int slot);
    void Enable() { m_Enabled = 1; }
    void Disable() { m_Enabled = 0; }
    bool IsEnabled() const { return m_Enabled != 0; }
    // One frame's input; the application calls it for enabled pads.
    void Update();

    // Pressed queries: bit 0 of the state, or with consume the press for the first caller only.
    int EnterPressed(bool consume) { return Pressed(BUTTON_ENTER, consume); }
    int EscapePressed(bool consume) { return Pressed(BUTTON_ESCAPE, consume); }
    int UpPressed(bool consume) { return Pressed(BUTTON_UP, consume); }
    int DownPressed(bool consume) { return Pressed(BUTTON_DOWN, consume); }
    int LeftPressed(bool consume) { return Pressed(BUTTON_LEFT, consume); }
    int RightPressed(bool consume) { return Pressed(BUTTON_RIGHT, consume); }
    int Action1Pressed(bool consume) { return Pressed(BUTTON_ACTION1, consume); }
    int Action2Pressed(bool consume) { return Pressed(BUTTON_ACTION2, consume); }
    int Action3Pressed(bool consume) { return Pressed(BUTTON_ACTION3, consume); }
    int Action4Pressed(bool consume) { return Pressed(BUTTON_ACTION4, consume); }
    int Extra1Pressed(bool consume) { return Pressed(BUTTON_EXTRA1, consume); }
    int Extra2Pressed(bool consume) { return Pressed(BUTTON_EXTRA2, consume); }
    int Extra3Pressed(bool consume) { return Pressed(BUTTON_EXTRA3, consume); }
    int Extra4Pressed(bool consume) { return Pressed(BUTTON_EXTRA4, consume); }
    // Up, Down, Left, Right, Extra1, Extra2, Action2, Action1, Action3, Action4, Extra3,
    // Extra4 in that order, stopping at the first pressed one (Enter and Escape are not asked).
    bool AnyButtonPressed(bool consume);

    // The left stick, -1 to 1; the right stick is never reported.
    float GetStickX() const;
    float GetStickY() const;
    float GetRightStickX() const { return 0.0f; }
    float GetRightStickY() const { return 0.0f; }

    int GetUpPressure() const { return m_Pressures[PRESSURE_UP]; }
    int GetDownPressure() const { return m_Pressures[PRESSURE_DOWN]; }
    int GetLeftPressure() const { return m_Pressures[PRESSURE_LEFT]; }
    int GetRightPressure() const { return m_Pressures[PRESSURE_RIGHT]; }
    int GetAction1Pressure() const { return m_Pressures[PRESSURE_ACTION1]; }
    int GetAction2Pressure() const { return m_Pressures[PRESSURE_ACTION2]; }
    int GetAction3Pressure() const { return m_Pressures[PRESSURE_ACTION3]; }
    int GetAction4Pressure() const { return m_Pressures[PRESSURE_ACTION4]; }
    int GetExtra1Pressure() const { return m_Pressures[PRESSURE_EXTRA1]; }
    int GetExtra2Pressure() const { return m_Pressures[PRESSURE_EXTRA2]; }
    int GetExtra3Pressure() const { return m_Pressures[PRESSURE_EXTRA3]; }
    int GetExtra4Pressure() const { return m_Pressures[PRESSURE_EXTRA4]; }
    // Every pressure drops to 0, and an input already down at the next Update
    // reads as up until it is released: a key still held from the menu choice
    // that started a match is no press in that match.
    void HoldBackHeldInputs();
    // A scripted pressure (0-255) until the next Update; replays and tests drive pads with it.
    void SetPressure(int p, int level)
    {
        if (p >= 0 && p < PRESSURE_COUNT)
            m_Pressures[p] = (int16_t)(level < 0 ? 0 : level > 255 ? 255 : level);
    }

    // Binding controls 8 and 9 on their input's press: a key's or pad input's
    // that is down now and was up at the poll before.
    bool CameraControlPressed();
    bool PauseControlPressed();
    // The lowest key that went down at this poll, -1 for none.
    int GetPressedKey() const;

    // The pad's joystick: each axis -1, 0 or +1 (50 either side of the centre
    // is at rest), the 32 button bytes, and the optional previous buttons cleared.
    void ReadJoystick(int *x, int *y, int *z, uint8_t buttons[32], uint8_t *previous = nullptr);
    void ResetJoystick();

    // 1, 2 or 3 select tables 1 to 3, anything else table 0.
    void SetBindingTable(int n);
    // Fills table 0 (player 0) or 1 (player 1) with the keyboard or joystick preset and uses it.
    void SetDefaultBindings(int player, bool joystick);
    void OnBindingChanged(int) {}
    const BindingTable *GetBindingTable() const { return m_BindingTable; }

    // Vibration acts only with the force-feedback flag, which nothing sets here.
    void StartVibration(int motor, int strength, int duration);
    void StopMotor(int motor);
    void StopVibration();
    int GetMotorTimer(int motor) const { return motor == 0 || motor == 1 ? m_MotorTimers[motor] : 0; }

    int GetControlConfig() const { return 0; }
    void SetControlConfig(int n) { m_ControlConfig = n; }
    bool IsVibrationEnabled() const { return m_VibrationEnabled != 0; }
    void SetVibrationEnabled(bool on) { m_VibrationEnabled = on ? 1 : 0; }
    bool IsOnMultitap() const { return false; }
    // The console pad type; the code stays 0 here, so no pad reports it.
    bool IsTypeCode99() const { return m_TypeCode == 99; }
    int GetPort() const { return m_Port; }
    int GetSlot() const { return m_Slot; }

private:
    int Pressed(int button, bool consume);
    bool ControlDown(int control, bool edge);
    // The joystick test on the last poll's record, or on the one before it.
    bool JoystickTest(int code, bool previousPoll);
    // The joystick the pad's joystick inputs are read on: its slot's.
    int JoystickNumber() const;
    void UpdateStick(int raw, int axis, float *out);

    const BindingTable *m_BindingTable;
    int m_Port;
    int m_Slot;
    uint8_t m_Enabled;
    int m_ControlConfig;
    uint8_t m_VibrationEnabled;
    uint8_t m_ForceFeedback;            // never set on this platform
    int m_TypeCode = 0;                 // never set on this platform
    int m_MotorTimers[2];               // updates left, 0 = off
    uint8_t m_ButtonStates[BUTTON_COUNT]; // bit 0 down, bit 7 consumed
    unsigned int m_PreviousMask;
    float m_Stick[2];
    float m_RightStick[2];
    int16_t m_StickCentre[4];           // left x, y, right x, y; -1 until first used
    int16_t m_StickLastDiff[4];
    int16_t m_Pressures[PRESSURE_COUNT]; // 0..255
    unsigned int m_HeldBack = 0;        // bit per pressure: its input reads up until released
    int m_JoystickCentre[3];
};
