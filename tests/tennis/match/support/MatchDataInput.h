// One input of the match_data fuzz target, played on the headless match.
//
// The first byte chooses the file the rest replaces through a patch archive
// over the built DATAPC.PAK: the roster (SCRIPTS\PLAYERSPC.INF), the sequence
// table (CHARS\PLSEQ.INF) or the shot table (CHARS\SHOTS.INF); its upper bits
// choose how much game time the match plays (one frame to four seconds, most
// choices short). A headless singles match is then played for at most four
// points and that time.
//
// Every sequence table played begins with one row of the target's own: the
// server's bounce before a serve ("301 - Bounce") plays at ten times its
// speed, so the first serve leaves the racket at about frame 110 instead of
// 218 (the toss's long swing takes 96 frames of it), a second serve comes as
// much sooner, and the return is hit at about frame 155. A sequence-table
// input comes after that row and may set the bounce's speed again; the other
// inputs play the demo table after it.
//
// The engine, the demo data, the players' models and the arena are set up
// once per process (the demo roster's players are built on the skeletons the
// last match's left), the tuning is set again for every input that replaced
// or followed a replaced tuning file (the table an input replaced read from
// it, the other one copied as the demo file read the first time), and each
// match starts the kept arena afresh, so an input plays the same wherever it
// runs. Once the arena
// is loaded, every texture asked for by name (the kits, the heads) is a small
// blank one: the pictures play no part in a match.
#pragma once

#include "HeadlessMatch.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The frames an input plays, by its first byte.
int MatchDataInputFrames(uint8_t first);

// Sets everything up on the first call; false with the reason when the demo
// data or the arena is missing. Later calls return the first result.
bool StartMatchDataInputs(std::string *error);

// Plays one input (StartMatchDataInputs first). A roster of under two players
// plays no match: the result then has no frames.
HeadlessMatchResult PlayMatchDataInput(const uint8_t *data, size_t size);
