// The player's marks over the scene, as plain numbers and vertices so they can
// be checked without a device: the ground marker's alpha, the badge's cell and
// place, the serve meter's strip, the hit flash's quads, the racket trail's
// rings and the swing grunt. CPlayer::RenderGroundMarker and
// CPlayer::RenderOverlay (PlayerOverlay.cpp) hand them to the device.
#pragma once

#include "rwcore.h"

#include <cstdint>

// Alpha of the ground marker: the held shot button's level fades it in,
// otherwise faint while the ball is in play and solid between points.
int GroundMarkerAlpha(bool buttonHeld, int shotPressure, bool ballInPlay);

// The badge cell (pixels of the 192 x 128 sheet) of a controller number: the
// human column for pads 1-4, the computer column for -1 to -4. False for 0 and
// for numbers outside -4..4, which have no cell.
bool BadgeCell(int controller, int *u, int *v);
// Where the badge goes for an anchor at screen (sx, sy), clamped into the
// screen; false when split screen would have clamped it (it is not drawn).
bool PlaceBadge(int sx, int sy, bool splitScreen, int *x, int *y);

// The serve meter's look.
enum EServeMeterMode { SERVE_METER_FILLING = 0, SERVE_METER_FULL = 1, SERVE_METER_FLASH = 2 };
constexpr int SERVE_METER_BARS = 5;
// Five bars and one split, four vertices each, joined by two repeated vertices.
constexpr int SERVE_METER_MAX_VERTICES = 6 * 4 + 5 * 2;

EServeMeterMode ServeMeterMode(float power, float fullScale, float rate, int frameCounter);
// The bars' width scale: wide when the camera looks along the player's side of
// the court, narrow when it looks across from the other end.
float ServeMeterWidth(float cameraAtZ, float playerZ);
// The meter as one triangle strip at base with the camera's look-at vector:
// fill is power / full scale. Returns the vertex count.
int BuildServeMeter(float fill, EServeMeterMode mode, const RwV3d &base, const RwV3d &at, float width,
                    RwIm3DVertex *out);

// One frame of the hit flash: sizes in virtual pixels before the scene's
// scale, alphas 0-1, already reduced for drawing.
struct SHitFlash {
    int m_OuterSize;
    float m_OuterAlpha;
    int m_InnerSize;
    float m_InnerAlpha;
};
constexpr int HIT_FLASH_FRAMES = 13;
// False for frames outside 1-13 (no flash).
bool HitFlashFrame(int frames, SHitFlash *out);
// The flash colour at alpha a: white toward yellow, scaled by a, opaque.
RwRGBA HitFlashColour(float alpha);

// The racket trail: rings of four points (tip, grip, face in front, face
// behind) from the newest racket pose backwards.
constexpr int RACKET_TRAIL_POSES = 10;
constexpr int RACKET_TRAIL_MAX_RINGS = 6;
// Rings drawn for the current channel's speed: none below speed 1 or before
// 0.4 s ahead of contact in the hitting state, then 3, or 6 above speed 1.2.
int RacketTrailRings(float speed, bool hitting, float time, float contactTime);
// Fills rings x 4 vertices from the trail (newest at index); returns the
// indices of the tube list to draw, (rings - 1) x 24 + 12, or 0 for no rings.
int BuildRacketTrail(const RwV3d (*trail)[4], int index, int rings, RwIm3DVertex *out);
// The trail pose j steps older than the newest at index.
int RacketTrailPose(int index, int j);

// The swing grunt's volume for the shot's flags and the first random draw:
// one swing in five (draw % 5 == 1) grunts at half its shot's volume, the
// rest at 0.
float SwingGruntVolume(uint32_t shotFlags, int draw);
// Whether the grunt starts now: not yet triggered, hitting, and within 0.1 s
// of contact.
bool SwingGruntDue(bool triggered, bool hitting, float time, float contactTime);
constexpr int SWING_GRUNT_FIRST_SAMPLE = 38;
constexpr int SWING_GRUNT_SAMPLES = 10;
constexpr int SWING_GRUNT_FREQUENCY = 22050;
