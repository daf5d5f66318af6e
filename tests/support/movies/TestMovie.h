// Test helper: writes small movies the way the intro movies are made (an
// MPEG-1 system stream with MPEG-1 video and, if asked, MP2 sound), with
// libavcodec's encoders and libavformat's "mpeg" muxer. Each frame is one
// flat colour, so a test can tell from a picture which frame it is; every
// frame is a key frame, so the colours come back exactly enough.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct TestMovieDesc {
    int width = 64;
    int height = 48;
    int framesPerSecond = 25;
    int frames = 12;
    std::vector<uint32_t> colours; // 0xRRGGBB per frame, the last one repeated; empty: mid grey
    bool sound = true;             // a 440 Hz tone at 44100 Hz, stereo
};

// Writes the movie; false (with the reason in error, when given) on failure.
bool WriteTestMovie(const std::string &path, const TestMovieDesc &desc, std::string *error = nullptr);

// The movie decoder program the test programs play movies with: the one built in the game
// folder (linked in with ostelin_movie_decoder_env, which installs it for the whole program).
const char *TestMovieDecoder();
