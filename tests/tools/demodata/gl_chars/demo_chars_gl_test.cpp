// The demo characters of the built DATAPC.PAK animated and drawn through the
// skin pipeline on the OpenGL back end, 640 x 448, seen from where the
// broadcast camera stands behind a baseline: the first player (with its head
// model and racket) at three times of its run, four of its serve and four of
// its forehand (front rows), the umpire, a line judge and a ball boy in their
// first pose (back row). A small magenta card drawn at each serving figure's ball
// hand lands where the characters' screen projection puts that bone. The
// picture is kept for the docs.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AnimChar.h"
#include "CharFile.h"
#include "PakEngineFiles.h"
#include "PakFile.h"
#include "d3d8.h"
#include "d3d8_gl.h"
#include "d3d8_testctl.h"
#include "d3d8device.h"
#include "rphanim.h"
#include "rpskin.h"
#include "rtanim.h"
#include "rpspline.h"
#include "rpworld.h"
#include "rtbmp.h"
#include "rtpng.h"
#include "trace.h"
#include "win32.h"
#include "win32_testctl.h"

namespace {

constexpr RwInt32 kWidth = 640;
constexpr RwInt32 kHeight = 448;
constexpr RwReal kViewHeight = 0.3f;
constexpr RwRGBA kClear = {20, 24, 40, 255};
constexpr RwRGBA kMarker = {255, 0, 255, 255};
// Behind and above the near baseline, looking down the court as the
// broadcast camera does.
constexpr RwV3d kEye = {0.0f, 5.5f, -15.0f};
constexpr RwV3d kLookAt = {0.0f, 0.9f, 0.0f};
// The figures turn three quarters toward the camera, so that what reaches
// forward moves across the picture.
constexpr float kHeading = -145.0f;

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

// A magenta card facing the camera, 6 cm across.
RpAtomic *MarkerAtomic()
{
    RpGeometry *g = RpGeometryCreate(4, 2, rpGEOMETRYPOSITIONS | rpGEOMETRYPRELIT);
    RpMaterial *m = RpMaterialCreate();
    RpMaterialSetColor(m, &kMarker);
    const float s = 0.03f;
    RwV3d *v = g->morphTarget[0].verts;
    v[0] = {-s, -s, 0};
    v[1] = {s, -s, 0};
    v[2] = {s, s, 0};
    v[3] = {-s, s, 0};
    for (int i = 0; i < 4; i++)
        g->preLitLum[i] = kMarker;
    RpGeometryTriangleSetVertexIndices(g, &g->triangles[0], 0, 1, 2);
    RpGeometryTriangleSetVertexIndices(g, &g->triangles[1], 0, 2, 3);
    RpGeometryTriangleSetMaterial(g, &g->triangles[0], m);
    RpGeometryTriangleSetMaterial(g, &g->triangles[1], m);
    RpMaterialDestroy(m);
    RwSphere sphere;
    RpMorphTargetCalcBoundingSphere(&g->morphTarget[0], &sphere);
    RpMorphTargetSetBoundingSphere(&g->morphTarget[0], &sphere);
    RpGeometryUnlock(g);
    RpAtomic *a = RpAtomicCreate();
    RpAtomicSetGeometry(a, g, 0);
    RpGeometryDestroy(g);
    RpAtomicSetFrame(a, RwFrameCreate());
    return a;
}

RwCamera *s_Camera = nullptr;
RwCamera *ScreenCamera() { return s_Camera; }

class DemoCharsGLTest : public ::testing::Test {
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
        ASSERT_TRUE(RpWorldPluginAttach() && RtAnimInitialize() && RpHAnimPluginAttach() && RpSkinPluginAttach() &&
                    RpSplinePluginAttach());
        ASSERT_TRUE(RwEngineOpen(&m_Window));
        ASSERT_TRUE(RwEngineStart());
        ASSERT_TRUE(RwImageRegisterImageFormat("bmp", RtBMPImageRead, RtBMPImageWrite));
        ASSERT_TRUE(gc_DataPak.OpenArchive(OSTELIN_TEST_DATAPAK));
        ASSERT_TRUE(PakInstallEngineFileFunctions());
        m_Dictionary = RwTexDictionaryCreate();
        RwTexDictionarySetCurrent(m_Dictionary);
    }
    void TearDown() override
    {
        SetAnimCharScreenCamera(nullptr);
        m_Characters.clear();
        for (CCharFile &f : m_Files)
            f.Destroy();
        if (m_Head != nullptr)
            RpClumpDestroy(m_Head);
        if (m_Racket != nullptr)
            RpClumpDestroy(m_Racket);
        if (m_HeadAnim != nullptr)
            RtAnimAnimationDestroy(m_HeadAnim);
        for (RpLight *light : m_Lights)
            if (light != nullptr) {
                RwFrame *frame = RpLightGetFrame(light);
                RpWorldRemoveLight(m_World, light);
                RpLightSetFrame(light, nullptr);
                RwFrameDestroy(frame);
                RpLightDestroy(light);
            }
        if (m_World != nullptr && m_Camera != nullptr)
            RpWorldRemoveCamera(m_World, m_Camera);
        if (m_World != nullptr)
            RpWorldDestroy(m_World);
        if (m_Camera != nullptr) {
            RwRaster *raster = RwCameraGetRaster(m_Camera), *z = RwCameraGetZRaster(m_Camera);
            RwFrame *frame = RwCameraGetFrame(m_Camera);
            RwCameraSetRaster(m_Camera, nullptr);
            RwCameraSetZRaster(m_Camera, nullptr);
            RwCameraSetFrame(m_Camera, nullptr);
            RwCameraDestroy(m_Camera);
            RwRasterDestroy(raster);
            RwRasterDestroy(z);
            RwFrameDestroy(frame);
        }
        RwTexDictionarySetCurrent(nullptr);
        RwTexDictionaryDestroy(m_Dictionary);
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
        D3D8UseOpenGL(FALSE);
        SetTraceDebugOutput(nullptr);
    }

    struct Character {
        std::unique_ptr<CAnimChar> c;
        bool serving;
    };
    // A character of file at (x, z) turned toward the camera, showing seq at time t.
    bool Place(CCharFile &file, int character, int seq, float t, float x, float z, bool serving)
    {
        auto c = std::make_unique<CAnimChar>();
        c->SetCharFile(&file);
        c->SetCharacter(character);
        if (!c->HasAtomics())
            return false;
        c->SetCurrentRotation(kHeading);
        c->SetTargetRotation(kHeading, 0.0f);
        c->SetPosition(x, 0.0f, z);
        if (&file == &m_Files[0]) {
            c->SetHeadClumps(m_Head, nullptr);
            c->SetHeldClump(m_Racket, 0);
        }
        c->SetAnim(seq, t, 1.0f, 0.0f, 0.0f, 0.0f);
        c->Play(1);
        c->Process(0.0f);
        m_Characters.push_back(Character{std::move(c), serving});
        return true;
    }
    // A model of the archive, or null.
    static RpClump *ReadModel(const char *path)
    {
        RwStream *stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, path);
        RpClump *clump = nullptr;
        if (stream != nullptr && RwStreamFindChunk(stream, rwID_CLUMP, nullptr, nullptr))
            clump = RpClumpStreamRead(stream);
        if (stream != nullptr)
            RwStreamClose(stream, nullptr);
        return clump;
    }
    // The player's head model posed by its own animation, and the racket.
    bool ReadHeadAndRacket()
    {
        m_Racket = ReadModel("MODELS\\newrack1.DFF");
        // The face picture lies in the TEXTURES folder.
        RwImageSetPath("TEXTURES\\");
        m_Head = ReadModel("CHARS\\dmhead.DFF");
        m_HeadAnim = RtAnimAnimationRead("CHARS\\dmhead.ANM");
        if (m_Racket == nullptr || m_Head == nullptr || m_HeadAnim == nullptr)
            return false;
        RpHAnimHierarchy *h = FindHAnimHierarchy(RpClumpGetFrame(m_Head));
        if (h == nullptr)
            return false;
        m_HeadHierarchy = h;
        RpClumpForAllAtomics(
            m_Head,
            [](RpAtomic *a, void *data) {
                RpSkinAtomicSetHAnimHierarchy(a, static_cast<RpHAnimHierarchy *>(data));
                return a;
            },
            h);
        RpHAnimHierarchySetCurrentAnim(h, m_HeadAnim);
        return RpHAnimHierarchyUpdateMatrices(h) != FALSE;
    }
    void MakeCamera()
    {
        m_Camera = RwCameraCreate();
        RwFrame *frame = RwFrameCreate();
        RwCameraSetFrame(m_Camera, frame);
        RwCameraSetRaster(m_Camera, RwRasterCreate(kWidth, kHeight, 0, rwRASTERTYPECAMERA));
        RwCameraSetZRaster(m_Camera, RwRasterCreate(kWidth, kHeight, 0, rwRASTERTYPEZBUFFER));
        const RwV2d window = {kViewHeight * kWidth / kHeight, kViewHeight};
        RwCameraSetViewWindow(m_Camera, &window);
        RwCameraSetNearClipPlane(m_Camera, 0.5f);
        RwCameraSetFarClipPlane(m_Camera, 100.0f);
        RwMatrix *m = RwFrameGetMatrix(frame);
        RwMatrixSetIdentity(m);
        RwV3d at = {kLookAt.x - kEye.x, kLookAt.y - kEye.y, kLookAt.z - kEye.z}, up = {0.0f, 1.0f, 0.0f}, right;
        RwV3dNormalize(&at, &at);
        RwV3dCrossProduct(&right, &up, &at);
        RwV3dNormalize(&right, &right);
        RwV3dCrossProduct(&up, &at, &right);
        m->right = right;
        m->up = up;
        m->at = at;
        m->pos = kEye;
        RwMatrixUpdate(m);
        RwFrameUpdateObjects(frame);
        RwBBox box = {{50.0f, 50.0f, 50.0f}, {-50.0f, -50.0f, -50.0f}};
        m_World = RpWorldCreate(&box);
        if (m_World == nullptr)
            return;
        RpWorldAddCamera(m_World, m_Camera);
        const RwRGBAReal colours[2] = {{0.3f, 0.3f, 0.32f, 1.0f}, {0.55f, 0.53f, 0.48f, 1.0f}};
        for (int i = 0; i < 2; i++) {
            m_Lights[i] = RpLightCreate(i == 0 ? rpLIGHTTYPEAMBIENT : rpLIGHTTYPEDIRECTIONAL);
            RwFrame *light = RwFrameCreate();
            const RwV3d xAxis = {1.0f, 0.0f, 0.0f}, yAxis = {0.0f, 1.0f, 0.0f};
            RwFrameRotate(light, &xAxis, 50.0f, rwCOMBINEREPLACE);
            RwFrameRotate(light, &yAxis, 30.0f, rwCOMBINEPOSTCONCAT);
            RpLightSetFrame(m_Lights[i], light);
            RpLightSetColor(m_Lights[i], &colours[i]);
            RpWorldAddLight(m_World, m_Lights[i]);
        }
    }
    bool Save(const char *path) const
    {
        PakRestoreEngineFileFunctions();
        RwImage *image = RwImageCreate(kWidth, kHeight, 32);
        if (!image || !RwImageAllocatePixels(image))
            return false;
        for (int y = 0; y < kHeight; y++)
            for (int x = 0; x < kWidth; x++) {
                RwUInt32 c = m_Pixels[(size_t)y * kWidth + (size_t)x];
                RwUInt8 *p = image->cpPixels + (size_t)y * image->stride + 4 * (size_t)x;
                p[0] = (RwUInt8)(c >> 16), p[1] = (RwUInt8)(c >> 8), p[2] = (RwUInt8)c, p[3] = 255;
            }
        const bool written = RtPNGImageWrite(image, path) != nullptr;
        RwImageDestroy(image);
        PakInstallEngineFileFunctions();
        return written;
    }
    bool IsMarker(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight)
            return false;
        RwUInt32 p = m_Pixels[(size_t)y * kWidth + (size_t)x];
        return (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) < 60 && (p & 0xFF) > 200;
    }

    HWND m_Window = nullptr;
    RwTexDictionary *m_Dictionary = nullptr;
    RwCamera *m_Camera = nullptr;
    CCharFile m_Files[4];
    RpClump *m_Racket = nullptr, *m_Head = nullptr;
    RtAnimAnimation *m_HeadAnim = nullptr;
    RpHAnimHierarchy *m_HeadHierarchy = nullptr;
    // The court's light as the figures see it: an ambient light and a sun from behind the camera.
    RpWorld *m_World = nullptr;
    RpLight *m_Lights[2] = {};
    std::vector<Character> m_Characters;
    std::vector<RwUInt32> m_Pixels;
};

TEST_F(DemoCharsGLTest, RunServeForehandAndOfficialsDrawnWithTheBallHandWhereProjected)
{
    ASSERT_TRUE(m_Files[0].Read("Newmoves.chr", true, true, false, "TEXTURES\\PHIGH\\"));
    // The officials wear the pictures every arena folder holds.
    ASSERT_TRUE(m_Files[1].Read("Umpire.chr", true, true, false, "ARENAS\\DEMO\\"));
    ASSERT_TRUE(m_Files[2].Read("LinesMen.chr", true, true, false, "ARENAS\\DEMO\\"));
    ASSERT_TRUE(m_Files[3].Read("BallBoy.chr", true, true, false, "ARENAS\\DEMO\\"));
    ASSERT_TRUE(ReadHeadAndRacket());
    const int run = m_Files[0].FindSequence("run"), serve = m_Files[0].FindSequence("serve");
    const int forehand = m_Files[0].FindSequence("forehand");
    ASSERT_GE(run, 0);
    ASSERT_GE(serve, 0);
    ASSERT_GE(forehand, 0);
    // The camera looks along +z, so +x lies to the left of the picture: the
    // run reads left to right in front, then the serve; the forehand in the
    // row behind; behind them umpire, line judge, ball boy.
    for (int i = 0; i < 3; i++)
        ASSERT_TRUE(Place(m_Files[0], 0, run, 0.2f * (float)i, 5.5f - 1.3f * (float)i, -1.0f, false));
    for (int i = 0; i < 4; i++) {
        ASSERT_TRUE(Place(m_Files[0], 0, serve, 0.5f * (float)i + 0.3f, 1.0f - 1.5f * (float)i, -1.0f, true));
        ASSERT_TRUE(Place(m_Files[0], 0, forehand, 0.2f * (float)i, 3.0f - 2.0f * (float)i, 2.0f, false));
    }
    for (int f = 1; f < 4; f++)
        ASSERT_TRUE(Place(m_Files[f], 0, 0, 0.0f, 4.0f - 4.0f * (float)(f - 1), 5.5f, false));

    MakeCamera();
    s_Camera = m_Camera;
    SetAnimCharScreenCamera(ScreenCamera);
    // One card at each serving figure's ball hand, moved toward the eye so
    // it lies in front of the figure on the same line of sight.
    std::vector<RpAtomic *> markers;
    std::vector<RwV3d> hands;
    for (Character &ch : m_Characters) {
        if (!ch.serving)
            continue;
        RwV3d hand;
        ASSERT_TRUE(ch.c->GetBoneFramePos(&hand, ch.c->GetBoneFrame(ANIMCHAR_BONE_BALLHAND)));
        hands.push_back(hand);
        RwV3d toEye = {kEye.x - hand.x, kEye.y - hand.y, kEye.z - hand.z};
        RwV3dNormalize(&toEye, &toEye);
        RpAtomic *marker = MarkerAtomic();
        RwV3d at = {hand.x + 0.1f * toEye.x, hand.y + 0.1f * toEye.y, hand.z + 0.1f * toEye.z};
        // Turned as the figures are, so that its face is the one drawn.
        const RwV3d yAxis = {0.0f, 1.0f, 0.0f};
        RwFrameRotate(RpAtomicGetFrame(marker), &yAxis, kHeading, rwCOMBINEREPLACE);
        RwFrameTranslate(RpAtomicGetFrame(marker), &at, rwCOMBINEPOSTCONCAT);
        markers.push_back(marker);
    }

    bool drawn = false;
    if (RwCameraBeginUpdate(m_Camera)) {
        RwCameraClear(m_Camera, const_cast<RwRGBA *>(&kClear), rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        drawn = true;
        for (Character &ch : m_Characters) {
            for (int i = 0; RpAtomic *a = ch.c->GetAtomic(i); i++)
                drawn = RpAtomicRender(a) != nullptr && drawn;
            if (ch.c->GetHeldClump() != nullptr) {
                ch.c->UpdateHeldClump();
                RpClumpRender(ch.c->GetHeldClump());
            }
            // The head models hang on each figure's head bone in turn.
            if (ch.c->GetHeadClump() != nullptr) {
                ch.c->AttachHead();
                RwFrameUpdateObjects(RpClumpGetFrame(m_Head));
                RpHAnimHierarchyUpdateMatrices(m_HeadHierarchy);
                RpClumpRender(ch.c->GetHeadClump());
            }
        }
        // The shared head model leaves the last figure's head bone.
        RwFrameRemoveChild(RpClumpGetFrame(m_Head));
        // The cards show over everything (a racket may pass in front of the hand).
        RwRenderStateSet(rwRENDERSTATEZTESTENABLE, reinterpret_cast<void *>(FALSE));
        for (RpAtomic *marker : markers)
            drawn = RpAtomicRender(marker) != nullptr && drawn;
        RwRenderStateSet(rwRENDERSTATEZTESTENABLE, reinterpret_cast<void *>(TRUE));
        RwCameraEndUpdate(m_Camera);
    }
    m_Pixels = ReadBackBuffer();
    ASSERT_TRUE(drawn);
    ASSERT_EQ(m_Pixels.size(), (size_t)kWidth * kHeight);
    EXPECT_TRUE(Save(OSTELIN_CHARACTERS_POSES_PNG));

    // The figures cover their places: the middle of each column is not clear colour.
    int covered = 0;
    for (Character &ch : m_Characters) {
        RwV3d s;
        ch.c->GetScreenPos(&s, 0.0f, 0.9f, 0.0f);
        RwUInt32 p = m_Pixels[(size_t)std::lround(s.y) * kWidth + (size_t)std::lround(s.x)];
        covered += p != (RwUInt32)(kClear.red << 16 | kClear.green << 8 | kClear.blue);
    }
    EXPECT_EQ(covered, (int)m_Characters.size());

    // The figures in the middle stand wholly inside the view (their bounding
    // spheres reach past the outer ones' edges); one far off to the side does not.
    for (Character &ch : m_Characters) {
        if (std::fabs(ch.c->GetPosition()->x) < 1.0f) {
            EXPECT_TRUE(ch.c->IsFullyInView()) << ch.c->GetPosition()->x;
        }
    }
    RwV3d away = *m_Characters[0].c->GetPosition();
    m_Characters[0].c->SetPosition(away.x + 12.0f, away.y, away.z);
    EXPECT_FALSE(m_Characters[0].c->IsFullyInView());
    m_Characters[0].c->SetPosition(away.x, away.y, away.z);

    // Each card's centre lies within 2 pixels of where the screen projection
    // puts the ball hand.
    size_t h = 0;
    for (Character &ch : m_Characters) {
        if (!ch.serving)
            continue;
        const RwV3d &hand = hands[h++];
        const RwV3d *at = ch.c->GetPosition();
        RwV3d s;
        ch.c->GetScreenPos(&s, hand.x - at->x, hand.y - at->y, hand.z - at->z);
        ASSERT_GT(s.z, 0.0f);
        double sx = 0, sy = 0;
        int n = 0;
        for (int y = (int)s.y - 12; y <= (int)s.y + 12; y++)
            for (int x = (int)s.x - 12; x <= (int)s.x + 12; x++)
                if (IsMarker(x, y)) {
                    sx += x + 0.5;
                    sy += y + 0.5;
                    n++;
                }
        int anywhere = 0;
        for (int y = 0; y < kHeight; y++)
            for (int x = 0; x < kWidth; x++)
                anywhere += IsMarker(x, y);
        ASSERT_GT(n, 0) << "card " << h << " projected at " << s.x << ", " << s.y << " hand " << hand.x << ", " << hand.y
                        << ", " << hand.z << " magenta pixels " << anywhere;
        EXPECT_NEAR(sx / n, s.x, 2.0) << "card " << h;
        EXPECT_NEAR(sy / n, s.y, 2.0) << "card " << h;
    }
    for (RpAtomic *marker : markers) {
        RwFrame *frame = RpAtomicGetFrame(marker);
        RpAtomicSetFrame(marker, nullptr);
        RwFrameDestroy(frame);
        RpAtomicDestroy(marker);
    }
    for (Character &ch : m_Characters)
        ch.c->Destroy();
}

} // namespace
