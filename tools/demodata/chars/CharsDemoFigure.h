// The demo people: one skeleton for players (56 bones) and officials (34), a
// low-poly body skinned to it, and the motions the sequences play on it.
//
// The skeleton stands in the character's space (x to the figure's left, y up,
// z forward; heading 0 faces +z). Every bone's own frame has x along the body
// (up the spine and neck, down the limbs), y forward and z across; the hand
// that holds the racket carries a grip bone whose y axis is the racket's
// shaft, with the racket bone 0.46 m along it (the racket's centre), so the
// racket model (butt at its origin, shaft along y) lies in the hand. The game
// reads the heading of the body from the pelvis's z axis, that of the upper
// body and the head from their y axes, the ball from the ball hand's x and y
// axes, and the feet for steps and ball strikes.
//
// Bodies are tubes between joints with a ring at every joint shared by the
// two bones that meet there (half and half), so the skin bends without
// cracks; a player's nine kit parts and an official's four cloths each take
// their colours from the cells of one picture, so that a figure is one
// material and draws at once.
#pragma once

#include <cstdint>
#include <vector>

#include "rpworld.h"

// The motions the demo sequences play.
enum EDemoMotion {
    DEMO_MOTION_IDLE,        // ready stance, a small bounce (a cycle)
    DEMO_MOTION_RUN,         // one stride of each leg (a cycle)
    DEMO_MOTION_SIDESTEP,    // a shuffle to the side (a cycle): variant 0 to the right, 1 to the left
    DEMO_MOTION_FOREHAND,    // take-back, swing through the contact, follow-through
    DEMO_MOTION_BACKHAND,    // the same across the body
    DEMO_MOTION_SERVE,       // toss, trophy pose, racket drop, overhead contact, follow-through
    DEMO_MOTION_SMASH,       // an overhead swing without the toss
    DEMO_MOTION_STAND,       // an official standing, weight shifting (a cycle)
    DEMO_MOTION_GESTURE,     // an official's arm raised and lowered again
    DEMO_MOTION_BEND,        // an official bending down and up again
    DEMO_MOTION_HEAD,        // the head's face bones (a head sequence)
    DEMO_MOTION_SIT,         // a player on his chair beside the court (a cycle): variant 0 the racket held
                             // on the knee, 1 leaning forward over it
};

// The shape of one motion as a sequence plays it.
struct CDemoMotion {
    EDemoMotion m_Kind;
    float m_Duration;  // s
    float m_Contact;   // fraction of the duration at which a shot meets the ball
    float m_Lift;      // m the racket swings higher at contact (reaches and smashes)
    int m_Variant;     // 0.. small differences between officials' sequences
    // An official sitting through the motion on a chair his figure carries
    // (CDemoFigureStyle::m_ChairDrop): thighs level on the seat, shins down
    // to the footrest, and the root bone, which holds the chair, kept still
    // so that the chair never moves; the arms and the head move as standing.
    bool m_Seated = false;
};

// Node counts of the two skeletons.
inline constexpr int kDemoPlayerNodes = 56;
inline constexpr int kDemoOfficialNodes = 34;
// Bones of the face under the head bone (with the head: a head sequence's bones).
inline constexpr int kDemoFaceBones = 7;

// The skeleton's bone ids in node order (depth first, root first) and the
// hierarchy flags that say how each node nests.
std::vector<RwInt32> DemoSkeletonIds(int nodes);
std::vector<RwUInt32> DemoSkeletonFlags(int nodes);
// The node of a bone id, or -1.
int DemoSkeletonNode(int nodes, RwInt32 id);

// A figure: a clump whose frame carries the skeleton's frames (each with its
// bone id, the hierarchy on the first) and one skinned atomic; null when the
// engine refused something.
struct CDemoFigureStyle {
    int m_Nodes;       // 56 or 34
    float m_Height;    // m
    float m_Build;     // girth, 1 for an average build
    int m_Sides;       // sides of each tube (6 for low detail, 8 for high)
    bool m_Kit;        // a player: one material, its kit picture holding the nine parts' colours (else the official's one material)
    // Official: one material whose picture holds the shirt, the trousers, the
    // skin and the shoes in its quarters (DemoClothQuarterUv); null: untextured.
    const char *m_Cloth;
    RwRGBA m_Colour;   // official: the material's colour
    // A shadow's silhouette: one untextured, unlit material of m_Colour and
    // positions only, each corner shared by every part it bounds (the
    // rasters it is drawn into see no colour, only where it covers).
    bool m_Silhouette;
    // Above 0: the figure carries a high chair on its root bone, seat,
    // back and footrest where a seated pose (CDemoMotion::m_Seated) puts
    // him and four legs reaching this far below his origin, to the ground
    // when the character is placed that high.
    float m_ChairDrop = 0.0f;
};
// How high the court sets the chair umpire above the ground: his chair's legs
// reach down that far.
inline constexpr float kDemoUmpireChairDrop = 2.253f;
// Where the cut scenes seat a singles player at the near end: the arena's
// COURT.INF gives it (PLAYERCHAIRSXOFFSET, PLAYERCHAIRSYOFFSET,
// PLAYERCHAIRSOFFSET, from the court's centre) and the arena's chairs stand
// by it. The player's origin is set that high above the ground, so a
// seated motion reaches down that far to put the soles on it.
inline constexpr float kDemoPlayerChairsX = -7.8f;
inline constexpr float kDemoPlayerChairsY = 0.1f;
inline constexpr float kDemoPlayerChairsZ = 2.8f;
// The top of a players' chair's seat above the ground, where a seated
// player's hips rest: a player's soles reach the ground from there.
inline constexpr float kDemoPlayerSeatHeight = 0.43f;
// Where an official's part (0 shirt, 1 trousers, 2 skin, 3 shoes) takes its
// colour in the cloth picture: the middle of its quarter.
RwTexCoords DemoClothQuarterUv(int part);
// Where a player's kit part (in the kit's order, 0 front shirt .. 8 neck)
// takes its colour in the kit picture: the middle of its cell of a 4 x 4
// grid, row by row (DemoKitCell).
RwTexCoords DemoKitPartUv(int part);
// The cell of the kit picture's 4 x 4 grid (of 16 x 16 texels) whose colour
// the texel at (x, y), top row first, shows: the kit part (cells past the
// ninth repeat the front shirt).
int DemoKitCell(int x, int y);
RpClump *DemoFigureClump(const CDemoFigureStyle &style);

// A motion's animation for a skeleton of that size and height (the bones'
// key frames sampled evenly; cycles end where they start); empty on failure.
std::vector<uint8_t> DemoMotionBytes(const CDemoMotion &motion, int nodes, float height);
// Where a bone stands, relative to the character, at time t of the motion.
RwV3d DemoMotionBonePosition(const CDemoMotion &motion, int nodes, float height, float t, RwInt32 id);
// Where the racket's centre stands, relative to the character, at time t:
// 0.46 m from the grip toward the racket bone, as the game finds it.
RwV3d DemoMotionRacketCentre(const CDemoMotion &motion, float height, float t);
