// Game controllers: SDL joysticks, opened as SDL game controllers where SDL
// knows the device (then the left stick is X and Y, the triggers Z and Rz,
// the right stick Rx and Ry, the pad's buttons 0 up in SDL's order and its
// d-pad hat 0), else as plain joysticks (axes, hats and buttons in SDL's
// order). Axes are scaled into each axis's range with its dead zone; at rest
// an axis reports the range's centre (128 for 0 to 255).
//
// A pad unplugged reads as lost; SDL gives it a new instance when it is
// plugged in again, so acquiring a device whose pad is gone looks for an
// attached pad of the same kind (SDL's device GUID) that no other device
// holds and reads that one from then on, as DirectInput gives a pad plugged
// back to the device it left. Where SDL reports the pads' serial numbers, a
// pad goes back to the device that had it: one whose serial another device
// lost waits for that device. Pads without one (SDL's virtual pads, and pads
// whose driver reads none) cannot be told from another of their kind, so the
// first device to look takes the first such pad; their device paths are no
// help, as the system hands the numbers in them out again on plugging.
//
// The constant-force effect is an SDL haptic constant effect where the device
// has one, else SDL rumble with the magnitude as the motors' strength. A
// device with neither has no force-feedback actuators, so it gets no effect.
#include "dinput_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

const Uint32 kSdlParts = SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER;
const int kAxes = 8; // X, Y, Z, Rx, Ry, Rz, two sliders: one per LONG at the record's start
const Uint32 kRumbleMs = 0xFFFF;      // SDL's longest rumble; renewed while the effect runs
const Uint32 kRumbleRenewMs = 30000;

struct AxisSetting {
    LONG min = 0;
    LONG max = 65535;
    DWORD deadZone = 0; // 0 .. 10000 of the half range
};

class CJoystick;

// Opens SDL's device `index` as a game controller where SDL knows it (then
// *controller is set), else as a plain joystick; null when it cannot be opened.
SDL_Joystick *OpenPad(int index, SDL_GameController **controller)
{
    *controller = SDL_IsGameController(index) ? SDL_GameControllerOpen(index) : nullptr;
    return *controller != nullptr ? SDL_GameControllerGetJoystick(*controller) : SDL_JoystickOpen(index);
}

// The serial number SDL reports for an open pad; "" when it has none.
std::string PadSerial(SDL_Joystick *joystick)
{
    std::string serial;
    if (DInputTestPadSerial(SDL_JoystickInstanceID(joystick), &serial))
        return serial;
    const char *reported = SDL_JoystickGetSerial(joystick);
    return reported != nullptr ? reported : "";
}

// The serial of SDL's device `index`, read by opening it for a moment.
std::string DeviceSerial(int index)
{
    SDL_Joystick *joystick = SDL_JoystickOpen(index);
    if (joystick == nullptr)
        return "";
    std::string serial = PadSerial(joystick);
    SDL_JoystickClose(joystick);
    return serial;
}

// Every joystick device alive, so a pad plugged back goes to none that still has its own.
std::vector<CJoystick *> &LiveJoysticks()
{
    static std::vector<CJoystick *> live;
    return live;
}

class CEffect final : public IDirectInputEffect {
public:
    CEffect(CJoystick *device, int ordinal, const DIEFFECT &effect);

    ULONG AddRef() override { return ++m_References; }
    ULONG Release() override;
    HRESULT SetParameters(const DIEFFECT *effect, DWORD flags) override;
    HRESULT Start(DWORD iterations, DWORD flags) override;
    HRESULT Stop() override;

    // Keeps a running rumble going past SDL's longest duration.
    void Renew();

private:
    ~CEffect() override;
    void Take(const DIEFFECT &effect, DWORD flags);
    void Record(const char *call, DWORD flags, int rumble);
    int Strength() const;
    void Apply();

    ULONG m_References = 1;
    CJoystick *m_Device;
    int m_Ordinal;
    DWORD m_Axes = 0;
    LONG m_Direction[2] = {};
    LONG m_Magnitude = 0;
    bool m_Running = false;
    int m_HapticEffect = -1;
    Uint32 m_RumbleStarted = 0;
};

class CJoystick final : public IDirectInputDevice8A {
public:
    CJoystick(SDL_Joystick *joystick, SDL_GameController *controller, int ordinal)
        : m_Joystick(joystick), m_Controller(controller), m_Guid(SDL_JoystickGetGUID(joystick)), m_Ordinal(ordinal)
    {
        LiveJoysticks().push_back(this);
        // SDL's parts stay up while a device lives, even past its DirectInput object.
        SDL_InitSubSystem(kSdlParts);
        if (SDL_WasInit(SDL_INIT_HAPTIC) && SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0) {
            m_HapticPart = true;
            if (SDL_JoystickIsHaptic(joystick) == SDL_TRUE)
                m_Haptic = SDL_HapticOpenFromJoystick(joystick);
        }
        if (m_Haptic != nullptr && (SDL_HapticQuery(m_Haptic) & SDL_HAPTIC_CONSTANT) == 0) {
            SDL_HapticClose(m_Haptic); // no constant force there: rumble instead
            m_Haptic = nullptr;
        }
    }

    ULONG AddRef() override { return ++m_References; }
    ULONG Release() override
    {
        ULONG left = --m_References;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT SetDataFormat(const DIDATAFORMAT *format) override
    {
        HRESULT injected = DInputTestInjected(DINPUT_TEST_SET_DATA_FORMAT, m_Ordinal);
        if (injected != S_OK)
            return injected;
        if (m_Acquired)
            return DIERR_ACQUIRED;
        if (format == nullptr || format->dwDataSize != sizeof(DIJOYSTATE))
            return DIERR_INVALIDPARAM;
        m_HasFormat = true;
        return DI_OK;
    }

    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override
    {
        HRESULT injected = DInputTestInjected(DINPUT_TEST_SET_COOPERATIVE_LEVEL, m_Ordinal);
        if (injected != S_OK)
            return injected;
        if (!DInputValidCooperativeLevel(window, flags))
            return DIERR_INVALIDPARAM;
        m_Window = window;
        m_Flags = flags;
        return DI_OK;
    }

    HRESULT SetProperty(const GUID *property, const DIPROPHEADER *header) override
    {
        HRESULT injected = DInputTestInjected(DINPUT_TEST_SET_PROPERTY, m_Ordinal);
        if (injected != S_OK)
            return injected;
        if (header == nullptr || header->dwHeaderSize != sizeof(DIPROPHEADER))
            return DIERR_INVALIDPARAM;
        if (m_Acquired)
            return DIERR_ACQUIRED;
        if (property == DIPROP_BUFFERSIZE)
            return DI_OK; // nothing is buffered for joysticks
        AxisSetting *axis = AxisAt(header);
        if (axis == nullptr)
            return DIERR_INVALIDPARAM;
        if (property == DIPROP_RANGE && header->dwSize == sizeof(DIPROPRANGE)) {
            const DIPROPRANGE *range = reinterpret_cast<const DIPROPRANGE *>(header);
            if (range->lMin >= range->lMax)
                return DIERR_INVALIDPARAM;
            for (int i = 0; i < kAxes; i++) {
                if (header->dwHow == DIPH_DEVICE || &m_AxisSettings[i] == axis) {
                    m_AxisSettings[i].min = range->lMin;
                    m_AxisSettings[i].max = range->lMax;
                }
            }
            return DI_OK;
        }
        if (property == DIPROP_DEADZONE && header->dwSize == sizeof(DIPROPDWORD)) {
            DWORD value = reinterpret_cast<const DIPROPDWORD *>(header)->dwData;
            if (value > 10000)
                return DIERR_INVALIDPARAM;
            for (int i = 0; i < kAxes; i++) {
                if (header->dwHow == DIPH_DEVICE || &m_AxisSettings[i] == axis)
                    m_AxisSettings[i].deadZone = value;
            }
            return DI_OK;
        }
        return DIERR_UNSUPPORTED;
    }

    HRESULT Acquire() override
    {
        HRESULT injected = DInputTestInjected(DINPUT_TEST_ACQUIRE, m_Ordinal);
        if (injected != S_OK)
            return injected;
        if (!m_HasFormat)
            return DIERR_INVALIDPARAM;
        if (m_Window == nullptr)
            return DIERR_NOTINITIALIZED;
        if (!InForeground())
            return DIERR_OTHERAPPHASPRIO;
        if (SDL_JoystickGetAttached(m_Joystick) != SDL_TRUE && !PlugBackIn())
            return DIERR_INPUTLOST; // unplugged, and not back yet
        if (m_Acquired)
            return DI_NOEFFECT;
        m_Acquired = true;
        return DI_OK;
    }

    HRESULT Unacquire() override
    {
        if (!m_Acquired)
            return DI_NOEFFECT;
        m_Acquired = false;
        return DI_OK;
    }

    HRESULT Poll() override
    {
        HRESULT injected = DInputTestInjected(DINPUT_TEST_POLL, m_Ordinal);
        if (injected != S_OK)
            return injected;
        HRESULT acquired = CheckAcquired();
        if (FAILED(acquired))
            return acquired;
        SDL_JoystickUpdate();
        if (m_Effect != nullptr)
            m_Effect->Renew();
        return DI_OK;
    }

    HRESULT GetDeviceState(DWORD size, void *data) override
    {
        HRESULT injected = DInputTestInjected(DINPUT_TEST_GET_DEVICE_STATE, m_Ordinal);
        if (injected != S_OK) {
            if (injected == DIERR_INPUTLOST)
                m_Acquired = false;
            return injected;
        }
        if (data == nullptr || size != sizeof(DIJOYSTATE))
            return DIERR_INVALIDPARAM;
        HRESULT acquired = CheckAcquired();
        if (FAILED(acquired))
            return acquired;
        if (SDL_JoystickGetAttached(m_Joystick) != SDL_TRUE) {
            m_Acquired = false; // unplugged
            return DIERR_INPUTLOST;
        }
        Read(*static_cast<DIJOYSTATE *>(data));
        return DI_OK;
    }

    HRESULT GetDeviceData(DWORD, DIDEVICEOBJECTDATA *, DWORD *count, DWORD) override
    {
        if (count != nullptr)
            *count = 0;
        return DI_OK;
    }

    HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, void *context, DWORD flags) override
    {
        if (callback == nullptr)
            return DIERR_INVALIDPARAM;
        bool actuatorsOnly = (flags & DIDFT_FFACTUATOR) != 0;
        DWORD kinds = flags & 0xFF;
        if (kinds == DIDFT_ALL || (kinds & DIDFT_AXIS) != 0) {
            int axes = actuatorsOnly ? ActuatorAxes() : AxisCount();
            static const GUID *const kTypes[2] = {&GUID_XAxis, &GUID_YAxis};
            for (int i = 0; i < axes && i < kAxes; i++) {
                DIDEVICEOBJECTINSTANCEA object{};
                object.dwSize = sizeof(object);
                object.guidType = i < 2 ? *kTypes[i] : GUID{};
                object.dwOfs = (DWORD)i * 4;
                object.dwType = DIDFT_ABSAXIS | (i < ActuatorAxes() ? DIDFT_FFACTUATOR : 0);
                object.dwFlags = i < ActuatorAxes() ? DIDOI_FFACTUATOR : 0;
                SDL_snprintf(object.tszName, DI_MAXNAME, "Axis %d", i);
                if (callback(&object, context) == DIENUM_STOP)
                    return DI_OK;
            }
        }
        if (!actuatorsOnly && (kinds == DIDFT_ALL || (kinds & DIDFT_BUTTON) != 0)) {
            for (int i = 0; i < ButtonCount(); i++) {
                DIDEVICEOBJECTINSTANCEA object{};
                object.dwSize = sizeof(object);
                object.dwOfs = DIJOFS_BUTTON(i);
                object.dwType = DIDFT_BUTTON;
                SDL_snprintf(object.tszName, DI_MAXNAME, "Button %d", i);
                if (callback(&object, context) == DIENUM_STOP)
                    return DI_OK;
            }
        }
        return DI_OK;
    }

    HRESULT CreateEffect(const GUID &kind, const DIEFFECT *effect, IDirectInputEffect **out, void *outer) override
    {
        if (out == nullptr)
            return DIERR_INVALIDPARAM;
        *out = nullptr;
        HRESULT injected = DInputTestInjected(DINPUT_TEST_CREATE_EFFECT, m_Ordinal);
        if (injected != S_OK)
            return injected;
        if (outer != nullptr || effect == nullptr || effect->dwSize != sizeof(DIEFFECT))
            return DIERR_INVALIDPARAM;
        if (!DInputSameGuid(kind, GUID_ConstantForce) || ActuatorAxes() == 0)
            return DIERR_UNSUPPORTED;
        if (effect->cAxes == 0 || effect->cAxes > (DWORD)ActuatorAxes() || effect->rgdwAxes == nullptr)
            return DIERR_INVALIDPARAM;
        CEffect *made = new CEffect(this, m_Ordinal, *effect);
        m_Effect = made;
        *out = made;
        return DI_OK;
    }

    SDL_Joystick *Joystick() const { return m_Joystick; }
    SDL_Haptic *Haptic() const { return m_Haptic; }
    void Forget(CEffect *effect)
    {
        if (m_Effect == effect)
            m_Effect = nullptr;
    }

private:
    ~CJoystick() override
    {
        std::vector<CJoystick *> &live = LiveJoysticks();
        live.erase(std::remove(live.begin(), live.end(), this), live.end());
        CloseDevice();
        if (m_HapticPart)
            SDL_QuitSubSystem(SDL_INIT_HAPTIC);
        SDL_QuitSubSystem(kSdlParts);
    }

    void CloseDevice()
    {
        if (m_Haptic != nullptr)
            SDL_HapticClose(m_Haptic);
        m_Haptic = nullptr;
        if (m_Controller != nullptr)
            SDL_GameControllerClose(m_Controller);
        else
            SDL_JoystickClose(m_Joystick);
        m_Controller = nullptr;
    }

    // Takes an attached pad of this device's kind that no other device holds,
    // in place of the one that was unplugged: its own (by serial) first, else
    // the first whose serial no other unplugged device had; false when there
    // is none. The pad plugged back gets no haptic force: rumble stands in for it.
    bool PlugBackIn()
    {
        SDL_JoystickUpdate(); // notices pads plugged in since the last look
        const std::string own = PadSerial(m_Joystick); // SDL keeps it past the unplugging
        int chosen = -1;
        for (int i = 0; i < SDL_NumJoysticks(); i++) {
            SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(i);
            if (std::memcmp(&guid, &m_Guid, sizeof(guid)) != 0 || HeldByAnother(SDL_JoystickGetDeviceInstanceID(i)))
                continue;
            const std::string serial = DeviceSerial(i);
            if (!serial.empty() && serial == own) {
                chosen = i;
                break;
            }
            if (chosen < 0 && !LostByAnother(serial))
                chosen = i;
        }
        SDL_GameController *controller = nullptr;
        SDL_Joystick *joystick = chosen >= 0 ? OpenPad(chosen, &controller) : nullptr;
        if (joystick == nullptr)
            return false;
        CloseDevice();
        m_Joystick = joystick;
        m_Controller = controller;
        return true;
    }

    // Whether another device of this kind whose pad is unplugged had that serial.
    bool LostByAnother(const std::string &serial) const
    {
        if (serial.empty())
            return false;
        for (const CJoystick *other : LiveJoysticks()) {
            if (other != this && SDL_JoystickGetAttached(other->m_Joystick) != SDL_TRUE &&
                std::memcmp(&other->m_Guid, &m_Guid, sizeof(m_Guid)) == 0 && PadSerial(other->m_Joystick) == serial)
                return true;
        }
        return false;
    }

    bool HeldByAnother(SDL_JoystickID id) const
    {
        for (const CJoystick *other : LiveJoysticks()) {
            if (other != this && SDL_JoystickInstanceID(other->m_Joystick) == id)
                return true;
        }
        return false;
    }

    bool InForeground() const { return (m_Flags & DISCL_FOREGROUND) == 0 || DInputWindowHasFocus(m_Window); }

    HRESULT CheckAcquired()
    {
        if (!m_Acquired)
            return DIERR_NOTACQUIRED;
        if (!InForeground()) {
            m_Acquired = false;
            return DIERR_INPUTLOST;
        }
        return DI_OK;
    }

    AxisSetting *AxisAt(const DIPROPHEADER *header)
    {
        if (header->dwHow == DIPH_DEVICE)
            return header->dwObj == 0 ? &m_AxisSettings[0] : nullptr;
        if (header->dwHow != DIPH_BYOFFSET || header->dwObj % 4 != 0 || header->dwObj / 4 >= (DWORD)kAxes)
            return nullptr;
        return &m_AxisSettings[header->dwObj / 4];
    }

    int AxisCount() const
    {
        if (m_Controller != nullptr)
            return 6;
        int count = SDL_JoystickNumAxes(m_Joystick);
        return count < kAxes ? count : kAxes;
    }

    int ButtonCount() const
    {
        int count = m_Controller != nullptr ? (int)SDL_CONTROLLER_BUTTON_MAX : SDL_JoystickNumButtons(m_Joystick);
        return count < 32 ? count : 32;
    }

    // Axes that carry force: the haptic device's (at most X and Y), or both for rumble.
    int ActuatorAxes() const
    {
        if (m_Haptic != nullptr) {
            int axes = SDL_HapticNumAxes(m_Haptic);
            return axes < 1 ? 1 : (axes > 2 ? 2 : axes);
        }
        return SDL_JoystickHasRumble(m_Joystick) == SDL_TRUE ? 2 : 0;
    }

    LONG Scale(int axis, int raw) const
    {
        const AxisSetting &s = m_AxisSettings[axis];
        int64_t centre = (int64_t)s.min + ((int64_t)s.max - s.min + 1) / 2;
        double value = raw < 0 ? raw / 32768.0 : raw / 32767.0;
        double size = std::fabs(value);
        double dead = s.deadZone / 10000.0;
        if (size <= dead || dead >= 1.0)
            return (LONG)centre;
        double share = (size - dead) / (1.0 - dead);
        if (value > 0)
            return (LONG)(centre + std::llround(share * (double)(s.max - centre)));
        return (LONG)(centre - std::llround(share * (double)(centre - s.min)));
    }

    static DWORD HatAngle(Uint8 hat)
    {
        switch (hat) {
        case SDL_HAT_UP: return 0;
        case SDL_HAT_RIGHTUP: return 4500;
        case SDL_HAT_RIGHT: return 9000;
        case SDL_HAT_RIGHTDOWN: return 13500;
        case SDL_HAT_DOWN: return 18000;
        case SDL_HAT_LEFTDOWN: return 22500;
        case SDL_HAT_LEFT: return 27000;
        case SDL_HAT_LEFTUP: return 31500;
        default: return 0xFFFFFFFF;
        }
    }

    void Read(DIJOYSTATE &state) const
    {
        std::memset(&state, 0, sizeof(state));
        LONG *axes = &state.lX; // the record starts with its eight axis values
        for (int i = 0; i < 4; i++)
            state.rgdwPOV[i] = 0xFFFFFFFF;
        if (m_Controller != nullptr) {
            static const SDL_GameControllerAxis kOrder[6] = {
                SDL_CONTROLLER_AXIS_LEFTX,  SDL_CONTROLLER_AXIS_LEFTY,  SDL_CONTROLLER_AXIS_TRIGGERLEFT,
                SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY, SDL_CONTROLLER_AXIS_TRIGGERRIGHT};
            for (int i = 0; i < 6; i++)
                axes[i] = Scale(i, SDL_GameControllerGetAxis(m_Controller, kOrder[i]));
            for (int b = 0; b < ButtonCount(); b++) {
                if (SDL_GameControllerGetButton(m_Controller, (SDL_GameControllerButton)b))
                    state.rgbButtons[b] = 0x80;
            }
            Uint8 hat = 0;
            if (SDL_GameControllerGetButton(m_Controller, SDL_CONTROLLER_BUTTON_DPAD_UP))
                hat |= SDL_HAT_UP;
            if (SDL_GameControllerGetButton(m_Controller, SDL_CONTROLLER_BUTTON_DPAD_DOWN))
                hat |= SDL_HAT_DOWN;
            if (SDL_GameControllerGetButton(m_Controller, SDL_CONTROLLER_BUTTON_DPAD_LEFT))
                hat |= SDL_HAT_LEFT;
            if (SDL_GameControllerGetButton(m_Controller, SDL_CONTROLLER_BUTTON_DPAD_RIGHT))
                hat |= SDL_HAT_RIGHT;
            state.rgdwPOV[0] = HatAngle(hat);
            return;
        }
        for (int i = 0; i < AxisCount(); i++)
            axes[i] = Scale(i, SDL_JoystickGetAxis(m_Joystick, i));
        int hats = SDL_JoystickNumHats(m_Joystick);
        for (int i = 0; i < hats && i < 4; i++)
            state.rgdwPOV[i] = HatAngle(SDL_JoystickGetHat(m_Joystick, i));
        for (int b = 0; b < ButtonCount(); b++) {
            if (SDL_JoystickGetButton(m_Joystick, b))
                state.rgbButtons[b] = 0x80;
        }
    }

    ULONG m_References = 1;
    SDL_Joystick *m_Joystick;
    SDL_GameController *m_Controller; // null for a plain joystick
    SDL_JoystickGUID m_Guid;          // the kind of pad, to know it when it is plugged back
    SDL_Haptic *m_Haptic = nullptr;   // only when it plays a constant force
    bool m_HapticPart = false;        // SDL's haptic part is held by this device
    int m_Ordinal;
    bool m_HasFormat = false;
    bool m_Acquired = false;
    HWND m_Window = nullptr;
    DWORD m_Flags = 0;
    AxisSetting m_AxisSettings[kAxes];
    CEffect *m_Effect = nullptr; // the last effect made, not owned
};

CEffect::CEffect(CJoystick *device, int ordinal, const DIEFFECT &effect) : m_Device(device), m_Ordinal(ordinal)
{
    m_Device->AddRef();
    m_Axes = effect.cAxes;
    Take(effect, DIEP_DIRECTION | DIEP_TYPESPECIFICPARAMS);
    if (m_Device->Haptic() != nullptr) {
        SDL_HapticEffect haptic{};
        haptic.type = SDL_HAPTIC_CONSTANT;
        haptic.constant.direction.type = SDL_HAPTIC_CARTESIAN;
        haptic.constant.length = SDL_HAPTIC_INFINITY;
        m_HapticEffect = SDL_HapticNewEffect(m_Device->Haptic(), &haptic);
    }
    Record("Create", 0, -1);
}

CEffect::~CEffect()
{
    if (m_HapticEffect >= 0)
        SDL_HapticDestroyEffect(m_Device->Haptic(), m_HapticEffect);
    else if (m_Running)
        SDL_JoystickRumble(m_Device->Joystick(), 0, 0, 0);
    m_Device->Forget(this);
    m_Device->Release();
}

ULONG CEffect::Release()
{
    ULONG left = --m_References;
    if (left == 0) {
        Record("Release", 0, -1);
        delete this;
    }
    return left;
}

void CEffect::Take(const DIEFFECT &effect, DWORD flags)
{
    if ((flags & DIEP_DIRECTION) != 0 && effect.rglDirection != nullptr) {
        for (DWORD i = 0; i < m_Axes && i < 2; i++)
            m_Direction[i] = effect.rglDirection[i];
    }
    if ((flags & DIEP_TYPESPECIFICPARAMS) != 0 && effect.lpvTypeSpecificParams != nullptr &&
        effect.cbTypeSpecificParams == sizeof(DICONSTANTFORCE))
        m_Magnitude = static_cast<const DICONSTANTFORCE *>(effect.lpvTypeSpecificParams)->lMagnitude;
}

// The magnitude as SDL's 0..0xFFFF strength.
int CEffect::Strength() const
{
    int64_t magnitude = m_Magnitude < 0 ? -(int64_t)m_Magnitude : m_Magnitude;
    if (magnitude > DI_FFNOMINALMAX)
        magnitude = DI_FFNOMINALMAX;
    return (int)(magnitude * 0xFFFF / DI_FFNOMINALMAX);
}

void CEffect::Apply()
{
    if (m_HapticEffect >= 0) {
        SDL_HapticEffect haptic{};
        haptic.type = SDL_HAPTIC_CONSTANT;
        haptic.constant.direction.type = SDL_HAPTIC_CARTESIAN;
        haptic.constant.direction.dir[0] = m_Direction[0];
        haptic.constant.direction.dir[1] = m_Direction[1];
        haptic.constant.length = SDL_HAPTIC_INFINITY;
        LONG level = m_Magnitude > 10000 ? 10000 : (m_Magnitude < -10000 ? -10000 : m_Magnitude);
        haptic.constant.level = (Sint16)(level * 32767 / 10000);
        SDL_HapticUpdateEffect(m_Device->Haptic(), m_HapticEffect, &haptic);
    }
}

HRESULT CEffect::SetParameters(const DIEFFECT *effect, DWORD flags)
{
    if (effect == nullptr)
        return DIERR_INVALIDPARAM;
    Take(*effect, flags);
    Apply();
    int rumble = -1;
    if ((flags & DIEP_START) != 0) {
        m_Running = true;
        if (m_HapticEffect >= 0) {
            SDL_HapticRunEffect(m_Device->Haptic(), m_HapticEffect, 1);
        } else {
            rumble = Strength();
            SDL_JoystickRumble(m_Device->Joystick(), (Uint16)rumble, (Uint16)rumble, kRumbleMs);
            m_RumbleStarted = SDL_GetTicks();
        }
    } else if (m_Running && m_HapticEffect < 0) {
        rumble = Strength();
        SDL_JoystickRumble(m_Device->Joystick(), (Uint16)rumble, (Uint16)rumble, kRumbleMs);
    }
    Record("SetParameters", flags, rumble);
    return DI_OK;
}

HRESULT CEffect::Start(DWORD iterations, DWORD)
{
    m_Running = true;
    int rumble = -1;
    if (m_HapticEffect >= 0) {
        SDL_HapticRunEffect(m_Device->Haptic(), m_HapticEffect, iterations == INFINITE ? SDL_HAPTIC_INFINITY : iterations);
    } else {
        rumble = Strength();
        SDL_JoystickRumble(m_Device->Joystick(), (Uint16)rumble, (Uint16)rumble, kRumbleMs);
        m_RumbleStarted = SDL_GetTicks();
    }
    Record("Start", 0, rumble);
    return DI_OK;
}

HRESULT CEffect::Stop()
{
    int rumble = -1;
    if (m_HapticEffect >= 0) {
        SDL_HapticStopEffect(m_Device->Haptic(), m_HapticEffect);
    } else {
        rumble = 0;
        SDL_JoystickRumble(m_Device->Joystick(), 0, 0, 0);
    }
    m_Running = false;
    Record("Stop", 0, rumble);
    return DI_OK;
}

void CEffect::Renew()
{
    if (!m_Running || m_HapticEffect >= 0 || SDL_GetTicks() - m_RumbleStarted < kRumbleRenewMs)
        return;
    int strength = Strength();
    SDL_JoystickRumble(m_Device->Joystick(), (Uint16)strength, (Uint16)strength, kRumbleMs);
    m_RumbleStarted = SDL_GetTicks();
}

void CEffect::Record(const char *call, DWORD flags, int rumble)
{
    DInputTestEffectCall entry;
    entry.call = call;
    entry.joystick = m_Ordinal;
    entry.axes = m_Axes;
    entry.direction[0] = m_Direction[0];
    entry.direction[1] = m_Direction[1];
    entry.magnitude = m_Magnitude;
    entry.flags = flags;
    entry.rumble = rumble;
    DInputTestRecordEffect(entry);
}

} // namespace

// Joystick instance GUIDs: "JOY" and the SDL instance id.
GUID DInputJoystickGuid(SDL_JoystickID id)
{
    GUID guid = {0x4A4F5900, 0x0000, 0x0000, {0x80, 0x00, 0, 0, 0, 0, 0, 0}};
    Uint32 value = (Uint32)id;
    guid.Data4[4] = (BYTE)(value & 0xFF);
    guid.Data4[5] = (BYTE)((value >> 8) & 0xFF);
    guid.Data4[6] = (BYTE)((value >> 16) & 0xFF);
    guid.Data4[7] = (BYTE)((value >> 24) & 0xFF);
    return guid;
}

bool DInputJoystickFromGuid(const GUID &guid, SDL_JoystickID *id)
{
    if (guid.Data1 != 0x4A4F5900 || guid.Data2 != 0 || guid.Data3 != 0 || guid.Data4[0] != 0x80)
        return false;
    *id = (SDL_JoystickID)((Uint32)guid.Data4[4] | (Uint32)guid.Data4[5] << 8 | (Uint32)guid.Data4[6] << 16 |
                           (Uint32)guid.Data4[7] << 24);
    return true;
}

HRESULT DInputCreateJoystick(SDL_JoystickID id, IDirectInputDevice8A **device)
{
    int index = -1;
    for (int i = 0; i < SDL_NumJoysticks(); i++) {
        if (SDL_JoystickGetDeviceInstanceID(i) == id)
            index = i;
    }
    if (index < 0)
        return DIERR_DEVICENOTREG; // unplugged since the enumeration
    int ordinal = DInputTestNextJoystickOrdinal();
    HRESULT injected = DInputTestInjected(DINPUT_TEST_CREATE_DEVICE, ordinal);
    if (injected != S_OK)
        return injected;
    SDL_GameController *controller = nullptr;
    SDL_Joystick *joystick = OpenPad(index, &controller);
    if (joystick == nullptr)
        return DIERR_DEVICENOTREG;
    *device = new CJoystick(joystick, controller, ordinal);
    return DI_OK;
}
