// The numbers behind the player's marks (see PlayerOverlay.h).
#include "PlayerOverlay.h"

#include "PlayerSequence.h"

#include <algorithm>

namespace {

// Bar corners across the meter, x0 and x1 of each bar; every bar runs from
// height 0 up to 0.252.
constexpr float kBarX[SERVE_METER_BARS][2] = {
    {-1.0f, -0.647f}, {-0.588f, -0.235f}, {-0.176f, 0.176f}, {0.235f, 0.588f}, {0.647f, 1.0f}};
// Measured before the width scale: at width 1.9 a bar is about 0.48 high, at 0.8 about 0.2.
constexpr float kBarTop = 0.252f;
// Edge colours: bar k runs from edge k on its left to edge k + 1 on its right.
constexpr RwRGBA kEdge[SERVE_METER_BARS + 1] = {{0, 255, 0, 255},   {102, 255, 0, 255}, {204, 255, 0, 255},
                                                {255, 204, 0, 255}, {255, 102, 0, 255}, {255, 0, 0, 255}};
constexpr RwRGBA kEmpty = {32, 32, 32, 64};
constexpr RwRGBA kFull = {255, 0, 0, 255};
constexpr RwRGBA kFlash = {164, 0, 0, 255};

// The hit flash by frames left, 13 first: outer size and alpha, inner size and alpha.
constexpr struct {
    int outerSize;
    float outerAlpha;
    int innerSize;
    float innerAlpha;
} kFlashRows[HIT_FLASH_FRAMES] = {
    {16, 0.15f, 0, 0.0f},    {20, 0.25f, 0, 0.0f},    {24, 0.35f, 0, 0.0f},    {28, 0.5f, 34, 0.15f},
    {32, 0.35f, 36, 0.25f},  {36, 0.25f, 42, 0.35f},  {40, 0.25f, 48, 0.45f},  {44, 0.15f, 54, 0.55f},
    {48, 0.05f, 60, 0.45f},  {52, 0.0f, 66, 0.35f},   {56, 0.0f, 72, 0.25f},   {60, 0.0f, 78, 0.15f},
    {64, 0.0f, 84, 0.05f}};

RwRGBA Lerp(const RwRGBA &a, const RwRGBA &b, float q)
{
    // Works in floats so that a falling channel can go below its start, then drops the fraction:
    // 102 to 204 at 0.5 gives 153. q must stay within 0 to 1 or the result may not fit a byte.
    auto mix = [q](RwUInt8 x, RwUInt8 y) {
        return static_cast<RwUInt8>(static_cast<float>(x) + (static_cast<float>(y) - static_cast<float>(x)) * q);
    };
    return {mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue), mix(a.alpha, b.alpha)};
}

// Appends bar pieces to one triangle strip in the caller's array. It doesn't check the room left,
// so the array must hold SERVE_METER_MAX_VERTICES.
class CMeterStrip {
public:
    CMeterStrip(const RwV3d &base, const RwV3d &at, float width, RwIm3DVertex *out)
        : m_Base(base), m_At(at), m_Width(width), m_Out(out)
    {
    }
    // One piece of a bar from x0 to x1, coloured c0 on its left and c1 on its right.
    void Piece(float x0, float x1, const RwRGBA &c0, const RwRGBA &c1)
    {
        // A join repeats the last vertex and the next piece's first corner. Four vertices plus two
        // keep the count even, so every piece has the same winding. Six pieces take 6 * 4 + 5 * 2
        // = 34 vertices.
        if (m_Count > 0) {
            // Two repeated vertices join the pieces with empty triangles.
            m_Out[m_Count] = m_Out[m_Count - 1];
            m_Count++;
            Corner(x0, kBarTop, c0);
        }
        Corner(x0, kBarTop, c0);
        Corner(x0, 0.0f, c0);
        Corner(x1, kBarTop, c1);
        Corner(x1, 0.0f, c1);
    }
    int Count() const { return m_Count; }

private:
    void Corner(float x, float y, const RwRGBA &c)
    {
        RwIm3DVertex &v = m_Out[m_Count++];
        v = RwIm3DVertex{};
        // The offset (-at.z, at.x) is at right angles to the camera's direction on the ground, so
        // the meter faces the camera. With at = (0, 0, 1), x = 1 lands at base.x - width. The
        // width scales the height too.
        RwIm3DVertexSetPos(&v, m_Base.x - m_At.z * x * m_Width, m_Base.y + 0.748f + m_Width * y,
                           m_Base.z + m_At.x * x * m_Width);
        RwIm3DVertexSetRGBA(&v, c.red, c.green, c.blue, c.alpha);
    }
    RwV3d m_Base, m_At;
    float m_Width;
    RwIm3DVertex *m_Out;
    int m_Count = 0;
};

int Sign(float v) { return v > 0.0f ? 1 : v < 0.0f ? -1 : 0; }

} // namespace

int GroundMarkerAlpha(bool buttonHeld, int shotPressure, bool ballInPlay)
{
    // Level 0 gives 96, 128 gives 175 and 256 gives 255. A level above 256 would no longer fit the
    // byte the caller casts to.
    if (buttonHeld)
        return shotPressure * 159 / 256 + 96;
    return ballInPlay ? 96 : 255;
}

// Controller 3 gives cell (0, 64) and -2 gives (96, 32). When the result is false, u and v are
// left unwritten.
bool BadgeCell(int controller, int *u, int *v)
{
    if (controller == 0 || controller < -4 || controller > 4)
        return false;
    *u = controller > 0 ? 0 : 96;
    *v = 32 * ((controller > 0 ? controller : -controller) - 1);
    return true;
}

bool PlaceBadge(int sx, int sy, bool splitScreen, int *x, int *y)
{
    // The badge sits 63 left of the anchor. For sx 100 the wish is 37, which is clamped to 68:
    // drawn there on a full screen, refused in split screen. x and y are written in both cases.
    const int wantX = sx - 63, wantY = sy;
    *x = std::clamp(wantX, 68, 572);
    *y = std::clamp(wantY, 20, 492);
    return !(splitScreen && (*x != wantX || *y != wantY));
}

EServeMeterMode ServeMeterMode(float power, float fullScale, float rate, int frameCounter)
{
    // An exact comparison: the full look needs a power equal to the scale, and a power just short
    // of it or above it still counts as filling.
    if (power != fullScale)
        return SERVE_METER_FILLING;
    // Bit 2 of the counter changes every two frames, so once the rate is 0 the meter shows two
    // frames bright red, then two dark.
    return rate == 0.0f && (frameCounter & 2) != 0 ? SERVE_METER_FLASH : SERVE_METER_FULL;
}

// Zero counts as a sign of its own, so it matches only another zero.
float ServeMeterWidth(float cameraAtZ, float playerZ) { return Sign(cameraAtZ) == Sign(playerZ) ? 1.9f : 0.8f; }

int BuildServeMeter(float fill, EServeMeterMode mode, const RwV3d &base, const RwV3d &at, float width,
                    RwIm3DVertex *out)
{
    CMeterStrip strip(base, at, width, out);
    // Each bar stands for a fifth of the fill. A fill of 0.5 gives two whole bars, a third split
    // in its middle and two empty ones.
    for (int k = 0; k < SERVE_METER_BARS; k++) {
        const float x0 = kBarX[k][0], x1 = kBarX[k][1];
        // A full meter paints all the bars in one colour and ignores fill.
        if (mode != SERVE_METER_FILLING) {
            const RwRGBA &c = mode == SERVE_METER_FULL ? kFull : kFlash;
            strip.Piece(x0, x1, c, c);
        } else if (fill >= static_cast<float>(k + 1) / 5.0f) {
            strip.Piece(x0, x1, kEdge[k], kEdge[k + 1]);
        } else if (fill < static_cast<float>(k) / 5.0f) {
            strip.Piece(x0, x1, kEmpty, kEmpty);
        } else {
            // q is the filled share of this bar. The left piece stops at the colour the whole bar
            // would have there, so the gradient doesn't shift as the bar grows. One bar at most
            // can split, which the vertex limit counts on.
            const float q = (fill - static_cast<float>(k) / 5.0f) * 5.0f;
            const float xs = x0 + (x1 - x0) * q;
            strip.Piece(x0, xs, kEdge[k], Lerp(kEdge[k], kEdge[k + 1], q));
            strip.Piece(xs, x1, kEmpty, kEmpty);
        }
    }
    return strip.Count();
}

bool HitFlashFrame(int frames, SHitFlash *out)
{
    if (frames < 1 || frames > HIT_FLASH_FRAMES)
        return false;
    // Frames count down, so 13 reads the first row and 1 the last.
    const auto &row = kFlashRows[HIT_FLASH_FRAMES - frames];
    // Sizes shrink to 0.4, dropping the fraction, and alphas to half. Frame 10 gives an outer size
    // of 11 at 0.25 and an inner size of 13 at 0.075.
    out->m_OuterSize = static_cast<int>(static_cast<float>(row.outerSize) * 0.4f);
    out->m_OuterAlpha = row.outerAlpha * 0.5f;
    out->m_InnerSize = static_cast<int>(static_cast<float>(row.innerSize) * 0.4f);
    out->m_InnerAlpha = row.innerAlpha * 0.5f;
    return true;
}

RwRGBA HitFlashColour(float alpha)
{
    // Alpha 0.25 gives 63, 63, 41. It must lie within 0 to 1 for the products to fit a byte; the
    // table's largest, after halving, is 0.275.
    return {static_cast<RwUInt8>(255.0f * alpha), static_cast<RwUInt8>(255.0f * alpha),
            static_cast<RwUInt8>(164.0f * alpha), 255};
}

int RacketTrailRings(float speed, bool hitting, float time, float contactTime)
{
    // There is no upper time limit: the trail goes on after contact for as long as the hitting
    // state lasts.
    if (speed < 1.0f || !hitting || time < contactTime - 0.4f)
        return 0;
    return speed > 1.2f ? 6 : 3;
}

// The remainder of a negative number is negative in C++, so 10 is added and the remainder taken
// again: index 1, three steps back, gives -2 and then 8.
int RacketTrailPose(int index, int j) { return ((index - j) % RACKET_TRAIL_POSES + RACKET_TRAIL_POSES) % RACKET_TRAIL_POSES; }

int BuildRacketTrail(const RwV3d (*trail)[4], int index, int rings, RwIm3DVertex *out)
{
    // The clamp keeps the loop within the vertex array, and the returned count uses the clamped
    // number too.
    rings = std::clamp(rings, 0, RACKET_TRAIL_MAX_RINGS);
    for (int j = 0; j < rings; j++) {
        const RwV3d *pose = trail[RacketTrailPose(index, j)];
        // Falls by 16 a ring: 52, 36, 20, 4, then 0, so the fifth and sixth rings are fully
        // transparent. The newest ring gets alpha 62 on tip and grip and 34 on the face points.
        const int a = std::max(0, 52 - 16 * j);
        for (int c = 0; c < 4; c++) {
            RwIm3DVertex &v = out[4 * j + c];
            v = RwIm3DVertex{};
            RwIm3DVertexSetPos(&v, pose[c].x, pose[c].y, pose[c].z);
            // Tip and grip dark, the two face points grey and fainter.
            if (c < 2)
                RwIm3DVertexSetRGBA(&v, 0, 0, 0, static_cast<RwUInt8>(1.2f * static_cast<float>(a)));
            else
                RwIm3DVertexSetRGBA(&v, 128, 128, 128, static_cast<RwUInt8>(static_cast<float>(a) / 1.5f));
        }
    }
    return rings > 0 ? (rings - 1) * 24 + 12 : 0;
}

float SwingGruntVolume(uint32_t shotFlags, int draw)
{
    float volume = 0.6f;
    // The first matching flag wins, so a shot flagged as both stretch and dive gets 0.65, not 1.
    if ((shotFlags & SHOT_STRETCH) != 0)
        volume = 0.65f;
    else if ((shotFlags & SHOT_STEP) != 0)
        volume = 0.7f;
    else if ((shotFlags & SHOT_SMASH) != 0)
        volume = 0.75f;
    else if ((shotFlags & 0x2000) != 0)
        volume = 0.85f;
    else if ((shotFlags & SHOT_DIVE) != 0)
        volume = 1.0f;
    // A dive with draw 6 grunts at 0.5; with draw 7 it is silent.
    return draw % 5 == 1 ? volume * 0.5f : 0.0f;
}

bool SwingGruntDue(bool triggered, bool hitting, float time, float contactTime)
{
    // Also true after contact, so a frame step that jumps past the moment still starts the grunt.
    // The triggered flag is what stops it from repeating.
    return !triggered && hitting && time >= contactTime - 0.1f;
}
