// The system keyboard device: the 256-byte state and a buffer of key changes,
// both from the pump listener. Poll and GetDeviceState run the pump first, so
// a loop that takes no window messages still sees keys. A foreground device
// loses its acquisition when its window is not the active one and reads
// nothing until it is acquired again in the foreground.
//
// The state read is the keys held now, and also every key pressed since the
// last read: a tap that went down and up between two reads (a slow frame, a
// quick finger) still reads as down once, as it would have at a frame a
// keystroke's length.
#include "dinput_internal.h"

#include <cstring>
#include <deque>

namespace {

class CKeyboard final : public IDirectInputDevice8A, private DInputKeyboardSink {
public:
    CKeyboard() { DInputAddKeyboardSink(this); }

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
        HRESULT injected = DInputTestInjected(DINPUT_TEST_SET_DATA_FORMAT, DINPUT_TEST_KEYBOARD);
        if (injected != S_OK)
            return injected;
        if (m_Acquired)
            return DIERR_ACQUIRED;
        if (format == nullptr || format->dwDataSize != 256)
            return DIERR_INVALIDPARAM;
        m_HasFormat = true;
        return DI_OK;
    }

    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override
    {
        HRESULT injected = DInputTestInjected(DINPUT_TEST_SET_COOPERATIVE_LEVEL, DINPUT_TEST_KEYBOARD);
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
        HRESULT injected = DInputTestInjected(DINPUT_TEST_SET_PROPERTY, DINPUT_TEST_KEYBOARD);
        if (injected != S_OK)
            return injected;
        if (header == nullptr || property != DIPROP_BUFFERSIZE || header->dwHow != DIPH_DEVICE ||
            header->dwSize != sizeof(DIPROPDWORD))
            return DIERR_UNSUPPORTED;
        if (m_Acquired)
            return DIERR_ACQUIRED;
        m_BufferSize = reinterpret_cast<const DIPROPDWORD *>(header)->dwData;
        return DI_OK;
    }

    HRESULT Acquire() override
    {
        HRESULT injected = DInputTestInjected(DINPUT_TEST_ACQUIRE, DINPUT_TEST_KEYBOARD);
        if (injected != S_OK)
            return injected;
        if (!m_HasFormat)
            return DIERR_INVALIDPARAM;
        if (m_Window == nullptr)
            return DIERR_NOTINITIALIZED;
        if (!InForeground())
            return DIERR_OTHERAPPHASPRIO;
        if (m_Acquired)
            return DI_NOEFFECT;
        m_Acquired = true;
        m_Events.clear();
        std::memset(m_PressedSinceRead, 0, sizeof(m_PressedSinceRead));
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
        Win32PumpEvents();
        HRESULT injected = DInputTestInjected(DINPUT_TEST_POLL, DINPUT_TEST_KEYBOARD);
        if (injected != S_OK)
            return injected;
        return CheckAcquired();
    }

    HRESULT GetDeviceState(DWORD size, void *data) override
    {
        Win32PumpEvents();
        HRESULT injected = DInputTestInjected(DINPUT_TEST_GET_DEVICE_STATE, DINPUT_TEST_KEYBOARD);
        if (injected != S_OK) {
            if (injected == DIERR_INPUTLOST)
                m_Acquired = false; // as a real loss would leave it
            return injected;
        }
        if (data == nullptr || size != 256)
            return DIERR_INVALIDPARAM;
        HRESULT acquired = CheckAcquired();
        if (FAILED(acquired))
            return acquired;
        std::memcpy(data, DInputKeyState(), 256);
        BYTE *keys = static_cast<BYTE *>(data);
        for (int code = 0; code < 256; code++)
            if (m_PressedSinceRead[code])
                keys[code] = 0x80;
        std::memset(m_PressedSinceRead, 0, sizeof(m_PressedSinceRead));
        return DI_OK;
    }

    HRESULT GetDeviceData(DWORD objectSize, DIDEVICEOBJECTDATA *data, DWORD *count, DWORD flags) override
    {
        Win32PumpEvents();
        HRESULT injected = DInputTestInjected(DINPUT_TEST_GET_DEVICE_DATA, DINPUT_TEST_KEYBOARD);
        if (injected != S_OK)
            return injected;
        if (count == nullptr || objectSize != sizeof(DIDEVICEOBJECTDATA))
            return DIERR_INVALIDPARAM;
        HRESULT acquired = CheckAcquired();
        if (FAILED(acquired)) {
            *count = 0;
            return acquired;
        }
        DWORD taken = 0;
        while (taken < *count && taken < m_Events.size()) {
            if (data != nullptr)
                data[taken] = m_Events[taken];
            taken++;
        }
        if ((flags & DIGDD_PEEK) == 0)
            m_Events.erase(m_Events.begin(), m_Events.begin() + taken);
        *count = taken;
        HRESULT result = m_Overflow ? DI_BUFFEROVERFLOW : DI_OK;
        if ((flags & DIGDD_PEEK) == 0)
            m_Overflow = false;
        return result;
    }

    HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA, void *, DWORD) override { return DI_OK; }

    HRESULT CreateEffect(const GUID &, const DIEFFECT *, IDirectInputEffect **out, void *) override
    {
        if (out != nullptr)
            *out = nullptr;
        return DIERR_UNSUPPORTED;
    }

private:
    ~CKeyboard() override { DInputRemoveKeyboardSink(this); }

    bool InForeground() const { return (m_Flags & DISCL_FOREGROUND) == 0 || DInputWindowHasFocus(m_Window); }

    // A foreground device whose window went to the background is no longer acquired.
    HRESULT CheckAcquired()
    {
        if (!m_Acquired)
            return DIERR_NOTACQUIRED;
        if (!InForeground()) {
            m_Acquired = false;
            m_Events.clear();
            return DIERR_INPUTLOST;
        }
        return DI_OK;
    }

    void OnKey(int scanCode, bool down, DWORD time) override
    {
        if (!m_Acquired || !InForeground())
            return;
        if (down && scanCode >= 0 && scanCode < 256)
            m_PressedSinceRead[scanCode] = true;
        if (m_Events.size() >= m_BufferSize) {
            m_Overflow = true; // the newest change is lost, as DirectInput does
            return;
        }
        DIDEVICEOBJECTDATA event{};
        event.dwOfs = (DWORD)scanCode;
        event.dwData = down ? 0x80 : 0x00;
        event.dwTimeStamp = time;
        event.dwSequence = ++m_Sequence;
        m_Events.push_back(event);
    }

    ULONG m_References = 1;
    bool m_HasFormat = false;
    bool m_Acquired = false;
    bool m_Overflow = false;
    HWND m_Window = nullptr;
    DWORD m_Flags = 0;
    DWORD m_BufferSize = 0; // events kept between reads; 0 keeps none
    DWORD m_Sequence = 0;
    std::deque<DIDEVICEOBJECTDATA> m_Events;
    bool m_PressedSinceRead[256] = {}; // went down since the last state read
};

} // namespace

HRESULT DInputCreateKeyboard(IDirectInputDevice8A **device)
{
    HRESULT injected = DInputTestInjected(DINPUT_TEST_CREATE_DEVICE, DINPUT_TEST_KEYBOARD);
    if (injected != S_OK)
        return injected;
    *device = new CKeyboard;
    return DI_OK;
}
