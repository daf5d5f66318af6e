// CPad: buttons from the menu-key mask with press and release edges, pressures
// emulated from the binding table, the joystick test, the stick conversion and
// the vibration timers. See Pad.h.
#include "Pad.h"

#include "Input.h"

#include <cstring>

namespace {

// The button mask bit of each button state, in Button order.
constexpr unsigned int kButtonMasks[CPad::BUTTON_COUNT] = {
    16, 32, 4, 8, 1, 2, 1024, 2048, 64, 256, 512, 128, 4096, 8192,
};

// The binding control that drives each pressure; -1 is never down.
constexpr int kPressureControls[CPad::PRESSURE_COUNT] = {
    CONTROL_UP,      CONTROL_DOWN,    CONTROL_LEFT,    CONTROL_RIGHT,   CONTROL_ACTION1, CONTROL_ACTION2,
    CONTROL_ACTION3, CONTROL_ACTION4, CONTROL_CAMERA,  -1,              -1,              -1,
};

constexpr int kPressureRise = 16;
constexpr int kPressureFall = 32;
constexpr int kStickDeadZone = 48;
constexpr float kStickRange = 80.0f;
constexpr float kStickScale = 1.322f;
constexpr int16_t kStickCentre = 127; // the rest position of a 0..255 axis
constexpr int kJoystickDeadZone = 50;
constexpr int kJoystickCentre = 128;
constexpr int kVibrationScale = 39;

// The PC has no analogue sticks or hat for the pad: its record is always at rest.
struct StickRecord {
    int16_t m_Axes[4]; // left x, y, right x, y, 0..255
    int m_Hat;         // hundredths of a degree, -1 centred
};

StickRecord ReadStickRecord()
{
    return StickRecord{{kStickCentre, kStickCentre, kStickCentre, kStickCentre}, -1};
}

unsigned int HatMask(int hat)
{
    switch (hat) {
    case 0: return MENU_KEY_UP;
    case 4500: return MENU_KEY_UP | MENU_KEY_RIGHT;
    case 9000: return MENU_KEY_RIGHT;
    case 13500: return MENU_KEY_RIGHT | MENU_KEY_DOWN;
    case 18000: return MENU_KEY_DOWN;
    case 22500: return MENU_KEY_DOWN | MENU_KEY_LEFT;
    case 27000: return MENU_KEY_LEFT;
    case 31500: return MENU_KEY_LEFT | MENU_KEY_UP;
    default: return 0;
    }
}

int AxisDirection(LONG value, int centre)
{
    if (value > centre + kJoystickDeadZone)
        return 1;
    if (value < centre - kJoystickDeadZone)
        return -1;
    return 0;
}

// A joystick record as directions (-1, 0, +1 per axis) and its 32 button bytes; no record rests.
void ReadJoystickState(const DIJOYSTATE *state, const int centre[3], int *x, int *y, int *z, uint8_t buttons[32])
{
    *x = state != nullptr ? AxisDirection(state->lX, centre[0]) : 0;
    *y = state != nullptr ? AxisDirection(state->lY, centre[1]) : 0;
    *z = state != nullptr ? AxisDirection(state->lZ, centre[2]) : 0;
    for (int i = 0; i < 32; i++)
        buttons[i] = state != nullptr ? state->rgbButtons[i] : 0;
}

// (preset) x (control) codes and kinds of SetDefaultBindings.
constexpr int kPresetCodes[4][CONTROL_COUNT] = {
    {203, 205, 200, 208, 28, 44, 45, 46, 211, 1},
    {30, 32, 17, 31, 20, 21, 34, 35, 2, 3},
    {JOYSTICK_LEFT, JOYSTICK_RIGHT, JOYSTICK_UP, JOYSTICK_DOWN, 0, 1, 2, 3, 211, 1},
    {JOYSTICK_LEFT, JOYSTICK_RIGHT, JOYSTICK_UP, JOYSTICK_DOWN, 0, 1, 2, 3, 2, 3},
};

} // namespace

CPad::CPad()
{
    m_BindingTable = nullptr; // until the application binds the pad: nothing is down
    m_Port = 0;
    m_Slot = 0;
    m_Enabled = 1;
    m_ControlConfig = 0;
    m_VibrationEnabled = 0;
    m_ForceFeedback = 0;
    m_MotorTimers[0] = m_MotorTimers[1] = 0;
    memset(m_ButtonStates, 0, sizeof(m_ButtonStates));
    m_PreviousMask = 0;
    m_Stick[0] = m_Stick[1] = 0.0f;
    m_RightStick[0] = m_RightStick[1] = 0.0f;
    for (int i = 0; i < 4; i++) {
        m_StickCentre[i] = -1;
        m_StickLastDiff[i] = -1;
    }
    memset(m_Pressures, 0, sizeof(m_Pressures));
    m_JoystickCentre[0] = m_JoystickCentre[1] = m_JoystickCentre[2] = kJoystickCentre;
}

bool CPad::Open(int port, int slot)
{
    m_Port = port;
    m_Slot = slot;
    return true;
}

void CPad::UpdateStick(int raw, int axis, float *out)
{
    // A centre never stored yet is the axis's rest position.
    if (m_StickCentre[axis] < 0)
        m_StickCentre[axis] = kStickCentre;
    int d = raw - m_StickCentre[axis];
    if (d == m_StickLastDiff[axis])
        return;
    float value = 0.0f;
    if (d > kStickDeadZone)
        value = (float)(d - kStickDeadZone) / kStickRange * kStickScale;
    else if (d < -kStickDeadZone)
        value = (float)(d + kStickDeadZone) / kStickRange * kStickScale;
    if (value > 1.0f)
        value = 1.0f;
    if (value < -1.0f)
        value = -1.0f;
    m_StickCentre[axis] = kStickCentre;
    m_StickLastDiff[axis] = (int16_t)d;
    *out = value;
}

void CPad::Update()
{
    unsigned int mask = GetKeyboardButtons();
    StickRecord sticks = ReadStickRecord();
    UpdateStick(sticks.m_Axes[0], 0, &m_Stick[0]);
    UpdateStick(sticks.m_Axes[1], 1, &m_Stick[1]);
    UpdateStick(sticks.m_Axes[2], 2, &m_RightStick[0]);
    UpdateStick(sticks.m_Axes[3], 3, &m_RightStick[1]);
    if (sticks.m_Hat != -1)
        mask |= HatMask(sticks.m_Hat);

    unsigned int pressed = mask & ~m_PreviousMask;
    unsigned int released = m_PreviousMask & ~mask;
    for (int b = 0; b < BUTTON_COUNT; b++) {
        if (pressed & kButtonMasks[b])
            m_ButtonStates[b] = 1;
        else if (released & kButtonMasks[b])
            m_ButtonStates[b] = 0;
    }
    m_PreviousMask = mask;

    if (m_VibrationEnabled) {
        for (int motor = 0; motor < 2; motor++) {
            if (m_MotorTimers[motor] > 0 && --m_MotorTimers[motor] == 0)
                StopMotor(motor);
        }
    }

    for (int p = 0; p < PRESSURE_COUNT; p++) {
        int value = m_Pressures[p];
        bool down = kPressureControls[p] >= 0 && ControlDown(kPressureControls[p], false);
        if (m_HeldBack & (1u << p)) {
            if (down)
                down = false;
            else
                m_HeldBack &= ~(1u << p);
        }
        if (down)
            value = value + kPressureRise > 255 ? 255 : value + kPressureRise;
        else
            value = value - kPressureFall < 0 ? 0 : value - kPressureFall;
        m_Pressures[p] = (int16_t)value;
    }
}

void CPad::HoldBackHeldInputs()
{
    memset(m_Pressures, 0, sizeof(m_Pressures));
    m_HeldBack = (1u << PRESSURE_COUNT) - 1;
}

int CPad::Pressed(int button, bool consume)
{
    uint8_t &state = m_ButtonStates[button];
    if (!consume)
        return state & 1;
    if (state & 0x80)
        return 0;
    state |= 0x80;
    return state & 1;
}

bool CPad::AnyButtonPressed(bool consume)
{
    static const Button order[] = {BUTTON_UP,      BUTTON_DOWN,    BUTTON_LEFT,    BUTTON_RIGHT,
                                   BUTTON_EXTRA1,  BUTTON_EXTRA2,  BUTTON_ACTION2, BUTTON_ACTION1,
                                   BUTTON_ACTION3, BUTTON_ACTION4, BUTTON_EXTRA3,  BUTTON_EXTRA4};
    for (Button b : order) {
        if (Pressed(b, consume))
            return true;
    }
    return false;
}

float CPad::GetStickX() const
{
    return m_Stick[0] > 1.0f ? 1.0f : (m_Stick[0] < -1.0f ? -1.0f : m_Stick[0]);
}

float CPad::GetStickY() const
{
    return m_Stick[1] > 1.0f ? 1.0f : (m_Stick[1] < -1.0f ? -1.0f : m_Stick[1]);
}

bool CPad::ControlDown(int control, bool edge)
{
    if (m_BindingTable == nullptr || control < 0 || control >= CONTROL_COUNT)
        return false;
    const BindingEntry &entry = m_BindingTable->m_Entries[control];
    if (entry.m_Kind == BINDING_NONE || entry.m_Code == BINDING_NONE)
        return false;
    if (entry.m_Kind == BINDING_KEYBOARD) {
        // The key states hold 256 codes; anything beyond is never down.
        if (entry.m_Code < 0 || entry.m_Code > 255)
            return false;
        return edge ? BoundKeyWentDown(entry.m_Code) : IsBoundKeyDown(entry.m_Code);
    }
    // A pad input read on its press is down now and was up at the poll before,
    // as a key's is: held, it would step the camera or pause again every update.
    if (entry.m_Kind == BINDING_JOYSTICK)
        return JoystickTest(entry.m_Code, false) && !(edge && JoystickTest(entry.m_Code, true));
    return false;
}

bool CPad::CameraControlPressed()
{
    return ControlDown(CONTROL_CAMERA, true);
}

bool CPad::PauseControlPressed()
{
    return ControlDown(CONTROL_PAUSE, true);
}

int CPad::GetPressedKey() const
{
    return FindPressedKey();
}

int CPad::JoystickNumber() const
{
    // Every joystick input of the pad's set is read on the joystick its slot
    // names, whatever its first control is bound to: that is the joystick the
    // controls page shows for them ("JOY1_BUTTON0"), and the one a capture
    // took them from.
    return m_Slot;
}

void CPad::ReadJoystick(int *x, int *y, int *z, uint8_t buttons[32], uint8_t *previous)
{
    // A slot beyond the four joysticks has no record: it reads at rest.
    ReadJoystickState(GetJoystickState(JoystickNumber()), m_JoystickCentre, x, y, z, buttons);
    if (previous != nullptr)
        memset(previous, 0, 32);
}

bool CPad::JoystickTest(int code, bool previousPoll)
{
    int x, y, z;
    uint8_t buttons[32];
    const int joystick = JoystickNumber();
    ReadJoystickState(previousPoll ? GetPreviousJoystickState(joystick) : GetJoystickState(joystick),
                      m_JoystickCentre, &x, &y, &z, buttons);
    switch (code) {
    case JOYSTICK_LEFT: return x == -1;
    case JOYSTICK_RIGHT: return x == 1;
    case JOYSTICK_UP: return y == -1;
    case JOYSTICK_DOWN: return y == 1;
    default: return code >= 0 && code < 32 && buttons[code] != 0;
    }
}

void CPad::ResetJoystick()
{
    m_JoystickCentre[0] = m_JoystickCentre[1] = m_JoystickCentre[2] = kJoystickCentre;
    // The hats live in the input layer's records, which are rebuilt at every poll;
    // the centring only matters until then, so there is nothing to keep here.
}

void CPad::SetBindingTable(int n)
{
    m_BindingTable = &GbindingTables[n >= 1 && n <= 3 ? n : 0];
}

void CPad::SetDefaultBindings(int player, bool joystick)
{
    int table = player == 1 ? 1 : 0;
    const int *codes = kPresetCodes[(joystick ? 2 : 0) + table];
    for (int c = 0; c < CONTROL_COUNT; c++) {
        BindingEntry &entry = GbindingTables[table].m_Entries[c];
        entry.m_Code = codes[c];
        entry.m_Kind = joystick && c < CONTROL_CAMERA ? BINDING_JOYSTICK : BINDING_KEYBOARD;
    }
    m_BindingTable = &GbindingTables[table];
}

void CPad::StartVibration(int motor, int strength, int duration)
{
    if (!m_ForceFeedback || !m_VibrationEnabled || (motor != 0 && motor != 1))
        return;
    ForceFeedbackControl(FORCE_FEEDBACK_START, strength * kVibrationScale);
    if (duration != -1)
        m_MotorTimers[motor] = duration * 2;
}

void CPad::StopMotor(int motor)
{
    if (motor != 0 && motor != 1)
        return;
    ForceFeedbackControl(FORCE_FEEDBACK_STOP, 0);
    m_MotorTimers[motor] = 0;
}

void CPad::StopVibration()
{
    ForceFeedbackControl(FORCE_FEEDBACK_STOP, 0);
    m_MotorTimers[0] = m_MotorTimers[1] = 0;
}
