// The game's arenas in the built DATAPC.PAK, loaded as a match loads them:
// every court in singles and doubles through the game's model cache, with
// its group's surface, its world, lights, props and render list, and no
// failure in the log; then one arena after another leaves the model cache
// and the engine's memory where they started.
#include "Clumps.h"
#include "Court.h"
#include "Crowd.h"
#include "FakeCrowdPlugin.h"
#include "DemoCourts.h"
#include "FakeCourtHost.h"
#include "FakeCourtView.h"
#include "PakEngineFiles.h"
#include "PakFile.h"
#include "PakFixture.h"
#include "ScreenCamera.h"
#include "arena_whole.h"
#include "TraceCapture.h"
#include "engine_fixture.h"
#include "fake_rasters.h"
#include "rtbmp.h"
#include "rtpng.h"
#include "test_memory.h"

#include <cstring>
#include <memory>

namespace {

bool AttachWorld() { return RpWorldPluginAttach() == TRUE; }

// Textures asked for whose picture is not on the image path then set.
std::vector<std::string> s_Missing;

RwTexture *ReadAnyTexture(const RwChar *name, const RwChar *)
{
    // A name with its extension is looked up as it stands.
    const std::string full = std::string(RwImageGetPath()) + name;
    const bool found = std::strchr(name, '.') ? gc_DataPak.GetFileSize(full.c_str()) > 0 : RwImageFindFileType(name) != nullptr;
    if (!found)
        s_Missing.push_back(full);
    RwTexture *texture = RwTextureCreate(nullptr);
    if (texture)
        RwTextureSetName(texture, name);
    return texture;
}

// The world box of a crowd section's model.
RwBBox SectionBox(const CCrowdSection &section)
{
    RwBBox box = {{-1e9f, -1e9f, -1e9f}, {1e9f, 1e9f, 1e9f}};
    RpAtomic *atomic = nullptr;
    RpClumpForAllAtomics(
        section.pClump,
        [](RpAtomic *a, void *data) {
            *static_cast<RpAtomic **>(data) = a;
            return (RpAtomic *)nullptr;
        },
        &atomic);
    RpGeometry *geometry = atomic != nullptr ? RpAtomicGetGeometry(atomic) : nullptr;
    if (geometry == nullptr || RpGeometryGetNumVertices(geometry) == 0)
        return box;
    std::vector<RwV3d> points(RpGeometryGetNumVertices(geometry));
    RwV3dTransformPoints(points.data(), RpMorphTargetGetVertices(RpGeometryGetMorphTarget(geometry, 0)),
                         (RwInt32)points.size(), RwFrameGetLTM(RpAtomicGetFrame(atomic)));
    RwBBoxCalculate(&box, points.data(), (RwInt32)points.size());
    return box;
}

// Which stands the crowd sections just drawn fill, seen from a camera at the
// end away from `ahead` (1: the camera is at -z and looks to +z): both long
// stands beside the arena (beyond its half width), the end stand it looks at
// and the one behind it (beyond the end boards at the half length), each as
// wide as the court.
struct SStandsFilled {
    bool m_LongStands = false, m_EndAhead = false, m_EndBehind = false;
};
SStandsFilled StandsFilled(const FakeCrowdPlugin &crowds, float halfWidth, float halfLength, float ahead)
{
    SStandsFilled filled;
    bool left = false, right = false;
    for (int made : crowds.m_Rendered)
        for (int slot = 0; slot < CROWD_SECTIONS; slot++) {
            const CCrowdSection &section = gc_Crowd.GetSection(slot);
            if (made < 0 || section.pCrowd != crowds.m_Made[made].crowd)
                continue;
            const RwBBox box = SectionBox(section);
            left = left || box.inf.x < -halfWidth;
            right = right || box.sup.x > halfWidth;
            // The box's nearest edge along the camera's look (a metre of the
            // walkway behind the end boards kept clear).
            const float nearest = ahead > 0 ? box.inf.z : -box.sup.z;
            const bool across = box.inf.x < -halfWidth / 2 && box.sup.x > halfWidth / 2;
            filled.m_EndAhead = filled.m_EndAhead || (across && nearest > halfLength + 1.0f);
            filled.m_EndBehind = filled.m_EndBehind || -nearest > halfLength + 1.0f;
        }
    filled.m_LongStands = left && right;
    return filled;
}

class DemoCourtsTest : public TraceCapture {
protected:
    void SetUp() override
    {
        TraceCapture::SetUp();
        ASSERT_TRUE(ostelin::test::EngineStartForTest(ostelin::test::kPlainMode, 0, AttachWorld));
        ostelin::test::FakeRasters::Get().Install();
        ASSERT_TRUE(PakInstallEngineFileFunctions());
        RwTextureSetReadCallBack(ReadAnyTexture);
        ASSERT_TRUE(RwImageRegisterImageFormat("bmp", RtBMPImageRead, nullptr));
        ASSERT_TRUE(RwImageRegisterImageFormat("png", RtPNGImageRead, nullptr));
        s_Missing.clear();
        ASSERT_TRUE(gc_DataPak.OpenArchive(OSTELIN_TEST_DATAPAK)) << OSTELIN_TEST_DATAPAK;
        gc_TraceSettings.m_Verbosity = 0;
        m_Court = std::make_unique<CCourt>();
        m_Court->SetHost(&m_Host);
    }
    void TearDown() override
    {
        m_Court.reset();
        gc_Clumps.UnloadAll();
        gc_PatchPak.CloseArchive();
        gc_DataPak.CloseArchive();
        ostelin::test::EngineShutdownForTest();
        EXPECT_EQ(ostelin::test::TestMemory::Get().live.size(), 0u) << "engine blocks left allocated";
        TraceCapture::TearDown();
    }
    static int Code(const char *surface)
    {
        const std::string s = surface;
        return s == "CLAY" ? csCLAY : s == "GRASS" ? csGRASS : s == "HARD" ? csHARD : s == "CARPET" ? csCARPET : -1;
    }

    FakeCourtHost m_Host;
    std::unique_ptr<CCourt> m_Court;
};

TEST_F(DemoCourtsTest, EveryCourtLoadsInBothForms)
{
    FakeCrowdPlugin crowds;
    CCrowd::SetPlugin(&crowds);
    int index = 0;
    for (const CDemoCourt &court : DemoCourts()) {
        for (bool singles : {true, false}) {
            SCOPED_TRACE(court.m_Name + (singles ? "" : ".DBL"));
            Lines().clear();
            ASSERT_TRUE(m_Court->Load(court.m_Name.c_str(), singles));
            EXPECT_EQ(m_Court->GetSurface(), Code(court.m_Surface));
            EXPECT_NE(m_Court->GetWorld(), nullptr);
            EXPECT_NE(m_Court->GetAmbientLight(), nullptr);
            EXPECT_EQ(m_Court->GetNumLights(), 2);
            EXPECT_EQ(m_Court->GetDffCount(), 8);
            // The load benchmarks' own check of a whole arena.
            EXPECT_EQ(CountArenaModelLines(court.m_Name.c_str(), singles), 8);
            EXPECT_TRUE(ArenaCameWhole(*m_Court, court.m_Name.c_str(), singles, 2));
            EXPECT_NE(m_Court->GetCourtLineClump(), nullptr);
            EXPECT_EQ(m_Court->GetDoorCount(), 1);
            EXPECT_EQ(m_Court->GetColCylinderCount(), 2);
            EXPECT_EQ(m_Court->GetNumLineJudges(), 4);
            EXPECT_EQ(m_Court->GetNumBallBoys(), 6);
            EXPECT_TRUE(m_Court->IsUmpireWanted());
            for (int i = 0; i < m_Court->GetRenderOpCount(); i++)
                EXPECT_GE(m_Court->GetRenderOp(i).argument, 0) << i;
            // The crowd fills every stand: a broadcast camera at either end
            // (which leaves out the section behind it, 0 at the +z end, 1 at
            // the -z end) draws the crowd of both long stands and of the end
            // stand it looks at, in the middle of its picture.
            EXPECT_EQ(crowds.m_Live, 3);
            for (int mask : {5, 6}) {
                crowds.m_Rendered.clear();
                gc_Crowd.Render(mask);
                const SStandsFilled filled = StandsFilled(crowds, m_Court->GetCourtWidth() / 2,
                                                          m_Court->GetCourtLength() / 2, mask == 5 ? 1.0f : -1.0f);
                EXPECT_TRUE(filled.m_LongStands) << "mask " << mask;
                EXPECT_TRUE(filled.m_EndAhead) << "mask " << mask;
                EXPECT_FALSE(filled.m_EndBehind) << "mask " << mask;
            }
            EXPECT_FALSE(Contains("Failed")) << Output();
            EXPECT_FALSE(Contains("INF ERROR")) << Output();
            EXPECT_FALSE(Contains("UNKNOWN")) << Output();
            m_Court->RestoreReplacedTextures();
            m_Court->Destroy();
        }
        index++;
    }
    EXPECT_EQ(index, 16);
    CCrowd::SetPlugin(nullptr);
}

// Every render op the arena draws appears in the demo courts' render list.
TEST_F(DemoCourtsTest, RenderListUsesEveryOp)
{
    ASSERT_TRUE(m_Court->Load("BRITAIN", true));
    std::vector<bool> seen(22, false);
    for (int i = 0; i < m_Court->GetRenderOpCount(); i++)
        seen[(size_t)m_Court->GetRenderOp(i).op] = true;
    for (int op = 0; op < 22; op++)
        EXPECT_TRUE(seen[(size_t)op]) << op;
    // Every texture of the world, the props and the shared folder is found where it was sought.
    for (const std::string &missing : s_Missing)
        ADD_FAILURE() << "not on the image path: " << missing;
    m_Court->Destroy();
}

namespace {

// One frame's drawing in the order it happened: the passes, the host's and the view's calls.
std::vector<std::string> s_Frame;

class FrameHost : public FakeCourtDrawHost {
public:
    void RenderPlayerShadows() override { s_Frame.push_back("player shadows"); }
    void RenderBalls() override { s_Frame.push_back("balls"); }
    void RenderPlayerShotDebug() override { s_Frame.push_back("shot debug"); }
};

class FrameView : public FakeCourtView {
public:
    void ToggleReflection() override { s_Frame.push_back("reflection"); }
};

} // namespace

// A frame of BRITAIN: every entry of its render list runs in file order, the
// officials (four judges, six ball boys and the umpire) last first, and the
// frame ends with the scene's defaults.
TEST_F(DemoCourtsTest, BritainFrameRunsTheListInFileOrder)
{
    ASSERT_TRUE(m_Court->Load("BRITAIN", true));
    FrameHost host;
    FrameView view;
    view.m_Position = {0.0f, 6.0f, -30.0f};
    m_Court->SetDrawHost(&host);
    m_Court->SetView(&view);
    CourtPasses &p = m_Court->Passes();
    p.renderBallMark = [](CCourt &) { s_Frame.push_back("ball mark"); };
    p.renderScuffs = [](CCourt &) { s_Frame.push_back("scuffs"); };
    p.renderFlag = [](CCourt &, int i) { s_Frame.push_back("flag " + std::to_string(i)); };
    p.renderScoreboards = [](CCourt &) { s_Frame.push_back("scoreboards"); };
    p.renderOfficial = [](CCourt &, int kind, int i) {
        s_Frame.push_back("official " + std::to_string(kind) + " " + std::to_string(i));
    };
    p.renderOfficialShadow = [](CCourt &, int kind, int i) {
        s_Frame.push_back("shadow " + std::to_string(kind) + " " + std::to_string(i));
    };
    p.renderCrowd = [](CCourt &, int mask) { s_Frame.push_back("crowd " + std::to_string(mask)); };

    // What each entry of the file must draw, in its order.
    std::vector<std::string> expected;
    const int judges = m_Court->GetNumLineJudges(), boys = m_Court->GetNumBallBoys();
    ASSERT_EQ(judges, 4);
    ASSERT_EQ(boys, 6);
    for (int i = 0; i < m_Court->GetRenderOpCount(); i++) {
        switch (m_Court->GetRenderOp(i).op) {
        case roINVERTCAMERA: expected.push_back("reflection"); break;
        case roRENDERSHADOWS:
            expected.push_back("ball mark");
            if (m_Court->GetNumLights() <= 2)
                for (int j = judges - 1; j >= 0; j--)
                    expected.push_back("shadow 0 " + std::to_string(j));
            for (int j = boys - 1; j >= 0; j--)
                expected.push_back("shadow 1 " + std::to_string(j));
            expected.push_back("player shadows");
            expected.push_back("balls");
            break;
        case roRENDERSCUFFS: expected.push_back("scuffs"); break;
        case roRENDERPLAYERS: expected.push_back("shot debug"); break;
        case roRENDEROFFICIALS:
            for (int j = judges - 1; j >= 0; j--)
                expected.push_back("official 0 " + std::to_string(j));
            for (int j = boys - 1; j >= 0; j--)
                expected.push_back("official 1 " + std::to_string(j));
            expected.push_back("official 2 0");
            break;
        case roRENDERFLAGS:
            for (int j = 0; j < m_Court->GetFlagCount(); j++)
                expected.push_back("flag " + std::to_string(j));
            break;
        case roRENDERSCORE:
            if (m_Court->HasArenaScoreboards())
                expected.push_back("scoreboards");
            break;
        default: break;
        }
    }
    expected.push_back("crowd 7");
    ASSERT_GT(expected.size(), 20u);

    // Render states need a camera in its update.
    RwFrame *frame = nullptr;
    RwCamera *camera = nullptr;
    RwRaster *raster = nullptr;
    ASSERT_NO_FATAL_FAILURE(BeginScreenCamera(frame, camera, raster, 64, 64));
    s_Frame.clear();
    m_Court->Render(false);
    EXPECT_EQ(s_Frame, expected);
    void *ztest = nullptr, *zwrite = nullptr, *cull = nullptr;
    RwRenderStateGet(rwRENDERSTATEZTESTENABLE, &ztest);
    RwRenderStateGet(rwRENDERSTATEZWRITEENABLE, &zwrite);
    RwRenderStateGet(rwRENDERSTATECULLMODE, &cull);
    EXPECT_EQ((uintptr_t)ztest, 1u);
    EXPECT_EQ((uintptr_t)zwrite, 1u);
    EXPECT_EQ((uintptr_t)cull, (uintptr_t)rwCULLMODECULLNONE);
    // The clouds moved one step and the camera's z turned the court lines.
    EXPECT_FLOAT_EQ(m_Court->GetCloudPosition(), 21.5f + 0.025f);
    EXPECT_FALSE(Contains("Unable to render Court!"));
    EndScreenCamera(frame, camera, raster);
    m_Court->Destroy();
}

TEST_F(DemoCourtsTest, ArenasOneAfterAnother)
{
    ASSERT_TRUE(m_Court->Load("BRITAIN", true));
    EXPECT_EQ(m_Court->GetSurface(), csHARD);
    m_Court->RestoreReplacedTextures();
    m_Court->Destroy();
    gc_Clumps.UnloadAll();
    const size_t live = ostelin::test::TestMemory::Get().live.size();
    for (int i = 0; i < 20; i++) {
        const char *name = i % 2 ? "FRANCE" : "BRITAIN";
        ASSERT_TRUE(m_Court->Load(name, i % 2 == 0));
        EXPECT_EQ(m_Court->GetSurface(), i % 2 ? csCLAY : csHARD);
        EXPECT_NE(gc_Clumps.Find("LINES.DFF"), nullptr);
        m_Court->RestoreReplacedTextures();
        m_Court->Destroy();
        EXPECT_EQ(gc_Clumps.Find("LINES.DFF"), nullptr);
        EXPECT_EQ(gc_Clumps.GetWorld(), nullptr);
    }
    EXPECT_EQ(ostelin::test::TestMemory::Get().live.size(), live);
}

// The tests' clay arena SPARSE, in an archive beside DATAPC.PAK (the reader
// looks there first): BRITAIN's world and props, one light, no officials, no
// crowd, METRIC and SERVESPEED only.
const char *const kSparseInf = "COURTSURFACE CLAY\nBSPDIRECTORY BRITAIN\nDFFDIRECTORY BRITAIN\nBSP ARENA\n"
                               "DIRECT SUN 1 1 1 1 -45 0 0\nUMPIRE NO\nLINEJUDGES 0\nBALLBOYS 0\nMETRIC YES\n"
                               "SERVESPEED YES\nDFF LINES 0 0 0 0\nRENDERBSP\nRENDERDFF LINES\n";

TEST_F(DemoCourtsTest, ReloadsTakeEachArenaFromItsOwnFile)
{
    TempFolder folder;
    ASSERT_TRUE(gc_PatchPak.OpenArchive(BuildPak(folder, "PATCH.PAK", {{"ARENAS\\SPARSE\\COURT.INF", kSparseInf},
                                                                       {"ARENAS\\SPARSE.DBL\\COURT.INF", kSparseInf}})
                                            .c_str()));
    ASSERT_TRUE(m_Court->Load("BRITAIN", true));
    ASSERT_EQ(m_Court->GetSurface(), csHARD);
    m_Court->RestoreReplacedTextures();
    m_Court->Destroy();

    ASSERT_TRUE(m_Court->Load("SPARSE", true));
    EXPECT_EQ(m_Court->GetSurface(), csCLAY);
    EXPECT_NE(m_Court->GetWorld(), nullptr);
    EXPECT_EQ(m_Court->GetAmbientLight(), nullptr);
    EXPECT_EQ(m_Court->GetNumLights(), 1);
    EXPECT_EQ(m_Court->GetDffCount(), 1);
    EXPECT_EQ(m_Court->GetRenderOpCount(), 2);
    EXPECT_EQ(m_Court->GetDoorCount(), 0);
    EXPECT_EQ(m_Court->GetNumLineJudges(), 0);
    EXPECT_FALSE(m_Court->IsUmpireWanted());
    EXPECT_TRUE(m_Court->IsMetric());
    // Set by BRITAIN and not by SPARSE: they carry.
    EXPECT_TRUE(m_Court->IsScoreboardWanted());
    EXPECT_TRUE(m_Court->AreScuffMarksWanted());
    EXPECT_STREQ(m_Court->GetLineJudgeModel(0), "LJ");
    // Lighting with one light and no ambient light.
    RpLight *sun = m_Court->GetLight(0, nullptr);
    m_Court->RemoveLights();
    EXPECT_EQ(RpLightGetWorld(sun), nullptr);
    m_Court->RestoreLights();
    EXPECT_EQ(RpLightGetWorld(sun), m_Court->GetWorld());
    m_Court->SetLightColours(0, 0, 0);
    EXPECT_EQ(RpLightGetColor(sun)->red, 0.0f);
    m_Court->RestoreReplacedTextures();
    m_Court->Destroy();

    ASSERT_TRUE(m_Court->Load("FRANCE", false));
    EXPECT_STREQ(m_Court->GetArenaDirectory(), "ARENAS\\FRANCE.DBL\\");
    EXPECT_EQ(m_Court->GetSurface(), csCLAY);
    EXPECT_FALSE(m_Court->IsMetric());
    EXPECT_NE(m_Court->GetAmbientLight(), nullptr);
    EXPECT_EQ(m_Court->GetNumLights(), 2);
    EXPECT_EQ(m_Court->GetDffCount(), 8);
    EXPECT_EQ(m_Court->GetColCylinderCount(), 2);
    EXPECT_EQ(m_Court->GetColCylinder(0)->x, 6.4f);
    m_Court->RestoreReplacedTextures();
    m_Court->Destroy();
}

} // namespace

// The crowd's sections belong to their arena: an arena without crowd lines
// shows none of the one before, and arenas one after another leave nothing.
TEST_F(DemoCourtsTest, CrowdSectionsGoWithTheirArena)
{
    FakeCrowdPlugin plugin;
    CCrowd::SetPlugin(&plugin);
    TempFolder folder;
    ASSERT_TRUE(gc_PatchPak.OpenArchive(BuildPak(folder, "PATCH.PAK", {{"ARENAS\\SPARSE\\COURT.INF", kSparseInf}})
                                            .c_str()));
    size_t live = 0;
    for (int i = 0; i < 20; i++) {
        for (const char *name : {"BRITAIN", "SPARSE", "BRITAIN"}) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(m_Court->Load(name, true));
            plugin.m_Rendered.clear();
            gc_Crowd.Render(7);
            if (std::strcmp(name, "SPARSE") == 0) {
                EXPECT_EQ(plugin.m_Live, 0);
                EXPECT_TRUE(plugin.m_Rendered.empty());
            } else {
                // The long stands' section and the two end stands'.
                EXPECT_EQ(plugin.m_Live, 3);
                const int last = (int)plugin.m_Made.size() - 1;
                EXPECT_EQ(plugin.m_Rendered, (std::vector<int>{last - 1, last, last - 2}));
            }
            m_Court->RestoreReplacedTextures();
            m_Court->Destroy();
            EXPECT_EQ(plugin.m_Live, 0);
        }
        gc_Clumps.UnloadAll();
        if (i == 0) {
            live = ostelin::test::TestMemory::Get().live.size();  // after the first round fills the caches
            continue;
        }
        EXPECT_EQ(ostelin::test::TestMemory::Get().live.size(), live) << i;
    }
    CCrowd::SetPlugin(nullptr);
}
