// The models of MODELS: the net and its strap as the doubles net draws them,
// the racket with its flat shadow, the trophy and the ball.
#include "DemoArena.h"

#include <cmath>

namespace {

constexpr float kPi = 3.14159265f;

// Both faces of a quad, for thin things seen from either side.
void TwoSided(CDemoMesh &mesh, RwV3d a, RwV3d b, RwV3d c, RwV3d d, uint16_t material, RwRGBA colour, RwTexCoords ua,
              RwTexCoords ub, RwTexCoords uc, RwTexCoords ud)
{
    mesh.Quad(a, b, c, d, material, colour, ua, ub, uc, ud);
    mesh.Quad(a, d, c, b, material, colour, ua, ud, uc, ub);
}

// A surface of revolution about y through the profile (radius, height) pairs.
void Lathe(CDemoMesh &mesh, const std::vector<std::pair<float, float>> &profile, int segments, uint16_t material,
           RwRGBA colour)
{
    for (size_t p = 0; p + 1 < profile.size(); p++)
        for (int s = 0; s < segments; s++) {
            const float a0 = 2 * kPi * (float)s / (float)segments, a1 = 2 * kPi * (float)(s + 1) / (float)segments;
            auto at = [&](size_t i, float a) {
                return RwV3d{profile[i].first * std::cos(a), profile[i].second, profile[i].first * std::sin(a)};
            };
            mesh.Quad(at(p, a0), at(p + 1, a0), at(p + 1, a1), at(p, a1), material, colour);
        }
}

// The racket's outline in the plane z = 0: head ring points and handle.
constexpr float kHeadCentre = 0.52f, kHeadX = 0.125f, kHeadY = 0.165f;
constexpr int kHeadSegments = 24;

RwV3d HeadPoint(int i, float grow)
{
    const float a = 2 * kPi * (float)i / kHeadSegments;
    return {(kHeadX + grow) * std::cos(a), kHeadCentre + (kHeadY + grow) * std::sin(a), 0};
}

} // namespace

CDemoMesh DemoNetMesh()
{
    // Post to post of the doubles net (6.401 m each side), 1.07 m high at the
    // posts and 0.914 m at the centre, in four columns like the built net.
    // The white tape (6.35 cm) runs along the top, the mesh below it.
    CDemoMesh mesh;
    const uint16_t net = mesh.Material("netnew1", {255, 255, 255, 255}, true, "netnew1o");
    const uint16_t tape = mesh.Material("NetTop", {255, 255, 255, 255}, false, "NetTop_o");
    constexpr float half = 6.401f, band = 0.0635f;
    auto top = [](float x) { return 1.07f - (1.07f - 0.914f) * (1.0f - std::fabs(x) / half); };
    for (int j = 0; j < 4; j++) {
        const float x0 = -half + half / 2 * (float)j, x1 = x0 + half / 2;
        const float u0 = (float)j * 10, u1 = (float)(j + 1) * 10;
        TwoSided(mesh, {x0, 0, 0}, {x0, top(x0) - band, 0}, {x1, top(x1) - band, 0}, {x1, 0, 0}, net,
                 {255, 255, 255, 255}, {u0, 1}, {u0, 0}, {u1, 0}, {u1, 1});
        TwoSided(mesh, {x0, top(x0) - band, 0}, {x0, top(x0), 0}, {x1, top(x1), 0}, {x1, top(x1) - band, 0}, tape,
                 {255, 255, 255, 255}, {u0 / 4, 1}, {u0 / 4, 0}, {u1 / 4, 0}, {u1 / 4, 1});
    }
    return mesh;
}

CDemoMesh DemoNetStrapMesh()
{
    CDemoMesh mesh;
    const uint16_t strap = mesh.Material("Net_midNEW1a");
    constexpr float w = 0.035f, top = 0.914f - 0.01f;
    TwoSided(mesh, {-w, 0, 0.002f}, {-w, top, 0.002f}, {w, top, 0.002f}, {w, 0, 0.002f}, strap, {230, 230, 230, 255},
             {0, 6}, {0, 0}, {1, 0}, {1, 6});
    TwoSided(mesh, {-w, 0, -0.002f}, {-w, top, -0.002f}, {w, top, -0.002f}, {w, 0, -0.002f}, strap,
             {230, 230, 230, 255}, {0, 6}, {0, 0}, {1, 0}, {1, 6});
    return mesh;
}

CDemoMesh DemoRacketMesh()
{
    // 0.685 m long along y from the butt at the origin: a 0.19 m grip, the
    // throat, an oval head 0.25 m by 0.33 m and its strings.
    CDemoMesh mesh;
    const uint16_t frame = mesh.Material("", {30, 50, 140, 255});
    const uint16_t grip = mesh.Material("", {25, 25, 25, 255});
    const uint16_t strings = mesh.Material("", {240, 240, 240, 110});
    constexpr RwRGBA lit = {255, 255, 255, 255};
    constexpr float d = 0.01f;  // half the frame's depth
    for (int i = 0; i < kHeadSegments; i++) {
        const RwV3d o0 = HeadPoint(i, 0.006f), o1 = HeadPoint(i + 1, 0.006f);
        const RwV3d i0 = HeadPoint(i, -0.006f), i1 = HeadPoint(i + 1, -0.006f);
        auto z = [](RwV3d p, float dz) { return RwV3d{p.x, p.y, dz}; };
        mesh.Quad(z(o0, -d), z(o1, -d), z(o1, d), z(o0, d), frame, lit);
        mesh.Quad(z(i0, d), z(i1, d), z(i1, -d), z(i0, -d), frame, lit);
        mesh.Quad(z(o0, d), z(o1, d), z(i1, d), z(i0, d), frame, lit);
        mesh.Quad(z(i0, -d), z(i1, -d), z(o1, -d), z(o0, -d), frame, lit);
    }
    // Strings: a fan inside the head, both faces.
    const uint16_t centre = mesh.Vertex({{0, kHeadCentre, 0}, {0, 0, 1}, {0.5f, 0.5f}, lit});
    for (int i = 0; i < kHeadSegments; i++) {
        const uint16_t a = mesh.Vertex({HeadPoint(i, -0.006f), {0, 0, 1}, {0, 0}, lit});
        const uint16_t b = mesh.Vertex({HeadPoint(i + 1, -0.006f), {0, 0, 1}, {0, 0}, lit});
        mesh.Triangle(centre, a, b, strings);
        mesh.Triangle(centre, b, a, strings);
    }
    // Throat: two bars from the grip's top to the head's lower side.
    const float throatTop = kHeadCentre - kHeadY;
    for (float s : {-1.0f, 1.0f}) {
        const RwV3d a = {s * 0.012f, 0.19f, 0}, b = {s * 0.07f, throatTop + 0.03f, 0};
        mesh.Quad({a.x, a.y, -d}, {b.x, b.y, -d}, {b.x, b.y, d}, {a.x, a.y, d}, frame, lit);
        mesh.Quad({a.x, a.y, d}, {b.x, b.y, d}, {b.x, b.y, -d}, {a.x, a.y, -d}, frame, lit);
    }
    // Grip: an octagonal prism 0.19 m long.
    std::vector<std::pair<float, float>> gripProfile = {{0.0f, 0.0f}, {0.016f, 0.0f}, {0.016f, 0.19f}, {0.0f, 0.19f}};
    Lathe(mesh, gripProfile, 8, grip, lit);
    return mesh;
}

CDemoMesh DemoRacketShadowMesh()
{
    // The racket's outline flat in its own plane, dark and half transparent.
    CDemoMesh mesh;
    const uint16_t shadow = mesh.Material("", {0, 0, 0, 128});
    constexpr RwRGBA lit = {255, 255, 255, 255};
    const uint16_t centre = mesh.Vertex({{0, kHeadCentre, 0}, {0, 0, 1}, {0.5f, 0.5f}, lit});
    for (int i = 0; i < kHeadSegments; i++) {
        const uint16_t a = mesh.Vertex({HeadPoint(i, 0.006f), {0, 0, 1}, {0, 0}, lit});
        const uint16_t b = mesh.Vertex({HeadPoint(i + 1, 0.006f), {0, 0, 1}, {0, 0}, lit});
        mesh.Triangle(centre, a, b, shadow);
    }
    mesh.Quad({-0.016f, 0, 0}, {0.016f, 0, 0}, {0.016f, kHeadCentre - kHeadY, 0}, {-0.016f, kHeadCentre - kHeadY, 0},
              shadow, lit);
    return mesh;
}

CDemoMesh DemoTrophyMesh()
{
    CDemoMesh mesh;
    const uint16_t silver = mesh.Material("", {205, 205, 215, 255});
    Lathe(mesh,
          {{0.0f, 0.0f}, {0.06f, 0.0f}, {0.06f, 0.02f}, {0.025f, 0.04f}, {0.015f, 0.12f}, {0.03f, 0.14f},
           {0.09f, 0.22f}, {0.1f, 0.32f}, {0.095f, 0.34f}, {0.085f, 0.34f}, {0.08f, 0.25f}, {0.0f, 0.2f}},
          16, silver, {255, 255, 255, 255});
    return mesh;
}

CDemoMesh DemoBallMesh()
{
    // Twice a real ball's 6.7 cm across, eight bands of twelve: at the
    // real size the broadcast camera shows it three to five pixels tall at
    // 640 x 448, and a ball at the far baseline one.
    CDemoMesh mesh;
    const uint16_t felt = mesh.Material("", {215, 235, 60, 255});
    constexpr float r = 0.067f;
    constexpr int bands = 8, segments = 12;
    for (int b = 0; b < bands; b++)
        for (int s = 0; s < segments; s++) {
            auto at = [&](int bi, int si) {
                const float polar = kPi * (float)bi / bands, a = 2 * kPi * (float)si / segments;
                return RwV3d{r * std::sin(polar) * std::cos(a), r * std::cos(polar), r * std::sin(polar) * std::sin(a)};
            };
            mesh.Quad(at(b, s), at(b, s + 1), at(b + 1, s + 1), at(b + 1, s), felt, {255, 255, 255, 255});
        }
    for (CDemoVertex &v : mesh.m_Vertices)
        v.m_Normal = {v.m_Pos.x / r, v.m_Pos.y / r, v.m_Pos.z / r};
    return mesh;
}
