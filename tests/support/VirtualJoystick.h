// Test helper: an SDL virtual joystick that SDL opens as a game controller
// (six axes, the controller's buttons, one hat) and that records what its
// rumble motors were asked for. Needs SDL's joystick part started.
#pragma once

#include <SDL.h>

#include <utility>
#include <vector>

class VirtualJoystick {
public:
    VirtualJoystick()
    {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.nhats = 0;
        desc.name = "Ostelin test pad";
        desc.userdata = this;
        desc.Rumble = Rumble;
        int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index >= 0) {
            m_Id = SDL_JoystickGetDeviceInstanceID(index);
            m_Joystick = SDL_JoystickOpen(index);
        }
    }
    ~VirtualJoystick()
    {
        if (m_Joystick == nullptr)
            return;
        SDL_JoystickClose(m_Joystick);
        for (int i = 0; i < SDL_NumJoysticks(); i++) {
            if (SDL_JoystickGetDeviceInstanceID(i) == m_Id) {
                SDL_JoystickDetachVirtual(i);
                break;
            }
        }
    }
    VirtualJoystick(const VirtualJoystick &) = delete;
    VirtualJoystick &operator=(const VirtualJoystick &) = delete;

    bool Ok() const { return m_Joystick != nullptr; }
    // SDL's instance id of the pad.
    SDL_JoystickID Id() const { return m_Id; }
    // Game-controller axes and buttons (SDL_CONTROLLER_AXIS_..., SDL_CONTROLLER_BUTTON_...).
    void SetAxis(int axis, Sint16 value) { SDL_JoystickSetVirtualAxis(m_Joystick, axis, value); }
    void SetButton(int button, bool down) { SDL_JoystickSetVirtualButton(m_Joystick, button, down ? 1 : 0); }
    // Every rumble request so far: (low, high) motor strengths.
    const std::vector<std::pair<int, int>> &Rumbles() const { return m_Rumbles; }

private:
    static int SDLCALL Rumble(void *self, Uint16 low, Uint16 high)
    {
        static_cast<VirtualJoystick *>(self)->m_Rumbles.emplace_back(low, high);
        return 0;
    }

    SDL_JoystickID m_Id = -1;
    SDL_Joystick *m_Joystick = nullptr;
    std::vector<std::pair<int, int>> m_Rumbles;
};
