// The intro movies the program shell plays at start-up, made at build time
// with FFmpeg's own MPEG-1 video encoder in an MPEG-1 system stream: a short
// generated title animation each, 352 x 240 at 25 frames a second, silent.
// Encoder and muxer run single-threaded and bit-exact, so every build writes
// the same bytes.
#pragma once

#include <string>
#include <vector>

// One intro movie: its name beside the archive and what it shows.
struct CDemoMovie {
    std::string m_Name;   // "AVPC\..." as the manifest names it
    std::string m_Title;  // the large line of the title animation
    std::string m_Line;   // the small line under it
    int m_Frames;         // length in frames, 25 a second
    int m_Hue;            // 0 green court, 1 blue court, 2 clay court
};

// The two intro movies, in the order the shell plays them.
const std::vector<CDemoMovie> &DemoIntroMovies();

// The films the menu pages play (MPEGMOVIE objects), written the same way.
const std::vector<CDemoMovie> &DemoMenuMovies();

// Encodes the movie into the file at path; false with the reason in *error.
// fontDir is the folder of the DejaVu faces the titles are drawn with.
bool DemoWriteIntroMovie(const CDemoMovie &movie, const std::string &fontDir, const std::string &path,
                         std::string *error);

// The movie's picture at frame (RGB rows, 352 x 240), as it is encoded.
bool DemoIntroMovieFrame(const CDemoMovie &movie, const std::string &fontDir, int frame,
                         std::vector<unsigned char> *rgb, std::string *error);

inline constexpr int kDemoMovieWidth = 352;
inline constexpr int kDemoMovieHeight = 240;
inline constexpr int kDemoMovieRate = 25;
