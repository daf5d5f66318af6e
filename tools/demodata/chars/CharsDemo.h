// The demo characters: figures (CHARS\*.dff with a bone hierarchy on a frame),
// their animations (chars\ANIM<d>\M<nnn>.ANM and a path spline), the four
// character files written through CCharFile's chunk writers (Umpire.chr,
// LinesMen.chr, BallBoy.chr with the officials' sequence names, Newmoves.chr
// with the players' starter set), the players' kit pictures and the roster
// SCRIPTS\PLAYERSPC.INF naming only what is made here.
//
// Names are known without the engine; the bytes are made once, with the
// engine started with the world, animation and bone plug-ins.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Every file, in a fixed order, by its name in the archive.
std::vector<std::string> DemoCharacterFileNames();
// The bytes of one of them (made with all the others on the first call);
// empty for an unknown name or when the engine refused something.
const std::vector<uint8_t> &DemoCharacterFile(const std::string &name);

// Bone ids every figure has (root first).
extern const int kDemoFigureBoneIds[11];
// The roster's size and the figures' skeletons.
inline constexpr int kDemoRosterPlayers = 32;
