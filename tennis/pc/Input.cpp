// Keyboard and joysticks through DirectInput 8 (see Input.h).
//
// The keyboard is read as a whole 256-byte state each poll, and the previous
// state is kept, so "went down" is "down now and up at the previous poll":
// holding a key gives its menu bit in one poll only, which the menus rely on
// to move one step per press. Joysticks are read in order, each on its own:
// one whose read fails (unplugged, or lost to another program) reads at rest
// for that poll, so nothing of it stays held, and the others are read as
// usual; a lost one is acquired again and its effect restarted, and it is
// read again once it is back (the device layer finds a pad plugged in again).
// Press edges compare a read with the joystick's last good read, so a button
// held through a failed read is not pressed a second time. Joystick 0's
// first hat is forced to centred after every read, so it never reports a
// direction.
#include "Input.h"

#include "ShellGlobals.h"
#include "trace.h"

#include <cstring>

namespace {

IDirectInput8A *g_DirectInput = nullptr;
IDirectInputDevice8A *g_Keyboard = nullptr;
BYTE g_KeyState[256];
BYTE g_PreviousKeyState[256];

IDirectInputDevice8A *g_Joysticks[INPUT_MAX_JOYSTICKS];
IDirectInputEffect *g_JoystickEffects[INPUT_MAX_JOYSTICKS];
int g_JoystickCount = 0;
// This poll's records: as read, or at rest for a joystick whose read failed.
DIJOYSTATE g_JoystickStates[INPUT_MAX_JOYSTICKS];
// Each joystick's last good read; a failed read leaves it as it was.
DIJOYSTATE g_LastReadStates[INPUT_MAX_JOYSTICKS];
// Each joystick's last good read before this poll: a pad input's press is down now and up then.
DIJOYSTATE g_PreviousJoystickStates[INPUT_MAX_JOYSTICKS];
// Whether each joystick's last read succeeded: false while its pad is unplugged.
bool g_JoystickConnected[INPUT_MAX_JOYSTICKS];

IDirectInputDevice8A *g_CurrentJoystick = nullptr;
IDirectInputEffect *g_Effect = nullptr; // the effect of the joystick opened last
int g_EffectAxes = 0;

bool g_Capturing = false;

struct MenuKey {
    int scanCode;
    unsigned int bit;
};
const MenuKey kMenuKeys[] = {
    {DIK_LEFT, MENU_KEY_LEFT},   {DIK_RIGHT, MENU_KEY_RIGHT},   {DIK_UP, MENU_KEY_UP},
    {DIK_DOWN, MENU_KEY_DOWN},   {DIK_RETURN, MENU_KEY_ENTER},  {DIK_ESCAPE, MENU_KEY_ESCAPE},
    {DIK_TAB, MENU_KEY_TAB},     {DIK_SPACE, MENU_KEY_SPACE},   {DIK_F1, MENU_KEY_F1},
};

bool ValidScanCode(int scanCode) { return scanCode >= 0 && scanCode < 256; }

// A joystick record with its stick in the middle of the range the game sets
// (0 to 255), no button down and every hat centred.
DIJOYSTATE RestingJoystick()
{
    DIJOYSTATE state;
    std::memset(&state, 0, sizeof(state));
    state.lX = state.lY = state.lZ = 128;
    for (DWORD &hat : state.rgdwPOV)
        hat = 0xFFFFFFFF;
    return state;
}

BOOL CountActuator(const DIDEVICEOBJECTINSTANCEA *, void *context)
{
    int *count = static_cast<int *>(context);
    if (++*count >= 2)
        return DIENUM_STOP;
    return DIENUM_CONTINUE;
}

BOOL JoystickCreateCallback(const DIDEVICEINSTANCEA *instance, void *)
{
    if (g_JoystickCount >= INPUT_MAX_JOYSTICKS)
        return DIENUM_STOP; // the game has state for four
    IDirectInputDevice8A *joystick = nullptr;
    if (FAILED(g_DirectInput->CreateDevice(instance->guidInstance, &joystick, nullptr))) {
        DebugPrint("IDirectInput7::CreateDeviceEx FAILED\n");
        return DIENUM_CONTINUE;
    }
    if (FAILED(joystick->SetDataFormat(&c_dfDIJoystick))) {
        DebugPrint("IDirectInputDevice7::SetDataFormat FAILED\n");
        joystick->Release();
        return DIENUM_CONTINUE;
    }
    if (FAILED(joystick->SetCooperativeLevel(GmainWindow, DISCL_EXCLUSIVE | DISCL_FOREGROUND))) {
        DebugPrint("IDirectInputDevice7::SetCooperativeLevel FAILED\n");
        joystick->Release();
        return DIENUM_CONTINUE;
    }
    if (!SetJoystickAxisProperty(joystick, DIPROP_RANGE, DIJOFS_X, 0, 255, 0) ||
        !SetJoystickAxisProperty(joystick, DIPROP_RANGE, DIJOFS_Y, 0, 255, 0)) {
        DebugPrint("IDirectInputDevice7::SetProperty(DIPH_RANGE) FAILED\n");
        joystick->Release();
        return DIENUM_STOP;
    }
    if (!SetJoystickAxisProperty(joystick, DIPROP_DEADZONE, DIJOFS_X, 0, 0, 2000) ||
        !SetJoystickAxisProperty(joystick, DIPROP_DEADZONE, DIJOFS_Y, 0, 0, 2000)) {
        DebugPrint("IDirectInputDevice7::SetProperty(DIPH_DEADZONE) FAILED\n");
        joystick->Release();
        return DIENUM_STOP;
    }
    int number = g_JoystickCount++;
    g_Joysticks[number] = joystick;
    g_JoystickStates[number] = g_LastReadStates[number] = g_PreviousJoystickStates[number] = RestingJoystick();
    g_JoystickConnected[number] = true;
    g_CurrentJoystick = joystick;
    ForceFeedbackControl(FORCE_FEEDBACK_CREATE, 0);
    g_JoystickEffects[number] = g_Effect;
    return DIENUM_CONTINUE;
}

void ReadKeyboard()
{
    if (g_Keyboard == nullptr)
        return;
    g_Keyboard->Acquire();
    g_Keyboard->Poll();
    HRESULT hr = g_Keyboard->GetDeviceState(sizeof(g_KeyState), g_KeyState);
    if (hr == DIERR_INPUTLOST || hr == DIERR_NOTACQUIRED) {
        if (SUCCEEDED(g_Keyboard->Acquire()))
            g_Keyboard->GetDeviceState(sizeof(g_KeyState), g_KeyState);
    }
}

void ReadJoysticks()
{
    for (int j = 0; j < g_JoystickCount; j++) {
        g_CurrentJoystick = g_Joysticks[j];
        g_CurrentJoystick->Acquire();
        g_CurrentJoystick->Poll();
        DIJOYSTATE state;
        HRESULT hr = g_CurrentJoystick->GetDeviceState(sizeof(DIJOYSTATE), &state);
        g_JoystickConnected[j] = SUCCEEDED(hr);
        if (FAILED(hr)) {
            // Gone or lost: nothing of it is down now, and the next joystick is still read.
            g_JoystickStates[j] = RestingJoystick();
            if (hr == DIERR_INPUTLOST)
                ReacquireJoystick();
            continue;
        }
        if (j == 0)
            state.rgdwPOV[0] = 0xFFFFFFFF;
        g_JoystickStates[j] = g_LastReadStates[j] = state;
    }
}

} // namespace

bool InitializeKeyboard()
{
    void *object = nullptr;
    if (FAILED(DirectInput8Create(GprogramInstance, DIRECTINPUT_VERSION, IID_IDirectInput8A, &object,
                                  nullptr))) {
        ShutdownInput();
        return false;
    }
    g_DirectInput = static_cast<IDirectInput8A *>(object);
    if (FAILED(g_DirectInput->CreateDevice(GUID_SysKeyboard, &g_Keyboard, nullptr))) {
        ShutdownInput();
        return false;
    }
    HRESULT hr = g_Keyboard->SetDataFormat(&c_dfDIKeyboard);
    if (FAILED(hr) && hr != DIERR_ACQUIRED) {
        ShutdownInput();
        return false;
    }
    if (FAILED(g_Keyboard->SetCooperativeLevel(GmainWindow, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_NOWINKEY))) {
        ShutdownInput();
        return false;
    }
    DIPROPDWORD buffer{};
    buffer.diph = {sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE};
    buffer.dwData = 10;
    g_Keyboard->SetProperty(DIPROP_BUFFERSIZE, &buffer.diph); // without it capture sees no Enter presses
    std::memset(g_KeyState, 0, sizeof(g_KeyState));
    return true;
}

void InitializeJoystick()
{
    if (g_DirectInput == nullptr)
        return;
    g_DirectInput->EnumDevices(DI8DEVCLASS_GAMECTRL, JoystickCreateCallback, nullptr, DIEDFL_ATTACHEDONLY);
}

bool SetJoystickAxisProperty(IDirectInputDevice8A *joystick, const GUID *property, DWORD offset, LONG min, LONG max,
                             DWORD value)
{
    if (property == DIPROP_RANGE) {
        DIPROPRANGE range{};
        range.diph = {sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), offset, DIPH_BYOFFSET};
        range.lMin = min;
        range.lMax = max;
        return SUCCEEDED(joystick->SetProperty(property, &range.diph));
    }
    DIPROPDWORD word{};
    word.diph = {sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), offset, DIPH_BYOFFSET};
    word.dwData = value;
    return SUCCEEDED(joystick->SetProperty(property, &word.diph));
}

void PollInput()
{
    if (!Gforeground)
        return;
    std::memcpy(g_PreviousKeyState, g_KeyState, sizeof(g_KeyState));
    std::memset(g_KeyState, 0, sizeof(g_KeyState));
    std::memcpy(g_PreviousJoystickStates, g_LastReadStates, sizeof(g_PreviousJoystickStates));
    ReadKeyboard();
    ReadJoysticks();
}

void ReacquireJoystick()
{
    if (g_CurrentJoystick == nullptr)
        return;
    g_CurrentJoystick->Acquire();
    ForceFeedbackControl(FORCE_FEEDBACK_START, 0);
}

int CountForceFeedbackAxes()
{
    int count = 0;
    if (g_CurrentJoystick != nullptr)
        g_CurrentJoystick->EnumObjects(CountActuator, &count, DIDFT_AXIS | DIDFT_FFACTUATOR);
    return count > 2 ? 2 : count;
}

void ForceFeedbackControl(int operation, int magnitude)
{
    if (g_CurrentJoystick == nullptr)
        return;
    switch (operation) {
    case FORCE_FEEDBACK_CREATE: {
        g_Effect = nullptr;
        g_EffectAxes = CountForceFeedbackAxes();
        if (g_EffectAxes == 0)
            return; // no force feedback on this device: not an error
        DWORD axes[2] = {DIJOFS_X, DIJOFS_Y};
        LONG direction[2] = {0, 0};
        DICONSTANTFORCE force = {0};
        DIEFFECT effect{};
        effect.dwSize = sizeof(effect);
        effect.dwFlags = DIEFF_CARTESIAN | DIEFF_OBJECTOFFSETS;
        effect.dwDuration = INFINITE;
        effect.dwGain = DI_FFNOMINALMAX;
        effect.dwTriggerButton = DIEB_NOTRIGGER;
        effect.cAxes = (DWORD)g_EffectAxes;
        effect.rgdwAxes = axes;
        effect.rglDirection = direction;
        effect.cbTypeSpecificParams = sizeof(force);
        effect.lpvTypeSpecificParams = &force;
        if (FAILED(g_CurrentJoystick->CreateEffect(GUID_ConstantForce, &effect, &g_Effect, nullptr)))
            g_Effect = nullptr;
        return;
    }
    case FORCE_FEEDBACK_START: {
        if (g_Effect == nullptr)
            return;
        LONG direction[2] = {0, 0};
        DICONSTANTFORCE force = {magnitude};
        if (g_EffectAxes == 1) {
            force.lMagnitude = DI_FFNOMINALMAX;
        } else {
            direction[0] = DI_FFNOMINALMAX;
            direction[1] = DI_FFNOMINALMAX;
        }
        DIEFFECT effect{};
        effect.dwSize = sizeof(effect);
        effect.dwFlags = DIEFF_CARTESIAN | DIEFF_OBJECTOFFSETS;
        effect.cAxes = (DWORD)g_EffectAxes;
        effect.rglDirection = direction;
        effect.cbTypeSpecificParams = sizeof(force);
        effect.lpvTypeSpecificParams = &force;
        g_Effect->SetParameters(&effect, DIEP_DIRECTION | DIEP_TYPESPECIFICPARAMS | DIEP_START);
        return;
    }
    case FORCE_FEEDBACK_STOP:
    case FORCE_FEEDBACK_STOP_TOO:
        if (g_Effect != nullptr)
            g_Effect->Stop();
        return;
    case FORCE_FEEDBACK_RELEASE:
        if (g_Effect == nullptr)
            return;
        for (IDirectInputEffect *&owned : g_JoystickEffects) {
            if (owned == g_Effect)
                owned = nullptr;
        }
        g_Effect->Release();
        g_Effect = nullptr;
        return;
    default:
        return;
    }
}

void ShutdownInput()
{
    for (int j = 0; j < g_JoystickCount; j++) {
        if (g_JoystickEffects[j] != nullptr)
            g_JoystickEffects[j]->Release();
        g_JoystickEffects[j] = nullptr;
        g_Joysticks[j]->Unacquire();
        g_Joysticks[j]->Release();
        g_Joysticks[j] = nullptr;
    }
    g_JoystickCount = 0;
    std::memset(g_JoystickConnected, 0, sizeof(g_JoystickConnected));
    g_CurrentJoystick = nullptr;
    g_Effect = nullptr;
    g_EffectAxes = 0;
    if (g_Keyboard != nullptr) {
        g_Keyboard->Unacquire();
        g_Keyboard->Release();
        g_Keyboard = nullptr;
    }
    if (g_DirectInput != nullptr) {
        g_DirectInput->Release();
        g_DirectInput = nullptr;
    }
    std::memset(g_KeyState, 0, sizeof(g_KeyState));
    std::memset(g_PreviousKeyState, 0, sizeof(g_PreviousKeyState));
    for (int j = 0; j < INPUT_MAX_JOYSTICKS; j++)
        g_JoystickStates[j] = g_LastReadStates[j] = g_PreviousJoystickStates[j] = RestingJoystick();
    g_Capturing = false;
}

bool KeyWentDown(int scanCode)
{
    return ValidScanCode(scanCode) && (g_KeyState[scanCode] & 0x80) != 0 &&
           (g_PreviousKeyState[scanCode] & 0x80) == 0;
}

bool IsKeyDown(int scanCode) { return ValidScanCode(scanCode) && (g_KeyState[scanCode] & 0x80) != 0; }

bool IsBoundKeyDown(int scanCode) { return IsKeyDown(scanCode); }

bool BoundKeyWentDown(int scanCode) { return KeyWentDown(scanCode); }

int FindPressedKey()
{
    if (!Gforeground)
        return -1;
    for (int code = 0; code < 256; code++) {
        if (KeyWentDown(code))
            return code;
    }
    return -1;
}

bool IsAnyInputDown()
{
    if (!Gforeground)
        return false;
    for (int code = 0; code < 256; code++) {
        if (IsKeyDown(code))
            return true;
    }
    for (int j = 0; j < g_JoystickCount; j++) {
        for (BYTE button : g_JoystickStates[j].rgbButtons) {
            if (button & 0x80)
                return true;
        }
    }
    return false;
}

unsigned int GetKeyboardButtons(void *, int)
{
    if (!Gforeground || g_Capturing)
        return 0;
    unsigned int mask = 0;
    for (const MenuKey &key : kMenuKeys) {
        if (KeyWentDown(key.scanCode))
            mask |= key.bit;
    }
    return mask;
}

int GetJoystickCount() { return g_JoystickCount; }

int GetConnectedJoystickCount()
{
    int connected = 0;
    for (int j = 0; j < g_JoystickCount; j++)
        connected += g_JoystickConnected[j] ? 1 : 0;
    return connected;
}

const DIJOYSTATE *GetJoystickState(int joystick)
{
    static const DIJOYSTATE resting = RestingJoystick();
    if (joystick < 0 || joystick >= INPUT_MAX_JOYSTICKS)
        return nullptr;
    // A joystick that was never there rests: a pad set to read it moves no one.
    return joystick < g_JoystickCount ? &g_JoystickStates[joystick] : &resting;
}

const DIJOYSTATE *GetPreviousJoystickState(int joystick)
{
    static const DIJOYSTATE resting = RestingJoystick();
    if (joystick < 0 || joystick >= INPUT_MAX_JOYSTICKS)
        return nullptr;
    return joystick < g_JoystickCount ? &g_PreviousJoystickStates[joystick] : &resting;
}

const BYTE *GetPreviousJoystickButtons() { return g_PreviousJoystickStates[0].rgbButtons; }
const BYTE *GetCurrentKeyState() { return g_KeyState; }
const BYTE *GetPreviousKeyState() { return g_PreviousKeyState; }
IDirectInputDevice8A *GetKeyboardDevice() { return g_Keyboard; }
void SetInputCaptureActive(bool active) { g_Capturing = active; }
bool IsInputCaptureActive() { return g_Capturing; }
