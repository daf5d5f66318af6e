// The demo arena drawn from the built DATAPC.PAK on the OpenGL back end: the
// world, the painted lines, the posts and the net read through the archive
// and the engine's readers, drawn through the default world and atomic
// pipelines from a broadcast camera high behind the near baseline, 640 x 448.
// The rows where the baselines and the net tape must fall come from the
// camera's own frame and view window; the picture is kept for the docs.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "PakEngineFiles.h"
#include "PakFile.h"
#include "d3d8.h"
#include "d3d8_gl.h"
#include "d3d8_testctl.h"
#include "d3d8device.h"
#include "rpworld.h"
#include "rtbmp.h"
#include "rtpng.h"
#include "trace.h"
#include "win32.h"
#include "win32_testctl.h"

namespace {

constexpr RwInt32 kWidth = 640;
constexpr RwInt32 kHeight = 448;
constexpr RwReal kViewHeight = 0.44f;  // the view window's half height at unit distance
constexpr RwRGBA kClear = {12, 14, 30, 255};
// The court's numbers the checks aim at (metres).
constexpr RwReal kHalfLength = 23.77f / 2, kBaseline = 0.10f, kTape = 0.0635f;

// The top of the net at x: 1.07 m at the posts (6.401 m out), 0.914 m at the centre.
RwReal NetTop(RwReal x) { return 1.07f - (1.07f - 0.914f) * (1.0f - std::fabs(x) / 6.401f); }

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

template <typename T> T *Read(const std::string &name, RwUInt32 chunk, T *(*reader)(RwStream *))
{
    RwStream *stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, name.c_str());
    if (!stream)
        return nullptr;
    T *object = RwStreamFindChunk(stream, chunk, nullptr, nullptr) ? reader(stream) : nullptr;
    RwStreamClose(stream, nullptr);
    return object;
}

// The back buffer as 0xRRGGBB, row by row.
std::vector<RwUInt32> ReadBackBuffer()
{
    std::vector<RwUInt32> pixels;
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
            for (UINT x = 0; x < (UINT)kWidth; x++) {
                RwUInt32 p;
                if (desc.Format == D3DFMT_R5G6B5) {
                    const WORD w = reinterpret_cast<const WORD *>(row)[x];
                    p = ((w >> 11) * 255u / 31u) << 16 | (((w >> 5) & 63u) * 255u / 63u) << 8 | (w & 31u) * 255u / 31u;
                } else {
                    p = reinterpret_cast<const RwUInt32 *>(row)[x] & 0xFFFFFFu;
                }
                pixels.push_back(p);
            }
        }
        copy->UnlockRect();
    }
    copy->Release();
    return pixels;
}

struct Rgb {
    int r, g, b;
    int Brightness() const { return (r + g + b) / 3; }
};

class DemoArenaGLTest : public ::testing::Test {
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
        ASSERT_TRUE(RpWorldPluginAttach());
        ASSERT_TRUE(RwEngineOpen(&m_Window));
        ASSERT_TRUE(RwEngineStart());
        ASSERT_TRUE(RwImageRegisterImageFormat("bmp", RtBMPImageRead, RtBMPImageWrite));
        ASSERT_TRUE(RwImageRegisterImageFormat("png", RtPNGImageRead, RtPNGImageWrite));
        ASSERT_TRUE(gc_DataPak.OpenArchive(OSTELIN_TEST_DATAPAK));
        ASSERT_TRUE(PakInstallEngineFileFunctions());
    }
    void TearDown() override
    {
        PakRestoreEngineFileFunctions();
        gc_DataPak.CloseArchive();
        if (RwEngineInstance) {
            if (RWSRCGLOBAL(engineStatus) == rwENGINESTATUSSTARTED)
                RwEngineStop();
            if (RWSRCGLOBAL(engineStatus) == rwENGINESTATUSOPENED)
                RwEngineClose();
            RwEngineTerminate();
        }
        Win32WindowDestroy(m_Window);
        EXPECT_EQ(D3D8TestLiveObjects(), 0) << "stand-in objects left alive";
        D3D8UseOpenGL(FALSE);
        SetTraceDebugOutput(nullptr);
    }

    // Where a court point lands: column and row (pixel units, rows down), from the camera's frame.
    RwV2d Project(RwV3d p) const
    {
        const RwMatrix *m = RwFrameGetLTM(RwCameraGetFrame(m_Camera));
        const RwV3d d = {p.x - m->pos.x, p.y - m->pos.y, p.z - m->pos.z};
        auto dot = [&d](const RwV3d &v) { return d.x * v.x + d.y * v.y + d.z * v.z; };
        const RwV2d *window = RwCameraGetViewWindow(m_Camera);
        const RwReal z = dot(m->at);
        return {kWidth * 0.5f * (1.0f + dot(m->right) / z / window->x),
                kHeight * 0.5f * (1.0f - dot(m->up) / z / window->y)};
    }
    Rgb At(int x, int y) const
    {
        EXPECT_TRUE(x >= 0 && x < kWidth && y >= 0 && y < kHeight) << x << ", " << y;
        x = std::clamp(x, 0, kWidth - 1);
        y = std::clamp(y, 0, kHeight - 1);
        const RwUInt32 p = m_Pixels[(size_t)y * kWidth + (size_t)x];
        return {(int)(p >> 16 & 0xFF), (int)(p >> 8 & 0xFF), (int)(p & 0xFF)};
    }
    Rgb At(RwV3d p) const
    {
        const RwV2d s = Project(p);
        return At((int)std::floor(s.x), (int)std::floor(s.y));
    }
    // The brightest pixel of the column within one row of where p lands.
    int BrightestNear(RwV3d p) const
    {
        const RwV2d s = Project(p);
        const int x = (int)std::floor(s.x), y = (int)std::floor(s.y);
        int best = 0;
        for (int row = y - 1; row <= y + 1; row++)
            best = std::max(best, At(x, row).Brightness());
        return best;
    }

    // Loads what the picture shows and draws it once; false when something did not load.
    bool Draw()
    {
        RwTexDictionary *dictionary = RwTexDictionaryCreate();
        RwTexDictionarySetCurrent(dictionary);
        RwImageSetPath("ARENAS\\DEMO\\");
        RpWorld *world = Read<RpWorld>("ARENAS\\DEMO\\ARENA.BSP", rwID_WORLD, RpWorldStreamRead);
        std::vector<RpClump *> clumps;
        for (const char *name : {"LINES.DFF", "NETPOSTS.DFF"})
            clumps.push_back(Read<RpClump>(std::string("ARENAS\\DEMO\\") + name, rwID_CLUMP, RpClumpStreamRead));
        RwImageSetPath("textures\\");
        for (const char *name : {"MODELS\\NETNEW.DFF", "MODELS\\NETSTRAP.DFF"})
            clumps.push_back(Read<RpClump>(name, rwID_CLUMP, RpClumpStreamRead));
        bool loaded = world != nullptr;
        if (world)
            m_WorldBox = *RpWorldGetBBox(world);
        for (RpClump *clump : clumps)
            loaded = loaded && clump;
        // The second post, turned about y, stands on the other side (doubles posts).
        RpClump *otherPost = loaded ? RpClumpClone(clumps[1]) : nullptr;
        if (loaded) {
            const RwV3d right = {6.401f, 0, 0}, left = {-6.401f, 0, 0}, yAxis = {0, 1, 0};
            RwFrameTranslate(RpClumpGetFrame(clumps[1]), &right, rwCOMBINEREPLACE);
            RwFrameRotate(RpClumpGetFrame(otherPost), &yAxis, 180.0f, rwCOMBINEREPLACE);
            RwFrameTranslate(RpClumpGetFrame(otherPost), &left, rwCOMBINEPOSTCONCAT);
            clumps.push_back(otherPost);
        }

        m_Camera = RwCameraCreate();
        RwFrame *frame = RwFrameCreate();
        RwCameraSetFrame(m_Camera, frame);
        RwRaster *raster = RwRasterCreate(kWidth, kHeight, 0, rwRASTERTYPECAMERA);
        RwRaster *zRaster = RwRasterCreate(kWidth, kHeight, 0, rwRASTERTYPEZBUFFER);
        RwCameraSetRaster(m_Camera, raster);
        RwCameraSetZRaster(m_Camera, zRaster);
        const RwV2d window = {kViewHeight * kWidth / kHeight, kViewHeight};
        RwCameraSetViewWindow(m_Camera, &window);
        RwCameraSetNearClipPlane(m_Camera, 0.5f);
        RwCameraSetFarClipPlane(m_Camera, 200.0f);
        // High behind the near baseline, looking down the court.
        const RwV3d eye = {0.0f, 21.5f, -20.5f}, target = {0.0f, 1.0f, -1.0f};
        RwMatrix *m = RwFrameGetMatrix(frame);
        RwV3d at = {target.x - eye.x, target.y - eye.y, target.z - eye.z};
        RwV3dNormalize(&at, &at);
        const RwV3d worldUp = {0, 1, 0};
        RwV3d right, up;
        RwV3dCrossProduct(&right, &worldUp, &at);
        RwV3dNormalize(&right, &right);
        RwV3dCrossProduct(&up, &at, &right);
        m->right = right;
        m->up = up;
        m->at = at;
        m->pos = eye;
        RwMatrixUpdate(m);
        RwFrameUpdateObjects(frame);

        bool drawn = false;
        if (loaded) {
            RpWorldAddCamera(world, m_Camera);
            if (RwCameraBeginUpdate(m_Camera)) {
                RwCameraClear(m_Camera, const_cast<RwRGBA *>(&kClear), rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
                drawn = RpWorldRender(world) != nullptr;
                for (RpClump *clump : clumps)
                    drawn = RpClumpRender(clump) != nullptr && drawn;
                RwCameraEndUpdate(m_Camera);
            }
            m_Pixels = ReadBackBuffer();
            RpWorldRemoveCamera(world, m_Camera);
        }
        for (RpClump *clump : clumps)
            if (clump)
                RpClumpDestroy(clump);
        if (world)
            RpWorldDestroy(world);
        RwTexDictionarySetCurrent(nullptr);
        RwTexDictionaryDestroy(dictionary);
        RwCameraSetRaster(m_Camera, nullptr);
        RwCameraSetZRaster(m_Camera, nullptr);
        RwRasterDestroy(raster);
        RwRasterDestroy(zRaster);
        return loaded && drawn && m_Pixels.size() == (size_t)kWidth * kHeight;
    }
    void ForgetCamera()
    {
        RwFrame *frame = RwCameraGetFrame(m_Camera);
        RwCameraSetFrame(m_Camera, nullptr);
        RwCameraDestroy(m_Camera);
        RwFrameDestroy(frame);
        m_Camera = nullptr;
    }
    // The picture as a PNG through the engine's own writer (host files, not the archive).
    bool Save(const char *path) const
    {
        PakRestoreEngineFileFunctions();
        RwImage *image = RwImageCreate(kWidth, kHeight, 32);
        if (!image || !RwImageAllocatePixels(image))
            return false;
        for (int y = 0; y < kHeight; y++)
            for (int x = 0; x < kWidth; x++) {
                const Rgb c = At(x, y);
                RwUInt8 *p = image->cpPixels + (size_t)y * image->stride + 4 * (size_t)x;
                p[0] = (RwUInt8)c.r, p[1] = (RwUInt8)c.g, p[2] = (RwUInt8)c.b, p[3] = 255;
            }
        const bool written = RtPNGImageWrite(image, path) != nullptr;
        RwImageDestroy(image);
        return written;
    }

    // Whether the view ray through the pixel's centre meets the box (slab test).
    bool RayMeetsBox(int px, int py, const RwBBox &box) const
    {
        const RwMatrix *m = RwFrameGetLTM(RwCameraGetFrame(m_Camera));
        const RwV2d *window = RwCameraGetViewWindow(m_Camera);
        const RwReal sx = ((RwReal)px + 0.5f) / kWidth * 2 - 1, sy = ((RwReal)py + 0.5f) / kHeight * 2 - 1;
        const RwReal d[3] = {m->at.x + m->right.x * sx * window->x - m->up.x * sy * window->y,
                             m->at.y + m->right.y * sx * window->x - m->up.y * sy * window->y,
                             m->at.z + m->right.z * sx * window->x - m->up.z * sy * window->y};
        const RwReal o[3] = {m->pos.x, m->pos.y, m->pos.z};
        const RwReal lo[3] = {box.inf.x, box.inf.y, box.inf.z}, hi[3] = {box.sup.x, box.sup.y, box.sup.z};
        RwReal t0 = 0, t1 = 1e9f;
        for (int i = 0; i < 3; i++) {
            if (std::fabs(d[i]) < 1e-9f) {
                if (o[i] < lo[i] || o[i] > hi[i])
                    return false;
                continue;
            }
            RwReal a = (lo[i] - o[i]) / d[i], b = (hi[i] - o[i]) / d[i];
            if (a > b)
                std::swap(a, b);
            t0 = std::max(t0, a);
            t1 = std::min(t1, b);
        }
        return t0 <= t1;
    }

    HWND m_Window = nullptr;
    RwBBox m_WorldBox{};
    RwCamera *m_Camera = nullptr;
    std::vector<RwUInt32> m_Pixels;
};

TEST_F(DemoArenaGLTest, BroadcastViewPutsLinesAndTapeOnTheirRowsAndNothingBeyondTheStands)
{
    ASSERT_TRUE(Draw());
    EXPECT_TRUE(Save(OSTELIN_DEMO_ARENA_PNG));
    const int court = At({2.5f, 0, 3.0f}).Brightness();
    // The baselines (2 m off the centre mark) and the tape near the net's centre are white
    // within one row of where the camera puts them; a little further off it is court, run-off
    // or the far court behind the net.
    struct Mark {
        const char *name;
        RwV3d on;
        RwV3d off;
    };
    const Mark marks[] = {
        {"near baseline", {2.0f, 0, -kHalfLength + kBaseline / 2}, {2.0f, 0, -kHalfLength + 0.6f}},
        {"far baseline", {2.0f, 0, kHalfLength - kBaseline / 2}, {2.0f, 0, kHalfLength - 1.5f}},
        {"net tape", {0.1f, NetTop(0.1f) - kTape / 2, 0}, {0.1f, NetTop(0.1f) + 0.5f, 0}},
    };
    for (const Mark &mark : marks) {
        SCOPED_TRACE(mark.name);
        EXPECT_GE(BrightestNear(mark.on), 200);
        EXPECT_LE(At(mark.off).Brightness(), court + 40);
    }
    // The court and the run-off have their own colours: blue inside, green outside.
    const Rgb inside = At({2.5f, 0, 3.0f}), outside = At({8.5f, 0, -8.0f});
    EXPECT_GT(inside.b, inside.g + 20);
    EXPECT_GT(inside.b, inside.r + 40);
    EXPECT_GT(outside.g, outside.b + 15);
    EXPECT_GT(outside.g, outside.r + 30);
    // Where the view passes beyond the arena's box the clear colour is untouched: the top
    // corners, over the long stands.
    for (const RwV2d pixel : {RwV2d{1, 1}, RwV2d{12, 1}, RwV2d{kWidth - 13, 1}, RwV2d{kWidth - 2, 1}}) {
        const int x = (int)pixel.x, y = (int)pixel.y;
        ASSERT_FALSE(RayMeetsBox(x, y, m_WorldBox)) << x << ", " << y;
        const Rgb c = At(x, y);
        EXPECT_EQ(c.r, kClear.red);
        EXPECT_EQ(c.g, kClear.green);
        EXPECT_EQ(c.b, kClear.blue);
    }
    ForgetCamera();
}

} // namespace
