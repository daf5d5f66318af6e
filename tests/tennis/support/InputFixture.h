// Test fixture for the input layer: a window without a display as the main
// window in the foreground, the keyboard made on it, scripted keys, and SDL's
// joystick part started for virtual joysticks. Trace lines are captured.
#pragma once

#include "Input.h"
#include "ShellGlobals.h"
#include "TraceCapture.h"
#include "dinput_testctl.h"
#include "win32_testctl.h"

#include <SDL.h>

class InputFixture : public TraceCapture {
protected:
    void SetUp() override
    {
        TraceCapture::SetUp();
        DInputTestReset();
        ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER)) << SDL_GetError();
        Win32TestCreateVirtualWindows(TRUE);
        GmainWindow = Win32WindowCreateVirtual(640, 448, 0, 0);
        Gforeground = 1;
        ASSERT_TRUE(InitializeKeyboard());
    }
    void TearDown() override
    {
        ShutdownInput();
        Win32WindowDestroy(GmainWindow);
        GmainWindow = nullptr;
        Gforeground = 1;
        Win32TestCreateVirtualWindows(FALSE);
        DInputTestReset();
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
        TraceCapture::TearDown();
    }
    // A key changes, then one poll.
    static void Key(int code, bool down)
    {
        DInputTestKey(code, down ? TRUE : FALSE);
        PollInput();
    }
    static void Tap(int code)
    {
        DInputTestKey(code, TRUE);
        DInputTestKey(code, FALSE);
    }
};
