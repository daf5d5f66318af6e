// Process-wide set-up of the end-to-end tests: FFmpeg's libraries, which the
// intro movies open and the game closes again after the last movie, stay
// loaded until the process ends; unloaded, their globals would vanish and
// what they point to would show up as leaks of the test.
#include "dshow_testctl.h"

#include <gtest/gtest.h>

namespace {

class KeepFFmpegLoaded : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(DShowTestKeepFFmpegLoaded()); }
};

::testing::Environment *const g_Environment = ::testing::AddGlobalTestEnvironment(new KeepFFmpegLoaded);

} // namespace
