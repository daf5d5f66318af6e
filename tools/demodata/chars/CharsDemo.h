// The demo characters: figures (CHARS\*.dff with a bone hierarchy on a frame),
// their animations (chars\ANIM<d>\M<nnn>.ANM and a path spline), the four
// character files written through CCharFile's chunk writers (Umpire.chr,
// LinesMen.chr, BallBoy.chr with the officials' sequence names, Newmoves.chr
// with the players' starter set), the players' kit pictures and the roster
// SCRIPTS\PLAYERSPC.INF naming only what is made here; the officials' pictures
// for the arena folders.
//
// Names are known without the engine; the bytes are made once, with the
// engine started with the world, animation and bone plug-ins.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "rwcore.h"

// Every file, in a fixed order, by its name in the archive.
std::vector<std::string> DemoCharacterFileNames();
// The bytes of one of them (made with all the others on the first call);
// empty for an unknown name or when the engine refused something.
const std::vector<uint8_t> &DemoCharacterFile(const std::string &name);

// The officials' pictures (file name, BMP bytes), which belong in every arena
// folder: the officials' models read their textures from the arena's folder.
std::vector<std::pair<std::string, std::vector<uint8_t>>> DemoOfficialPictures();

// Bone ids every figure has (root first).
extern const int kDemoFigureBoneIds[11];
// The roster's size and the figures' skeletons.
inline constexpr int kDemoRosterPlayers = 32;
// The colour of body part 0 to 8 (front shirt, back shirt, front shorts, back
// shorts, arm, leg, hand, shoe, neck) of roster player p's kit.
RwRGBA DemoPlayerKitColour(int p, int part);

// The players' animations keep each bone at its place on a figure of this
// height and move the ball hand and the racket grip (bone nodes 3 and 7)
// forward by kDemoReach over the sequence; the officials' use their figure's
// height.
inline constexpr float kDemoPlayerHeight = 1.9f;
inline constexpr int kDemoBallHandNode = 3;
inline constexpr int kDemoGripNode = 7;
inline constexpr float kDemoReach = 0.3f;

// The players' head models (CHARS\<name>.DFF, each skinned to a small bone
// hierarchy, with a face picture read from TEXTURES\<texture>.bmp) and the
// head model's 8-second animation (CHARS\<name>.ANM).
inline constexpr const char *kDemoHeadModel = "dmhead";
inline constexpr const char *kDemoHeadModelLow = "dmheadl";
inline constexpr const char *kDemoHeadTexture = "dmface";
inline constexpr int kDemoHeadBones = 3;
std::vector<uint8_t> DemoHeadModelBytes(bool low);
std::vector<uint8_t> DemoHeadAnimationBytes();
