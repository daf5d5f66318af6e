// Process-wide set-up of the test programs that play movies: they do not live
// beside the game, where the DirectShow stand-in looks for its movie decoder,
// so they play with the decoder built in the game folder.
#include "TestMovie.h"
#include "dshow_testctl.h"

#include <gtest/gtest.h>

namespace {

class UseMovieDecoder : public ::testing::Environment {
public:
    void SetUp() override { DShowTestSetDecoder(TestMovieDecoder()); }
};

::testing::Environment *const g_Environment = ::testing::AddGlobalTestEnvironment(new UseMovieDecoder);

} // namespace

const char *TestMovieDecoder() { return OSTELIN_MOVIE_DECODER; }
