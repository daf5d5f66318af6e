// Im3D drawn for real on the OpenGL back end: a line list, a triangle list with
// a colour per vertex, an indexed strip, and a quad placed by an object matrix
// and seen by a camera that moved, each transformed by a camera into a 64 x 64
// back-buffer rectangle, read back and compared pixel by pixel with where the
// projection puts the vertices.
//
// The camera looks along +z with a view window of 1 x 1, so a point (x, y) at
// distance 10 lands at pixel (32 - 3.2 x, 32 - 3.2 y): the camera's right
// vector is +x, which points to the screen's left. Shapes keep two pixels
// away from their edges in the checks; a one-pixel line is looked for in
// three rows around its place.
#include "d3d8_gl_driver_fixture.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rwim3d.h"

namespace ostelin::test
{
namespace
{

constexpr RwInt32 kSize = 64;
constexpr DWORD kClear = 0x0000FF;
constexpr DWORD kRed = 0xFF0000, kGreen = 0x00FF00, kWhite = 0xFFFFFF, kYellow = 0xFFFF00;

RwIm3DVertex Vertex(RwReal x, RwReal y, RwReal z, DWORD rgb)
{
    RwIm3DVertex v{};
    RwIm3DVertexSetPos(&v, x, y, z);
    v.color = 0xFF000000u | rgb;
    return v;
}

// The pixel a point at distance 10 lands on.
POINT PixelOf(RwReal x, RwReal y)
{
    return POINT{static_cast<LONG>(32.0f - 3.2f * x), static_cast<LONG>(32.0f - 3.2f * y)};
}

class D3D8GLIm3DTest : public D3D8GLDriverTest
{
  protected:
    // A frame of the camera: cleared, plain states, the draw (which must succeed), read back.
    Picture DrawFrame(RwCamera *camera, const std::function<RwBool()> &draw)
    {
        RwRGBA clear{0, 0, 255, 255};
        EXPECT_NE(nullptr, RwCameraBeginUpdate(camera));
        EXPECT_NE(nullptr, RwCameraClear(camera, &clear, rwCAMERACLEARIMAGE));
        RwRenderStateSet(rwRENDERSTATETEXTURERASTER, nullptr);
        RwRenderStateSet(rwRENDERSTATEZTESTENABLE, reinterpret_cast<void *>(FALSE));
        RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, reinterpret_cast<void *>(FALSE));
        RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void *>(rwCULLMODECULLNONE));
        RwRenderStateSet(rwRENDERSTATESHADEMODE, reinterpret_cast<void *>(rwSHADEMODEGOURAUD));
        EXPECT_TRUE(draw());
        EXPECT_NE(nullptr, RwCameraEndUpdate(camera));
        return ReadSurface(_RwD3D8RenderSurface);
    }

    // A 64 x 64 camera with a view window of 1 x 1.
    std::unique_ptr<TestCamera> Camera()
    {
        auto camera = std::make_unique<TestCamera>(kSize, kSize, false);
        const RwV2d window{1.0f, 1.0f};
        RwCameraSetViewWindow(camera->camera, &window);
        return camera;
    }
};

// Transforms the vertices (through the object matrix, when given) and draws them; TRUE when
// both the transform and the draw succeeded.
RwBool Draw(std::vector<RwIm3DVertex> vertices, RwPrimitiveType type, std::vector<RwImVertexIndex> indices = {},
            RwMatrix *matrix = nullptr)
{
    if (!RwIm3DTransform(vertices.data(), static_cast<RwUInt32>(vertices.size()), matrix, rwIM3D_OPAQUE))
        return FALSE;
    const RwBool drawn = indices.empty()
                             ? RwIm3DRenderPrimitive(type)
                             : RwIm3DRenderIndexedPrimitive(type, indices.data(), static_cast<RwInt32>(indices.size()));
    return RwIm3DEnd() && drawn;
}

void ExpectPixels(const Picture &picture, const std::vector<POINT> &points, DWORD rgb)
{
    ASSERT_FALSE(picture.pixels.empty());
    for (const POINT &p : points)
        EXPECT_EQ(rgb, picture.At(p.x, p.y)) << std::hex << rgb << " at " << std::dec << p.x << "," << p.y;
}

// A one-pixel line through p, across (horizontal) or down (vertical): one of the three pixels
// around p on the other axis has the colour.
void ExpectLineNear(const Picture &picture, POINT p, bool horizontal, DWORD rgb)
{
    bool found = false;
    for (LONG d = -1; d <= 1; d++)
        found |= picture.At(horizontal ? p.x : p.x + d, horizontal ? p.y + d : p.y) == rgb;
    EXPECT_TRUE(found) << "no line near " << p.x << "," << p.y;
}

// The square (-5, -5)-(5, 5) at distance 10: pixels 16 to 48.
const std::vector<POINT> kInSquare = {{20, 20}, {44, 20}, {20, 44}, {44, 44}, {32, 32}};
const std::vector<POINT> kOutSquare = {{10, 10}, {54, 54}, {32, 10}, {10, 32}, {54, 32}, {32, 54}};

std::vector<RwIm3DVertex> Square(RwReal z, DWORD rgb)
{
    return {Vertex(5, 5, z, rgb), Vertex(-5, 5, z, rgb), Vertex(5, -5, z, rgb), Vertex(-5, -5, z, rgb)};
}

TEST_F(D3D8GLIm3DTest, LinesLandWhereTheCameraProjectsThem)
{
    ASSERT_TRUE(Start());
    auto cam = Camera();
    // Across at y = 5 (row 16), down at x = -5 (column 48).
    const Picture picture = DrawFrame(cam->camera, [] {
        return Draw({Vertex(7.5f, 5, 10, kRed), Vertex(-7.5f, 5, 10, kRed), Vertex(-5, 2, 10, kGreen),
                     Vertex(-5, -7.5f, 10, kGreen)},
                    rwPRIMTYPELINELIST);
    });
    ASSERT_EQ(PixelOf(0, 5).y, 16);
    for (LONG x : {12, 24, 40, 52})
    {
        ExpectLineNear(picture, {x, 16}, true, kRed);
        ExpectPixels(picture, {{x, 12}, {x, 20}}, kClear);
    }
    for (LONG y : {28, 40, 52})
    {
        ExpectLineNear(picture, {48, y}, false, kGreen);
        ExpectPixels(picture, {{44, y}, {52, y}}, kClear);
    }
    ExpectPixels(picture, {{48, 22}, {48, 60}, {4, 16}, {60, 16}}, kClear);
}

// Two triangles of a list, each in its vertices' colour; the same square from an indexed strip.
TEST_F(D3D8GLIm3DTest, TrianglesFillWhatTheyCover)
{
    ASSERT_TRUE(Start());
    auto cam = Camera();
    // Upper left half red, lower right half yellow (split along the square's diagonal).
    Picture picture = DrawFrame(cam->camera, [] {
        return Draw({Vertex(5, 5, 10, kRed), Vertex(-5, 5, 10, kRed), Vertex(5, -5, 10, kRed),
                     Vertex(-5, 5, 10, kYellow), Vertex(-5, -5, 10, kYellow), Vertex(5, -5, 10, kYellow)},
                    rwPRIMTYPETRILIST);
    });
    ExpectPixels(picture, {{20, 20}, {36, 20}, {20, 36}}, kRed);
    ExpectPixels(picture, {{44, 44}, {28, 44}, {44, 28}}, kYellow);
    ExpectPixels(picture, kOutSquare, kClear);

    picture = DrawFrame(cam->camera, [] { return Draw(Square(10, kWhite), rwPRIMTYPETRISTRIP, {0, 1, 2, 3}); });
    ExpectPixels(picture, kInSquare, kWhite);
    ExpectPixels(picture, kOutSquare, kClear);
}

// Vertices placed by an object matrix and seen by a camera that moved back by as much: the
// same square as at distance 10.
TEST_F(D3D8GLIm3DTest, ObjectMatrixAndCameraFrameMoveTheShape)
{
    ASSERT_TRUE(Start());
    auto cam = Camera();
    const RwV3d back{0.0f, 0.0f, -4.0f};
    RwFrameTranslate(cam->frame, &back, rwCOMBINEREPLACE);
    RwMatrix *matrix = RwMatrixCreate();
    const RwV3d ahead{0.0f, 0.0f, 6.0f};
    RwMatrixTranslate(matrix, &ahead, rwCOMBINEREPLACE);
    const Picture picture =
        DrawFrame(cam->camera, [&] { return Draw(Square(0, kGreen), rwPRIMTYPETRISTRIP, {}, matrix); });
    ExpectPixels(picture, kInSquare, kGreen);
    ExpectPixels(picture, kOutSquare, kClear);
    RwMatrixDestroy(matrix);
}

} // namespace
} // namespace ostelin::test
