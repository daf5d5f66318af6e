// The demo arena's world. The ground is one grid whose cuts run along every
// line edge, so each painted line is its own cells and nothing lies on top of
// anything (no depth fighting); the cells are cut further every few metres,
// which keeps the outer run-off's darkening (by vertex) near the court. The
// boards stand on the arena's extents and the stands rise in tiers behind
// them, at the ends behind a walkway.
#include "DemoArena.h"

#include <algorithm>
#include <cmath>

using namespace demo_court;

namespace {

constexpr RwRGBA kGroundLight = {236, 236, 236, 255};
constexpr RwRGBA kBoardsLight = {224, 224, 224, 255};
constexpr RwRGBA kStandLight = {190, 190, 196, 255};
constexpr RwRGBA kPanelLight = {255, 255, 255, 255};

// A quad whose front faces along want (its corner order is turned round when not).
void Face(CDemoMesh &mesh, RwV3d a, RwV3d b, RwV3d c, RwV3d d, RwV3d want, uint16_t material, RwRGBA colour,
          RwTexCoords ua, RwTexCoords ub, RwTexCoords uc, RwTexCoords ud)
{
    const RwV3d e1 = {b.x - a.x, b.y - a.y, b.z - a.z};
    const RwV3d e2 = {d.x - a.x, d.y - a.y, d.z - a.z};
    const RwV3d n = {e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
    if (n.x * want.x + n.y * want.y + n.z * want.z >= 0.0f)
        mesh.Quad(a, b, c, d, material, colour, ua, ub, uc, ud);
    else
        mesh.Quad(a, d, c, b, material, colour, ua, ud, uc, ub);
}

void AddBreaks(std::vector<float> &breaks, std::initializer_list<float> halves)
{
    for (float h : halves) {
        breaks.push_back(h);
        breaks.push_back(-h);
    }
}

void SortUnique(std::vector<float> &v)
{
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

void Ground(CDemoMesh &mesh)
{
    const std::vector<CDemoLine> lines = DemoCourtLines();
    std::vector<float> xs, zs;
    AddBreaks(xs, {kArenaWidth / 2, kDoublesWidth / 2, kDoublesWidth / 2 - kLineWidth, kSinglesWidth / 2,
                   kSinglesWidth / 2 - kLineWidth, kLineWidth / 2, 2.0f, 8.0f});
    AddBreaks(zs, {kArenaLength / 2, kLength / 2, kLength / 2 - kBaselineWidth,
                   kLength / 2 - kBaselineWidth - kCentreMark, kServiceLine, kServiceLine - kServiceLineWidth, 3.0f,
                   15.0f, 18.0f});
    zs.push_back(0.0f);
    SortUnique(xs);
    SortUnique(zs);
    const uint16_t court = mesh.Material("court", {255, 255, 255, 255}, true);
    const uint16_t runoff = mesh.Material("runoff", {255, 255, 255, 255}, true);
    const uint16_t paint = mesh.Material("paint");
    for (size_t i = 0; i + 1 < xs.size(); i++)
        for (size_t j = 0; j + 1 < zs.size(); j++) {
            const float x0 = xs[i], x1 = xs[i + 1], z0 = zs[j], z1 = zs[j + 1];
            const float cx = 0.5f * (x0 + x1), cz = 0.5f * (z0 + z1);
            uint16_t material = runoff;
            if (std::fabs(cx) < kDoublesWidth / 2 && std::fabs(cz) < kLength / 2)
                material = court;
            for (const CDemoLine &line : lines)
                if (cx > line.m_X0 && cx < line.m_X1 && cz > line.m_Z0 && cz < line.m_Z1)
                    material = paint;
            // Texture coordinates tile every 4 m.
            Face(mesh, {x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0}, {0, 1, 0}, material, kGroundLight,
                 {x0 / 4, z0 / 4}, {x0 / 4, z1 / 4}, {x1 / 4, z1 / 4}, {x1 / 4, z0 / 4});
        }
}

// One side of the arena: the boards on the edge from p0 to p1 (facing inward,
// along in) and the stand's tiers behind them, cut into pieces about 3.5 m
// long. A stand set back leaves a walkway behind the boards, floored with the
// stands' bare concrete and closed by boards along the stand's foot.
void Side(CDemoMesh &mesh, RwV3d p0, RwV3d p1, RwV3d in, float setback)
{
    // The boards and the stands share one picture (and so one material); the
    // stands repeat twice across it, so their u runs at half speed.
    const uint16_t sides = mesh.Material("sides");
    const float length = std::sqrt((p1.x - p0.x) * (p1.x - p0.x) + (p1.z - p0.z) * (p1.z - p0.z));
    const int pieces = std::max(1, (int)std::ceil(length / 3.5f));
    const RwV3d out = {-in.x, -in.y, -in.z};
    constexpr int kTiers = 6;
    const float tread = kStandDepth / kTiers;
    const float rise = (kStandHeight - kWallHeight) / kTiers;
    for (int k = 0; k < pieces; k++) {
        const float t0 = (float)k / pieces, t1 = (float)(k + 1) / pieces;
        const RwV3d a = {p0.x + (p1.x - p0.x) * t0, 0, p0.z + (p1.z - p0.z) * t0};
        const RwV3d b = {p0.x + (p1.x - p0.x) * t1, 0, p0.z + (p1.z - p0.z) * t1};
        const float u0 = length * t0 / 4, u1 = length * t1 / 4;
        auto at = [&](RwV3d p, float back, float y) { return RwV3d{p.x + out.x * back, y, p.z + out.z * back}; };
        const float b0 = DemoSidesBoardsV(0), b1 = DemoSidesBoardsV(1);
        Face(mesh, at(a, 0, 0), at(a, 0, kWallHeight), at(b, 0, kWallHeight), at(b, 0, 0), in, sides, kBoardsLight,
             {u0, b1}, {u0, b0}, {u1, b0}, {u1, b1});
        if (setback > 0.0f) {
            // The concrete between two rows of seats (no seat in it).
            const float c0 = DemoSidesStandsV(0.5f / 64), c1 = DemoSidesStandsV(4.5f / 64);
            Face(mesh, at(a, 0, 0), at(a, setback, 0), at(b, setback, 0), at(b, 0, 0), {0, 1, 0}, sides, kGroundLight,
                 {u0, c0}, {u0, c1}, {u1, c1}, {u1, c0});
            Face(mesh, at(a, setback, 0), at(a, setback, kWallHeight), at(b, setback, kWallHeight), at(b, setback, 0),
                 in, sides, kBoardsLight, {u0, b1}, {u0, b0}, {u1, b0}, {u1, b1});
        }
        const float s0 = DemoSidesStandsV(0), sRiser = DemoSidesStandsV(0.25f), s1 = DemoSidesStandsV(1);
        const float h0 = u0 / 2, h1 = u1 / 2;
        for (int tier = 0; tier < kTiers; tier++) {
            const float y0 = kWallHeight + rise * (float)tier, y1 = y0 + rise;
            const float d0 = setback + tread * (float)tier, d1 = d0 + tread;
            Face(mesh, at(a, d0, y0), at(a, d0, y1), at(b, d0, y1), at(b, d0, y0), in, sides, kStandLight,
                 {h0, s0}, {h0, sRiser}, {h1, sRiser}, {h1, s0});
            Face(mesh, at(a, d0, y1), at(a, d1, y1), at(b, d1, y1), at(b, d0, y1), {0, 1, 0}, sides, kStandLight,
                 {h0, sRiser}, {h0, s1}, {h1, s1}, {h1, sRiser});
        }
    }
}

// A panel above the back of the stand at the -z end, facing the court,
// named by its texture; x runs from the right as seen from the court.
void Panel(CDemoMesh &mesh, const char *texture, float x0, float x1, float y0, float y1)
{
    const float z = -(kArenaLength / 2 + kEndWalkway + kStandDepth - 0.05f);
    Face(mesh, {-x0, y0, z}, {-x0, y1, z}, {-x1, y1, z}, {-x1, y0, z}, {0, 0, 1}, mesh.Material(texture),
         kPanelLight, {1, 1}, {1, 0}, {0, 0}, {0, 1});
}

} // namespace

std::vector<CDemoLine> DemoCourtLines()
{
    const float halfLength = kLength / 2, doubles = kDoublesWidth / 2, singles = kSinglesWidth / 2;
    std::vector<CDemoLine> lines;
    for (float s : {-1.0f, 1.0f}) {
        // Baseline, sidelines (doubles and singles), service line, centre mark.
        lines.push_back({-doubles, doubles, s > 0 ? halfLength - kBaselineWidth : -halfLength,
                         s > 0 ? halfLength : -halfLength + kBaselineWidth});
        lines.push_back(s > 0 ? CDemoLine{doubles - kLineWidth, doubles, -halfLength, halfLength}
                              : CDemoLine{-doubles, -doubles + kLineWidth, -halfLength, halfLength});
        lines.push_back(s > 0 ? CDemoLine{singles - kLineWidth, singles, -halfLength, halfLength}
                              : CDemoLine{-singles, -singles + kLineWidth, -halfLength, halfLength});
        lines.push_back({-singles, singles, s > 0 ? kServiceLine - kServiceLineWidth : -kServiceLine,
                         s > 0 ? kServiceLine : -kServiceLine + kServiceLineWidth});
        const float markInner = halfLength - kBaselineWidth - kCentreMark;
        lines.push_back({-kLineWidth / 2, kLineWidth / 2, s > 0 ? markInner : -halfLength + kBaselineWidth,
                         s > 0 ? halfLength - kBaselineWidth : -markInner});
    }
    // The centre service line joins the two service lines.
    lines.push_back({-kLineWidth / 2, kLineWidth / 2, -kServiceLine + kServiceLineWidth,
                     kServiceLine - kServiceLineWidth});
    return lines;
}

CDemoMesh DemoArenaMesh()
{
    CDemoMesh mesh;
    Ground(mesh);
    // The stands at the ends stand back behind a walkway: the broadcast
    // camera follows a ball gone out to 8 m behind it, up to 8 m behind the
    // end boards, and looks down over the walkway at the court from above
    // the stand's seats rather than over a stand that fills its picture.
    // The long stands run on beside the walkways to the end stands' foot.
    const float hx = kArenaWidth / 2, hz = kArenaLength / 2, ends = hz + kEndWalkway;
    Side(mesh, {-hx, 0, -hz}, {hx, 0, -hz}, {0, 0, 1}, kEndWalkway);
    Side(mesh, {hx, 0, hz}, {-hx, 0, hz}, {0, 0, -1}, kEndWalkway);
    Side(mesh, {-hx, 0, ends}, {-hx, 0, -ends}, {1, 0, 0}, 0.0f);
    Side(mesh, {hx, 0, -ends}, {hx, 0, ends}, {-1, 0, 0}, 0.0f);
    // Above the back of the stand at the -z end: the scoreboard, the
    // serve-speed digits and the clock. The doubles camera stands behind
    // the +z end, where panels would stand in its sight; the singles camera
    // behind the person's end goes at most 8 m behind the end boards, short
    // of them.
    const float top = kStandHeight;
    Panel(mesh, "SC_DIGI", -4.0f, 4.0f, top, top + 3.0f);
    Panel(mesh, "SPEEDBA", 5.0f, 6.0f, top + 1.0f, top + 3.0f);
    Panel(mesh, "SPEEDBB", 6.0f, 7.0f, top + 1.0f, top + 3.0f);
    Panel(mesh, "SPEEDBC", 7.0f, 8.0f, top + 1.0f, top + 3.0f);
    for (int i = 0; i < 4; i++) {
        const char *names[4] = {"OT_1", "OT_2", "OT_3", "OT_4"};
        Panel(mesh, names[i], -8.0f + (float)i, -7.0f + (float)i, top + 1.0f, top + 3.0f);
    }
    return mesh;
}
