// Plain meshes and pictures the demo-data makers draw into before any engine
// object exists: the same mesh feeds a world (split into sectors) or a clump,
// and tests check the files read back against it. Units are metres, y up,
// x across the court, z along it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rpworld.h"

struct CDemoVertex {
    RwV3d m_Pos;
    RwV3d m_Normal;
    RwTexCoords m_Uv;
    RwRGBA m_Colour;  // pre-lit colour
};

struct CDemoMaterial {
    std::string m_Texture;  // empty: untextured
    RwRGBA m_Colour;
    bool m_MipMapped;       // the texture filters through mip levels (the ground, seen at grazing angles)
    std::string m_Mask;     // the texture's mask picture, or empty
};

struct CDemoTriangle {
    uint16_t m_V[3];
    uint16_t m_Material;
};

class CDemoMesh {
  public:
    // The index of the material of that texture and colour, added when new.
    uint16_t Material(const std::string &texture, RwRGBA colour = {255, 255, 255, 255}, bool mipMapped = false,
                      const std::string &mask = "");
    // A quad a-b-c-d (counter-clockwise seen from its front) with its own four
    // vertices; the uvs follow the corners. The normal comes from the corners.
    void Quad(RwV3d a, RwV3d b, RwV3d c, RwV3d d, uint16_t material, RwRGBA colour,
              RwTexCoords ua = {0, 0}, RwTexCoords ub = {1, 0}, RwTexCoords uc = {1, 1}, RwTexCoords ud = {0, 1});
    uint16_t Vertex(const CDemoVertex &vertex);
    void Triangle(uint16_t a, uint16_t b, uint16_t c, uint16_t material);
    // Moves every vertex by the offset.
    void Translate(RwV3d offset);
    // The same mesh with triangles in material order and each material's
    // vertices together (a vertex two materials share is copied), as the
    // engine's geometry writer wants its per-material vertex ranges apart.
    CDemoMesh SortedByMaterial() const;

    std::vector<CDemoMaterial> m_Materials;
    std::vector<CDemoVertex> m_Vertices;
    std::vector<CDemoTriangle> m_Triangles;
};

// A 32-bit picture, rows top first.
class CDemoImage {
  public:
    CDemoImage(int width, int height, RwRGBA fill = {0, 0, 0, 255});
    RwRGBA &At(int x, int y) { return m_Pixels[(size_t)y * m_Width + x]; }
    // Fills the rectangle, clipped to the picture.
    void Rect(int x, int y, int w, int h, RwRGBA colour);
    // A filled disc; the edge fades over one pixel.
    void Disc(float cx, float cy, float radius, RwRGBA colour);
    // A filled polygon (x, y pairs in pixels, any winding, the even-odd
    // rule), its edges blended by the share of 4 x 4 samples inside.
    void Polygon(const std::vector<float> &points, RwRGBA colour);
    // A seven-segment digit 0-9 in the box, its strokes `thickness` pixels
    // thick (0: a sixth of the width, at least one).
    void Digit(int digit, int x, int y, int w, int h, RwRGBA colour, int thickness = 0);
    // Each pixel's grey made from its alpha, opaque: the mask file of an image.
    CDemoImage MaskFromAlpha() const;

    int m_Width;
    int m_Height;
    std::vector<RwRGBA> m_Pixels;
};

// A small deterministic generator for texture grain (never the C library's).
class CDemoNoise {
  public:
    explicit CDemoNoise(uint32_t seed) : m_State(seed ? seed : 1) {}
    uint32_t Next();
    // 0 .. range-1.
    int Below(int range) { return (int)(Next() % (uint32_t)range); }

  private:
    uint32_t m_State;
};
