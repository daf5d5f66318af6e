// The arena's officials drawn for real on the OpenGL back end: BRITAIN from
// the built DATAPC.PAK seen from the umpire's side, the line judges leaning,
// the ball boys at their posts and a red out mark, every official drawn where
// its bones are (something of it within 2 pixels of its projected head);
// then a puff of clay dust on FRANCE's clay. The picture is kept for the docs.
// Seen from straight above, each line judge's and ball boy's shadow alone is
// soft or shaped like him, never a hard square; seen from in front, each
// official is drawn with his head.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Clumps.h"
#include "Court.h"
#include "FakeCourtHost.h"
#include "GameRand.h"
#include "BallBoy.h"
#include "LineJudge.h"
#include "Official.h"
#include "Onscreen.h"
#include "PakEngineFiles.h"
#include "PakFile.h"
#include "Shadow.h"
#include "ParticleEngine.h"
#include "StandardParticles.h"
#include "d3d8.h"
#include "d3d8_gl.h"
#include "d3d8_testctl.h"
#include "d3d8device.h"
#include "rpcollis.h"
#include "rpprtstd.h"
#include "rpskin.h"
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
constexpr RwRGBA kClear = {12, 14, 30, 255};

void DropTrace(const char *) {}
void DropMessage(RwDebugType, const RwChar *) {}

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

RwCamera *s_ScreenCamera = nullptr;
RwCamera *ScreenCamera() { return s_ScreenCamera; }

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

class CourtOfficialsGLTest : public ::testing::Test {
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
                    RpSplinePluginAttach() && RpCollisionPluginAttach() && RpPTankPluginAttach() &&
                    RpPrtStdPluginAttach());
        ASSERT_TRUE(RwEngineOpen(&m_Window));
        ASSERT_TRUE(RwEngineStart());
        ASSERT_TRUE(RwImageRegisterImageFormat("bmp", RtBMPImageRead, RtBMPImageWrite));
        ASSERT_TRUE(RwImageRegisterImageFormat("png", RtPNGImageRead, RtPNGImageWrite));
        ASSERT_TRUE(gc_DataPak.OpenArchive(OSTELIN_TEST_DATAPAK));
        ASSERT_TRUE(PakInstallEngineFileFunctions());
        UseStandardParticles();

        m_Camera = RwCameraCreate();
        RwFrame *frame = RwFrameCreate();
        RwCameraSetFrame(m_Camera, frame);
        m_Raster = RwRasterCreate(kWidth, kHeight, 0, rwRASTERTYPECAMERA);
        m_ZRaster = RwRasterCreate(kWidth, kHeight, 0, rwRASTERTYPEZBUFFER);
        RwCameraSetRaster(m_Camera, m_Raster);
        RwCameraSetZRaster(m_Camera, m_ZRaster);
        const RwV2d window = {0.5f * kWidth / kHeight, 0.5f};
        RwCameraSetViewWindow(m_Camera, &window);
        RwCameraSetNearClipPlane(m_Camera, 0.5f);
        RwCameraSetFarClipPlane(m_Camera, 200.0f);
        m_View.camera = m_Camera;

        m_Court = std::make_unique<CCourt>();
        m_Court->SetHost(&m_Host);
        m_Court->SetView(&m_View);
        // The characters draw with this court's view and test their place
        // on the screen with the test's camera.
        CShadow::SetCourt(m_Court.get());
        s_ScreenCamera = m_Camera;
        SetAnimCharScreenCamera(ScreenCamera);
        m_Onscreen.Initialise(kWidth, kHeight, m_Camera);
        m_Court->SetOnscreen(&m_Onscreen);
    }
    void TearDown() override
    {
        if (m_Court) {
            m_Court->SetOnscreen(&gc_Onscreen);
            m_Court->RestoreReplacedTextures();
            m_Court->Destroy();
            m_Court->UnloadOfficials();
        }
        CShadow::SetCourt(nullptr);
        SetAnimCharScreenCamera(nullptr);
        s_ScreenCamera = nullptr;
        m_Court.reset();
        SetParticleEngine(nullptr);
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
    // The screen position of a world point; false behind the camera.
    bool Project(const RwV3d &world, int *x, int *y)
    {
        RwV3d v;
        RwV3dTransformPoints(&v, &world, 1, RwCameraGetViewMatrix(m_Camera));
        if (v.z <= 0.0f)
            return false;
        *x = (int)(v.x / v.z * kWidth);
        *y = (int)(v.y / v.z * kHeight);
        return true;
    }
    std::vector<RwUInt32> Frame(bool officials, bool dust = false)
    {
        if (!RwCameraBeginUpdate(m_Camera))
            return {};
        RwCameraClear(m_Camera, const_cast<RwRGBA *>(&kClear), rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        CourtPasses saved = m_Court->Passes();
        if (!officials) {
            m_Court->Passes().renderOfficial = nullptr;
            m_Court->Passes().renderOfficialShadow = nullptr;
        }
        m_Court->Render(false);
        if (dust)
            m_Court->RenderClayDust();
        m_Court->Passes() = saved;
        RwCameraEndUpdate(m_Camera);
        return ReadBackBuffer();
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
    // Whether a pixel within radius of (x, y) differs between the two frames.
    static bool ChangedNear(const std::vector<RwUInt32> &a, const std::vector<RwUInt32> &b, int x, int y, int radius)
    {
        for (int dy = -radius; dy <= radius; dy++)
            for (int dx = -radius; dx <= radius; dx++) {
                int px = x + dx, py = y + dy;
                if (px < 0 || py < 0 || px >= kWidth || py >= kHeight)
                    continue;
                size_t p = (size_t)py * kWidth + (size_t)px;
                if (a[p] != b[p])
                    return true;
            }
        return false;
    }

    HWND m_Window{};
    RwCamera *m_Camera = nullptr;
    RwRaster *m_Raster = nullptr, *m_ZRaster = nullptr;
    GLCourtView m_View;
    FakeCourtHost m_Host;
    COnscreen m_Onscreen;
    std::unique_ptr<CCourt> m_Court;
};

} // namespace

TEST_F(CourtOfficialsGLTest, OfficialsFromTheUmpiresSideAndClayDust)
{
    GameSrand(3);
    m_Court->LoadOfficials();
    ASSERT_TRUE(m_Court->Load("BRITAIN", true));
    ASSERT_EQ(m_Court->GetOfficialCount(), 11);
    m_Court->SetCamera(m_Camera);
    m_Court->ResetLineJudges();
    m_Court->ResetBallBoys();
    for (int i = 0; i < 4; i++)
        m_Court->UpdateOfficials(1.0f / 60.0f);
    m_Court->SetBallMark(-4.6f, 9.0f, false);
    // From behind and above the umpire's chair, across the court.
    const RwV2d wide = {0.9f * kWidth / kHeight, 0.9f};
    RwCameraSetViewWindow(m_Camera, &wide);
    LookAt({-16.0f, 9.0f, 0.0f}, {0.0f, 0.0f, 0.0f});

    const std::vector<RwUInt32> bare = Frame(false);
    const std::vector<RwUInt32> picture = Frame(true);
    ASSERT_EQ(picture.size(), (size_t)kWidth * kHeight);
    int seen = 0, facingSeen = 0;
    for (int i = 0; i < m_Court->GetOfficialCount(); i++) {
        COfficial *official = m_Court->GetOfficial(i);
        ASSERT_TRUE(official->HasAtomics()) << i;
        RwV3d head;
        ASSERT_TRUE(official->GetHeadPos(&head)) << i;
        int x, y;
        if (!Project(head, &x, &y) || x < 2 || y < 2 || x >= kWidth - 2 || y >= kHeight - 2)
            continue;
        seen++;
        // The demo figures are one-sided quads and the character draws its
        // body with back faces culled: one seen from behind leaves nothing
        // of its own (a blob shadow may still lie there).
        const RwMatrix *ltm = RwFrameGetLTM(official->GetFrame());
        const RwV3d eye = {-16.0f, 9.0f, 0.0f};
        const RwV3d toEye = {eye.x - ltm->pos.x, eye.y - ltm->pos.y, eye.z - ltm->pos.z};
        const bool facing = RwV3dDotProduct(&ltm->at, &toEye) > 0.0f;
        facingSeen += facing ? 1 : 0;
        EXPECT_TRUE(!facing || ChangedNear(bare, picture, x, y, 2)) << "official " << i << " at " << x << ", " << y;
    }
    EXPECT_GE(seen, 8);
    EXPECT_GE(facingSeen, 6);
    // The out mark is red.
    int mx, my;
    ASSERT_TRUE(Project({-4.6f, 0.0f, 9.0f}, &mx, &my));
    const RwUInt32 mark = picture[(size_t)my * kWidth + (size_t)mx];
    EXPECT_GT(Channel(mark, 16), Channel(mark, 8) + 40) << std::hex << mark;
    EXPECT_TRUE(Save(picture, OSTELIN_COURT_OFFICIALS_PNG));

    // A puff of clay dust on FRANCE's clay, seen close.
    m_Court->RestoreReplacedTextures();
    m_Court->Destroy();
    ASSERT_TRUE(m_Court->Load("FRANCE", true));
    ASSERT_EQ(m_Court->GetSurface(), csCLAY);
    ASSERT_TRUE(m_Court->IsClayDustMade());
    m_Court->SetCamera(m_Camera);
    const RwV2d close = {0.5f * kWidth / kHeight, 0.5f};
    RwCameraSetViewWindow(m_Camera, &close);
    LookAt({0.0f, 1.2f, 6.0f}, {0.0f, 0.2f, 3.0f});
    const std::vector<RwUInt32> before = Frame(false, true);
    for (int i = 0; i < 3; i++)
        m_Court->EmitClayDust(0.0f, 0.0f, 3.0f, 1.0f);
    for (int i = 0; i < 10; i++)
        m_Court->UpdateEffects();
    EXPECT_GT(m_Court->GetClayDust()->GetParticleCount(), 0);
    const std::vector<RwUInt32> puff = Frame(false, true);
    int px, py;
    ASSERT_TRUE(Project({0.0f, 0.1f, 3.0f}, &px, &py));
    EXPECT_TRUE(ChangedNear(before, puff, px, py, 30));
    EXPECT_TRUE(Save(puff, OSTELIN_COURT_CLAYDUST_PNG));
}

namespace {

// The shadows pass drawing one official's shadow alone (kind -1: none).
int s_ShadowKind = -1, s_ShadowIndex = -1;
void (*s_RenderOfficialShadow)(CCourt &, int, int) = nullptr;
void OneOfficialsShadow(CCourt &court, int kind, int index)
{
    if (kind == s_ShadowKind && index == s_ShadowIndex)
        s_RenderOfficialShadow(court, kind, index);
}

int Brightness(RwUInt32 p) { return Channel(p, 16) + Channel(p, 8) + Channel(p, 0); }

} // namespace

// Each line judge's and ball boy's shadow, drawn alone as the court's shadows
// pass draws it and seen from 8 m straight above his feet: the patch it
// darkens is soft (fading to its edge) or shaped like him, so the corners of
// the box round the patch are far lighter than its darkest middle. A hard
// square or rectangle is as dark at its corners as in its middle. So also when
// the masks were rendered on frames the driven games draw without pixels (only
// the frames they look at are rasterised): a mask left with its clear alone
// made every close-up they saved show the figures on hard squares.
TEST_F(CourtOfficialsGLTest, EachOfficialsShadowIsSoftOrShapedNeverAHardSquare)
{
    GameSrand(3);
    m_Court->LoadOfficials();
    ASSERT_TRUE(m_Court->Load("BRITAIN", true));
    ASSERT_EQ(m_Court->GetNumLights(), 2) << "line judges and ball boys cast shadows under two lights";
    m_Court->SetCamera(m_Camera);
    m_Court->ResetLineJudges();
    m_Court->ResetBallBoys();
    for (const bool noPixels : {false, true}) {
        SCOPED_TRACE(noPixels ? "masks rendered on frames drawn without pixels" : "every frame drawn");
        for (int i = 0; i < m_Court->GetOfficialCount(); i++)
            m_Court->GetOfficial(i)->MarkShadowDirty();
        D3D8GLDrawNoPixels(noPixels ? TRUE : FALSE);
        // Two updates: the shadows of every other official are rendered each frame.
        for (int i = 0; i < 4; i++) {
            m_Court->UpdateOfficials(1.0f / 60.0f);
            m_Court->UpdateOfficialShadows();
        }
        D3D8GLDrawNoPixels(FALSE);
        const RwV2d window = {0.5f * kWidth / kHeight, 0.5f};
        RwCameraSetViewWindow(m_Camera, &window);
        CourtPasses &passes = m_Court->Passes();
        s_RenderOfficialShadow = passes.renderOfficialShadow;
        ASSERT_NE(s_RenderOfficialShadow, nullptr);
        passes.renderOfficialShadow = OneOfficialsShadow;
        passes.renderOfficial = nullptr;  // the bodies are left out: only the shadows darken the floor
        struct SCase {
            int m_Kind;
            int m_Count;
            const char *m_Who;
        };
        const SCase cases[] = {{okLINEJUDGE, 4, "line judge"}, {okBALLBOY, 6, "ball boy"}};
        int looked = 0;
        bool saved = false;
        for (const SCase &c : cases)
            for (int index = 0; index < c.m_Count; index++) {
                COfficial *official = c.m_Kind == okLINEJUDGE ? static_cast<COfficial *>(m_Court->GetLineJudge(index))
                                                              : static_cast<COfficial *>(m_Court->GetBallBoy(index));
                ASSERT_NE(official, nullptr) << c.m_Who << " " << index;
                const RwV3d feet = RwFrameGetLTM(official->GetFrame())->pos;
                // Straight down on the feet, the picture's top toward +z.
                RwFrame *frame = RwCameraGetFrame(m_Camera);
                RwMatrix *m = RwFrameGetMatrix(frame);
                m->right = {1.0f, 0.0f, 0.0f}, m->up = {0.0f, 0.0f, 1.0f}, m->at = {0.0f, -1.0f, 0.0f};
                m->pos = {feet.x, 8.0f, feet.z};
                RwMatrixUpdate(m);
                RwFrameUpdateObjects(frame);
                s_ShadowKind = -1;
                const std::vector<RwUInt32> bare = Frame(true);
                s_ShadowKind = c.m_Kind, s_ShadowIndex = index;
                const std::vector<RwUInt32> shaded = Frame(true);
                ASSERT_EQ(bare.size(), (size_t)kWidth * kHeight);
                ASSERT_EQ(shaded.size(), bare.size());
                // The patch: pixels darkened by more than a few levels, its box and darkest level.
                std::vector<int> dark(bare.size(), 0);
                int x0 = kWidth, y0 = kHeight, x1 = -1, y1 = -1, darkest = 0;
                for (int y = 0; y < kHeight; y++)
                    for (int x = 0; x < kWidth; x++) {
                        const size_t p = (size_t)y * kWidth + (size_t)x;
                        dark[p] = std::max(0, Brightness(bare[p]) - Brightness(shaded[p]));
                        if (dark[p] <= 6)
                            continue;
                        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                        darkest = std::max(darkest, dark[p]);
                    }
                const std::string who = std::string(c.m_Who) + " " + std::to_string(index);
                ASSERT_GT(darkest, 20) << who << ": no shadow under him";
                ASSERT_TRUE(x1 - x0 >= 8 && y1 - y0 >= 8) << who << ": a patch of " << x1 - x0 << " x " << y1 - y0;
                // Each corner's darkening, over the 3 x 3 pixels inside it.
                auto corner = [&](int cx, int cy, int sx, int sy) {
                    int sum = 0;
                    for (int dy = 0; dy < 3; dy++)
                        for (int dx = 0; dx < 3; dx++)
                            sum += dark[(size_t)(cy + sy * dy) * kWidth + (size_t)(cx + sx * dx)];
                    return sum / 9;
                };
                const int corners[4] = {corner(x0, y0, 1, 1), corner(x1, y0, -1, 1), corner(x0, y1, 1, -1),
                                        corner(x1, y1, -1, -1)};
                for (int k = 0; k < 4; k++)
                    EXPECT_LT(corners[k], darkest / 2)
                        << who << ": corner " << k << " of his shadow's " << x1 - x0 + 1 << " x " << y1 - y0 + 1
                        << " patch is darkened by " << corners[k] << " levels, its middle at most by " << darkest;
                // The corners of each light's quad, a little inside them: the quad lies along the
                // light, so a mask left white shows as a slanted patch whose box's corners are bare.
                const CCharShadows &masks = official->GetTextureShadows();
                for (int k = 0; k < masks.GetCount(); k++) {
                    RwV3d quad[4];
                    masks.GetShadow(k)->ComputeFloorCorners(quad);
                    const RwV3d &at = *official->GetPosition();
                    int sx[4] = {}, sy[4] = {}, mx = 0, my = 0, seen = 0;
                    for (int q = 0; q < 4; q++) {
                        const RwV3d world = {m_Court->GetCentreX() + at.x + quad[q].x, m_Court->GetCentreY(),
                                             m_Court->GetCentreZ() + at.z + quad[q].z};
                        seen += Project(world, &sx[q], &sy[q]) ? 1 : 0;
                        mx += sx[q], my += sy[q];
                    }
                    ASSERT_EQ(seen, 4) << who << ": light " << k;
                    for (int q = 0; q < 4; q++) {
                        const int px = sx[q] + (mx / 4 - sx[q]) / 6, py = sy[q] + (my / 4 - sy[q]) / 6;
                        if (px < 1 || py < 1 || px >= kWidth - 1 || py >= kHeight - 1)
                            continue;
                        int sum = 0;
                        for (int dy = -1; dy <= 1; dy++)
                            for (int dx = -1; dx <= 1; dx++)
                                sum += dark[(size_t)(py + dy) * kWidth + (size_t)(px + dx)];
                        EXPECT_LT(sum / 9, darkest / 2) << who << ": corner " << q << " of light " << k
                                                        << "'s shadow quad is as dark as his shadow's middle";
                    }
                }
                looked++;
                if (HasFailure() && !saved)
                    saved = Save(shaded, (std::filesystem::path(OSTELIN_COURT_OFFICIALS_PNG).parent_path() /
                                          "official-shadow-failed.png")
                                             .c_str());
            }
        passes.renderOfficialShadow = s_RenderOfficialShadow;
        EXPECT_EQ(looked, 10);
    }
}

namespace {

// The officials pass drawing one official alone (kind -1: none).
int s_BodyKind = -1, s_BodyIndex = -1;
void (*s_RenderOfficial)(CCourt &, int, int) = nullptr;
void OneOfficial(CCourt &court, int kind, int index)
{
    if (kind == s_BodyKind && index == s_BodyIndex)
        s_RenderOfficial(court, kind, index);
}

} // namespace

// Each official seen from 4 m in front of him at his head's height, drawn
// alone: the picture changes where the top of his head is (a tenth of a
// metre above the head's bone), not only at his neck. The officials' bodies
// once ended at a neck stub, and a replay showed a ball boy so.
TEST_F(CourtOfficialsGLTest, EachOfficialIsDrawnWithHisHead)
{
    GameSrand(3);
    m_Court->LoadOfficials();
    ASSERT_TRUE(m_Court->Load("BRITAIN", true));
    m_Court->SetCamera(m_Camera);
    m_Court->ResetLineJudges();
    m_Court->ResetBallBoys();
    for (int i = 0; i < 4; i++)
        m_Court->UpdateOfficials(1.0f / 60.0f);
    const RwV2d window = {0.5f * kWidth / kHeight, 0.5f};
    RwCameraSetViewWindow(m_Camera, &window);
    CourtPasses &passes = m_Court->Passes();
    s_RenderOfficial = passes.renderOfficial;
    ASSERT_NE(s_RenderOfficial, nullptr);
    passes.renderOfficial = OneOfficial;
    int looked = 0;
    for (int i = 0; i < m_Court->GetOfficialCount(); i++) {
        COfficial *official = m_Court->GetOfficial(i);
        // The court's officials in its passes' kinds and indices.
        int kind = okUMPIRE, index = 0;
        for (int j = 0; j < m_Court->GetNumLineJudges(); j++)
            if (static_cast<COfficial *>(m_Court->GetLineJudge(j)) == official)
                kind = okLINEJUDGE, index = j;
        for (int j = 0; j < m_Court->GetNumBallBoys(); j++)
            if (static_cast<COfficial *>(m_Court->GetBallBoy(j)) == official)
                kind = okBALLBOY, index = j;
        RwV3d head;
        ASSERT_TRUE(official->GetHeadPos(&head)) << i;
        const RwMatrix *ltm = RwFrameGetLTM(official->GetFrame());
        const RwV3d eye = {head.x + 4.0f * ltm->at.x, head.y, head.z + 4.0f * ltm->at.z};
        LookAt(eye, head);
        s_BodyKind = -1;
        const std::vector<RwUInt32> bare = Frame(true);
        s_BodyKind = kind, s_BodyIndex = index;
        const std::vector<RwUInt32> drawn = Frame(true);
        ASSERT_EQ(drawn.size(), (size_t)kWidth * kHeight);
        int nx, ny, tx, ty;
        ASSERT_TRUE(Project(head, &nx, &ny) && Project({head.x, head.y + 0.1f, head.z}, &tx, &ty));
        EXPECT_TRUE(ChangedNear(bare, drawn, nx, ny, 2)) << "official " << i << ": nothing at his head's bone";
        EXPECT_TRUE(ChangedNear(bare, drawn, tx, ty, 2))
            << "official " << i << " (kind " << kind << ", " << index << ") is drawn without the top of his head";
        looked++;
    }
    passes.renderOfficial = s_RenderOfficial;
    EXPECT_EQ(looked, 11);
}
