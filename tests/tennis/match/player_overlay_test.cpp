// The player's marks: first the numbers behind them as plain functions (the
// marker's alpha, badge cells and placement, the serve meter's strip, the hit
// flash, the racket trail and the grunt), then a player drawing them on the
// fake device, read back from its Im2D and Im3D records and render states.
#include "OverlayPlayer.h"
#include "PlayerFixture.h"
#include "PlayerOverlay.h"
#include "PlayerOverlayHost.h"

#include "Clumps.h"
#include "GameRand.h"
#include "GeometryClump.h"
#include "Onscreen.h"
#include "engine_fixture.h"
#include "fake_conversions.h"
#include "fake_device.h"
#include "fake_im3d.h"
#include "fake_rasters.h"
#include "ScreenCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using ostelin::test::FakeDevice;
using ostelin::test::FakeIm3D;

// The packed vertex colour holds alpha in the top byte, then red, green and blue, so 0xFF663300
// comes back as red 102, green 51, blue 0, alpha 255. Each cast keeps the low eight bits of the
// shifted value.
RwRGBA Colour(const RwIm3DVertex &v)
{
    return {static_cast<RwUInt8>(v.color >> 16), static_cast<RwUInt8>(v.color >> 8), static_cast<RwUInt8>(v.color),
            static_cast<RwUInt8>(v.color >> 24)};
}
// Uses EXPECT for all four channels, so one wrong colour reports each channel that differs. A
// failure points at this helper and not at its caller, so the label in what has to identify the
// vertex.
void ExpectColour(const RwIm3DVertex &v, RwRGBA want, const char *what)
{
    const RwRGBA c = Colour(v);
    EXPECT_EQ(c.red, want.red) << what;
    EXPECT_EQ(c.green, want.green) << what;
    EXPECT_EQ(c.blue, want.blue) << what;
    EXPECT_EQ(c.alpha, want.alpha) << what;
}

TEST(PlayerOverlayNumbers, GroundMarkerAlpha)
{
    // While held, the expected alpha climbs from 96 to 254 with pressure: 128 of 255 adds 79 of
    // the 158 steps, giving 175. When not held, pressure 200 changes nothing and only inPlay
    // chooses between 96 and 255. Held wins over inPlay, as the second row shows.
    const struct {
        bool held;
        int pressure;
        bool inPlay;
        int alpha;
    } rows[] = {{true, 255, true, 254}, {true, 0, false, 96}, {true, 128, true, 175}, {false, 200, true, 96},
                {false, 200, false, 255}};
    for (const auto &row : rows)
        EXPECT_EQ(GroundMarkerAlpha(row.held, row.pressure, row.inPlay), row.alpha)
            << row.held << " " << row.pressure << " " << row.inPlay;
}

TEST(PlayerOverlayNumbers, BadgeCellsAndPlacement)
{
    // The column follows the sign of the controller and the row its size less one, in steps of 32:
    // 4 gives v = 3 x 32 = 96, and -3 gives u = 96, v = 64. Zero and sizes past four have no cell.
    const struct {
        int controller;
        bool cell;
        int u, v;
    } cells[] = {{1, true, 0, 0},    {4, true, 0, 96},  {-1, true, 96, 0}, {-3, true, 96, 64},
                 {0, false, 0, 0},   {5, false, 0, 0},  {-5, false, 0, 0}, {300, false, 0, 0}};
    for (const auto &row : cells) {
        // No row expects -7, so a cell that is reported as found but never written fails the
        // checks below.
        int u = -7, v = -7;
        EXPECT_EQ(BadgeCell(row.controller, &u, &v), row.cell) << row.controller;
        // The outputs are compared only for a cell that was found; their value after a refusal is
        // not part of what is tested.
        if (row.cell) {
            EXPECT_EQ(u, row.u) << row.controller;
            EXPECT_EQ(v, row.v) << row.controller;
        }
    }
    // The badge sits 63 to the left of the screen position, so 320 becomes 257. On a full screen
    // the result is clamped: 20 - 63 = -43 becomes 68, 700 - 63 = 637 becomes 572, and y is kept
    // within 20 to 492. On a split screen a position outside the range is refused instead, since
    // clamping would draw the badge away from its player.
    const struct {
        int sx, sy;
        bool split;
        bool drawn;
        int x, y;
    } places[] = {{320, 200, false, true, 257, 200}, {320, 200, true, true, 257, 200},
                  {20, 200, false, true, 68, 200},   {20, 200, true, false, 0, 0},
                  {320, 5, false, true, 257, 20},    {320, 600, true, false, 0, 0},
                  {700, 500, false, true, 572, 492}};
    for (const auto &row : places) {
        int x = 0, y = 0;
        EXPECT_EQ(PlaceBadge(row.sx, row.sy, row.split, &x, &y), row.drawn) << row.sx << "," << row.sy;
        if (row.drawn) {
            EXPECT_EQ(x, row.x) << row.sx;
            EXPECT_EQ(y, row.y) << row.sy;
        }
    }
}

// The strip's pieces: piece 0 at vertex 0, later ones after two joining vertices.
const RwIm3DVertex *Piece(const RwIm3DVertex *strip, int p) { return strip + (p == 0 ? 0 : 6 * p); }

TEST(PlayerOverlayNumbers, ServeMeterHalfFullAndFull)
{
    // SERVESPEED 120 gives a scale of 40; power 20 fills half of it.
    const RwV3d base = {1.0f, 1.6f, -10.0f}, at = {0.0f, 0.0f, -1.0f};
    // This width is half the meter's extent: the bars checked below run from 1.9 left of the base
    // to 1.9 right of it. It depends on how the view direction and the position compare in z: the
    // same sign gives 1.9 here, opposite signs 0.8.
    EXPECT_FLOAT_EQ(ServeMeterWidth(at.z, base.z), 1.9f);
    EXPECT_FLOAT_EQ(ServeMeterWidth(at.z, 10.0f), 0.8f);
    RwIm3DVertex strip[SERVE_METER_MAX_VERTICES];
    EXPECT_EQ(ServeMeterMode(20.0f, 40.0f, 5.0f, 2), SERVE_METER_FILLING);
    const int n = BuildServeMeter(20.0f / 40.0f, SERVE_METER_FILLING, base, at, 1.9f, strip);
    // Six pieces of four vertices and five joins of two make 34, the most a strip can hold. The
    // split adds the sixth piece, and the buffer has to be sized for it.
    ASSERT_EQ(n, SERVE_METER_MAX_VERTICES) << "five bars and the split of bar 2";
    const RwRGBA empty = {32, 32, 32, 64};
    // Half of five bars is 2.5, so bars 0 and 1 are lit, bar 2 is lit up to its middle, and the
    // rest is dim. Red climbs by 102 for each bar while green stays at 255 up to bar 2's left
    // edge.
    ExpectColour(Piece(strip, 0)[0], {0, 255, 0, 255}, "bar 0 left");
    ExpectColour(Piece(strip, 0)[2], {102, 255, 0, 255}, "bar 0 right");
    ExpectColour(Piece(strip, 1)[3], {204, 255, 0, 255}, "bar 1 right");
    ExpectColour(Piece(strip, 2)[0], {204, 255, 0, 255}, "bar 2 left");
    // The split is a blend of bar 2's two edges. Another 51 of red on top of 204 would read 255
    // here, whereas halfway from 204 to a capped 255 is 229.5, cut to 229; green comes down from
    // 255 to the same number.
    ExpectColour(Piece(strip, 2)[2], {229, 229, 0, 255}, "bar 2 at its split");
    for (int p = 3; p < 6; p++)
        for (int c = 0; c < 4; c++)
            ExpectColour(Piece(strip, p)[c], empty, "bar 2's right half, bars 3 and 4");
    // Across the camera's view: x = base.x + az * x * J; the split halfway
    // along bar 2 sits on the meter's centre.
    EXPECT_NEAR(Piece(strip, 0)[0].x, 1.0f - 1.9f, 1e-5f);
    EXPECT_NEAR(Piece(strip, 2)[2].x, 1.0f, 1e-5f);
    EXPECT_NEAR(Piece(strip, 5)[2].x, 1.0f + 1.9f, 1e-5f);
    // Vertex 0 is on the upper edge and vertex 1 on the lower. The height is 0.252 of the half
    // width, so with 1.9 the edges lie at about 2.827 and 2.348.
    EXPECT_NEAR(Piece(strip, 0)[0].y, 1.6f + 0.748f + 1.9f * 0.252f, 1e-5f);
    EXPECT_NEAR(Piece(strip, 0)[1].y, 1.6f + 0.748f, 1e-5f);
    // The joins repeat the last vertex and the next first one.
    EXPECT_EQ(strip[4].x, strip[3].x);
    // Repeated points turn the triangles between two pieces into ones with no area, so separate
    // bars fit in one strip and nothing is drawn across the join.
    EXPECT_EQ(strip[5].x, strip[6].x);

    // At exactly 40: red all along; with the rate stopped it flashes dark red
    // on frames with bit 1 of the counter.
    const struct {
        // The rate matters only once the meter is full: rows one and three share frame 2, and only
        // the stopped rate flashes.
        float rate;
        int frame;
        EServeMeterMode mode;
        RwRGBA colour;
    } full[] = {{5.0f, 2, SERVE_METER_FULL, {255, 0, 0, 255}},
                {0.0f, 1, SERVE_METER_FULL, {255, 0, 0, 255}},
                {0.0f, 2, SERVE_METER_FLASH, {164, 0, 0, 255}}};
    for (const auto &row : full) {
        const EServeMeterMode mode = ServeMeterMode(40.0f, 40.0f, row.rate, row.frame);
        EXPECT_EQ(mode, row.mode) << row.frame;
        // A full meter has no partly filled bar to split, so it takes 28 vertices, six fewer than
        // the half-full one: one piece and one join less.
        ASSERT_EQ(BuildServeMeter(1.0f, mode, base, at, 1.9f, strip), 5 * 4 + 4 * 2);
        for (int p = 0; p < 5; p++)
            for (int c = 0; c < 4; c++)
                ExpectColour(Piece(strip, p)[c], row.colour, "every bar");
    }
}

TEST(PlayerOverlayNumbers, HitFlashFrames)
{
    // Each count from 1 to 13 must give a visible outer quad. The count runs downwards in play, so
    // 13 is the first frame of the flash and 1 the last.
    for (int n = 1; n <= 13; n++) {
        SHitFlash f;
        EXPECT_TRUE(HitFlashFrame(n, &f)) << n;
        EXPECT_GT(f.m_OuterSize, 0) << n;
    }
    SHitFlash f;
    // Zero means no flash is running, so it must be refused along with anything outside the range.
    EXPECT_FALSE(HitFlashFrame(0, &f));
    EXPECT_FALSE(HitFlashFrame(14, &f));
    EXPECT_FALSE(HitFlashFrame(-1, &f));
    ASSERT_TRUE(HitFlashFrame(10, &f));
    EXPECT_EQ(f.m_OuterSize, 11); // trunc(28 x 0.4)
    EXPECT_FLOAT_EQ(f.m_OuterAlpha, 0.25f);
    EXPECT_EQ(f.m_InnerSize, 13); // trunc(34 x 0.4)
    EXPECT_FLOAT_EQ(f.m_InnerAlpha, 0.075f);
    ASSERT_TRUE(HitFlashFrame(13, &f));
    EXPECT_EQ(f.m_OuterSize, 6);
    // The first frame shows the outer glow alone; the inner one still has size 0.
    EXPECT_EQ(f.m_InnerSize, 0);
    // The strength goes into the colour and not into the alpha: 255 x 0.25 = 63.75 is cut to 63,
    // while alpha stays 255. The flash is drawn by adding source to destination, where alpha has
    // no effect.
    const RwRGBA c = HitFlashColour(0.25f);
    EXPECT_EQ(c.red, 63);
    EXPECT_EQ(c.green, 63);
    EXPECT_EQ(c.blue, 41);
    EXPECT_EQ(c.alpha, 255);
}

TEST(PlayerOverlayNumbers, RacketTrailRingsAndTube)
{
    const float contact = 0.5f;
    // Both limits are inclusive. The trail starts 0.4 before contact, so time 0.1 shows it and
    // 0.09 does not, and speed 1.0 is enough while 0.99 is not. Speed 1.2 still gives three rings
    // and 1.3 gives six. Without a hit in progress there are none.
    const struct {
        float speed;
        bool hitting;
        float time;
        int rings;
    } rows[] = {{1.1f, true, 0.1f, 3},  {1.1f, true, 0.09f, 0}, {1.3f, true, 0.2f, 6}, {1.2f, true, 0.4f, 3},
                {1.0f, true, 0.5f, 3},  {0.99f, true, 0.5f, 0}, {1.3f, false, 0.5f, 0}};
    for (const auto &row : rows)
        EXPECT_EQ(RacketTrailRings(row.speed, row.hitting, row.time, contact), row.rings)
            << row.speed << " " << row.hitting << " " << row.time;

    // Each point stores its pose number in x and its corner in y, so a vertex in the output tells
    // which pose it was copied from.
    RwV3d trail[RACKET_TRAIL_POSES][4];
    for (int i = 0; i < RACKET_TRAIL_POSES; i++)
        for (int c = 0; c < 4; c++)
            trail[i][c] = {static_cast<float>(i), static_cast<float>(c), 0.0f};
    RwIm3DVertex v[4 * RACKET_TRAIL_MAX_RINGS];
    EXPECT_EQ(BuildRacketTrail(trail, 1, 0, v), 0);
    // The result counts indices, not vertices: three rings use only 12 vertices. Each gap between
    // two rings takes 24 (four sides of two triangles), and 12 more are added, enough for two
    // triangles at each end: 2 x 24 + 12 = 60, and 5 x 24 + 12 = 132.
    EXPECT_EQ(BuildRacketTrail(trail, 1, 3, v), 60);
    EXPECT_EQ(BuildRacketTrail(trail, 1, 6, v), 132);
    // Newest pose first, then older ones wrapping from 0 to 9.
    const float poses[6] = {1, 0, 9, 8, 7, 6};
    // The vertices checked from here on are those of the six-ring call above, so that call must
    // stay the last one to fill v. Vertex 4 j is the first corner of ring j.
    for (int j = 0; j < 6; j++)
        EXPECT_EQ(v[4 * j].x, poses[j]) << j;
    // Ring alphas from 52 - 16 j: tip and grip black at 1.2 a, the face grey at a / 1.5.
    const int tip[6] = {62, 43, 24, 4, 0, 0}, face[6] = {34, 24, 13, 2, 0, 0};
    // Ring 3 has a = 52 - 48 = 4, giving 4.8 and 2.67, cut to 4 and 2. Ring 4 would come to -12
    // and is held at 0, because a negative alpha does not fit the unsigned byte.
    for (int j = 0; j < 6; j++) {
        ExpectColour(v[4 * j], {0, 0, 0, static_cast<RwUInt8>(tip[j])}, "tip");
        ExpectColour(v[4 * j + 1], {0, 0, 0, static_cast<RwUInt8>(tip[j])}, "grip");
        ExpectColour(v[4 * j + 2], {128, 128, 128, static_cast<RwUInt8>(face[j])}, "face");
        ExpectColour(v[4 * j + 3], {128, 128, 128, static_cast<RwUInt8>(face[j])}, "face");
    }
}

TEST(PlayerOverlayNumbers, GruntVolumes)
{
    // Where several flags are set, one of them decides: stretch comes before step, and step before
    // smash. A dive is loudest at 1.0 but drops to 0.85 with 0x2000, and a plain forehand gives
    // 0.6.
    const struct {
        uint32_t flags;
        float volume;
    } rows[] = {{SHOT_STRETCH | SHOT_STEP | SHOT_SMASH, 0.65f}, {SHOT_STEP | SHOT_SMASH, 0.7f}, {SHOT_SMASH, 0.75f},
                {0x2000 | SHOT_DIVE, 0.85f}, {SHOT_DIVE, 1.0f}, {SHOT_FOREHAND, 0.6f}};
    for (const auto &row : rows) {
        // Draw 6 is heard at half the table's volume, so a smash comes out at 0.375.
        EXPECT_FLOAT_EQ(SwingGruntVolume(row.flags, 6), row.volume * 0.5f) << row.flags;
        // Silence has to be exactly 0, hence EXPECT_EQ and not the float comparison.
        for (int draw : {0, 2, 3, 4, 5})
            EXPECT_EQ(SwingGruntVolume(row.flags, draw), 0.0f) << row.flags << " " << draw;
    }
    // The grunt is due from 0.1 before contact: 0.4 against 0.5 passes and 0.39 is too early. The
    // first argument blocks it and the second is required.
    EXPECT_TRUE(SwingGruntDue(false, true, 0.4f, 0.5f));
    EXPECT_FALSE(SwingGruntDue(true, true, 0.4f, 0.5f));
    EXPECT_FALSE(SwingGruntDue(false, false, 0.4f, 0.5f));
    EXPECT_FALSE(SwingGruntDue(false, true, 0.39f, 0.5f));
}

// --- On the fake device ---

class RecordingOverlayHost : public IPlayerOverlayHost {
public:
    // The tests set these switches directly between calls, so one player can be drawn under each
    // condition in turn.
    bool IsSplitScreen() override { return m_Split; }
    bool IsReplaying() override { return m_Replaying; }
    bool IsMatchOver() override { return m_EndOfMatch; }
    // Slots count from 0 and controllers from 1, so controller 1 finds the marker and controller 2
    // gets none.
    RpClump *GetMarkerClump(int slot) override { return slot == 0 ? m_Marker : nullptr; }
    void RenderClump(RpClump *clump) override
    {
        // Position, scale and colour are copied at the time of the call. The overlay draws the
        // same clump several times with a new matrix and colour, so a stored pointer would show
        // the last draw's values for every entry.
        const RwMatrix *m = RwFrameGetMatrix(RpClumpGetFrame(clump));
        RpGeometry *g = RpAtomicGetGeometry(CClumps::GetFirstAtomic(clump));
        const RwRGBA *c = RpMaterialGetColor(RpGeometryGetMaterial(g, 0));
        // The length of the right vector gives the scale whatever way the marker is turned,
        // provided it is scaled evenly.
        m_Drawn.push_back({m->pos, RwV3dLength(&m->right), *c});
    }
    RwCamera *GetCurrentCamera() override { return m_Camera; }
    RwV3d GetCameraAt() override { return {0.0f, 0.0f, 1.0f}; }
    void RestoreLights() override { m_Lights++; }
    // SetUp must have filled m_Onscreen before the overlay asks for it, as the pointer is followed
    // without a check.
    COnscreen &GetOnscreen() override { return *m_Onscreen; }
    // Bit 1 of a counter fixed at 0 is clear, so a full serve meter cannot go into its dark red
    // flash on this host.
    int GetFrameCounter() override { return 0; }

    struct Drawn {
        RwV3d at;
        float scale;
        RwRGBA colour;
    };
    bool m_Split = false, m_Replaying = false, m_EndOfMatch = false;
    RpClump *m_Marker = nullptr;
    RwCamera *m_Camera = nullptr;
    COnscreen *m_Onscreen = nullptr;
    int m_Lights = 0;
    std::vector<Drawn> m_Drawn;
};

// Keeps every sample request with its arguments, including those at volume 0, so a test can tell a
// silent grunt from one that was never asked for.
class SoundPlayerHost : public FakePlayerHost {
public:
    void Play3DSample(int id, const RwV3d &at, int channel, float volume, int frequency) override
    {
        m_Sounds.push_back({id, at, channel, volume, frequency});
    }
    struct Sound {
        int id;
        RwV3d at;
        int channel;
        float volume;
        int frequency;
    };
    std::vector<Sound> m_Sounds;
};

// Handed to the engine start as its attach step: RenderWare takes plugins only between
// initialising and opening the engine, and the marker's clump and geometry need the world plugin.
bool AttachWorld() { return RpWorldPluginAttach(); }

// SetUp swaps the base fixture's player for an OverlayPlayer and connects it to the recording
// hosts, a real COnscreen and a camera on the fake device. Tests then set the player's fields,
// call its render methods and read the records. TearDown takes it all down in roughly the reverse
// order, because the later pieces hold pointers to the earlier ones.
class PlayerOverlayDevice : public PlayerFixture {
protected:
    void SetUp() override
    {
        FakeIm3D::Get().Install();
        ASSERT_TRUE(ostelin::test::EngineStartForTest(ostelin::test::kPlainMode, 0, AttachWorld));
        ostelin::test::FakeRasters::Get().Install();
        ostelin::test::FakeConversions::Get().Install();
        PlayerFixture::SetUp();
        // Destroys the base fixture's player before the new one is built; the assignment alone
        // would have both alive for a moment on the same file, ball and info.
        m_Player.reset();
        m_Player = std::make_unique<OverlayPlayer>(&m_File, 0, &m_Ball, &m_Info);
        SetPlayerHost(&m_Sound);
        BeginScreenCamera(m_Frame, m_Camera, m_CameraRaster);
        // A fatal assertion inside a helper returns only from that helper, so SetUp has to ask
        // before it goes on.
        if (HasFatalFailure())
            return;
        // Image slots 0 (the glow) to 4 (the badge sheet), found by name in the dictionary.
        m_Dictionary = RwTexDictionaryCreate();
        RwTexDictionarySetCurrent(m_Dictionary);
        // The order of this table is the order of the slots. The last sheet is 192 x 128, room for
        // the badge's two columns of 96 and four rows of 32.
        const struct {
            const char *name;
            int w, h;
        } images[] = {{"pows", 64, 64}, {"ighud1", 8, 8}, {"ighud2", 8, 8}, {"footprin", 8, 8}, {"dccapt", 192, 128}};
        m_Onscreen = std::make_unique<COnscreen>();
        m_Onscreen->Initialise(640, 448, m_Camera);
        for (const auto &image : images) {
            RwRaster *raster = RwRasterCreate(image.w, image.h, 32, rwRASTERTYPETEXTURE);
            RwTexture *texture = RwTextureCreate(raster);
            RwTextureSetName(texture, image.name);
            RwTexDictionaryAddTexture(m_Dictionary, texture);
            RwTextureAddRef(texture); // the dictionary's reference; the test keeps its own
            m_Textures.push_back(texture);
            ASSERT_GE(m_Onscreen->AddImage(image.name, nullptr), 0);
        }
        m_Host.m_Camera = m_Camera;
        m_Host.m_Onscreen = m_Onscreen.get();
        m_Host.m_Marker = MarkerClump();
        SetPlayerOverlayHost(&m_Host);
        m_Match.SetIndicators(true, false);
        P().m_ControllerNumber = 1;
        P().m_nAtomics = 1; // drawn as though it had its skinned atomics
        P().m_MarkerPlaced = true; // as the player's update does
        // Cleared last, so that nothing recorded during the set-up counts as drawn by a test.
        FakeIm3D::Get().draws.clear();
        FakeDevice::Get().renderStateSets.clear();
        FakeDevice::Get().im2DDraws.clear();
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after SetUp has failed, hence the null checks here. The
        // count goes back to 0 so that the player is not destroyed still claiming an atomic it
        // never had.
        if (m_Player)
            P().m_nAtomics = 0;
        // The overlay must lose its host before the COnscreen behind it is destroyed.
        SetPlayerOverlayHost(nullptr);
        m_Onscreen.reset();
        if (m_Host.m_Marker != nullptr)
            RpClumpDestroy(m_Host.m_Marker);
        RwTexDictionarySetCurrent(nullptr);
        if (m_Dictionary != nullptr)
            RwTexDictionaryDestroy(m_Dictionary);
        // The test's reference and the one the overlay's image slot took.
        for (RwTexture *texture : m_Textures) {
            // Each call drops one reference. A texture starts with one, gains one in SetUp and one
            // from the image slot, which makes three; destroying the dictionary drops the first
            // and these two calls the others.
            RwTextureDestroy(texture);
            RwTextureDestroy(texture);
        }
        EndScreenCamera(m_Frame, m_Camera, m_CameraRaster);
        PlayerFixture::TearDown();
        ostelin::test::EngineShutdownForTest();
        FakeIm3D::Get().Remove();
    }
    // A one-triangle ring stand-in with one white material.
    static RpClump *MarkerClump()
    {
        RpGeometry *g = RpGeometryCreate(3, 1, rpGEOMETRYPOSITIONS);
        RpMaterial *material = RpMaterialCreate();
        RpGeometryTriangleSetVertexIndices(g, RpGeometryGetTriangles(g), 0, 1, 2);
        RpGeometryTriangleSetMaterial(g, RpGeometryGetTriangles(g), material);
        // The triangle's material list holds its own reference, so dropping this one leaves the
        // geometry as the owner.
        RpMaterialDestroy(material);
        // A new geometry starts locked, and unlocking builds its meshes from the triangles, so the
        // indices and the material must be set before this.
        RpGeometryUnlock(g);
        return GeometryClump(g);
    }
    OverlayPlayer &P() { return static_cast<OverlayPlayer &>(*m_Player); }
    static std::vector<ostelin::test::Im2DDraw> &Draws2D() { return FakeDevice::Get().im2DDraws; }
    // Searches everything recorded since the last clear. It shows that a state was set at some
    // point, not that it was set last or in which order.
    static bool StateSet(RwRenderState state, std::uintptr_t value)
    {
        for (const auto &set : FakeDevice::Get().renderStateSets)
            if (set.first == state && reinterpret_cast<std::uintptr_t>(set.second) == value)
                return true;
        return false;
    }
    // A frontend view: no match on screen.
    void Frontend() { m_Match.SetGameOnscreen(false); }

    RecordingOverlayHost m_Host;
    SoundPlayerHost m_Sound;
    std::unique_ptr<COnscreen> m_Onscreen;
    RwTexDictionary *m_Dictionary = nullptr;
    std::vector<RwTexture *> m_Textures;
    RwFrame *m_Frame = nullptr;
    RwCamera *m_Camera = nullptr;
    RwRaster *m_CameraRaster = nullptr;
};

TEST_F(PlayerOverlayDevice, GroundMarkerOnlyForAHumanWithAPad)
{
    // Each refused row changes one condition from the first, except for the computer player, whose
    // number and flag change together. The row with the flag and pad 1 shows that a positive
    // number is not enough, and the one with pad -1 that a human without the flag still needs one.
    const struct {
        const char *name;
        int controller;
        bool computer, split, replay, indicators, clump;
        bool drawn;
        bool placed = true;  // the update has placed the marker under the player
        bool endOfMatch = false;  // the winner's scene, the loser on the chairs
    } rows[] = {{"pad 1", 1, false, false, false, true, true, true},
                {"not yet placed by the update", 1, false, false, false, true, true, false, false},
                {"computer player", -2, true, false, false, true, true, false},
                {"computer flag with pad 1", 1, true, false, false, true, true, false},
                {"human with pad -1", -1, false, false, false, true, true, false},
                {"split screen", 1, false, true, false, true, true, false},
                {"replay", 1, false, false, true, true, true, false},
                {"INDICATORS off", 1, false, false, false, false, true, false},
                {"no clump for pad 2", 2, false, false, false, true, true, false},
                {"no clump at all", 1, false, false, false, true, false, false},
                {"the winner's scene", 1, false, false, false, true, true, false, true, true}};
    // Kept aside because one row hands the host a null marker. TearDown destroys whatever the host
    // holds, so the pointer has to be back by the end.
    RpClump *marker = m_Host.m_Marker;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        P().m_ControllerNumber = static_cast<int16_t>(row.controller);
        P().SetComputerControlled(row.computer);
        m_Host.m_Split = row.split;
        m_Host.m_Replaying = row.replay;
        m_Host.m_EndOfMatch = row.endOfMatch;
        m_Match.SetIndicators(row.indicators, false);
        m_Host.m_Marker = row.clump ? marker : nullptr;
        P().m_MarkerPlaced = row.placed;
        m_Host.m_Drawn.clear();
        P().RenderGroundMarker();
        EXPECT_EQ(m_Host.m_Drawn.size(), row.drawn ? 1u : 0u);
    }
    m_Host.m_Marker = marker;
    m_Host.m_EndOfMatch = false;
}

TEST_F(PlayerOverlayDevice, GroundMarkerAlphaAndSmashMarkers)
{
    P().SetComputerControlled(false);
    P().m_Flags |= bHitTheBallPressed;
    P().m_ShotPressure = 255.0f;
    P().RenderGroundMarker();
    ASSERT_EQ(m_Host.m_Drawn.size(), 1u);
    EXPECT_EQ(m_Host.m_Drawn[0].colour.alpha, 254);
    EXPECT_EQ(m_Host.m_Drawn[0].colour.red, P().GetIndicatorRed());
    EXPECT_EQ(m_Host.m_Drawn[0].colour.blue, P().GetIndicatorBlue());
    EXPECT_TRUE(StateSet(rwRENDERSTATEZWRITEENABLE, 0));
    // Depth writes are turned off for the flat marker, and the last state recorded must turn them
    // on again or whatever is drawn next would leave no depth.
    EXPECT_EQ(FakeDevice::Get().renderStateSets.back().first, rwRENDERSTATEZWRITEENABLE);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(FakeDevice::Get().renderStateSets.back().second), 1u);

    m_Host.m_Drawn.clear();
    P().m_ShotPressure = 0.0f;
    P().m_Position = {0.0f, 0.0f, 8.0f};
    P().m_HasSmashPosition = 1;
    P().m_SmashPosition = {2.0f, 0.0f, 4.0f};
    P().m_SmashApproach = 0.5f;
    P().RenderGroundMarker();
    ASSERT_EQ(m_Host.m_Drawn.size(), 4u) << "marker, two approach rings, the target";
    EXPECT_EQ(m_Host.m_Drawn[0].colour.alpha, 96);
    // Approach 0.5 puts the rings midway between player and target: x from 0 to 2 gives 1, z from
    // 8 to 4 gives 6. The first ring's scale is 1.5 x 0.25 = 0.375 and the second is twice that.
    const float s = 1.5f * 0.25f;
    const float scales[3] = {s, 2.0f * s, 0.75f};
    const RwV3d at[3] = {{1.0f, 0.0f, 6.0f}, {1.0f, 0.0f, 6.0f}, {2.0f, 0.0f, 4.0f}};
    // Entry 0 is the player's own marker, so the smash markers start at 1.
    for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(m_Host.m_Drawn[i + 1].scale, scales[i], 1e-5f) << i;
        EXPECT_NEAR(m_Host.m_Drawn[i + 1].at.x, at[i].x, 1e-5f) << i;
        EXPECT_NEAR(m_Host.m_Drawn[i + 1].at.z, at[i].z, 1e-5f) << i;
    }
    // The target keeps full alpha and is dimmed through its colour, halved in whole numbers.
    const RwRGBA &dim = m_Host.m_Drawn[3].colour;
    EXPECT_EQ(dim.red, P().GetIndicatorRed() / 2);
    EXPECT_EQ(dim.green, P().GetIndicatorGreen() / 2);
    EXPECT_EQ(dim.alpha, 255);

    m_Host.m_Drawn.clear();
    P().m_SmashApproach = 1.0f;
    P().RenderGroundMarker();
    EXPECT_EQ(m_Host.m_Drawn.size(), 3u) << "at the end of the approach the target is not drawn";
}

TEST_F(PlayerOverlayDevice, BadgeInTheFrontendOnly)
{
    // The camera at the origin looks along +z; the player stands 6 m ahead.
    P().m_Position = {0.0f, 0.0f, 6.0f};
    P().m_IndicatorScale = 0.5f;
    // Controllers 2 and -2 share a row of the sheet and differ only in column. The two rows at x =
    // 12 differ only in the split flag, which decides between refusing and clamping the badge.
    const struct {
        const char *name;
        int controller;
        bool frontend, split;
        float x;
        bool drawn;
        float u0;
    } rows[] = {{"human in the frontend", 2, true, false, 0.0f, true, 0.0f},
                {"computer in the frontend: right-hand column", -2, true, false, 0.0f, true, 96.0f / 191.0f},
                {"in a match", 2, false, false, 0.0f, false, 0.0f},
                {"controller 7 has no cell", 7, true, false, 0.0f, false, 0.0f},
                {"split screen, far to the side", 2, true, true, 12.0f, false, 0.0f},
                {"full screen, far to the side: clamped", 2, true, false, 12.0f, true, 0.0f}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        m_Match.SetGameOnscreen(!row.frontend);
        m_Host.m_Split = row.split;
        P().m_ControllerNumber = static_cast<int16_t>(row.controller);
        P().m_Position.x = row.x;
        Draws2D().clear();
        P().RenderOverlay();
        ASSERT_EQ(Draws2D().size(), row.drawn ? 1u : 0u);
        if (!row.drawn)
            continue;
        const auto &quad = Draws2D()[0].vertices;
        ASSERT_EQ(quad.size(), 4u);
        // Texture coordinates divide by the size less one, so column 96 of 192 becomes 96 / 191
        // and row 32 of 128 becomes 32 / 127.
        EXPECT_NEAR(quad[0].u, row.u0, 1e-4f);
        EXPECT_NEAR(quad[0].v, 32.0f / 127.0f, 1e-4f) << "row of controller 2";
        EXPECT_EQ(quad[0].emissiveColor >> 24, 127u) << "alpha 255 x 0.5";
        EXPECT_NEAR(quad[1].x - quad[0].x, 96.0f, 1e-3f);
    }
}

TEST_F(PlayerOverlayDevice, ServeMeterStripWhileServing)
{
    m_Info.m_ServeSpeed = 120;
    P().m_Position = {0.0f, 0.0f, 6.0f};
    P().m_ServePower = 20.0f;
    // A rate other than 0 keeps the meter out of its flash when the power reaches the scale
    // further down.
    P().m_ServePowerRate = 10.0f;
    P().RenderOverlay();
    EXPECT_TRUE(FakeIm3D::Get().draws.empty()) << "not serving";
    P().SetMode(pmSERVING);
    P().RenderOverlay();
    ASSERT_EQ(FakeIm3D::Get().draws.size(), 1u);
    const auto &draw = FakeIm3D::Get().draws[0];
    // This is Direct3D's number for a strip; the trail is found below under 4, its triangle list.
    EXPECT_EQ(draw.primitiveType, 5u) << "a triangle strip";
    ASSERT_EQ(draw.vertices.size(), static_cast<size_t>(SERVE_METER_MAX_VERTICES));
    ExpectColour(draw.vertices[Piece(draw.vertices.data(), 2) - draw.vertices.data() + 2], {229, 229, 0, 255},
                 "bar 2 half full");
    EXPECT_TRUE(StateSet(rwRENDERSTATECULLMODE, rwCULLMODECULLNONE));
    // The meter stands 1.6 m above the player, 0.748 m more for its base.
    EXPECT_NEAR(draw.vertices[1].y, 2.348f, 1e-5f);
    // The camera looks along z, so the meter spreads along x and stays at the player's depth.
    EXPECT_NEAR(draw.vertices[1].z, 6.0f, 1e-5f);

    FakeIm3D::Get().draws.clear();
    P().m_ServePower = 40.0f;
    P().RenderOverlay();
    ASSERT_EQ(FakeIm3D::Get().draws.size(), 1u);
    // The joins are covered too: they copy their neighbours and must be red as well.
    for (const RwIm3DVertex &v : FakeIm3D::Get().draws[0].vertices)
        ExpectColour(v, {255, 0, 0, 255}, "full: all red");

    FakeIm3D::Get().draws.clear();
    m_Info.m_ServeSpeed = 80;
    P().RenderOverlay();
    EXPECT_TRUE(FakeIm3D::Get().draws.empty()) << "a record with no scale to fill";
}

TEST_F(PlayerOverlayDevice, HitFlashFromThirteenDownToOne)
{
    // Controller 0 has no cell, so any 2D draw counted below belongs to the flash.
    P().m_ControllerNumber = 0; // no badge
    P().m_Position = {0.0f, 0.0f, 6.0f};
    P().m_HitPosition = {0.0f, 1.0f, 6.0f};
    for (int n = 13; n >= 0; n--) {
        SCOPED_TRACE(n);
        P().m_HitEffectFrames = n;
        Draws2D().clear();
        // Without this, the blend states of an earlier count would satisfy the checks for this
        // one.
        FakeDevice::Get().renderStateSets.clear();
        P().RenderOverlay();
        if (n == 0) {
            EXPECT_TRUE(Draws2D().empty());
            continue;
        }
        ASSERT_EQ(Draws2D().size(), 1u);
        // Both quads go out in a single draw, and at count 13 the inner one is still sent although
        // its size is 0.
        EXPECT_EQ(Draws2D()[0].vertices.size(), 8u) << "outer and inner quads";
        EXPECT_TRUE(StateSet(rwRENDERSTATESRCBLEND, rwBLENDONE));
        EXPECT_TRUE(StateSet(rwRENDERSTATEDESTBLEND, rwBLENDONE));
        EXPECT_TRUE(StateSet(rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA)) << "blending returns to alpha";
        // The outer quad takes the glow's upper half, the inner its lower half.
        EXPECT_FLOAT_EQ(Draws2D()[0].vertices[0].v, 0.0f);
        EXPECT_FLOAT_EQ(Draws2D()[0].vertices[4].v, 0.5f);
    }
    // A hit behind the camera is not mirrored onto the screen.
    P().m_HitEffectFrames = 8;
    P().m_HitPosition = {0.0f, 1.0f, -6.0f};
    Draws2D().clear();
    P().RenderOverlay();
    EXPECT_TRUE(Draws2D().empty());
}

TEST_F(PlayerOverlayDevice, TrailAndOneGruntPerSwing)
{
    // An empty clump is enough: the trail is built from the stored poses, and the racket only has
    // to be there.
    RpClump *racket = RpClumpCreate();
    P().m_pHeldClump = racket;
    for (int i = 0; i < RACKET_TRAIL_POSES; i++)
        for (int c = 0; c < 4; c++)
            P().m_RacketTrail[i][c] = {0.1f * static_cast<float>(i), 1.0f + 0.1f * static_cast<float>(c), 6.0f};
    // Pose 3 is the newest, so ring 1 uses pose 2, whose x is 0.2.
    P().m_RacketTrailIndex = 3;
    ASSERT_TRUE(P().SetSeq(seqFOREMID22, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f));
    P().m_State = psHITTING;
    CAnimChannel *channel = P().GetCurrentAnimChannel();
    ASSERT_NE(channel, nullptr);
    const float contact = CPlayer::GetContactTime(P().GetSequenceData(seqFOREMID22));
    ASSERT_GT(contact, 0.4f);

    // The column before is the time left until contact. At 0.45 the trail has not begun, at 0.3 it
    // shows without a grunt, and at 0.05 both are due. Speed 0.9 gives neither, even that close to
    // contact.
    const struct {
        float speed, before;
        size_t indices; // the device record holds the indexed vertices
        int grunts;
    } rows[] = {{1.1f, 0.45f, 0, 0}, {1.1f, 0.3f, 60, 0}, {1.1f, 0.05f, 60, 1}, {1.3f, 0.05f, 132, 1},
                {0.9f, 0.05f, 0, 0}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.speed);
        SCOPED_TRACE(row.before);
        channel->m_Speed = row.speed;
        channel->m_Start = 0.0f;
        channel->m_Time = contact - row.before;
        // Clearing the flag starts a new swing. The first render sets it when the grunt is played,
        // and the second must then stay quiet.
        P().SetFlag(bServeGrunt, false);
        FakeIm3D::Get().draws.clear();
        m_Sound.m_Sounds.clear();
        P().RenderOverlay();
        P().RenderOverlay(); // the same swing's next frame
        size_t trail = 0;
        for (const auto &draw : FakeIm3D::Get().draws)
            if (draw.primitiveType == 4u)
                trail = draw.vertices.size();
        EXPECT_EQ(trail, row.indices);
        ASSERT_EQ(static_cast<int>(m_Sound.m_Sounds.size()), row.grunts);
        if (row.grunts == 0)
            continue;
        const auto &sound = m_Sound.m_Sounds[0];
        EXPECT_GE(sound.id, 38);
        EXPECT_LE(sound.id, 47);
        EXPECT_EQ(sound.channel, 1);
        EXPECT_EQ(sound.frequency, 22050);
        EXPECT_FLOAT_EQ(sound.at.x, 0.2f) << "ring 1's racket tip, one pose older than the newest";
        EXPECT_TRUE(P().TestFlag(bServeGrunt));
    }

    // Seeded, a thousand swings: every one grunts once, about four in five at volume 0.
    GameSrand(61);
    channel->m_Speed = 1.1f;
    channel->m_Time = contact - 0.05f;
    m_Sound.m_Sounds.clear();
    for (int swing = 0; swing < 1000; swing++) {
        P().SetFlag(bServeGrunt, false);
        P().RenderOverlay();
        P().RenderOverlay();
    }
    // A grunt at volume 0 is still requested and still sets the flag, so the count is one per
    // swing whether or not it can be heard.
    ASSERT_EQ(m_Sound.m_Sounds.size(), 1000u);
    int silent = 0;
    for (const auto &sound : m_Sound.m_Sounds)
        silent += sound.volume == 0.0f;
    // Four in five of 1000 is 800, with a standard deviation of about 12.6, so a margin of 60 on
    // either side is nearly five deviations wide. The fixed seed makes the count the same on each
    // run.
    EXPECT_GT(silent, 740);
    EXPECT_LT(silent, 860);

    // No trail and no grunt without a racket or in a replay.
    m_Sound.m_Sounds.clear();
    FakeIm3D::Get().draws.clear();
    // With the flag clear and the time still just before contact, a grunt would be due, so only
    // the replay and then the missing racket can hold it back.
    P().SetFlag(bServeGrunt, false);
    P().m_bReplaying = 1;
    P().RenderOverlay();
    P().m_bReplaying = 0;
    P().m_pHeldClump = nullptr;
    P().RenderOverlay();
    EXPECT_TRUE(m_Sound.m_Sounds.empty());
    // The player has already let go of the racket, so the test, which created it, destroys it
    // here.
    RpClumpDestroy(racket);
}

TEST_F(PlayerOverlayDevice, NothingWithoutAtomicsNorBeforeTheCamera)
{
    // A player without atomics leaves RenderOverlay before the lights are restored, although a
    // flash is pending in front of the camera.
    P().m_nAtomics = 0;
    P().m_HitEffectFrames = 5;
    P().m_HitPosition = {0.0f, 1.0f, 6.0f};
    P().RenderOverlay();
    EXPECT_TRUE(Draws2D().empty());
    EXPECT_EQ(m_Host.m_Lights, 0);

    // Behind the camera: the lights are restored, no badge, meter or flash.
    P().m_nAtomics = 1;
    Frontend();
    // The badge would be drawn at full strength here, the meter has a scale, and the flash still
    // has its count of 5 and a point in front. The player's own place behind the camera is the one
    // thing that suppresses all three.
    P().m_IndicatorScale = 1.0f;
    P().m_Position = {0.0f, 0.0f, -6.0f};
    P().SetMode(pmSERVING);
    m_Info.m_ServeSpeed = 120;
    P().RenderOverlay();
    EXPECT_EQ(m_Host.m_Lights, 1);
    EXPECT_TRUE(Draws2D().empty());
    EXPECT_TRUE(FakeIm3D::Get().draws.empty());

    // Just in front of the camera plane and far to the side: the screen
    // position is far past any int before it is clamped; the badge is pushed
    // to the edge and nothing overflows.
    P().SetMode(pmNONE);
    // Dividing 500 by 1e-6 gives 5e8 even before scaling to pixels, and the flash's -900 by 1e-7
    // gives -9e9, already below the lowest 32-bit int. Converting such a float to int is undefined
    // in C++, so the limits must be applied while the value is still a float.
    P().m_Position = {500.0f, 0.0f, 1.0e-6f};
    P().m_HitEffectFrames = 6;
    P().m_HitPosition = {-900.0f, 0.0f, 1.0e-7f};
    P().RenderOverlay();
    ASSERT_EQ(Draws2D().size(), 1u) << "the badge only: the flash lies far off screen";
    const float edge = Draws2D()[0].vertices[0].x;
    // Either edge is accepted, since the point here is the clamp and not which way the camera's x
    // axis runs.
    EXPECT_TRUE(edge == 524.0f || edge == 20.0f) << edge << ": clamped to x 572 or 68, less 48";
}

} // namespace
