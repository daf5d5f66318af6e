// Shared inside the DirectInput stand-in: the system keyboard's state fed by
// the pump, the test controls' hooks, and the device makers.
#pragma once

#include "dinput.h"
#include "dinput_testctl.h"

#include <SDL.h>

#include <string>

// The keyboard every keyboard device reads: bit 7 per scan code, kept from the
// pump's key events whether or not a device is acquired.
struct DInputKeyboardSink {
    virtual void OnKey(int scanCode, bool down, DWORD time) = 0;

protected:
    ~DInputKeyboardSink() = default;
};
const BYTE *DInputKeyState();
void DInputKeyEvent(int scanCode, bool down);
void DInputAddKeyboardSink(DInputKeyboardSink *sink);
void DInputRemoveKeyboardSink(DInputKeyboardSink *sink);
void DInputResetKeyboardForTests();

// True while the window counts as the active one (foreground devices read only then).
bool DInputWindowHasFocus(HWND window);
// The focus of SDL windows, as their events report it.
void DInputNoteFocusEvent(const SDL_Event &event);

// True for cooperative-level flags naming exactly one access mode (exclusive or not) and one
// time (foreground or background), with a window.
bool DInputValidCooperativeLevel(HWND window, DWORD flags);

// The injected result for this call on this device, S_OK when none is due.
HRESULT DInputTestInjected(DInputTestCall call, int device);
// True, with the character, when a test set what the layout gives that key.
bool DInputTestKeyCharacter(int scanCode, int *character);
// True, with the serial, when a test set the serial of that pad.
bool DInputTestPadSerial(SDL_JoystickID id, std::string *serial);
void DInputTestRecordEffect(const DInputTestEffectCall &call);
bool DInputTestForeground();
void DInputTestResetOrdinals();
int DInputTestNextJoystickOrdinal();

// Device makers (CreateDevice).
HRESULT DInputCreateKeyboard(IDirectInputDevice8A **device);
HRESULT DInputCreateJoystick(SDL_JoystickID id, IDirectInputDevice8A **device);

// The instance GUID that names an SDL joystick, and back.
GUID DInputJoystickGuid(SDL_JoystickID id);
bool DInputJoystickFromGuid(const GUID &guid, SDL_JoystickID *id);
