// Characters and their texture shadows drawn for real on the OpenGL back end,
// through the skin pipeline: the first player of the built DATAPC.PAK's
// Newmoves.chr in a roster kit and BRITAIN's officials, each character's
// shadow rasters rendered into camera textures without depth and laid on the
// floor. On an arena lit by four court lights (a patch archive gives it its
// COURT.INF) each shadow alone must darken the floor by exactly
// 1 - darkness / 255 (within 2 levels) where its mask is white and leave it
// elsewhere; in BRITAIN the body, its kit and its shadows reach the picture
// and only characters that moved render their shadows again. Both pictures
// are kept for the docs.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AnimChar.h"
#include "BallBoy.h"
#include "CharFile.h"
#include "CharShadows.h"
#include "CharTexDictionary.h"
#include "Clumps.h"
#include "Court.h"
#include "FakeCourtHost.h"
#include "LineJudge.h"
#include "Onscreen.h"
#include "PakEngineFiles.h"
#include "PakFile.h"
#include "PakFixture.h"
#include "d3d8.h"
#include "d3d8_gl.h"
#include "d3d8_testctl.h"
#include "d3d8device.h"
#include "rpskin.h"
#include "rpspline.h"
#include "rpworld.h"
#include "rtbmp.h"
#include "rtpng.h"
#include "Umpire.h"
#include "trace.h"
#include "win32.h"
#include "win32_testctl.h"

namespace {

constexpr RwInt32 kWidth = 640;
constexpr RwInt32 kHeight = 448;
constexpr RwRGBA kClear = {12, 14, 30, 255};
constexpr float kFrameTime = 1.0f / 60.0f;
// A roster kit's textures, in the order of the dictionaries' names.
const char *const kKitParts[CHAR_BODY_NAMES] = {"FSHIRT", "BSHIRT", "FSHORTS", "BSHORTS", "ARM",
                                                "LEG",    "HAND",   "SHOE",    "NECK"};

// Four white lights from the diagonals, 60 degrees down, over a dim ambient.
const char kFourLights[] = "BSPDIRECTORY BRITAIN\nDFFDIRECTORY BRITAIN\nBSP ARENA\nCOURTCENTRE 0 0 0\n"
                           "AMBIENT 0.3 0.3 0.3 1\n"
                           "DIRECT NE 0.8 0.8 0.8 1 60 45 0\nDIRECT SE 0.8 0.8 0.8 1 60 135 0\n"
                           "DIRECT SW 0.8 0.8 0.8 1 60 225 0\nDIRECT NW 0.8 0.8 0.8 1 60 315 0\n"
                           "RENDERBSP\n";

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
            for (UINT x = 0; x < (UINT)kWidth; x++)
                pixels.push_back(reinterpret_cast<const RwUInt32 *>(row)[x] & 0xFFFFFFu);
        }
        copy->UnlockRect();
    }
    copy->Release();
    return pixels;
}

int Channel(RwUInt32 p, int shift) { return (int)(p >> shift & 0xFF); }

// The court's view for the drawing: the test's camera, no definitions.
class GLCourtView : public ICourtView {
  public:
    RwCamera *camera = nullptr;
    RwCamera *GetCurrentCamera() override { return camera; }
    void GetPosition(RwV3d *out) override { *out = RwFrameGetLTM(RwCameraGetFrame(camera))->pos; }
    void GetAt(RwV3d *out) override { *out = RwFrameGetLTM(RwCameraGetFrame(camera))->at; }
    const RwMatrix *GetViewMatrix() override { return RwCameraGetViewMatrix(camera); }
    int GetCameraDefType() override { return -1; }
    float GetNearClipPlane() override { return 0.5f; }
    float GetFarClipPlane() override { return 200.0f; }
    void SetClipPlanes(float n, float f) override
    {
        RwCameraSetNearClipPlane(camera, n);
        RwCameraSetFarClipPlane(camera, f);
    }
    bool HasClipBsp() override { return false; }
    float GetClipBspPlane(bool *side) override { return *side = false, 0.0f; }
    bool HasClipBspFs() override { return false; }
    void GetClipBspFs(float *, float *, float *, float *) override {}
    void ToggleReflection() override {}
    bool IsDefaultGameCamera(int) override { return false; }
    RwFrame *GetViewFrame(int) override { return RwCameraGetFrame(camera); }
};

RwCamera *s_ScreenCamera = nullptr;
RwCamera *ScreenCamera() { return s_ScreenCamera; }

// A box standing on the floor, 0.6 x 1.8 x 0.35 m, pre-lit in one colour, on its own frame.
RpAtomic *MakeFigure(RwRGBA colour)
{
    RpGeometry *g = RpGeometryCreate(8, 12, rpGEOMETRYPOSITIONS | rpGEOMETRYPRELIT);
    if (!g)
        return nullptr;
    const float hx = 0.3f, hz = 0.175f, h = 1.8f;
    for (int i = 0; i < 8; i++) {
        g->morphTarget[0].verts[i] = {i & 1 ? hx : -hx, i & 2 ? h : 0.0f, i & 4 ? hz : -hz};
        g->preLitLum[i] = colour;
    }
    const RwUInt16 faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    RpMaterial *material = RpMaterialCreate();
    for (int f = 0; f < 6; f++) {
        RpGeometryTriangleSetVertexIndices(g, &g->triangles[f * 2], faces[f][0], faces[f][1], faces[f][2]);
        RpGeometryTriangleSetVertexIndices(g, &g->triangles[f * 2 + 1], faces[f][0], faces[f][2], faces[f][3]);
        RpGeometryTriangleSetMaterial(g, &g->triangles[f * 2], material);
        RpGeometryTriangleSetMaterial(g, &g->triangles[f * 2 + 1], material);
    }
    RpMaterialDestroy(material);
    RpGeometryUnlock(g);
    RpAtomic *atomic = RpAtomicCreate();
    RpAtomicSetGeometry(atomic, g, 0);
    RpGeometryDestroy(g);
    RpAtomicSetFrame(atomic, RwFrameCreate());
    return atomic;
}

void DestroyFigure(RpAtomic *atomic)
{
    RwFrame *frame = RpAtomicGetFrame(atomic);
    RpAtomicSetFrame(atomic, nullptr);
    RwFrameDestroy(frame);
    RpAtomicDestroy(atomic);
}

class CourtShadowsGLTest : public ::testing::Test {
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
        ASSERT_TRUE(RwImageRegisterImageFormat("png", RtPNGImageRead, RtPNGImageWrite));
        ASSERT_TRUE(gc_DataPak.OpenArchive(OSTELIN_TEST_DATAPAK));
        ASSERT_TRUE(gc_PatchPak.OpenArchive(
            BuildPak(m_Folder, "PATCH.PAK", {{"ARENAS\\LIGHTS4\\COURT.INF", kFourLights}}).c_str()));
        ASSERT_TRUE(PakInstallEngineFileFunctions());

        m_Camera = RwCameraCreate();
        RwFrame *frame = RwFrameCreate();
        RwCameraSetFrame(m_Camera, frame);
        m_Raster = RwRasterCreate(kWidth, kHeight, 0, rwRASTERTYPECAMERA);
        m_ZRaster = RwRasterCreate(kWidth, kHeight, 0, rwRASTERTYPEZBUFFER);
        RwCameraSetRaster(m_Camera, m_Raster);
        RwCameraSetZRaster(m_Camera, m_ZRaster);
        const RwV2d window = {0.3f * kWidth / kHeight, 0.3f};
        RwCameraSetViewWindow(m_Camera, &window);
        RwCameraSetNearClipPlane(m_Camera, 0.5f);
        RwCameraSetFarClipPlane(m_Camera, 200.0f);
        m_View.camera = m_Camera;

        m_Court = std::make_unique<CCourt>();
        m_Court->SetHost(&m_Host);
        m_Court->SetView(&m_View);
        CShadow::SetCourt(m_Court.get());
        s_ScreenCamera = m_Camera;
        SetAnimCharScreenCamera(ScreenCamera);
    }
    void TearDown() override
    {
        SetAnimCharScreenCamera(nullptr);
        m_Player.Destroy();
        m_PlayerFile.Destroy();
        if (m_Kit.GetDictionary()) {
            RwTexDictionarySetCurrent(nullptr);
            m_Kit.Destroy();
        }
        CShadow::SetCourt(nullptr);
        if (m_Court) {
            m_Court->DestroyBallLights();
            m_Court->Destroy();
            m_Court->UnloadOfficials();
        }
        m_Court.reset();
        gc_Clumps.UnloadAll();
        RwFrame *frame = RwCameraGetFrame(m_Camera);
        RwCameraSetFrame(m_Camera, nullptr);
        RwCameraSetRaster(m_Camera, nullptr);
        RwCameraSetZRaster(m_Camera, nullptr);
        RwCameraDestroy(m_Camera);
        RwFrameDestroy(frame);
        RwRasterDestroy(m_Raster);
        RwRasterDestroy(m_ZRaster);
        PakRestoreEngineFileFunctions();
        gc_PatchPak.CloseArchive();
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

    void LookAt(RwV3d eye, RwV3d target)
    {
        RwFrame *frame = RwCameraGetFrame(m_Camera);
        RwMatrix *m = RwFrameGetMatrix(frame);
        RwV3d at = {target.x - eye.x, target.y - eye.y, target.z - eye.z}, right, up;
        RwV3dNormalize(&at, &at);
        const RwV3d worldUp = {0, 1, 0};
        RwV3dCrossProduct(&right, &worldUp, &at);
        RwV3dNormalize(&right, &right);
        RwV3dCrossProduct(&up, &at, &right);
        m->right = right, m->up = up, m->at = at, m->pos = eye;
        RwMatrixUpdate(m);
        RwFrameUpdateObjects(frame);
    }

    // The demo player (the file's first character, a skinned figure of
    // Newmoves.chr) at m_Position turned to heading, showing seq at time t,
    // with its texture shadows made for the court's lights and posed.
    bool MakePlayer(const char *seq, float t, float heading)
    {
        if (!m_PlayerFile.Read("Newmoves.chr", true, true, false, "TEXTURES\\PHIGH\\"))
            return false;
        m_Player.SetCharFile(&m_PlayerFile);
        m_Player.SetCastsShadows(true);
        m_Player.SetCharacter(0);
        if (!m_Player.HasAtomics())
            return false;
        m_Player.SetPosition(m_Position.x, m_Position.y, m_Position.z);
        m_Player.SetCurrentRotation(heading);
        m_Player.SetTargetRotation(heading, 0.0f);
        m_Player.SetAnim(m_PlayerFile.FindSequence(seq), t, 1.0f, 0.0f, 0.0f, 0.0f);
        m_Player.Play(1);
        m_Player.Process(kFrameTime);
        m_Player.Stop();
        return true;
    }
    // Roster kit n ("kit<n>", the pictures FSHIRT<n> to NECK<n>) read into a
    // dictionary of its own.
    bool LoadKit(int n)
    {
        m_Kit.SetName(("kit" + std::to_string(n)).c_str(), nullptr);
        for (int i = 0; i < CHAR_BODY_NAMES; i++)
            m_Kit.SetBodyTextureName(i, (kKitParts[i] + std::to_string(n)).c_str());
        if (!m_Kit.Create())
            return false;
        RwTexDictionary *current = RwTexDictionaryGetCurrent();
        RwTexDictionarySetCurrent(m_Kit.GetDictionary());
        RwImageSetPath("TEXTURES\\PHIGH\\");
        int read = 0;
        for (int i = 0; i < CHAR_BODY_NAMES; i++)
            read += RwTextureRead(m_Kit.GetBodyTextureName(i), nullptr) != nullptr;
        RwTexDictionarySetCurrent(current);
        return read == CHAR_BODY_NAMES;
    }
    const CCharShadows &Shadows() const { return m_Player.GetTextureShadows(); }

    // One frame: the arena through its render list, then the player's
    // shadows chosen (-1 none, 4 all) and the player; the back buffer read back.
    std::vector<RwUInt32> Frame(int shadow, bool rasters = false)
    {
        std::vector<RwUInt32> pixels;
        if (!RwCameraBeginUpdate(m_Camera))
            return pixels;
        RwCameraClear(m_Camera, const_cast<RwRGBA *>(&kClear), rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        m_Court->Render(true);
        for (int i = 0; i < Shadows().GetCount(); i++)
            if (shadow == 4 || shadow == i)
                Shadows().GetShadow(i)->Render(&m_Position, Shadows().GetCount() > 1);
        m_Player.Render();
        if (rasters)
            DrawRasters();
        RwCameraEndUpdate(m_Camera);
        pixels = ReadBackBuffer();
        return pixels;
    }
    // The four shadow rasters along the top of the picture, 96 pixels each.
    void DrawRasters()
    {
        RwRenderStateSet(rwRENDERSTATEZTESTENABLE, (void *)0);
        RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, (void *)0);
        for (int i = 0; i < Shadows().GetCount(); i++) {
            RwRenderStateSet(rwRENDERSTATETEXTURERASTER, Shadows().GetShadow(i)->GetRaster());
            const float x0 = 8.0f + 104.0f * (float)i, y0 = 8.0f, s = 96.0f;
            RwIm2DVertex v[4] = {};
            const float corners[4][4] = {{x0, y0, 0, 0}, {x0, y0 + s, 0, 1}, {x0 + s, y0, 1, 0}, {x0 + s, y0 + s, 1, 1}};
            for (int c = 0; c < 4; c++) {
                v[c].x = corners[c][0], v[c].y = corners[c][1], v[c].u = corners[c][2], v[c].v = corners[c][3];
                v[c].z = RwIm2DGetNearScreenZ();
                v[c].rhw = 1.0f / RwCameraGetNearClipPlane(m_Camera);
                v[c].emissiveColor = 0xFFFFFFFFu;
            }
            RwIm2DRenderPrimitive(rwPRIMTYPETRISTRIP, v, 4);
        }
        RwRenderStateSet(rwRENDERSTATETEXTURERASTER, nullptr);
        RwRenderStateSet(rwRENDERSTATEZTESTENABLE, (void *)1);
    }
    bool Save(const std::vector<RwUInt32> &pixels, const char *path) const
    {
        PakRestoreEngineFileFunctions();
        RwImage *image = RwImageCreate(kWidth, kHeight, 32);
        bool written = false;
        if (image && RwImageAllocatePixels(image)) {
            for (int y = 0; y < kHeight; y++)
                for (int x = 0; x < kWidth; x++) {
                    const RwUInt32 c = pixels[(size_t)y * kWidth + (size_t)x];
                    RwUInt8 *p = image->cpPixels + (size_t)y * image->stride + 4 * (size_t)x;
                    p[0] = (RwUInt8)Channel(c, 16), p[1] = (RwUInt8)Channel(c, 8), p[2] = (RwUInt8)Channel(c, 0), p[3] = 255;
                }
            written = RtPNGImageWrite(image, path) != nullptr;
        }
        if (image)
            RwImageDestroy(image);
        PakInstallEngineFileFunctions();
        return written;
    }

    TempFolder m_Folder;
    HWND m_Window{};
    RwCamera *m_Camera = nullptr;
    RwRaster *m_Raster = nullptr, *m_ZRaster = nullptr;
    GLCourtView m_View;
    FakeCourtHost m_Host;
    std::unique_ptr<CCourt> m_Court;
    CCharFile m_PlayerFile;
    CAnimChar m_Player;
    CCharTexDictionary m_Kit;
    RwV3d m_Position = {1.5f, 0.0f, -4.0f};
};

// The application's part of a frame: the player's shadows in the shadows pass.
class PlayerHost : public ICourtDrawHost {
  public:
    CAnimChar *player = nullptr;
    bool drawShadows = true;
    // A singles match on screen with every official, no ball drawn.
    bool IsReplaying() override { return false; }
    bool IsSplitScreen() override { return false; }
    bool LineJudgeDetail() override { return true; }
    bool BallBoyDetail() override { return true; }
    bool UmpireDetail() override { return true; }
    bool CameraFlashDebug() override { return false; }
    int GetScreenWidth() override { return 640; }
    int GetScreenHeight() override { return 448; }
    void RenderBalls() override {}
    void RenderPlayerShotDebug() override {}
    bool IsSingles() override { return true; }
    bool IsGameOnscreen() override { return true; }
    void QuietenCrowd() override {}
    bool IsCommentaryBusy() override { return false; }
    bool IsStreamLoading() override { return false; }
    bool GetLocalTime(int *hours, int *minutes) override { return CourtLocalTime(hours, minutes); }

    void RenderPlayerShadows() override
    {
        if (drawShadows && player)
            player->RenderShadow();
    }
};

CAnimChar *OfficialAt(CCourt &court, int kind, int index)
{
    switch (kind) {
    case okLINEJUDGE: return court.GetLineJudge(index);
    case okBALLBOY: return court.GetBallBoy(index);
    case okUMPIRE: return court.GetUmpire();
    default: return nullptr;
    }
}

// The render list's officials entries drawing each official as a character:
// its body, and its texture shadows in the shadows pass.
void DrawOfficialsAsCharacters(CCourt &court)
{
    court.Passes().renderOfficial = [](CCourt &c, int kind, int index) {
        if (CAnimChar *official = OfficialAt(c, kind, index))
            official->CAnimChar::Render();
    };
    court.Passes().renderOfficialShadow = [](CCourt &c, int kind, int index) {
        if (CAnimChar *official = OfficialAt(c, kind, index))
            official->CAnimChar::RenderShadow();
    };
}

} // namespace

// BRITAIN as a match shows it, from high behind the near baseline: its render
// list (world, floor, lines, door, posts, the cloud layer), the officials and
// the demo player in roster kit 2 with their shadows from the arena's two
// lights, and a lens flare over the stand. The arena plays at night and has
// no sun flare of its own: the test gives it one where a day arena's sun
// would stand, so the court's flare pass draws over the finished court.
TEST_F(CourtShadowsGLTest, BritainWithItsCharactersShadowsCloudsAndFlare)
{
    m_Court->LoadOfficials();
    ASSERT_TRUE(m_Court->Load("BRITAIN", true));
    ASSERT_EQ(m_Court->GetNumLights(), 2);
    ASSERT_EQ(m_Court->GetLensFlareCount(), 0) << "a night arena has no sun to flare";
    m_Court->AddLensFlare(18.0f, 25.0f, 18.0f);
    ASSERT_EQ(m_Court->GetOfficialCount(), 11);
    m_Court->SetCamera(m_Camera);
    DrawOfficialsAsCharacters(*m_Court);
    // The first frame of the officials builds their models and shadows.
    m_Court->UpdateOfficials(kFrameTime);
    m_Position = {-2.0f, 0.0f, -3.0f};
    ASSERT_TRUE(MakePlayer("serve", 0.6f, -145.0f));
    ASSERT_EQ(Shadows().GetCount(), 2);
    ASSERT_TRUE(LoadKit(2));
    PlayerHost host;
    host.player = &m_Player;
    m_Court->SetDrawHost(&host);
    COnscreen onscreen;
    onscreen.Initialise(kWidth, kHeight, m_Camera);
    m_Court->SetOnscreen(&onscreen);
    const RwV2d window = {0.55f * kWidth / kHeight, 0.55f};
    RwCameraSetViewWindow(m_Camera, &window);
    LookAt({1.0f, 4.0f, -15.0f}, {2.0f, 5.5f, 0.0f});

    // Every character's shadow rasters; the clears of shadow cameras counted.
    std::vector<CAnimChar *> characters = {&m_Player};
    int castingShadows = 0;
    for (int i = 0; i < m_Court->GetOfficialCount(); i++) {
        CAnimChar *official = m_Court->GetOfficial(i);
        ASSERT_TRUE(official->HasAtomics()) << i;
        characters.push_back(official);
        castingShadows += official->GetTextureShadows().GetCount();
    }
    EXPECT_EQ(castingShadows, 10 * 2) << "judges and ball boys cast two shadows each, the umpire none";
    auto updateShadows = [&] {
        D3D8TestClearCalls();
        D3D8TestRecord(true);
        int updated = 0;
        for (CAnimChar *c : characters)
            updated += c->UpdateShadows() ? 1 : 0;
        D3D8TestRecord(false);
        return std::make_pair(updated, (int)D3D8TestCountCalls(D3D8CALL_CLEAR));
    };
    EXPECT_EQ(updateShadows(), std::make_pair(11, 22)) << "new characters render once";
    EXPECT_EQ(updateShadows(), std::make_pair(0, 0)) << "nobody moved";
    m_Player.Play(1);
    m_Player.Process(kFrameTime);
    m_Player.Stop();
    EXPECT_EQ(updateShadows(), std::make_pair(1, 2)) << "only the player moved";
    m_Player.Process(kFrameTime);
    EXPECT_EQ(updateShadows(), std::make_pair(0, 0)) << "the player stopped";

    // Frames with and without the player's body, kit and shadows; the flares come last.
    auto frame = [&](bool body, bool shadows, bool flares) {
        host.drawShadows = shadows;
        std::vector<RwUInt32> pixels;
        if (!RwCameraBeginUpdate(m_Camera))
            return pixels;
        RwCameraClear(m_Camera, const_cast<RwRGBA *>(&kClear), rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        m_Court->Render(false);
        if (body)
            m_Player.Render();
        if (flares)
            m_Court->RenderLensFlare();
        RwCameraEndUpdate(m_Camera);
        return ReadBackBuffer();
    };
    const RwMatrix *view = RwCameraGetViewMatrix(m_Camera);
    auto screen = [&](RwV3d p, int *x, int *y) {
        RwV3dTransformPoints(&p, &p, 1, view);
        *x = (int)(p.x / p.z * kWidth), *y = (int)(p.y / p.z * kHeight);
    };
    auto differing = [](const std::vector<RwUInt32> &a, const std::vector<RwUInt32> &b, int x0, int y0, int x1,
                        int y1) {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(kHeight, y1); y++)
            for (int x = std::max(0, x0); x < std::min(kWidth, x1); x++)
                n += a[(size_t)y * kWidth + (size_t)x] != b[(size_t)y * kWidth + (size_t)x];
        return n;
    };
    int fx = 0, fy = 0, hx = 0, hy = 0;
    screen(m_Position, &fx, &fy);
    screen({m_Position.x, m_Position.y + 1.8f, m_Position.z}, &hx, &hy);
    // The clouds move a step each frame: pixels they change between the
    // frames before and after are left out.
    const std::vector<RwUInt32> before = frame(false, false, false);
    const std::vector<RwUInt32> ownTextures = frame(true, false, false);
    m_Player.SetTexDictionary(0, &m_Kit);
    const std::vector<RwUInt32> kit = frame(true, false, false);
    const std::vector<RwUInt32> shaded = frame(false, true, false);
    const std::vector<RwUInt32> bare = frame(false, false, false);
    ASSERT_EQ(bare.size(), (size_t)kWidth * kHeight);
    for (const auto *pixels : {&before, &ownTextures, &kit, &shaded})
        ASSERT_EQ(pixels->size(), bare.size());
    // The body covers its place between feet and head; the kit changes it.
    const int x0 = std::min(fx, hx) - 20, x1 = std::max(fx, hx) + 20, y0 = std::min(fy, hy), y1 = std::max(fy, hy);
    EXPECT_GT(differing(bare, ownTextures, x0, y0, x1, y1), 100) << "the body is drawn at " << fx << ", " << fy;
    EXPECT_GT(differing(ownTextures, kit, x0, y0, x1, y1), 50) << "the kit's textures are on it";
    EXPECT_EQ(m_Player.GetCurrentTexture(), 1) << "the kit picture's one material counted in one draw";
    // Near the feet the shadows only darken: the cloud layer is added over the
    // floor after them (the exact darkening is checked under four lights).
    int darkened = 0, brightened = 0;
    for (int y = std::max(0, fy - 60); y < std::min(kHeight, fy + 60); y++)
        for (int x = std::max(0, fx - 80); x < std::min(kWidth, fx + 80); x++) {
            const size_t p = (size_t)y * kWidth + (size_t)x;
            if (bare[p] == shaded[p] || before[p] != bare[p])
                continue;
            bool darker = true;
            for (int shift : {16, 8, 0})
                darker = darker && Channel(shaded[p], shift) <= Channel(bare[p], shift);
            darkened += darker;
            brightened += !darker;
        }
    EXPECT_GT(darkened, 50) << fx << ", " << fy;
    EXPECT_LE(brightened, darkened / 50);

    // The flare of the first source: after five frames on screen it is at
    // full strength, its first element centred on the source.
    int sx = 0, sy = 0;
    RwV3d source;
    RwV3dTransformPoints(&source, &m_Court->GetLensFlare(0), 1, view);
    ASSERT_GT(source.z, 0.0f);
    screen(m_Court->GetLensFlare(0), &sx, &sy);
    ASSERT_TRUE(sx > 8 && sx < kWidth - 8 && sy > 8 && sy < kHeight - 8) << sx << ", " << sy;
    std::vector<RwUInt32> picture;
    for (int i = 0; i < 5; i++)
        picture = frame(true, true, true);
    EXPECT_FLOAT_EQ(m_Court->GetLensFlareIntensity(0), 1.0f);
    const std::vector<RwUInt32> unflared = frame(true, true, false);
    auto brightness = [](RwUInt32 p) { return Channel(p, 16) + Channel(p, 8) + Channel(p, 0); };
    const size_t at = (size_t)sy * kWidth + (size_t)sx;
    EXPECT_GT(brightness(picture[at]), brightness(unflared[at]) + 60) << "the flare brightens its source";
    EXPECT_TRUE(Save(picture, OSTELIN_COURT_DEMO_PNG));
    m_Court->SetOnscreen(&gc_Onscreen);
    m_Court->SetDrawHost(nullptr);
}

// Two players of the one demo body in roster kits of their own, set up as a
// match sets them up (the body's character given each kit in turn, the
// figure built when its character is loaded) and again for the next match:
// each figure shows its own kit's shirt colour, though the body's character
// reads the kit it was given last and both figures share its material.
TEST_F(CourtShadowsGLTest, TwoPlayersOfOneBodyShowTheirOwnShirts)
{
    ASSERT_TRUE(m_PlayerFile.Read("Newmoves.chr", true, true, false, "TEXTURES\\PHIGH\\"));
    CCharacterData *body = m_PlayerFile.GetCharacter(0);
    ASSERT_TRUE(body != nullptr && body->IsLoaded());
    // Roster kits 1 to 3: red, blue and green shirts.
    struct Kit {
        CCharTexDictionary low, high;
    } kits[3];
    for (int k = 0; k < 3; k++) {
        const std::string n = std::to_string(k + 1);
        kits[k].low.SetName(("kit" + n + "l").c_str(), nullptr);
        kits[k].high.SetName(("kit" + n).c_str(), nullptr);
        for (int i = 0; i < CHAR_BODY_NAMES; i++)
            for (CCharTexDictionary *d : {&kits[k].low, &kits[k].high})
                d->SetBodyTextureName(i, (kKitParts[i] + n).c_str());
    }
    const int shirtChannel[3] = {16, 0, 8}; // the channel each kit's shirt is strongest in
    LookAt({0.0f, 1.3f, -4.5f}, {0.0f, 1.1f, 0.0f});
    const RwV3d places[2] = {{-0.7f, 0.0f, 0.0f}, {0.7f, 0.0f, 0.0f}};
    const int setUps[2][2] = {{2, 1}, {0, 2}}; // the kit of each figure, by match
    for (int match = 0; match < 2; match++) {
        SCOPED_TRACE(match == 0 ? "first match" : "second match");
        struct Figures {
            CAnimChar f[2];
            ~Figures()
            {
                for (CAnimChar &figure : f)
                    figure.Destroy();
            }
        } built;
        CAnimChar(&figures)[2] = built.f;
        for (int f = 0; f < 2; f++) {
            // As a player is given its roster record, then built.
            Kit &kit = kits[setUps[match][f]];
            body->SetTexDictionary(&kit.low, 0);
            body->SetTexDictionary(&kit.high, 1);
            CAnimChar &figure = figures[f];
            figure.SetTexDictionary(0, &kit.low);
            figure.SetTexDictionary(1, &kit.high);
            figure.SetTexDictionaryIndex(1);
            figure.SetCharFile(&m_PlayerFile);
            figure.SetCharacter(0);
            ASSERT_TRUE(figure.HasAtomics());
            figure.SetPosition(places[f].x, places[f].y, places[f].z);
            figure.SetCurrentRotation(180.0f);
            figure.SetTargetRotation(180.0f, 0.0f);
            figure.SetAnim(m_PlayerFile.FindSequence("serve"), 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
            figure.Play(1);
            figure.Process(kFrameTime);
            figure.Stop();
        }
        auto frame = [&](bool drawn) {
            std::vector<RwUInt32> pixels;
            if (!RwCameraBeginUpdate(m_Camera))
                return pixels;
            RwCameraClear(m_Camera, const_cast<RwRGBA *>(&kClear), rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
            if (drawn)
                for (CAnimChar &figure : figures)
                    figure.Render();
            RwCameraEndUpdate(m_Camera);
            return ReadBackBuffer();
        };
        const std::vector<RwUInt32> bare = frame(false), drawn = frame(true);
        ASSERT_EQ(drawn.size(), (size_t)kWidth * kHeight);
        ASSERT_EQ(bare.size(), drawn.size());
        const RwMatrix *view = RwCameraGetViewMatrix(m_Camera);
        for (int f = 0; f < 2; f++) {
            SCOPED_TRACE("figure " + std::to_string(f));
            // The chest: the pixels the figure covers there, each counted for its strongest channel.
            RwV3d chest = {places[f].x, 1.25f, places[f].z};
            RwV3dTransformPoints(&chest, &chest, 1, view);
            const int cx = (int)(chest.x / chest.z * kWidth), cy = (int)(chest.y / chest.z * kHeight);
            int strongest[3] = {};
            for (int y = cy - 6; y <= cy + 6; y++)
                for (int x = cx - 6; x <= cx + 6; x++) {
                    const size_t p = (size_t)y * kWidth + (size_t)x;
                    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight || drawn[p] == bare[p])
                        continue;
                    int best = 0;
                    for (int k = 1; k < 3; k++)
                        if (Channel(drawn[p], shirtChannel[k]) > Channel(drawn[p], shirtChannel[best]))
                            best = k;
                    strongest[best]++;
                }
            const int own = setUps[match][f];
            EXPECT_GT(strongest[own], 100) << "kit " << own + 1 << " at " << cx << ", " << cy << ": " << strongest[0]
                                           << " red, " << strongest[1] << " blue, " << strongest[2] << " green";
        }
    }
    m_PlayerFile.Destroy();
    for (Kit &kit : kits)
        for (CCharTexDictionary *d : {&kit.low, &kit.high})
            EXPECT_EQ(d->GetRefCount(), 0) << d->GetName();
}

TEST_F(CourtShadowsGLTest, FourLightsGiveFourShadowsThatDarkenTheFloorByTheirDarkness)
{
    ASSERT_TRUE(m_Court->Load("LIGHTS4", true));
    ASSERT_EQ(m_Court->GetNumLights(), 4);
    m_Court->SetCamera(m_Camera);
    ASSERT_TRUE(MakePlayer("serve", 0.6f, 180.0f));
    ASSERT_EQ(Shadows().GetCount(), 4);
    ASSERT_TRUE(m_Player.UpdateShadows());
    // The copy, drawn blended into the masks, shares the body's materials:
    // they are opaque again.
    RpGeometry *body = RpAtomicGetGeometry(m_Player.GetAtomic(0));
    for (int m = 0; m < RpGeometryGetNumMaterials(body); m++)
        EXPECT_EQ(RpMaterialGetColor(RpGeometryGetMaterial(body, m))->alpha, 255) << "material " << m;
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(Shadows().GetShadow(i)->GetSize(), 64);
        // Ambient 0.3 and three other lights of 0.8 against one of 0.8.
        EXPECT_EQ(Shadows().GetShadow(i)->GetDarkness(), 95) << i;
    }

    LookAt({m_Position.x + 2.0f, 6.0f, m_Position.z - 9.0f}, {m_Position.x, 0.3f, m_Position.z});
    const std::vector<RwUInt32> floor = Frame(-1);
    ASSERT_EQ(floor.size(), (size_t)kWidth * kHeight);
    for (int i = 0; i < 4; i++) {
        const std::vector<RwUInt32> shaded = Frame(i);
        ASSERT_EQ(shaded.size(), floor.size());
        const float keep = 1.0f - (float)(Shadows().GetShadow(i)->GetDarkness() / 3) / 255.0f;
        int darkened = 0, exact = 0, brightened = 0;
        for (size_t p = 0; p < floor.size(); p++) {
            if (shaded[p] == floor[p])
                continue;
            bool darker = true;
            bool matches = true;
            for (int shift : {16, 8, 0}) {
                const int before = Channel(floor[p], shift), after = Channel(shaded[p], shift);
                darker = darker && after <= before;
                matches = matches && std::abs(after - (int)((float)before * keep + 0.5f)) <= 2;
            }
            darkened += darker;
            brightened += !darker;
            exact += matches;
        }
        EXPECT_EQ(brightened, 0) << "shadow " << i;
        EXPECT_GT(darkened, 100) << "shadow " << i << " darkens a patch of floor";
        // The mask's edges are filtered; most of the patch is the full darkening.
        EXPECT_GT(exact, darkened * 6 / 10) << "shadow " << i << ": " << exact << " of " << darkened;
    }
    const std::vector<RwUInt32> picture = Frame(4, true);
    EXPECT_TRUE(Save(picture, OSTELIN_COURT_SHADOWS_PNG));
}

// A shadow whose raster the device cannot make (even after the driver frees
// what it can and tries again) holds nothing and does nothing.
TEST_F(CourtShadowsGLTest, ADeviceThatRefusesTheRasterLeavesNoShadow)
{
    ASSERT_TRUE(m_Court->Load("LIGHTS4", true));
    RpAtomic *copy = MakeFigure({0, 0, 0, 255});
    RpWorld *world = m_Court->GetWorld();
    const int live = D3D8TestLiveObjects();
    D3D8TestFailNext(D3D8TEST_FAIL_CREATE_RESOURCE, D3DERR_OUTOFVIDEOMEMORY, 0, 1000);
    CShadow shadow;
    const bool made = shadow.Create(world, copy, m_Court->GetLight(0, nullptr), 64);
    const int refused = 1000 - D3D8TestPendingFailures(D3D8TEST_FAIL_CREATE_RESOURCE);
    D3D8TestFailNext(D3D8TEST_FAIL_CREATE_RESOURCE, D3D_OK, 0, 0);
    EXPECT_GT(refused, 0);
    EXPECT_FALSE(made);
    EXPECT_FALSE(shadow.IsReady());
    EXPECT_EQ(shadow.GetRaster(), nullptr);
    EXPECT_EQ(shadow.GetCamera(), nullptr);
    EXPECT_FALSE(shadow.Update(RpAtomicGetFrame(copy), &m_Position));
    shadow.Render(&m_Position, false);
    shadow.Destroy();
    EXPECT_EQ(D3D8TestLiveObjects(), live);
    // With the device willing again the same shadow is made.
    EXPECT_TRUE(shadow.Create(world, copy, m_Court->GetLight(0, nullptr), 64));
    shadow.Destroy();
    DestroyFigure(copy);
}

namespace {

// Shadows for the court's lights cast by a copy of the character's own
// figure, as a file without a character "shadow" makes them, posed as the
// character stands.
bool CastByOwnFigure(CCharShadows &set, CCharFile &file, int character, CAnimChar &figure, CCourt &court)
{
    CCharacterData *record = file.GetCharacter(character);
    RpAtomic *copy = record ? RpAtomicClone(figure.GetAtomic(0)) : nullptr;
    RwFrame *frame = copy ? record->CloneFrameHierarchy() : nullptr;
    if (!frame) {
        if (copy)
            RpAtomicDestroy(copy);
        return false;
    }
    const RwV3d stand = {2.0f, 0.0f, 2.0f};
    RwFrameTranslate(frame, &stand, rwCOMBINEREPLACE);
    RpAtomicSetFrame(copy, frame);
    RpHAnimHierarchy *hierarchy = record->CreateHierarchy(frame, true);
    if (hierarchy)
        RpSkinAtomicSetHAnimHierarchy(copy, hierarchy);
    if (!set.SetCopy(copy, hierarchy))
        return false;
    for (int i = 0; i < court.GetNumLights(); i++)
        set.AddShadow(court.GetLight(i, nullptr), ShadowRasterSize(court.GetNumLights()));
    set.TakePose(figure.GetSkinHierarchy(), 0.0f, RwV3d{1.0f, 1.0f, 1.0f});
    set.MarkDirty();
    return set.UpdateShadows(figure.GetFrame(), figure.GetPosition());
}

// What a shadow raster covers (its mask is white where the copy stands), row by row.
std::vector<bool> Covered(CShadow *shadow)
{
    std::vector<bool> covered;
    RwRaster *raster = shadow ? shadow->GetRaster() : nullptr;
    const RwUInt8 *pixels = raster && RwRasterGetDepth(raster) == 32 ? RwRasterLock(raster, 0, rwRASTERLOCKREAD) : nullptr;
    if (!pixels)
        return covered;
    const int size = RwRasterGetWidth(raster), stride = RwRasterGetStride(raster);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++)
            covered.push_back(pixels[y * stride + 4 * x + 1] > 127);
    RwRasterUnlock(raster);
    return covered;
}

int Draws()
{
    return (int)(D3D8TestCountCalls(D3D8CALL_DRAWPRIMITIVE) + D3D8TestCountCalls(D3D8CALL_DRAWINDEXEDPRIMITIVE) +
                 D3D8TestCountCalls(D3D8CALL_DRAWPRIMITIVEUP) + D3D8TestCountCalls(D3D8CALL_DRAWINDEXEDPRIMITIVEUP));
}

} // namespace

// A player's shadow is cast by the players' file's character "shadow", a
// figure of positions only (no normals or texture, fewer vertices than a
// body), drawn at once into each raster like a copy of the player's
// own figure. Both bodies, in poses of a run, a serve and a forehand, cast
// what a copy of their own figure casts, but for single pixels along the
// edges (the shadow figure's girth lies between the bodies').
TEST_F(CourtShadowsGLTest, ThePlayersShadowFigureCastsWhatACopyOfEachBodyWould)
{
    ASSERT_TRUE(m_Court->Load("BRITAIN", true));
    ASSERT_EQ(m_Court->GetNumLights(), 2);
    ASSERT_TRUE(m_PlayerFile.Read("Newmoves.chr", true, true, false, "TEXTURES\\PHIGH\\"));
    const int shadowCharacter = m_PlayerFile.FindCharacter("shadow");
    ASSERT_GE(shadowCharacter, 0);
    const struct {
        const char *seq;
        float t, heading;
    } poses[] = {{"run", 0.2f, 90.0f}, {"serve", 0.6f, -145.0f}, {"serve", 1.6f, 30.0f}, {"forehand", 0.4f, 180.0f}};
    for (const char *body : {"plbodyA", "plbodyB"})
        for (const auto &pose : poses) {
            SCOPED_TRACE(std::string(body) + " " + pose.seq + " at " + std::to_string(pose.t));
            CAnimChar player;
            player.SetCharFile(&m_PlayerFile);
            player.SetCastsShadows(true);
            player.SetCharacter(m_PlayerFile.FindCharacter(body));
            ASSERT_TRUE(player.HasAtomics());
            player.SetPosition(m_Position.x, m_Position.y, m_Position.z);
            player.SetCurrentRotation(pose.heading);
            player.SetTargetRotation(pose.heading, 0.0f);
            player.SetAnim(m_PlayerFile.FindSequence(pose.seq), pose.t, 1.0f, 0.0f, 0.0f, 0.0f);
            player.Play(1);
            player.Process(kFrameTime);
            player.Stop();
            const CCharShadows &cast = player.GetTextureShadows();
            ASSERT_EQ(cast.GetCopyCharacter(), shadowCharacter);
            ASSERT_EQ(cast.GetCount(), 2);

            D3D8TestClearCalls();
            D3D8TestRecord(true);
            ASSERT_TRUE(player.UpdateShadows());
            const int figureDraws = Draws();
            D3D8TestClearCalls();
            CCharShadows own;
            ASSERT_TRUE(CastByOwnFigure(own, m_PlayerFile, m_PlayerFile.FindCharacter(body), player, *m_Court));
            const int ownDraws = Draws();
            D3D8TestRecord(false);
            // Each raster: the figure, then the mask's inversion.
            EXPECT_EQ(figureDraws, 2 * (1 + 1));
            EXPECT_EQ(ownDraws, 2 * (1 + 1));
            const RpGeometry *figure = RpAtomicGetGeometry(cast.GetCopy());
            EXPECT_EQ(RpGeometryGetFlags(figure) & (rpGEOMETRYNORMALS | rpGEOMETRYTEXTURED), 0);
            EXPECT_LT(RpGeometryGetNumVertices(figure), RpGeometryGetNumVertices(RpAtomicGetGeometry(player.GetAtomic(0))));
            RpGeometry *geometry = RpAtomicGetGeometry(player.GetAtomic(0));
            for (int m = 0; m < RpGeometryGetNumMaterials(geometry); m++)
                EXPECT_EQ(RpMaterialGetColor(RpGeometryGetMaterial(geometry, m))->alpha, 255)
                    << "the copy drew the body's material " << m << " blended and gave it back opaque";

            for (int s = 0; s < 2; s++) {
                const std::vector<bool> a = Covered(cast.GetShadow(s)), b = Covered(own.GetShadow(s));
                const int size = cast.GetShadow(s)->GetSize();
                ASSERT_EQ(a.size(), (size_t)size * size);
                ASSERT_EQ(b.size(), a.size());
                int covered = 0, differing = 0, inside = 0;
                for (int y = 0; y < size; y++)
                    for (int x = 0; x < size; x++) {
                        const size_t p = (size_t)y * size + (size_t)x;
                        covered += b[p];
                        if (a[p] == b[p])
                            continue;
                        differing++;
                        // A differing pixel off both masks' edges: all its neighbours agree with it in each.
                        bool edge = false;
                        for (int dy = -1; dy <= 1; dy++)
                            for (int dx = -1; dx <= 1; dx++) {
                                const int nx = x + dx, ny = y + dy;
                                if (nx < 0 || ny < 0 || nx >= size || ny >= size)
                                    continue;
                                const size_t n = (size_t)ny * size + (size_t)nx;
                                edge = edge || b[n] != b[p] || a[n] != a[p];
                            }
                        inside += !edge;
                    }
                EXPECT_GT(covered, 100) << "shadow " << s;
                EXPECT_EQ(inside, 0) << "shadow " << s;
                EXPECT_LE(differing, covered / 8) << "shadow " << s;
            }
            own.Destroy();
            player.Destroy();
        }
}
