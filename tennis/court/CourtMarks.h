// The court's marks: the ball mark at the last bounce, the clay scuffs, the
// ball splats and the puff of bounce dust, with the immediate-mode buffers
// the dust is drawn from. CCourt holds one and steps it once per update (60
// a second); the operations are CCourt's (CourtMarks.cpp).
#pragma once

#include "rwcore.h"

#include <cstdint>

constexpr int COURT_MAX_SCUFFS = 256;
constexpr int COURT_MAX_SPLATS = 64;
constexpr int COURT_DUST_PARTICLES = 200;
constexpr int COURT_DUST_COURTS = 16;

struct CourtScuff {
    bool active;
    RwV3d corners[4];  // a 0.2 m square, corner 0 at (-x, +z)
    float alpha;       // 0..0.35
    float age;         // +0.01 per update
};

struct CourtSplat {
    bool active;
    float x, z;
    float size;   // 0.25..1
    float alpha;
};

struct DustParticle {
    int32_t life;    // frames; 0 = dead
    RwV3d velocity;  // per frame
    RwRGBA colour;
    RwV3d position;
};

struct CourtBallMark {
    bool in;
    float x, z;
    float fade;  // 1 at the bounce, -0.025 per frame
};

struct CourtMarks {
    CourtBallMark ballMark = {};
    CourtScuff scuffs[COURT_MAX_SCUFFS] = {};
    CourtSplat splats[COURT_MAX_SPLATS] = {};
    DustParticle dust[COURT_DUST_PARTICLES] = {};
    int32_t dustVertexCount = 0;
    RwV3d ballMarkPosition = {0.0f, 0.0f, 0.0f};  // GetBallMarkPosition's shared answer
    bool officialShadowToggle = false;
};

// The bounce-dust colours of the 16 courts, (r, g, b) each; the first three
// of a row are used.
extern const uint8_t g_CourtDustColours[COURT_DUST_COURTS][4][3];
