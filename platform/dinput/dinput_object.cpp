// The DirectInput object: creation, device enumeration and device making, the
// identifiers and standard data formats, and the system keyboard's state kept
// from the window stand-in's SDL pump.
//
// One pump listener serves every keyboard device: it keeps the 256-byte key
// state (always, so a device acquired later sees keys already held) and hands
// each key change to the keyboard devices that buffer events. SDL's joystick,
// game-controller and haptic parts are started by the first DirectInput object
// and stopped with the last one.
#include "dinput_internal.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

const GUID IID_IDirectInput8A = {0xBF798030, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
const GUID GUID_SysKeyboard = {0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_ConstantForce = {0x13541C20, 0x8E33, 0x11D0, {0x9A, 0xD0, 0x00, 0xA0, 0xC9, 0xA0, 0x6E, 0x35}};
const GUID GUID_XAxis = {0xA36D02E0, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_YAxis = {0xA36D02E1, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), 16, DIDF_RELAXIS, 256, 256, nullptr};
const DIDATAFORMAT c_dfDIJoystick = {sizeof(DIDATAFORMAT), 16, DIDF_ABSAXIS, sizeof(DIJOYSTATE), 44, nullptr};

static_assert(sizeof(DIJOYSTATE) == 80, "the standard joystick record is 80 bytes");

namespace {

const Uint32 kSdlParts = SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER;

struct KeyboardState {
    BYTE keys[256] = {};
    std::vector<DInputKeyboardSink *> sinks;
    std::map<Uint32, bool> focus; // SDL window id -> has the keyboard focus
    int objects = 0;              // live DirectInput objects
    bool haptic = false;          // SDL's haptic part was started by us
};

KeyboardState &State()
{
    static KeyboardState state;
    return state;
}

void PumpListener(const SDL_Event *event, void *)
{
    if (event->type == SDL_KEYDOWN || event->type == SDL_KEYUP) {
        if (event->key.repeat)
            return; // DirectInput reports a key once, however long it is held
        int code = DInputKeyFromSDLScancode(event->key.keysym.scancode);
        if (code != 0)
            DInputKeyEvent(code, event->type == SDL_KEYDOWN);
    } else if (event->type == SDL_WINDOWEVENT) {
        DInputNoteFocusEvent(*event);
    }
}

class CDirectInput final : public IDirectInput8A {
public:
    ULONG AddRef() override { return ++m_References; }
    ULONG Release() override
    {
        ULONG left = --m_References;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT CreateDevice(const GUID &instance, IDirectInputDevice8A **device, void *outer) override
    {
        if (device == nullptr)
            return DIERR_INVALIDPARAM;
        *device = nullptr;
        if (outer != nullptr)
            return DIERR_NOINTERFACE;
        if (DInputSameGuid(instance, GUID_SysKeyboard))
            return DInputCreateKeyboard(device);
        SDL_JoystickID id;
        if (DInputJoystickFromGuid(instance, &id))
            return DInputCreateJoystick(id, device);
        return DIERR_DEVICENOTREG;
    }

    HRESULT EnumDevices(DWORD deviceClass, LPDIENUMDEVICESCALLBACKA callback, void *context, DWORD) override
    {
        if (callback == nullptr)
            return DIERR_INVALIDPARAM;
        if (deviceClass != DI8DEVCLASS_GAMECTRL && deviceClass != DI8DEVCLASS_ALL)
            return DI_OK; // no mice or other classes on this platform
        if (deviceClass == DI8DEVCLASS_ALL) {
            DIDEVICEINSTANCEA keyboard{};
            keyboard.dwSize = sizeof(keyboard);
            keyboard.guidInstance = GUID_SysKeyboard;
            keyboard.guidProduct = GUID_SysKeyboard;
            keyboard.dwDevType = DI8DEVTYPE_KEYBOARD;
            std::strcpy(keyboard.tszInstanceName, "Keyboard");
            std::strcpy(keyboard.tszProductName, "Keyboard");
            if (callback(&keyboard, context) == DIENUM_STOP)
                return DI_OK;
        }
        SDL_JoystickUpdate(); // notices joysticks attached since the last look
        int count = SDL_NumJoysticks();
        for (int i = 0; i < count; i++) {
            DIDEVICEINSTANCEA joystick{};
            joystick.dwSize = sizeof(joystick);
            joystick.guidInstance = DInputJoystickGuid(SDL_JoystickGetDeviceInstanceID(i));
            joystick.guidProduct = joystick.guidInstance;
            joystick.dwDevType = SDL_IsGameController(i) ? DI8DEVTYPE_GAMEPAD : DI8DEVTYPE_JOYSTICK;
            const char *name = SDL_JoystickNameForIndex(i);
            SDL_strlcpy(joystick.tszInstanceName, name ? name : "Joystick", DI_MAXNAME);
            SDL_strlcpy(joystick.tszProductName, name ? name : "Joystick", DI_MAXNAME);
            joystick.wUsagePage = 1;
            joystick.wUsage = joystick.dwDevType == DI8DEVTYPE_GAMEPAD ? 5 : 4;
            if (callback(&joystick, context) == DIENUM_STOP)
                break;
        }
        return DI_OK;
    }

    ~CDirectInput() override
    {
        KeyboardState &s = State();
        if (--s.objects == 0) {
            Win32RemovePumpListener(PumpListener, nullptr);
            if (s.haptic)
                SDL_QuitSubSystem(SDL_INIT_HAPTIC);
            s.haptic = false;
        }
        SDL_QuitSubSystem(kSdlParts);
    }

private:
    ULONG m_References = 1;
};

} // namespace

HRESULT DirectInput8Create(HINSTANCE, DWORD version, const GUID &interfaceId, void **out, void *outer)
{
    if (out == nullptr)
        return DIERR_INVALIDPARAM;
    *out = nullptr;
    if (version < DIRECTINPUT_VERSION)
        return DIERR_OLDDIRECTINPUTVERSION;
    if (version > DIRECTINPUT_VERSION)
        return DIERR_BETADIRECTINPUTVERSION;
    if (!DInputSameGuid(interfaceId, IID_IDirectInput8A) || outer != nullptr)
        return DIERR_NOINTERFACE;
    HRESULT injected = DInputTestInjected(DINPUT_TEST_CREATE, DINPUT_TEST_ANY_DEVICE);
    if (injected != S_OK)
        return injected;
    // Whether the window is active is this layer's own question (foreground devices);
    // SDL must not drop joystick movement while no SDL window has the keyboard focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(kSdlParts) != 0)
        return DIERR_GENERIC;
    KeyboardState &s = State();
    if (s.objects++ == 0) {
        DInputTestResetOrdinals();
        // Joystick state is read on demand (SDL_JoystickUpdate in Poll): no events to queue.
        SDL_JoystickEventState(SDL_IGNORE);
        SDL_GameControllerEventState(SDL_IGNORE);
        s.haptic = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0; // none is no error: no force feedback
        Win32AddPumpListener(PumpListener, nullptr);
    }
    *out = static_cast<IDirectInput8A *>(new CDirectInput);
    return DI_OK;
}

const BYTE *DInputKeyState() { return State().keys; }

void DInputKeyEvent(int scanCode, bool down)
{
    if (scanCode < 0 || scanCode > 255)
        return;
    KeyboardState &s = State();
    BYTE value = down ? 0x80 : 0x00;
    if (s.keys[scanCode] == value)
        return;
    s.keys[scanCode] = value;
    DWORD now = timeGetTime();
    std::vector<DInputKeyboardSink *> sinks = s.sinks;
    for (DInputKeyboardSink *sink : sinks)
        sink->OnKey(scanCode, down, now);
}

void DInputAddKeyboardSink(DInputKeyboardSink *sink)
{
    std::vector<DInputKeyboardSink *> &sinks = State().sinks;
    if (std::find(sinks.begin(), sinks.end(), sink) == sinks.end())
        sinks.push_back(sink);
}

void DInputRemoveKeyboardSink(DInputKeyboardSink *sink)
{
    std::vector<DInputKeyboardSink *> &sinks = State().sinks;
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

void DInputNoteFocusEvent(const SDL_Event &event)
{
    if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
        State().focus[event.window.windowID] = true;
    else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        State().focus[event.window.windowID] = false;
    else if (event.window.event == SDL_WINDOWEVENT_CLOSE)
        State().focus.erase(event.window.windowID);
}

bool DInputValidCooperativeLevel(HWND window, DWORD flags)
{
    bool oneAccess = ((flags & DISCL_EXCLUSIVE) != 0) != ((flags & DISCL_NONEXCLUSIVE) != 0);
    bool oneTime = ((flags & DISCL_FOREGROUND) != 0) != ((flags & DISCL_BACKGROUND) != 0);
    return oneAccess && oneTime && window != nullptr;
}

bool DInputWindowHasFocus(HWND window)
{
    if (window == nullptr)
        return false;
    SDL_Window *sdl = static_cast<SDL_Window *>(Win32WindowGetSDLWindow(window));
    if (sdl == nullptr)
        return DInputTestForeground();
    auto found = State().focus.find(SDL_GetWindowID(sdl));
    if (found != State().focus.end())
        return found->second;
    return (SDL_GetWindowFlags(sdl) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void DInputResetKeyboardForTests()
{
    KeyboardState &s = State();
    std::memset(s.keys, 0, sizeof(s.keys));
    s.focus.clear();
}
