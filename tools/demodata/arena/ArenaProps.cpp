// The demo arena's props: the painted lines, a net post, the practice net,
// the floor wear overlay, the ball boys' blob shadow, the players' chairs
// and the crowd's base model.
#include "DemoArena.h"

#include "CharsDemoFigure.h"

#include <cmath>

using namespace demo_court;

namespace {

// A box from lo to hi, five faces (no bottom), each facing out.
void Box(CDemoMesh &mesh, RwV3d lo, RwV3d hi, uint16_t material, RwRGBA colour)
{
    mesh.Quad({lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, material, colour);
    mesh.Quad({lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z}, material, colour);
    mesh.Quad({hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, hi.z}, material, colour);
    mesh.Quad({lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}, {lo.x, lo.y, lo.z}, material, colour);
    mesh.Quad({hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}, material, colour);
}

// Where the file holds a line vertex meant for z: forward by the load's shift
// when the shifted place falls in the band the game moves.
float LinesFileZ(float z)
{
    const float held = z - kLinesShift;
    return held >= -7.0f && held <= -6.0f ? held : z;
}

} // namespace

CDemoMesh DemoLinesMesh()
{
    CDemoMesh mesh;
    const uint16_t paint = mesh.Material("paint");
    constexpr float y = 0.005f;
    for (const CDemoLine &line : DemoCourtLines()) {
        const float z0 = LinesFileZ(line.m_Z0), z1 = LinesFileZ(line.m_Z1);
        mesh.Quad({line.m_X0, y, z0}, {line.m_X0, y, z1}, {line.m_X1, y, z1}, {line.m_X1, y, z0}, paint,
                  {255, 255, 255, 255}, {0, 0}, {0, 1}, {1, 1}, {1, 0});
    }
    return mesh;
}

CDemoMesh DemoNetPostMesh()
{
    // The game places the post's frame on the post line (5.029 m singles,
    // 6.401 m doubles) and its outer edge 0.06 m further out.
    CDemoMesh mesh;
    const uint16_t paint = mesh.Material("", {40, 80, 50, 255});
    Box(mesh, {0.0f, 0.0f, -0.03f}, {0.06f, 1.07f, 0.03f}, paint, {255, 255, 255, 255});
    // The winder on its outer face.
    Box(mesh, {0.06f, 0.85f, -0.01f}, {0.09f, 0.88f, 0.01f}, paint, {200, 200, 200, 255});
    return mesh;
}

CDemoMesh DemoPracticeNetMesh()
{
    // The game draws no net of its own in a scored practice, so the arena
    // carries one, shown only by the practice's camera: the doubles net's
    // outline (1.07 m at the posts, 0.914 m at the centre) as a dark mesh
    // with a white tape, seen from both sides, between two posts.
    CDemoMesh mesh;
    const uint16_t net = mesh.Material("", {34, 38, 36, 200});
    const uint16_t tape = mesh.Material("", {245, 245, 245, 255});
    const uint16_t post = mesh.Material("", {40, 80, 50, 255});
    constexpr RwRGBA lit = {255, 255, 255, 255};
    constexpr float half = 6.401f, band = 0.0635f;
    auto top = [](float x) { return 1.07f - (1.07f - 0.914f) * (1.0f - std::fabs(x) / half); };
    for (int j = 0; j < 4; j++) {
        const float x0 = -half + half / 2 * (float)j, x1 = x0 + half / 2;
        for (float side : {-1.0f, 1.0f}) {
            const float z = 0.004f * side;
            auto quad = [&](RwV3d a, RwV3d b, RwV3d c, RwV3d d, uint16_t material) {
                if (side > 0)
                    mesh.Quad(a, b, c, d, material, lit);
                else
                    mesh.Quad(a, d, c, b, material, lit);
            };
            quad({x0, 0, z}, {x0, top(x0) - band, z}, {x1, top(x1) - band, z}, {x1, 0, z}, net);
            quad({x0, top(x0) - band, z}, {x0, top(x0), z}, {x1, top(x1), z}, {x1, top(x1) - band, z}, tape);
        }
    }
    for (float s : {-1.0f, 1.0f})
        Box(mesh, {s > 0 ? half : -half - 0.06f, 0.0f, -0.03f}, {s > 0 ? half + 0.06f : -half, 1.07f, 0.03f}, post,
            lit);
    return mesh;
}

CDemoMesh DemoFloorWearMesh()
{
    // Worn patches where the players stand: behind both baselines and at the
    // service line's middle, each one soft oval of the wear picture, whose
    // alpha the game scales as the match wears on.
    CDemoMesh mesh;
    const uint16_t wear = mesh.Material("wear");
    constexpr float y = 0.003f;
    constexpr RwRGBA colour = {255, 255, 255, 255};
    for (float s : {-1.0f, 1.0f}) {
        const float z0 = s * (kLength / 2 - 1.0f), z1 = s * (kLength / 2 + 2.5f);
        const float lo = std::fmin(z0, z1), hi = std::fmax(z0, z1);
        mesh.Quad({-3.0f, y, lo}, {-3.0f, y, hi}, {3.0f, y, hi}, {3.0f, y, lo}, wear, colour, {0, 0}, {0, 1}, {1, 1},
                  {1, 0});
        const float t0 = s * (kServiceLine - 1.0f), t1 = s * (kServiceLine + 1.0f);
        const float tl = std::fmin(t0, t1), th = std::fmax(t0, t1);
        mesh.Quad({-1.0f, y, tl}, {-1.0f, y, th}, {1.0f, y, th}, {1.0f, y, tl}, wear, colour, {0, 0}, {0, 1},
                  {1, 1}, {1, 0});
    }
    return mesh;
}

CDemoMesh DemoCloudsMesh()
{
    // One wide sheet on the ground, 40 m across and 44 m along, its far edge
    // at the origin: the game slides it along the court from 21.5 m behind
    // the near end, so the faint shades of its picture drift over the court
    // like the shadows of clouds. The game colours its vertices itself.
    CDemoMesh mesh;
    const uint16_t clouds = mesh.Material("clouds");
    constexpr float y = 0.004f;
    constexpr RwRGBA colour = {255, 255, 255, 255};
    mesh.Quad({-20.0f, y, -44.0f}, {-20.0f, y, 0.0f}, {20.0f, y, 0.0f}, {20.0f, y, -44.0f}, clouds, colour, {0, 0},
              {0, 1}, {1, 1}, {1, 0});
    return mesh;
}

CDemoMesh DemoBallBoyShadowMesh()
{
    // A soft round shade under a ball boy, a little above the court, facing
    // up: darkest at his feet, fading through a ring half way out to nothing
    // at its rim, so it shows no edge or corner on the court. Vertex alpha
    // carries the fade (the shade is black).
    CDemoMesh mesh;
    const uint16_t shade = mesh.Material("", {0, 0, 0, 255});
    constexpr int kSegments = 16;
    constexpr float y = 0.008f, kMiddle = 0.22f, kRim = 0.45f;
    constexpr RwV3d up = {0.0f, 1.0f, 0.0f};
    const uint16_t centre = mesh.Vertex({{0.0f, y, 0.0f}, up, {0.5f, 0.5f}, {0, 0, 0, 120}});
    uint16_t middle[kSegments], rim[kSegments];
    for (int i = 0; i < kSegments; i++) {
        // Clockwise seen from above, as the front faces of the court's flat pieces go.
        const float a = -6.2831853f * (float)i / (float)kSegments, c = std::cos(a), s = std::sin(a);
        middle[i] = mesh.Vertex({{kMiddle * c, y, kMiddle * s}, up, {0.5f, 0.5f}, {0, 0, 0, 80}});
        rim[i] = mesh.Vertex({{kRim * c, y, kRim * s}, up, {0.5f, 0.5f}, {0, 0, 0, 0}});
    }
    for (int i = 0; i < kSegments; i++) {
        const int j = (i + 1) % kSegments;
        mesh.Triangle(centre, middle[i], middle[j], shade);
        mesh.Triangle(middle[i], rim[i], rim[j], shade);
        mesh.Triangle(middle[i], rim[j], middle[j], shade);
    }
    return mesh;
}

std::vector<RwV3d> DemoPlayersChairSpots(bool doubles)
{
    // As the cut scenes seat the players: COURT.INF's spot, the far end's z
    // turned round; doubles partners further out, the higher number further
    // from the net.
    const float x = kDemoPlayerChairsX - (doubles ? kDoublesChairsOut : 0.0f);
    std::vector<RwV3d> spots;
    for (float end : {1.0f, -1.0f})
        for (int partner = 0; partner < (doubles ? 2 : 1); partner++)
            spots.push_back({x, 0.0f, end * (kDemoPlayerChairsZ + kPartnerChairAlong * (float)partner)});
    return spots;
}

CDemoMesh DemoPlayersChairsMesh(bool doubles)
{
    // A plain wooden chair at each spot, facing the court (+x) as the seated
    // player does: a seat whose top the seated motions put the hips on and
    // whose middle is the spot, four legs on the ground, the back legs
    // running on up to hold the backrest behind the player's back. The
    // faces are pre-lit by the way they face, the top lightest, so the
    // chair keeps its shape in the arena's light.
    CDemoMesh mesh;
    const uint16_t wood = mesh.Material("", {128, 84, 48, 255});
    constexpr float seat = kDemoPlayerSeatHeight, thick = 0.07f, back = 0.5f;  // m
    constexpr float rear = -0.24f, front = 0.24f, half = 0.24f, post = 0.04f;
    auto box = [&](RwV3d at, float x0, float y0, float z0, float x1, float y1, float z1) {
        const RwV3d lo = {at.x + x0, y0, at.z + z0}, hi = {at.x + x1, y1, at.z + z1};
        // Top, then the four sides (no bottom: it faces the ground or the seat).
        mesh.Quad({lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, wood,
                  {255, 255, 255, 255});
        mesh.Quad({lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z}, wood,
                  {190, 190, 190, 255});
        mesh.Quad({hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, hi.z}, wood,
                  {190, 190, 190, 255});
        mesh.Quad({lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}, {lo.x, lo.y, lo.z}, wood,
                  {160, 160, 160, 255});
        mesh.Quad({hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}, wood,
                  {225, 225, 225, 255});
    };
    for (const RwV3d &spot : DemoPlayersChairSpots(doubles)) {
        box(spot, rear, seat - thick, -half, front, seat, half);                          // seat
        box(spot, rear, seat + 0.18f, -half, rear + post, seat + back, half);             // backrest
        for (float z : {-half, half - post}) {
            box(spot, front - post, 0.0f, z, front, seat - thick, z + post);              // front leg
            box(spot, rear, 0.0f, z, rear + post, seat + back, z + post);                 // back leg
        }
    }
    return mesh;
}

CDemoMesh DemoCrowdMesh()
{
    // The treads of both long stands as a triangle list; the crowd plug-in
    // grows its billboards over these triangles. Coordinates in quarters, as
    // the game rounds them.
    CDemoMesh mesh;
    const uint16_t crowd = mesh.Material("crowd_fidget");
    constexpr int kTiers = 6;
    const float tread = kStandDepth / kTiers, rise = (kStandHeight - kWallHeight) / kTiers;
    for (float s : {-1.0f, 1.0f})
        for (int tier = 0; tier < kTiers; tier++) {
            const float x0 = s * (kArenaWidth / 2 + tread * (float)tier + 0.1f);
            const float x1 = s * (kArenaWidth / 2 + tread * (float)(tier + 1) - 0.1f);
            const float y = kWallHeight + rise * (float)(tier + 1) + 0.01f;
            const float lo = std::fmin(x0, x1), hi = std::fmax(x0, x1);
            for (int k = 0; k < 8; k++) {
                const float z0 = -kArenaLength / 2 + kArenaLength * (float)k / 8;
                const float z1 = -kArenaLength / 2 + kArenaLength * (float)(k + 1) / 8;
                // u runs along the stand (the people of a row side by side), v
                // from the tread's court edge (0) to its back (1), so the rows
                // face the court.
                const float vLo = s > 0 ? 0.0f : 1.0f, vHi = 1.0f - vLo;
                const float u0 = s > 0 ? 0.25f : 0.0f, u1 = 0.25f - u0;
                mesh.Quad({lo, y, z0}, {lo, y, z1}, {hi, y, z1}, {hi, y, z0}, crowd, {255, 255, 255, 255},
                          {u0, vLo}, {u1, vLo}, {u1, vHi}, {u0, vHi});
            }
        }
    return mesh;
}

namespace {

CDemoMesh EndCrowdMesh(float end)
{
    // The treads of the end stand at the +z end (end 1) or the -z end (end
    // -1), behind the walkway, as wide as the arena: four pieces a tier, each
    // about as long as the long stands' (so as many people a metre). As
    // there, u runs along the tread and v from its court edge (0) to its
    // back (1), the stand turned from a long stand's about the vertical.
    CDemoMesh mesh;
    const uint16_t crowd = mesh.Material("crowd_fidget");
    constexpr int kTiers = 6, kPieces = 4;
    const float tread = kStandDepth / kTiers, rise = (kStandHeight - kWallHeight) / kTiers;
    const float foot = kArenaLength / 2 + kEndWalkway;
    // The panels (scoreboard, serve speed, clock) stand on the back of the
    // stand at the -z end, their foot at the top tier's height: people on
    // the top tier would hide their lowest lines, so it stays empty there.
    const int tiers = end < 0.0f ? kTiers - 1 : kTiers;
    for (int tier = 0; tier < tiers; tier++) {
        const float zEdge = end * (foot + tread * (float)tier + 0.1f);
        const float zBack = end * (foot + tread * (float)(tier + 1) - 0.1f);
        const float y = kWallHeight + rise * (float)(tier + 1) + 0.01f;
        for (int k = 0; k < kPieces; k++) {
            // u grows along +x at the +z end, along -x at the -z end.
            const float a0 = -kArenaWidth / 2 + kArenaWidth * (float)k / kPieces;
            const float a1 = -kArenaWidth / 2 + kArenaWidth * (float)(k + 1) / kPieces;
            const float x0 = end * a0, x1 = end * a1;
            mesh.Quad({x1, y, zEdge}, {x0, y, zEdge}, {x0, y, zBack}, {x1, y, zBack}, crowd, {255, 255, 255, 255},
                      {0.25f, 0.0f}, {0.0f, 0.0f}, {0.0f, 1.0f}, {0.25f, 1.0f});
        }
    }
    return mesh;
}

} // namespace

CDemoMesh DemoCrowdPlusZMesh() { return EndCrowdMesh(1.0f); }
CDemoMesh DemoCrowdMinusZMesh() { return EndCrowdMesh(-1.0f); }
