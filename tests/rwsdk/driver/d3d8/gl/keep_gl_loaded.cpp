// Process-wide set-up of the driver's drawing tests: SDL's video and one
// hidden OpenGL window stay until the process ends, so the OpenGL driver is
// never unloaded; unloaded, its globals would vanish and what they point to
// would show up as leaks of the test.
#include <SDL.h>

#include <gtest/gtest.h>

namespace
{

class KeepOpenGLLoaded : public ::testing::Environment
{
  public:
    void SetUp() override
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
            m_Window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    }
    // No tear-down: the window and the driver live until exit.

  private:
    SDL_Window *m_Window = nullptr;
};

::testing::Environment *const g_Environment = ::testing::AddGlobalTestEnvironment(new KeepOpenGLLoaded);

} // namespace
