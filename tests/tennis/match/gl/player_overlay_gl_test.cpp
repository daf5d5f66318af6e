// A player's marks drawn for real on the OpenGL back end: over a plain green
// court, a human on pad 1 standing at (0, 0, 0.5) shows its ground marker
// (a flat ring coloured at draw time), a half-full serve meter and a six-ring
// racket trail of a fast swing. The camera stands 3.5 m up and 5 m behind,
// looking 30 degrees down. Four places are checked: the bare court, the ring
// in pad 1's yellow, the meter's first bar green and its last bar a darkened
// empty bar, and the trail darkening the court behind it. The picture is
// written to player-overlay.png in the build's test folder (docs/player-overlay.md
// shows it).
#include "TestOutput.h"
#include "d3d8_gl_driver_fixture.h"

#include "Clumps.h"
#include "GeometryClump.h"
#include "Onscreen.h"
#include "OverlayPlayer.h"
#include "PicturePng.h"
#include "PlayerFixture.h"
#include "PlayerOverlay.h"
#include "PlayerOverlayHost.h"

#include "rpworld.h"
#include "rwim3d.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ostelin::test
{
namespace
{

constexpr RwInt32 kWidth = 320, kHeight = 224;
constexpr RwRGBA kCourt = {40, 120, 60, 255};
constexpr float kPi = 3.14159265f;

int Red(DWORD p) { return static_cast<int>((p >> 16) & 0xFF); }
int Green(DWORD p) { return static_cast<int>((p >> 8) & 0xFF); }
int Blue(DWORD p) { return static_cast<int>(p & 0xFF); }

// The ground marker as the demo data makes it: a flat white prelit ring.
RpClump *MarkerRing()
{
    constexpr int kSegments = 24;
    constexpr float kInner = 0.32f, kOuter = 0.45f;
    RpMaterial *material = RpMaterialCreate();
    RpGeometry *g = RpGeometryCreate(4 * kSegments, 2 * kSegments, rpGEOMETRYPOSITIONS | rpGEOMETRYPRELIT);
    if (g == nullptr)
        return nullptr;
    RpMorphTarget &target = g->morphTarget[0];
    for (int i = 0; i < kSegments; i++)
    {
        const float a0 = 2.0f * kPi * static_cast<float>(i) / kSegments;
        const float a1 = 2.0f * kPi * static_cast<float>(i + 1) / kSegments;
        const RwV3d corners[4] = {{kInner * std::cos(a0), 0.01f, kInner * std::sin(a0)},
                                  {kInner * std::cos(a1), 0.01f, kInner * std::sin(a1)},
                                  {kOuter * std::cos(a1), 0.01f, kOuter * std::sin(a1)},
                                  {kOuter * std::cos(a0), 0.01f, kOuter * std::sin(a0)}};
        const auto base = static_cast<RwUInt16>(4 * i);
        for (int c = 0; c < 4; c++)
        {
            target.verts[base + c] = corners[c];
            g->preLitLum[base + c] = {255, 255, 255, 255};
        }
        RpGeometryTriangleSetVertexIndices(g, &g->triangles[2 * i], base, base + 1, base + 2);
        RpGeometryTriangleSetVertexIndices(g, &g->triangles[2 * i + 1], base, base + 2, base + 3);
        RpGeometryTriangleSetMaterial(g, &g->triangles[2 * i], material);
        RpGeometryTriangleSetMaterial(g, &g->triangles[2 * i + 1], material);
    }
    RpMaterialDestroy(material);
    RpGeometryUnlock(g);
    return GeometryClump(g);
}

class SceneHost : public IPlayerOverlayHost
{
  public:
    bool IsSplitScreen() override { return false; }
    bool IsReplaying() override { return false; }
    bool IsMatchOver() override { return false; }
    int GetFrameCounter() override { return 0; }
    RpClump *GetMarkerClump(int slot) override { return slot == 0 ? marker : nullptr; }
    void RenderClump(RpClump *clump) override { RpClumpRender(clump); }
    RwCamera *GetCurrentCamera() override { return camera; }
    RwV3d GetCameraAt() override { return at; }
    void RestoreLights() override {}
    COnscreen &GetOnscreen() override { return *onscreen; }

    RpClump *marker = nullptr;
    RwCamera *camera = nullptr;
    RwV3d at = {0.0f, 0.0f, 1.0f};
    COnscreen *onscreen = nullptr;
};

// The swing's grunt is heard by nobody.
class QuietPlayerHost : public FakePlayerHost
{
  public:
    void Play3DSample(int, const RwV3d &, int, float, int) override { grunts++; }
    int grunts = 0;
};

class PlayerOverlayGL : public D3D8GLDriverTest
{
  protected:
    void SetUp() override
    {
        D3D8GLDriverTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(Init() && RpWorldPluginAttach() && RwEngineOpen(&m_Window) && RwEngineStart());
        // The player animation file: one record per animation name, shots with contact at 0.45 s.
        ResetPlayerTables();
        CPlayer::FreeAnimLists();
        std::set<std::string> names;
        for (const CPlayerSeqRow &row : gc_PlayerSeqTable)
            if (names.insert(row.m_Anim).second)
            {
                CSequenceData s;
                std::snprintf(s.m_Name, sizeof(s.m_Name), "%s", row.m_Anim);
                s.m_Duration = s.m_EndTime = 1.0f;
                if (row.m_ShotFlags != 0)
                {
                    s.m_type = AT_SHOT;
                    s.m_Shot.m_ContactTime = 0.45f;
                }
                m_File.AddCloneSequence(&s, nullptr);
            }
        CPlayer::BuildAnimLists(&m_File);
        m_Match.SetHost(&m_GameHost);
        m_Match.SetSingles(true);
        m_Match.AddBall(&m_Ball);
        m_Match.SetIndicators(true, false);
        m_Match.SetGameOnscreen(true);
        CPlayer::SetGameState(&m_Match);
        SetPlayerHost(&m_PlayerHost);
        m_Info.m_ServeSpeed = 120;
        m_Player = std::make_unique<OverlayPlayer>(&m_File, 0, &m_Ball, &m_Info);
        m_Host.marker = MarkerRing();
        ASSERT_NE(m_Host.marker, nullptr);
        m_Onscreen = std::make_unique<COnscreen>();
        m_Host.onscreen = m_Onscreen.get();
        SetPlayerOverlayHost(&m_Host);
    }
    void TearDown() override
    {
        SetPlayerOverlayHost(nullptr);
        if (m_Player)
        {
            m_Player->m_nAtomics = 0;
            m_Player->m_pHeldClump = nullptr;
        }
        m_Player.reset();
        m_Onscreen.reset();
        if (m_Racket != nullptr)
            RpClumpDestroy(m_Racket);
        if (m_Host.marker != nullptr)
            RpClumpDestroy(m_Host.marker);
        CPlayer::FreeAnimLists();
        ResetPlayerTables();
        CPlayer::SetGameState(nullptr);
        SetPlayerHost(nullptr);
        D3D8GLDriverTest::TearDown();
    }

    // The camera 3.5 m up and 5 m behind the court's middle, tilted 30 degrees
    // down, as the overlay host's camera.
    void LookAtTheCourt(TestCamera &camera)
    {
        const RwV3d xAxis{1.0f, 0.0f, 0.0f}, eye{0.0f, 3.5f, -5.0f};
        RwFrameRotate(camera.frame, &xAxis, 30.0f, rwCOMBINEREPLACE);
        RwFrameTranslate(camera.frame, &eye, rwCOMBINEPOSTCONCAT);
        const RwV2d window{0.8f, 0.56f};
        RwCameraSetViewWindow(camera.camera, &window);
        m_Host.camera = camera.camera;
        m_Host.at = RwFrameGetLTM(camera.frame)->at;
    }

    CCharFile m_File;
    FakeGameStateHost m_GameHost;
    CGameState m_Match;
    TestBall m_Ball{false, false};
    CPlayerInfo m_Info;
    QuietPlayerHost m_PlayerHost;
    std::unique_ptr<OverlayPlayer> m_Player;
    SceneHost m_Host;
    std::unique_ptr<COnscreen> m_Onscreen;
    RpClump *m_Racket = nullptr;
};

TEST_F(PlayerOverlayGL, MarkerServeMeterAndTrailOverAPlainCourt)
{
    OverlayPlayer &p = *m_Player;
    p.SetComputerControlled(false);
    p.m_ControllerNumber = 1;
    p.m_Position = {0.0f, 0.0f, 0.5f};
    p.m_nAtomics = 1; // drawn as though it had its skinned atomics
    // The marker placed under the player, as the player's update places it.
    CClumps::SetClumpPosition(m_Host.marker, 0.0f, 0.0f, 0.5f);
    p.m_MarkerPlaced = true;
    // Serving with the meter half full.
    p.SetMode(pmSERVING);
    p.m_ServePower = 20.0f;
    p.m_ServePowerRate = 10.0f;
    // A fast forehand just before contact: ten racket poses sweeping across
    // at waist height, the newest at index 5 on the left of the player.
    m_Racket = RpClumpCreate();
    p.m_pHeldClump = m_Racket;
    for (int i = 0; i < RACKET_TRAIL_POSES; i++)
    {
        const int age = (5 - i + RACKET_TRAIL_POSES) % RACKET_TRAIL_POSES;
        const float x = -0.2f + 0.25f * static_cast<float>(age);
        p.m_RacketTrail[i][0] = {x, 1.3f, 0.5f};
        p.m_RacketTrail[i][1] = {x, 0.8f, 0.5f};
        p.m_RacketTrail[i][2] = {x, 1.05f, 0.35f};
        p.m_RacketTrail[i][3] = {x, 1.05f, 0.65f};
    }
    p.m_RacketTrailIndex = 5;
    ASSERT_TRUE(p.SetSeq(seqFOREMID22, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f));
    p.m_State = psHITTING;
    CAnimChannel *channel = p.GetCurrentAnimChannel();
    ASSERT_NE(channel, nullptr);
    channel->m_Speed = 1.3f;
    channel->m_Start = 0.0f;
    channel->m_Time = CPlayer::GetContactTime(p.GetSequenceData(seqFOREMID22)) - 0.05f;

    TestCamera camera(kWidth, kHeight, true);
    LookAtTheCourt(camera);
    ASSERT_NEAR(m_Host.at.y, -0.5f, 1e-3f);

    RwRGBA clear{0, 0, 64, 255};
    ASSERT_NE(nullptr, RwCameraBeginUpdate(camera.camera));
    ASSERT_NE(nullptr, RwCameraClear(camera.camera, &clear, rwCAMERACLEARIMAGE | rwCAMERACLEARZ));
    m_Onscreen->Initialise(kWidth, kHeight, camera.camera);
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, nullptr);
    RwIm3DVertex floor[4]{};
    const float corners[4][2] = {{-30, -10}, {30, -10}, {-30, 40}, {30, 40}};
    for (int i = 0; i < 4; i++)
    {
        RwIm3DVertexSetPos(&floor[i], corners[i][0], 0.0f, corners[i][1]);
        RwIm3DVertexSetRGBA(&floor[i], kCourt.red, kCourt.green, kCourt.blue, 255);
    }
    RwImVertexIndex floorIndices[6] = {0, 1, 3, 0, 3, 2};
    RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void *>(rwCULLMODECULLNONE));
    ASSERT_NE(nullptr, RwIm3DTransform(floor, 4, nullptr, rwIM3D_OPAQUE));
    ASSERT_TRUE(RwIm3DRenderIndexedPrimitive(rwPRIMTYPETRILIST, floorIndices, 6));
    RwIm3DEnd();
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, reinterpret_cast<void *>(TRUE));
    RwRenderStateSet(rwRENDERSTATESRCBLEND, reinterpret_cast<void *>(rwBLENDSRCALPHA));
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, reinterpret_cast<void *>(rwBLENDINVSRCALPHA));
    p.RenderGroundMarker();
    p.RenderOverlay();
    const RwMatrix view = *RwCameraGetViewMatrix(camera.camera);
    ASSERT_NE(nullptr, RwCameraEndUpdate(camera.camera));
    EXPECT_EQ(m_PlayerHost.grunts, 1);

    const Picture surface = ReadSurface(_RwD3D8RenderSurface);
    ASSERT_GE(surface.width, static_cast<UINT>(kWidth));
    Picture picture;
    picture.width = kWidth;
    for (LONG y = 0; y < kHeight; y++)
        for (LONG x = 0; x < kWidth; x++)
            picture.pixels.push_back(surface.At(x, y));
    EXPECT_TRUE(WritePicture(picture, TestOutputPath("player-overlay.png").c_str()));

    auto pixel = [&](RwV3d world) {
        RwV3d v;
        RwV3dTransformPoints(&v, &world, 1, &view);
        const LONG x = static_cast<LONG>(v.x / v.z * kWidth), y = static_cast<LONG>(v.y / v.z * kHeight);
        EXPECT_TRUE(x >= 0 && x < kWidth && y >= 0 && y < kHeight) << x << "," << y;
        return picture.At(std::min<LONG>(std::max<LONG>(x, 0), kWidth - 1), std::min<LONG>(std::max<LONG>(y, 0), kHeight - 1));
    };
    // The bare court.
    const DWORD court = pixel({2.5f, 0.0f, 3.0f});
    EXPECT_EQ(Green(court), kCourt.green);
    EXPECT_EQ(Red(court), kCourt.red);
    // The ring behind the player, in pad 1's yellow at full strength between points.
    const DWORD ring = pixel({0.0f, 0.01f, 0.5f + 0.385f});
    EXPECT_GT(Red(ring), 200);
    EXPECT_GT(Green(ring), 200);
    EXPECT_LT(Blue(ring), 120);
    // The meter: across the view (x = -az * u * 1.9) at 1.6 + 0.748 + half a bar up.
    const float az = m_Host.at.z, y = 1.6f + 0.748f + 1.9f * 0.126f;
    const DWORD first = pixel({-az * -0.8235f * 1.9f, y, 0.5f});
    EXPECT_GT(Green(first), 200);
    EXPECT_LT(Red(first), 90);
    EXPECT_LT(Blue(first), 60);
    const DWORD last = pixel({-az * 0.8235f * 1.9f, y, 0.5f});
    EXPECT_LT(Green(last), kCourt.green - 15) << "an empty bar darkens what lies behind it";
    EXPECT_LT(std::abs(Red(last) - Blue(last)), 50);
    // The trail along the racket tips between the two newest poses, where it is
    // darkest: darker than the court.
    const DWORD trail = pixel({-0.1f, 1.27f, 0.5f});
    EXPECT_LT(Green(trail), kCourt.green - 10);
}

// In a frontend view the badge floats above the head: a computer player's
// from the right-hand column of the badge sheet. The fixture sheet is 192 x
// 128, the human column (x 0) blue, the computer column (x 96) red.
TEST_F(PlayerOverlayGL, ComputerBadgeFromTheSheetsRightColumn)
{
    RwTexDictionary *dictionary = RwTexDictionaryCreate();
    RwTexDictionarySetCurrent(dictionary);
    std::vector<RwTexture *> textures;
    const struct
    {
        const char *name;
        int w, h;
    } images[] = {{"pows", 8, 8}, {"ighud1", 8, 8}, {"ighud2", 8, 8}, {"footprin", 8, 8}, {"dccapt", 192, 128}};
    for (const auto &image : images)
    {
        RwRaster *raster = RwRasterCreate(image.w, image.h, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
        ASSERT_NE(raster, nullptr);
        RwUInt8 *texels = RwRasterLock(raster, 0, rwRASTERLOCKWRITE);
        ASSERT_NE(texels, nullptr);
        for (int y = 0; y < image.h; y++)
            for (int x = 0; x < image.w; x++)
                reinterpret_cast<RwUInt32 *>(texels + y * RwRasterGetStride(raster))[x] =
                    x < 96 ? 0xFF0000FFu : 0xFFFF0000u;
        RwRasterUnlock(raster);
        RwTexture *texture = RwTextureCreate(raster);
        RwTextureSetName(texture, image.name);
        RwTexDictionaryAddTexture(dictionary, texture);
        textures.push_back(texture);
    }

    OverlayPlayer &p = *m_Player;
    m_Match.SetGameOnscreen(false);
    p.SetComputerControlled(true);
    p.m_ControllerNumber = -2;
    p.SetCaption("badge"); // shows the label at full strength
    p.m_Position = {0.0f, 0.0f, 0.5f};
    p.m_nAtomics = 1;

    TestCamera camera(kWidth, kHeight, true);
    LookAtTheCourt(camera);
    RwRGBA clear{0, 0, 0, 255};
    ASSERT_NE(nullptr, RwCameraBeginUpdate(camera.camera));
    ASSERT_NE(nullptr, RwCameraClear(camera.camera, &clear, rwCAMERACLEARIMAGE | rwCAMERACLEARZ));
    m_Onscreen->Initialise(kWidth, kHeight, camera.camera);
    m_Onscreen->UseScreenScale();
    for (const auto &image : images)
        ASSERT_GE(m_Onscreen->AddImage(image.name, nullptr), 0);
    p.RenderOverlay();
    const RwMatrix view = *RwCameraGetViewMatrix(camera.camera);
    ASSERT_NE(nullptr, RwCameraEndUpdate(camera.camera));
    const Picture surface = ReadSurface(_RwD3D8RenderSurface);

    // The anchor 1.35 m above the player; the badge's middle 63 virtual units
    // to its left (the quad starts 48 further) and 14 above it.
    RwV3d anchor = {0.0f, 1.35f, 0.5f}, a;
    RwV3dTransformPoints(&a, &anchor, 1, &view);
    const float sx = static_cast<float>(static_cast<int>(a.x / a.z * 640.0f));
    const float sy = static_cast<float>(static_cast<int>(a.y / a.z * 448.0f));
    const LONG x = static_cast<LONG>((sx - 63.0f) * m_Onscreen->GetScaleX());
    const LONG y = static_cast<LONG>((sy - 14.0f) * m_Onscreen->GetScaleY());
    ASSERT_TRUE(x >= 0 && x < kWidth && y >= 0 && y < kHeight) << x << "," << y;
    const DWORD badge = surface.At(x, y);
    EXPECT_GT(Red(badge), 200) << std::hex << badge;
    EXPECT_LT(Blue(badge), 60) << std::hex << badge;
    EXPECT_EQ(surface.At(2, 2), 0u) << "nothing else drawn";

    RwTexDictionarySetCurrent(nullptr);
    RwTexDictionaryDestroy(dictionary);
    // The reference the overlay's image slot took.
    for (RwTexture *texture : textures)
        RwTextureDestroy(texture);
}

} // namespace
} // namespace ostelin::test
