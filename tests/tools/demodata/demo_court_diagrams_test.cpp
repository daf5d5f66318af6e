// The menus' court diagrams: the flat surface pictures of the court choice
// ("surfgrass" to "surfcarpet") and the small tilted court the court view
// page shows as its menu world (MCOURTG to MCOURTP), the latter as the page's
// camera sees it pixel by pixel. Each must show both service lines, the centre
// service line joining them across the net, and no centre line between a
// service line and its baseline beyond a short mark.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "FrontendDemo.h"

namespace {

// Court measures in metres, from the middle of the court.
constexpr float kHalfLength = 11.885f, kHalfWidth = 5.485f, kSingles = 4.115f, kService = 6.40f;
// How far a line seen may lie from its place, and how long a baseline's centre mark may be.
constexpr float kLineSlack = 0.8f, kMarkLength = 1.2f;

enum class EPaint { Surface, Line, Net };

// One pixel of a diagram: where on the court it shows (u across, v along, in
// metres) and what.
struct SCourtPixel {
    int row;
    float u, v;
    EPaint paint;
};

using CDiagram = std::vector<SCourtPixel>;

// The faults found, one per line, empty when the diagram is right.
std::vector<std::string> CheckDiagram(const CDiagram &pixels)
{
    std::vector<std::string> faults;
    // The lines across: in the boxes between the centre line and the singles
    // side lines, paint lies on the baselines and service lines and nowhere
    // between them.
    const float across[4] = {-kHalfLength, -kService, kService, kHalfLength};
    bool seen[4] = {};
    int stray = 0;
    for (const SCourtPixel &p : pixels) {
        const float side = std::fabs(p.u);
        if (p.paint != EPaint::Line || side < 0.6f || side > kSingles - 0.6f)
            continue;
        bool onLine = false;
        for (int i = 0; i < 4; i++)
            if (std::fabs(p.v - across[i]) <= kLineSlack)
                seen[i] = onLine = true;
        if (!onLine && std::fabs(p.v) < kHalfLength)
            stray++;
    }
    const char *const names[4] = {"one baseline", "one service line", "the other service line", "the other baseline"};
    for (int i = 0; i < 4; i++)
        if (!seen[i])
            faults.push_back(std::string(names[i]) + " is not seen");
    if (stray)
        faults.push_back(std::to_string(stray) + " line pixels lie across the court away from its lines");
    // The centre line, row by row along the court's middle.
    std::map<int, std::vector<const SCourtPixel *>> rows;
    for (const SCourtPixel &p : pixels)
        if (std::fabs(p.u) < 0.5f)
            rows[p.row].push_back(&p);
    int gaps = 0, extra = 0;
    for (const auto &[row, middle] : rows) {
        bool line = false, net = false;
        float v = 0.0f;
        for (const SCourtPixel *p : middle) {
            line = line || p->paint == EPaint::Line;
            net = net || p->paint == EPaint::Net;
            v += p->v / (float)middle.size();
        }
        const float along = std::fabs(v);
        if (net)
            continue;
        if (along < kService - kLineSlack && !line)
            gaps++;
        if (along > kService + kLineSlack && along < kHalfLength - kMarkLength && line)
            extra++;
    }
    if (gaps)
        faults.push_back("the centre line misses " + std::to_string(gaps) + " rows between the service lines");
    if (extra)
        faults.push_back("the centre line shows on " + std::to_string(extra) +
                         " rows between a service line and its baseline");
    return faults;
}

bool Same(RwRGBA a, RwRGBA b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

// The flat picture: the court between the baselines' and the doubles side
// lines' middles, as drawn (2-pixel lines at rows 8 and 86, columns 12 and 114).
CDiagram FlatDiagram(const CDemoImage &image)
{
    const float left = 13.0f, right = 115.0f, top = 9.0f, bottom = 87.0f;
    CDiagram pixels;
    for (int y = 0; y < image.m_Height; y++)
        for (int x = 0; x < image.m_Width; x++) {
            const float u = ((float)x + 0.5f - (left + right) / 2) / ((right - left) / 2) * kHalfWidth;
            const float v = ((float)y + 0.5f - (top + bottom) / 2) / ((bottom - top) / 2) * kHalfLength;
            if (std::fabs(u) > kHalfWidth + 0.5f || std::fabs(v) > kHalfLength + 0.5f)
                continue;
            const RwRGBA c = image.m_Pixels[(size_t)y * image.m_Width + x];
            const EPaint paint = Same(c, {240, 240, 240, 255}) ? EPaint::Line
                                 : Same(c, {30, 30, 30, 255})  ? EPaint::Net
                                                               : EPaint::Surface;
            pixels.push_back({y, u, v, paint});
        }
    return pixels;
}

RwV3d Sub(RwV3d a, RwV3d b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(RwV3d a, RwV3d b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
RwV3d Cross(RwV3d a, RwV3d b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// The distance along the ray from the origin to the triangle, if it meets it.
std::optional<float> Hit(RwV3d from, RwV3d dir, RwV3d a, RwV3d b, RwV3d c)
{
    const RwV3d e1 = Sub(b, a), e2 = Sub(c, a), p = Cross(dir, e2);
    const float det = Dot(e1, p);
    if (std::fabs(det) < 1e-12f)
        return std::nullopt;
    const RwV3d s = Sub(from, a);
    const float u = Dot(s, p) / det;
    const RwV3d q = Cross(s, e1);
    const float v = Dot(dir, q) / det;
    const float t = Dot(e2, q) / det;
    if (u < 0 || v < 0 || u + v > 1 || t <= 0)
        return std::nullopt;
    return t;
}

// Where the menu court lies in its world: its paint, net and ground, and
// the ground's middle and edges (across the court and along it).
struct SCourtFrame {
    uint16_t line, net, ground;
    RwV3d centre, across, along;
};

std::optional<SCourtFrame> FindCourt(const CDemoMesh &mesh)
{
    // The paint is the brightest material, the net the darkest, and the
    // court's ground the smaller of the two others' quads (the run-off is larger).
    auto brightness = [&](uint16_t m) {
        const RwRGBA c = mesh.m_Materials[m].m_Colour;
        return c.red + c.green + c.blue;
    };
    SCourtFrame frame{};
    for (uint16_t m = 0; m < mesh.m_Materials.size(); m++) {
        frame.line = brightness(m) > brightness(frame.line) ? m : frame.line;
        frame.net = brightness(m) < brightness(frame.net) ? m : frame.net;
    }
    std::map<uint16_t, std::vector<RwV3d>> corners;
    for (const CDemoTriangle &t : mesh.m_Triangles)
        for (uint16_t v : t.m_V)
            corners[t.m_Material].push_back(mesh.m_Vertices[v].m_Pos);
    auto spread = [](const std::vector<RwV3d> &points) {
        float most = 0;
        for (const RwV3d &a : points)
            for (const RwV3d &b : points)
                most = std::max(most, Dot(Sub(a, b), Sub(a, b)));
        return most;
    };
    std::optional<uint16_t> ground;
    for (const auto &[m, points] : corners)
        if (m != frame.line && m != frame.net && (!ground || spread(points) < spread(corners[*ground])))
            ground = m;
    if (!ground)
        return std::nullopt;
    frame.ground = *ground;
    // The ground's first triangle: corners a, b, c of the court (a quad's first half).
    for (const CDemoTriangle &t : mesh.m_Triangles) {
        if (t.m_Material != frame.ground)
            continue;
        const RwV3d a = mesh.m_Vertices[t.m_V[0]].m_Pos, b = mesh.m_Vertices[t.m_V[1]].m_Pos,
                    c = mesh.m_Vertices[t.m_V[2]].m_Pos;
        frame.centre = {(a.x + c.x) / 2, (a.y + c.y) / 2, (a.z + c.z) / 2};
        frame.across = Sub(b, a);
        frame.along = Sub(c, b);
        if (Dot(frame.across, frame.across) > Dot(frame.along, frame.along))
            std::swap(frame.across, frame.along);
        break;
    }
    return frame;
}

// The menu court as the court view page's camera sees it: at (0, 0, 10)
// looking at the origin with a view window of 1, 320 pixels to a unit on the
// 640 x 448 page, its rows sampled `shift` of a pixel down from their tops
// (the rasteriser's convention is not the test's to choose).
CDiagram WorldDiagram(const CDemoMesh &mesh, float shift)
{
    const std::optional<SCourtFrame> court = FindCourt(mesh);
    EXPECT_TRUE(court.has_value());
    if (!court)
        return {};
    const RwV3d eye = {0, 0, 10};
    // Each triangle's box on the page (all lie in front of the camera), so
    // that a pixel tries only the few triangles around it.
    struct SBox {
        float x0, x1, y0, y1;
    };
    std::vector<SBox> boxes;
    for (const CDemoTriangle &t : mesh.m_Triangles) {
        SBox box{1e30f, -1e30f, 1e30f, -1e30f};
        for (uint16_t i : t.m_V) {
            const RwV3d p = mesh.m_Vertices[i].m_Pos;
            const float sx = 320 + 320 * p.x / (eye.z - p.z), sy = 224 - 320 * p.y / (eye.z - p.z);
            box = {std::min(box.x0, sx - 1), std::max(box.x1, sx + 1), std::min(box.y0, sy - 1),
                   std::max(box.y1, sy + 1)};
        }
        boxes.push_back(box);
    }
    const float acrossSquared = Dot(court->across, court->across), alongSquared = Dot(court->along, court->along);
    CDiagram pixels;
    for (int y = 190; y < 340; y++)
        for (int x = 370; x < 600; x++) {
            const float sx = (float)x + 0.5f, sy = (float)y + shift;
            const RwV3d dir = {(sx - 320) / 320, (224 - sy) / 320, -1};
            float nearest = 1e30f;
            uint16_t material = 0;
            for (size_t i = 0; i < mesh.m_Triangles.size(); i++) {
                const CDemoTriangle &t = mesh.m_Triangles[i];
                if (sx < boxes[i].x0 || sx > boxes[i].x1 || sy < boxes[i].y0 || sy > boxes[i].y1)
                    continue;
                const auto d = Hit(eye, dir, mesh.m_Vertices[t.m_V[0]].m_Pos, mesh.m_Vertices[t.m_V[1]].m_Pos,
                                   mesh.m_Vertices[t.m_V[2]].m_Pos);
                if (d && *d < nearest) {
                    nearest = *d;
                    material = t.m_Material;
                }
            }
            if (nearest > 1e29f || (material != court->line && material != court->net && material != court->ground))
                continue;
            const RwV3d at = {eye.x + dir.x * nearest, eye.y + dir.y * nearest, eye.z + dir.z * nearest};
            const RwV3d off = Sub(at, court->centre);
            // From the middle to an edge is half the edge: the court's half width and half length.
            const float u = Dot(off, court->across) / acrossSquared * 2 * kHalfWidth;
            const float v = Dot(off, court->along) / alongSquared * 2 * kHalfLength;
            if (std::fabs(u) > kHalfWidth + 0.5f || std::fabs(v) > kHalfLength + 0.5f)
                continue;
            const EPaint paint = material == court->line  ? EPaint::Line
                                 : material == court->net ? EPaint::Net
                                                          : EPaint::Surface;
            pixels.push_back({y, u, v, paint});
        }
    return pixels;
}

std::string Join(const std::vector<std::string> &faults)
{
    std::string all;
    for (const std::string &f : faults)
        all += "\n  " + f;
    return all;
}

TEST(DemoCourtDiagrams, SurfacePicturesShowBothServiceLinesJoinedAcrossTheNet)
{
    std::map<std::string, CDemoImage> pictures;
    for (const CDemoPicture &picture : DemoFrontendPictures())
        pictures.emplace(picture.m_File, picture.m_Image);
    for (const char *name : {"surfgrass.png", "surfclay.png", "surfhard.png", "surfcarpet.png"}) {
        const auto found = pictures.find(name);
        ASSERT_NE(found, pictures.end()) << name;
        const CDiagram diagram = FlatDiagram(found->second);
        ASSERT_FALSE(diagram.empty()) << name;
        const std::vector<std::string> faults = CheckDiagram(diagram);
        EXPECT_TRUE(faults.empty()) << name << ":" << Join(faults);
    }
}

TEST(DemoCourtDiagrams, CourtViewWorldsShowBothServiceLinesJoinedAcrossTheNet)
{
    const auto worlds = DemoMenuWorlds();
    int courts = 0;
    for (const auto &[name, mesh] : worlds) {
        if (name.rfind("MCOURT", 0) != 0)
            continue;
        courts++;
        for (float shift : {0.0f, 1.0f / 3, 2.0f / 3}) {
            const CDiagram diagram = WorldDiagram(mesh, shift);
            ASSERT_FALSE(diagram.empty()) << name;
            const std::vector<std::string> faults = CheckDiagram(diagram);
            EXPECT_TRUE(faults.empty()) << name << " with rows sampled " << shift << " down:" << Join(faults);
        }
    }
    EXPECT_EQ(courts, 4);
}

} // namespace
