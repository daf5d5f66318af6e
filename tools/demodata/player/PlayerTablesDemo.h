// The demo tuning files of the player tables (CHARS\PLSEQ.INF and
// CHARS\SHOTS.INF, names quoted as the reader keeps quoted words as written)
// and the animation names the player animation file must hold for every
// sequence of the table to be mapped.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Both files by their archive names.
std::vector<std::pair<std::string, std::vector<uint8_t>>> DemoPlayerTableFiles();
// Every animation name of the sequence table once, in table order, with
// whether its first row is a shot (shot flags, or a sequence of the shot table).
std::vector<std::pair<std::string, bool>> DemoPlayerAnimationNames();
