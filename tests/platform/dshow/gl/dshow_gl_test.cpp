// The movie's frames in the window's back buffer at their times, drawn through OpenGL.
#include "dshow_pictures.h"

namespace {

TEST_F(MoviePictureTest, FramesReachTheWindowThroughOpenGL) { RunFramesAtTheirTimes(true); }

} // namespace
