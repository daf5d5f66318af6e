// Test controls of the DirectInput stand-in: key states and events scripted
// without SDL, results injected into the calls (lost input, creation
// failures), the foreground of windows without a display, and a record of
// what was asked of the force-feedback effects. Only tests call these.
#pragma once

#include "dinput.h"

#include <string>
#include <vector>

// Calls a test can make fail.
enum DInputTestCall {
    DINPUT_TEST_CREATE,             // DirectInput8Create
    DINPUT_TEST_CREATE_DEVICE,      // CreateDevice (the device named is the one it would make)
    DINPUT_TEST_SET_DATA_FORMAT,
    DINPUT_TEST_SET_COOPERATIVE_LEVEL,
    DINPUT_TEST_SET_PROPERTY,
    DINPUT_TEST_ACQUIRE,
    DINPUT_TEST_POLL,
    DINPUT_TEST_GET_DEVICE_STATE,
    DINPUT_TEST_GET_DEVICE_DATA,
    DINPUT_TEST_CREATE_EFFECT,
};

// Which device an injection hits: the keyboard, any device, or a joystick by
// the order of the CreateDevice calls for joysticks (0 for the first since
// the first live DirectInput object was made).
#define DINPUT_TEST_KEYBOARD (-1)
#define DINPUT_TEST_ANY_DEVICE (-2)

// The next `times` calls of that kind on that device return `result` and do nothing else.
void DInputTestFail(DInputTestCall call, int device, HRESULT result, int times = 1);

// A key goes down or up as if the SDL pump had delivered it (scan code 0..255).
void DInputTestKey(int scanCode, BOOL down);

// The keyboard layout gives that key (scan code 1..255) that character (its
// Unicode value, as SDL's key code for it; 0: none), until the reset.
void DInputTestSetKeyCharacter(int scanCode, int character);

// SDL reports that serial number for the pad of that SDL instance id (SDL's
// virtual pads report none), until the reset.
void DInputTestSetPadSerial(int instanceId, const char *serial);

// Whether windows without an SDL window count as the active window (default TRUE).
void DInputTestSetForeground(BOOL foreground);

// What was asked of an effect: "Create" (axes, direction, magnitude), "SetParameters"
// (flags, direction, magnitude), "Start", "Stop", "Release"; joystick as for DInputTestFail;
// rumble the SDL strength given to the device's rumble (-1 when it was not touched).
struct DInputTestEffectCall {
    std::string call;
    int joystick;
    DWORD axes;
    LONG direction[2];
    LONG magnitude;
    DWORD flags;
    int rumble;
};
std::vector<DInputTestEffectCall> DInputTestEffectCalls(void);
void DInputTestClearEffectCalls(void);

// Forgets injections, scripted keys, the layout's characters, the pads' serials, the effect record and the
// foreground setting.
void DInputTestReset(void);
