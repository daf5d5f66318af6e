// The movie's frames in the window's back buffer at their times, on the null back end.
#include "dshow_pictures.h"

namespace {

TEST_F(MoviePictureTest, FramesReachTheBackBufferAtTheirTimes) { RunFramesAtTheirTimes(false); }

} // namespace
