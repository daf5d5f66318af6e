// Im2D drawn for real on the OpenGL back end: lines, triangle lists, strips
// and fans, indexed and not, drawn into a 64 x 64 camera raster (a rectangle
// of the back buffer, or a camera texture) through the shared dynamic vertex
// buffers and through the driver's own 2D buffer, read back and compared
// pixel by pixel with what the vertices cover; shading, culling, blending,
// depth and texture states set through the render-state API; a camera
// texture drawn and then sampled; a camera on a sub-raster, whose vertices
// land moved by the sub-raster's position; buffers that wrap within a frame;
// and whole frames around a lost device.
//
// Vertices sit on pixel centres, so a shape's edges fall between pixels; only
// pixels on a line or at least two pixels inside or outside an edge are
// checked, which keeps the checks free of the rasteriser's rounding. Every
// colour used is exact in 5-6-5 as well, in case the back buffer has that
// format.
#include "d3d8_gl_driver_fixture.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "d3d8raster.h"

namespace ostelin::test
{
namespace
{

constexpr RwInt32 kSize = 64;
constexpr DWORD kClear = 0x0000FF; // blue
constexpr DWORD kRed = 0xFF0000, kGreen = 0x00FF00, kWhite = 0xFFFFFF, kYellow = 0xFFFF00;

RwIm2DVertex Vertex(RwReal x, RwReal y, DWORD rgb, RwReal u = 0.0f, RwReal v = 0.0f)
{
    return RwIm2DVertex{x, y, RwIm2DGetNearScreenZ(), 1.0f, 0xFF000000u | rgb, u, v};
}

// The square (8, 8)-(56, 56) as a strip, in one colour.
std::vector<RwIm2DVertex> Square(DWORD rgb)
{
    return {Vertex(8, 8, rgb), Vertex(56, 8, rgb), Vertex(8, 56, rgb), Vertex(56, 56, rgb)};
}

// Points well inside and well outside that square.
const std::vector<POINT> kInSquare = {{12, 12}, {51, 12}, {12, 51}, {51, 51}, {32, 32}, {20, 44}};
const std::vector<POINT> kOutSquare = {{3, 3}, {60, 60}, {32, 3}, {3, 32}, {60, 32}, {32, 60}};

// Level 0 of a camera texture raster's texture, with a reference.
IDirect3DSurface8 *TextureSurface(RwRaster *raster)
{
    IDirect3DTexture8 *texture = _rwD3D8RasterExtTexture(RASTEREXTFROMRASTER(raster));
    IDirect3DSurface8 *surface = nullptr;
    if (texture)
    {
        EXPECT_EQ(D3D_OK, texture->GetSurfaceLevel(0, &surface));
    }
    return surface;
}

// Where a camera draws: its top-level raster's pixels.
Picture ReadTarget(RwRaster *raster)
{
    while (raster->parent != raster)
        raster = raster->parent;
    if (RwRasterGetType(raster) != rwRASTERTYPECAMERATEXTURE)
        return ReadSurface(_RwD3D8RenderSurface);
    IDirect3DSurface8 *surface = TextureSurface(raster);
    if (!surface)
        return Picture{};
    Picture picture = ReadSurface(surface);
    surface->Release();
    return picture;
}

void ExpectPixels(const Picture &picture, const std::vector<POINT> &points, DWORD rgb, LONG dx = 0, LONG dy = 0)
{
    ASSERT_FALSE(picture.pixels.empty());
    for (const POINT &p : points)
        EXPECT_EQ(rgb, picture.At(p.x + dx, p.y + dy)) << std::hex << "at " << std::dec << p.x + dx << "," << p.y + dy;
}

// The states of a plain 2D draw: no texture, no depth test, no blending, no culling, Gouraud.
void PlainStates()
{
    EXPECT_TRUE(RwRenderStateSet(rwRENDERSTATETEXTURERASTER, nullptr));
    EXPECT_TRUE(RwRenderStateSet(rwRENDERSTATEZTESTENABLE, reinterpret_cast<void *>(FALSE)));
    EXPECT_TRUE(RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, reinterpret_cast<void *>(FALSE)));
    EXPECT_TRUE(RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, reinterpret_cast<void *>(FALSE)));
    EXPECT_TRUE(RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void *>(rwCULLMODECULLNONE)));
    EXPECT_TRUE(RwRenderStateSet(rwRENDERSTATESHADEMODE, reinterpret_cast<void *>(rwSHADEMODEGOURAUD)));
}

// No error or assertion was reported; the lines of those that were are shown.
void ExpectNoReports()
{
    for (const DebugMessage &m : DebugRecorder::Get().messages)
        EXPECT_TRUE(m.type != rwDEBUGERROR && m.type != rwDEBUGASSERT) << m.line;
}

RwRGBA Rgba(DWORD rgb)
{
    return RwRGBA{static_cast<RwUInt8>(rgb >> 16), static_cast<RwUInt8>(rgb >> 8), static_cast<RwUInt8>(rgb), 255};
}

// One draw of the shape table: what it covers in which colour, and what it must leave alone.
struct Shape
{
    const char *name;
    std::function<RwBool()> draw;
    DWORD colour;
    std::vector<POINT> inside;
    std::vector<POINT> outside;
};

std::vector<Shape> Shapes()
{
    std::vector<Shape> shapes;
    shapes.push_back({"line list", [] {
                          RwIm2DVertex v[4] = {Vertex(4, 8, kRed), Vertex(60, 8, kRed), Vertex(20, 16, kRed),
                                               Vertex(20, 60, kRed)};
                          return RwIm2DRenderPrimitive(rwPRIMTYPELINELIST, v, 4);
                      },
                      kRed, {{8, 8}, {32, 8}, {55, 8}, {20, 20}, {20, 40}, {20, 55}},
                      {{32, 5}, {32, 11}, {17, 40}, {23, 40}, {40, 40}}});
    shapes.push_back({"polyline", [] {
                          RwIm2DVertex v[3] = {Vertex(4, 40, kGreen), Vertex(60, 40, kGreen), Vertex(60, 4, kGreen)};
                          return RwIm2DRenderPrimitive(rwPRIMTYPEPOLYLINE, v, 3);
                      },
                      kGreen, {{8, 40}, {50, 40}, {60, 10}, {60, 30}}, {{32, 37}, {32, 43}, {57, 20}, {32, 20}}});
    shapes.push_back({"single line", [] {
                          RwIm2DVertex v[3] = {Vertex(0, 0, kRed), Vertex(10, 30, kYellow), Vertex(54, 30, kYellow)};
                          return RwIm2DRenderLine(v, 3, 1, 2);
                      },
                      kYellow, {{14, 30}, {32, 30}, {50, 30}}, {{32, 27}, {32, 33}, {5, 15}}});
    shapes.push_back({"indexed line list", [] {
                          RwIm2DVertex v[3] = {Vertex(8, 8, kWhite), Vertex(56, 8, kWhite), Vertex(8, 56, kWhite)};
                          RwImVertexIndex i[4] = {0, 1, 0, 2};
                          return RwIm2DRenderIndexedPrimitive(rwPRIMTYPELINELIST, v, 3, i, 4);
                      },
                      kWhite, {{12, 8}, {50, 8}, {8, 12}, {8, 50}}, {{12, 12}, {32, 32}, {50, 50}}});
    shapes.push_back({"single triangle", [] {
                          RwIm2DVertex v[4] = {Vertex(0, 0, kRed), Vertex(8, 8, kGreen), Vertex(56, 8, kGreen),
                                               Vertex(8, 56, kGreen)};
                          return RwIm2DRenderTriangle(v, 4, 1, 2, 3);
                      },
                      kGreen, {{12, 12}, {40, 12}, {12, 40}, {24, 24}}, {{40, 40}, {52, 52}, {3, 3}}});
    shapes.push_back({"triangle list", [] {
                          const std::vector<RwIm2DVertex> q = Square(kRed);
                          RwIm2DVertex v[6] = {q[0], q[1], q[2], q[2], q[1], q[3]};
                          return RwIm2DRenderPrimitive(rwPRIMTYPETRILIST, v, 6);
                      },
                      kRed, kInSquare, kOutSquare});
    shapes.push_back({"triangle strip", [] {
                          std::vector<RwIm2DVertex> q = Square(kGreen);
                          return RwIm2DRenderPrimitive(rwPRIMTYPETRISTRIP, q.data(), 4);
                      },
                      kGreen, kInSquare, kOutSquare});
    shapes.push_back({"triangle fan", [] {
                          RwIm2DVertex v[6] = {Vertex(32, 32, kWhite), Vertex(8, 8, kWhite), Vertex(56, 8, kWhite),
                                               Vertex(56, 56, kWhite), Vertex(8, 56, kWhite), Vertex(8, 8, kWhite)};
                          return RwIm2DRenderPrimitive(rwPRIMTYPETRIFAN, v, 6);
                      },
                      kWhite, kInSquare, kOutSquare});
    // Fewer vertices than indices: drawn through the index buffer.
    shapes.push_back({"indexed triangle list", [] {
                          std::vector<RwIm2DVertex> q = Square(kYellow);
                          RwImVertexIndex i[6] = {0, 1, 2, 2, 1, 3};
                          return RwIm2DRenderIndexedPrimitive(rwPRIMTYPETRILIST, q.data(), 4, i, 6);
                      },
                      kYellow, kInSquare, kOutSquare});
    shapes.push_back({"indexed triangle fan", [] {
                          RwIm2DVertex v[5] = {Vertex(32, 32, kRed), Vertex(8, 8, kRed), Vertex(56, 8, kRed),
                                               Vertex(56, 56, kRed), Vertex(8, 56, kRed)};
                          RwImVertexIndex i[6] = {0, 1, 2, 3, 4, 1};
                          return RwIm2DRenderIndexedPrimitive(rwPRIMTYPETRIFAN, v, 5, i, 6);
                      },
                      kRed, kInSquare, kOutSquare});
    // As many vertices as indices: expanded into a plain strip.
    shapes.push_back({"indexed triangle strip", [] {
                          std::vector<RwIm2DVertex> q = Square(kWhite);
                          RwImVertexIndex i[4] = {3, 2, 1, 0};
                          return RwIm2DRenderIndexedPrimitive(rwPRIMTYPETRISTRIP, q.data(), 4, i, 4);
                      },
                      kWhite, kInSquare, kOutSquare});
    return shapes;
}

class D3D8GLIm2DTest : public D3D8GLDriverTest
{
  protected:
    void SetUp() override
    {
        D3D8GLDriverTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(StartDrawing(SHARED_BUFFERS));
    }

    // Where Im2D's vertices go: the shared dynamic vertex buffers (hardware vertex processing) or
    // the driver's own 2D buffer (software vertex processing, with texture memory to spare).
    enum Buffers
    {
        SHARED_BUFFERS,
        OWN_BUFFER
    };

    static const char *BuffersName(Buffers buffers) { return buffers == SHARED_BUFFERS ? "shared" : "own"; }

    // Starts the engine afresh on a device whose Im2D uses those buffers.
    bool StartDrawing(Buffers buffers)
    {
        Shutdown();
        DWORD &caps = D3D8TestAdapter0().caps.DevCaps;
        const DWORD hardware = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE;
        caps = buffers == OWN_BUFFER ? caps & ~hardware : caps | hardware;
        return Start();
    }

    // Whether a camera draws into the back buffer or into a camera texture.
    enum Target
    {
        BACK_BUFFER,
        CAMERA_TEXTURE
    };

    static const char *TargetName(Target target) { return target == BACK_BUFFER ? "back buffer" : "camera texture"; }

    // A camera on a 64 x 64 raster of the target's kind, without a depth raster.
    struct Camera
    {
        TestCamera test{kSize, kSize, false};

        explicit Camera(Target target)
        {
            if (target == CAMERA_TEXTURE)
            {
                RwRasterDestroy(RwCameraGetRaster(test.camera));
                RwCameraSetRaster(test.camera, RwRasterCreate(kSize, kSize, 0, rwRASTERTYPECAMERATEXTURE));
            }
        }
        RwCamera *operator*() const { return test.camera; }
    };

    // Begin update, clear, the draw with plain states, end update: FALSE when the frame was
    // skipped. A camera texture is cleared before its update: its clear leaves the back buffer as
    // the device's target, as a clear outside an update must.
    static bool DrawFrame(RwCamera *camera, DWORD clear, const std::function<void()> &draw)
    {
        RwRGBA colour = Rgba(clear);
        const bool texture = RwRasterGetType(RwCameraGetRaster(camera)) == rwRASTERTYPECAMERATEXTURE;
        const RwInt32 flags = rwCAMERACLEARIMAGE | rwCAMERACLEARZ;
        if (texture && !RwCameraClear(camera, &colour, flags))
            return false;
        if (!RwCameraBeginUpdate(camera))
            return false;
        if (!texture)
        {
            EXPECT_NE(nullptr, RwCameraClear(camera, &colour, flags));
        }
        PlainStates();
        draw();
        EXPECT_NE(nullptr, RwCameraEndUpdate(camera));
        return true;
    }

    // Ends the frame: a camera texture cannot be shown, so a camera of the back buffer shows it.
    static void ShowFrame()
    {
        Camera screen(BACK_BUFFER);
        EXPECT_NE(nullptr, RwCameraShowRaster(*screen, nullptr, 0));
    }
};

TEST_F(D3D8GLIm2DTest, ShapesCoverTheirPixelsInBothKindsOfCameraRaster)
{
    for (Buffers buffers : {SHARED_BUFFERS, OWN_BUFFER})
    {
        ASSERT_TRUE(StartDrawing(buffers));
        for (Target target : {BACK_BUFFER, CAMERA_TEXTURE})
        {
            Camera cam(target);
            for (const Shape &shape : Shapes())
            {
                SCOPED_TRACE(std::string(BuffersName(buffers)) + " buffer, " + TargetName(target) + ", " +
                             shape.name);
                RwBool drawn = FALSE;
                ASSERT_TRUE(DrawFrame(*cam, kClear, [&] { drawn = shape.draw(); }));
                EXPECT_TRUE(drawn);
                const Picture picture = ReadTarget(RwCameraGetRaster(*cam));
                ExpectPixels(picture, shape.inside, shape.colour);
                ExpectPixels(picture, shape.outside, kClear);
            }
            ShowFrame();
        }
        ExpectNoReports();
    }
}

// Red on the left, green on the right: halfway across, Gouraud shading is halfway between them;
// flat shading gives each triangle of the strip the colour of its first vertex.
TEST_F(D3D8GLIm2DTest, ShadeModesColourTheSquare)
{
    Camera cam(BACK_BUFFER);
    RwIm2DVertex v[4] = {Vertex(8, 8, kRed), Vertex(56, 8, kGreen), Vertex(8, 56, kRed), Vertex(56, 56, kGreen)};
    ASSERT_TRUE(DrawFrame(*cam, kClear, [&] { EXPECT_TRUE(RwIm2DRenderPrimitive(rwPRIMTYPETRISTRIP, v, 4)); }));
    Picture picture = ReadTarget(RwCameraGetRaster(*cam));
    const DWORD middle = picture.At(32, 32);
    EXPECT_NEAR(0x80, static_cast<int>((middle >> 16) & 0xFF), 8) << std::hex << middle;
    EXPECT_NEAR(0x80, static_cast<int>((middle >> 8) & 0xFF), 8) << std::hex << middle;
    EXPECT_EQ(0u, middle & 0xFF);
    EXPECT_GT((picture.At(12, 32) >> 16) & 0xFF, 0xE0u);
    EXPECT_GT((picture.At(51, 32) >> 8) & 0xFF, 0xE0u);

    ASSERT_TRUE(DrawFrame(*cam, kClear, [&] {
        EXPECT_TRUE(RwRenderStateSet(rwRENDERSTATESHADEMODE, reinterpret_cast<void *>(rwSHADEMODEFLAT)));
        EXPECT_TRUE(RwIm2DRenderPrimitive(rwPRIMTYPETRISTRIP, v, 4));
    }));
    picture = ReadTarget(RwCameraGetRaster(*cam));
    ExpectPixels(picture, {{12, 12}, {40, 12}, {12, 40}, {24, 24}}, kRed);   // first triangle: vertex 0
    ExpectPixels(picture, {{51, 51}, {51, 24}, {24, 51}, {40, 40}}, kGreen); // second triangle: vertex 1
    EXPECT_NE(nullptr, RwCameraShowRaster(*cam, nullptr, 0));
    ExpectNoReports();
}

// Render states set through the API change what a draw leaves: culling by winding on the screen
// (the square's two triangles clockwise, or counter-clockwise, as seen with y downwards),
// blending, and the depth test. The depth case needs the back buffer's depth surface.
TEST_F(D3D8GLIm2DTest, RenderStatesShapeTheDraw)
{
    auto square = [](DWORD argb, RwReal z, bool clockwise) {
        std::vector<RwIm2DVertex> q = Square(argb & 0xFFFFFF);
        for (RwIm2DVertex &v : q)
        {
            v.z = z;
            v.emissiveColor = argb;
        }
        // Strip order (8,8), (56,8), (8,56), (56,56): top-left, top-right, bottom-left is clockwise.
        return clockwise ? std::vector<RwIm2DVertex>{q[0], q[1], q[2], q[2], q[1], q[3]}
                         : std::vector<RwIm2DVertex>{q[0], q[2], q[1], q[1], q[2], q[3]};
    };
    auto draw = [](std::vector<RwIm2DVertex> v) {
        EXPECT_TRUE(RwIm2DRenderPrimitive(rwPRIMTYPETRILIST, v.data(), static_cast<RwInt32>(v.size())));
    };
    auto set = [](RwRenderState state, RwInt32 value) {
        EXPECT_TRUE(RwRenderStateSet(state, reinterpret_cast<void *>(static_cast<intptr_t>(value))));
    };
    struct Case
    {
        const char *name;
        std::function<void()> run;
        DWORD expected; // at the square's inside points, each channel within 8
        bool backBufferOnly;
    };
    const Case cases[] = {
        {"cull back drops clockwise",
         [&] {
             set(rwRENDERSTATECULLMODE, rwCULLMODECULLBACK);
             draw(square(0xFFFF0000u, 0.5f, true));
         },
         kClear, false},
        {"cull back keeps counter-clockwise",
         [&] {
             set(rwRENDERSTATECULLMODE, rwCULLMODECULLBACK);
             draw(square(0xFFFF0000u, 0.5f, false));
         },
         kRed, false},
        {"cull front drops counter-clockwise",
         [&] {
             set(rwRENDERSTATECULLMODE, rwCULLMODECULLFRONT);
             draw(square(0xFFFF0000u, 0.5f, false));
             draw(square(0xFF00FF00u, 0.5f, true));
         },
         kGreen, false},
        {"vertex alpha blends over the clear",
         [&] {
             set(rwRENDERSTATEVERTEXALPHAENABLE, TRUE);
             set(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA);
             set(rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA);
             draw(square(0x80FFFFFFu, 0.5f, true));
         },
         0x8080FF, false},
        {"vertex alpha off draws opaque",
         [&] {
             set(rwRENDERSTATEVERTEXALPHAENABLE, FALSE);
             set(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA);
             set(rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA);
             draw(square(0x80FFFFFFu, 0.5f, true));
         },
         kWhite, false},
        {"additive blending",
         [&] {
             set(rwRENDERSTATEVERTEXALPHAENABLE, TRUE);
             set(rwRENDERSTATESRCBLEND, rwBLENDONE);
             set(rwRENDERSTATEDESTBLEND, rwBLENDONE);
             draw(square(0xFFFF0000u, 0.5f, true));
         },
         0xFF00FF, false},
        {"depth test keeps the nearer",
         [&] {
             set(rwRENDERSTATEZTESTENABLE, TRUE);
             set(rwRENDERSTATEZWRITEENABLE, TRUE);
             draw(square(0xFFFF0000u, 0.25f, true));
             draw(square(0xFF00FF00u, 0.75f, true));
         },
         kRed, true},
        {"depth writes off leave the far one drawn over",
         [&] {
             set(rwRENDERSTATEZTESTENABLE, TRUE);
             set(rwRENDERSTATEZWRITEENABLE, FALSE);
             draw(square(0xFFFF0000u, 0.25f, true));
             draw(square(0xFF00FF00u, 0.75f, true));
         },
         kGreen, true},
    };
    for (Target target : {BACK_BUFFER, CAMERA_TEXTURE})
    {
        Camera cam(target);
        for (const Case &c : cases)
        {
            if (c.backBufferOnly && target != BACK_BUFFER)
                continue;
            SCOPED_TRACE(std::string(TargetName(target)) + ", " + c.name);
            ASSERT_TRUE(DrawFrame(*cam, kClear, c.run));
            const Picture picture = ReadTarget(RwCameraGetRaster(*cam));
            for (const POINT &p : kInSquare)
            {
                const DWORD got = picture.At(p.x, p.y);
                for (int shift : {16, 8, 0})
                    EXPECT_NEAR(static_cast<int>((c.expected >> shift) & 0xFF), static_cast<int>((got >> shift) & 0xFF),
                                8)
                        << std::hex << got << " at " << std::dec << p.x << "," << p.y;
            }
            ExpectPixels(picture, kOutSquare, kClear);
        }
        ShowFrame();
    }
    ExpectNoReports();
}

// A 4 x 4 texture of four 2 x 2 quadrants stretched over the square with nearest filtering,
// drawn again twice over in each addressing mode, then the same square untextured once the
// texture state is cleared again.
TEST_F(D3D8GLIm2DTest, TexturedQuadShowsItsTexelsWithStatesSetThroughTheApi)
{
    const DWORD quadrant[4] = {kRed, kGreen, kYellow, kWhite}; // top left, top right, bottom left, bottom right
    RwImage *image = RwImageCreate(4, 4, 32);
    ASSERT_NE(nullptr, RwImageAllocatePixels(image));
    for (RwInt32 y = 0; y < 4; y++)
        for (RwInt32 x = 0; x < 4; x++)
            reinterpret_cast<RwRGBA *>(image->cpPixels + y * image->stride)[x] = Rgba(quadrant[(y / 2) * 2 + x / 2]);
    RwInt32 width, height, depth, format;
    ASSERT_NE(nullptr, RwImageFindRasterFormat(image, rwRASTERTYPETEXTURE, &width, &height, &depth, &format));
    RwRaster *texture = RwRasterCreate(width, height, depth, format);
    ASSERT_NE(nullptr, texture);
    ASSERT_NE(nullptr, RwRasterSetFromImage(texture, image));
    RwImageDestroy(image);

    Camera cam(BACK_BUFFER);
    std::vector<RwIm2DVertex> quad = {Vertex(8, 8, kWhite, 0, 0), Vertex(56, 8, kWhite, 1, 0),
                                      Vertex(8, 56, kWhite, 0, 1), Vertex(56, 56, kWhite, 1, 1)};
    ASSERT_TRUE(DrawFrame(*cam, kClear, [&] {
        EXPECT_TRUE(RwRenderStateSet(rwRENDERSTATETEXTURERASTER, texture));
        EXPECT_TRUE(RwRenderStateSet(rwRENDERSTATETEXTUREFILTER, reinterpret_cast<void *>(rwFILTERNEAREST)));
        EXPECT_TRUE(RwRenderStateSet(rwRENDERSTATETEXTUREADDRESS, reinterpret_cast<void *>(rwTEXTUREADDRESSCLAMP)));
        EXPECT_TRUE(RwIm2DRenderPrimitive(rwPRIMTYPETRISTRIP, quad.data(), 4));
    }));
    const Picture textured = ReadTarget(RwCameraGetRaster(*cam));
    ExpectPixels(textured, {{12, 12}, {28, 12}, {12, 28}, {28, 28}}, quadrant[0]);
    ExpectPixels(textured, {{36, 12}, {51, 12}, {36, 28}, {51, 28}}, quadrant[1]);
    ExpectPixels(textured, {{12, 36}, {28, 36}, {12, 51}, {28, 51}}, quadrant[2]);
    ExpectPixels(textured, {{36, 36}, {51, 36}, {36, 51}, {51, 51}}, quadrant[3]);
    ExpectPixels(textured, kOutSquare, kClear);

    // Texture coordinates 0 to 2: each half of the texture spans a 12-pixel block, and the
    // addressing mode decides which half (or the border colour) the blocks beyond 1 show.
    constexpr int B = 2; // the border
    const DWORD border = 0x00FFFF;
    struct AddressCase
    {
        RwTextureAddressMode mode;
        int half[4]; // texture half shown by each block along u (and v)
    };
    const AddressCase modes[] = {{rwTEXTUREADDRESSWRAP, {0, 1, 0, 1}},
                                 {rwTEXTUREADDRESSMIRROR, {0, 1, 1, 0}},
                                 {rwTEXTUREADDRESSCLAMP, {0, 1, 1, 1}},
                                 {rwTEXTUREADDRESSBORDER, {0, 1, B, B}}};
    for (const AddressCase &c : modes)
    {
        SCOPED_TRACE(c.mode);
        std::vector<RwIm2DVertex> twice = quad;
        for (RwIm2DVertex &v : twice)
        {
            v.u *= 2.0f;
            v.v *= 2.0f;
        }
        ASSERT_TRUE(DrawFrame(*cam, kClear, [&] {
            EXPECT_TRUE(RwRenderStateSet(rwRENDERSTATETEXTURERASTER, texture));
            EXPECT_TRUE(RwRenderStateSet(rwRENDERSTATETEXTUREFILTER, reinterpret_cast<void *>(rwFILTERNEAREST)));
            EXPECT_TRUE(RwRenderStateSet(rwRENDERSTATETEXTUREADDRESS, reinterpret_cast<void *>(c.mode)));
            EXPECT_TRUE(RwRenderStateSet(rwRENDERSTATEBORDERCOLOR, reinterpret_cast<void *>(0xFF000000u | border)));
            EXPECT_TRUE(RwIm2DRenderPrimitive(rwPRIMTYPETRISTRIP, twice.data(), 4));
        }));
        const Picture picture = ReadTarget(RwCameraGetRaster(*cam));
        for (int by = 0; by < 4; by++)
            for (int bx = 0; bx < 4; bx++)
            {
                const int col = c.half[bx], row = c.half[by];
                const DWORD expected = col == B || row == B ? border : quadrant[row * 2 + col];
                ExpectPixels(picture, {{8 + 12 * bx + 6, 8 + 12 * by + 6}}, expected);
            }
    }

    for (RwIm2DVertex &v : quad)
        v.emissiveColor = 0xFF000000u | kGreen;
    ASSERT_TRUE(DrawFrame(*cam, kClear, [&] {
        EXPECT_TRUE(RwIm2DRenderPrimitive(rwPRIMTYPETRISTRIP, quad.data(), 4)); // texture unset by the frame
    }));
    ExpectPixels(ReadTarget(RwCameraGetRaster(*cam)), kInSquare, kGreen);

    EXPECT_NE(nullptr, RwCameraShowRaster(*cam, nullptr, 0));
    RwRasterDestroy(texture);
    ExpectNoReports();
}

// A texture with alpha blends by itself: its left half white at half alpha over the clear, its
// right half red at alpha 0, which leaves the clear untouched.
TEST_F(D3D8GLIm2DTest, TextureAlphaBlendsWithoutVertexAlpha)
{
    RwImage *image = RwImageCreate(4, 4, 32);
    ASSERT_NE(nullptr, RwImageAllocatePixels(image));
    for (RwInt32 y = 0; y < 4; y++)
        for (RwInt32 x = 0; x < 4; x++)
            reinterpret_cast<RwRGBA *>(image->cpPixels + y * image->stride)[x] =
                x < 2 ? RwRGBA{255, 255, 255, 128} : RwRGBA{255, 0, 0, 0};
    RwInt32 width, height, depth, format;
    ASSERT_NE(nullptr, RwImageFindRasterFormat(image, rwRASTERTYPETEXTURE, &width, &height, &depth, &format));
    RwRaster *texture = RwRasterCreate(width, height, depth, format);
    ASSERT_NE(nullptr, texture);
    ASSERT_NE(nullptr, RwRasterSetFromImage(texture, image));
    RwImageDestroy(image);

    Camera cam(BACK_BUFFER);
    ASSERT_TRUE(DrawFrame(*cam, kClear, [&] {
        EXPECT_TRUE(RwRenderStateSet(rwRENDERSTATESRCBLEND, reinterpret_cast<void *>(rwBLENDSRCALPHA)));
        EXPECT_TRUE(RwRenderStateSet(rwRENDERSTATEDESTBLEND, reinterpret_cast<void *>(rwBLENDINVSRCALPHA)));
        EXPECT_TRUE(RwRenderStateSet(rwRENDERSTATETEXTURERASTER, texture));
        EXPECT_TRUE(RwRenderStateSet(rwRENDERSTATETEXTUREFILTER, reinterpret_cast<void *>(rwFILTERNEAREST)));
        RwIm2DVertex v[4] = {Vertex(8, 8, kWhite, 0, 0), Vertex(56, 8, kWhite, 1, 0), Vertex(8, 56, kWhite, 0, 1),
                             Vertex(56, 56, kWhite, 1, 1)};
        EXPECT_TRUE(RwIm2DRenderPrimitive(rwPRIMTYPETRISTRIP, v, 4));
        EXPECT_TRUE(RwRenderStateSet(rwRENDERSTATETEXTURERASTER, nullptr));
    }));
    const Picture picture = ReadTarget(RwCameraGetRaster(*cam));
    for (const POINT &p : std::vector<POINT>{{12, 12}, {28, 32}, {20, 51}})
    {
        const DWORD got = picture.At(p.x, p.y);
        EXPECT_NEAR(0x80, static_cast<int>((got >> 16) & 0xFF), 8) << std::hex << got;
        EXPECT_NEAR(0x80, static_cast<int>((got >> 8) & 0xFF), 8) << std::hex << got;
        EXPECT_EQ(0xFFu, got & 0xFF) << std::hex << got;
    }
    ExpectPixels(picture, {{36, 12}, {51, 32}, {44, 51}}, kClear);
    EXPECT_NE(nullptr, RwCameraShowRaster(*cam, nullptr, 0));
    RwRasterDestroy(texture);
    ExpectNoReports();
}

// A picture drawn into a camera texture (red top left, green top right, yellow bottom left, white
// bottom right) and then used as the texture of a quad on the back buffer keeps its way up.
TEST_F(D3D8GLIm2DTest, CameraTextureDrawnThenSampledKeepsItsOrientation)
{
    Camera offscreen(CAMERA_TEXTURE);
    const DWORD quadrant[4] = {kRed, kGreen, kYellow, kWhite};
    ASSERT_TRUE(DrawFrame(*offscreen, kClear, [&] {
        for (int q = 0; q < 4; q++)
        {
            const RwReal x = static_cast<RwReal>(32 * (q % 2)), y = static_cast<RwReal>(32 * (q / 2));
            RwIm2DVertex v[4] = {Vertex(x, y, quadrant[q]), Vertex(x + 32, y, quadrant[q]),
                                 Vertex(x, y + 32, quadrant[q]), Vertex(x + 32, y + 32, quadrant[q])};
            EXPECT_TRUE(RwIm2DRenderPrimitive(rwPRIMTYPETRISTRIP, v, 4));
        }
    }));
    RwRaster *texture = RwCameraGetRaster(*offscreen);
    ExpectPixels(ReadTarget(texture), {{16, 16}}, quadrant[0]);

    Camera screen(BACK_BUFFER);
    ASSERT_TRUE(DrawFrame(*screen, kClear, [&] {
        EXPECT_TRUE(RwRenderStateSet(rwRENDERSTATETEXTURERASTER, texture));
        EXPECT_TRUE(RwRenderStateSet(rwRENDERSTATETEXTUREFILTER, reinterpret_cast<void *>(rwFILTERNEAREST)));
        RwIm2DVertex v[4] = {Vertex(8, 8, kWhite, 0, 0), Vertex(56, 8, kWhite, 1, 0), Vertex(8, 56, kWhite, 0, 1),
                             Vertex(56, 56, kWhite, 1, 1)};
        EXPECT_TRUE(RwIm2DRenderPrimitive(rwPRIMTYPETRISTRIP, v, 4));
        EXPECT_TRUE(RwRenderStateSet(rwRENDERSTATETEXTURERASTER, nullptr));
    }));
    const Picture picture = ReadTarget(RwCameraGetRaster(*screen));
    ExpectPixels(picture, {{14, 14}, {28, 28}}, quadrant[0]);
    ExpectPixels(picture, {{36, 14}, {51, 28}}, quadrant[1]);
    ExpectPixels(picture, {{14, 36}, {28, 51}}, quadrant[2]);
    ExpectPixels(picture, {{36, 36}, {51, 51}}, quadrant[3]);
    ShowFrame();
    ExpectNoReports();
}

// A camera on the 32 x 32 sub-raster at (32, 16) of its raster: every kind of draw lands moved by
// (32, 16), and the parent's pixels outside the sub-raster keep the parent's clear.
TEST_F(D3D8GLIm2DTest, SubRasterCameraMovesTheVerticesByItsPosition)
{
    const POINT at{32, 16};
    const std::vector<POINT> inside = {{8, 8}, {23, 8}, {8, 23}, {23, 23}, {16, 16}};
    const std::vector<POINT> outsideInSub = {{2, 2}, {29, 29}, {16, 2}, {2, 16}};
    struct Draw
    {
        const char *name;
        std::function<RwBool(RwIm2DVertex *)> draw; // over the square (4, 4)-(28, 28) as a strip
    };
    const Draw draws[] = {
        {"primitive", [](RwIm2DVertex *v) { return RwIm2DRenderPrimitive(rwPRIMTYPETRISTRIP, v, 4); }},
        {"triangles",
         [](RwIm2DVertex *v) { return RwIm2DRenderTriangle(v, 4, 0, 1, 2) && RwIm2DRenderTriangle(v, 4, 2, 1, 3); }},
        {"indexed, through the index buffer",
         [](RwIm2DVertex *v) {
             RwImVertexIndex i[6] = {0, 1, 2, 2, 1, 3};
             return RwIm2DRenderIndexedPrimitive(rwPRIMTYPETRILIST, v, 4, i, 6);
         }},
        {"indexed, expanded",
         [](RwIm2DVertex *v) {
             RwImVertexIndex i[4] = {0, 1, 2, 3};
             return RwIm2DRenderIndexedPrimitive(rwPRIMTYPETRISTRIP, v, 4, i, 4);
         }},
    };
    for (Target target : {BACK_BUFFER, CAMERA_TEXTURE})
    {
        Camera cam(target);
        RwRaster *whole = RwCameraGetRaster(*cam);
        RwRaster *part = RwRasterCreate(0, 0, 0, RwRasterGetType(whole) | rwRASTERDONTALLOCATE);
        ASSERT_NE(nullptr, part);
        RwRect rect{at.x, at.y, 32, 32};
        ASSERT_NE(nullptr, RwRasterSubRaster(part, whole, &rect));
        for (const Draw &d : draws)
        {
            SCOPED_TRACE(std::string(TargetName(target)) + ", " + d.name);
            RwCameraSetRaster(*cam, whole);
            ASSERT_TRUE(DrawFrame(*cam, kClear, [] {}));
            RwCameraSetRaster(*cam, part);
            RwIm2DVertex v[4] = {Vertex(4, 4, kRed), Vertex(28, 4, kRed), Vertex(4, 28, kRed), Vertex(28, 28, kRed)};
            RwBool drawn = FALSE;
            ASSERT_TRUE(DrawFrame(*cam, kWhite, [&] { drawn = d.draw(v); }));
            EXPECT_TRUE(drawn);
            const Picture picture = ReadTarget(whole);
            ExpectPixels(picture, inside, kRed, at.x, at.y);
            ExpectPixels(picture, outsideInSub, kWhite, at.x, at.y);
            ExpectPixels(picture, {{8, 8}, {23, 23}, {16, 40}, {48, 52}, {20, 20}}, kClear);
        }
        RwCameraSetRaster(*cam, whole);
        ShowFrame();
        RwRasterDestroy(part);
    }
    ExpectNoReports();
}

// 64 squares, one per 8 x 8 cell, each padded with empty triangles to 1,200 vertices or indices so
// that one frame wraps the own 2D buffer (9,362 vertices), the shared ring (1 MB) and the index
// buffer (10,000 indices) several times: squares drawn before a wrap keep their pixels, those
// after it land where they belong.
TEST_F(D3D8GLIm2DTest, BuffersWrapWithoutDisturbingEarlierDraws)
{
    constexpr int kPadded = 1200;
    const DWORD palette[6] = {kRed, kGreen, kYellow, kWhite, 0xFF00FF, 0x00FFFF};
    auto cellColour = [&](int k) { return palette[k % 6]; };
    for (Buffers buffers : {SHARED_BUFFERS, OWN_BUFFER})
    {
        SCOPED_TRACE(std::string(BuffersName(buffers)) + " buffer");
        ASSERT_TRUE(StartDrawing(buffers));
        Camera cam(BACK_BUFFER);
        D3D8TestClearCalls();
        D3D8TestRecord(true);
        ASSERT_TRUE(DrawFrame(*cam, kClear, [&] {
            for (int k = 0; k < 64; k++)
            {
                const RwReal x = static_cast<RwReal>(8 * (k % 8)), y = static_cast<RwReal>(8 * (k / 8));
                const DWORD c = cellColour(k);
                const RwIm2DVertex corners[4] = {Vertex(x + 1, y + 1, c), Vertex(x + 7, y + 1, c),
                                                 Vertex(x + 1, y + 7, c), Vertex(x + 7, y + 7, c)};
                const RwImVertexIndex square[6] = {0, 1, 2, 2, 1, 3};
                if (k % 2 == 0)
                {
                    std::vector<RwIm2DVertex> v(kPadded, corners[0]);
                    for (int i = 0; i < 6; i++)
                        v[static_cast<size_t>(i)] = corners[square[i]];
                    EXPECT_TRUE(RwIm2DRenderPrimitive(rwPRIMTYPETRILIST, v.data(), kPadded)) << k;
                }
                else
                {
                    RwIm2DVertex v[4] = {corners[0], corners[1], corners[2], corners[3]};
                    std::vector<RwImVertexIndex> i(kPadded, 0);
                    std::copy(square, square + 6, i.begin());
                    EXPECT_TRUE(RwIm2DRenderIndexedPrimitive(rwPRIMTYPETRILIST, v, 4, i.data(), kPadded)) << k;
                }
            }
        }));
        D3D8TestRecord(false);
        const Picture picture = ReadTarget(RwCameraGetRaster(*cam));
        for (int k = 0; k < 64; k++)
            ExpectPixels(picture, {{8 * (k % 8) + 4, 8 * (k / 8) + 4}}, cellColour(k));

        // The draws did go round: some start back at the beginning of their buffer.
        auto restarts = [](D3D8TestCallKind kind, int field) {
            int count = 0;
            DWORD last = 0;
            for (const D3D8TestCall &call : D3D8TestCallsOf(kind))
            {
                count += call.a[field] < last;
                last = call.a[field];
            }
            return count;
        };
        EXPECT_GE(restarts(D3D8CALL_DRAWPRIMITIVE, 1), 3);
        EXPECT_GE(restarts(D3D8CALL_DRAWINDEXEDPRIMITIVE, 3), 3);
        // One buffer of its own, or the shared ring's several.
        std::vector<const void *> streams;
        for (const D3D8TestCall &call : D3D8TestCallsOf(D3D8CALL_SETSTREAMSOURCE))
            if (call.object && std::find(streams.begin(), streams.end(), call.object) == streams.end())
                streams.push_back(call.object);
        if (buffers == OWN_BUFFER)
            EXPECT_EQ(1u, streams.size());
        else
            EXPECT_GT(streams.size(), 1u);
        ShowFrame();
    }
    ExpectNoReports();
}

// Whole frames (a camera texture, then the back buffer; begin update, clear, Im2D, end update,
// show) around a lost device: the frame whose present finds the device lost fails, frames are
// skipped while it cannot be reset (or while a reset could not rebuild everything), and the first
// frame after the reset draws again into the rebuilt buffers and camera texture. The camera
// texture's clear in that frame comes before the scene start that resets the device, so only its
// square is checked there.
TEST_F(D3D8GLIm2DTest, FramesSurviveALostDevice)
{
    struct Case
    {
        const char *name;
        Buffers buffers;
        int lostAnswers;  // scene starts that still find the device lost, the present's check included
        bool failRestore; // the first rebuild after the reset fails
        int skipped;      // frames skipped after the one whose present failed
    };
    const Case cases[] = {
        {"lost for two more frames", SHARED_BUFFERS, 3, false, 2},
        {"first restore fails", SHARED_BUFFERS, 1, true, 1},
        {"own 2D buffer, lost for one more frame", OWN_BUFFER, 2, false, 1},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(StartDrawing(c.buffers));
        Camera screen(BACK_BUFFER);
        Camera offscreen(CAMERA_TEXTURE);
        auto frame = [&](DWORD colour) -> RwCamera * {
            auto draw = [colour] {
                std::vector<RwIm2DVertex> q = Square(colour);
                RwImVertexIndex i[6] = {0, 1, 2, 2, 1, 3};
                EXPECT_TRUE(RwIm2DRenderIndexedPrimitive(rwPRIMTYPETRILIST, q.data(), 4, i, 6));
            };
            if (!DrawFrame(*offscreen, kClear, draw) || !DrawFrame(*screen, kClear, draw))
                return nullptr;
            return RwCameraShowRaster(*screen, nullptr, 0);
        };
        auto expectSquares = [&](DWORD colour, bool textureCleared) {
            for (Camera *cam : {&offscreen, &screen})
            {
                const Picture picture = ReadTarget(RwCameraGetRaster(**cam));
                ExpectPixels(picture, kInSquare, colour);
                if (cam == &screen || textureCleared)
                    ExpectPixels(picture, kOutSquare, kClear);
            }
        };

        ASSERT_NE(nullptr, frame(kRed));
        expectSquares(kRed, true);

        D3D8TestLoseDeviceOnNextPresent(c.lostAnswers);
        EXPECT_EQ(nullptr, frame(kGreen)); // drawn, but its present finds the device lost
        if (c.failRestore)
            D3D8TestFailNext(D3D8TEST_FAIL_CREATE_RESOURCE, D3DERR_OUTOFVIDEOMEMORY);
        for (int i = 0; i < c.skipped; i++)
            EXPECT_EQ(nullptr, frame(kGreen)) << "frame " << i << " not skipped";

        ASSERT_NE(nullptr, frame(kYellow));
        expectSquares(kYellow, false);
        EXPECT_EQ(std::vector<std::string>{"DEVICE LOST"}, MessagesFrom("_rwD3D8BeginScene"));
        ASSERT_NE(nullptr, frame(kWhite));
        expectSquares(kWhite, true);

        // The failures reported: the present that found the device lost, and the injected one.
        size_t presents = 0, others = 0;
        for (const DebugMessage &m : DebugRecorder::Get().messages)
        {
            EXPECT_NE(rwDEBUGASSERT, m.type) << m.line;
            if (m.type == rwDEBUGERROR)
                (m.function.rfind("IDirect3DDevice8_Present", 0) == 0 ? presents : others)++;
        }
        EXPECT_EQ(1u, presents);
        EXPECT_EQ(c.failRestore ? 1u : 0u, others);
    }
}

} // namespace
} // namespace ostelin::test
