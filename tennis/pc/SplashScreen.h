// The intro movies: at start-up the two movies play one after the other in
// the main window; a key or a left click skips the one playing. Start-up goes
// on whatever happens to them.
#pragma once

#include "win32.h"

// The two movies, as the game names them (relative to the working directory).
extern const char16_t *const SPLASH_MOVIE_FIRST;  // u"./avpc/halvane-352.mpg"
extern const char16_t *const SPLASH_MOVIE_SECOND; // u"./avpc/dremmick-352.mpg"

// Plays both movies in GmainWindow; does nothing without a device context of
// it. Each movie that fails writes "VIDEO PLAYER: Failed to play movie <path>.\n";
// a failed first movie does not keep the second from playing.
void psDisplaySplashScreen();

// Plays one movie in a child area covering the owner's client area and polls
// it until it ends, a key (WM_KEYDOWN) or left click (WM_LBUTTONDOWN) skips it,
// or a quit message comes. Other messages go to their window procedures.
// True when the movie ended or was skipped; false when it could not play, or
// on a quit message, which is posted again so that the main loop ends too.
// The device context and size are not used.
bool PlayMovie(HWND owner, HDC dc, const char16_t *path, const RECT *size);
