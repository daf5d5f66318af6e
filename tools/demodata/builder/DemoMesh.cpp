// Plain meshes and pictures of the demo data.
#include "DemoMesh.h"

#include <algorithm>
#include <cmath>

// Collects indexed triangles and paints 32-bit pictures, both in plain vectors. Mesh callers first
// obtain indices: Material reuses an entry equal in texture, colour, mip flag and mask or appends
// a new one, while Vertex appends without looking for duplicates. Triangle and Quad store those
// indices, which stay valid because nothing here removes or reorders entries; SortedByMaterial
// builds a separate mesh instead. The drawing methods paint straight into the pixels, so later
// shapes cover or blend with earlier ones.
uint16_t CDemoMesh::Material(const std::string &texture, RwRGBA colour, bool mipMapped, const std::string &mask)
{
    for (size_t i = 0; i < m_Materials.size(); i++) {
        const CDemoMaterial &m = m_Materials[i];
        if (m.m_Texture == texture && m.m_Colour.red == colour.red && m.m_Colour.green == colour.green &&
            m.m_Colour.blue == colour.blue && m.m_Colour.alpha == colour.alpha && m.m_MipMapped == mipMapped &&
            m.m_Mask == mask)
            return (uint16_t)i;
    }
    m_Materials.push_back({texture, colour, mipMapped, mask});
    return (uint16_t)(m_Materials.size() - 1);
}

uint16_t CDemoMesh::Vertex(const CDemoVertex &vertex)
{
    m_Vertices.push_back(vertex);
    return (uint16_t)(m_Vertices.size() - 1);
}

void CDemoMesh::Triangle(uint16_t a, uint16_t b, uint16_t c, uint16_t material)
{
    m_Triangles.push_back({{a, b, c}, material});
}

void CDemoMesh::Quad(RwV3d a, RwV3d b, RwV3d c, RwV3d d, uint16_t material, RwRGBA colour, RwTexCoords ua,
                     RwTexCoords ub, RwTexCoords uc, RwTexCoords ud)
{
    // Across the diagonals, so a quad with two corners in one place still has a normal.
    const RwV3d e1 = {c.x - a.x, c.y - a.y, c.z - a.z};
    const RwV3d e2 = {d.x - b.x, d.y - b.y, d.z - b.z};
    // Corners (0,0,0), (1,0,0), (1,1,0), (0,1,0) give diagonals (1,1,0) and (-1,1,0), whose cross
    // product (0,0,2) becomes the normal (0,0,1). If the product is zero, the normal stays zero,
    // as the length test avoids the division.
    RwV3d n = {e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (length > 0.0f)
        n = {n.x / length, n.y / length, n.z / length};
    const uint16_t ia = Vertex({a, n, ua, colour});
    const uint16_t ib = Vertex({b, n, ub, colour});
    const uint16_t ic = Vertex({c, n, uc, colour});
    const uint16_t id = Vertex({d, n, ud, colour});
    Triangle(ia, ib, ic, material);
    Triangle(ia, ic, id, material);
}

void CDemoMesh::Translate(RwV3d offset)
{
    for (CDemoVertex &v : m_Vertices) {
        v.m_Pos.x += offset.x;
        v.m_Pos.y += offset.y;
        v.m_Pos.z += offset.z;
    }
}

CDemoMesh CDemoMesh::SortedByMaterial() const
{
    CDemoMesh sorted;
    sorted.m_Materials = m_Materials;
    for (uint16_t material = 0; material < m_Materials.size(); material++) {
        // A fresh map for each material is what copies a shared vertex: its old index starts at -1
        // again, so the second material adds its own copy. Vertices that no triangle uses are left
        // out, and triangles keep their order within a material.
        std::vector<int> remap(m_Vertices.size(), -1);
        for (const CDemoTriangle &tri : m_Triangles) {
            if (tri.m_Material != material)
                continue;
            CDemoTriangle copy = tri;
            for (uint16_t &v : copy.m_V) {
                if (remap[v] < 0)
                    remap[v] = sorted.Vertex(m_Vertices[v]);
                v = (uint16_t)remap[v];
            }
            sorted.m_Triangles.push_back(copy);
        }
    }
    return sorted;
}

CDemoImage::CDemoImage(int width, int height, RwRGBA fill)
    : m_Width(width), m_Height(height), m_Pixels((size_t)width * height, fill)
{
}

void CDemoImage::Rect(int x, int y, int w, int h, RwRGBA colour)
{
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    // The far edges come from the unclipped x and y, so x = -2 with w = 5 fills columns 0 to 2. A
    // rectangle wholly outside gives an empty range and draws nothing.
    const int x1 = std::min(x + w, m_Width), y1 = std::min(y + h, m_Height);
    for (int j = y0; j < y1; j++)
        for (int i = x0; i < x1; i++)
            At(i, j) = colour;
}

void CDemoImage::Disc(float cx, float cy, float radius, RwRGBA colour)
{
    for (int j = 0; j < m_Height; j++)
        for (int i = 0; i < m_Width; i++) {
            const float dx = (float)i + 0.5f - cx, dy = (float)j + 0.5f - cy;
            // Distance is taken from the pixel's centre. With radius 3, a centre 2.5 away is fully
            // covered, one 3 away half covered and one 3.5 away untouched.
            const float cover = std::clamp(radius - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
            if (cover <= 0.0f)
                continue;
            RwRGBA &p = At(i, j);
            // Blends in float because the target may be lower than the start; 0 to 255 at half
            // cover gives 127.5, rounded to 128.
            auto mix = [cover](RwUInt8 from, RwUInt8 to) {
                return (RwUInt8)std::lround((float)from + ((float)to - (float)from) * cover);
            };
            p = {mix(p.red, colour.red), mix(p.green, colour.green), mix(p.blue, colour.blue),
                 mix(p.alpha, colour.alpha)};
        }
}

void CDemoImage::Polygon(const std::vector<float> &points, RwRGBA colour)
{
    const size_t corners = points.size() / 2;
    if (corners < 3)
        return;
    float left = points[0], right = points[0], top = points[1], bottom = points[1];
    for (size_t k = 1; k < corners; k++) {
        left = std::min(left, points[2 * k]);
        right = std::max(right, points[2 * k]);
        top = std::min(top, points[2 * k + 1]);
        bottom = std::max(bottom, points[2 * k + 1]);
    }
    auto inside = [&](float x, float y) {
        bool in = false;
        for (size_t a = 0, b = corners - 1; a < corners; b = a++) {
            const float xa = points[2 * a], ya = points[2 * a + 1], xb = points[2 * b], yb = points[2 * b + 1];
            // An edge counts only when its ends lie on different sides of y, so a horizontal edge
            // is skipped before yb - ya could divide by zero.
            if ((ya > y) != (yb > y) && x < xa + (xb - xa) * (y - ya) / (yb - ya))
                in = !in;
        }
        return in;
    };
    const int x0 = std::max(0, (int)std::floor(left)), x1 = std::min(m_Width - 1, (int)std::ceil(right));
    const int y0 = std::max(0, (int)std::floor(top)), y1 = std::min(m_Height - 1, (int)std::ceil(bottom));
    for (int j = y0; j <= y1; j++)
        for (int i = x0; i <= x1; i++) {
            int hits = 0;
            // Samples sit at 1/8, 3/8, 5/8 and 7/8 of the pixel each way; 8 hits of 16 make a
            // cover of 0.5.
            for (int sy = 0; sy < 4; sy++)
                for (int sx = 0; sx < 4; sx++)
                    hits += inside((float)i + (0.5f + (float)sx) / 4.0f, (float)j + (0.5f + (float)sy) / 4.0f) ? 1 : 0;
            if (hits == 0)
                continue;
            const float cover = (float)hits / 16.0f;
            RwRGBA &p = At(i, j);
            auto mix = [cover](RwUInt8 from, RwUInt8 to) {
                return (RwUInt8)std::lround((float)from + ((float)to - (float)from) * cover);
            };
            p = {mix(p.red, colour.red), mix(p.green, colour.green), mix(p.blue, colour.blue),
                 mix(p.alpha, colour.alpha)};
        }
}

void CDemoImage::Digit(int digit, int x, int y, int w, int h, RwRGBA colour, int thickness)
{
    // Segments a to g: top, top right, bottom right, bottom, bottom left, top left, middle.
    static const uint8_t segments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    // By default a width of 20 gives strokes 3 pixels thick, and a width of 5 is raised from 0 to
    // 1.
    const int t = thickness > 0 ? thickness : std::max(1, w / 6);
    // With an odd height of 21 the upper strokes get 10 rows and the lower ones 11, so they still
    // reach the bottom of the box.
    const int half = h / 2;
    // Bit 0 switches segment a, up to bit 6 for g. The remainder makes 12 draw as 2.
    const uint8_t s = segments[digit % 10];
    if (s & 0x01)
        Rect(x, y, w, t, colour);
    if (s & 0x02)
        Rect(x + w - t, y, t, half, colour);
    if (s & 0x04)
        Rect(x + w - t, y + half, t, h - half, colour);
    if (s & 0x08)
        Rect(x, y + h - t, w, t, colour);
    if (s & 0x10)
        Rect(x, y + half, t, h - half, colour);
    if (s & 0x20)
        Rect(x, y, t, half, colour);
    if (s & 0x40)
        Rect(x, y + half - t / 2, w, t, colour);
}

CDemoImage CDemoImage::MaskFromAlpha() const
{
    CDemoImage mask(m_Width, m_Height);
    for (size_t i = 0; i < m_Pixels.size(); i++) {
        const RwUInt8 a = m_Pixels[i].alpha;
        mask.m_Pixels[i] = {a, a, a, 255};
    }
    return mask;
}

uint32_t CDemoNoise::Next()
{
    // xorshift32
    m_State ^= m_State << 13;
    // The shifts must keep their order and 32-bit width to repeat the same sequence; seed 1 yields
    // 270369 first. A nonzero state never becomes zero, and the constructor replaces seed 0
    // because a zero state would yield zero forever.
    m_State ^= m_State >> 17;
    m_State ^= m_State << 5;
    return m_State;
}
