// Process-wide set-up of the drawing tests: SDL's video stays initialised
// and one hidden OpenGL window stays open until the process ends, so that
// SDL never unloads the OpenGL driver. Unloaded, the driver's own globals
// vanish and everything they pointed to would show up as leaks of the test.
#include <SDL.h>

#include <gtest/gtest.h>

namespace {

class KeepOpenGLLoaded : public ::testing::Environment {
public:
    void SetUp() override {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            m_Window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        }
    }
    // Deliberately no TearDown: the window and the driver live until exit.

private:
    SDL_Window *m_Window = nullptr;
};

::testing::Environment *const g_Environment = ::testing::AddGlobalTestEnvironment(new KeepOpenGLLoaded);

} // namespace
