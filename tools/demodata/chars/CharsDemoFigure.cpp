// The demo people's skeleton, bodies and motions; see CharsDemoFigure.h.
//
// Rotations here are rows of axis images applied to row vectors (a vector
// times A times B turns by A first), as the engine's matrices are. A joint's
// turn is given in the character's own axes at rest: flex about x (a
// negative flex swings a hanging limb forward, a positive one tilts the
// spine forward), then abduct about z (positive toward the figure's left),
// then yaw about y (positive turns toward the left). The posed skeleton is
// worked out from the root down, and each node's key frame is its place and
// turn relative to its parent's posed frame.
#include "CharsDemoFigure.h"

#include "rphanim.h"
#include "rpskin.h"
#include "rtanim.h"
#include "stdkey.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr float kPi = 3.14159265f;
// The skeleton's places are those of a figure this tall.
constexpr float kBaseHeight = 1.9f;

// ---------------------------------------------------------------- maths

struct M3 {
    RwV3d r[3];
};

RwV3d Add(RwV3d a, RwV3d b) { return RwV3d{a.x + b.x, a.y + b.y, a.z + b.z}; }
RwV3d Sub(RwV3d a, RwV3d b) { return RwV3d{a.x - b.x, a.y - b.y, a.z - b.z}; }
RwV3d Scale(RwV3d a, float s) { return RwV3d{a.x * s, a.y * s, a.z * s}; }
float Dot(RwV3d a, RwV3d b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
RwV3d Cross(RwV3d a, RwV3d b) { return RwV3d{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
RwV3d Unit(RwV3d a)
{
    const float l = std::sqrt(Dot(a, a));
    return l > 0.0f ? Scale(a, 1.0f / l) : a;
}
RwV3d Mul(RwV3d v, const M3 &m) { return Add(Add(Scale(m.r[0], v.x), Scale(m.r[1], v.y)), Scale(m.r[2], v.z)); }
M3 Mul(const M3 &a, const M3 &b) { return M3{{Mul(a.r[0], b), Mul(a.r[1], b), Mul(a.r[2], b)}}; }
M3 Transpose(const M3 &m)
{
    return M3{{{m.r[0].x, m.r[1].x, m.r[2].x}, {m.r[0].y, m.r[1].y, m.r[2].y}, {m.r[0].z, m.r[1].z, m.r[2].z}}};
}
M3 Identity() { return M3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }
M3 RotX(float deg)
{
    const float c = std::cos(deg * kPi / 180.0f), s = std::sin(deg * kPi / 180.0f);
    return M3{{{1, 0, 0}, {0, c, s}, {0, -s, c}}};
}
M3 RotY(float deg)
{
    const float c = std::cos(deg * kPi / 180.0f), s = std::sin(deg * kPi / 180.0f);
    return M3{{{c, 0, -s}, {0, 1, 0}, {s, 0, c}}};
}
M3 RotZ(float deg)
{
    const float c = std::cos(deg * kPi / 180.0f), s = std::sin(deg * kPi / 180.0f);
    return M3{{{c, s, 0}, {-s, c, 0}, {0, 0, 1}}};
}

// The quaternion whose matrix (as the engine builds it) is m.
RtQuat Quat(const M3 &m)
{
    const float xx = m.r[0].x, yy = m.r[1].y, zz = m.r[2].z;
    const float trace = xx + yy + zz;
    RtQuat q;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q.real = 0.25f * s;
        q.imag = RwV3d{(m.r[1].z - m.r[2].y) / s, (m.r[2].x - m.r[0].z) / s, (m.r[0].y - m.r[1].x) / s};
    } else if (xx > yy && xx > zz) {
        const float s = std::sqrt(1.0f + xx - yy - zz) * 2.0f;
        q.real = (m.r[1].z - m.r[2].y) / s;
        q.imag = RwV3d{0.25f * s, (m.r[0].y + m.r[1].x) / s, (m.r[2].x + m.r[0].z) / s};
    } else if (yy > zz) {
        const float s = std::sqrt(1.0f + yy - xx - zz) * 2.0f;
        q.real = (m.r[2].x - m.r[0].z) / s;
        q.imag = RwV3d{(m.r[0].y + m.r[1].x) / s, 0.25f * s, (m.r[1].z + m.r[2].y) / s};
    } else {
        const float s = std::sqrt(1.0f + zz - xx - yy) * 2.0f;
        q.real = (m.r[0].y - m.r[1].x) / s;
        q.imag = RwV3d{(m.r[2].x + m.r[0].z) / s, (m.r[1].z + m.r[2].y) / s, 0.25f * s};
    }
    // One hemisphere for every key frame, so that blends take the short way.
    if (q.real < 0.0f) {
        q.real = -q.real;
        q.imag = Scale(q.imag, -1.0f);
    }
    return q;
}

// ---------------------------------------------------------------- skeleton

// Bones along the body (spine, neck, head) have x up; limbs have x down.
const M3 kUpBone = {{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}};
const M3 kDownBone = {{{0, -1, 0}, {0, 0, 1}, {-1, 0, 0}}};

struct BoneDef {
    RwInt32 id;
    int parent;  // entry, -1 for the root
    RwV3d at;    // rest place on a figure kBaseHeight tall
    bool down;
};

// The core bones; entries 0 to 30. Padding bones follow (fingers, cloth),
// which nothing weighs and no motion turns.
enum Entry {
    E_ROOT, E_PELVIS, E_LTHIGH, E_LSHIN, E_LFOOT, E_LTOE, E_RTHIGH, E_RSHIN, E_RFOOT, E_RTOE, E_SPINE, E_CHEST,
    E_NECK, E_HEAD, E_FACE0, E_LCLAV = E_FACE0 + kDemoFaceBones, E_LUPPER, E_LFORE, E_LHAND, E_RCLAV, E_RUPPER,
    E_RFORE, E_RHAND, E_GRIP, E_RACKET, E_CORE
};
static_assert(E_CORE == 31, "core bones");

const BoneDef kCore[E_CORE] = {
    {1000, -1, {0.0f, 1.00f, 0.0f}, false},         {1045, E_ROOT, {0.0f, 1.00f, 0.0f}, false},
    {1101, E_PELVIS, {0.10f, 0.97f, 0.0f}, true},   {1102, E_LTHIGH, {0.105f, 0.53f, 0.01f}, true},
    {1024, E_LSHIN, {0.11f, 0.09f, -0.01f}, true},  {1103, E_LFOOT, {0.11f, 0.02f, 0.13f}, true},
    {1104, E_PELVIS, {-0.10f, 0.97f, 0.0f}, true},  {1105, E_RTHIGH, {-0.105f, 0.53f, 0.01f}, true},
    {1078, E_RSHIN, {-0.11f, 0.09f, -0.01f}, true}, {1106, E_RFOOT, {-0.11f, 0.02f, 0.13f}, true},
    {1107, E_PELVIS, {0.0f, 1.13f, -0.01f}, false}, {1095, E_SPINE, {0.0f, 1.32f, -0.01f}, false},
    {1040, E_CHEST, {0.0f, 1.52f, -0.01f}, false},  {1001, E_NECK, {0.0f, 1.62f, 0.0f}, false},
    // The face: jaw, brow, eyes and lids.
    {1110, E_HEAD, {0.0f, 1.63f, 0.07f}, false},    {1111, E_HEAD, {0.0f, 1.75f, 0.09f}, false},
    {1112, E_HEAD, {0.03f, 1.71f, 0.09f}, false},   {1113, E_HEAD, {-0.03f, 1.71f, 0.09f}, false},
    {1114, E_HEAD, {0.03f, 1.72f, 0.095f}, false},  {1115, E_HEAD, {-0.03f, 1.72f, 0.095f}, false},
    {1116, E_HEAD, {0.0f, 1.68f, 0.11f}, false},
    {1117, E_CHEST, {0.02f, 1.46f, -0.01f}, false}, {1118, E_LCLAV, {0.19f, 1.45f, -0.01f}, true},
    {1119, E_LUPPER, {0.21f, 1.16f, -0.01f}, true}, {1005, E_LFORE, {0.22f, 0.90f, 0.0f}, true},
    {1120, E_CHEST, {-0.02f, 1.46f, -0.01f}, false}, {1121, E_RCLAV, {-0.19f, 1.45f, -0.01f}, true},
    {1122, E_RUPPER, {-0.21f, 1.16f, -0.01f}, true}, {1004, E_RFORE, {-0.22f, 0.90f, 0.0f}, true},
    {1058, E_RHAND, {-0.22f, 0.84f, 0.0f}, true},   {1061, E_GRIP, {-0.22f, 0.84f, 0.46f}, true},
};

// The whole table for a skeleton of that many nodes, in entry order.
std::vector<BoneDef> Entries(int nodes)
{
    std::vector<BoneDef> all(kCore, kCore + E_CORE);
    std::vector<int> padding;
    if (nodes == kDemoOfficialNodes) {
        padding = {E_LHAND, E_RHAND, E_LHAND};
    } else {
        for (int i = 0; i < 10; i++)
            padding.push_back(E_LHAND);
        for (int i = 0; i < 10; i++)
            padding.push_back(E_RHAND);
        for (int i = 0; i < 5; i++)
            padding.push_back(E_PELVIS);
    }
    for (size_t i = 0; i < padding.size() && (int)all.size() < nodes; i++) {
        const BoneDef &parent = kCore[padding[i]];
        RwV3d at = parent.at;
        at.y -= parent.down ? 0.05f : 0.0f;
        all.push_back(BoneDef{(RwInt32)(1130 + i), padding[i], at, parent.down});
    }
    return all;
}

struct Skeleton {
    std::vector<BoneDef> entries;
    std::vector<int> order;     // node -> entry (depth first)
    std::vector<int> nodeOf;    // entry -> node
    std::vector<RwUInt32> flags;
};

void Visit(const std::vector<BoneDef> &entries, int entry, Skeleton &s)
{
    s.order.push_back(entry);
    for (int c = 0; c < (int)entries.size(); c++)
        if (entries[(size_t)c].parent == entry)
            Visit(entries, c, s);
}

const Skeleton &SkeletonOf(int nodes)
{
    static Skeleton players, officials;
    Skeleton &s = nodes == kDemoOfficialNodes ? officials : players;
    if (!s.order.empty())
        return s;
    s.entries = Entries(nodes == kDemoOfficialNodes ? kDemoOfficialNodes : kDemoPlayerNodes);
    Visit(s.entries, E_ROOT, s);
    s.nodeOf.assign(s.entries.size(), -1);
    for (size_t n = 0; n < s.order.size(); n++)
        s.nodeOf[(size_t)s.order[n]] = (int)n;
    // A node with a later sibling keeps its parent's matrix for it; a leaf
    // goes back to the last kept one.
    s.flags.assign(s.order.size(), 0);
    for (size_t n = 0; n < s.order.size(); n++) {
        const int e = s.order[n];
        bool children = false, later = false;
        for (size_t m = n + 1; m < s.order.size(); m++) {
            const int other = s.order[m];
            if (s.entries[(size_t)other].parent == e)
                children = true;
            if (s.entries[(size_t)other].parent == s.entries[(size_t)e].parent && e != E_ROOT)
                later = true;
        }
        if (later)
            s.flags[n] |= rpHANIMPUSHPARENTMATRIX;
        if (!children)
            s.flags[n] |= rpHANIMPOPPARENTMATRIX;
    }
    return s;
}

RwV3d RestAt(const BoneDef &b, float height) { return Scale(b.at, height / kBaseHeight); }

// ---------------------------------------------------------------- poses

enum Joint {
    J_ROOT, J_SPINE, J_CHEST, J_NECK, J_HEAD, J_LTHIGH, J_LSHIN, J_LFOOT, J_RTHIGH, J_RSHIN, J_RFOOT,
    J_LUPPER, J_LFORE, J_LHAND, J_RUPPER, J_RFORE, J_RHAND, J_GRIP, J_COUNT
};
const int kJointEntry[J_COUNT] = {E_ROOT,   E_SPINE, E_CHEST,  E_NECK,   E_HEAD,   E_LTHIGH,
                                  E_LSHIN,  E_LFOOT, E_RTHIGH, E_RSHIN,  E_RFOOT,  E_LUPPER,
                                  E_LFORE,  E_LHAND, E_RUPPER, E_RFORE,  E_RHAND,  E_GRIP};

struct Ang {
    float x, z, y;  // flex, abduct, yaw (degrees)
};

struct Pose {
    RwV3d root;  // the pelvis's move from its rest place, m
    Ang j[J_COUNT];
};

Pose Blend(const Pose &a, const Pose &b, float w)
{
    Pose p;
    p.root = Add(a.root, Scale(Sub(b.root, a.root), w));
    for (int i = 0; i < J_COUNT; i++) {
        p.j[i].x = a.j[i].x + (b.j[i].x - a.j[i].x) * w;
        p.j[i].z = a.j[i].z + (b.j[i].z - a.j[i].z) * w;
        p.j[i].y = a.j[i].y + (b.j[i].y - a.j[i].y) * w;
    }
    return p;
}

float Ease(float w) { return 0.5f - 0.5f * std::cos(w * kPi); }

// The player's ready stance: knees bent, the racket held in front, pointing
// forward and across, the other hand at its throat.
Pose Ready()
{
    Pose p = {};
    p.root = RwV3d{0.0f, -0.06f, 0.0f};
    p.j[J_ROOT] = {8, 0, 0};
    p.j[J_SPINE] = {4, 0, 0};
    p.j[J_HEAD] = {-10, 0, 0};
    p.j[J_LTHIGH] = {-24, 6, 0};
    p.j[J_RTHIGH] = {-24, -6, 0};
    p.j[J_LSHIN] = {40, 0, 0};
    p.j[J_RSHIN] = {40, 0, 0};
    p.j[J_LFOOT] = {-22, 0, 0};
    p.j[J_RFOOT] = {-22, 0, 0};
    p.j[J_RUPPER] = {-30, -12, 0};
    p.j[J_RFORE] = {-55, 0, 25};
    p.j[J_GRIP] = {40, 0, 30};
    p.j[J_LUPPER] = {-35, 14, 0};
    p.j[J_LFORE] = {-70, 0, -45};
    return p;
}

// An official standing easy, in one of three ways of holding the arms.
Pose Standing(int variant)
{
    Pose p = {};
    p.j[J_LUPPER] = {0, 6, 0};
    p.j[J_RUPPER] = {0, -6, 0};
    p.j[J_LFORE] = {-12, 0, 0};
    p.j[J_RFORE] = {-12, 0, 0};
    if (variant % 3 == 1) {  // hands behind the back
        p.j[J_LUPPER] = {22, 8, 0};
        p.j[J_RUPPER] = {22, -8, 0};
        p.j[J_LFORE] = {-70, 0, -40};
        p.j[J_RFORE] = {-70, 0, 40};
    } else if (variant % 3 == 2) {  // arms folded
        p.j[J_LUPPER] = {-18, 10, 0};
        p.j[J_RUPPER] = {-18, -10, 0};
        p.j[J_LFORE] = {-100, 0, -70};
        p.j[J_RFORE] = {-95, 0, 70};
    }
    return p;
}

struct Key {
    float u;
    Pose pose;
};

Pose FromKeys(const std::vector<Key> &keys, float u)
{
    if (u <= keys.front().u)
        return keys.front().pose;
    for (size_t i = 1; i < keys.size(); i++)
        if (u <= keys[i].u) {
            const float span = keys[i].u - keys[i - 1].u;
            return Blend(keys[i - 1].pose, keys[i].pose, Ease(span > 0.0f ? (u - keys[i - 1].u) / span : 1.0f));
        }
    return keys.back().pose;
}

// Running legs and swinging arms at phase u of a stride of both legs.
void RunLegs(Pose &p, float u, float size)
{
    const float phi = 2.0f * kPi * u, s = std::sin(phi), c = std::cos(phi);
    p.root = RwV3d{0.0f, -0.07f * size + 0.025f * size * std::cos(2.0f * phi), 0.0f};
    p.j[J_ROOT] = {10 * size, 0, 0};
    p.j[J_LTHIGH] = {-38 * size * s - 8 * size, 4, 0};
    p.j[J_RTHIGH] = {38 * size * s - 8 * size, -4, 0};
    p.j[J_LSHIN] = {20 + 55 * size * (0.5f + 0.5f * c), 0, 0};
    p.j[J_RSHIN] = {20 + 55 * size * (0.5f - 0.5f * c), 0, 0};
    p.j[J_LFOOT] = {-10 + 15 * s, 0, 0};
    p.j[J_RFOOT] = {-10 - 15 * s, 0, 0};
    p.j[J_CHEST] = {0, 0, 10 * size * s};
    p.j[J_LUPPER] = {34 * size * s - 5, 10, 0};
    p.j[J_LFORE] = {-80, 0, -20};
    p.j[J_RUPPER] = {-18 * size * s - 20, -10, 0};
    p.j[J_RFORE] = {-70, 0, 20};
    p.j[J_GRIP] = {55, 0, 20};
}

Pose Forehand(float u, float contact, float lift, bool backhand)
{
    const Pose ready = Ready();
    Pose back = ready, hit = ready, through = ready;
    const float side = backhand ? -1.0f : 1.0f;
    // Take-back: shoulders turned away, racket behind.
    back.j[J_ROOT] = {10, 0, -35 * side};
    back.j[J_CHEST] = {0, 0, -45 * side};
    back.j[J_LTHIGH] = {-30, 8, 0};
    back.j[J_RTHIGH] = {-20, -8, 0};
    back.j[J_HEAD] = {-10, 0, 50 * side};
    if (!backhand) {
        back.j[J_RUPPER] = {10, -55, -30};
        back.j[J_RFORE] = {-45, 0, 0};
        back.j[J_GRIP] = {70, 0, -20};
        back.j[J_LUPPER] = {-70, 20, 40};
        back.j[J_LFORE] = {-20, 0, 0};
    } else {
        back.j[J_RUPPER] = {-40, 20, 75};
        back.j[J_RFORE] = {-50, 0, 10};
        back.j[J_GRIP] = {60, 0, 60};
        back.j[J_LUPPER] = {-50, 10, 50};
        back.j[J_LFORE] = {-80, 0, -30};
    }
    // Contact: the arm out to the side, the racket level and square.
    hit.j[J_ROOT] = {12, 0, 0};
    hit.j[J_CHEST] = {0, 0, 5 * side};
    hit.j[J_LTHIGH] = {-40, 8, 0};
    hit.j[J_RTHIGH] = {-10, -8, 0};
    hit.j[J_LSHIN] = {45, 0, 0};
    hit.j[J_HEAD] = {-5, 0, -20 * side};
    const float raise = 60.0f * lift;
    if (!backhand) {
        hit.j[J_RUPPER] = {-20 - raise * 0.3f, -55 - raise, 35};
        hit.j[J_RFORE] = {-25, 0, 0};
        hit.j[J_GRIP] = {85, 0, 10};
        hit.j[J_LUPPER] = {-45, 35, 0};
        hit.j[J_LFORE] = {-40, 0, 0};
    } else {
        hit.j[J_RUPPER] = {-60 - raise * 0.3f, 40 + raise, 20};
        hit.j[J_RFORE] = {-10, 0, 0};
        hit.j[J_GRIP] = {80, 0, 30};
        hit.j[J_LUPPER] = {10, 15, 0};
        hit.j[J_LFORE] = {-30, 0, 0};
    }
    // Follow-through: the racket over the other shoulder.
    through.j[J_ROOT] = {12, 0, 30 * side};
    through.j[J_CHEST] = {0, 0, 45 * side};
    through.j[J_LTHIGH] = {-35, 8, 0};
    through.j[J_RTHIGH] = {-5, -8, 0};
    if (!backhand) {
        through.j[J_RUPPER] = {-110, -10, 60};
        through.j[J_RFORE] = {-95, 0, 0};
        through.j[J_GRIP] = {60, 0, 20};
        through.j[J_LUPPER] = {-20, 20, 0};
        through.j[J_LFORE] = {-80, 0, 0};
    } else {
        through.j[J_RUPPER] = {-130, -40, -20};
        through.j[J_RFORE] = {-40, 0, 0};
        through.j[J_GRIP] = {60, 0, -30};
        through.j[J_LUPPER] = {30, 20, 0};
        through.j[J_LFORE] = {-30, 0, 0};
    }
    const std::vector<Key> keys = {{0.0f, ready},
                                   {contact * 0.55f, back},
                                   {contact, hit},
                                   {contact + (1.0f - contact) * 0.45f, through},
                                   {1.0f, ready}};
    return FromKeys(keys, u);
}

// The serve (toss, trophy, drop, contact, follow-through) or, without the
// toss, the smash.
Pose Overhead(float u, float contact, bool toss)
{
    const Pose ready = Ready();
    Pose set = ready, up = ready, trophy = ready, drop = ready, hit = ready, through = ready;
    // Sideways to the net, the ball and the racket low in front.
    set.j[J_ROOT] = {4, 0, -60};
    set.j[J_HEAD] = {-10, 0, 50};
    set.j[J_LUPPER] = {-35, 5, 0};
    set.j[J_LFORE] = {-30, 0, 0};
    set.j[J_RUPPER] = {-20, -10, 0};
    set.j[J_RFORE] = {-30, 0, 0};
    set.j[J_GRIP] = {30, 0, 40};
    // The tossing arm up, the racket arm down and back.
    up = set;
    up.j[J_LUPPER] = {-165, 5, 0};
    up.j[J_LFORE] = {-5, 0, 0};
    up.j[J_RUPPER] = {35, -30, 0};
    up.j[J_RFORE] = {-20, 0, 0};
    up.j[J_GRIP] = {20, 0, 0};
    // Trophy: knees bent, back arched, the racket arm cocked.
    trophy = up;
    trophy.root = RwV3d{0.0f, -0.10f, 0.0f};
    trophy.j[J_SPINE] = {-12, 8, 0};
    trophy.j[J_HEAD] = {-35, 0, 50};
    trophy.j[J_LTHIGH] = {-35, 6, 0};
    trophy.j[J_RTHIGH] = {-30, -6, 0};
    trophy.j[J_LSHIN] = {60, 0, 0};
    trophy.j[J_RSHIN] = {55, 0, 0};
    trophy.j[J_LFOOT] = {-25, 0, 0};
    trophy.j[J_RFOOT] = {-25, 0, 0};
    trophy.j[J_RUPPER] = {-10, -85, 0};
    trophy.j[J_RFORE] = {-110, 0, 0};
    trophy.j[J_GRIP] = {10, 0, 0};
    // The racket drops behind the back as the legs drive up.
    drop = trophy;
    drop.root = RwV3d{0.0f, -0.02f, 0.0f};
    drop.j[J_ROOT] = {0, 0, -30};
    drop.j[J_LTHIGH] = {-10, 6, 0};
    drop.j[J_RTHIGH] = {-10, -6, 0};
    drop.j[J_LSHIN] = {15, 0, 0};
    drop.j[J_RSHIN] = {15, 0, 0};
    drop.j[J_RUPPER] = {-130, -30, 0};
    drop.j[J_RFORE] = {-150, 0, 0};
    drop.j[J_GRIP] = {-20, 0, 0};
    drop.j[J_LUPPER] = {-120, 10, 0};
    // Contact: stretched up on the toes, the arm and racket straight up.
    hit = drop;
    hit.root = RwV3d{0.0f, 0.05f, 0.0f};
    hit.j[J_ROOT] = {6, 0, -10};
    hit.j[J_SPINE] = {4, 0, 0};
    hit.j[J_HEAD] = {-40, 0, 10};
    hit.j[J_LTHIGH] = {0, 6, 0};
    hit.j[J_RTHIGH] = {5, -6, 0};
    hit.j[J_LSHIN] = {5, 0, 0};
    hit.j[J_RSHIN] = {10, 0, 0};
    hit.j[J_LFOOT] = {30, 0, 0};
    hit.j[J_RFOOT] = {30, 0, 0};
    hit.j[J_RUPPER] = {-172, -5, 0};
    hit.j[J_RFORE] = {-5, 0, 0};
    hit.j[J_GRIP] = {-70, 0, 0};
    hit.j[J_LUPPER] = {-30, 15, 0};
    hit.j[J_LFORE] = {-60, 0, 0};
    // Follow-through: down across the body, a step into the court.
    through = ready;
    through.root = RwV3d{0.0f, -0.08f, 0.05f};
    through.j[J_ROOT] = {25, 0, 10};
    through.j[J_LTHIGH] = {-50, 8, 0};
    through.j[J_LSHIN] = {50, 0, 0};
    through.j[J_RTHIGH] = {25, -8, 0};
    through.j[J_RSHIN] = {40, 0, 0};
    through.j[J_RUPPER] = {-20, 10, 50};
    through.j[J_RFORE] = {-30, 0, 0};
    through.j[J_GRIP] = {60, 0, 30};
    std::vector<Key> keys;
    // The toss's steps take their share of the time before the contact.
    const float k = contact / 0.667f;
    if (toss)
        keys = {{0.0f, ready},
                {0.1f * k, set},
                {0.28f * k, up},
                {0.5f * k, trophy},
                {contact - 0.06f * k, drop},
                {contact, hit},
                {contact + (1.0f - contact) * 0.5f, through},
                {1.0f, ready}};
    else
        keys = {{0.0f, ready},
                {contact * 0.55f, trophy},
                {contact * 0.85f, drop},
                {contact, hit},
                {contact + (1.0f - contact) * 0.5f, through},
                {1.0f, ready}};
    return FromKeys(keys, u);
}

// The motion's pose as its kind makes it, standing.
Pose Upright(const CDemoMotion &m, float u);

// The seated official: thighs level forward from the hips, shins straight
// down to the footrest, the root at rest (the chair on it stays still).
Pose Seated(Pose p)
{
    p.root = RwV3d{0.0f, 0.0f, 0.0f};
    p.j[J_ROOT] = Ang{0, 0, 0};
    p.j[J_SPINE] = Ang{0, 0, 0};
    p.j[J_LTHIGH] = Ang{-90, 4, 0};
    p.j[J_RTHIGH] = Ang{-90, -4, 0};
    p.j[J_LSHIN] = Ang{90, 0, 0};
    p.j[J_RSHIN] = Ang{90, 0, 0};
    p.j[J_LFOOT] = Ang{0, 0, 0};
    p.j[J_RFOOT] = Ang{0, 0, 0};
    return p;
}

// A player on his chair (DEMO_MOTION_SIT), on a figure k times the base
// height. The hips rest on the seat, the hip joints a tenth of the base
// height above its top (the thighs' undersides just clear of it); the
// shins hang straight down to the soles on the ground and the thighs reach
// forward to the knees, level when the seat is as high as a shin is long.
// The origin stands kDemoPlayerChairsY above the ground, where the game
// sets it, so the pelvis drops from its rest place to meet the seat. The
// other hand rests on its thigh; the racket hand holds the racket low in
// front of the knee, its head low ahead of the foot (variant 1
// leans forward over it, the forearms on the thighs). The chest rises and
// falls and the head turns a little through the cycle.
Pose SitOnChair(const CDemoMotion &m, float u, float k)
{
    constexpr float kHip = 0.97f, kKnee = 0.53f, kThigh = 0.44f;  // rest heights and length, base units
    const float phi = 2.0f * kPi * u;
    const float hip = kDemoPlayerSeatHeight / k + 0.10f;
    const float slope = std::asin(std::clamp((hip - kKnee) / kThigh, -1.0f, 1.0f)) * 180.0f / kPi;
    Pose p = {};
    p.root = RwV3d{0.0f, hip - kDemoPlayerChairsY / k - kHip, 0.0f};
    p.j[J_LTHIGH] = Ang{-90 + slope, 6, 0};
    p.j[J_RTHIGH] = Ang{-90 + slope, -6, 0};
    p.j[J_LSHIN] = Ang{90 - slope, 0, 0};
    p.j[J_RSHIN] = Ang{90 - slope, 0, 0};
    if (m.m_Variant == 1) {
        p.j[J_SPINE] = Ang{24, 0, 0};
        p.j[J_CHEST] = Ang{8, 0, 0};
        p.j[J_HEAD] = Ang{-28, 0, 0};
        // The upper arms hang straight down from the leaning shoulders,
        // the forearms lie forward along the thighs.
        p.j[J_LUPPER] = Ang{-32, 8, 0};
        p.j[J_LFORE] = Ang{-88, 0, -12};
        p.j[J_RUPPER] = Ang{-32, -8, 0};
        p.j[J_RFORE] = Ang{-88, 0, 12};
        p.j[J_GRIP] = Ang{140, 0, 0};
    } else {
        p.j[J_SPINE] = Ang{-4, 0, 0};
        p.j[J_HEAD] = Ang{4, 0, 0};
        p.j[J_LUPPER] = Ang{-14, 8, 0};
        p.j[J_LFORE] = Ang{-52, 0, -10};
        p.j[J_RUPPER] = Ang{-14, -16, 0};
        p.j[J_RFORE] = Ang{-48, 0, 0};
        p.j[J_GRIP] = Ang{108, 0, 0};
    }
    p.j[J_CHEST].x += 1.5f * std::sin(phi);
    p.j[J_HEAD].y += 12.0f * std::sin(phi);
    return p;
}

Pose PoseAt(const CDemoMotion &m, float u, float k)
{
    if (m.m_Kind == DEMO_MOTION_SIT)
        return SitOnChair(m, u, k);
    return m.m_Seated ? Seated(Upright(m, u)) : Upright(m, u);
}

Pose Upright(const CDemoMotion &m, float u)
{
    const float phi = 2.0f * kPi * u;
    switch (m.m_Kind) {
    case DEMO_MOTION_IDLE: {
        Pose p = Ready();
        p.root.y += 0.012f * std::sin(2.0f * phi);
        p.j[J_CHEST].y = 4.0f * std::sin(phi);
        return p;
    }
    case DEMO_MOTION_RUN: {
        Pose p = Ready();
        RunLegs(p, u, 1.0f);
        return p;
    }
    case DEMO_MOTION_SIDESTEP: {
        // The leading leg opens first: the left one stepping left (variant
        // 1), the right one stepping right; the other follows it in.
        Pose p = Ready();
        const float s = m.m_Variant == 1 ? std::sin(phi) : -std::sin(phi);
        p.root.y += 0.02f * std::cos(2.0f * phi);
        p.j[J_LTHIGH].z = 6 + 14 * (0.5f + 0.5f * s);
        p.j[J_RTHIGH].z = -6 - 14 * (0.5f - 0.5f * s);
        return p;
    }
    case DEMO_MOTION_FOREHAND:
    case DEMO_MOTION_BACKHAND: {
        Pose p = Forehand(u, m.m_Contact, m.m_Lift, m.m_Kind == DEMO_MOTION_BACKHAND);
        if (m.m_Variant == 1) {  // running through the stroke: the run's legs
            Pose run = Ready();
            RunLegs(run, u * 2.4f, 1.0f);
            p.root = run.root;
            for (int j : {J_LTHIGH, J_LSHIN, J_LFOOT, J_RTHIGH, J_RSHIN, J_RFOOT})
                p.j[j] = run.j[j];
        }
        return p;
    }
    case DEMO_MOTION_SERVE:
        return Overhead(u, m.m_Contact, true);
    case DEMO_MOTION_SMASH:
        return Overhead(u, m.m_Contact, false);
    case DEMO_MOTION_STAND: {
        Pose p = Standing(m.m_Variant);
        p.root.x = 0.015f * std::sin(phi);
        p.j[J_ROOT].z = -1.5f * std::sin(phi);
        p.j[J_HEAD].y = 25.0f * std::sin(phi) * (m.m_Variant % 2 == 0 ? 1.0f : -1.0f);
        return p;
    }
    case DEMO_MOTION_GESTURE: {
        Pose p = Standing(0);
        const float w = std::sin(kPi * u);
        const bool left = m.m_Variant % 2 == 1;
        if (m.m_Variant % 4 == 2) {  // a hand to the head
            p.j[J_RUPPER] = {-150 * w, -20 * w - 6, 30 * w};
            p.j[J_RFORE] = {-12 - 110 * w, 0, 0};
        } else if (m.m_Variant % 4 == 3) {  // both arms up: a stretch
            p.j[J_LUPPER] = {-170 * w, 6, 0};
            p.j[J_RUPPER] = {-170 * w, -6, 0};
        } else if (left) {
            p.j[J_LUPPER] = {-30 * w, 6 + 80 * w, 0};
            p.j[J_LFORE] = {-12 * (1 - w), 0, 0};
            p.j[J_HEAD].y = 30 * w;
        } else {
            p.j[J_RUPPER] = {-30 * w, -6 - 80 * w, 0};
            p.j[J_RFORE] = {-12 * (1 - w), 0, 0};
            p.j[J_HEAD].y = -30 * w;
        }
        return p;
    }
    case DEMO_MOTION_BEND: {
        Pose p = Standing(0);
        const float w = std::sin(kPi * u);
        p.root = RwV3d{0.0f, -0.12f * w, -0.05f * w};
        p.j[J_ROOT] = {30 * w, 0, 0};
        p.j[J_SPINE] = {20 * w, 0, 0};
        p.j[J_LTHIGH] = {-45 * w, 6, 0};
        p.j[J_RTHIGH] = {-45 * w, -6, 0};
        p.j[J_LSHIN] = {60 * w, 0, 0};
        p.j[J_RSHIN] = {60 * w, 0, 0};
        p.j[J_LFOOT] = {-40 * w, 0, 0};
        p.j[J_RFOOT] = {-40 * w, 0, 0};
        p.j[J_LUPPER] = {-40 * w, 6, 0};
        p.j[J_RUPPER] = {-40 * w, -6, 0};
        if (m.m_Variant % 2 == 1) {  // hands on the thighs
            p.j[J_LFORE] = {-40 * w, 0, 0};
            p.j[J_RFORE] = {-40 * w, 0, 0};
        }
        return p;
    }
    case DEMO_MOTION_HEAD:
    case DEMO_MOTION_SIT:
        break;
    }
    return Pose{};
}

// ---------------------------------------------------------------- posing

struct Posed {
    std::vector<M3> turn;     // per entry: the bone's frame, rows its axes in character space
    std::vector<RwV3d> at;    // per entry: its place
};

Posed Solve(const Skeleton &s, float height, const Pose &pose)
{
    std::vector<M3> joint(s.entries.size(), Identity());
    for (int j = 0; j < J_COUNT; j++) {
        const Ang &a = pose.j[j];
        joint[(size_t)kJointEntry[j]] = Mul(Mul(RotX(a.x), RotZ(a.z)), RotY(a.y));
    }
    const float k = height / kBaseHeight;
    Posed out;
    out.turn.assign(s.entries.size(), Identity());
    out.at.assign(s.entries.size(), RwV3d{0, 0, 0});
    std::vector<M3> delta(s.entries.size(), Identity());
    for (int e : s.order) {
        const BoneDef &b = s.entries[(size_t)e];
        const RwV3d rest = RestAt(b, height);
        if (b.parent < 0) {
            delta[(size_t)e] = joint[(size_t)e];
            out.at[(size_t)e] = Add(rest, Scale(pose.root, k));
        } else {
            const size_t p = (size_t)b.parent;
            delta[(size_t)e] = Mul(joint[(size_t)e], delta[p]);
            out.at[(size_t)e] = Add(out.at[p], Mul(Sub(rest, RestAt(s.entries[p], height)), delta[p]));
        }
        out.turn[(size_t)e] = Mul(b.down ? kDownBone : kUpBone, delta[(size_t)e]);
    }
    return out;
}

// A node's key frame: its turn and place in its parent's posed frame.
void KeyOf(const Skeleton &s, const Posed &posed, int entry, RtQuat *q, RwV3d *t)
{
    const int parent = s.entries[(size_t)entry].parent;
    if (parent < 0) {
        *q = Quat(posed.turn[(size_t)entry]);
        *t = posed.at[(size_t)entry];
        return;
    }
    const M3 back = Transpose(posed.turn[(size_t)parent]);
    *q = Quat(Mul(posed.turn[(size_t)entry], back));
    *t = Mul(Sub(posed.at[(size_t)entry], posed.at[(size_t)parent]), back);
}

bool IsCycle(EDemoMotion kind)
{
    return kind == DEMO_MOTION_IDLE || kind == DEMO_MOTION_RUN || kind == DEMO_MOTION_SIDESTEP ||
           kind == DEMO_MOTION_STAND || kind == DEMO_MOTION_SIT;
}

Bytes Drain(RwStream *stream)
{
    RwMemory memory = {};
    if (!RwStreamClose(stream, &memory))
        return {};
    Bytes bytes(memory.start, memory.start + memory.length);
    RwFree(memory.start);
    return bytes;
}

RwStream *OpenWriter()
{
    static RwMemory none;
    none = RwMemory{nullptr, 0};
    return RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &none);
}

// ---------------------------------------------------------------- bodies

struct Weighted {
    int bone[2];  // entries
    float w[2];
};
Weighted One(int e) { return Weighted{{e, e}, {1.0f, 0.0f}}; }
Weighted Half(int a, int b, float wa = 0.5f) { return Weighted{{a, b}, {wa, 1.0f - wa}}; }

struct Ring {
    RwV3d centre;
    float rx, rz;  // half width across, half depth
    Weighted weight;
};

struct MeshVertex {
    RwV3d pos;
    RwV3d normal;
    Weighted weight;
};

struct MeshTriangle {
    int v[3];
    int material;
};

// Material slots of a body: a player's nine kit parts or an official's four cloths.
enum Part { P_SHIRT, P_SHORTS, P_ARM, P_LEG, P_HAND, P_SHOE, P_NECK };

struct BodyMesh {
    bool kit;
    std::vector<MeshVertex> vertices;
    std::vector<MeshTriangle> triangles;

    // The material of a part, front or back.
    int Material(Part part, bool front) const
    {
        if (kit) {
            switch (part) {
            case P_SHIRT: return front ? 0 : 1;
            case P_SHORTS: return front ? 2 : 3;
            case P_ARM: return 4;
            case P_LEG: return 5;
            case P_HAND: return 6;
            case P_SHOE: return 7;
            case P_NECK: return 8;
            }
        }
        switch (part) {
        case P_SHIRT: return 0;
        case P_SHORTS: return 1;
        case P_LEG: return 1;  // trousers to the ankles
        case P_SHOE: return 3;
        default: return 2;     // skin
        }
    }
    int AddVertex(RwV3d pos, RwV3d normal, Weighted w)
    {
        vertices.push_back(MeshVertex{pos, normal, w});
        return (int)vertices.size() - 1;
    }
    // A triangle wound counter-clockwise seen from the side its outward
    // direction points to.
    void Tri(int a, int b, int c, RwV3d outward, int material)
    {
        const RwV3d &pa = vertices[(size_t)a].pos, &pb = vertices[(size_t)b].pos, &pc = vertices[(size_t)c].pos;
        if (Dot(Cross(Sub(pb, pa), Sub(pc, pa)), outward) < 0.0f)
            std::swap(b, c);
        triangles.push_back(MeshTriangle{{a, b, c}, material});
    }
    // A tube through the rings, each span in its own part; the normal's
    // forward part decides front or back.
    void Tube(const std::vector<Ring> &rings, const std::vector<Part> &parts, int sides, RwV3d ahead)
    {
        std::vector<int> first;
        for (size_t r = 0; r < rings.size(); r++) {
            const RwV3d axis = Unit(Sub(rings[r + 1 < rings.size() ? r + 1 : r].centre,
                                        rings[r + 1 < rings.size() ? r : r - 1].centre));
            RwV3d across = Cross(ahead, axis);
            if (Dot(across, across) < 1e-6f)
                across = Cross(RwV3d{0, 1, 0}, axis);
            across = Unit(across);
            const RwV3d front = Unit(Cross(axis, across));
            first.push_back((int)vertices.size());
            for (int i = 0; i < sides; i++) {
                const float a = 2.0f * kPi * ((float)i + 0.5f) / (float)sides;
                const float c = std::cos(a), s = std::sin(a);
                const RwV3d pos = Add(rings[r].centre, Add(Scale(across, c * rings[r].rx), Scale(front, s * rings[r].rz)));
                const RwV3d normal = Unit(Add(Scale(across, c / std::max(rings[r].rx, 0.01f)),
                                              Scale(front, s / std::max(rings[r].rz, 0.01f))));
                AddVertex(pos, normal, rings[r].weight);
            }
        }
        for (size_t r = 0; r + 1 < rings.size(); r++)
            for (int i = 0; i < sides; i++) {
                const int a = first[r] + i, b = first[r] + (i + 1) % sides;
                const int c = first[r + 1] + (i + 1) % sides, d = first[r + 1] + i;
                const RwV3d out = ::Add(vertices[(size_t)a].normal, vertices[(size_t)c].normal);
                const int material = Material(parts[r < parts.size() ? r : parts.size() - 1], out.z >= 0.0f);
                Tri(a, c, b, out, material);
                Tri(a, d, c, out, material);
            }
        lastFirst = first;
    }
    // Closes the end ring of the last tube (last: its final ring) with a fan
    // to a point.
    void Cap(int ringIndex, int sides, RwV3d tip, Weighted w, Part part, bool outward)
    {
        const int centre = AddVertex(tip, Unit(Sub(tip, vertices[(size_t)lastFirst[(size_t)ringIndex]].pos)), w);
        vertices[(size_t)centre].normal = outward ? Unit(Sub(tip, RingCentre(ringIndex, sides)))
                                                  : Unit(Sub(RingCentre(ringIndex, sides), tip));
        const RwV3d out = vertices[(size_t)centre].normal;
        for (int i = 0; i < sides; i++) {
            const int a = lastFirst[(size_t)ringIndex] + i, b = lastFirst[(size_t)ringIndex] + (i + 1) % sides;
            Tri(a, b, centre, out, Material(part, vertices[(size_t)a].normal.z >= 0.0f));
        }
    }
    RwV3d RingCentre(int ringIndex, int sides) const
    {
        RwV3d c = {0, 0, 0};
        for (int i = 0; i < sides; i++)
            c = ::Add(c, vertices[(size_t)(lastFirst[(size_t)ringIndex] + i)].pos);
        return Scale(c, 1.0f / (float)sides);
    }
    // A box from its eight corners (bottom four then top four, each counter-
    // clockwise seen from above), each corner with its weight.
    void Box(const RwV3d corner[8], const Weighted weight[8], Part part)
    {
        static const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
        RwV3d middle = {0, 0, 0};
        for (int i = 0; i < 8; i++)
            middle = ::Add(middle, corner[i]);
        middle = Scale(middle, 0.125f);
        for (const auto &f : faces) {
            const RwV3d n = Unit(Cross(Sub(corner[f[1]], corner[f[0]]), Sub(corner[f[2]], corner[f[0]])));
            // Faces wound to face away from the middle.
            const bool flip = Dot(n, Sub(corner[f[0]], middle)) < 0.0f;
            int v[4];
            for (int i = 0; i < 4; i++)
                v[i] = AddVertex(corner[f[i]], flip ? Scale(n, -1.0f) : n, weight[f[i]]);
            const RwV3d out = flip ? Scale(n, -1.0f) : n;
            const int material = Material(part, out.z >= 0.0f);
            Tri(v[0], v[1], v[2], out, material);
            Tri(v[0], v[2], v[3], out, material);
        }
    }
    std::vector<int> lastFirst;
};

RwV3d P(const Skeleton &s, int e, float k) { return Scale(s.entries[(size_t)e].at, k); }

void BuildBody(BodyMesh &m, const Skeleton &s, float height, float build, int sides)
{
    const float k = height / kBaseHeight, g = k * build;
    const RwV3d ahead = {0, 0, 1};
    auto at = [&](float x, float y, float z) { return RwV3d{x * k, y * k, z * k}; };
    // Torso: hips, waist, chest, shoulders, then the neck.
    std::vector<Ring> torso = {
        {at(0, 0.84f, -0.01f), 0.15f * g, 0.10f * g, One(E_PELVIS)},
        {at(0, 0.97f, -0.01f), 0.165f * g, 0.11f * g, One(E_PELVIS)},
        {at(0, 1.13f, -0.01f), 0.145f * g, 0.105f * g, Half(E_PELVIS, E_SPINE)},
        {at(0, 1.30f, -0.01f), 0.165f * g, 0.12f * g, Half(E_SPINE, E_CHEST)},
        {at(0, 1.43f, -0.015f), 0.19f * g, 0.115f * g, One(E_CHEST)},
        {at(0, 1.50f, -0.015f), 0.12f * g, 0.08f * g, One(E_CHEST)},
        {at(0, 1.52f, -0.01f), 0.055f * g, 0.055f * g, Half(E_CHEST, E_NECK)},
        {at(0, 1.64f, 0.0f), 0.05f * g, 0.05f * g, Half(E_NECK, E_HEAD)},
    };
    std::vector<Part> torsoParts = {P_SHORTS, P_SHORTS, P_SHIRT, P_SHIRT, P_SHIRT, P_SHIRT, P_NECK};
    const bool official = s.entries.size() == (size_t)kDemoOfficialNodes;
    if (official && !m.kit) {
        // A player's head is a model of its own, set on the neck; an
        // official has none, so his body (and the officials' shadow copy)
        // carries a plain head in skin on its head bone; without it an
        // official's shoulders would end at a neck stub.
        const std::vector<Ring> head = {
            {at(0, 1.67f, 0.01f), 0.07f * g, 0.075f * g, One(E_HEAD)},
            {at(0, 1.72f, 0.015f), 0.088f * g, 0.098f * g, One(E_HEAD)},
            {at(0, 1.79f, 0.015f), 0.09f * g, 0.1f * g, One(E_HEAD)},
            {at(0, 1.85f, 0.01f), 0.072f * g, 0.082f * g, One(E_HEAD)},
        };
        torso.insert(torso.end(), head.begin(), head.end());
        torsoParts.insert(torsoParts.end(), head.size(), P_NECK);
    }
    m.Tube(torso, torsoParts, sides, ahead);
    m.Cap(0, sides, at(0, 0.80f, -0.01f), One(E_PELVIS), P_SHORTS, true);
    m.Cap((int)torso.size() - 1, sides, at(0, official && !m.kit ? 1.89f : 1.66f, 0.0f), One(E_HEAD), P_NECK, true);
    // Legs: shorts over the thigh, then skin (or trousers) to the ankle, and a shoe.
    for (int side = 0; side < 2; side++) {
        const int thigh = side == 0 ? E_LTHIGH : E_RTHIGH, shin = thigh + 1, foot = thigh + 2, toe = thigh + 3;
        const float x = side == 0 ? 1.0f : -1.0f;
        const RwV3d hip = P(s, thigh, k), knee = P(s, shin, k), ankle = P(s, foot, k);
        auto along = [](RwV3d a, RwV3d b, float t) { return Add(a, Scale(Sub(b, a), t)); };
        std::vector<Ring> leg = {
            {at(0.095f * x, 0.90f, -0.01f), 0.085f * g, 0.09f * g, Half(thigh, E_PELVIS, 0.6f)},
            {along(hip, knee, 0.35f), 0.078f * g, 0.08f * g, One(thigh)},
            {along(hip, knee, 0.55f), 0.068f * g, 0.07f * g, One(thigh)},
            {knee, 0.055f * g, 0.055f * g, Half(thigh, shin)},
            {along(knee, ankle, 0.3f), 0.055f * g, 0.06f * g, One(shin)},
            {along(knee, ankle, 0.85f), 0.038f * g, 0.04f * g, One(shin)},
            {ankle, 0.035f * g, 0.038f * g, Half(shin, foot)},
        };
        m.Tube(leg, {P_SHORTS, P_SHORTS, P_LEG, P_LEG, P_LEG, P_LEG}, sides, ahead);
        const float w = 0.05f * g, cx = ankle.x;
        const RwV3d shoe[8] = {{cx - w, 0.0f, -0.06f * k},          {cx + w, 0.0f, -0.06f * k},
                               {cx + w, 0.0f, 0.19f * k},           {cx - w, 0.0f, 0.19f * k},
                               {cx - w * 0.9f, 0.11f * k, -0.06f * k}, {cx + w * 0.9f, 0.11f * k, -0.06f * k},
                               {cx + w * 0.8f, 0.06f * k, 0.19f * k},  {cx - w * 0.8f, 0.06f * k, 0.19f * k}};
        const Weighted shoeW[8] = {One(foot), One(foot), Half(foot, toe), Half(foot, toe),
                                   One(foot), One(foot), Half(foot, toe), Half(foot, toe)};
        m.Box(shoe, shoeW, P_SHOE);
    }
    // Arms: a short sleeve, the arm, and a flat hand.
    for (int side = 0; side < 2; side++) {
        const int upper = side == 0 ? E_LUPPER : E_RUPPER, fore = upper + 1, hand = upper + 2;
        const float x = side == 0 ? 1.0f : -1.0f;
        const RwV3d shoulder = P(s, upper, k), elbow = P(s, fore, k), wrist = P(s, hand, k);
        auto along = [](RwV3d a, RwV3d b, float t) { return Add(a, Scale(Sub(b, a), t)); };
        std::vector<Ring> arm = {
            {Add(shoulder, at(-0.02f * x, 0.03f, 0.0f)), 0.06f * g, 0.065f * g, Half(upper, E_CHEST, 0.6f)},
            {along(shoulder, elbow, 0.35f), 0.052f * g, 0.055f * g, One(upper)},
            {along(shoulder, elbow, 0.37f), 0.047f * g, 0.05f * g, One(upper)},
            {elbow, 0.04f * g, 0.042f * g, Half(upper, fore)},
            {along(elbow, wrist, 0.4f), 0.038f * g, 0.04f * g, One(fore)},
            {wrist, 0.028f * g, 0.032f * g, Half(fore, hand)},
        };
        m.Tube(arm, {P_SHIRT, P_SHIRT, P_ARM, P_ARM, P_ARM}, sides, ahead);
        const float t = 0.018f * g, d = 0.045f * g, len = 0.18f * k;
        const RwV3d h[8] = {{wrist.x - t, wrist.y - len, wrist.z - d}, {wrist.x + t, wrist.y - len, wrist.z - d},
                            {wrist.x + t, wrist.y - len, wrist.z + d}, {wrist.x - t, wrist.y - len, wrist.z + d},
                            {wrist.x - t, wrist.y, wrist.z - d},       {wrist.x + t, wrist.y, wrist.z - d},
                            {wrist.x + t, wrist.y, wrist.z + d},       {wrist.x - t, wrist.y, wrist.z + d}};
        Weighted hw[8];
        for (int i = 0; i < 8; i++)
            hw[i] = i < 4 ? One(hand) : Half(hand, fore, 0.7f);
        m.Box(h, hw, P_HAND);
    }
}

// The high chair of a seated official (CDemoMotion::m_Seated), in the
// shoes' dark colour, all on the root bone: the seat under the hips, a back
// and two arms, the footrest under the soles, and four legs down to `drop`
// below the figure's origin, braced half way.
void BuildChair(BodyMesh &m, float height, float drop)
{
    const float k = height / kBaseHeight;
    const Weighted root[8] = {One(E_ROOT), One(E_ROOT), One(E_ROOT), One(E_ROOT),
                              One(E_ROOT), One(E_ROOT), One(E_ROOT), One(E_ROOT)};
    auto box = [&](float x0, float y0, float z0, float x1, float y1, float z1) {
        const RwV3d c[8] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1},
                            {x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}};
        m.Box(c, root, P_SHOE);
    };
    // Seated, the hips rest where they stand (the pelvis's lowest point at
    // 0.80 of the body's base height) and the thighs and shins, each 0.44
    // long, put the soles at 0.44 and the feet 0.35 to 0.57 ahead.
    const float seat = 0.80f * k, sole = 0.44f * k, side = 0.315f, post = 0.05f;
    const float back = -0.26f, front = 0.62f;
    box(-side, seat - 0.05f, back, side, seat, 0.30f);                        // seat
    box(-side, seat, back, side, seat + 0.55f, back + 0.04f);                 // back
    box(-side, sole - 0.04f, 0.30f, side, sole, front);                       // footrest
    for (float x : {-side, side - post}) {
        box(x, seat + 0.2f, back, x + post, seat + 0.24f, front);             // arm
        for (float z : {back, front - post})
            box(x, -drop, z, x + post, seat + 0.2f, z + post);                // leg
        box(x, -0.5f * drop - 0.03f, back, x + post, -0.5f * drop, front);    // side brace
    }
    for (float z : {back, front - post})
        box(-side, -0.5f * drop - 0.03f, z, side, -0.5f * drop, z + post);   // cross brace
}

// The rest frame of an entry as an engine matrix, and its inverse.
void RestMatrix(const Skeleton &s, int e, float height, RwMatrix *m, bool inverse)
{
    const M3 turn = s.entries[(size_t)e].down ? kDownBone : kUpBone;
    const RwV3d at = RestAt(s.entries[(size_t)e], height);
    *m = RwMatrix{};  // every byte set: the model files are the same on every build
    RwMatrixSetIdentity(m);
    const M3 r = inverse ? Transpose(turn) : turn;
    m->right = r.r[0];
    m->up = r.r[1];
    m->at = r.r[2];
    m->pos = inverse ? Scale(Mul(at, r), -1.0f) : at;
    RwMatrixUpdate(m);
}

// The same body with each material's vertices together (a vertex two
// materials share is copied), in material order, as the geometry writer wants
// its per-material vertex ranges apart.
BodyMesh ByMaterial(const BodyMesh &body, int materials)
{
    BodyMesh out;
    out.kit = body.kit;
    for (int material = 0; material < materials; material++) {
        std::vector<int> copy(body.vertices.size(), -1);
        for (const MeshTriangle &tri : body.triangles) {
            if (tri.material != material)
                continue;
            MeshTriangle moved = tri;
            for (int &v : moved.v) {
                if (copy[(size_t)v] < 0) {
                    copy[(size_t)v] = (int)out.vertices.size();
                    out.vertices.push_back(body.vertices[(size_t)v]);
                }
                v = copy[(size_t)v];
            }
            out.triangles.push_back(moved);
        }
    }
    return out;
}

// A silhouette's body: one part, and each vertex once for every place and
// weight (the corners of a box's faces, split for their flat normals, meet again).
BodyMesh Silhouette(const BodyMesh &body)
{
    BodyMesh out;
    out.kit = false;
    std::vector<int> moved(body.vertices.size(), -1);
    for (size_t i = 0; i < body.vertices.size(); i++) {
        const MeshVertex &v = body.vertices[i];
        for (size_t j = 0; j < out.vertices.size() && moved[i] < 0; j++) {
            const MeshVertex &o = out.vertices[j];
            if (o.pos.x == v.pos.x && o.pos.y == v.pos.y && o.pos.z == v.pos.z && o.weight.bone[0] == v.weight.bone[0] &&
                o.weight.bone[1] == v.weight.bone[1] && o.weight.w[0] == v.weight.w[0] && o.weight.w[1] == v.weight.w[1])
                moved[i] = (int)j;
        }
        if (moved[i] < 0) {
            moved[i] = (int)out.vertices.size();
            out.vertices.push_back(v);
        }
    }
    for (const MeshTriangle &tri : body.triangles)
        out.triangles.push_back(MeshTriangle{{moved[(size_t)tri.v[0]], moved[(size_t)tri.v[1]], moved[(size_t)tri.v[2]]}, 0});
    return out;
}

// The body as its geometry and skin lay it out: a kit's nine parts and an
// official's four each with its vertices together, a silhouette as one part.
BodyMesh Arranged(const CDemoFigureStyle &style, const BodyMesh &body)
{
    return style.m_Silhouette ? Silhouette(body) : ByMaterial(body, style.m_Kit ? 9 : 4);
}

RpGeometry *BodyGeometry(const CDemoFigureStyle &style, const BodyMesh &body)
{
    // A player's nine kit parts are one material: the kit swap gives it the
    // kit's picture, whose cells hold the parts' colours, so the figure draws
    // at once as an official's does, whose four parts take their colours from
    // the quarters of one picture. Each vertex reads the middle of its part's
    // cell (a triangle's three alike, so no filtering reaches another cell),
    // and the parts' vertices stay apart, except in a silhouette, which is
    // one part.
    const int parts = style.m_Silhouette ? 1 : style.m_Kit ? 9 : 4;
    const int materials = 1;
    const bool shaded = !style.m_Silhouette;
    const int nv = (int)body.vertices.size(), nt = (int)body.triangles.size();
    const RwUInt32 shading = shaded ? rpGEOMETRYNORMALS | rpGEOMETRYPRELIT | rpGEOMETRYTEXTURED | rpGEOMETRYLIGHT : 0;
    RpGeometry *g = RpGeometryCreate(nv, nt, rpGEOMETRYPOSITIONS | shading | rpGEOMETRYMODULATEMATERIALCOLOR);
    if (g == nullptr)
        return nullptr;
    // The kit picture is the front shirt's, the kind the character's one texture slot names.
    static const char *const kKitPicture = "FSHIRT1";
    std::vector<RpMaterial *> list;
    for (int i = 0; i < materials; i++) {
        const char *name = style.m_Kit ? kKitPicture : shaded ? style.m_Cloth : nullptr;
        RpMaterial *material = RpMaterialCreate();
        RwTexture *texture = name != nullptr ? RwTextureCreate(nullptr) : nullptr;
        if (material == nullptr || (name != nullptr && texture == nullptr)) {
            if (material != nullptr)
                RpMaterialDestroy(material);
            if (texture != nullptr)
                RwTextureDestroy(texture);
            for (RpMaterial *m : list)
                RpMaterialDestroy(m);
            RpGeometryDestroy(g);
            return nullptr;
        }
        const RwRGBA white = {255, 255, 255, 255};
        RpMaterialSetColor(material, style.m_Kit ? &white : &style.m_Colour);
        if (texture != nullptr) {
            RwTextureSetName(texture, name);
            RpMaterialSetTexture(material, texture);
            RwTextureDestroy(texture);
        }
        list.push_back(material);
    }
    std::vector<int> partOf((size_t)nv, 0);
    for (const MeshTriangle &tri : body.triangles)
        for (int k : tri.v)
            partOf[(size_t)k] = tri.material;
    RwV3d *v = g->morphTarget[0].verts;
    RwV3d *n = g->morphTarget[0].normals;
    for (int i = 0; i < nv; i++) {
        v[i] = body.vertices[(size_t)i].pos;
        if (!shaded)
            continue;
        n[i] = body.vertices[(size_t)i].normal;
        g->texCoords[0][i] = style.m_Kit ? DemoKitPartUv(partOf[(size_t)i]) : DemoClothQuarterUv(partOf[(size_t)i]);
        g->preLitLum[i] = RwRGBA{70, 70, 70, 255};
    }
    // Triangles part by part, in the kit's order.
    int t = 0;
    for (int part = 0; part < parts; part++)
        for (const MeshTriangle &tri : body.triangles)
            if (tri.material == part) {
                RpTriangle *out = &g->triangles[t++];
                RpGeometryTriangleSetVertexIndices(g, out, (RwUInt16)tri.v[0], (RwUInt16)tri.v[1], (RwUInt16)tri.v[2]);
                RpGeometryTriangleSetMaterial(g, out, list[0]);
            }
    for (RpMaterial *m : list)
        RpMaterialDestroy(m);
    RwSphere sphere;
    RpMorphTargetCalcBoundingSphere(&g->morphTarget[0], &sphere);
    RpMorphTargetSetBoundingSphere(&g->morphTarget[0], &sphere);
    if (t != nt || RpGeometryUnlock(g) == nullptr) {
        RpGeometryDestroy(g);
        return nullptr;
    }
    return g;
}

RpSkin *BodySkin(const Skeleton &s, float height, const BodyMesh &body)
{
    const int count = (int)body.vertices.size(), nodes = (int)s.order.size();
    std::vector<RwMatrixWeights> weights((size_t)count);
    std::vector<RwUInt32> indices((size_t)count);
    for (int i = 0; i < count; i++) {
        const Weighted &w = body.vertices[(size_t)i].weight;
        const int a = s.nodeOf[(size_t)w.bone[0]], b = s.nodeOf[(size_t)w.bone[1]];
        weights[(size_t)i] = RwMatrixWeights{w.w[0], w.w[1], 0.0f, 0.0f};
        indices[(size_t)i] = (RwUInt32)a | ((RwUInt32)b << 8);
    }
    std::vector<RwMatrix> inverse((size_t)nodes);
    for (int node = 0; node < nodes; node++)
        RestMatrix(s, s.order[(size_t)node], height, &inverse[(size_t)node], true);
    return RpSkinCreate(count, nodes, weights.data(), indices.data(), inverse.data());
}

} // namespace

std::vector<RwInt32> DemoSkeletonIds(int nodes)
{
    const Skeleton &s = SkeletonOf(nodes);
    std::vector<RwInt32> ids;
    for (int e : s.order)
        ids.push_back(s.entries[(size_t)e].id);
    return ids;
}

std::vector<RwUInt32> DemoSkeletonFlags(int nodes) { return SkeletonOf(nodes).flags; }

int DemoSkeletonNode(int nodes, RwInt32 id)
{
    const std::vector<RwInt32> ids = DemoSkeletonIds(nodes);
    for (size_t n = 0; n < ids.size(); n++)
        if (ids[n] == id)
            return (int)n;
    return -1;
}

RwTexCoords DemoClothQuarterUv(int part)
{
    return RwTexCoords{(part % 2) != 0 ? 0.75f : 0.25f, part >= 2 ? 0.75f : 0.25f};
}

RwTexCoords DemoKitPartUv(int part)
{
    return RwTexCoords{(float)(part % 4 * 4 + 2) / 16.0f, (float)(part / 4 * 4 + 2) / 16.0f};
}

int DemoKitCell(int x, int y)
{
    const int cell = y / 4 * 4 + x / 4;
    return cell < 9 ? cell : 0;
}

RpClump *DemoFigureClump(const CDemoFigureStyle &style)
{
    const Skeleton &s = SkeletonOf(style.m_Nodes);
    RpClump *clump = RpClumpCreate();
    RwFrame *root = RwFrameCreate();
    if (clump == nullptr || root == nullptr) {
        if (clump != nullptr)
            RpClumpDestroy(clump);
        if (root != nullptr)
            RwFrameDestroy(root);
        return nullptr;
    }
    RpClumpSetFrame(clump, root);
    // The bone frames nest as the skeleton does, each at its rest place in its parent.
    std::vector<RwFrame *> frames(s.entries.size(), nullptr);
    for (int e : s.order) {
        RwFrame *frame = RwFrameCreate();
        if (frame == nullptr)
            return clump;
        const int parent = s.entries[(size_t)e].parent;
        RwMatrix rest = {}, parentInverse = {}, local = {};
        RestMatrix(s, e, style.m_Height, &rest, false);
        if (parent >= 0) {
            RestMatrix(s, parent, style.m_Height, &parentInverse, true);
            RwMatrixMultiply(&local, &rest, &parentInverse);
        } else {
            local = rest;
        }
        local.flags = 0;
        *RwFrameGetMatrix(frame) = local;
        RwMatrixUpdate(RwFrameGetMatrix(frame));
        RpHAnimFrameSetID(frame, s.entries[(size_t)e].id);
        RwFrameAddChild(parent >= 0 ? frames[(size_t)parent] : root, frame);
        frames[(size_t)e] = frame;
    }
    std::vector<RwInt32> ids = DemoSkeletonIds(style.m_Nodes);
    std::vector<RwUInt32> flags = s.flags;
    RpHAnimHierarchy *h = RpHAnimHierarchyCreate((RwInt32)ids.size(), flags.data(), ids.data(), 0,
                                                 (RwInt32)sizeof(RpHAnimStdInterpFrame));
    RpHAnimFrameSetHierarchy(frames[E_ROOT], h);
    RpHAnimHierarchyAttach(h);

    BodyMesh body;
    body.kit = style.m_Kit;
    BuildBody(body, s, style.m_Height, style.m_Build, style.m_Sides);
    if (style.m_ChairDrop > 0.0f)
        BuildChair(body, style.m_Height, style.m_ChairDrop);
    const BodyMesh arranged = Arranged(style, body);
    RpGeometry *g = BodyGeometry(style, arranged);
    if (g != nullptr) {
        RpSkin *skin = BodySkin(s, style.m_Height, arranged);
        if (skin == nullptr || RpSkinGeometrySetSkin(g, skin) == nullptr) {
            if (skin != nullptr)
                RpSkinDestroy(skin);
            RpGeometryDestroy(g);
            g = nullptr;
        }
    }
    RpAtomic *atomic = g != nullptr ? RpAtomicCreate() : nullptr;
    RwFrame *frame = atomic != nullptr ? RwFrameCreate() : nullptr;
    if (atomic != nullptr && frame != nullptr) {
        RpAtomicSetGeometry(atomic, g, 0);
        RwFrameAddChild(root, frame);
        RpAtomicSetFrame(atomic, frame);
        RpClumpAddAtomic(clump, atomic);
    } else if (atomic != nullptr) {
        RpAtomicDestroy(atomic);
    }
    if (g != nullptr)
        RpGeometryDestroy(g);
    return clump;
}

std::vector<uint8_t> DemoMotionBytes(const CDemoMotion &motion, int nodes, float height)
{
    const bool head = motion.m_Kind == DEMO_MOTION_HEAD;
    const Skeleton &s = SkeletonOf(head ? kDemoPlayerNodes : nodes);
    // A head sequence turns the head bone and the face under it.
    std::vector<int> entries;
    if (head) {
        entries.push_back(E_HEAD);
        for (int i = 0; i < kDemoFaceBones; i++)
            entries.push_back(E_FACE0 + i);
    } else {
        entries = s.order;
    }
    const int bones = (int)entries.size();
    const float duration = motion.m_Duration > 0.0f ? motion.m_Duration : 1.0f;
    // About twelve key frames a second; a shot has one at its contact, so
    // the racket stands there exactly when the ball arrives.
    std::vector<float> at;
    auto span = [&](float from, float to) {
        const int n = std::max(1, (int)std::lround((to - from) * duration * 12.0f));
        for (int i = at.empty() ? 0 : 1; i <= n; i++)
            at.push_back(from + (to - from) * (float)i / (float)n);
    };
    if (motion.m_Contact > 0.0f && motion.m_Contact < 1.0f) {
        span(0.0f, motion.m_Contact);
        span(motion.m_Contact, 1.0f);
    } else {
        span(0.0f, 1.0f);
    }
    const int keys = (int)at.size();
    RtAnimAnimation *anim = RtAnimAnimationCreate(rpHANIMSTDKEYFRAMETYPEID, bones * keys, 0, duration);
    if (anim == nullptr)
        return {};
    auto *frames = static_cast<RpHAnimStdKeyFrame *>(anim->pFrames);
    for (int k = 0; k < keys; k++) {
        const float u = at[(size_t)k];
        const Posed posed =
            Solve(s, height, PoseAt(motion, IsCycle(motion.m_Kind) && k == keys - 1 ? 0.0f : u, height / kBaseHeight));
        for (int b = 0; b < bones; b++) {
            RpHAnimStdKeyFrame &key = frames[k * bones + b];
            key.prevFrame = k > 0 ? &frames[(k - 1) * bones + b] : nullptr;
            key.time = duration * u;
            KeyOf(s, posed, entries[(size_t)b], &key.q, &key.t);
            if (head && b > 0 && entries[(size_t)b] >= E_FACE0 + 4 && entries[(size_t)b] < E_FACE0 + 6) {
                // The lids close for a moment half way.
                const float blink = std::max(0.0f, 1.0f - std::fabs(u - 0.5f) * 10.0f);
                key.q = Quat(Mul(RotX(60.0f * blink), Identity()));
            }
        }
    }
    RwStream *stream = OpenWriter();
    Bytes bytes;
    if (stream != nullptr) {
        if (RtAnimAnimationStreamWrite(anim, stream))
            bytes = Drain(stream);
        else
            Drain(stream);
    }
    RtAnimAnimationDestroy(anim);
    return bytes;
}

RwV3d DemoMotionBonePosition(const CDemoMotion &motion, int nodes, float height, float t, RwInt32 id)
{
    const Skeleton &s = SkeletonOf(nodes);
    const float duration = motion.m_Duration > 0.0f ? motion.m_Duration : 1.0f;
    const Posed posed = Solve(s, height, PoseAt(motion, std::clamp(t / duration, 0.0f, 1.0f), height / kBaseHeight));
    for (size_t e = 0; e < s.entries.size(); e++)
        if (s.entries[e].id == id)
            return posed.at[e];
    return RwV3d{0, 0, 0};
}

RwV3d DemoMotionRacketCentre(const CDemoMotion &motion, float height, float t)
{
    const RwV3d grip = DemoMotionBonePosition(motion, kDemoPlayerNodes, height, t, 1058);
    const RwV3d racket = DemoMotionBonePosition(motion, kDemoPlayerNodes, height, t, 1061);
    return Add(grip, Scale(Unit(Sub(racket, grip)), 0.46f));
}
