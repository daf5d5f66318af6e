// The arena's props drawn for real on the OpenGL back end in a 640 x 448
// frame: the net seen from behind a baseline at rest and ten frames after a
// ball met its tape, the flag on its pole, one crowd section clapping on the
// engine's crowd plug-in, and the digital scoreboard's raster shown on a quad.
// The top band's upper edge must fall on the rows the projection gives for
// 1.067 - 0.156 m at the centre and 1.067 m at the band's ends; the
// scoreboard's texels must change when it is marked and redrawn. The four
// frames are kept side by side as court-net-flag-crowd.png (docs/ keeps a copy).
#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "Clumps.h"
#include "Court.h"
#include "Crowd.h"
#include "CrowdPlugin.h"
#include "FakeCourtHost.h"
#include "FakeNetHost.h"
#include "FakeScoreboardHost.h"
#include "Flag.h"
#include "Net.h"
#include "Onscreen.h"
#include "PakEngineFiles.h"
#include "PakFile.h"
#include "ScoreboardTexture.h"
#include "d3d8.h"
#include "d3d8_gl.h"
#include "d3d8_testctl.h"
#include "d3d8device.h"
#include "rpcrowd.h"
#include "rprandom.h"
#include "rpworld.h"
#include "rtbmp.h"
#include "rtpng.h"
#include "trace.h"
#include "win32.h"
#include "win32_testctl.h"

namespace {

constexpr RwInt32 kWidth = 640;
constexpr RwInt32 kHeight = 448;
RwRGBA kClear = {20, 30, 70, 255};
constexpr RwUInt32 kClearPixel = 20u << 16 | 30u << 8 | 70u;
constexpr float kViewY = 0.3f, kViewX = 0.3f * kWidth / kHeight;

void DropTrace(const char *) {}
void DropMessage(RwDebugType, const RwChar *) {}

class KeepOpenGLLoaded : public ::testing::Environment {
  public:
    void SetUp() override
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
            SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    }
};
::testing::Environment *const g_Environment = ::testing::AddGlobalTestEnvironment(new KeepOpenGLLoaded);

using Frame = std::vector<RwUInt32>;  // 0xRRGGBB, row by row

Frame ReadBackBuffer()
{
    Frame pixels;
    D3DSURFACE_DESC desc{};
    _RwD3D8RenderSurface->GetDesc(&desc);
    IDirect3DSurface8 *copy = nullptr;
    if (FAILED(_RwD3DDevice->CreateImageSurface(desc.Width, desc.Height, desc.Format, &copy)))
        return pixels;
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(_RwD3DDevice->CopyRects(_RwD3D8RenderSurface, nullptr, 0, copy, nullptr)) &&
        SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        for (UINT y = 0; y < (UINT)kHeight; y++) {
            const BYTE *row = static_cast<const BYTE *>(locked.pBits) + y * (UINT)locked.Pitch;
            for (UINT x = 0; x < (UINT)kWidth; x++)
                pixels.push_back(reinterpret_cast<const RwUInt32 *>(row)[x] & 0xFFFFFFu);
        }
        copy->UnlockRect();
    }
    copy->Release();
    return pixels;
}

// Frames side by side, two to a row, with a white legend bar of the frame's
// number of dots under each (1 net at rest, 2 after the contact, 3 flag, 4 crowd and board).
bool WritePicture(const std::vector<Frame> &frames, const char *path)
{
    const int cols = 2, rows = (int)(frames.size() + 1) / 2, legend = 12;
    const int width = kWidth * cols, height = (kHeight + legend) * rows;
    std::vector<png_byte> image((size_t)width * height * 3, 0);
    for (size_t f = 0; f < frames.size(); f++) {
        const int ox = (int)(f % cols) * kWidth, oy = (int)(f / cols) * (kHeight + legend);
        for (int y = 0; y < kHeight; y++)
            for (int x = 0; x < kWidth; x++) {
                const RwUInt32 p = frames[f][(size_t)y * kWidth + x];
                png_byte *o = &image[((size_t)(oy + y) * width + ox + x) * 3];
                o[0] = (png_byte)(p >> 16), o[1] = (png_byte)(p >> 8), o[2] = (png_byte)p;
            }
        for (size_t dot = 0; dot <= f; dot++)
            for (int y = 3; y < 9; y++)
                for (int x = 0; x < 6; x++) {
                    png_byte *o = &image[((size_t)(oy + kHeight + y) * width + ox + 8 + dot * 10 + x) * 3];
                    o[0] = o[1] = o[2] = 255;
                }
    }
    FILE *file = std::fopen(path, "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; y++)
        png_write_row(png, &image[(size_t)y * width * 3]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return true;
}

uint32_t FixedClock() { return 9000; }
RwTexDictionary *s_MenuSlot = nullptr;
RwTexDictionary *MenuSlot(int slot) { return slot == 0 ? s_MenuSlot : nullptr; }

// The scoreboard's texts as solid quads through the overlay, into the test's scoreboard camera.
class GLScoreboardHost : public FakeScoreboardHost {
  public:
    RwCamera *camera = nullptr;
    RwRaster *GetScoreboardRaster() override { return RwCameraGetRaster(camera); }
    void BeginScoreboardUpdate() override
    {
        RwRGBA black = {0, 0, 0, 255};
        RwCameraClear(camera, &black, rwCAMERACLEARIMAGE);
        RwCameraBeginUpdate(camera);
    }
    void EndScoreboardUpdate() override { RwCameraEndUpdate(camera); }
    void BeginText(float x1, float y1, float x2, float y2) override { IScoreboardHost::BeginText(x1, y1, x2, y2); }
    void EndText() override { IScoreboardHost::EndText(); }
    void PrintText(int font, float x, float y, const char *text, int r, int g, int b, int a, bool) override
    {
        gc_Onscreen.DrawFlatQuad(x, y, 9.0f * (float)std::strlen(text), font == 10 ? 20.0f : 14.0f, r, g, b, a);
    }
};

class PropsGLTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        SetTraceDebugOutput(DropTrace);
        D3D8TestReset();
        Win32TestRestore();
        ASSERT_TRUE(D3D8UseOpenGL(TRUE));
        m_Window = Win32WindowCreateVirtual(kWidth, kHeight, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
        ASSERT_TRUE(RwEngineInit(nullptr, 0, 0));
        RwDebugSetHandler(DropMessage);
        ASSERT_TRUE(RpWorldPluginAttach() && RpRandomPluginAttach() && RpCrowdPluginAttach());
        ASSERT_TRUE(RwEngineOpen(&m_Window));
        ASSERT_TRUE(RwEngineStart());
        m_Dictionary = RwTexDictionaryCreate();
        RwTexDictionarySetCurrent(m_Dictionary);
        m_Camera = RwCameraCreate();
        RwCameraSetFrame(m_Camera, RwFrameCreate());
        RwCameraSetRaster(m_Camera, RwRasterCreate(kWidth, kHeight, 0, rwRASTERTYPECAMERA));
        RwCameraSetZRaster(m_Camera, RwRasterCreate(kWidth, kHeight, 0, rwRASTERTYPEZBUFFER));
        const RwV2d window = {kViewX, kViewY};
        RwCameraSetViewWindow(m_Camera, &window);
        RwCameraSetNearClipPlane(m_Camera, 0.5f);
        RwCameraSetFarClipPlane(m_Camera, 200.0f);
    }
    void TearDown() override
    {
        for (RwCamera *camera : {m_Camera, m_BoardCamera}) {
            if (!camera)
                continue;
            RwRaster *raster = RwCameraGetRaster(camera), *z = RwCameraGetZRaster(camera);
            RwFrame *frame = RwCameraGetFrame(camera);
            RwCameraSetRaster(camera, nullptr);
            RwCameraSetZRaster(camera, nullptr);
            RwCameraSetFrame(camera, nullptr);
            RwCameraDestroy(camera);
            RwRasterDestroy(raster);
            if (z)
                RwRasterDestroy(z);
            RwFrameDestroy(frame);
        }
        RwTexDictionarySetCurrent(nullptr);
        RwTexDictionaryDestroy(m_Dictionary);
        RwEngineStop();
        RwEngineClose();
        RwEngineTerminate();
        Win32WindowDestroy(m_Window);
        D3D8UseOpenGL(FALSE);
        D3D8TestReset();
        Win32TestRestore();
        SetTraceDebugOutput(nullptr);
    }
    // A texture of the given colours in the test's dictionary.
    RwTexture *MakeTexture(const char *name, int w, int h, const std::function<RwRGBA(int, int)> &colour)
    {
        RwRaster *raster = RwRasterCreate(w, h, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
        RwUInt8 *texels = RwRasterLock(raster, 0, rwRASTERLOCKWRITE);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                const RwRGBA c = colour(x, y);
                reinterpret_cast<RwUInt32 *>(texels + y * RwRasterGetStride(raster))[x] =
                    (RwUInt32)c.alpha << 24 | (RwUInt32)c.red << 16 | (RwUInt32)c.green << 8 | c.blue;
            }
        RwRasterUnlock(raster);
        RwTexture *texture = RwTextureCreate(raster);
        RwTextureSetName(texture, name);
        RwTextureSetFilterMode(texture, rwFILTERLINEAR);
        RwTexDictionaryAddTexture(m_Dictionary, texture);
        return texture;
    }
    // The camera at pos, turned about y by degrees (180 looks along -z).
    void Place(RwV3d pos, float degrees)
    {
        RwFrame *frame = RwCameraGetFrame(m_Camera);
        const RwV3d y = {0, 1, 0};
        RwFrameRotate(frame, &y, degrees, rwCOMBINEREPLACE);
        RwFrameTranslate(frame, &pos, rwCOMBINEPOSTCONCAT);
    }
    bool Begin()
    {
        if (!RwCameraBeginUpdate(m_Camera) || !RwCameraClear(m_Camera, &kClear, rwCAMERACLEARIMAGE | rwCAMERACLEARZ))
            return false;
        RwRenderStateSet(rwRENDERSTATEZTESTENABLE, (void *)1);
        RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, (void *)1);
        RwRenderStateSet(rwRENDERSTATECULLMODE, (void *)rwCULLMODECULLNONE);
        return true;
    }
    Frame End()
    {
        RwCameraEndUpdate(m_Camera);
        return ReadBackBuffer();
    }
    // Row of the first pixel from the top of the column that is not the clear colour; -1 for none.
    static int TopRow(const Frame &frame, int column)
    {
        for (int y = 0; y < kHeight; y++)
            if (frame[(size_t)y * kWidth + column] != kClearPixel)
                return y;
        return -1;
    }
    // Where a world point lands (column, row) for the camera at eye looking along -z.
    static void Project(RwV3d eye, RwV3d p, float *column, float *row)
    {
        const float z = eye.z - p.z;  // depth along -z
        const float xc = -(p.x - eye.x), yc = p.y - eye.y;  // camera right is -x
        *column = (0.5f - 0.5f * (xc / z) / kViewX) * kWidth;
        *row = (0.5f - 0.5f * (yc / z) / kViewY) * kHeight;
    }

    HWND m_Window = nullptr;
    RwTexDictionary *m_Dictionary = nullptr;
    RwCamera *m_Camera = nullptr;
    RwCamera *m_BoardCamera = nullptr;
};

TEST_F(PropsGLTest, NetFlagCrowdAndScoreboard)
{
    std::vector<Frame> frames;

    // --- The net from behind a baseline ---
    for (int i = 1; i <= 5; i++) {
        char name[32];
        std::snprintf(name, sizeof name, "netnew%d", i);
        MakeTexture(name, 16, 16, [](int x, int y) {
            return (x % 8 == 0 || y % 8 == 0) ? RwRGBA{235, 235, 235, 255} : RwRGBA{0, 0, 0, 0};
        });
    }
    MakeTexture("Net_midNEW1a", 8, 8, [](int, int) { return RwRGBA{255, 255, 255, 255}; });
    MakeTexture("NetTop", 8, 8, [](int, int) { return RwRGBA{255, 255, 255, 255}; });
    MakeTexture("NetTop2", 8, 8, [](int, int) { return RwRGBA{250, 250, 250, 255}; });
    FakeNetHost netHost;
    const RwV3d eye = {0.0f, 1.0f, 13.0f};
    netHost.m_Camera = eye;
    CNet::ResetShared();
    CNet::SetHost(&netHost);
    {
        CNet net;
        net.Create(0, 0, 0);
        Place(eye, 180.0f);
        ASSERT_TRUE(Begin());
        net.Render();
        frames.push_back(End());
        const Frame &rest = frames.back();
        // The band's upper edge: 0.911 m at the centre, 1.067 m at its ends.
        const float a = CNet::GetWidth() / 2 - 0.075f;
        const struct {
            float x, y;
        } edges[] = {{0.0f, 1.067f - 0.156f}, {a - 0.05f, 1.067f}, {-(a - 0.05f), 1.067f}};
        for (const auto &edge : edges) {
            float column, row;
            Project(eye, {edge.x, edge.y, 0.0f}, &column, &row);
            const int found = TopRow(rest, (int)column);
            EXPECT_NEAR(found, row, 1.0f) << "x " << edge.x;
        }
        // Ten frames after a ball met the tape.
        RwV3d pos = {0.0f, 1.02f, 0.0f}, vel = {0.0f, -2.0f, -20.0f};
        net.BallContact(&pos, &vel, 0, true, false);
        for (int i = 0; i < 10; i++)
            net.Update(1.0f / 60);
        ASSERT_TRUE(Begin());
        net.Render();
        frames.push_back(End());
        EXPECT_NE(frames[0], frames[1]) << "the ripple moved the mesh";
    }
    CNet::SetHost(nullptr);
    // The game's one net keeps the textures it read for the whole run; this
    // case stops the engine at its end, so it hands the net's references back
    // (left alone they keep the textures, and through them the device, alive
    // after the engine has stopped).
    for (const char *name : {"netnew1", "netnew2", "netnew3", "netnew4", "netnew5", "Net_midNEW1a", "NetTop", "NetTop2"})
        if (RwTexture *texture = RwTexDictionaryFindNamedTexture(m_Dictionary, name))
            RwTextureDestroy(texture);

    // --- The flag on its pole ---
    const RwRGBA cells[4] = {{200, 30, 40, 255}, {240, 240, 240, 255}, {30, 60, 170, 255}, {250, 200, 30, 255}};
    MakeTexture("flags", 128, 128, [&](int x, int y) {
        const int cell = (x * 5 / 128) * 4 + y * 4 / 128;
        return cells[(cell + (y % 32 < 16 ? 0 : 1)) % 4];
    });
    MakeTexture("flagpole.bmp", 8, 32, [](int, int) { return RwRGBA{180, 180, 190, 255}; });
    s_MenuSlot = m_Dictionary;
    CFlag::SetTexDictionaryQuery(MenuSlot);
    CFlag::SetClock(FixedClock);
    {
        CFlag flag;
        flag.SetSize(4.0f, 1.6f, 3.0f);
        flag.SetWindAngle(0.0f);
        flag.SetPosition(1.5f, 0.0f, 0.0f);
        flag.Create(6);
        Place({0.0f, 1.8f, 8.0f}, 180.0f);
        ASSERT_TRUE(Begin());
        flag.Render(false);
        frames.push_back(End());
        int drawn = 0;
        for (RwUInt32 p : frames.back())
            drawn += p != kClearPixel;
        EXPECT_GT(drawn, 2000);
    }
    CFlag::SetTexDictionaryQuery(nullptr);
    CFlag::SetClock(nullptr);

    // --- One crowd section clapping, and the digital scoreboard on a quad ---
    MakeTexture("crowd_fidget", 64, 128, [](int x, int y) { return RwRGBA{(RwUInt8)(x * 4), 90, 60, 255}; });
    MakeTexture("crowd_clap", 64, 128, [](int x, int y) {
        const bool person = (x % 16) > 3 && (x % 16) < 12 && (y % 16) > 2;
        return person ? RwRGBA{(RwUInt8)(120 + x * 2), 40, (RwUInt8)(y * 2), 255} : RwRGBA{0, 0, 0, 0};
    });
    MakeTexture("crowd_cheer", 64, 128, [](int, int) { return RwRGBA{60, 200, 60, 255}; });
    RpClump *stand = RpClumpCreate();
    RpClumpSetFrame(stand, RwFrameCreate());
    {
        // Four quads of stand, rising away from the court, u across and v down.
        const int cols = 4;
        RpGeometry *g = RpGeometryCreate((cols + 1) * 2, cols * 2, rpGEOMETRYPOSITIONS | rpGEOMETRYTEXTURED | rpGEOMETRYPRELIT);
        ASSERT_NE(g, nullptr);
        RpMaterial *material = RpMaterialCreate();
        RpMaterialSetTexture(material, RwTexDictionaryFindNamedTexture(m_Dictionary, "crowd_fidget"));
        RwTexCoords *uv = RpGeometryGetVertexTexCoords(g, 1);
        for (int i = 0; i <= cols; i++)
            for (int r = 0; r < 2; r++) {
                const int k = i * 2 + r;
                g->morphTarget[0].verts[k] = {-3.0f + 6.0f * i / cols, r ? 0.5f : 2.5f, r ? -2.0f : -5.0f};
                uv[k] = {0.25f * i, (float)(1 - r)};
                g->preLitLum[k] = {255, 255, 255, 255};
            }
        for (int i = 0; i < cols; i++) {
            const RwUInt16 a = (RwUInt16)(i * 2), b = (RwUInt16)(i * 2 + 1), c = (RwUInt16)(i * 2 + 3), d = (RwUInt16)(i * 2 + 2);
            RpGeometryTriangleSetVertexIndices(g, &g->triangles[i * 2], a, b, c);
            RpGeometryTriangleSetVertexIndices(g, &g->triangles[i * 2 + 1], a, c, d);
            RpGeometryTriangleSetMaterial(g, &g->triangles[i * 2], material);
            RpGeometryTriangleSetMaterial(g, &g->triangles[i * 2 + 1], material);
        }
        RpMaterialDestroy(material);
        RwSphere sphere;
        RpMorphTargetCalcBoundingSphere(&g->morphTarget[0], &sphere);
        RpMorphTargetSetBoundingSphere(&g->morphTarget[0], &sphere);
        RpGeometryUnlock(g);
        RpAtomic *atomic = RpAtomicCreate();
        RpAtomicSetGeometry(atomic, g, 0);
        RpGeometryDestroy(g);
        RwFrame *frame = RwFrameCreate();
        RwFrameAddChild(RpClumpGetFrame(stand), frame);
        RpAtomicSetFrame(atomic, frame);
        RpClumpAddAtomic(stand, atomic);
    }
    CCrowd::SetPlugin(CrowdEnginePlugin());
    {
        CCrowd crowd;
        ASSERT_TRUE(crowd.AddCrowd(0, stand, 16, 8, 4, 8, 0.45f));
        RpClumpDestroy(stand);
        const RpCrowd *section = crowd.GetSection(0).pCrowd;
        crowd.Clap();
        const float start = RpCrowdGetCurrentAnimTime(section);
        crowd.Update(0.25f);
        // A quarter of a second: 2 of the clap's 8 steps a second...
        EXPECT_NEAR(std::fmod(RpCrowdGetCurrentAnimTime(section) - start + 5.0f, 5.0f) * 8 / 5.0f, 2.0f, 1e-3f);
        crowd.Fidget();
        const float fidgetStart = RpCrowdGetCurrentAnimTime(section);
        crowd.Update(0.25f);
        // ...and 3 of the fidget's 12.
        EXPECT_NEAR(std::fmod(RpCrowdGetCurrentAnimTime(section) - fidgetStart + 12.0f, 12.0f) * 16 / 12.0f, 3.0f,
                    1e-3f);
        crowd.Clap();

        // The scoreboard camera and SC_DIGI showing its raster.
        m_BoardCamera = RwCameraCreate();
        RwCameraSetFrame(m_BoardCamera, RwFrameCreate());
        RwCameraSetRaster(m_BoardCamera, RwRasterCreate(256, 128, 0, rwRASTERTYPECAMERATEXTURE));
        RwTexture *digital = MakeTexture("SC_DIGI", 8, 8, [](int, int) { return RwRGBA{0, 0, 0, 255}; });
        RwRaster *own = RwTextureGetRaster(digital);
        RwTextureSetRaster(digital, RwCameraGetRaster(m_BoardCamera));
        GLScoreboardHost board;
        board.camera = m_BoardCamera;
        board.m_Set = 1;
        SetScoreboardHost(&board);
        gc_Onscreen.ResetScale();
        CScoreboardTexture scoreboard;
        board.BeginScoreboardUpdate();
        board.EndScoreboardUpdate();

        auto drawScene = [&]() {
            Place({0.0f, 2.0f, 6.0f}, 180.0f);
            EXPECT_TRUE(Begin());
            crowd.Render(1);
            RwIm3DVertex quad[4] = {};
            const float corners[4][4] = {{-1.6f, 4.6f, 0, 0}, {1.6f, 4.6f, 1, 0}, {-1.6f, 3.0f, 0, 1}, {1.6f, 3.0f, 1, 1}};
            for (int i = 0; i < 4; i++) {
                RwIm3DVertexSetPos(&quad[i], corners[i][0], corners[i][1], -6.0f);
                RwIm3DVertexSetRGBA(&quad[i], 255, 255, 255, 255);
                quad[i].u = corners[i][2];
                quad[i].v = corners[i][3];
            }
            RwRenderStateSet(rwRENDERSTATETEXTURERASTER, RwTextureGetRaster(digital));
            if (RwIm3DTransform(quad, 4, nullptr, rwIM3D_HASUV | rwIM3D_OPAQUE)) {
                RwIm3DRenderPrimitive(rwPRIMTYPETRISTRIP);
                RwIm3DEnd();
            }
            return End();
        };
        const Frame before = drawScene();
        scoreboard.MarkDirty();
        scoreboard.Redraw();
        frames.push_back(drawScene());
        // The board's texels changed: some of the quad's pixels are no longer black.
        float c0, r0, c1, r1;
        Project({0.0f, 2.0f, 6.0f}, {1.6f, 4.6f, -6.0f}, &c0, &r0);
        Project({0.0f, 2.0f, 6.0f}, {-1.6f, 3.0f, -6.0f}, &c1, &r1);
        int changed = 0;
        for (int y = (int)r0 + 2; y < (int)r1 - 2; y++)
            for (int x = (int)std::fmin(c0, c1) + 2; x < (int)std::fmax(c0, c1) - 2; x++)
                changed += before[(size_t)y * kWidth + x] != frames.back()[(size_t)y * kWidth + x];
        EXPECT_GT(changed, 100);
        // The crowd drew people below the board.
        int people = 0;
        for (int y = (int)r1 + 20; y < kHeight; y++)
            for (int x = 0; x < kWidth; x++)
                people += frames.back()[(size_t)y * kWidth + x] != kClearPixel;
        EXPECT_GT(people, 500);

        SetScoreboardHost(nullptr);
        RwTextureSetRaster(digital, own);
        crowd.DestroyAll();
    }
    CCrowd::SetPlugin(nullptr);
    EXPECT_TRUE(WritePicture(frames, OSTELIN_COURT_PROPS_PNG));
}

// The demo arena's stands, as the game loads them, grow a crowd on the
// engine's plug-in with the arena's own pictures (court-crowd.png, docs/ keeps
// a copy).
TEST_F(PropsGLTest, TheDemoArenasStandsGrowACrowd)
{
    ASSERT_TRUE(RwImageRegisterImageFormat("bmp", RtBMPImageRead, nullptr));
    ASSERT_TRUE(RwImageRegisterImageFormat("png", RtPNGImageRead, nullptr));
    ASSERT_TRUE(gc_DataPak.OpenArchive(OSTELIN_TEST_DATAPAK));
    ASSERT_TRUE(PakInstallEngineFileFunctions());
    CCrowd::SetPlugin(CrowdEnginePlugin());
    FakeCourtHost host;
    {
        CCourt court;
        court.SetHost(&host);
        ASSERT_TRUE(court.Load("BRITAIN", true));
        // The long stands' crowd is the section every camera draws.
        EXPECT_NE(gc_Crowd.GetSection(2).pCrowd, nullptr);
        EXPECT_EQ(gc_Crowd.GetTexCols(), 4);
        EXPECT_EQ(gc_Crowd.GetTexRows(), 8);
        // The east stand from the court's middle, clapping, then a quarter of
        // a second (two of the clap's steps) later: rows of people facing the
        // court (not their edges), and their pictures move.
        std::vector<Frame> frames;
        gc_Crowd.Clap();
        for (int step = 0; step < 2; step++) {
            Place({0.0f, 3.0f, 0.0f}, 90.0f);
            ASSERT_TRUE(Begin());
            gc_Crowd.Render(4);
            frames.push_back(End());
            gc_Crowd.Update(0.25f);
        }
        int people = 0, moved = 0;
        for (size_t i = 0; i < frames[0].size(); i++) {
            people += frames[0][i] != kClearPixel;
            moved += frames[0][i] != frames[1][i];
        }
        EXPECT_GT(people, kWidth * kHeight / 8) << "the stand's rows of people face the court";
        EXPECT_GT(moved, 200) << "the clap moves them";
        EXPECT_TRUE(WritePicture(frames, OSTELIN_COURT_CROWD_PNG));
        court.RestoreReplacedTextures();
        court.Destroy();
        EXPECT_EQ(gc_Crowd.GetSection(2).pCrowd, nullptr);
    }
    gc_Clumps.UnloadAll();
    CCrowd::SetPlugin(nullptr);
    gc_DataPak.CloseArchive();
}

} // namespace
