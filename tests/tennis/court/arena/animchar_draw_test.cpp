// An animated character drawn in a lit court on the fake device: its texture
// shadows made with its atomics (one per court light, four at most), posed
// and rendered again only after it turned or animated, laid on the floor,
// dropped when its held object changes kind; its body drawn in its kit
// (the count of materials starting again each draw), left out behind the
// camera while its head model still is drawn.
#include "AnimChar.h"
#include "CharFile.h"
#include "CharFileBytes.h"
#include "CharTexDictionary.h"
#include "CourtFixture.h"
#include "FakeCourtView.h"
#include "fake_im3d.h"
#include "ScreenCamera.h"

#include <gtest/gtest.h>

#include <cstring>

using ostelin::test::FakeDevice;
using ostelin::test::FakeIm3D;

namespace {

// The figure's bones: root, head, hands, grip and racket, the body bones.
const std::vector<chartest::FigureBone> kBones = {
    {1000, {0.0f, 0.0f, 0.0f}}, {1001, {0.0f, 1.7f, 0.0f}}, {1004, {-0.3f, 1.0f, 0.0f}},
    {1005, {0.3f, 1.0f, 0.0f}}, {1024, {0.0f, 0.5f, 0.0f}}, {1040, {0.0f, 1.5f, 0.0f}},
    {1045, {0.0f, 1.0f, 0.0f}}, {1058, {0.5f, 1.0f, 0.0f}}, {1061, {0.5f, 1.0f, 1.0f}},
    {1078, {0.0f, 0.2f, 0.0f}}, {1095, {0.0f, 1.3f, 0.0f}, 90.0f},
};

// Global because an atomic's render callback gets nothing but the atomic. The test sets it back to
// 0 before each draw.
int g_BodyDraws = 0;
// Set in place of the body atomic's own render callback, so a draw is counted and nothing of the
// body goes to the device. RenderWare expects the atomic back.
RpAtomic *CountDraw(RpAtomic *atomic)
{
    g_BodyDraws++;
    return atomic;
}

// The texture belongs to no dictionary until the caller adds it to one.
RwTexture *MakeTexture(const char *name)
{
    RwRaster *raster = RwRasterCreate(2, 2, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    RwTexture *texture = RwTextureCreate(raster);
    RwTextureSetName(texture, name);
    return texture;
}

// Tests call Load for the court and the character file, then Make for the character, and after
// that step through Process, UpdateShadows, RenderShadow or Render as a frame would. Load must
// come first: the character takes its model from m_File and its shadows from the lights of
// m_Court.
class AnimCharDrawTest : public CourtTest {
protected:
    void SetUp() override
    {
        // Installed before the base starts the engine and removed only after the base has shut it
        // down, so the fake is in place for the engine's whole life.
        FakeIm3D::Get().Install();
        CourtTest::SetUp();
        m_Court->SetView(&m_View);
        // CShadow keeps the court in static state that outlives the fixture, so TearDown has to
        // clear it before the base deletes the court.
        CShadow::SetCourt(m_Court.get());
        BeginScreenCamera(m_Frame, m_Camera, m_CameraRaster);
        if (HasFatalFailure())
            return;
    }
    void TearDown() override
    {
        // The character goes before the file it was built from, and both go before the base
        // TearDown, which shuts the engine down and then expects no engine block to be left. The
        // screen camera needs the live engine for the same reason.
        m_Char.Destroy();
        m_File.Destroy();
        CShadow::SetCourt(nullptr);
        EndScreenCamera(m_Frame, m_Camera, m_CameraRaster);
        CourtTest::TearDown();
        FakeIm3D::Get().Remove();
    }
    // A court of that many white lights and the figure's character file
    // (with a "shadow" character whose model is not loaded when asked).
    void Load(int lights, bool emptyShadowCharacter = false)
    {
        std::string inf = "BSPDIRECTORY WORLD\nBSP ARENA\nAMBIENT 0.2 0.2 0.2 1\n";
        // The lights differ only in name and in one angle, 40 degrees apart: L0 at 0, L1 at 40, L2
        // at 80.
        for (int i = 0; i < lights; i++)
            inf += "DIRECT L" + std::to_string(i) + " 1 1 1 1 60 " + std::to_string(i * 40) + " 0\n";
        chartest::FileDesc f;
        chartest::ClumpEntryDesc fig{"fig", "fig.dff", ""};
        fig.slotCount = 2;
        // The kit test relies on the 5: it names the texture for that kind under index 4.
        fig.slots = {5, 9};
        f.clumps = {fig};
        // Two characters share one model, so a test can force a rebuild with SetCharacter(1) and
        // still get the same figure.
        f.characters = {chartest::CharDesc{"Fig", {"fig"}}, chartest::CharDesc{"Fig2", {"fig"}}};
        // Added last, at index 2, so that the loop at the end, which loads characters 0 and 1,
        // passes it by.
        if (emptyShadowCharacter)
            f.characters.push_back(chartest::CharDesc{"shadow", {"fig"}});
        chartest::SeqDesc walk;
        walk.name = "walk";
        walk.file = "ANIM0\\M001.ANM";
        f.sequences = {walk};
        auto text = [](const std::vector<uint8_t> &bytes) { return std::string(bytes.begin(), bytes.end()); };
        // The archive has to be open before the court and the character file are read, since both
        // come from it. LoadPak adds the shared world itself.
        LoadPak({{"ARENAS\\TEST\\COURT.INF", inf},
                 {"Test.chr", text(chartest::CharFileBytes(f))},
                 {"CHARS\\fig.dff", text(chartest::FigureBytes(kBones))},
                 {"chars\\ANIM0\\M001.ANM", text(chartest::AnimationBytes(11, 1.0f))}});
        ASSERT_TRUE(m_Court->Load("TEST", true));
        ASSERT_EQ(m_Court->GetNumLights(), lights);
        // The third argument decides whether models load along with the file. It is off for the
        // empty shadow character, and the two figures are then loaded by hand.
        ASSERT_TRUE(m_File.Read("Test.chr", true, !emptyShadowCharacter, false, nullptr));
        if (emptyShadowCharacter)
            for (int i = 0; i < 2; i++)
                m_File.GetCharacter(i)->Load("");
    }
    // The character standing at (1, 0, 3), playing its walk.
    void Make(bool castsShadows = true)
    {
        // The shadows are made together with the atomics in SetCharacter, so the file and the
        // casting flag have to be set before it. Setting the flag afterwards would be too late for
        // this build.
        m_Char.SetCharFile(&m_File);
        m_Char.SetCastsShadows(castsShadows);
        m_Char.SetPosition(1.0f, 0.0f, 3.0f);
        m_Char.SetCharacter(0);
        ASSERT_TRUE(m_Char.HasAtomics());
        m_Char.SetAnim(0, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
        m_Char.Play(1);
    }
    std::vector<ostelin::test::Im3DDraw> &Im3DDraws() { return FakeIm3D::Get().draws; }

    FakeCourtView m_View;
    RwFrame *m_Frame = nullptr;
    RwCamera *m_Camera = nullptr;
    RwRaster *m_CameraRaster = nullptr;
    CCharFile m_File;
    CAnimChar m_Char;
};

} // namespace

TEST_F(AnimCharDrawTest, ShadowsAreMadeWithTheAtomicsOnePerLight)
{
    // One light gives a single shadow of size 128; several give size 64 each. Six lights still
    // give four shadows.
    const struct {
        int lights;
        bool casts, emptyShadowCharacter;
        int shadows, size;
    } cases[] = {
        {1, true, false, 1, 128},
        {3, true, false, 3, 64},
        {6, true, false, 4, 64},
        {2, false, false, 0, 0},
        // The shadow character's model is not loaded: no copy, so no shadow at all.
        {2, true, true, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.lights) + " lights" + (c.casts ? "" : ", no shadows") +
                     (c.emptyShadowCharacter ? ", empty shadow character" : ""));
        // The cases share one fixture, so the last case is taken down in the order of use,
        // character, file, court, before Load builds the next.
        m_Char.Destroy();
        m_File.Destroy();
        m_Court->Destroy();
        Load(c.lights, c.emptyShadowCharacter);
        Make(c.casts);
        const CCharShadows &shadows = m_Char.GetTextureShadows();
        // Ready follows the casting flag and not the number of shadows: in the last case it is
        // true although no shadow could be made.
        EXPECT_EQ(m_Char.IsTextureShadowReady(), c.casts);
        ASSERT_EQ(shadows.GetCount(), c.shadows);
        for (int i = 0; i < c.shadows; i++) {
            EXPECT_EQ(shadows.GetShadow(i)->GetSize(), c.size);
            // Shadow i belongs to court light i, so with six lights the first four are used.
            EXPECT_EQ(shadows.GetShadow(i)->GetLight(), m_Court->GetLight(i, nullptr));
        }
        // Whatever was made, the frame's steps go through.
        EXPECT_TRUE(m_Char.Process(1.0f / 60.0f));
        // The return value tells whether something was rendered, so it is false when there are no
        // shadows, even for a new character.
        EXPECT_EQ(m_Char.UpdateShadows(), c.shadows > 0);
        Im3DDraws().clear();
        m_Char.RenderShadow();
        // Each shadow is laid on the floor with one immediate mode draw.
        EXPECT_EQ(Im3DDraws().size(), (size_t)c.shadows);
    }
    // Logged by the last case. The log is not cleared between cases, so it can be looked for after
    // the loop.
    EXPECT_TRUE(Contains("NO SHADOW ATOMIC FOUND!!!!!"));
}

TEST_F(AnimCharDrawTest, ShadowsRenderAgainOnlyAfterTheCharacterMoved)
{
    Load(2);
    Make();
    ASSERT_EQ(m_Char.GetTextureShadows().GetCount(), 2);
    EXPECT_TRUE(m_Char.UpdateShadows()) << "a new character renders once";
    EXPECT_FALSE(m_Char.UpdateShadows());

    // The copy takes the pose the character shows.
    m_Char.Process(0.25f);
    // UpdateShadows has not been called since Process, so the copy must already have its pose from
    // Process itself.
    RpHAnimHierarchy *skin = m_Char.GetSkinHierarchy(), *copy = m_Char.GetTextureShadows().GetHierarchy();
    ASSERT_TRUE(skin && copy);
    ASSERT_EQ(skin->numNodes, copy->numNodes);
    // Compared byte for byte, node by node: the copy has to hold the same interpolated frames, not
    // merely similar ones.
    for (int i = 0; i < skin->numNodes; i++)
        EXPECT_EQ(std::memcmp(rtANIMGETINTERPFRAME(skin->currentAnim, i), rtANIMGETINTERPFRAME(copy->currentAnim, i),
                              (size_t)skin->currentAnim->currentInterpKeyFrameSize),
                  0)
            << "node " << i;

    // The rows run on one character and build on each other, so their order matters. The turn of 5
    // degrees is given 0.01 s, less than one frame of 1/60 s, so it ends within its own row and
    // the next row finds the character at rest.
    const struct {
        const char *step;
        bool playing;
        float turnTo, dt;
        bool rendered;
    } steps[] = {
        {"animated", true, ANIMCHAR_KEEP_HEADING, 1.0f / 60.0f, true},
        {"a frame of no time", true, ANIMCHAR_KEEP_HEADING, 0.0f, false},
        {"stopped, standing still", false, ANIMCHAR_KEEP_HEADING, 1.0f / 60.0f, false},
        {"stopped, turning", false, 5.0f, 1.0f / 60.0f, true},
        {"stopped, turned", false, ANIMCHAR_KEEP_HEADING, 1.0f / 60.0f, false},
    };
    for (const auto &s : steps) {
        if (s.playing)
            m_Char.Play(1);
        else
            m_Char.Stop();
        m_Char.SetTargetRotation(s.turnTo, 0.01f);
        m_Char.Process(s.dt);
        // Taken before the update, so that a rendered shadow shows as new device calls and a
        // skipped one as none at all.
        const size_t calls = FakeDevice::Get().standardCalls.size();
        EXPECT_EQ(m_Char.UpdateShadows(), s.rendered) << s.step;
        EXPECT_EQ(FakeDevice::Get().standardCalls.size() > calls, s.rendered) << s.step << ": the device's work";
        // The first call uses up the change; without that, one movement would be rendered again on
        // every later frame.
        EXPECT_FALSE(m_Char.UpdateShadows()) << s.step << ": once";
    }
}

TEST_F(AnimCharDrawTest, AHeldObjectOfAnotherKindDropsTheShadowUntilTheNextBuild)
{
    Load(1);
    // The test owns both clumps, since the character only holds them. Each gets a frame of its own
    // to be placed by.
    RpClump *racket = RpClumpCreate(), *cup = RpClumpCreate();
    RpClumpSetFrame(racket, RwFrameCreate());
    RpClumpSetFrame(cup, RwFrameCreate());
    // Given before Make, so the shadow's copy is built with the racket in it. The second argument
    // is the kind: 0 for the racket, 1 for the cup.
    m_Char.SetHeldClump(racket, 0);
    Make();
    const CCharShadows &shadows = m_Char.GetTextureShadows();
    int clumps = 0;
    // Counts the clumps in the shadows' own world. The callback returns the clump because a null
    // would end the walk early.
    RpWorldForAllClumps(
        shadows.GetWorld(),
        [](RpClump *c, void *n) {
            ++*static_cast<int *>(n);
            return c;
        },
        &clumps);
    EXPECT_EQ(clumps, 1) << "the copy holds a racket";
    m_Char.SetHeldClump(racket, 0);
    EXPECT_EQ(shadows.GetCount(), 1) << "the same kind keeps the shadow";
    // The copy in the shadow world still shows the old kind, so the whole set is dropped at once,
    // world included.
    m_Char.SetHeldClump(cup, 1);
    EXPECT_FALSE(m_Char.IsTextureShadowReady());
    EXPECT_EQ(shadows.GetCount(), 0);
    EXPECT_EQ(shadows.GetWorld(), nullptr);
    // Later frames must run without shadows and must not build them again by themselves; only
    // SetCharacter below does.
    m_Char.Process(1.0f / 60.0f);
    EXPECT_FALSE(m_Char.UpdateShadows());
    m_Char.RenderShadow();
    EXPECT_TRUE(Im3DDraws().empty());
    // The next character built makes it again, holding the cup.
    m_Char.SetCharacter(1);
    EXPECT_TRUE(m_Char.IsTextureShadowReady());
    EXPECT_EQ(shadows.GetCount(), 1);
    // The character still holds the cup, so it has to let go before the clumps are destroyed.
    m_Char.Destroy();
    RpClumpDestroy(racket);
    RpClumpDestroy(cup);
}

TEST_F(AnimCharDrawTest, BodyInItsKitAndOnlyTheHeadBehindTheCamera)
{
    Load(1);
    CCharTexDictionary kit;
    kit.SetName("KIT", nullptr);
    ASSERT_TRUE(kit.Create());
    // Names are stored from 0 while kinds count from 1, so index 4 serves the model's kind 5.
    ASSERT_TRUE(kit.SetBodyTextureName(4, "ARM"));
    RwTexDictionaryAddTexture(kit.GetDictionary(), MakeTexture("ARM"));
    RpClump *head = RpClumpCreate();
    RpClumpSetFrame(head, RwFrameCreate());
    // Registers the head with the fake model cache, which then records its drawing as "render
    // HEAD.DFF".
    m_Models.m_Held[head] = "HEAD.DFF";
    Make();
    m_Char.SetTexDictionary(0, &kit);
    m_Char.SetTexDictionary(3, &kit);  // no such detail level
    EXPECT_EQ(m_Char.GetTexDictionary(0), &kit);
    EXPECT_EQ(m_Char.GetTexDictionary(3), nullptr);
    m_Char.SetHeadClumps(head, nullptr);
    EXPECT_EQ(m_Char.GetHeadClump(), head);
    m_Char.Process(1.0f / 60.0f);
    // Replacing the callback on the character's own atomic counts body draws without touching the
    // choice of textures, which is checked on material 0.
    RpAtomic *body = m_Char.GetAtomic(0);
    ASSERT_NE(body, nullptr);
    RpAtomicSetRenderCallBack(body, CountDraw);
    RpMaterial *material = RpGeometryGetMaterial(RpAtomicGetGeometry(body), 0);

    // The last row repeats the first, to show that the skipped draws between them leave nothing
    // behind.
    const struct {
        const char *where;
        float z;
        bool onScreen;
        int bodyDraws;
    } cases[] = {
        {"in front", 3.0f, true, 1},
        {"behind the camera", -3.0f, true, 0},
        {"in front, off the screen", 3.0f, false, 0},
        {"in front again", 3.0f, true, 1},
    };
    FakeCourtDrawHost host;
    // The host is a local of this test, so it is taken off the court again right after the loop.
    m_Court->SetDrawHost(&host);
    for (const auto &c : cases) {
        // Without a screen camera the probes stay at the character's place;
        // far away from the screen they are all off it.
        m_Char.SetPosition(c.onScreen ? 1.0f : 5000.0f, 0.0f, c.z);
        // Both records start empty for each row, so the comparison below also fails if the head is
        // drawn twice.
        g_BodyDraws = 0;
        m_Models.m_Calls.clear();
        m_Char.Render();
        EXPECT_EQ(g_BodyDraws, c.bodyDraws) << c.where;
        EXPECT_EQ(m_Models.m_Calls, std::vector<std::string>{"render HEAD.DFF"}) << c.where << ": the head always";
        if (c.bodyDraws > 0) {
            // The body draw takes one material. A count that ran on from draw to draw would read 2
            // in the last row.
            EXPECT_EQ(m_Char.GetCurrentTexture(), 1) << c.where << ": counted from 0 each draw";
            ASSERT_NE(RpMaterialGetTexture(material), nullptr);
            EXPECT_STREQ(RwTextureGetName(RpMaterialGetTexture(material)), "ARM") << "kind 5 takes the arm";
        }
    }
    m_Court->SetDrawHost(nullptr);
    // Order matters here. The character lets go of head and kit first; the head leaves the fake
    // cache before it is destroyed, because TearDown calls DestroyAll on that cache; and the kit's
    // dictionary must not stay current once the kit is gone.
    m_Char.Destroy();
    m_Models.m_Held.erase(head);
    RpClumpDestroy(head);
    RwTexDictionarySetCurrent(nullptr);
    kit.Destroy();
}

// A figure drawn before its first update shows the pose of its channels, as
// that update would make it, not the identities a new skeleton starts with.
TEST_F(AnimCharDrawTest, AFigureDrawnBeforeItsFirstUpdateShowsItsPose)
{
    Load(1);
    Make();
    RpHAnimHierarchy *skin = m_Char.GetSkinHierarchy();
    ASSERT_NE(skin, nullptr);
    // Copies the positions out, because the hierarchy's matrix array is overwritten by the next
    // update and the two poses have to be compared afterwards.
    auto matrices = [skin] {
        const RwMatrix *m = RpHAnimHierarchyGetMatrixArray(skin);
        std::vector<RwV3d> positions;
        for (int i = 0; i < skin->numNodes; i++)
            positions.push_back(m[i].pos);
        return positions;
    };
    // Counts the nodes away from the origin; each true adds 1.
    auto moved = [](const std::vector<RwV3d> &positions) {
        int count = 0;
        for (const RwV3d &p : positions)
            count += p.x != 0.0f || p.y != 0.0f || p.z != 0.0f;
        return count;
    };
    EXPECT_EQ(moved(matrices()), 0) << "a new skeleton's matrices are identities";
    FakeCourtDrawHost host;
    m_Court->SetDrawHost(&host);
    // No Process has run yet, so any pose seen after this call was worked out by Render.
    m_Char.Render();
    m_Court->SetDrawHost(nullptr);
    const std::vector<RwV3d> drawn = matrices();
    // Half is enough, since a bone such as the root may rightly stay at the origin.
    EXPECT_GT(moved(drawn), skin->numNodes / 2) << "the bones stand where the pose puts them";
    // A step of no time updates the pose without moving the animation on. The positions must
    // therefore match exactly, which is why they are compared with == and without a tolerance.
    m_Char.Process(0.0f);
    const std::vector<RwV3d> updated = matrices();
    ASSERT_EQ(drawn.size(), updated.size());
    for (size_t i = 0; i < drawn.size(); i++)
        EXPECT_TRUE(drawn[i].x == updated[i].x && drawn[i].y == updated[i].y && drawn[i].z == updated[i].z)
            << "node " << i << ": as the first update poses it";
}
