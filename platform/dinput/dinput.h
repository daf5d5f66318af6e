// The DirectInput 8 calls the game's input layer makes, on Linux.
//
// Only what the input layer uses is declared, in our own words; scan codes,
// offsets, flags, property numbers and result codes keep the platform's
// numbers, since key codes and joystick codes are stored in the bindings file.
//
// Behind it: the system keyboard is fed by the window stand-in's SDL pump (a
// pump listener keeps the key state and the buffered events); Poll and
// GetDeviceState run the pump first, so a loop that takes no messages still
// sees keys. Game controllers are SDL joysticks (opened as SDL game
// controllers where SDL knows the device). Constant force is an SDL haptic
// effect where the device has one, else SDL rumble.
#pragma once

#include "win32.h"

#define DIRECTINPUT_VERSION 0x0800

// ---- Results ----
#define DI_OK S_OK
#define DI_BUFFEROVERFLOW S_FALSE // GetDeviceData: events were lost
#define DI_NOEFFECT S_FALSE       // the call changed nothing (acquiring an acquired device)
#define DIERR_INVALIDPARAM E_INVALIDARG
#define DIERR_OUTOFMEMORY E_OUTOFMEMORY
#define DIERR_UNSUPPORTED E_NOTIMPL
#define DIERR_NOINTERFACE E_NOINTERFACE
#define DIERR_GENERIC E_FAIL
#define DIERR_INPUTLOST ((HRESULT)0x8007001E)      // the device was taken away: acquire again
#define DIERR_NOTACQUIRED ((HRESULT)0x8007000C)    // the device is not acquired
#define DIERR_ACQUIRED ((HRESULT)0x800700AA)       // not allowed while acquired
#define DIERR_NOTINITIALIZED ((HRESULT)0x80070015) // no data format (or no window) yet
#define DIERR_OTHERAPPHASPRIO ((HRESULT)0x80070005) // a foreground device while the window is in the background
#define DIERR_DEVICENOTREG ((HRESULT)0x80040154)   // no such device
#define DIERR_OLDDIRECTINPUTVERSION ((HRESULT)0x8007047E)
#define DIERR_BETADIRECTINPUTVERSION ((HRESULT)0x80070481)

// ---- Enumeration ----
#define DI8DEVCLASS_ALL 0
#define DI8DEVCLASS_GAMECTRL 4
#define DIEDFL_ALLDEVICES 0x00000000
#define DIEDFL_ATTACHEDONLY 0x00000001
#define DIENUM_STOP 0
#define DIENUM_CONTINUE 1

// ---- Cooperative levels ----
#define DISCL_EXCLUSIVE 0x00000001
#define DISCL_NONEXCLUSIVE 0x00000002
#define DISCL_FOREGROUND 0x00000004
#define DISCL_BACKGROUND 0x00000008
#define DISCL_NOWINKEY 0x00000010

// ---- Identifiers ----
extern const GUID IID_IDirectInput8A;
extern const GUID GUID_SysKeyboard;
extern const GUID GUID_ConstantForce;
extern const GUID GUID_XAxis;
extern const GUID GUID_YAxis;

inline bool DInputSameGuid(const GUID &a, const GUID &b)
{
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 && a.Data4[0] == b.Data4[0] &&
           a.Data4[1] == b.Data4[1] && a.Data4[2] == b.Data4[2] && a.Data4[3] == b.Data4[3] &&
           a.Data4[4] == b.Data4[4] && a.Data4[5] == b.Data4[5] && a.Data4[6] == b.Data4[6] &&
           a.Data4[7] == b.Data4[7];
}

// ---- Data formats: the two standard ones ----
typedef struct DIDATAFORMAT {
    DWORD dwSize;     // sizeof(DIDATAFORMAT)
    DWORD dwObjSize;  // size of one object description (none are described here)
    DWORD dwFlags;    // DIDF_ABSAXIS / DIDF_RELAXIS
    DWORD dwDataSize; // bytes of the state GetDeviceState fills
    DWORD dwNumObjs;
    const void *rgodf; // the object descriptions: not given by this stand-in
} DIDATAFORMAT;

#define DIDF_ABSAXIS 0x00000001
#define DIDF_RELAXIS 0x00000002

extern const DIDATAFORMAT c_dfDIKeyboard; // 256 bytes, one per scan code, bit 7 = down
extern const DIDATAFORMAT c_dfDIJoystick; // DIJOYSTATE

// The standard joystick record (80 bytes).
typedef struct DIJOYSTATE {
    LONG lX, lY, lZ;
    LONG lRx, lRy, lRz;
    LONG rglSlider[2];
    DWORD rgdwPOV[4]; // hundredths of degrees clockwise from up; 0xFFFFFFFF centred
    BYTE rgbButtons[32]; // bit 7 = down
} DIJOYSTATE;

// Offsets into DIJOYSTATE (properties by offset, buffered data, actuator axes).
#define DIJOFS_X 0
#define DIJOFS_Y 4
#define DIJOFS_Z 8
#define DIJOFS_RX 12
#define DIJOFS_RY 16
#define DIJOFS_RZ 20
#define DIJOFS_SLIDER(n) (24 + (n) * 4)
#define DIJOFS_POV(n) (32 + (n) * 4)
#define DIJOFS_BUTTON(n) (48 + (n))

// ---- Properties ----
typedef struct DIPROPHEADER {
    DWORD dwSize;       // size of the whole property record
    DWORD dwHeaderSize; // sizeof(DIPROPHEADER)
    DWORD dwObj;        // 0 for the device, else an offset (DIPH_BYOFFSET)
    DWORD dwHow;
} DIPROPHEADER;

typedef struct DIPROPDWORD {
    DIPROPHEADER diph;
    DWORD dwData;
} DIPROPDWORD;

typedef struct DIPROPRANGE {
    DIPROPHEADER diph;
    LONG lMin;
    LONG lMax;
} DIPROPRANGE;

#define DIPH_DEVICE 0
#define DIPH_BYOFFSET 1

// Properties are small numbers in a GUID pointer's clothing.
#define DIPROP_BUFFERSIZE ((const GUID *)(uintptr_t)1)
#define DIPROP_RANGE ((const GUID *)(uintptr_t)4)
#define DIPROP_DEADZONE ((const GUID *)(uintptr_t)5)

// ---- Buffered data ----
typedef struct DIDEVICEOBJECTDATA {
    DWORD dwOfs;       // the key's scan code (keyboard)
    DWORD dwData;      // 0x80 down, 0 up
    DWORD dwTimeStamp; // milliseconds (timeGetTime)
    DWORD dwSequence;
    uintptr_t uAppData;
} DIDEVICEOBJECTDATA;

#define DIGDD_PEEK 0x00000001

// ---- Devices and objects ----
#define DI_MAXNAME 260

typedef struct DIDEVICEINSTANCEA {
    DWORD dwSize;
    GUID guidInstance; // names the device for CreateDevice
    GUID guidProduct;
    DWORD dwDevType;   // DI8DEVTYPE_ in the low byte
    CHAR tszInstanceName[DI_MAXNAME];
    CHAR tszProductName[DI_MAXNAME];
    GUID guidFFDriver;
    WORD wUsagePage;
    WORD wUsage;
} DIDEVICEINSTANCEA;

#define DI8DEVTYPE_KEYBOARD 0x13
#define DI8DEVTYPE_JOYSTICK 0x14
#define DI8DEVTYPE_GAMEPAD 0x15

typedef struct DIDEVICEOBJECTINSTANCEA {
    DWORD dwSize;
    GUID guidType; // GUID_XAxis, GUID_YAxis ...
    DWORD dwOfs;   // offset in the data format (DIJOFS_)
    DWORD dwType;  // DIDFT_ bits
    DWORD dwFlags; // DIDOI_ bits
    CHAR tszName[DI_MAXNAME];
    DWORD dwFFMaxForce;
    DWORD dwFFForceResolution;
} DIDEVICEOBJECTINSTANCEA;

#define DIDFT_ALL 0x00000000
#define DIDFT_RELAXIS 0x00000001
#define DIDFT_ABSAXIS 0x00000002
#define DIDFT_AXIS 0x00000003
#define DIDFT_BUTTON 0x0000000C
#define DIDFT_POV 0x00000010
#define DIDFT_FFACTUATOR 0x01000000
#define DIDOI_FFACTUATOR 0x00000001

typedef BOOL (*LPDIENUMDEVICESCALLBACKA)(const DIDEVICEINSTANCEA *instance, void *context);
typedef BOOL (*LPDIENUMDEVICEOBJECTSCALLBACKA)(const DIDEVICEOBJECTINSTANCEA *object, void *context);

// ---- Effects ----
typedef struct DICONSTANTFORCE {
    LONG lMagnitude; // -10000 .. 10000
} DICONSTANTFORCE;

typedef struct DIEFFECT {
    DWORD dwSize;
    DWORD dwFlags;  // DIEFF_ coordinate system and object naming
    DWORD dwDuration; // microseconds, INFINITE
    DWORD dwSamplePeriod;
    DWORD dwGain;     // 0 .. 10000
    DWORD dwTriggerButton;
    DWORD dwTriggerRepeatInterval;
    DWORD cAxes;
    DWORD *rgdwAxes;     // cAxes offsets (DIEFF_OBJECTOFFSETS)
    LONG *rglDirection;  // cAxes values
    void *lpEnvelope;
    DWORD cbTypeSpecificParams;
    void *lpvTypeSpecificParams; // DICONSTANTFORCE for a constant force
    DWORD dwStartDelay;
} DIEFFECT;

#ifndef INFINITE
#define INFINITE 0xFFFFFFFF
#endif
#define DI_FFNOMINALMAX 10000
#define DIEB_NOTRIGGER 0xFFFFFFFF
#define DIEFF_OBJECTIDS 0x00000001
#define DIEFF_OBJECTOFFSETS 0x00000002
#define DIEFF_CARTESIAN 0x00000010
#define DIEFF_POLAR 0x00000020
#define DIEFF_SPHERICAL 0x00000040

#define DIEP_DURATION 0x00000001
#define DIEP_GAIN 0x00000004
#define DIEP_AXES 0x00000020
#define DIEP_DIRECTION 0x00000040
#define DIEP_TYPESPECIFICPARAMS 0x00000100
#define DIEP_START 0x20000000

// ---- Interfaces ----
class IDirectInputEffect {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // Changes the parts named by flags (DIEP_); DIEP_START also starts the effect.
    virtual HRESULT SetParameters(const DIEFFECT *effect, DWORD flags) = 0;
    virtual HRESULT Start(DWORD iterations, DWORD flags) = 0;
    virtual HRESULT Stop() = 0;

protected:
    virtual ~IDirectInputEffect() = default;
};

class IDirectInputDevice8A {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // c_dfDIKeyboard for the keyboard, c_dfDIJoystick for a joystick; DIERR_ACQUIRED while acquired.
    virtual HRESULT SetDataFormat(const DIDATAFORMAT *format) = 0;
    // The window whose focus a foreground device follows, and the DISCL_ flags.
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    // DIPROP_BUFFERSIZE (device), DIPROP_RANGE and DIPROP_DEADZONE (an axis by offset).
    virtual HRESULT SetProperty(const GUID *property, const DIPROPHEADER *header) = 0;
    // DIERR_OTHERAPPHASPRIO for a foreground device in the background; DI_NOEFFECT when acquired.
    virtual HRESULT Acquire() = 0;
    virtual HRESULT Unacquire() = 0;
    // Brings the state up to date (runs the event pump); DIERR_NOTACQUIRED or DIERR_INPUTLOST.
    virtual HRESULT Poll() = 0;
    // The state in the data format's form (size must match).
    virtual HRESULT GetDeviceState(DWORD size, void *data) = 0;
    // Takes up to *count buffered events (data null: drops them); *count becomes the number taken.
    virtual HRESULT GetDeviceData(DWORD objectSize, DIDEVICEOBJECTDATA *data, DWORD *count, DWORD flags) = 0;
    virtual HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, void *context, DWORD flags) = 0;
    // GUID_ConstantForce only.
    virtual HRESULT CreateEffect(const GUID &kind, const DIEFFECT *effect, IDirectInputEffect **out,
                                 void *outer) = 0;

protected:
    virtual ~IDirectInputDevice8A() = default;
};

class IDirectInput8A {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // GUID_SysKeyboard, or the guidInstance of an enumerated game controller.
    virtual HRESULT CreateDevice(const GUID &instance, IDirectInputDevice8A **device, void *outer) = 0;
    virtual HRESULT EnumDevices(DWORD deviceClass, LPDIENUMDEVICESCALLBACKA callback, void *context,
                                DWORD flags) = 0;

protected:
    virtual ~IDirectInput8A() = default;
};

typedef IDirectInput8A *LPDIRECTINPUT8;
typedef IDirectInputDevice8A *LPDIRECTINPUTDEVICE8;
typedef IDirectInputEffect *LPDIRECTINPUTEFFECT;

// Makes the DirectInput object (version 0x0800, IID_IDirectInput8A). Starts SDL's
// joystick, game-controller and haptic parts; the last object released stops them.
HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, const GUID &interfaceId, void **out, void *outer);

// ---- DirectInput scan codes the game names ----
#define DIK_ESCAPE 0x01
#define DIK_1 0x02
#define DIK_2 0x03
#define DIK_RETURN 0x1C
#define DIK_TAB 0x0F
#define DIK_A 0x1E
#define DIK_SPACE 0x39
#define DIK_F1 0x3B
#define DIK_UP 0xC8
#define DIK_LEFT 0xCB
#define DIK_RIGHT 0xCD
#define DIK_DOWN 0xD0
#define DIK_DELETE 0xD3

// The DirectInput scan code of an SDL scan code; 0 for a key without one.
int DInputKeyFromSDLScancode(int sdlScancode);
// The character the keyboard layout in use puts on a DirectInput scan code's
// key, unshifted, as its Unicode value, a plain letter in upper case ('A' for
// the key beside Tab on an AZERTY keyboard, 0xF6 for the German O umlaut
// key); 0 when the key types no visible character (Space, Escape, the
// keypad, a dead accent) or no layout is known yet.
int DInputKeyCharacter(int scanCode);
