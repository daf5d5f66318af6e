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

#include "CharsDemoFigure.h"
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
// The hair of roster player p's head on court (its face picture's crown).
RwRGBA DemoPlayerHairColour(int p);

// The motion an official's sequence plays, by its name, length and place in
// the officials' files (bends, runs and arm gestures by name; every other one
// stands, each holding the arms its own way), sitting through it when seated
// (the umpire in his chair).
CDemoMotion DemoOfficialMotion(const std::string &name, float duration, int index, bool seated);

// The players' animations are made for a figure of this height; the
// officials' for their own figures' heights.
inline constexpr float kDemoPlayerHeight = 1.9f;

// The players' head models (CHARS\<name>.DFF, each skinned to a small bone
// hierarchy, with a face picture read from TEXTURES\<texture>.bmp), one in
// the skin tone of each kit, and the head model's 8-second animation
// (CHARS\<name>.ANM). The first kit's names are the plain ones.
inline constexpr const char *kDemoHeadModel = "dmhead";
inline constexpr const char *kDemoHeadModelLow = "dmheadl";
inline constexpr const char *kDemoHeadTexture = "dmface";
inline constexpr int kDemoHeadBones = 3;
std::vector<uint8_t> DemoHeadModelBytes(bool low, const char *texture);
std::vector<uint8_t> DemoHeadAnimationBytes();
std::vector<uint8_t> DemoHeadFacePicture(RwRGBA skin, RwRGBA hair);
// The head model, its low-detail twin and the face picture of kit k (0 up).
std::string DemoHeadName(int kit, bool low);
std::string DemoFaceName(int kit);
