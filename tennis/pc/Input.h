// Keyboard and joysticks through DirectInput 8, polled once per update by the
// main loop: the raw key and joystick state, the menu-key mask, the
// constant-force effect used for vibration, and shutting it all down.
//
// Scan codes index the 256-byte key states (bit 7 = down). Up to four
// joysticks are opened, numbered 0 to 3 in enumeration order; a fifth and
// further controllers are left alone. Nothing is read while the main window
// is in the background (Gforeground 0): the last states stay as they were.
#pragma once

#include "dinput.h"

constexpr int INPUT_MAX_JOYSTICKS = 4;

// The menu-key mask of GetKeyboardButtons: one bit per key that went down at this poll.
enum : unsigned int {
    MENU_KEY_LEFT = 0x1,
    MENU_KEY_RIGHT = 0x2,
    MENU_KEY_UP = 0x4,
    MENU_KEY_DOWN = 0x8,
    MENU_KEY_ENTER = 0x10,
    MENU_KEY_ESCAPE = 0x20,
    MENU_KEY_TAB = 0x40,
    MENU_KEY_SPACE = 0x80,
    MENU_KEY_F1 = 0x100,
};

// ForceFeedbackControl operations.
enum {
    FORCE_FEEDBACK_CREATE = 0,
    FORCE_FEEDBACK_START = 1,
    FORCE_FEEDBACK_STOP = 2,
    FORCE_FEEDBACK_STOP_TOO = 3,
    FORCE_FEEDBACK_RELEASE = 4,
};

// Makes the DirectInput object and the keyboard (non-exclusive, foreground, no Windows
// key, 10 buffered events) on the main window; false (everything released) on failure.
bool InitializeKeyboard();
// Opens every attached game controller, at most four.
void InitializeJoystick();
// Reads keyboard and joysticks; nothing in the background.
void PollInput();
// Releases effects, joysticks, the keyboard and the DirectInput object.
void ShutdownInput();

// Key queries by scan code (0..255; others are never down).
bool KeyWentDown(int scanCode);
bool IsKeyDown(int scanCode);
bool IsBoundKeyDown(int scanCode);
bool BoundKeyWentDown(int scanCode);
// The lowest scan code that went down at this poll; -1 when none, and in the background.
int FindPressedKey();
// Any key or any joystick button down (false in the background).
bool IsAnyInputDown();
// The menu-key mask; 0 in the background and while a capture runs. The parameters are unused.
unsigned int GetKeyboardButtons(void *state = nullptr, int slot = 0);

// 0 create the effect on the current joystick, 1 start it with the magnitude
// (-10000..10000), 2 or 3 stop it, 4 release it; nothing without a current joystick.
void ForceFeedbackControl(int operation, int magnitude);
// The current joystick's force-feedback axes, at most 2.
int CountForceFeedbackAxes();
// Sets a property of one axis of a joystick (by offset); false when the device refuses.
bool SetJoystickAxisProperty(IDirectInputDevice8A *joystick, const GUID *property, DWORD offset, LONG min,
                             LONG max, DWORD value);
// Acquires the current joystick again and restarts the effect with magnitude 0.
void ReacquireJoystick();

// State for the pads and the binding capture.
int GetJoystickCount();
// The joysticks of GetJoystickCount whose last read succeeded: those plugged in now.
int GetConnectedJoystickCount();
// Joystick n's record from the last poll: at rest when its read failed or when
// there is no joystick n; null outside 0..3.
const DIJOYSTATE *GetJoystickState(int joystick);
// Joystick n's last good read before the last poll (at rest when there is none); null outside 0..3.
const DIJOYSTATE *GetPreviousJoystickState(int joystick);
// Joystick 0's buttons at its last good read before the last poll (32 bytes).
const BYTE *GetPreviousJoystickButtons();
// The current and previous key states (256 bytes each).
const BYTE *GetCurrentKeyState();
const BYTE *GetPreviousKeyState();
// The keyboard device (null before InitializeKeyboard).
IDirectInputDevice8A *GetKeyboardDevice();
// Set while a capture waits for an input: the menu-key mask then reports nothing.
void SetInputCaptureActive(bool active);
bool IsInputCaptureActive();
