// The same window calls on a window backed by SDL2, with SDL's offscreen
// video driver (no display needed).
#include "win32.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <stdlib.h>

TEST(Win32SdlWindow, AnswersTheDriversCalls) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // Here the test starts SDL video itself, before the window is made, and shuts it down after
    // the window is destroyed.
    ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    HWND window = Win32WindowCreate("Valdrix (PC)", 640, 448, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
    ASSERT_NE(nullptr, window);
    EXPECT_NE(nullptr, Win32WindowGetSDLWindow(window));
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(640, client.right);
    EXPECT_EQ(448, client.bottom);
    EXPECT_FALSE(IsIconic(window));
    RECT wanted = {0, 0, 800, 600};
    // Using the window's own style gives the same frame as the window has, so the outer size
    // passed on should leave exactly 800 by 600 for the client area.
    AdjustWindowRectEx(&wanted, (DWORD)GetWindowLongA(window, GWL_STYLE), FALSE, 0);
    ASSERT_TRUE(SetWindowPos(window, nullptr, 0, 0, wanted.right - wanted.left, wanted.bottom - wanted.top,
                             SWP_NOMOVE | SWP_NOZORDER));
    GetClientRect(window, &client);
    EXPECT_EQ(800, client.right);
    EXPECT_EQ(600, client.bottom);
    Win32WindowDestroy(window);
    SDL_Quit();
}
