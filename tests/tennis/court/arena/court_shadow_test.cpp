// Characters drawn on the fake device: their texture shadows (one per court
// light, sizes, darkness, failures that must hold nothing, the floor quad and
// its render states, re-rendering only after a change), the shade test, the
// kit texture swap and the visibility tests that leave out a character.
#include "CharDraw.h"
#include "CharShadows.h"
#include "CharTexDictionary.h"
#include "CourtFixture.h"
#include "FakeCourtView.h"
#include "fake_im3d.h"
#include "ScreenCamera.h"
#include "debug_recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using ostelin::test::FakeDevice;
using ostelin::test::FakeIm3D;
using ostelin::test::TestMemory;

namespace {

// An atomic of one triangle per material, on a frame of its own.
RpAtomic *MakeAtomic(int materials, std::vector<RpMaterial *> *out = nullptr)
{
    // The triangles share these three vertices and differ only in their material, so an atomic can
    // have as many materials as a test needs while its shape stays one triangle 0.6 wide and 1.8
    // high.
    RpGeometry *g = RpGeometryCreate(3, materials, rpGEOMETRYPOSITIONS | rpGEOMETRYTEXTURED);
    if (!g)
        return nullptr;
    RpMorphTarget &target = g->morphTarget[0];
    target.verts[0] = {-0.3f, 0.0f, 0.0f};
    target.verts[1] = {0.3f, 0.0f, 0.0f};
    target.verts[2] = {0.0f, 1.8f, 0.0f};
    for (int m = 0; m < materials; m++) {
        RpMaterial *material = RpMaterialCreate();
        RpGeometryTriangleSetVertexIndices(g, &g->triangles[m], 0, 1, 2);
        RpGeometryTriangleSetMaterial(g, &g->triangles[m], material);
        RpMaterialDestroy(material);  // the geometry holds it
    }
    // A new geometry starts out locked. Unlocking builds its meshes from the triangles' materials,
    // so it has to follow the last triangle that is set.
    RpGeometryUnlock(g);
    RpAtomic *atomic = RpAtomicCreate();
    RpAtomicSetGeometry(atomic, g, 0);
    // The atomic took a reference of its own, so this gives up only the creator's, and the
    // geometry goes when the atomic does.
    RpGeometryDestroy(g);
    RpAtomicSetFrame(atomic, RwFrameCreate());
    // The materials are appended, so two calls with the same vector give one running list in the
    // order of the calls.
    if (out)
        for (int m = 0; m < RpGeometryGetNumMaterials(RpAtomicGetGeometry(atomic)); m++)
            out->push_back(RpGeometryGetMaterial(RpAtomicGetGeometry(atomic), m));
    return atomic;
}

void DestroyAtomic(RpAtomic *atomic)
{
    // An atomic does not own its frame, so destroying the atomic alone would leave the frame
    // behind. The frame is taken off first, so that it is not destroyed while the atomic still
    // hangs on it.
    RwFrame *frame = RpAtomicGetFrame(atomic);
    RpAtomicSetFrame(atomic, nullptr);
    if (frame)
        RwFrameDestroy(frame);
    RpAtomicDestroy(atomic);
}

RwTexture *MakeTexture(const char *name)
{
    // The pixels are not filled in, because the tests tell textures apart by name alone. The
    // texture owns the raster and frees it with itself.
    RwRaster *raster = RwRasterCreate(2, 2, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    RwTexture *texture = RwTextureCreate(raster);
    RwTextureSetName(texture, name);
    return texture;
}

uintptr_t StateValue(RwRenderState state)
{
    auto &states = FakeDevice::Get().renderStates;
    auto found = states.find(state);
    // A state that was not set reads as UINTPTR_MAX rather than 0, so it cannot pass for a state
    // that was switched off.
    return found == states.end() ? UINTPTR_MAX : reinterpret_cast<uintptr_t>(found->second);
}

// The count is a global because a render callback receives nothing but the atomic. A test sets it
// to 0 before the draw it measures.
int g_AtomicsDrawn = 0;
RpAtomic *CountingRender(RpAtomic *atomic)
{
    g_AtomicsDrawn++;
    return atomic;
}

} // namespace

// A test first loads its lights, then calls MakeShadows, then UpdateShadows to render the
// textures, and only then RenderShadows to draw them on the floor. Each step needs what the one
// before it made.
class CharShadowTest : public CourtTest {
protected:
    void SetUp() override
    {
        // The fake is installed before the base set-up and removed after the base tear-down, so it
        // is in place for the court's whole life.
        FakeIm3D::Get().Install();
        CourtTest::SetUp();
        BeginScreenCamera(m_Frame, m_Camera, m_CameraRaster);
        // A fatal assertion leaves only the function it is written in, so a failure inside a
        // helper has to be asked for here before the set-up goes on.
        if (HasFatalFailure())
            return;
        m_Court->SetView(&m_View);
        // The court is set on the class, not on one shadow, so it outlasts any single shadow.
        // TearDown clears it so that no later test meets a court that is gone.
        CShadow::SetCourt(m_Court.get());
        m_CharFrame = RwFrameCreate();
    }
    void TearDown() override
    {
        // The shadows go first, while the court whose lights they point at still exists.
        m_Shadows.Destroy();
        CShadow::SetCourt(nullptr);
        RwFrameDestroy(m_CharFrame);
        EndScreenCamera(m_Frame, m_Camera, m_CameraRaster);
        CourtTest::TearDown();
        FakeIm3D::Get().Remove();
    }
    // A court with these DIRECT lines (white unless given) over an ambient light.
    void LoadLights(int lights, const std::string &ambient = "AMBIENT 0.2 0.2 0.2 1\n")
    {
        // The lights are named L0, L1 and so on in the order in which GetLight later numbers them,
        // and all of them point straight down.
        std::string text = ambient;
        for (int i = 0; i < lights; i++)
            text += "DIRECT L" + std::to_string(i) + " 1 1 1 1 90 0 0\n";
        ASSERT_TRUE(LoadLitArena(text));
    }
    bool MakeShadows()
    {
        // The copy has to be set before the shadows are created, since without one CreateForCourt
        // makes none. The result tells only whether the copy was accepted, so a test that depends
        // on the number of shadows checks GetCount itself.
        if (!m_Shadows.SetCopy(MakeAtomic(1), nullptr))
            return false;
        m_Shadows.CreateForCourt(*m_Court);
        return true;
    }
    std::vector<ostelin::test::Im3DDraw> &Im3DDraws() { return FakeIm3D::Get().draws; }

    FakeCourtView m_View;
    CCharShadows m_Shadows;
    RwFrame *m_Frame = nullptr, *m_CharFrame = nullptr;
    RwCamera *m_Camera = nullptr;
    RwRaster *m_CameraRaster = nullptr;
    // The position is away from the origin so that a floor quad left around (0, 0) is noticed: its
    // z would stay within 1 m of 0 and not of -3.
    RwV3d m_Position = {1.0f, 0.0f, -3.0f};
};

TEST_F(CharShadowTest, OneShadowPerLightUpToFour)
{
    // One light gets a single large shadow at full darkness. Several lights get small ones drawn
    // at a third each, and six lights still give four shadows.
    const struct {
        int lights, shadows, size;
        bool thirds;
    } cases[] = {{1, 1, 128, false}, {2, 2, 64, true}, {3, 3, 64, true}, {6, 4, 64, true}};
    for (const auto &c : cases) {
        // The shadows of the last case hold pointers to its lights, so they are destroyed before
        // the court is.
        m_Shadows.Destroy();
        m_Court->Destroy();
        LoadLights(c.lights);
        ASSERT_TRUE(MakeShadows());
        ASSERT_EQ(m_Shadows.GetCount(), c.shadows) << c.lights;
        for (int i = 0; i < c.shadows; i++) {
            EXPECT_EQ(m_Shadows.GetShadow(i)->GetSize(), c.size);
            EXPECT_EQ(RwRasterGetWidth(m_Shadows.GetShadow(i)->GetRaster()), c.size);
            EXPECT_EQ(m_Shadows.GetShadow(i)->GetLight(), m_Court->GetLight(i, nullptr));
        }
        // Clearing the recorder first means that an assertion found below can only come from this
        // update.
        ostelin::test::DebugRecorder::Get().Clear();
        ASSERT_TRUE(m_Shadows.UpdateShadows(m_CharFrame, &m_Position));
        // The aimed shadow camera's frame says it is orthonormal, as the begin update checks.
        EXPECT_FALSE(ostelin::test::DebugRecorder::Get().Has(
            rwDEBUGASSERT, "rwMATRIXTYPEORTHONORMAL & (RwFrameGetLTM(RwCameraGetFrame(camera)))->flags"));
        // The orthonormal type is made of more than one bit, so the masked flags are compared with
        // the whole value. A test for non-zero would accept a matrix that has only one of them.
        for (int i = 0; i < c.shadows; i++)
            EXPECT_EQ(RwFrameGetLTM(RwCameraGetFrame(m_Shadows.GetShadow(i)->GetCamera()))->flags &
                          rwMATRIXTYPEORTHONORMAL,
                      (RwUInt32)rwMATRIXTYPEORTHONORMAL);
        Im3DDraws().clear();
        m_Shadows.RenderShadows(&m_Position);
        ASSERT_EQ(Im3DDraws().size(), (size_t)c.shadows);
        for (int i = 0; i < c.shadows; i++) {
            const int darkness = m_Shadows.GetShadow(i)->GetDarkness();
            // The division drops the remainder, and the multiplication repeats the level in all
            // four bytes of the colour. A darkness of 229 among several shadows gives 229 / 3 =
            // 76, or 0x4C, and so the colour 0x4C4C4C4C.
            const RwUInt32 level = (RwUInt32)(c.thirds ? darkness / 3 : darkness);
            EXPECT_EQ(Im3DDraws()[i].vertices[0].color, level * 0x01010101u) << c.lights << " lights, shadow " << i;
        }
    }
}

TEST_F(CharShadowTest, LightsPastTheFourthNeitherCastNorDarken)
{
    LoadLights(6);
    ASSERT_TRUE(MakeShadows());
    ASSERT_TRUE(m_Shadows.UpdateShadows(m_CharFrame, &m_Position));
    const int before = m_Shadows.GetShadow(0)->GetDarkness();
    const RwRGBAReal black = {0.0f, 0.0f, 0.0f, 1.0f};
    RpLightSetColor(m_Court->GetLight(4, nullptr), &black);
    RpLightSetColor(m_Court->GetLight(5, nullptr), &black);
    // Changing a light's colour is not relied on to be noticed. Without the mark the update could
    // skip its work, and the equality below would then hold without proving anything.
    m_Shadows.MarkDirty();
    ASSERT_TRUE(m_Shadows.UpdateShadows(m_CharFrame, &m_Position));
    EXPECT_EQ(m_Shadows.GetShadow(0)->GetDarkness(), before);
    // The third light does enter the first shadow's darkness.
    RpLightSetColor(m_Court->GetLight(2, nullptr), &black);
    m_Shadows.MarkDirty();
    m_Shadows.UpdateShadows(m_CharFrame, &m_Position);
    // With the third light out, the first light's share of the whole grows, so its shadow has to
    // get darker. This also shows that the equality above does not come from an update that
    // ignores the other lights.
    EXPECT_GT(m_Shadows.GetShadow(0)->GetDarkness(), before);
}

TEST_F(CharShadowTest, DarknessFromTheBalanceOfTheLights)
{
    // The rows without cloud fit 255 x c / (b + c), rounded up: 255 x 255 / 382.5 is 170, and 255
    // x 255 / 285 is 228.2, which becomes 229. With both at 0 there is nothing to divide by, and
    // the answer has to be 0.
    const struct {
        float b, c, shade;
        int darkness;
    } cases[] = {
        {30.0f, 255.0f, 0.0f, 229},          // ambient (60, 60, 60), one white light
        {30.0f, 255.0f, 1.0f, 80},           // under full cloud: 229 x 0.35
        {0.0f, 255.0f, 0.0f, 255},           // the light alone
        {0.0f, 0.0f, 0.0f, 0},               // every light black
        {127.5f, 255.0f, 0.0f, 170},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ShadowDarkness(c.b, c.c, c.shade), c.darkness) << c.b << " " << c.c << " " << c.shade;

    // Through a court: ambient (60, 60, 60) and one white light, no clouds over the character.
    LoadLights(1, "AMBIENT 0.23529412 0.23529412 0.23529412 1\n");
    // An ambient of 0.23529412 x 255 is 60 and enters the balance as 30, so the court has to
    // arrive at the same 229 as the first row.
    ASSERT_TRUE(MakeShadows());
    ASSERT_TRUE(m_Shadows.UpdateShadows(m_CharFrame, &m_Position));
    EXPECT_EQ(m_Shadows.GetShadow(0)->GetDarkness(), 229);

    // Every light black: no shadow rather than a number made of nothing.
    const RwRGBAReal black = {0.0f, 0.0f, 0.0f, 1.0f};
    RpLightSetColor(m_Court->GetLight(0, nullptr), &black);
    // The ambient light is blacked out too, so that both sides of the balance are 0 and not just
    // the casting light's.
    RpLightSetColor(m_Court->GetAmbientLight(), &black);
    m_Shadows.MarkDirty();
    m_Shadows.UpdateShadows(m_CharFrame, &m_Position);
    EXPECT_EQ(m_Shadows.GetShadow(0)->GetDarkness(), 0);
}

TEST_F(CharShadowTest, StandingStillRendersNothingAgain)
{
    LoadLights(2);
    ASSERT_TRUE(MakeShadows());
    ASSERT_TRUE(m_Shadows.UpdateShadows(m_CharFrame, &m_Position));
    // These counts are taken after the first update, which does render, so any growth from here on
    // belongs to the second one.
    const size_t calls = FakeDevice::Get().standardCalls.size();
    const size_t states = FakeDevice::Get().renderStateSets.size();
    EXPECT_FALSE(m_Shadows.UpdateShadows(m_CharFrame, &m_Position));
    EXPECT_EQ(FakeDevice::Get().standardCalls.size(), calls) << "no clear, no camera update";
    EXPECT_EQ(FakeDevice::Get().renderStateSets.size(), states);
    // The frame and the position are still the same, so only the mark can cause this rendering.
    m_Shadows.MarkDirty();
    EXPECT_TRUE(m_Shadows.UpdateShadows(m_CharFrame, &m_Position));
    EXPECT_GT(FakeDevice::Get().standardCalls.size(), calls);
}

TEST_F(CharShadowTest, FloorCornersLieOnTheFloorAroundTheCharacter)
{
    LoadLights(1);  // straight down
    ASSERT_TRUE(MakeShadows());
    CShadow *shadow = m_Shadows.GetShadow(0);
    // Aimed and rendered: the camera's view is up to date.
    ASSERT_TRUE(m_Shadows.UpdateShadows(m_CharFrame, &m_Position));
    RwV3d corners[4];
    shadow->ComputeFloorCorners(corners);
    // From 81 m up through a view window of 0.012: about 0.97 m to each side.
    for (const RwV3d &c : corners) {
        // The height is compared exactly, as the corners have to lie in the floor plane itself.
        // The sides have a tolerance because they come from 81 x 0.012 = 0.972.
        EXPECT_EQ(c.y, 0.0f);
        EXPECT_NEAR(std::fabs(c.x), 0.972f, 0.01f);
        EXPECT_NEAR(std::fabs(c.z), 0.972f, 0.01f);
    }
    // The loop looks only at absolute values, so four equal corners would pass it. Corners 0 and 3
    // differ in both x and z, which makes them diagonal opposites.
    EXPECT_NE(corners[0].x, corners[3].x);
    EXPECT_NE(corners[0].z, corners[3].z);

    // The quad lies 2 mm over the court floor at the character.
    Im3DDraws().clear();
    shadow->Render(&m_Position, false);
    ASSERT_EQ(Im3DDraws().size(), 1u);
    for (const RwIm3DVertex &v : Im3DDraws()[0].vertices) {
        EXPECT_NEAR(v.y, 0.002f, 1e-6f);
        // A corner is at most about 0.97 m from the character along each axis, so 1 m is just wide
        // enough.
        EXPECT_NEAR(v.x, m_Position.x, 1.0f);
        EXPECT_NEAR(v.z, m_Position.z, 1.0f);
    }
}

TEST_F(CharShadowTest, DrawingAndRenderingSetTheSceneBack)
{
    LoadLights(1);
    ASSERT_TRUE(MakeShadows());
    // Pass 0 renders the shadow texture and pass 1 draws it on the floor. The states are set again
    // before each, so that one pass cannot hide what the other leaves changed.
    for (auto pass : {0, 1}) {
        RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, (void *)1);
        RwRenderStateSet(rwRENDERSTATEZTESTENABLE, (void *)1);
        RwRenderStateSet(rwRENDERSTATESRCBLEND, (void *)(uintptr_t)rwBLENDSRCALPHA);
        RwRenderStateSet(rwRENDERSTATEDESTBLEND, (void *)(uintptr_t)rwBLENDINVSRCALPHA);
        if (pass == 0) {
            m_Shadows.MarkDirty();
            ASSERT_TRUE(m_Shadows.UpdateShadows(m_CharFrame, &m_Position));
        } else {
            m_Shadows.RenderShadows(&m_Position);
        }
        EXPECT_EQ(StateValue(rwRENDERSTATEZWRITEENABLE), 1u) << pass;
        EXPECT_EQ(StateValue(rwRENDERSTATEZTESTENABLE), 1u) << pass;
        EXPECT_EQ(StateValue(rwRENDERSTATESRCBLEND), (uintptr_t)rwBLENDSRCALPHA) << pass;
        EXPECT_EQ(StateValue(rwRENDERSTATEDESTBLEND), (uintptr_t)rwBLENDINVSRCALPHA) << pass;
    }
}

TEST_F(CharShadowTest, FailedCreationsHoldNothing)
{
    LoadLights(1);
    RpAtomic *copy = MakeAtomic(1);
    RpWorld *world = m_Court->GetWorld();
    RpLight *light = m_Court->GetLight(0, nullptr);
    // The count is taken once the court, the light and the copy exist, so anything above it later
    // belongs to the shadow.
    const size_t live = TestMemory::Get().live.size();
    int failures = 0;
    // Each round makes a later allocation fail, until Create needs fewer than n and succeeds. The
    // limit of 64 only keeps the loop from running on if it never does.
    for (int n = 1; n < 64; n++) {
        CShadow shadow;
        TestMemory::Get().FailAllocation(n);
        bool made = shadow.Create(world, copy, light, 64);
        // The failure is switched off as soon as Create returns, so that the checks and the
        // clean-up can allocate normally.
        TestMemory::Get().FailAllocation(0);
        if (made)
            break;
        failures++;
        // A half-made shadow has to turn down every later call by itself, since a caller may go on
        // to update and draw it after a failed Create.
        EXPECT_FALSE(shadow.IsReady());
        EXPECT_FALSE(shadow.Update(m_CharFrame, &m_Position));
        EXPECT_FALSE(shadow.RenderToRaster());
        Im3DDraws().clear();
        shadow.Render(&m_Position, false);
        EXPECT_TRUE(Im3DDraws().empty());
        shadow.Destroy();
        EXPECT_EQ(TestMemory::Get().live.size(), live) << "allocation " << n;
    }
    EXPECT_GE(failures, 3) << "raster, frame and camera at least";
    EXPECT_TRUE(Contains("not initialized"));
    // A light that is neither directional nor point or spot casts nothing.
    RpLight *ambient = RpLightCreate(rpLIGHTTYPEAMBIENT);
    // The ambient light has allocations of its own, so the count is taken again after it is made.
    const size_t withLight = TestMemory::Get().live.size();
    CShadow shadow;
    EXPECT_FALSE(shadow.Create(world, copy, ambient, 64));
    EXPECT_EQ(TestMemory::Get().live.size(), withLight);
    RpLightDestroy(ambient);
    // The shadows only borrowed the copy: the same atomic served every round above, and the test
    // still has to free it.
    DestroyAtomic(copy);
}

TEST_F(CharShadowTest, WithoutACopyNoShadowIsMade)
{
    LoadLights(2);
    EXPECT_FALSE(m_Shadows.SetCopy(nullptr, nullptr));
    EXPECT_TRUE(Contains("NO SHADOW ATOMIC FOUND!!!!!"));
    EXPECT_EQ(m_Shadows.CreateForCourt(*m_Court), 0);
    EXPECT_FALSE(m_Shadows.IsSetUp());
    EXPECT_EQ(m_Shadows.GetWorld(), nullptr);
    EXPECT_FALSE(m_Shadows.UpdateShadows(m_CharFrame, &m_Position));
    m_Shadows.RenderShadows(&m_Position);
    EXPECT_TRUE(Im3DDraws().empty());
    // Destroy has to work with nothing set up, and again straight after another Destroy.
    m_Shadows.Destroy();
    m_Shadows.Destroy();
}

TEST_F(CharShadowTest, ShadeTestFollowsTheShadeVolume)
{
    LoadLights(1);
    // A roof over x, z in [0, 4] at 1 m, facing up.
    RpClump *volume = RpClumpCreate();
    RpClumpSetFrame(volume, RwFrameCreate());
    RpGeometry *g = RpGeometryCreate(4, 2, rpGEOMETRYPOSITIONS);
    // Taken in this order, the corners turn the faces upwards: (0, 0, 4) x (4, 0, 4) is (0, 16,
    // 0). The two triangles share the diagonal from corner 0 to corner 2, so a point with x equal
    // to z, such as (2, 0, 2), lies right on their common edge and must still be found.
    const RwV3d roof[4] = {{0, 1, 0}, {0, 1, 4}, {4, 1, 4}, {4, 1, 0}};
    for (int i = 0; i < 4; i++)
        g->morphTarget[0].verts[i] = roof[i];
    RpMaterial *material = RpMaterialCreate();
    RpGeometryTriangleSetVertexIndices(g, &g->triangles[0], 0, 1, 2);
    RpGeometryTriangleSetVertexIndices(g, &g->triangles[1], 0, 2, 3);
    RpGeometryTriangleSetMaterial(g, &g->triangles[0], material);
    RpGeometryTriangleSetMaterial(g, &g->triangles[1], material);
    RpMaterialDestroy(material);
    RpGeometryUnlock(g);
    RpAtomic *atomic = RpAtomicCreate();
    RpAtomicSetGeometry(atomic, g, 0);
    RpGeometryDestroy(g);
    // The atomic uses the clump's own frame, so destroying the clump at the end frees the frame,
    // the atomic and its geometry together.
    RpAtomicSetFrame(atomic, RpClumpGetFrame(volume));
    RpClumpAddAtomic(volume, atomic);

    // The steps build on each other, so their order matters. The change is -1 on going into the
    // shade and 1 on coming out, and it keeps its last value while nothing changes, as at (3, 0,
    // 1). Height counts as well: at 3 the point is still in the shade, at 6 no longer.
    const struct {
        RwV3d position;
        bool inShade;
        int change;
    } steps[] = {
        {{-2, 0, 2}, false, 0}, {{2, 0, 2}, true, -1}, {{3, 0, 1}, true, -1}, {{6, 0, 1}, false, 1}, {{2, 3, 2}, true, -1},
        {{2, 6, 2}, false, 1},  // above the roof
    };
    for (const auto &s : steps) {
        m_Shadows.UpdateShadeState(volume, s.position);
        EXPECT_EQ(m_Shadows.IsInShade(), s.inShade) << s.position.x << " " << s.position.y;
        EXPECT_EQ(m_Shadows.GetShadeChange(), s.change) << s.position.x;
    }
    RpClumpDestroy(volume);
}

class KitSwapTest : public CharShadowTest {
protected:
    void SetUp() override
    {
        CharShadowTest::SetUp();
        m_Kit.SetName("KIT", nullptr);
        ASSERT_TRUE(m_Kit.Create());
        const char *names[CHAR_BODY_NAMES] = {"FSHIRT", "BSHIRT", "FSHORTS", "BSHORTS", "ARM", "LEG", "HAND", "SHOE", "NECK"};
        for (int i = 0; i < CHAR_BODY_NAMES; i++) {
            m_Kit.SetBodyTextureName(i, names[i]);
            // The dictionary takes over the textures added to it. OWN is in no dictionary, so the
            // kit cannot supply it and the fixture frees it itself.
            RwTexDictionaryAddTexture(m_Kit.GetDictionary(), MakeTexture(names[i]));
        }
        m_Own = MakeTexture("OWN");
    }
    void TearDown() override
    {
        // A swap leaves the kit's dictionary current, so that is cleared before the dictionary is
        // destroyed.
        RwTexDictionarySetCurrent(nullptr);
        m_Kit.Destroy();
        RwTextureDestroy(m_Own);
        CharShadowTest::TearDown();
    }
    CCharTexDictionary m_Kit;
    RwTexture *m_Own = nullptr;
};

TEST_F(KitSwapTest, ReplaceableKindsTakeTheKitTextures)
{
    // A kind is not the position of a name in the kit: kind 1 takes name 1, BSHIRT, but kind 2
    // takes name 0, FSHIRT, and kinds 8 and 9 are crossed in the same way. Kinds 0, 7, 10 to 12
    // and 14 keep the material's own texture.
    const int kinds[MAXIMUM_ANIMCHAR_TEXTURES] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0, 14};
    const char *expected[15] = {"BSHIRT", "FSHIRT", "BSHORTS", "FSHORTS", "ARM", "LEG", "OWN", "SHOE",
                                "HAND",   "OWN",    "OWN",     "OWN",     "NECK", "OWN", "OWN"};
    // Two atomics: the count runs on across them.
    std::vector<RpMaterial *> materials;
    // The atomics have 9 and 6 materials, so the first material of the second one has to read
    // entry 9. A count that started again there would give it BSHIRT instead of OWN.
    RpAtomic *first = MakeAtomic(9, &materials), *second = MakeAtomic(6, &materials);
    for (RpMaterial *m : materials)
        RpMaterialSetTexture(m, m_Own);
    CKitTextureSwap swap;
    swap.Begin();
    swap.RenderAtomic(first, kinds, &m_Kit);
    swap.RenderAtomic(second, kinds, &m_Kit);
    ASSERT_EQ(materials.size(), 15u);
    for (size_t i = 0; i < materials.size(); i++)
        EXPECT_STREQ(RwTextureGetName(RpMaterialGetTexture(materials[i])), expected[i]) << "material " << i;
    EXPECT_EQ(swap.GetCurrentTexture(), 15);
    EXPECT_EQ(RwTexDictionaryGetCurrent(), m_Kit.GetDictionary()) << "the kit stays current";
    // Found textures are cached for the next draw; the count starts again.
    EXPECT_NE(m_Kit.m_Textures[0], nullptr);
    swap.Begin();
    EXPECT_EQ(swap.GetCurrentTexture(), 0);
    DestroyAtomic(first);
    DestroyAtomic(second);
}

TEST_F(KitSwapTest, MissingNamesTablesAndKitsKeepOwnTextures)
{
    std::vector<RpMaterial *> materials;
    RpAtomic *atomic = MakeAtomic(2, &materials);
    for (RpMaterial *m : materials)
        RpMaterialSetTexture(m, m_Own);
    // These are the front shirt and then the back shirt. The first finds no texture, and that must
    // not stop the second from being swapped.
    const int kinds[MAXIMUM_ANIMCHAR_TEXTURES] = {2, 1};
    m_Kit.SetBodyTextureName(0, "");  // no front shirt in this kit
    CKitTextureSwap swap;
    swap.Begin();
    swap.RenderAtomic(atomic, kinds, &m_Kit);
    EXPECT_STREQ(RwTextureGetName(RpMaterialGetTexture(materials[0])), "OWN");
    EXPECT_STREQ(RwTextureGetName(RpMaterialGetTexture(materials[1])), "BSHIRT");

    // No table, or no kit: drawn as it is, and no dictionary left current.
    RpMaterialSetTexture(materials[1], m_Own);
    for (int variant = 0; variant < 2; variant++) {
        swap.Begin();
        swap.RenderAtomic(atomic, variant == 0 ? nullptr : kinds, variant == 0 ? &m_Kit : nullptr);
        EXPECT_STREQ(RwTextureGetName(RpMaterialGetTexture(materials[1])), "OWN");
        // The earlier draw made the kit's dictionary current, so null here shows that drawing
        // without a swap clears it.
        EXPECT_EQ(RwTexDictionaryGetCurrent(), nullptr);
        EXPECT_EQ(swap.GetCurrentTexture(), 0);
    }
    DestroyAtomic(atomic);
}

TEST_F(KitSwapTest, MaterialsPastTheTableKeepTheirOwnTextures)
{
    // The table is exactly 24 long: reading a 25th entry would overrun it.
    int *kinds = new int[MAXIMUM_ANIMCHAR_TEXTURES];
    for (int i = 0; i < MAXIMUM_ANIMCHAR_TEXTURES; i++)
        kinds[i] = 1;
    std::vector<RpMaterial *> materials;
    // With 24 entries, material 23 is the last that may be swapped. Two more follow it, so that
    // drawing is also checked after the first one past the end. As every entry is kind 1, a swap
    // past the table would show as BSHIRT.
    RpAtomic *atomic = MakeAtomic(26, &materials);
    for (RpMaterial *m : materials)
        RpMaterialSetTexture(m, m_Own);
    CKitTextureSwap swap;
    swap.Begin();
    swap.RenderAtomic(atomic, kinds, &m_Kit);
    EXPECT_STREQ(RwTextureGetName(RpMaterialGetTexture(materials[23])), "BSHIRT");
    EXPECT_STREQ(RwTextureGetName(RpMaterialGetTexture(materials[24])), "OWN");
    EXPECT_STREQ(RwTextureGetName(RpMaterialGetTexture(materials[25])), "OWN");
    EXPECT_TRUE(Contains("ASSERT: m_CurrentTexture < MAXIMUM_ANIMCHAR_TEXTURES"));
    delete[] kinds;
    DestroyAtomic(atomic);
}

TEST_F(KitSwapTest, CharactersBehindTheCameraOrOffScreenDrawLess)
{
    std::vector<RpMaterial *> materials;
    RpAtomic *body = MakeAtomic(1, &materials);
    RpAtomicSetRenderCallBack(body, CountingRender);
    RpMaterialSetTexture(materials[0], m_Own);
    const int kinds[MAXIMUM_ANIMCHAR_TEXTURES] = {1};
    RpClump *head = RpClumpCreate();
    RpClumpSetFrame(head, RwFrameCreate());
    // The fake models know the head by this entry. The head has no atomics, so its drawing shows
    // in the recorded calls and not in the count.
    m_Models.m_Held[head] = "HEAD.DFF";
    RpClump *held = RpClumpCreate();
    RpClumpSetFrame(held, RwFrameCreate());
    RpAtomic *racket = MakeAtomic(1);
    RpAtomicSetRenderCallBack(racket, CountingRender);
    RwFrame *own = RpAtomicGetFrame(racket);
    // The racket moves to the clump's frame, so that it belongs to the held model and is freed
    // with it. Its first frame is then used by nothing and is destroyed by hand.
    RpAtomicSetFrame(racket, RpClumpGetFrame(held));
    RwFrameDestroy(own);
    RpClumpAddAtomic(held, racket);
    RwMatrix view;
    // An identity view leaves the test point as it is, so its z is the depth before the camera: 5
    // is in front, -1 is behind.
    RwMatrixSetIdentity(&view);

    RpAtomic *atomics[1] = {body};
    CharDrawParts parts;
    parts.atomics = atomics;
    parts.nAtomics = 1;
    parts.hasSequence = true;
    parts.kinds = kinds;
    parts.kit = &m_Kit;
    parts.held = held;
    parts.head = head;
    parts.view = &view;
    parts.checkOnScreen = true;
    for (RwV2d &p : parts.probes)
        p = {320.0f, 200.0f};
    // Behind the camera both body and racket are left out. With every probe off the screen and the
    // bounds out of view only the body is, and bounds in view bring it back.
    const struct {
        const char *name;
        float depth;
        bool offScreen;
        bool boundsInView;
        int atomicsDrawn;  // body and racket
    } cases[] = {
        {"in view", 5.0f, false, true, 2},
        {"behind the camera", -1.0f, false, true, 0},
        {"all probes off screen", 5.0f, true, false, 1},
        // The seated umpire's probes start at his seat: his high chair below
        // them shows in a close-up whose picture his probes are all out of.
        {"all probes off screen, its bounds in view", 5.0f, true, true, 2},
    };
    CKitTextureSwap swap;
    for (const auto &c : cases) {
        parts.testPoint = {0.0f, 1.0f, c.depth};
        parts.boundsInView = c.boundsInView;
        // The probes leave by the left and the right in turn, so the body is left out even though
        // they are not all past the same edge.
        for (int i = 0; i < CHAR_SCREEN_PROBES; i++)
            parts.probes[i] = c.offScreen ? RwV2d{i % 2 ? -6.0f : 646.0f, 200.0f} : RwV2d{320.0f, 200.0f};
        g_AtomicsDrawn = 0;
        m_Models.m_Calls.clear();
        RenderCharacter(swap, parts, &m_Models);
        EXPECT_EQ(g_AtomicsDrawn, c.atomicsDrawn) << c.name;
        EXPECT_EQ(m_Models.m_Calls, std::vector<std::string>{"render HEAD.DFF"}) << c.name << ": the head always";
        EXPECT_EQ(StateValue(rwRENDERSTATECULLMODE), (uintptr_t)rwCULLMODECULLNONE) << c.name;
    }
    // One probe just inside the margin keeps the body.
    parts.testPoint = {0.0f, 1.0f, 5.0f};
    // The bounds would keep the body by themselves, so they are out of view here and the probe
    // alone decides. At -6 a probe is outside the margin, at -4 inside it.
    parts.boundsInView = false;
    for (RwV2d &p : parts.probes)
        p = {-6.0f, 200.0f};
    parts.probes[2] = {-4.0f, 200.0f};
    g_AtomicsDrawn = 0;
    RenderCharacter(swap, parts, &m_Models);
    EXPECT_EQ(g_AtomicsDrawn, 2);

    // The entry is keyed by the clump's address, so it is removed before the clump is destroyed.
    m_Models.m_Held.erase(head);
    RpClumpDestroy(head);
    RpClumpDestroy(held);
    DestroyAtomic(body);
}

TEST_F(CharShadowTest, BoneLinesJoinEachFrameToItsParent)
{
    // root -> hip (0, 1, 0) -> knee (0, 0.5, 0.1) and hip -> spine (0, 1.5, 0)
    RwFrame *root = RwFrameCreate(), *hip = RwFrameCreate(), *knee = RwFrameCreate(), *spine = RwFrameCreate();
    const RwV3d hipAt = {0, 1, 0}, kneeAt = {0, -0.5f, 0.1f}, spineAt = {0, 0.5f, 0};
    RwFrameTranslate(hip, &hipAt, rwCOMBINEREPLACE);
    RwFrameTranslate(knee, &kneeAt, rwCOMBINEREPLACE);
    RwFrameTranslate(spine, &spineAt, rwCOMBINEREPLACE);
    RwFrameAddChild(root, hip);
    RwFrameAddChild(hip, knee);
    RwFrameAddChild(hip, spine);
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, (void *)1);
    RenderBoneLines(root);
    ASSERT_EQ(Im3DDraws().size(), 1u);
    const auto &v = Im3DDraws()[0].vertices;
    // Four frames, of which three have a parent, make three lines of two vertices each.
    ASSERT_EQ(v.size(), 6u);  // three lines
    EXPECT_EQ(v[0].y, 0.0f);
    EXPECT_EQ(v[1].y, 1.0f);
    for (int line = 1; line < 3; line++) {
        EXPECT_EQ(v[(size_t)line * 2].y, 1.0f) << "from the hip";
        // The hip's two children may come in either order, so each line may end at the knee, 1 -
        // 0.5 = 0.5, or at the spine, 1 + 0.5 = 1.5.
        EXPECT_TRUE(v[(size_t)line * 2 + 1].y == 0.5f || v[(size_t)line * 2 + 1].y == 1.5f);
    }
    EXPECT_EQ(StateValue(rwRENDERSTATEZTESTENABLE), 1u);
    EXPECT_EQ(StateValue(rwRENDERSTATEZWRITEENABLE), 1u);
    // A lone frame draws nothing.
    Im3DDraws().clear();
    RwFrame *lone = RwFrameCreate();
    RenderBoneLines(lone);
    RenderBoneLines(nullptr);
    EXPECT_TRUE(Im3DDraws().empty());
    RwFrameDestroy(lone);
    RwFrameDestroyHierarchy(root);
}
